#include "ItemRowReader.h"

#include "BWDBHelper.h"
#include "ItemColumn.h"
#include "Logging.h"

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

// Columns whose few distinct values repeat down any long list.
bool isPooled(int column)
{
    switch (column) {
    case ItemColumn::Type:
    case ItemColumn::ProjectUid:
    case ItemColumn::Priority:
    case ItemColumn::Flagged:
    case ItemColumn::Category:
    case ItemColumn::TaskType:
    case ItemColumn::TaskOwner:
    case ItemColumn::DelegatedTo:
    case ItemColumn::InformOnProgress:
    case ItemColumn::Consulted:
    case ItemColumn::DeletedFlag:
    case ItemColumn::Repeat:
    case ItemColumn::Duration:
    case ItemColumn::ProtectionLevel:
    case ItemColumn::ProgressPercent:
        return true;
    default:
        return false;
    }
}

// One shared text per distinct value of a pooled column.
template<typename Key>
class TextPool
{
public:
    template<typename Make>
    QString text(int column, const Key &key, Make &&make)
    {
        if (!isPooled(column))
            return make();
        QHash<Key, QString> &pool = m_pools[column];
        auto it = pool.constFind(key);
        if (it == pool.constEnd())
            it = pool.insert(ownedKey(key), make());
        return it.value();
    }

private:
    static Key ownedKey(const Key &key) { return key; }
    QHash<Key, QString> m_pools[ItemColumn::Count];
};

// Lookups use the library's bytes in place; a key that is kept gets a copy.
template<>
QByteArray TextPool<QByteArray>::ownedKey(const QByteArray &key)
{
    return QByteArray(key.constData(), key.size());
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool isNullValue(const QVariant &value)
{
    return !value.isValid() || value.isNull()
        || (value.typeId() == QMetaType::QString && value.toString().isNull());
}

bool bindValue(sqlite3_stmt *statement, int position, const QVariant &value)
{
    if (isNullValue(value))
        return sqlite3_bind_null(statement, position) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(statement, position, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(statement, position, value.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, position, text.constData(), int(text.size()), SQLITE_TRANSIENT)
            == SQLITE_OK;
    }
    }
}

} // namespace

QList<ItemRowReader::Row> ItemRowReader::readAll(const QSqlDatabase &db, const QString &statement,
                                                 const QVariantList &values, bool *ok)
{
    if (sqlite3 *handle = sqliteHandle(db))
        return readFromSQLite(handle, statement, values, ok);
    return readWithQuery(db, statement, values, ok);
}

ItemRowReader::Row ItemRowReader::readRow(const QSqlQuery &query)
{
    const int available = query.record().count();
    Row row;
    row.reserve(ItemColumn::Count);
    for (int column = 0; column < ItemColumn::Count; ++column) {
        const int pos = ItemColumn::selectPosition(column);
        row << QVariant(pos < available ? query.value(pos).toString() : QString());
    }
    return row;
}

QList<ItemRowReader::Row> ItemRowReader::readWithQuery(const QSqlDatabase &db, const QString &statement,
                                                       const QVariantList &values, bool *ok)
{
    QList<Row> rows;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const bool ran = BWDBHelper::exec(query, statement, values);
    if (ok)
        *ok = ran;
    if (!ran)
        return rows;
    const int available = query.record().count();
    TextPool<QString> pool;
    while (query.next()) {
        Row row;
        row.reserve(ItemColumn::Count);
        for (int column = 0; column < ItemColumn::Count; ++column) {
            const int pos = ItemColumn::selectPosition(column);
            const QString text = pos < available ? query.value(pos).toString() : QString();
            row << QVariant(text.isNull() ? text : pool.text(column, text, [&text] { return text; }));
        }
        rows << row;
    }
    return rows;
}

QList<ItemRowReader::Row> ItemRowReader::readFromSQLite(void *handle, const QString &statement,
                                                        const QVariantList &values, bool *ok)
{
    auto *db = static_cast<sqlite3 *>(handle);
    QList<Row> rows;
    if (ok)
        *ok = false;
    qCDebug(lcSql) << "SQL: " << statement << values;
    const QByteArray sql = statement.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        qCWarning(lcDb) << "SQL failed:" << statement << sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return rows;
    }
    for (int i = 0; i < values.size(); ++i) {
        if (!bindValue(stmt, i + 1, values.at(i))) {
            qCWarning(lcDb) << "SQL failed:" << statement << sqlite3_errmsg(db);
            sqlite3_finalize(stmt);
            return rows;
        }
    }
    const int available = sqlite3_column_count(stmt);
    TextPool<QByteArray> pool;
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row;
        row.reserve(ItemColumn::Count);
        for (int column = 0; column < ItemColumn::Count; ++column) {
            const int pos = ItemColumn::selectPosition(column);
            const int type = pos < available ? sqlite3_column_type(stmt, pos) : SQLITE_NULL;
            if (type == SQLITE_NULL) {
                row << QVariant(QString());
            } else if (type == SQLITE_FLOAT) {
                // As the driver's double would print.
                row << QVariant(QString::number(sqlite3_column_double(stmt, pos), 'g',
                                                QLocale::FloatingPointShortest));
            } else {
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, pos));
                const int size = sqlite3_column_bytes(stmt, pos);
                const QByteArray bytes = QByteArray::fromRawData(text ? text : "", size);
                row << QVariant(pool.text(column, bytes, [&bytes] { return QString::fromUtf8(bytes); }));
            }
        }
        rows << row;
    }
    if (step != SQLITE_DONE)
        qCWarning(lcDb) << "SQL failed:" << statement << sqlite3_errmsg(db);
    else if (ok)
        *ok = true;
    sqlite3_finalize(stmt);
    return rows;
}
