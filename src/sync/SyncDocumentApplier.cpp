#include "SyncDocumentApplier.h"

#include "BWDBHelper.h"
#include "FL1SyncController.h"
#include "Logging.h"
#include "SyncApplyTransaction.h"
#include "SyncTables.h"

#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace {

const QString kUid = QStringLiteral("uid");

QString nonNullText(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace

SyncDocumentApplier::SyncDocumentApplier(QSqlDatabase db, bool decodeValues)
    : m_db(db)
    , m_decode(decodeValues)
    , m_postgres(BWDBHelper::isPostgreSQL(db))
{
}

bool SyncDocumentApplier::apply(const SyncIncomingDocument &document, SyncApplyTransaction &transaction,
                                SyncApplyResult *result)
{
    for (const SyncIncomingSection &section : document.sections) {
        if (section.kind == SyncIncomingSection::AttachmentList) {
            result->attachmentUids << section.attachmentUids;
            continue;
        }
        for (const SyncIncomingTable &table : section.tables) {
            const bool ok = section.kind == SyncIncomingSection::InsertUpdate
                ? applyUpdatesOnTable(table, transaction, result)
                : applyDeletesOnTable(table, transaction, result);
            if (!ok)
                return false;
        }
    }
    return true;
}

const SyncDocumentApplier::TableColumns &SyncDocumentApplier::columnsOf(const QString &table)
{
    auto it = m_tables.find(table);
    if (it != m_tables.end())
        return it.value();
    TableColumns columns;
    // Only the synchronised tables are written, whatever a document names.
    if (SyncTables::isSynchronised(table)) {
        const QSqlRecord record = m_db.record(table);
        columns.known = !record.isEmpty();
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField field = record.field(i);
            const int type = field.metaType().id();
            const bool blob = type == QMetaType::QByteArray;
            columns.byLowerName.insert(field.name().toLower(),
                                       { field.name(), blob || type == QMetaType::QString || !m_postgres, blob,
                                         SyncTables::isNullRuleColumn(field.name()) });
        }
    }
    return m_tables.insert(table, columns).value();
}

QVariant SyncDocumentApplier::boundValue(const Column &column, const QString &value) const
{
    if (value.isEmpty()) {
        if (column.nullRule || !column.text)
            return column.blob ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(QMetaType::fromType<QString>());
        return column.blob ? QVariant(QByteArray("")) : QVariant(nonNullText(value));
    }
    if (column.blob)
        return value.toUtf8();
    return value;
}

bool SyncDocumentApplier::assignmentFor(const SyncIncomingRecord &record, const TableColumns &columns,
                                        Assignment *out, QString *reason) const
{
    bool hasUid = false;
    QSet<QString> seen;
    for (const auto &[name, raw] : record.attributes) {
        const QString lower = name.toLower();
        if (lower == QLatin1String("id"))
            continue; // the receiver numbers its own rows
        const auto column = columns.byLowerName.constFind(lower);
        if (column == columns.byLowerName.constEnd()) {
            *reason = QStringLiteral("no column \"%1\"").arg(name);
            return false;
        }
        if (seen.contains(lower)) {
            *reason = QStringLiteral("column \"%1\" given twice").arg(name);
            return false;
        }
        seen.insert(lower);
        if (name == kUid) {
            hasUid = true;
            out->uid = m_decode ? FL1SyncController::decodeSyncValue(raw) : raw;
            continue;
        }
        if (lower == kUid) {
            *reason = QStringLiteral("the uid is named \"%1\"").arg(name);
            return false;
        }
        // Content that travels apart: the stored content stays as it is.
        if (column->blob && SyncTables::isAttachmentColumn(name) && raw == SyncTables::attachmentMarker())
            continue;
        out->columns << column->name;
        out->values << boundValue(*column, m_decode ? FL1SyncController::decodeSyncValue(raw) : raw);
    }
    if (!hasUid) {
        *reason = QStringLiteral("no uid");
        return false;
    }
    if (out->uid.isEmpty()) {
        *reason = QStringLiteral("an empty uid");
        return false;
    }
    return true;
}

bool SyncDocumentApplier::applyUpdatesOnTable(const SyncIncomingTable &table, SyncApplyTransaction &transaction,
                                              SyncApplyResult *result)
{
    const TableColumns &columns = columnsOf(table.name);
    if (!columns.known) {
        if (!table.records.isEmpty())
            qCWarning(lcSync) << table.records.size() << "records for" << table.name
                              << "refused: not a synchronised table";
        result->refused += int(table.records.size());
        return true;
    }
    for (const SyncIncomingRecord &record : table.records) {
        Assignment a;
        QString reason;
        if (!assignmentFor(record, columns, &a, &reason)) {
            qCDebug(lcSync) << "record of" << table.name << "refused:" << reason;
            ++result->refused;
            continue;
        }
        if (!transaction.beginRecord())
            return false;
        Written written = Written::Nothing;
        const bool ok = writeRecord(table.name, a, &written);
        if (!ok)
            ++result->failed;
        else if (written == Written::Updated)
            ++result->updated;
        else if (written == Written::Inserted)
            ++result->inserted;
        if (!transaction.endRecord(ok))
            return false;
    }
    return true;
}

bool SyncDocumentApplier::writeRecord(const QString &table, const Assignment &a, Written *written)
{
    // The table name comes from SyncTables, column names from the
    // database's own record. An update that finds the uid is all there is
    // to do; one that finds no row becomes an insert.
    QSqlQuery *query = nullptr;
    bool found;
    if (a.columns.isEmpty()) {
        // Nothing to change in a stored row; only a new one is written.
        if (!run(QStringLiteral("select 1 from %1 where uid=?").arg(table), { a.uid }, &query))
            return false;
        found = query->next();
        query->finish();
    } else {
        QStringList sets;
        for (const QString &c : a.columns)
            sets << c + QStringLiteral("=?");
        if (!run(QStringLiteral("update %1 set %2 where uid=?").arg(table, sets.join(QStringLiteral(", "))),
                 a.values + QVariantList { a.uid }, &query))
            return false;
        found = query->numRowsAffected() > 0;
        if (found)
            *written = Written::Updated;
    }
    if (found)
        return true;
    const QStringList marks(a.columns.size() + 1, QStringLiteral("?"));
    const QString columns = a.columns.isEmpty() ? QString() : QStringLiteral(", ") + a.columns.join(QStringLiteral(", "));
    if (!run(QStringLiteral("insert into %1 (uid%2) values (%3)").arg(table, columns, marks.join(QStringLiteral(", "))),
             QVariantList { a.uid } + a.values, &query))
        return false;
    *written = Written::Inserted;
    return true;
}

bool SyncDocumentApplier::applyDeletesOnTable(const SyncIncomingTable &table, SyncApplyTransaction &transaction,
                                              SyncApplyResult *result)
{
    if (!columnsOf(table.name).known) {
        if (!table.records.isEmpty())
            qCWarning(lcSync) << table.records.size() << "deletions in" << table.name
                              << "refused: not a synchronised table";
        result->refused += int(table.records.size());
        return true;
    }
    const QString statement = QStringLiteral("delete from %1 where uid=?").arg(table.name);
    const bool projects = table.name == QLatin1String("tlprojects");
    for (const SyncIncomingRecord &record : table.records) {
        QString uid;
        bool hasUid = false;
        for (const auto &[name, value] : record.attributes) {
            if (name == kUid) {
                uid = value; // never decoded, in either version
                hasUid = true;
            }
        }
        if (!hasUid || uid.isEmpty() || (projects && SyncTables::isFixedProject(uid))) {
            // The three fixed lists are part of every database.
            qCDebug(lcSync) << "deletion in" << table.name << "refused:"
                            << (uid.isEmpty() ? QStringLiteral("no uid") : uid);
            ++result->refused;
            continue;
        }
        if (!transaction.beginRecord())
            return false;
        QSqlQuery *query = nullptr;
        const bool ok = run(statement, { uid }, &query);
        if (ok)
            result->deleted += std::max(0, query->numRowsAffected());
        else
            ++result->failed;
        if (!transaction.endRecord(ok))
            return false;
    }
    return true;
}

bool SyncDocumentApplier::run(const QString &statement, const QVariantList &values, QSqlQuery **query)
{
    auto it = m_statements.find(statement);
    if (it == m_statements.end()) {
        QSqlQuery prepared(m_db);
        prepared.setForwardOnly(true);
        if (!prepared.prepare(statement)) {
            qCWarning(lcSync) << "sync statement failed:" << statement << prepared.lastError().text();
            return false;
        }
        it = m_statements.insert(statement, prepared);
    }
    *query = &it.value();
    for (int i = 0; i < values.size(); ++i)
        (*query)->bindValue(i, values.at(i));
    qCDebug(lcSql) << "SQL: " << statement << values;
    if ((*query)->exec())
        return true;
    qCWarning(lcSync) << "sync statement failed:" << statement << (*query)->lastError().text();
    return false;
}
