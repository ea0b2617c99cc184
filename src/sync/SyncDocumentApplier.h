#pragma once

#include "DatabaseSchema.h"
#include "SyncApplyResult.h"
#include "SyncApplyValue.h"
#include "SyncDocumentReader.h"
#include "SyncPolicy.h"
#include "SyncTreeGuard.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <optional>

class SyncApplyTransaction;

// Takes the records of received documents as the reader hands them over,
// row by row by uid: an existing row takes the values the record carries,
// a new uid is inserted, a DELETE record removes its row. Without a writer
// it only checks, with the parent links of the trees as the records would
// leave them; with one it writes (the documents were checked before). A
// table that is not one of the synchronised tables, an attribute that is
// no column of its table, a value that does not fit its column (width,
// type), a parent that would make a loop or too deep a nest stop the whole
// apply: the partner's change is then sent again rather than dropped. A
// record without a uid and a deletion of a fixed list are passed over; the
// columns of the fixed lists that the program relies on are kept as they
// are. Every value is bound, a large one from its bytes as the document
// has them. Writes no sync-log rows.
class SyncDocumentApplier : public SyncDocumentSink
{
public:
    // cancel may be null.
    SyncDocumentApplier(QSqlDatabase db, const SyncPolicy &policy, SyncApplyTransaction *writer,
                        SyncApplyResult *result, const std::atomic<bool> *cancel = nullptr);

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
        DatabaseSchema::ColumnType type;
        bool text;    // takes an empty text (numbers on PostgreSQL do not)
        bool blob;
        bool nullRule;
        bool parent;        // super_uid
        bool keptForFixedList; // a column of Inbox, Trash and Completed the program relies on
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
        QList<SyncApplyValue> values;
        bool setsParent = false;
        QString parent;
    };
    enum class Verdict { Write, PassOver, Refuse };

    bool isForeign(const SyncIncomingRecord &record);
    // Null for a name that is no column of the table and not "id".
    const Name *nameOf(const QString &attribute);
    bool applyUpdate(const SyncIncomingRecord &record);
    bool applyDelete(const SyncIncomingRecord &record);
    Verdict assignmentFor(const SyncIncomingRecord &record, Assignment *out, QString *reason);
    bool fits(const Column &column, const QString &value, QString *reason) const;
    bool fitsLarge(const Column &column, const SyncRawValue &raw, QString *reason) const;
    static QByteArray decodedLarge(const SyncRawValue &raw);
    QVariant boundValue(const Column &column, const QString &value) const;
    const TableColumns &columnsOf(const QString &table);
    bool refuseRecord(const QString &uid, const QString &reason);
    bool writeFailed();
    bool cancelled();

    QSqlDatabase m_db;
    SyncPolicy m_policy;
    SyncApplyTransaction *m_writer; // null: only check
    SyncApplyResult *m_result;
    const std::atomic<bool> *m_cancel;
    bool m_decode = false;
    bool m_postgres;
    SyncIncomingSection::Kind m_section = SyncIncomingSection::InsertUpdate;
    QString m_table;
    TableColumns m_columns; // of m_table
    QHash<QString, Name> m_names; // of m_table, as spelt in the document
    QHash<QString, TableColumns> m_tables;
    std::optional<SyncTreeGuard> m_trees; // while checking
};
