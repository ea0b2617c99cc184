#pragma once

#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>

#include <functional>

// Reads the rows of a select as texts. On SQLite the rows come straight
// from the library: for lists of tens of thousands of rows the driver's
// per-value conversions cost more than the query itself. Elsewhere they
// come through QSqlQuery. NULL reads as a null QString, an empty text as an
// empty one.
class SqlTextReader
{
public:
    // One text per result column; valid only during the call.
    using RowHandler = std::function<void(const QList<QString> &texts)>;

    // A result value as read, in place: a whole list's values are copied
    // once, where the caller keeps them. Valid only during the call.
    struct Value
    {
        enum Kind : quint8 { Null, Integer, Utf8, Text };
        Kind kind = Null;
        qint64 integer = 0; // Integer
        QByteArrayView utf8; // Utf8: the library's bytes
        QStringView text; // Text: a value the driver gave, a real number's text
        const QString *string = nullptr; // Text: the whole of it, to share rather than copy
    };
    // One value per result column.
    using ValueHandler = std::function<void(const Value *values, int count)>;

    // Runs the statement with its bound values and hands every row to
    // onRow; false when it did not run to the end. The texts of the columns
    // whose bit is set in sharedColumns (bit 0: first column) share one
    // copy per distinct value: for columns whose few values repeat down a
    // long list.
    static bool forEachRow(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                           quint64 sharedColumns, const RowHandler &onRow);

    // The same run, each row handed over as its values in place.
    static bool forEachRowValues(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                                 const ValueHandler &onRow);

    // The first column of every row; empty when the statement fails.
    static QStringList firstColumn(const QSqlDatabase &db, const QString &statement, const QVariantList &values);

private:
    static bool readWithQuery(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                              const ValueHandler &onRow);
    static bool readFromSQLite(void *handle, const QString &statement, const QVariantList &values,
                               const ValueHandler &onRow);
};
