/*
 * Answers from the system clock or, while pinned, from a stored UTC moment. now() and today() go
 * through nowUtc(), so a pin reaches all three; advance() does nothing while unpinned.
 */
#include "Clock.h"

namespace {
bool g_pinned = false;
QDateTime g_moment;
}

QDateTime Clock::nowUtc()
{
    if (g_pinned)
        return g_moment.toUTC();
    return QDateTime::currentDateTimeUtc();
}

QDateTime Clock::now()
{
    return nowUtc().toLocalTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::pin(const QDateTime &moment)
{
    g_pinned = true;
    g_moment = moment.toUTC();
}

void Clock::advance(qint64 msecs)
{
    if (g_pinned)
        g_moment = g_moment.addMSecs(msecs);
}

void Clock::unpin()
{
    g_pinned = false;
    g_moment = QDateTime();
}

bool Clock::isPinned()
{
    return g_pinned;
}
