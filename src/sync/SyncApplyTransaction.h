#pragma once

#include "DbTransaction.h"

#include <QSqlDatabase>

// The one transaction a received document is applied in. A record that the
// database turns down is undone on its own and the rest goes on: on
// PostgreSQL each record runs in a savepoint (a failed statement there
// spoils the whole transaction otherwise); on SQLite a failed statement
// undoes only itself, unless the library gave up the whole transaction,
// which is then reported as lost.
class SyncApplyTransaction
{
public:
    explicit SyncApplyTransaction(QSqlDatabase db);
    SyncApplyTransaction(const SyncApplyTransaction &) = delete;
    SyncApplyTransaction &operator=(const SyncApplyTransaction &) = delete;

    bool isActive() const { return m_transaction.isActive() && !m_lost; }

    bool beginRecord();
    // Keeps or undoes the record; false when the transaction itself is lost.
    bool endRecord(bool applied);
    bool commit();

private:
    bool run(const char *statement);
    bool sqliteStillInTransaction() const;

    QSqlDatabase m_db;
    DbTransaction m_transaction;
    bool m_postgres;
    bool m_lost = false;
};
