#pragma once

#include <QString>

#include <functional>

// Runs an operation a few times and prints its fastest and median time.
class BenchTimer
{
public:
    struct Result
    {
        double fastestMs = 0;
        double medianMs = 0;
    };

    // prepare runs untimed before each timed run (it may be empty).
    static Result measure(const QString &name, int runs, const std::function<void()> &operation,
                          const std::function<void()> &prepare = {});
};
