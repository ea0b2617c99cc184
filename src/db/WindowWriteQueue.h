#pragma once

#include <QSqlDatabase>

#include <functional>

class QObject;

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
class WindowWriteQueue
{
public:
    using Write = std::function<bool(QSqlDatabase &db)>;
    using Done = std::function<void(bool written)>;

    // Runs write; done then comes on the application's thread, unless the
    // receiver has gone. A write that cannot open its connection is not
    // written.
    static void post(const QSqlDatabase &window, const Write &write, QObject *receiver, const Done &done);

    // A write is queued or under way.
    static bool isBusy();
    // On the application's thread: waits until every queued write is done
    // (their done calls come later, through the event loop).
    static void waitUntilDone();
};
