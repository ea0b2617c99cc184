#include "DbTransaction.h"

#include "Logging.h"

#include <QSqlError>

DbTransaction::DbTransaction(QSqlDatabase db)
    : m_db(db)
{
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
