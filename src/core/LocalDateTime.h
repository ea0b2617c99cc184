#pragma once

#include <QDateTime>

namespace LocalDateTime {
// The local date-time of a wall-clock date and time. A wall time skipped by
// a clock change (02:30 on the spring-forward day) is read with the offset
// in force before the change, which lands just after it (03:30), as the
// wall clock itself does.
QDateTime at(const QDate &date, const QTime &time);
}
