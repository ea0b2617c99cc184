#include "SyncApplyTransaction.h"

#include "BWDBHelper.h"
#include "Logging.h"
#include "SqliteConnection.h"
#include "SyncApplyLargeStatement.h"

#include <QMutex>
#include <QSqlError>
#include <QThread>

#include <algorithm>

namespace {

// A transaction ends after this many records or milliseconds, whichever
// comes first, and on SQLite as soon as the window waits to write (so it
// waits for one record and a commit). Each commit writes every page the
// transaction changed, so that much shorter ones make the whole much
// slower; on PostgreSQL only rows written in the same transaction make the
// window wait.
constexpr int kBatchRecords = 5000;
constexpr int kBatchMs = 100;
constexpr int kPostgresBatchMs = 50;
// After a commit the writer gives a waiting window this long to write.
constexpr int kWindowPauseMs = 50;
// Records whose attributes come in ever new sets must not pile up
// prepared statements: the least recently used goes.
constexpr int kMaxStatements = 128;

QMutex g_writer;

struct CommitSeam
{
    int batchRecords = 0;
    std::function<void(int)> afterCommit;
};
CommitSeam g_seam;

} // namespace

SyncApplyTransaction::WriterLock::WriterLock(const std::atomic<bool> *cancel)
{
    while (!(m_locked = g_writer.tryLock(10))) {
        if (cancel && cancel->load())
            return;
    }
}

SyncApplyTransaction::WriterLock::~WriterLock()
{
    if (m_locked)
        g_writer.unlock();
}

void SyncApplyTransaction::setCommitSeamForTests(int batchRecords, std::function<void(int)> afterCommit)
{
    g_seam = { batchRecords, std::move(afterCommit) };
}

SyncApplyTransaction::SyncApplyTransaction(QSqlDatabase db, const std::atomic<bool> *cancel)
    : m_db(db)
    , m_cancel(cancel)
    , m_postgres(BWDBHelper::isPostgreSQL(db))
{
}

SyncApplyTransaction::~SyncApplyTransaction()
{
    if (!m_done)
        stop();
}

bool SyncApplyTransaction::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool SyncApplyTransaction::runControl(const char *statement)
{
    if (m_postgres) {
        const bool done = qstrcmp(statement, "begin") == 0 ? m_db.transaction()
            : qstrcmp(statement, "commit") == 0           ? m_db.commit()
                                                          : m_db.rollback();
        if (!done)
            m_statementError = m_db.lastError().text();
        return done;
    }
    QSqlQuery query(m_db);
    if (BWDBHelper::exec(query, QString::fromLatin1(statement)))
        return true;
    m_statementError = query.lastError().text();
    return false;
}

bool SyncApplyTransaction::beginTransaction()
{
    // SQLite: the write lock is taken at once, so that a wait for it goes
    // through the busy handler (a read turned into a write cannot wait).
    if (!runControl(m_postgres ? "begin" : "begin immediate"))
        return fail(QStringLiteral("The database could not begin a transaction: %1").arg(m_statementError));
    m_open = true;
    m_records = 0;
    m_opened.start();
    return true;
}

bool SyncApplyTransaction::begin()
{
    if (m_cancel && m_cancel->load()) {
        m_cancelled = true;
        return fail(QStringLiteral("The sync was stopped before the received changes were all written."));
    }
    return m_open || beginTransaction();
}

bool SyncApplyTransaction::commit()
{
    if (!runControl("commit")) {
        const QString why = m_statementError;
        rollback();
        return fail(QStringLiteral("The database could not commit: %1").arg(why));
    }
    m_open = false;
    m_holdsLarge = false;
    m_committed += m_records;
    return true;
}

void SyncApplyTransaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    m_holdsLarge = false;
    // The database may have ended the transaction itself already.
    runControl("rollback");
}

void SyncApplyTransaction::stop()
{
    rollback();
    m_done = true;
}

void SyncApplyTransaction::letTheWindowIn()
{
    // The window's wait looks again every millisecond; on PostgreSQL only
    // rows written in the same transaction ever keep it waiting.
    if (m_postgres)
        return;
    if (!SqliteConnection::windowIsWaiting())
        return;
    QElapsedTimer paused;
    paused.start();
    while (SqliteConnection::windowIsWaiting() && paused.elapsed() < kWindowPauseMs)
        QThread::usleep(500);
    // A statement that follows at once (a change and its sync-log row) gets
    // in as well.
    QThread::msleep(2);
}

bool SyncApplyTransaction::endRecord()
{
    ++m_records;
    const bool full = g_seam.batchRecords > 0
        ? m_records >= g_seam.batchRecords
        : m_records >= kBatchRecords || m_opened.elapsed() >= (m_postgres ? kPostgresBatchMs : kBatchMs)
            || (!m_postgres && SqliteConnection::windowIsWaiting());
    if (!full && !m_holdsLarge)
        return true;
    if (!commit())
        return false;
    if (g_seam.afterCommit)
        g_seam.afterCommit(m_committed);
    letTheWindowIn();
    return true;
}

bool SyncApplyTransaction::commitBeforeLargeValue(const QList<SyncApplyValue> &values)
{
    // A large value goes into a transaction of its own, so that the window
    // waits for it alone; it is committed right after (endRecord).
    if (std::none_of(values.cbegin(), values.cend(), [](const SyncApplyValue &v) { return v.isLarge(); }))
        return true;
    if (!m_large)
        m_large = std::make_unique<SyncApplyLargeStatement>(m_db);
    if (m_open && m_records > 0) {
        if (!commit())
            return false;
        letTheWindowIn();
    }
    m_holdsLarge = true;
    return true;
}

bool SyncApplyTransaction::write(const QString &table, const QString &uid, const QStringList &columns,
                                 const QList<SyncApplyValue> &values, Written *written)
{
    *written = Written::Nothing;
    if (!commitBeforeLargeValue(values) || !begin())
        return false;
    // The table name comes from SyncTables, column names from the
    // database's own record. While a table's records keep being stored
    // rows, each is updated first and inserted when it changed no row;
    // while they keep being new, each is looked for first.
    QSqlQuery *query = nullptr;
    bool &lastFound = m_lastFound[table];
    bool stored = false;
    if (!lastFound || columns.isEmpty()) {
        if (!run(QStringLiteral("select id from %1 where uid=?").arg(table),
                 { SyncApplyValue::ordinary(uid) }, &query))
            return fail(QStringLiteral("The database failed to read %1: %2").arg(table, m_statementError));
        stored = query->next();
        query->finish();
    }
    if (!columns.isEmpty() && (lastFound || stored)) {
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral("=?");
        int rows = 0;
        if (!run(QStringLiteral("update %1 set %2 where uid=?").arg(table, sets.join(QStringLiteral(", "))),
                 values + QList<SyncApplyValue> { SyncApplyValue::ordinary(uid) }, &query, &rows))
            return fail(QStringLiteral("The database failed to update %1: %2").arg(table, m_statementError));
        stored = rows > 0;
    }
    lastFound = stored;
    // A stored row with nothing to change is left as it is.
    if (stored) {
        *written = columns.isEmpty() ? Written::Nothing : Written::Updated;
        return endRecord();
    }
    const QStringList marks(columns.size() + 1, QStringLiteral("?"));
    const QString names = columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(QStringLiteral(", "));
    if (!run(QStringLiteral("insert into %1 (uid%2) values (%3)").arg(table, names, marks.join(QStringLiteral(", "))),
             QList<SyncApplyValue> { SyncApplyValue::ordinary(uid) } + values, &query))
        return fail(QStringLiteral("The database failed to insert into %1: %2").arg(table, m_statementError));
    *written = Written::Inserted;
    return endRecord();
}

bool SyncApplyTransaction::remove(const QString &table, const QString &uid, int *deleted)
{
    *deleted = 0;
    if (!begin())
        return false;
    QSqlQuery *query = nullptr;
    if (!run(QStringLiteral("delete from %1 where uid=?").arg(table), { SyncApplyValue::ordinary(uid) }, &query,
             deleted))
        return fail(QStringLiteral("The database failed to delete from %1: %2").arg(table, m_statementError));
    return endRecord();
}

bool SyncApplyTransaction::finish(const std::function<bool()> &lastStatements)
{
    if (!begin())
        return false;
    if (!lastStatements())
        return fail(QStringLiteral("The database failed to record the sync."));
    if (!commit())
        return false;
    m_done = true;
    return true;
}

bool SyncApplyTransaction::run(const QString &statement, const QList<SyncApplyValue> &values, QSqlQuery **query,
                               int *rows)
{
    qCDebug(lcSql) << "SQL: " << statement;
    if (std::any_of(values.cbegin(), values.cend(), [](const SyncApplyValue &v) { return v.isLarge(); })) {
        // Large values go from their bytes to the database's own library.
        int changed = 0;
        if (!m_large->run(statement, values, &changed)) {
            m_statementError = m_large->error();
            qCWarning(lcSync) << "sync statement failed:" << statement << m_statementError;
            return false;
        }
        if (rows)
            *rows = changed;
        return true;
    }
    auto it = m_statements.find(statement);
    if (it == m_statements.end()) {
        if (m_statements.size() >= kMaxStatements) {
            const auto oldest = std::min_element(m_statements.begin(), m_statements.end(),
                                                 [](const auto &a, const auto &b) { return a.second.used < b.second.used; });
            m_statements.erase(oldest);
        }
        QSqlQuery prepared(m_db);
        prepared.setForwardOnly(true);
        if (!prepared.prepare(statement)) {
            m_statementError = prepared.lastError().text();
            qCWarning(lcSync) << "sync statement failed:" << statement << m_statementError;
            return false;
        }
        it = m_statements.emplace(statement, Prepared { std::move(prepared), 0 }).first;
    }
    it->second.used = ++m_uses;
    *query = &it->second.query;
    for (int i = 0; i < values.size(); ++i)
        (*query)->bindValue(i, values.at(i).value);
    if ((*query)->exec()) {
        if (rows)
            *rows = std::max(0, (*query)->numRowsAffected());
        return true;
    }
    m_statementError = (*query)->lastError().text();
    qCWarning(lcSync) << "sync statement failed:" << statement << m_statementError;
    return false;
}
