#pragma once

#include <QElapsedTimer>
#include <QTimer>

// The longest gap of a 5 ms timer while work runs the event loop: how long
// the window would not have answered.
struct PauseProbe
{
    QTimer timer;
    QElapsedTimer since;
    qint64 longest = 0;
    PauseProbe()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { longest = qMax(longest, since.restart()); });
    }
    void start()
    {
        longest = 0;
        since.start();
        timer.start();
    }
    qint64 stop()
    {
        timer.stop();
        return qMax(longest, since.elapsed());
    }
};
