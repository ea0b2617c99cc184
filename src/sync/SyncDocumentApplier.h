#pragma once

#include "SyncApplyResult.h"
#include "SyncDocumentReader.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

class SyncApplyTransaction;

// Writes the records of a read document to the database, row by row by uid:
// an existing row takes the values the record carries, a new uid is
// inserted, a DELETE record removes its row. Tables must be synchronised
// tables and attributes columns of their table (as the database itself
// reports them); every value is bound. Writes no sync-log rows.
class SyncDocumentApplier
{
public:
    SyncDocumentApplier(QSqlDatabase db, bool decodeValues);

    // Runs inside the caller's transaction; false when the transaction is
    // lost (the caller rolls back).
    bool apply(const SyncIncomingDocument &document, SyncApplyTransaction &transaction, SyncApplyResult *result);

private:
    struct Column
    {
        QString name; // as the database spells it
        bool text;    // takes an empty text (numbers on PostgreSQL do not)
        bool blob;
        bool nullRule;
    };
    struct TableColumns
    {
        bool known = false;
        QHash<QString, Column> byLowerName;
    };
    // What one INSERT_UPDATE record writes.
    struct Assignment
    {
        QString uid;
        QStringList columns; // uid excluded
        QVariantList values;
    };

    enum class Written { Nothing, Updated, Inserted };

    bool applyUpdatesOnTable(const SyncIncomingTable &table, SyncApplyTransaction &transaction,
                             SyncApplyResult *result);
    bool applyDeletesOnTable(const SyncIncomingTable &table, SyncApplyTransaction &transaction,
                             SyncApplyResult *result);
    // False (with the reason) for a record that must not reach the database.
    bool assignmentFor(const SyncIncomingRecord &record, const TableColumns &columns, Assignment *out,
                       QString *reason) const;
    bool writeRecord(const QString &table, const Assignment &a, Written *written);
    QVariant boundValue(const Column &column, const QString &value) const;
    const TableColumns &columnsOf(const QString &table);
    // Runs a statement kept prepared for its text.
    bool run(const QString &statement, const QVariantList &values, QSqlQuery **query);

    QSqlDatabase m_db;
    bool m_decode;
    bool m_postgres;
    QHash<QString, TableColumns> m_tables;
    QHash<QString, QSqlQuery> m_statements;
};
