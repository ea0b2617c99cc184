#pragma once

#include <QObject>
#include <QSqlDatabase>

#include <functional>

// Writes of the window that would hold it waiting on an SQLite file: a row
// that holds a note of many MB is rewritten whole for any change of it, and
// a background writer holds the file while it writes a large value. They
// run one after the other, in the order asked for, on a thread of their own
// with a connection of their own to the database they were made for, which
// waits for the file as the window's does.
//
// Whatever else the window writes to its database first waits for them
// (DbTransaction, BWDBHelper::runCommand), so that no later change of the
// window's is overtaken by an earlier one. Whatever replaces or empties the
// window's database first lets them finish (whenDone), and the program
// finishes them on its way out.
class WindowWriteQueue : public QObject
{
    Q_OBJECT
public:
    using Write = std::function<bool(QSqlDatabase &db)>;
    using Done = std::function<void(bool written)>;

    // On the application's thread: runs write on the database window names
    // now (a connection of that name opened on another database later does
    // not move it); done then comes on the application's thread, unless the
    // receiver has gone, and so does written() or refused() of notifier().
    // A write that cannot open its connection is not written. item names
    // the item the write changes, for the lists that show it.
    static void post(const QSqlDatabase &window, const QString &item, const Write &write, QObject *receiver,
                     const Done &done);
    // The same for work that only its asker hears of: a read that must see
    // what was queued before it, or a write whose asker tells of it.
    static void run(const QSqlDatabase &window, const Write &work, QObject *receiver, const Done &done);
    // Tells of every queued write once done, whoever asked for it (the
    // window that showed a change may have replaced its list meanwhile).
    static WindowWriteQueue *notifier();

    // A write is queued or under way.
    static bool isBusy();
    // On the application's thread: every queued write is done and its done
    // has been called.
    static bool isIdle();
    // Whether a write of the window on that connection now would wait for
    // the file: an SQLite file, outside a unit of work, while writes are
    // queued or a background writer is open.
    static bool wouldWait(const QSqlDatabase &window);
    // On the application's thread: waits until every queued write is done
    // (their done calls come later, through the event loop).
    static void waitUntilDone();
    // The same when writes to db's database are queued: work on another
    // database (a new file being made) does not wait for them.
    static void waitUntilDone(const QSqlDatabase &db);
    // On the application's thread: then comes from the event loop once the
    // writes queued before this call are done (not those queued later),
    // unless receiver has gone. A read that must see them starts there.
    static void afterQueuedWrites(QObject *receiver, const std::function<void()> &then);
    // On the application's thread: then comes from the event loop once
    // every queued write is done and its done has been called, unless
    // receiver has gone. Nothing waits meanwhile: the window goes on, and
    // what it queues meanwhile is waited for as well.
    static void whenDone(QObject *receiver, const std::function<void()> &then);
    // For a way out that never returns to the event loop (the display gone,
    // exit()): waits, on any thread but the queue's own, until every queued
    // write is in.
    static void finishBeforeExit();

signals:
    void written(const QString &item);
    // The database turned a change down that the window had shown.
    void refused(const QString &item);
    // On the application's thread: writes are on their way (true), or
    // every one is done and told (false).
    void busyChanged(bool busy);

private:
    WindowWriteQueue() = default;
    static void enqueue(const QSqlDatabase &window, const QString &item, bool toldToAll, const Write &write,
                        QObject *receiver, const Done &done);
    void answered();
    void callWaiters();
};
