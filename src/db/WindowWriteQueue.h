#pragma once

#include <QObject>
#include <QSqlDatabase>

#include <functional>

// Writes of the window that would hold it waiting on an SQLite file: a row
// that holds a note of many MB is rewritten whole for any change of it, and
// a background writer holds the file while it writes a large value. They
// run one after the other, in the order asked for, on a thread of their own
// with a connection of their own to the window's file, which waits for the
// file as the window's does.
//
// Whatever else the window writes to its database first waits for them
// (DbTransaction, BWDBHelper::runCommand), so that no later change of the
// window's is overtaken by an earlier one.
class WindowWriteQueue : public QObject
{
    Q_OBJECT
public:
    using Write = std::function<bool(QSqlDatabase &db)>;
    using Done = std::function<void(bool written)>;

    // Runs write; done then comes on the application's thread, unless the
    // receiver has gone, and so does written() or refused() of notifier().
    // A write that cannot open its connection is not written. item names
    // the item the write changes, for the lists that show it.
    static void post(const QSqlDatabase &window, const QString &item, const Write &write, QObject *receiver,
                     const Done &done);
    // Tells of every queued write once done, whoever asked for it (the
    // window that showed a change may have replaced its list meanwhile).
    static WindowWriteQueue *notifier();

    // A write is queued or under way.
    static bool isBusy();
    // Whether a write of the window on that connection now would wait for
    // the file: an SQLite file, outside a unit of work, while writes are
    // queued or a background writer is open.
    static bool wouldWait(const QSqlDatabase &window);
    // On the application's thread: waits until every queued write is done
    // (their done calls come later, through the event loop).
    static void waitUntilDone();

signals:
    void written(const QString &item);
    // The database turned a change down that the window had shown.
    void refused(const QString &item);

private:
    WindowWriteQueue() = default;
};
