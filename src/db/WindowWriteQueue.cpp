#include "WindowWriteQueue.h"

#include "ClonedConnection.h"
#include "ConnectionSettings.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "SqliteConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<int> g_queued { 0 };
std::atomic<QThreadPool *> g_writer { nullptr };

// Queued writes by the database they go to (ConnectionSettings::databaseKey).
QMutex g_pendingLock;
QHash<QString, int> g_pending;

void countPending(const QString &database, int change)
{
    const QMutexLocker locker(&g_pendingLock);
    int &count = g_pending[database];
    count += change;
    if (count <= 0)
        g_pending.remove(database);
}

bool pendingFor(const QString &database)
{
    const QMutexLocker locker(&g_pendingLock);
    return g_pending.contains(database);
}

// On the application's thread only: writes posted whose answer has not
// come back through the event loop yet, and who waits for none to be left.
int g_unanswered = 0;
struct Waiter
{
    QPointer<QObject> receiver;
    std::function<void()> then;
};
QList<Waiter> g_waiters;

void finishAtExit()
{
    WindowWriteQueue::finishBeforeExit();
}

// One thread: the writes keep their order. The program waits for what is
// left of them after its event loop has returned, and on exit() from
// anywhere (the display gone): registered on the first write, that wait
// comes before the statics made up to then are destroyed.
QThreadPool *writer()
{
    static QThreadPool *const pool = [] {
        auto *thread = new QThreadPool;
        thread->setMaxThreadCount(1);
        thread->setObjectName(QStringLiteral("window writes"));
        qAddPostRoutine([] { WindowWriteQueue::finishBeforeExit(); });
        std::atexit(finishAtExit);
        g_writer = thread;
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
    enqueue(window, item, true, write, receiver, done);
}

void WindowWriteQueue::run(const QSqlDatabase &window, const Write &work, QObject *receiver, const Done &done)
{
    enqueue(window, QString(), false, work, receiver, done);
}

void WindowWriteQueue::enqueue(const QSqlDatabase &window, const QString &item, bool toldToAll, const Write &write,
                               QObject *receiver, const Done &done)
{
    ++g_queued;
    WindowWriteQueue *const queue = notifier(); // made on the application's thread
    if (++g_unanswered == 1)
        emit queue->busyChanged(true);
    // The database as the window names it now: a switch to another one
    // while this waits does not move it there.
    const ConnectionSettings like = ConnectionSettings::of(window);
    countPending(like.databaseKey(), 1);
    const QPointer<QObject> answerTo(receiver); // looked at on its own thread only
    writer()->start([like, item, toldToAll, write, answerTo, done, queue] {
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
        countPending(like.databaseKey(), -1);
        --g_queued;
        QMetaObject::invokeMethod(
            queue,
            [item, toldToAll, answerTo, done, written, queue] {
                if (answerTo && done)
                    done(written);
                if (toldToAll && written)
                    emit queue->written(item);
                else if (toldToAll)
                    emit queue->refused(item);
                queue->answered();
            },
            Qt::QueuedConnection);
    });
}

void WindowWriteQueue::afterQueuedWrites(QObject *receiver, const std::function<void()> &then)
{
    WindowWriteQueue *const queue = notifier();
    if (g_unanswered == 0 && g_queued.load() == 0) {
        QMetaObject::invokeMethod(receiver, then, Qt::QueuedConnection);
        return;
    }
    ++g_queued;
    if (++g_unanswered == 1)
        emit queue->busyChanged(true);
    const QPointer<QObject> answerTo(receiver);
    // Its turn comes once the writes before it are done; it opens nothing.
    writer()->start([answerTo, then, queue] {
        --g_queued;
        QMetaObject::invokeMethod(
            queue,
            [answerTo, then, queue] {
                if (answerTo)
                    then();
                queue->answered();
            },
            Qt::QueuedConnection);
    });
}

void WindowWriteQueue::answered()
{
    if (--g_unanswered > 0)
        return;
    emit busyChanged(false);
    callWaiters();
}

void WindowWriteQueue::callWaiters()
{
    // A waiter may queue writes of its own: the others then wait for them.
    while (g_unanswered == 0 && !g_waiters.isEmpty()) {
        const Waiter waiter = g_waiters.takeFirst();
        if (waiter.receiver)
            waiter.then();
    }
}

void WindowWriteQueue::whenDone(QObject *receiver, const std::function<void()> &then)
{
    g_waiters.append({ receiver, then });
    if (g_unanswered == 0)
        QMetaObject::invokeMethod(notifier(), &WindowWriteQueue::callWaiters, Qt::QueuedConnection);
}

bool WindowWriteQueue::isBusy()
{
    return g_queued.load() > 0;
}

bool WindowWriteQueue::isIdle()
{
    return g_unanswered == 0;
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

void WindowWriteQueue::waitUntilDone(const QSqlDatabase &db)
{
    if (isBusy() && pendingFor(ConnectionSettings::of(db).databaseKey()))
        waitUntilDone();
}

void WindowWriteQueue::finishBeforeExit()
{
    QThreadPool *const pool = g_writer.load();
    if (t_onWriter || !pool || g_queued.load() == 0)
        return;
    qCInfo(lcDb) << "the program ends: the window's queued changes are written first";
    pool->waitForDone();
}
