#pragma once

#include "SyncApplyResult.h"
#include "SyncDocumentReader.h"
#include "SyncPolicy.h"
#include "SyncTreeGuard.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <unordered_map>

class SyncApplyTransaction;

// Writes the records of a document, as the reader hands them over, to the
// database row by row by uid: an existing row takes the values the record
// carries, a new uid is inserted, a DELETE record removes its row. A table
// that is not one of the synchronised tables, or an attribute that is no
// column of its table, stops the whole document (the caller rolls it
// back). A record is left out alone when it has no uid, a value longer
// than its column, or a parent that would make a loop or too deep a nest;
// the parent and deleted flag of the fixed lists are never changed. Every
// value is bound. Writes no sync-log rows.
class SyncDocumentApplier : public SyncDocumentSink
{
public:
    SyncDocumentApplier(QSqlDatabase db, const SyncPolicy &policy, SyncApplyTransaction &transaction,
                        SyncApplyResult *result);

    bool beginDocument(const QString &version) override;
    bool beginTable(SyncIncomingSection::Kind section, const QString &table) override;
    bool record(const SyncIncomingRecord &record) override;
    void attachmentUid(const QString &uid) override;

private:
    struct Column
    {
        QString name; // as the database spells it
        int order;    // in the table, so statements have one column order
        int width;    // declared characters; 0 for none
        bool text;    // takes an empty text (numbers on PostgreSQL do not)
        bool blob;
        bool nullRule;
        bool parent;      // super_uid
        bool deletedFlag; // deleted_flag
    };
    struct TableColumns
    {
        bool known = false;
        QHash<QString, Column> byLowerName;
    };
    // An attribute name as a document spells it: its column, or none for
    // "id" (any letter case).
    struct Name
    {
        const Column *column;
        bool isId;
    };
    // What one INSERT_UPDATE record writes, columns in table order.
    struct Assignment
    {
        QString uid;
        QStringList columns; // uid excluded
        QVariantList values;
        bool setsParent = false;
        QString parent;
    };

    enum class Written { Nothing, Updated, Inserted };

    bool isForeign(const SyncIncomingRecord &record);
    // Null for a name that is no column of the table and not "id".
    const Name *nameOf(const QString &attribute);
    bool applyUpdate(const SyncIncomingRecord &record);
    bool applyDelete(const SyncIncomingRecord &record);
    // False (with the reason) for a record that must not reach the database.
    bool assignmentFor(const SyncIncomingRecord &record, Assignment *out, QString *reason);
    bool fitsWidth(const Column &column, const QString &value, QString *reason) const;
    bool writeRecord(const Assignment &a, Written *written);
    QVariant boundValue(const Column &column, const QString &value) const;
    const TableColumns &columnsOf(const QString &table);
    // Runs a statement kept prepared for its text.
    bool run(const QString &statement, const QVariantList &values, QSqlQuery **query);
    bool lost();

    QSqlDatabase m_db;
    SyncPolicy m_policy;
    SyncApplyTransaction &m_transaction;
    SyncApplyResult *m_result;
    bool m_decode = false;
    bool m_postgres;
    SyncIncomingSection::Kind m_section = SyncIncomingSection::InsertUpdate;
    QString m_table;
    TableColumns m_columns; // of m_table
    QHash<QString, Name> m_names; // of m_table, as spelt in the document
    QHash<QString, TableColumns> m_tables;
    struct Prepared
    {
        QSqlQuery query;
        quint64 used; // when last run
    };
    std::unordered_map<QString, Prepared> m_statements; // by statement text
    quint64 m_uses = 0;
    SyncTreeGuard m_trees;
};
