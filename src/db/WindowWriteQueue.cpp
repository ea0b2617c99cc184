#include "WindowWriteQueue.h"

#include "ClonedConnection.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "SqliteConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <atomic>

namespace {

std::atomic<int> g_queued { 0 };

// One thread: the writes keep their order. The program waits for what is
// left of them after its event loop has returned.
QThreadPool *writer()
{
    static QThreadPool *const pool = [] {
        auto *thread = new QThreadPool;
        thread->setMaxThreadCount(1);
        thread->setObjectName(QStringLiteral("window writes"));
        qAddPostRoutine([] { writer()->waitForDone(); });
        return thread;
    }();
    return pool;
}

thread_local bool t_onWriter = false;

} // namespace

WindowWriteQueue *WindowWriteQueue::notifier()
{
    static WindowWriteQueue *const one = new WindowWriteQueue;
    return one;
}

void WindowWriteQueue::post(const QSqlDatabase &window, const QString &item, const Write &write, QObject *receiver,
                            const Done &done)
{
    ++g_queued;
    notifier(); // made on the application's thread
    const QString like = window.connectionName();
    const QPointer<QObject> answerTo(receiver); // looked at on its own thread only
    writer()->start([like, item, write, answerTo, done] {
        t_onWriter = true;
        bool written = false;
        {
            ClonedConnection connection(like, QStringLiteral("WINDOW-WRITE"));
            if (!connection.isOpen()) {
                qCWarning(lcDb) << "a change of the window cannot be written:" << connection.error();
            } else {
                SqliteConnection::useForWindow(connection.database());
                written = write(connection.database());
            }
        }
        --g_queued;
        QMetaObject::invokeMethod(
            notifier(),
            [item, answerTo, done, written] {
                if (answerTo && done)
                    done(written);
                if (written)
                    emit notifier()->written(item);
                else
                    emit notifier()->refused(item);
            },
            Qt::QueuedConnection);
    });
}

bool WindowWriteQueue::isBusy()
{
    return g_queued.load() > 0;
}

bool WindowWriteQueue::wouldWait(const QSqlDatabase &window)
{
    // PostgreSQL locks rows, not the database.
    return window.driverName() == QLatin1String("QSQLITE") && SqliteConnection::reachableFromElsewhere(window)
        && !DbTransaction::isOpenOn(window) && (isBusy() || SqliteConnection::backgroundWriterOpen());
}

void WindowWriteQueue::waitUntilDone()
{
    if (t_onWriter || !isBusy() || !QCoreApplication::instance()
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    QElapsedTimer waited;
    waited.start();
    writer()->waitForDone();
    qCDebug(lcDb) << "waited" << waited.elapsed() << "ms for the window's queued writes";
}
