#include "SyncApplyTransaction.h"

#include "BWDBHelper.h"
#include "Logging.h"
#include "SqliteConnection.h"

#include <QMutex>
#include <QSqlError>
#include <QSqlRecord>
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

SyncApplyTransaction::SyncApplyTransaction(QSqlDatabase db, const std::atomic<bool> *cancel)
    : m_db(db)
    , m_cancel(cancel)
    , m_postgres(BWDBHelper::isPostgreSQL(db))
{
}

SyncApplyTransaction::~SyncApplyTransaction()
{
    if (!m_done)
        undo();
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
        return fail(QStringLiteral("The sync was stopped before the received changes were all written; "
                                   "nothing of them was kept."));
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
    m_journal.endBatch();
    return true;
}

void SyncApplyTransaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    // The database may have ended the transaction itself already.
    runControl("rollback");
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
    if (++m_records < kBatchRecords && m_opened.elapsed() < (m_postgres ? kPostgresBatchMs : kBatchMs)
        && (m_postgres || !SqliteConnection::windowIsWaiting()))
        return true;
    if (!commit())
        return false;
    letTheWindowIn();
    return true;
}

bool SyncApplyTransaction::write(const QString &table, const QString &uid, const QStringList &columns,
                                 const QVariantList &values, Written *written)
{
    *written = Written::Nothing;
    if (!begin())
        return false;
    // The table name comes from SyncTables, column names from the
    // database's own record. Every record looks for its uid; while the
    // table's records keep being new, only the id is asked for first, and
    // what a row held is read only once a row is there.
    const QString forUpdate = m_postgres ? QStringLiteral(" for update") : QString();
    QSqlQuery *query = nullptr;
    bool &lastFound = m_lastFound[table];
    if (!lastFound) {
        if (!run(QStringLiteral("select id from %1 where uid=?").arg(table), { uid }, &query))
            return fail(QStringLiteral("The database failed to read %1: %2").arg(table, m_statementError));
        lastFound = query->next();
        query->finish();
    }
    SyncApplyJournal::Entry entry;
    entry.table = table;
    entry.uid = uid;
    entry.columns = columns;
    entry.written = values;
    if (lastFound) {
        QString selected;
        for (const QString &c : columns)
            selected += QStringLiteral(", ") + c;
        if (!run(QStringLiteral("select id%1 from %2 where uid=?%3").arg(selected, table, forUpdate), { uid }, &query))
            return fail(QStringLiteral("The database failed to read %1: %2").arg(table, m_statementError));
        while (query->next()) {
            entry.ids << query->value(0).toLongLong();
            QVariantList before;
            before.reserve(columns.size());
            for (int i = 1; i <= columns.size(); ++i)
                before << query->value(i);
            entry.before << before;
        }
        query->finish();
        lastFound = !entry.ids.isEmpty();
    }

    if (!entry.ids.isEmpty()) {
        // Nothing to change in a stored row.
        if (columns.isEmpty())
            return endRecord();
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral("=?");
        if (!run(QStringLiteral("update %1 set %2 where uid=?").arg(table, sets.join(QStringLiteral(", "))),
                 values + QVariantList { uid }, &query))
            return fail(QStringLiteral("The database failed to update %1: %2").arg(table, m_statementError));
        entry.kind = SyncApplyJournal::Entry::Updated;
        *written = Written::Updated;
    } else {
        const QStringList marks(columns.size() + 1, QStringLiteral("?"));
        const QString names = columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(QStringLiteral(", "));
        if (!run(QStringLiteral("insert into %1 (uid%2) values (%3)").arg(table, names, marks.join(QStringLiteral(", "))),
                 QVariantList { uid } + values, &query))
            return fail(QStringLiteral("The database failed to insert into %1: %2").arg(table, m_statementError));
        entry.kind = SyncApplyJournal::Entry::Inserted;
        entry.before.clear();
        *written = Written::Inserted;
    }
    if (!m_journal.append(entry))
        return fail(m_journal.error());
    return endRecord();
}

bool SyncApplyTransaction::remove(const QString &table, const QString &uid, int *deleted)
{
    *deleted = 0;
    if (!begin())
        return false;
    QSqlQuery *query = nullptr;
    const QString forUpdate = m_postgres ? QStringLiteral(" for update") : QString();
    if (!run(QStringLiteral("select * from %1 where uid=?%2").arg(table, forUpdate), { uid }, &query))
        return fail(QStringLiteral("The database failed to read %1: %2").arg(table, m_statementError));
    SyncApplyJournal::Entry entry;
    entry.kind = SyncApplyJournal::Entry::Deleted;
    entry.table = table;
    entry.uid = uid;
    const QSqlRecord record = query->record();
    for (int i = 0; i < record.count(); ++i)
        entry.columns << record.fieldName(i);
    const int id = record.indexOf(QStringLiteral("id"));
    while (query->next()) {
        entry.ids << query->value(id).toLongLong();
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << query->value(i);
        entry.before << row;
    }
    query->finish();
    if (entry.ids.isEmpty())
        return endRecord();
    if (!run(QStringLiteral("delete from %1 where uid=?").arg(table), { uid }, &query))
        return fail(QStringLiteral("The database failed to delete from %1: %2").arg(table, m_statementError));
    *deleted = std::max(0, query->numRowsAffected());
    if (!m_journal.append(entry))
        return fail(m_journal.error());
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

QString SyncApplyTransaction::equalTo(const QString &column) const
{
    return column + (m_postgres ? QStringLiteral(" is not distinct from ?") : QStringLiteral(" is ?"));
}

bool SyncApplyTransaction::undoEntry(const SyncApplyJournal::Entry &e)
{
    QSqlQuery *query = nullptr;
    switch (e.kind) {
    case SyncApplyJournal::Entry::Updated: {
        // A column someone changed since keeps its new value.
        QStringList sets;
        for (const QString &c : e.columns)
            sets << QStringLiteral("%1 = case when %2 then ? else %1 end").arg(c, equalTo(c));
        const QString statement = QStringLiteral("update %1 set %2 where id=?").arg(e.table, sets.join(QStringLiteral(", ")));
        for (int row = 0; row < e.ids.size(); ++row) {
            QVariantList values;
            for (int i = 0; i < e.columns.size(); ++i)
                values << e.written.at(i) << e.before.at(row).at(i);
            if (!run(statement, values << e.ids.at(row), &query))
                return false;
        }
        return true;
    }
    case SyncApplyJournal::Entry::Inserted: {
        // A row someone changed since stays. The row is found by its uid
        // first and then by its id: with the other columns beside the uid
        // SQLite may pick the index of one of them (a project's uid shared by
        // thousands of rows) for every row undone.
        if (!run(QStringLiteral("select id from %1 where uid=?").arg(e.table), { e.uid }, &query))
            return false;
        QVariantList ids;
        while (query->next())
            ids << query->value(0);
        query->finish();
        QString statement = QStringLiteral("delete from %1 where id=?").arg(e.table);
        for (const QString &c : e.columns)
            statement += QStringLiteral(" and ") + equalTo(c);
        for (const QVariant &id : std::as_const(ids)) {
            if (!run(statement, QVariantList { id } + e.written, &query))
                return false;
        }
        return true;
    }
    case SyncApplyJournal::Entry::Deleted: {
        // Someone made a row of that uid since: it stays the only one.
        if (!run(QStringLiteral("select 1 from %1 where uid=?").arg(e.table), { e.uid }, &query))
            return false;
        const bool taken = query->next();
        query->finish();
        if (taken)
            return true;
        const QStringList marks(e.columns.size(), QStringLiteral("?"));
        const QString statement = QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(e.table, e.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        for (const QVariantList &row : e.before) {
            if (!run(statement, row, &query))
                return false;
        }
        return true;
    }
    }
    return false;
}

bool SyncApplyTransaction::undo()
{
    rollback();
    m_done = true;
    for (int batch = m_journal.batchCount() - 1; batch >= 0; --batch) {
        QList<SyncApplyJournal::Entry> entries;
        if (!m_journal.readBatch(batch, &entries))
            return fail(m_journal.error());
        if (!beginTransaction())
            return false;
        for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
            if (!undoEntry(*it)) {
                const QString why = m_statementError;
                rollback();
                return fail(QStringLiteral("The database failed while the written changes were undone: %1").arg(why));
            }
        }
        if (!runControl("commit")) {
            const QString why = m_statementError;
            rollback();
            return fail(QStringLiteral("The database failed while the written changes were undone: %1").arg(why));
        }
        m_open = false;
        letTheWindowIn();
    }
    return true;
}

bool SyncApplyTransaction::run(const QString &statement, const QVariantList &values, QSqlQuery **query)
{
    auto it = m_statements.find(statement);
    if (it == m_statements.end()) {
        if (m_statements.size() >= kMaxStatements) {
            const auto oldest = std::min_element(m_statements.begin(), m_statements.end(),
                                                 [](const auto &a, const auto &b) { return a.second.used < b.second.used; });
            m_statements.erase(oldest);
        }
        QSqlQuery prepared(m_db);
        prepared.setForwardOnly(true);
        // Numbers come back as they are stored, to be written back unchanged.
        prepared.setNumericalPrecisionPolicy(QSql::HighPrecision);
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
        (*query)->bindValue(i, values.at(i));
    qCDebug(lcSql) << "SQL: " << statement << values;
    if ((*query)->exec())
        return true;
    m_statementError = (*query)->lastError().text();
    qCWarning(lcSync) << "sync statement failed:" << statement << m_statementError;
    return false;
}
