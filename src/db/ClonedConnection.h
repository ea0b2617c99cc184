#pragma once

#include "ConnectionSettings.h"

#include <QSqlDatabase>
#include <QString>

// A connection of its own to a database, for work on another thread (a
// connection is used only on the thread that opened it). Opened when made;
// closed and removed when it goes.
class ClonedConnection
{
public:
    // prefix names the connection ("RESET" gives "RESET-1", "RESET-2", ...).
    ClonedConnection(const ConnectionSettings &like, const QString &prefix);
    ~ClonedConnection();
    ClonedConnection(const ClonedConnection &) = delete;
    ClonedConnection &operator=(const ClonedConnection &) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    QString error() const;
    QSqlDatabase &database() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};
