/*
 * Reads and resets this process's memory figures through Linux's /proc files.
 */
#include "BenchMemory.h"

#include <QByteArray>
#include <QFile>

namespace BenchMemory {

qint64 statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The field includes its colon: for "VmRSS:", a line with 20480 kB gives 20.
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}

void resetPeak()
{
    // Writing 5 resets the peak resident size.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace BenchMemory
