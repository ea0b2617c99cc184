#include "DbTransaction.h"

#include "Logging.h"
#include "WindowWriteQueue.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Open units per connection name. Neither backend's driver tells whether
// a transaction is open (PostgreSQL only warns at a second BEGIN and the
// inner commit would then end the outer transaction).
QMutex depthLock;

QHash<QString, int> &depths()
{
    static QHash<QString, int> open;
    return open;
}

int enter(const QString &connection)
{
    QMutexLocker locker(&depthLock);
    return depths()[connection]++;
}

QSet<QString> &refusedBegins()
{
    static QSet<QString> refused;
    return refused;
}

bool takeRefusedBegin(const QString &connection)
{
    QMutexLocker locker(&depthLock);
    return refusedBegins().remove(connection);
}

void release(const QString &connection)
{
    QMutexLocker locker(&depthLock);
    auto it = depths().find(connection);
    if (it != depths().end() && --it.value() <= 0)
        depths().erase(it);
}

} // namespace

DbTransaction::DbTransaction(QSqlDatabase db)
    : m_db(db)
{
    // The window's changes stay in the order it made them.
    WindowWriteQueue::waitUntilDone(m_db);
    const int depth = enter(m_db.connectionName());
    if (depth == 0 && takeRefusedBegin(m_db.connectionName())) {
        qCWarning(lcDb) << "could not begin a transaction: refused for a test";
    } else if (depth == 0) {
        if (m_db.driverName() == QLatin1String("QSQLITE")) {
            // The write lock is taken at once: a transaction that read first
            // could not wait for a background writer when it comes to write.
            QSqlQuery begin(m_db);
            m_active = begin.exec(QStringLiteral("begin immediate"));
            if (!m_active)
                qCWarning(lcDb) << "could not begin a transaction:" << begin.lastError().text();
        } else {
            m_active = m_db.transaction();
            if (!m_active)
                qCWarning(lcDb) << "could not begin a transaction:" << m_db.lastError().text();
        }
    } else {
        m_savepoint = QStringLiteral("tessaly_unit_%1").arg(depth);
        m_active = runControl(QStringLiteral("savepoint ") + m_savepoint);
    }
    if (!m_active)
        release(m_db.connectionName());
}

bool DbTransaction::isOpenOn(const QSqlDatabase &db)
{
    QMutexLocker locker(&depthLock);
    return depths().value(db.connectionName()) > 0;
}

void DbTransaction::refuseNextBegin(const QString &connectionName)
{
    QMutexLocker locker(&depthLock);
    refusedBegins().insert(connectionName);
}

DbTransaction::~DbTransaction()
{
    if (m_active)
        rollback();
}

bool DbTransaction::runControl(const QString &statement)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return true;
    qCWarning(lcDb) << statement << "failed:" << query.lastError().text();
    return false;
}

void DbTransaction::leave()
{
    m_active = false;
    release(m_db.connectionName());
}

bool DbTransaction::commit()
{
    if (!m_active)
        return false;
    if (!m_savepoint.isEmpty()) {
        if (runControl(QStringLiteral("release savepoint ") + m_savepoint)) {
            leave();
            return true;
        }
        rollback();
        return false;
    }
    leave();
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
    if (m_savepoint.isEmpty()) {
        m_db.rollback();
    } else {
        // Back to where the unit began; the savepoint itself goes too.
        runControl(QStringLiteral("rollback to savepoint ") + m_savepoint);
        runControl(QStringLiteral("release savepoint ") + m_savepoint);
    }
    leave();
}
