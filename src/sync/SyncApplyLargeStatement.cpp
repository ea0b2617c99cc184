#include "SyncApplyLargeStatement.h"

#include "BWDBHelper.h"
#include "SqliteConnection.h"

#include <QSqlDriver>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <vector>

namespace {

// PostgreSQL's type numbers of the values bound by their bytes.
constexpr Oid kTextOid = 25;
constexpr Oid kByteaOid = 17;

PGconn *postgresHandleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    // The driver's type spells the name of libpq's structure.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// The page cache while a large value is written (KiB, as the pragma has
// it): its pages are taken from fresh memory while the write lock is held,
// and whatever of the value stays in it is written at the commit, under
// the lock too. Measured with a 100 MB value: 64 MB of cache 350-600 ms
// the lock held, 2 MB 180-270 ms.
constexpr int kLargeValueCacheKiB = 2048;

int pageCacheSize(sqlite3 *handle)
{
    sqlite3_stmt *stmt = nullptr;
    int size = 0;
    if (sqlite3_prepare_v2(handle, "pragma cache_size", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        size = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return size;
}

void setPageCacheSize(sqlite3 *handle, int size)
{
    const QByteArray pragma = "pragma cache_size=" + QByteArray::number(size);
    sqlite3_exec(handle, pragma.constData(), nullptr, nullptr, nullptr);
}

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

} // namespace

SyncApplyLargeStatement::SyncApplyLargeStatement(QSqlDatabase db)
    : m_db(db)
{
}

bool SyncApplyLargeStatement::run(const QString &statement, const QList<SyncApplyValue> &values, int *rows)
{
    *rows = 0;
    m_error.clear();
    return BWDBHelper::isPostgreSQL(m_db) ? runOnPostgres(statement, values, rows)
                                          : runOnSqlite(statement, values, rows);
}

bool SyncApplyLargeStatement::runOnSqlite(const QString &statement, const QList<SyncApplyValue> &values, int *rows)
{
    sqlite3 *handle = SqliteConnection::handleOf(m_db);
    if (!handle) {
        m_error = QStringLiteral("no SQLite connection");
        return false;
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = statement.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        return false;
    }
    // Ordinary values are copied by SQLite; large ones are read where they
    // lie while the statement runs.
    int bound = SQLITE_OK;
    for (int i = 0; i < values.size() && bound == SQLITE_OK; ++i) {
        const SyncApplyValue &v = values.at(i);
        switch (v.kind) {
        case SyncApplyValue::LargeText:
            bound = sqlite3_bind_text64(stmt, i + 1, v.bytes.constData(), sqlite3_uint64(v.bytes.size()),
                                        SQLITE_STATIC, SQLITE_UTF8);
            break;
        case SyncApplyValue::LargeContent:
            bound = sqlite3_bind_blob64(stmt, i + 1, v.bytes.constData(), sqlite3_uint64(v.bytes.size()),
                                        SQLITE_STATIC);
            break;
        case SyncApplyValue::Ordinary:
            if (isNull(v.value)) {
                bound = sqlite3_bind_null(stmt, i + 1);
            } else if (v.value.typeId() == QMetaType::QByteArray) {
                const QByteArray bytes = v.value.toByteArray();
                bound = sqlite3_bind_blob64(stmt, i + 1, bytes.constData(), sqlite3_uint64(bytes.size()),
                                            SQLITE_TRANSIENT);
            } else {
                const QByteArray utf8 = v.value.toString().toUtf8();
                bound = sqlite3_bind_text64(stmt, i + 1, utf8.constData(), sqlite3_uint64(utf8.size()),
                                            SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            break;
        }
    }
    const int cache = pageCacheSize(handle);
    if (cache != 0)
        setPageCacheSize(handle, -kLargeValueCacheKiB);
    const int stepped = bound == SQLITE_OK ? sqlite3_step(stmt) : bound;
    if (cache != 0)
        setPageCacheSize(handle, cache);
    if (stepped != SQLITE_DONE && stepped != SQLITE_ROW)
        m_error = QString::fromUtf8(sqlite3_errmsg(handle));
    else
        *rows = sqlite3_changes(handle);
    sqlite3_finalize(stmt);
    return m_error.isEmpty();
}

bool SyncApplyLargeStatement::runOnPostgres(const QString &statement, const QList<SyncApplyValue> &values, int *rows)
{
    PGconn *connection = postgresHandleOf(m_db);
    if (!connection) {
        m_error = QStringLiteral("no PostgreSQL connection");
        return false;
    }
    // "?" becomes "$1", "$2", ...: the statements are our own and carry
    // no other question mark.
    QByteArray text;
    int mark = 0;
    for (const QChar c : statement) {
        if (c == u'?')
            text += '$' + QByteArray::number(++mark);
        else
            text += QString(c).toUtf8();
    }
    const int n = int(values.size());
    const size_t count = values.size();
    std::vector<QByteArray> kept(count);
    std::vector<const char *> data(count, nullptr);
    std::vector<int> lengths(count, 0);
    std::vector<int> formats(count, 0);
    std::vector<Oid> types(count, 0);
    for (int i = 0; i < n; ++i) {
        const SyncApplyValue &v = values.at(i);
        const size_t at = size_t(i);
        if (v.isLarge()) {
            // Binary: the bytes as they are, no terminating zero needed.
            data[at] = v.bytes.constData();
            lengths[at] = int(v.bytes.size());
            formats[at] = 1;
            types[at] = v.kind == SyncApplyValue::LargeText ? kTextOid : kByteaOid;
        } else if (!isNull(v.value)) {
            if (v.value.typeId() == QMetaType::QByteArray) {
                kept[at] = v.value.toByteArray();
                lengths[at] = int(kept[at].size());
                formats[at] = 1;
                types[at] = kByteaOid;
            } else {
                // Text, of whatever type the column gives it.
                kept[at] = v.value.toString().toUtf8();
            }
            data[at] = kept[at].constData();
        }
    }
    PGresult *result = PQexecParams(connection, text.constData(), n, types.data(), data.data(), lengths.data(),
                                    formats.data(), 0);
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (ok) {
        *rows = QByteArray(PQcmdTuples(result)).toInt();
    } else {
        m_error = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(connection)).trimmed();
        if (m_error.isEmpty())
            m_error = QStringLiteral("the statement failed");
    }
    PQclear(result);
    return ok;
}
