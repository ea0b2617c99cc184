#pragma once

#include "SyncApplyValue.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Runs one statement of the write pass that carries a large value through
// the database's own library (SQLite's, or libpq on PostgreSQL) on the
// connection's own handle, inside its open transaction. Qt's drivers would
// hold such a value as UTF-16 and copy it several times (PostgreSQL's
// writes every value into the statement's text); here a large value is
// bound from its bytes as they are. Ordinary values are bound as the
// drivers bind them: texts, NULLs and contents.
class SyncApplyLargeStatement
{
public:
    explicit SyncApplyLargeStatement(QSqlDatabase db);

    // statement: with "?" for each value. rows: the rows it changed.
    bool run(const QString &statement, const QList<SyncApplyValue> &values, int *rows);
    QString error() const { return m_error; }

private:
    bool runOnSqlite(const QString &statement, const QList<SyncApplyValue> &values, int *rows);
    bool runOnPostgres(const QString &statement, const QList<SyncApplyValue> &values, int *rows);

    QSqlDatabase m_db;
    QString m_error;
};
