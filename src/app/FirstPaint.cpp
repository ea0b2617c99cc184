/*
 * Holds work back until a window has painted once. A watcher, child of the window, queues the work
 * and filters its events; the first paint starts a zero timer that runs the queue in order and
 * deletes the watcher. The exit work sets a flag that stops what follows it.
 */
#include "FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {
// Set once the program is asked to end: later work is left undone.
bool exiting = false;
}

void FirstPaint::then(QWidget *window, std::function<void()> work)
{
    auto *watcher = window->findChild<FirstPaint *>(QString(), Qt::FindDirectChildrenOnly);
    // A watcher past its paint may be running its list, which must not grow meanwhile: a new one
    // waits for the next paint.
    if (!watcher || watcher->m_seen)
        watcher = new FirstPaint(window);
    watcher->m_work.append(std::move(work));
}

void FirstPaint::exitIfAsked(QWidget *window)
{
    if (qEnvironmentVariable("TESSALY_EXIT_AFTER_FIRST_PAINT") != QLatin1String("1"))
        return;
    then(window, [window] {
        std::fputs("First paint.\n", stdout);
        std::fflush(stdout);
        const QString picture = qEnvironmentVariable("TESSALY_FIRST_PAINT_PICTURE");
        if (!picture.isEmpty() && !window->grab().save(picture, "PNG"))
            std::fputs("The first picture was not saved.\n", stderr);
        exiting = true;
        QCoreApplication::quit();
    });
}

FirstPaint::FirstPaint(QWidget *window)
    : QObject(window)
{
    window->installEventFilter(this);
}

bool FirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        watched->removeEventFilter(this);
        // The children paint in the same pass, and the picture reaches the
        // screen when the pass ends.
        QTimer::singleShot(0, this, [this] {
            // When the exit is asked for, main has queued it first, so setWebDefaults is skipped.
            for (const std::function<void()> &work : std::as_const(m_work)) {
                if (exiting)
                    break;
                work();
            }
            deleteLater();
        });
    }
    return false;
}
