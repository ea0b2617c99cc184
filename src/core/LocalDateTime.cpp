/*
 * Builds a local date-time, going through UTC when the wall time was skipped.
 */
#include "LocalDateTime.h"

QDateTime LocalDateTime::at(const QDate &date, const QTime &time)
{
    const QDateTime dt(date, time, Qt::LocalTime);
    if (dt.isValid() || !date.isValid() || !time.isValid())
        return dt;
    const int offsetBefore = QDateTime(date.addDays(-1), time, Qt::LocalTime).offsetFromUtc();
    // With +1 h before the change, 02:30 becomes 01:30 UTC, which is 03:30 at +2 h.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetBefore).toLocalTime();
}
