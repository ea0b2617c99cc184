#pragma once

#include <QSqlDatabase>
#include <QString>

// Runs work as one transaction: rolled back unless commit() is called.
// Inside a DbTransaction already open on the same connection it is a
// savepoint of that one, so that a single change can be whole on its own
// and still be part of a larger unit (committed or undone with it); its
// rollback undoes only its own work and leaves the outer one usable.
// The outermost one on SQLite holds the write lock from its start.
class DbTransaction
{
public:
    explicit DbTransaction(QSqlDatabase db);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    bool isActive() const { return m_active; }
    // Whether a unit is open on that connection.
    static bool isOpenOn(const QSqlDatabase &db);

    // Tests: the next outermost unit on that connection does not begin, as
    // when the file stays busy past the wait or the server is gone.
    static void refuseNextBegin(const QString &connectionName);
    bool commit();
    void rollback();

private:
    bool runControl(const QString &statement);
    void leave();

    QSqlDatabase m_db;
    QString m_savepoint; // empty for the outermost
    bool m_active = false;
};
