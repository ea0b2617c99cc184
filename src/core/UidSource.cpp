/*
 * Builds each uid from the UTC clock and the host name. One lock covers reading the clock,
 * comparing with the last issued time and storing the new one, so two threads cannot be given the
 * same time. Each form keeps its own last time.
 */
#include "UidSource.h"

#include "Clock.h"

#include <QHostInfo>
#include <QMutex>

namespace {
// Uids are also made on the threads that write in the background.
QMutex g_lock;
QDateTime g_lastMs;
QDateTime g_lastSec;
QString g_hostOverride;
}

QString UidSource::hostName()
{
    if (!g_hostOverride.isEmpty())
        return g_hostOverride;
    // Looked up once, on the first call without an override, then kept for the whole run.
    static const QString host = QHostInfo::localHostName();
    return host;
}

void UidSource::setHostNameForTesting(const QString &name)
{
    g_hostOverride = name;
}

void UidSource::resetForTesting()
{
    QMutexLocker locker(&g_lock);
    g_lastMs = QDateTime();
    g_lastSec = QDateTime();
}

QString UidSource::next(Form form)
{
    QMutexLocker locker(&g_lock);
    QDateTime t = Clock::nowUtc();
    if (form == Milliseconds) {
        if (g_lastMs.isValid() && t <= g_lastMs)
            t = g_lastMs.addMSecs(1);
        g_lastMs = t;
        return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss zzz")) + QStringLiteral(" +0000/")
               + hostName();
    }
    // Whole seconds: compare at second precision.
    const QDateTime sec = t.addMSecs(-t.time().msec());
    // Calls at 10:00:00.700 and 10:00:00.900 both cut to 10:00:00, so the second is given
    // 10:00:01. The "<=" also covers a clock that was set back.
    QDateTime use = sec;
    if (g_lastSec.isValid() && use <= g_lastSec)
        use = g_lastSec.addSecs(1);
    g_lastSec = use;
    return use.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000/")
           + hostName();
}
