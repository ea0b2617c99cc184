#include "SyncApplyTransaction.h"

#include "BWDBHelper.h"
#include "Logging.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

SyncApplyTransaction::SyncApplyTransaction(QSqlDatabase db)
    : m_db(db)
    , m_transaction(db)
    , m_postgres(BWDBHelper::isPostgreSQL(db))
{
}

bool SyncApplyTransaction::run(const char *statement)
{
    QSqlQuery query(m_db);
    return BWDBHelper::exec(query, QString::fromLatin1(statement));
}

bool SyncApplyTransaction::beginRecord()
{
    if (!isActive())
        return false;
    if (m_postgres && !run("savepoint sync_record")) {
        m_lost = true;
        return false;
    }
    return true;
}

bool SyncApplyTransaction::endRecord(bool applied)
{
    if (!isActive())
        return false;
    if (m_postgres) {
        if (run(applied ? "release savepoint sync_record" : "rollback to savepoint sync_record")
            && (applied || run("release savepoint sync_record")))
            return true;
        m_lost = true;
        return false;
    }
    if (!applied && !sqliteStillInTransaction()) {
        qCWarning(lcSync) << "the database ended the transaction of the sync document";
        m_lost = true;
        return false;
    }
    return true;
}

bool SyncApplyTransaction::commit()
{
    if (!isActive())
        return false;
    return m_transaction.commit();
}

bool SyncApplyTransaction::sqliteStillInTransaction() const
{
    if (!m_db.isOpen() || !m_db.driver())
        return false;
    const QVariant handle = m_db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return true; // another driver: its statements fail alone
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    return connection && sqlite3_get_autocommit(connection) == 0;
}
