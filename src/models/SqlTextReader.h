#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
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

    // Runs the statement with its bound values and hands every row to
    // onRow; false when it did not run to the end. The texts of the columns
    // whose bit is set in sharedColumns (bit 0: first column) share one
    // copy per distinct value: for columns whose few values repeat down a
    // long list.
    static bool forEachRow(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                           quint64 sharedColumns, const RowHandler &onRow);

    // The first column of every row; empty when the statement fails.
    static QStringList firstColumn(const QSqlDatabase &db, const QString &statement, const QVariantList &values);

private:
    static bool readWithQuery(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                              quint64 sharedColumns, const RowHandler &onRow);
    static bool readFromSQLite(void *handle, const QString &statement, const QVariantList &values,
                               quint64 sharedColumns, const RowHandler &onRow);
};
