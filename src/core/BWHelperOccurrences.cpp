#include "BWHelper.h"

#include "LocalDateTime.h"
#include "Logging.h"
#include "RepeatRule.h"

namespace {

// Months or years without the rule's day are skipped; a rule that can
// never fire (day 31 every 12 months from February) gives up after this
// many of them.
const int kMaxSkippedSteps = 500;

QDate localDate(const QDateTime &dt)
{
    return dt.isValid() ? dt.toLocalTime().date() : QDate();
}

// The rule's date in one month: its day of the month, or its nth weekday;
// invalid when the month has no such day (no 31st, no fifth Monday).
QDate ruleDateInMonth(const RepeatRule &rule, int year, int month)
{
    if (rule.ordinal == 0)
        return QDate(year, month, rule.dayField + 1);
    const int weekday = rule.qtWeekday();
    if (weekday == 0 || rule.ordinal < 1 || rule.ordinal > 5)
        return QDate();
    const QDate first(year, month, 1);
    if (!first.isValid())
        return QDate();
    const int day = 1 + (weekday - first.dayOfWeek() + 7) % 7 + 7 * (rule.ordinal - 1);
    return day <= first.daysInMonth() ? QDate(year, month, day) : QDate();
}

// The first daily occurrence after the start that is not before from.
QDateTime nextDaily(const QDateTime &start, int interval, const QDateTime &from)
{
    qint64 step = 1;
    if (from.isValid())
        step = qMax<qint64>(1, start.date().daysTo(localDate(from)) / interval);
    QDateTime next = LocalDateTime::at(start.date().addDays(step * interval), start.time());
    while (next.isValid() && from.isValid() && next < from)
        next = LocalDateTime::at(next.date().addDays(interval), start.time());
    return next;
}

// The first flagged day after the start's date that is not before fromDate.
// Weeks run from Sunday; every interval-th week, counted from the start's
// own week, is on.
QDate nextWeekly(const RepeatRule &rule, const QDate &startDate, const QDate &fromDate)
{
    const QDate firstSunday = startDate.addDays(-(startDate.dayOfWeek() % 7));
    QDate lower = startDate.addDays(1);
    if (fromDate.isValid() && fromDate > lower)
        lower = fromDate;
    const qint64 blockDays = 7 * qint64(rule.interval);
    qint64 block = firstSunday.daysTo(lower) / blockDays;
    // The week of the block holding lower, or else the next week that is on.
    for (int i = 0; i < 2; ++i, ++block) {
        const QDate sunday = firstSunday.addDays(block * blockDays);
        for (int day = 0; day < 7; ++day) {
            const QDate date = sunday.addDays(day);
            if (rule.weekdays[day] && date >= lower)
                return date;
        }
    }
    return QDate();
}

// The first monthly or yearly occurrence after the start that is not before
// from, looking no further than lastDate.
QDateTime nextByMonths(const RepeatRule &rule, const QDateTime &start, const QDateTime &from,
                       const QDate &lastDate)
{
    const bool yearly = rule.kind == RepeatRule::Yearly;
    if (yearly && (rule.month < 0 || rule.month > 11))
        return QDateTime();
    const QDate startDate = start.date();
    // Steps are counted in months (monthly) or years (yearly) from the start.
    const qint64 base = yearly ? startDate.year() : startDate.year() * 12LL + startDate.month() - 1;
    qint64 step = 0;
    if (from.isValid()) {
        const QDate fromDate = localDate(from);
        const qint64 target = yearly ? fromDate.year() : fromDate.year() * 12LL + fromDate.month() - 1;
        if (target > base)
            step = (target - base) / rule.interval;
    }
    for (int pass = 0; pass < kMaxSkippedSteps; ++pass, ++step) {
        const qint64 index = base + step * rule.interval;
        const int year = int(yearly ? index : index / 12);
        const int month = yearly ? rule.month + 1 : int(index % 12) + 1;
        if (QDate(year, month, 1) > lastDate)
            return QDateTime();
        const QDate date = ruleDateInMonth(rule, year, month);
        if (!date.isValid())
            continue;
        const QDateTime candidate = LocalDateTime::at(date, start.time());
        qCDebug(lcRepeats) << "candidate" << candidate;
        if (candidate <= start || (from.isValid() && candidate < from))
            continue;
        return candidate;
    }
    return QDateTime();
}

} // namespace

bool BWHelper::repeatsInTimespan(const QDateTime &start, const QDateTime &end,
                                 const QString &repeat, const QDateTime &from,
                                 const QDateTime &till)
{
    qCDebug(lcRepeats) << "repeatsInTimespan" << start << end << repeat << from << till;
    if (repeat.size() < 3)
        return false;
    if (!till.isValid() && !end.isValid())
        return true;

    // Occurrences after the due date count only when the span ends within a
    // day of it.
    QDateTime limit = end;
    if (!end.isValid() || (till.isValid() && localDate(end).daysTo(localDate(till)) < 1))
        limit = till;
    qCDebug(lcRepeats) << "limit" << limit;

    const RepeatRule rule = RepeatRule::fromString(repeat);
    if (rule.interval < 1 || !start.isValid() || limit < start)
        return false;
    // The start itself is the first occurrence, whatever the rule says.
    if ((!from.isValid() || start >= from) && (!till.isValid() || start <= till))
        return true;
    if (rule.kind == RepeatRule::NoRule)
        return false;
    if (!rule.hasFieldLength()) {
        qCDebug(lcRepeats) << "not loaded - illegal string length";
        return false;
    }

    // Occurrences keep the start's local wall-clock time.
    const QDateTime localStart = start.toLocalTime();
    const QDate lastDate = localDate(till.isValid() && till < limit ? till : limit);
    if (rule.kind == RepeatRule::Weekly) {
        // Weekly days are matched against the span by calendar date.
        const QDate date = nextWeekly(rule, localStart.date(), localDate(from));
        qCDebug(lcRepeats) << "candidate" << date;
        return date.isValid() && date <= lastDate
            && LocalDateTime::at(date, localStart.time()) <= limit;
    }
    QDateTime next;
    if (rule.kind == RepeatRule::Daily)
        next = nextDaily(localStart, rule.interval, from);
    else
        next = nextByMonths(rule, localStart, from, lastDate);
    qCDebug(lcRepeats) << "candidate" << next;
    return next.isValid() && (!till.isValid() || next <= till) && next <= limit;
}
