#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;

// Runs an item select ("uid, name, type, ..." or the same columns with an
// alias) and reads each row as the 25 column texts in column order. Texts
// that repeat down a list (project uids, flags, kinds, levels, rules) share
// one copy. On SQLite the rows come straight from the library: for lists of
// tens of thousands of items the driver's per-value conversions cost more
// than the query itself.
class ItemRowReader
{
public:
    using Row = QList<QVariant>;

    // All rows of the statement; *ok tells whether it ran.
    static QList<Row> readAll(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                              bool *ok = nullptr);
    // The row a query stands on, read by result position; NULL and missing
    // positions give empty texts.
    static Row readRow(const QSqlQuery &query);

private:
    static QList<Row> readWithQuery(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                                    bool *ok);
    static QList<Row> readFromSQLite(void *handle, const QString &statement, const QVariantList &values,
                                     bool *ok);
};
