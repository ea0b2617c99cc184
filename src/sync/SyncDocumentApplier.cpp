#include "SyncDocumentApplier.h"

#include "BWDBHelper.h"
#include "DatabaseSchema.h"
#include "FL1SyncController.h"
#include "Logging.h"
#include "SyncApplyTransaction.h"
#include "SyncTables.h"

#include <QVarLengthArray>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

namespace {

const QString kUid = QStringLiteral("uid");
const QString kParent = QStringLiteral("super_uid");
const QString kDeletedFlag = QStringLiteral("deleted_flag");
// Records whose attributes come in ever new sets must not pile up
// prepared statements: the least recently used goes. A real document has
// a few dozen sets per table (columns left out for NULL).
constexpr int kMaxStatements = 128;

QString nonNullText(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace

SyncDocumentApplier::SyncDocumentApplier(QSqlDatabase db, const SyncPolicy &policy,
                                         SyncApplyTransaction &transaction, SyncApplyResult *result)
    : m_db(db)
    , m_policy(policy)
    , m_transaction(transaction)
    , m_result(result)
    , m_postgres(BWDBHelper::isPostgreSQL(db))
    , m_trees(db)
{
}

bool SyncDocumentApplier::beginDocument(const QString &version)
{
    m_decode = m_policy.decodesValuesOf(version);
    return true;
}

bool SyncDocumentApplier::beginTable(SyncIncomingSection::Kind section, const QString &table)
{
    m_section = section;
    m_table = table;
    m_columns = columnsOf(table);
    m_names.clear();
    if (m_columns.known)
        return true;
    // A newer peer may sync a table this version lacks: nothing of the
    // document is kept, so it comes again once this side is updated.
    qCWarning(lcSync) << "sync document refused: it names the table" << table;
    m_result->outcome = SyncApplyResult::ForeignContent;
    m_result->error = QStringLiteral("The sync document names the table \"%1\", which is not synchronised.").arg(table);
    return false;
}

void SyncDocumentApplier::attachmentUid(const QString &uid)
{
    m_result->attachmentUids << uid;
}

bool SyncDocumentApplier::record(const SyncIncomingRecord &record)
{
    if (isForeign(record))
        return false;
    return m_section == SyncIncomingSection::InsertUpdate ? applyUpdate(record) : applyDelete(record);
}

const SyncDocumentApplier::Name *SyncDocumentApplier::nameOf(const QString &attribute)
{
    auto it = m_names.constFind(attribute);
    if (it != m_names.constEnd())
        return &it.value();
    const QString lower = attribute.toLower();
    const auto column = m_columns.byLowerName.constFind(lower);
    const bool isId = lower == QLatin1String("id");
    if (column == m_columns.byLowerName.constEnd() && !isId)
        return nullptr;
    const Name name { column == m_columns.byLowerName.constEnd() ? nullptr : &column.value(), isId };
    // A document has few spellings; one that makes up new ones is not
    // remembered beyond these.
    if (m_names.size() >= 1024)
        m_names.clear();
    return &m_names.insert(attribute, name).value();
}

bool SyncDocumentApplier::isForeign(const SyncIncomingRecord &record)
{
    for (const auto &[name, value] : record.attributes) {
        if (nameOf(name))
            continue;
        qCWarning(lcSync) << "sync document refused: a record of" << m_table << "names the column" << name;
        m_result->outcome = SyncApplyResult::ForeignContent;
        m_result->error = QStringLiteral("The sync document names the column \"%1\", which the table \"%2\" lacks.")
                              .arg(name, m_table);
        return true;
    }
    return false;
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
        const QHash<QString, int> widths = DatabaseSchema::declaredWidths(table);
        columns.known = !record.isEmpty();
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField field = record.field(i);
            const int type = field.metaType().id();
            const bool blob = type == QMetaType::QByteArray;
            const QString lower = field.name().toLower();
            columns.byLowerName.insert(lower, { field.name(), i, widths.value(lower),
                                                blob || type == QMetaType::QString || !m_postgres, blob,
                                                SyncTables::isNullRuleColumn(field.name()), lower == kParent,
                                                lower == kDeletedFlag });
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

bool SyncDocumentApplier::fitsWidth(const Column &column, const QString &value, QString *reason) const
{
    // Characters as PostgreSQL counts them (a surrogate pair is one).
    if (column.width <= 0 || value.size() <= column.width || value.toUcs4().size() <= column.width)
        return true;
    *reason = QStringLiteral("the value of \"%1\" is longer than %2 characters").arg(column.name).arg(column.width);
    return false;
}

bool SyncDocumentApplier::assignmentFor(const SyncIncomingRecord &record, Assignment *out, QString *reason)
{
    bool hasUid = false;
    QVarLengthArray<bool, 64> seen(m_columns.byLowerName.size(), false);
    QVarLengthArray<std::pair<const Column *, QString>, 64> values;
    for (const auto &[name, raw] : record.attributes) {
        const Name *known = nameOf(name);
        if (known->isId)
            continue; // the receiver numbers its own rows
        const Column &column = *known->column;
        if (seen[column.order]) {
            *reason = QStringLiteral("column \"%1\" given twice").arg(name);
            return false;
        }
        seen[column.order] = true;
        if (name == kUid) {
            hasUid = true;
            out->uid = m_decode ? FL1SyncController::decodeSyncValue(raw) : raw;
            if (!fitsWidth(column, out->uid, reason))
                return false;
            continue;
        }
        if (column.name.compare(kUid, Qt::CaseInsensitive) == 0) {
            *reason = QStringLiteral("the uid is named \"%1\"").arg(name);
            return false;
        }
        // Content that travels apart: the stored content stays as it is.
        if (column.blob && SyncTables::isAttachmentColumn(name) && raw == SyncTables::attachmentMarker())
            continue;
        const QString value = m_decode ? FL1SyncController::decodeSyncValue(raw) : raw;
        if (!column.blob && !fitsWidth(column, value, reason))
            return false;
        values.append({ &column, value });
    }
    if (!hasUid) {
        *reason = QStringLiteral("no uid");
        return false;
    }
    if (out->uid.isEmpty()) {
        *reason = QStringLiteral("an empty uid");
        return false;
    }
    std::sort(values.begin(), values.end(), [](const auto &a, const auto &b) { return a.first->order < b.first->order; });
    const bool fixedList = m_table == QLatin1String("tlprojects") && SyncTables::isFixedProject(out->uid);
    for (const auto &[column, value] : std::as_const(values)) {
        if (fixedList && (column->parent || column->deletedFlag)) {
            // Inbox, Trash and Completed stay at the top and undeleted.
            if (!value.isEmpty())
                qCDebug(lcSync) << "the" << column->name << "of" << out->uid << "is kept as it is";
            continue;
        }
        if (column->parent) {
            out->setsParent = true;
            out->parent = value;
        }
        out->columns << column->name;
        out->values << boundValue(*column, value);
    }
    return true;
}

bool SyncDocumentApplier::applyUpdate(const SyncIncomingRecord &record)
{
    Assignment a;
    QString reason;
    bool allowed = assignmentFor(record, &a, &reason);
    // A record without a parent keeps a stored row's place, and a new row
    // without one lands at the top level: only a given parent can harm.
    const bool placing = allowed && a.setsParent && SyncTreeGuard::isTreeTable(m_table);
    if (placing)
        allowed = m_trees.allows(m_table, a.uid, a.parent, &reason);
    if (!allowed) {
        if (reason.isEmpty())
            return lost();
        qCDebug(lcSync) << "record of" << m_table << "refused:" << reason;
        ++m_result->refused;
        return true;
    }
    if (!m_transaction.beginRecord())
        return lost();
    Written written = Written::Nothing;
    const bool ok = writeRecord(a, &written);
    if (!ok)
        ++m_result->failed;
    else if (written == Written::Updated)
        ++m_result->updated;
    else if (written == Written::Inserted)
        ++m_result->inserted;
    if (!m_transaction.endRecord(ok))
        return lost();
    if (ok && placing)
        m_trees.placed(m_table, a.uid, a.parent);
    return true;
}

bool SyncDocumentApplier::writeRecord(const Assignment &a, Written *written)
{
    // The table name comes from SyncTables, column names from the
    // database's own record. An update that finds the uid is all there is
    // to do; one that finds no row becomes an insert.
    QSqlQuery *query = nullptr;
    bool found;
    if (a.columns.isEmpty()) {
        // Nothing to change in a stored row; only a new one is written.
        if (!run(QStringLiteral("select 1 from %1 where uid=?").arg(m_table), { a.uid }, &query))
            return false;
        found = query->next();
        query->finish();
    } else {
        QStringList sets;
        for (const QString &c : a.columns)
            sets << c + QStringLiteral("=?");
        if (!run(QStringLiteral("update %1 set %2 where uid=?").arg(m_table, sets.join(QStringLiteral(", "))),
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
    if (!run(QStringLiteral("insert into %1 (uid%2) values (%3)").arg(m_table, columns, marks.join(QStringLiteral(", "))),
             QVariantList { a.uid } + a.values, &query))
        return false;
    *written = Written::Inserted;
    return true;
}

bool SyncDocumentApplier::applyDelete(const SyncIncomingRecord &record)
{
    QString uid;
    bool hasUid = false;
    for (const auto &[name, value] : record.attributes) {
        if (name == kUid) {
            uid = value; // never decoded, in either version
            hasUid = true;
        }
    }
    if (!hasUid || uid.isEmpty() || (m_table == QLatin1String("tlprojects") && SyncTables::isFixedProject(uid))) {
        // The three fixed lists are part of every database.
        qCDebug(lcSync) << "deletion in" << m_table << "refused:" << (uid.isEmpty() ? QStringLiteral("no uid") : uid);
        ++m_result->refused;
        return true;
    }
    if (!m_transaction.beginRecord())
        return lost();
    QSqlQuery *query = nullptr;
    const bool ok = run(QStringLiteral("delete from %1 where uid=?").arg(m_table), { uid }, &query);
    if (ok)
        m_result->deleted += std::max(0, query->numRowsAffected());
    else
        ++m_result->failed;
    if (!m_transaction.endRecord(ok))
        return lost();
    if (ok && SyncTreeGuard::isTreeTable(m_table))
        m_trees.removed(m_table, uid);
    return true;
}

bool SyncDocumentApplier::run(const QString &statement, const QVariantList &values, QSqlQuery **query)
{
    auto it = m_statements.find(statement);
    if (it == m_statements.end()) {
        if (m_statements.size() >= kMaxStatements) {
            const auto oldest = std::min_element(m_statements.begin(), m_statements.end(), [](const auto &a, const auto &b) {
                return a.second.used < b.second.used;
            });
            m_statements.erase(oldest);
        }
        QSqlQuery prepared(m_db);
        prepared.setForwardOnly(true);
        if (!prepared.prepare(statement)) {
            qCWarning(lcSync) << "sync statement failed:" << statement << prepared.lastError().text();
            return false;
        }
        it = m_statements.emplace(statement, Prepared { std::move(prepared), 0 }).first;
    }
    it->second.used = ++m_uses;
    *query = &it->second.query;
    for (int i = 0; i < values.size(); ++i)
        (*query)->bindValue(i, values.at(i));
    qCDebug(lcSql) << "SQL: " << statement << values;
    if ((*query)->exec())
        return true;
    qCWarning(lcSync) << "sync statement failed:" << statement << (*query)->lastError().text();
    return false;
}

bool SyncDocumentApplier::lost()
{
    m_result->outcome = SyncApplyResult::DatabaseFailure;
    m_result->error = QStringLiteral("The database failed while the sync document was applied; nothing was kept.");
    return false;
}
