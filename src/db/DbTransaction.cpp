#include "DbTransaction.h"

#include "Logging.h"

#include <QSqlError>
#include <QSqlQuery>

DbTransaction::DbTransaction(QSqlDatabase db)
    : m_db(db)
{
    if (m_db.driverName() == QLatin1String("QSQLITE")) {
        // The write lock is taken at once: a transaction that read first
        // could not wait for a background writer when it comes to write.
        QSqlQuery begin(m_db);
        m_active = begin.exec(QStringLiteral("begin immediate"));
        if (!m_active)
            qCWarning(lcDb) << "could not begin a transaction:" << begin.lastError().text();
        return;
    }
    m_active = m_db.transaction();
    if (!m_active)
        qCWarning(lcDb) << "could not begin a transaction:" << m_db.lastError().text();
}

DbTransaction::~DbTransaction()
{
    if (m_active)
        rollback();
}

bool DbTransaction::commit()
{
    if (!m_active)
        return false;
    m_active = false;
    if (m_db.commit())
        return true;
    qCWarning(lcDb) << "commit failed:" << m_db.lastError().text();
    m_db.rollback();
    return false;
}

void DbTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_db.rollback();
}
