/*
 * Times an operation over several runs, sorts the times and reports the fastest and the median.
 */
#include "BenchTimer.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

BenchTimer::Result BenchTimer::measure(const QString &name, int runs, const std::function<void()> &operation,
                                       const std::function<void()> &prepare)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        // Started after prepare, so only the operation is measured.
        QElapsedTimer timer;
        timer.start();
        operation();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    Result result;
    // With no runs both results stay 0. For an even count the upper middle is taken: of 4 runs,
    // the third fastest.
    if (!times.empty()) {
        result.fastestMs = times.front();
        result.medianMs = times[times.size() / 2];
    }
    QTextStream(stdout) << name << ": fastest " << QString::number(result.fastestMs, 'f', 1) << " ms, median "
                        << QString::number(result.medianMs, 'f', 1) << " ms over " << runs << " runs\n";
    return result;
}
