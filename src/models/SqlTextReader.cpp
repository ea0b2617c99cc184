#include "SqlTextReader.h"

#include "BWDBHelper.h"
#include "Logging.h"
#include "SqliteConnection.h"

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

bool isShared(quint64 sharedColumns, int column)
{
    return column < 64 && (sharedColumns & (quint64(1) << column));
}

// One shared text per distinct value of each shared column.
template<typename Key>
class TextPool
{
public:
    explicit TextPool(int columns) : m_pools(columns) {}

    template<typename Make>
    QString text(int column, const Key &key, Make &&make)
    {
        QHash<Key, QString> &pool = m_pools[column];
        auto it = pool.constFind(key);
        if (it == pool.constEnd())
            it = pool.insert(ownedKey(key), make());
        return it.value();
    }

private:
    static Key ownedKey(const Key &key) { return key; }
    QList<QHash<Key, QString>> m_pools;
};

// Lookups use the library's bytes in place; a key that is kept gets a copy.
template<>
QByteArray TextPool<QByteArray>::ownedKey(const QByteArray &key)
{
    return QByteArray(key.constData(), key.size());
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

bool SqlTextReader::forEachRow(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                               quint64 sharedColumns, const RowHandler &onRow)
{
    if (sqlite3 *handle = SqliteConnection::handleOf(db))
        return readFromSQLite(handle, statement, values, sharedColumns, onRow);
    return readWithQuery(db, statement, values, sharedColumns, onRow);
}

QStringList SqlTextReader::firstColumn(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QStringList out;
    forEachRow(db, statement, values, 0, [&out](const QList<QString> &texts) { out << texts.at(0); });
    return out;
}

bool SqlTextReader::readWithQuery(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                                  quint64 sharedColumns, const RowHandler &onRow)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!BWDBHelper::exec(query, statement, values))
        return false;
    const int columns = query.record().count();
    TextPool<QString> pool(columns);
    QList<QString> texts(columns);
    while (query.next()) {
        for (int column = 0; column < columns; ++column) {
            const QVariant value = query.value(column);
            if (value.isNull()) {
                texts[column] = QString();
                continue;
            }
            const QString text = value.toString();
            texts[column] = isShared(sharedColumns, column) ? pool.text(column, text, [&text] { return text; }) : text;
        }
        onRow(texts);
    }
    return true;
}

bool SqlTextReader::readFromSQLite(void *handle, const QString &statement, const QVariantList &values,
                                   quint64 sharedColumns, const RowHandler &onRow)
{
    auto *db = static_cast<sqlite3 *>(handle);
    qCDebug(lcSql) << "SQL: " << statement << BWDBHelper::loggedValues(values);
    const QByteArray sql = statement.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        qCWarning(lcDb) << "SQL failed:" << statement << sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        if (!bindValue(stmt, i + 1, values.at(i))) {
            qCWarning(lcDb) << "SQL failed:" << statement << sqlite3_errmsg(db);
            sqlite3_finalize(stmt);
            return false;
        }
    }
    const int columns = sqlite3_column_count(stmt);
    TextPool<QByteArray> pool(columns);
    TextPool<qint64> numbers(columns);
    QList<QString> texts(columns);
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Written through one pointer: a long list passes here for every
        // value of every row.
        QString *row = texts.data();
        for (int column = 0; column < columns; ++column) {
            const int type = sqlite3_column_type(stmt, column);
            if (type == SQLITE_NULL) {
                if (!row[column].isNull())
                    row[column] = QString();
            } else if (type == SQLITE_FLOAT) {
                // As the driver's double would print.
                row[column] = QString::number(sqlite3_column_double(stmt, column), 'g', QLocale::FloatingPointShortest);
            } else if (type == SQLITE_INTEGER) {
                // The text the library would give, made here: its own text
                // form costs a conversion and a copy of every number.
                const qint64 value = sqlite3_column_int64(stmt, column);
                const auto make = [value] { return QString::number(value); };
                row[column] = isShared(sharedColumns, column) ? numbers.text(column, value, make) : make();
            } else {
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
                const int size = sqlite3_column_bytes(stmt, column);
                const QByteArray bytes = QByteArray::fromRawData(text ? text : "", size);
                const auto make = [&bytes] {
                    return bytes.isEmpty() ? QString::fromLatin1("") : QString::fromUtf8(bytes);
                };
                row[column] = isShared(sharedColumns, column) ? pool.text(column, bytes, make) : make();
            }
        }
        onRow(texts);
    }
    const bool done = step == SQLITE_DONE;
    if (!done)
        qCWarning(lcDb) << "SQL failed:" << statement << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return done;
}
