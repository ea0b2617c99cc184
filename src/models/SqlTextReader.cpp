/*
 * Runs one SQL statement and passes its rows to a callback, either as values in place or as a list
 * of strings. forEachRow sits on top of forEachRowValues, which picks the route: readFromSQLite
 * when the connection yields an SQLite handle, readWithQuery otherwise. Both routes refill one
 * Value array from row to row, and its pointers lead into storage that they or SQLite own, so a
 * handler must copy what it wants to keep. When an SQLite step fails midway, the rows already
 * handed over are not taken back.
 */
#include "SqlTextReader.h"

#include "BWDBHelper.h"
#include "Logging.h"
#include "SqliteConnection.h"
#include "TextPool.h"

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
    // Bit n stands for column n, so a mask of 5 (binary 101) shares columns 0 and 2. Columns from
    // 64 on are never shared: shifting a 64-bit value that far is undefined, and the pools in
    // forEachRow have only 64 slots.
    return column < 64 && (sharedColumns & (quint64(1) << column));
}

bool isNullValue(const QVariant &value)
{
    // In Qt 6 a variant holding a null QString does not itself report null, so that case is tested
    // apart and bound as NULL; an empty but non-null text is bound as an empty text.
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
        // The bytes die with this block, before the statement is stepped, so SQLITE_TRANSIENT
        // makes SQLite take its own copy. The length counts UTF-8 bytes, not characters.
        return sqlite3_bind_text(statement, position, text.constData(), int(text.size()), SQLITE_TRANSIENT)
            == SQLITE_OK;
    }
    }
}

} // namespace

bool SqlTextReader::forEachRow(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                               quint64 sharedColumns, const RowHandler &onRow)
{
    // One pool per kind of key, so an integer 1 and a text "1" in the same column are looked up
    // separately. The pools last for one call.
    TextPool<QByteArray, QString> pool(64);
    TextPool<qint64, QString> numbers(64);
    TextPool<QString, QString> texts(64);
    QList<QString> row;
    return forEachRowValues(db, statement, values, [&](const Value *value, int count) {
        if (row.size() != count)
            row.resize(count);
        // Written through one pointer: a long list passes here for every
        // value of every row.
        QString *out = row.data();
        for (int column = 0; column < count; ++column) {
            const Value &v = value[column];
            const bool shared = isShared(sharedColumns, column);
            switch (v.kind) {
            case Value::Null:
                if (!out[column].isNull())
                    out[column] = QString();
                break;
            case Value::Integer: {
                const auto make = [&v] { return QString::number(v.integer); };
                out[column] = shared ? numbers.value(column, v.integer, make) : make();
                break;
            }
            case Value::Utf8: {
                const auto make = [&v] {
                    // Keeps an empty value from becoming a null QString, which stands for NULL.
                    return v.utf8.isEmpty() ? QString::fromLatin1("") : QString::fromUtf8(v.utf8);
                };
                // The lookup wraps the bytes without copying them; TextPool copies a key only when
                // it first inserts it, which it must, as these bytes are good only during the
                // call.
                out[column] = shared ? pool.value(column, QByteArray::fromRawData(v.utf8.data(), v.utf8.size()), make)
                                     : make();
                break;
            }
            case Value::Text: {
                const QString text = v.string ? *v.string : v.text.toString();
                out[column] = shared ? texts.value(column, text, [&text] { return text; }) : text;
                break;
            }
            }
        }
        onRow(row);
    });
}

bool SqlTextReader::forEachRowValues(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                                     const ValueHandler &onRow)
{
    if (sqlite3 *handle = SqliteConnection::handleOf(db))
        return readFromSQLite(handle, statement, values, onRow);
    return readWithQuery(db, statement, values, onRow);
}

QStringList SqlTextReader::firstColumn(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QStringList out;
    // A NULL adds a null string instead of being left out, so each row read gives one entry. The
    // statement must return at least one column.
    forEachRow(db, statement, values, 0, [&out](const QList<QString> &texts) { out << texts.at(0); });
    return out;
}

bool SqlTextReader::readWithQuery(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                                  const ValueHandler &onRow)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!BWDBHelper::exec(query, statement, values))
        return false;
    const int columns = query.record().count();
    // Holds the strings that the row's Values point to. It keeps its size for the whole run, so
    // those pointers stay good while a row is handed over.
    QList<QString> texts(columns);
    QList<Value> row(columns);
    while (query.next()) {
        for (int column = 0; column < columns; ++column) {
            const QVariant value = query.value(column);
            Value &v = row[column];
            if (value.isNull()) {
                // Only kind is reset: the other members may still hold an earlier row's value, so
                // a handler has to check kind first.
                v.kind = Value::Null;
                continue;
            }
            texts[column] = value.toString();
            v.kind = Value::Text;
            v.text = texts.at(column);
            v.string = &texts.at(column);
        }
        onRow(row.constData(), columns);
    }
    return true;
}

bool SqlTextReader::readFromSQLite(void *handle, const QString &statement, const QVariantList &values,
                                   const ValueHandler &onRow)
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
    QList<Value> row(columns);
    // Real numbers as the driver's double would print them.
    QList<QString> reals(columns);
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        Value *out = row.data();
        for (int column = 0; column < columns; ++column) {
            Value &v = out[column];
            switch (sqlite3_column_type(stmt, column)) {
            case SQLITE_NULL:
                v.kind = Value::Null;
                break;
            case SQLITE_INTEGER:
                // The library's own text form of a number costs a
                // conversion and a copy of every number.
                v.kind = Value::Integer;
                v.integer = sqlite3_column_int64(stmt, column);
                break;
            case SQLITE_FLOAT:
                reals[column] =
                    QString::number(sqlite3_column_double(stmt, column), 'g', QLocale::FloatingPointShortest);
                v.kind = Value::Text;
                v.text = reals.at(column);
                v.string = &reals.at(column);
                break;
            default: {
                // Texts and blobs both land here. The text call comes first because it may convert
                // the value, and the byte count then belongs to the converted form. A zero-length
                // blob gives a null pointer, hence the fallback to "".
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
                v.kind = Value::Utf8;
                v.utf8 = QByteArrayView(text ? text : "", sqlite3_column_bytes(stmt, column));
                break;
            }
            }
        }
        onRow(row.constData(), columns);
    }
    const bool done = step == SQLITE_DONE;
    if (!done)
        qCWarning(lcDb) << "SQL failed:" << statement << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return done;
}
