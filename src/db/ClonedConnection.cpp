#include "ClonedConnection.h"

#include <QAtomicInt>
#include <QSqlError>

ClonedConnection::ClonedConnection(const ConnectionSettings &like, const QString &prefix)
{
    static QAtomicInt serial;
    m_name = QStringLiteral("%1-%2").arg(prefix).arg(serial.fetchAndAddRelaxed(1) + 1);
    m_db = like.addAs(m_name);
    m_db.open();
}

ClonedConnection::~ClonedConnection()
{
    m_db.close();
    // No handle of it may be left when it is removed.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QString ClonedConnection::error() const
{
    return m_db.lastError().text();
}
