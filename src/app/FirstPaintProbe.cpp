#include "FirstPaintProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

void FirstPaintProbe::watchIfAsked(QWidget *window)
{
    if (qEnvironmentVariable("TESSALY_EXIT_AFTER_FIRST_PAINT") == QLatin1String("1"))
        new FirstPaintProbe(window);
}

FirstPaintProbe::FirstPaintProbe(QWidget *window)
    : QObject(window)
{
    window->installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        // The children paint in the same pass and the picture reaches the
        // screen when the pass ends: tell once the event loop is back.
        QTimer::singleShot(0, this, [] {
            std::fputs("First paint.\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return false;
}
