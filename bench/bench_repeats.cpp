// Times 100,000 occurrence searches over a mix of daily, weekly, monthly and
// yearly rules started up to three years back, against the spans the
// next-steps lists ask for (today, this week, tomorrow, today onwards).
#include "BWHelper.h"
#include "Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <vector>

namespace {

// The arguments of one repeatsInTimespan call, prepared before the clock starts. The member end
// stays a null QDateTime for about three calls in four.
struct Call
{
    QDateTime start;
    QDateTime end;
    QString repeat;
    QDateTime from;
    QDateTime till;
};

// Pads with a zero on the left, so 7 gives "07". Longer numbers are not cut, but the callers here
// pass at most 30.
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Each of the four rule kinds is equally likely. The interval is drawn first even for daily rules,
// which do not use it.
QString randomRule(QRandomGenerator &rng)
{
    const int interval = 1 + int(rng.bounded(3));
    switch (rng.bounded(4)) {
    case 0:
        return QStringLiteral("d") + twoDigits(1 + int(rng.bounded(7)));
    case 1: {
        QString flags;
        // Each of the seven flags is 1 with a chance of one in three, so about one weekly rule in
        // seventeen has no flag set.
        for (int d = 0; d < 7; ++d)
            flags += rng.bounded(3) == 0 ? QLatin1Char('1') : QLatin1Char('0');
        return QStringLiteral("w") + twoDigits(interval) + QStringLiteral("x") + flags;
    }
    case 2: {
        const int ordinal = int(rng.bounded(6));
        // The range of the last field depends on the ordinal: 0 to 30 for ordinal 0, otherwise 0
        // to 7. Interval 2, ordinal 0 and field 14 give "m02x0x14".
        const int field = ordinal == 0 ? int(rng.bounded(31)) : int(rng.bounded(8));
        return QStringLiteral("m%1x%2x%3").arg(twoDigits(interval)).arg(ordinal).arg(twoDigits(field));
    }
    default: {
        const int ordinal = int(rng.bounded(6));
        const int field = ordinal == 0 ? int(rng.bounded(31)) : int(rng.bounded(8));
        return QStringLiteral("y%1x%2x%3x%4")
            .arg(twoDigits(interval))
            .arg(ordinal)
            .arg(twoDigits(int(rng.bounded(12))))
            .arg(twoDigits(field));
    }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Clock::pin(QDateTime(QDate(2024, 5, 15), QTime(10, 0), Qt::UTC));
    const QDate today = Clock::today();
    // Qt numbers Monday 1 to Sunday 7, and the modulo turns Sunday into 0, so a Sunday stays
    // itself. Wednesday 15 May 2024 is day 3 and gives 12 May.
    const QDate sunday = today.addDays(-(today.dayOfWeek() % 7));
    const QDateTime spans[][2] = {
        { QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(23, 59, 59)) },
        { QDateTime(today.addDays(1), QTime(0, 0)), QDateTime(today.addDays(1), QTime(23, 59, 59)) },
        { QDateTime(sunday, QTime(0, 0)), QDateTime(sunday.addDays(6), QTime(23, 59, 59)) },
        { QDateTime(today, QTime(0, 0)), QDateTime(QDate(9999, 12, 31), QTime(0, 0)) },
    };

    const int count = 100000;
    QRandomGenerator rng(20111205);
    std::vector<Call> calls;
    calls.reserve(count);
    for (int i = 0; i < count; ++i) {
        Call c;
        // Starts as the item list reads them: stored UTC texts.
        const QDateTime start(today.addDays(-qint64(rng.bounded(3 * 365 + 1))),
                              QTime(int(rng.bounded(24)), int(rng.bounded(4)) * 15));
        c.start = BWHelper::dateTimeFromStoredString(BWHelper::dateTimeToStoredString(start));
        // The end falls 0 to 1,459 days after the start, so some rules end before the span they
        // are asked about.
        if (rng.bounded(4) == 0)
            c.end = c.start.addDays(qint64(rng.bounded(4 * 365)));
        c.repeat = randomRule(rng);
        const auto &span = spans[rng.bounded(4)];
        c.from = span[0];
        c.till = span[1];
        calls.push_back(c);
    }

    int found = 0;
    QElapsedTimer timer;
    // Started only after all calls are built, which keeps the random draws and text conversions
    // out of the time.
    timer.start();
    for (const Call &c : calls)
        found += BWHelper::repeatsInTimespan(c.start, c.end, c.repeat, c.from, c.till) ? 1 : 0;
    const qint64 ms = timer.elapsed();

    // The spans are made in local time, so the number found can depend on the time zone; TZ is
    // printed to tell such runs apart.
    QTextStream(stdout) << "bench_repeats: " << count << " repeatsInTimespan calls in " << ms
                        << " ms (" << found << " with an occurrence), TZ="
                        << qEnvironmentVariable("TZ", QStringLiteral("(unset)")) << '\n';
    return 0;
}
