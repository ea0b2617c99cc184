/*
 * Checks the records of a received sync document against this database and, when given a writer,
 * writes them. beginDocument fixes how values are decoded and beginTable loads the columns of the
 * section's table; record depends on both, so they come first. A record passes the cancel check
 * and the column-name check, then becomes an Assignment or, for a deletion, a bare uid. Without a
 * writer it ends at the tree guard and no row changes; with one it goes to SyncApplyTransaction
 * and the counts in the result go up. A false return comes with outcome and error already set in
 * m_result.
 */
#include "SyncDocumentApplier.h"

#include "BWDBHelper.h"
#include "FL1SyncController.h"
#include "Logging.h"
#include "SyncApplyTransaction.h"
#include "SyncTables.h"

#include <QDate>
#include <QSqlField>
#include <QSqlRecord>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kUid = QStringLiteral("uid");
const QString kParent = QStringLiteral("super_uid");

// Qt's SQL drivers bind a null QString as NULL, so an empty text meant to be stored as '' has to
// be made non-null first.
QString nonNullText(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// A value or uid quoted in a message: short, on one line.
QString shown(const QString &value)
{
    QString out = value.left(40);
    // Line breaks and other control characters become spaces, which keeps a quoted value from
    // splitting a log line or message.
    for (QChar &c : out) {
        if (!c.isPrint())
            c = QLatin1Char(' ');
    }
    return QLatin1Char('"') + out + (value.size() > 40 ? QStringLiteral("…\"") : QStringLiteral("\""));
}

// ASCII digits only: QChar::isDigit would also accept the digits of other scripts. An empty text
// is not a number, so a lone sign fails in the callers.
bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// PostgreSQL's integer, on both backends.
bool isWholeNumber(const QString &value)
{
    const QStringView digits = value.startsWith(u'-') || value.startsWith(u'+') ? QStringView(value).mid(1)
                                                                                : QStringView(value);
    if (!allDigits(digits))
        return false;
    // The digit check had to come first because toLongLong ignores surrounding spaces. The
    // conversion is 64 bits wide so that 2147483648 is read correctly and then refused by the
    // range; a number too long even for that clears ok.
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    return ok && n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
}

// A decimal number that numeric(digits, decimals) takes once rounded.
bool isDecimal(const QString &value, int digits, int decimals)
{
    QStringView rest(value);
    if (rest.startsWith(u'-') || rest.startsWith(u'+'))
        rest = rest.mid(1);
    // The exponent is split off and checked by itself, so "12.5e1" is judged as the mantissa
    // "12.5" and the power "1". An "e" with no digits after it is refused.
    const qsizetype exponent = rest.indexOf(u'e', 0, Qt::CaseInsensitive);
    QStringView mantissa = exponent < 0 ? rest : rest.left(exponent);
    if (exponent >= 0) {
        QStringView power = rest.mid(exponent + 1);
        if (power.startsWith(u'-') || power.startsWith(u'+'))
            power = power.mid(1);
        if (!allDigits(power))
            return false;
    }
    const qsizetype point = mantissa.indexOf(u'.');
    const QStringView whole = point < 0 ? mantissa : mantissa.left(point);
    const QStringView fraction = point < 0 ? QStringView() : mantissa.mid(point + 1);
    if ((whole.isEmpty() && fraction.isEmpty()) || (!whole.isEmpty() && !allDigits(whole))
        || (!fraction.isEmpty() && !allDigits(fraction)))
        return false;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    // The limit applies after rounding. With 5 digits and 2 decimals it is 10^3 = 1000: 999.994
    // rounds to 999.99 and fits, while 999.996 rounds to 1000 and does not.
    const double scale = std::pow(10.0, decimals);
    return std::abs(std::round(number * scale) / scale) < std::pow(10.0, digits - decimals);
}

// The stored form "yyyy-MM-dd HH:mm:ss ±hhmm", or its first 19 characters.
bool isStoredDateTime(const QString &value)
{
    // 19 characters without the offset, 25 with it (a space, a sign and four digits). The fixed
    // positions read below rely on this length check.
    if (value.size() != 19 && value.size() != 25)
        return false;
    const QStringView v(value);
    if (v.at(4) != u'-' || v.at(7) != u'-' || v.at(10) != u' ' || v.at(13) != u':' || v.at(16) != u':')
        return false;
    // Each field must be digits before it is converted: toInt gives 0 for unreadable text, so an
    // hour of "xx" would otherwise pass as midnight.
    for (int at : { 0, 5, 8, 11, 14, 17 }) {
        if (!allDigits(v.mid(at, at == 0 ? 4 : 2)))
            return false;
    }
    // QDate knows the length of each month, so 2024-02-30 is refused although its digits are in
    // the right places.
    const QDate date(v.mid(0, 4).toInt(), v.mid(5, 2).toInt(), v.mid(8, 2).toInt());
    if (!date.isValid() || v.mid(11, 2).toInt() > 23 || v.mid(14, 2).toInt() > 59 || v.mid(17, 2).toInt() > 59)
        return false;
    return value.size() == 19
        || (v.at(19) == u' ' && (v.at(20) == u'+' || v.at(20) == u'-') && allDigits(v.mid(21, 4)));
}

} // namespace

SyncDocumentApplier::SyncDocumentApplier(QSqlDatabase db, const SyncPolicy &policy, SyncApplyTransaction *writer,
                                         SyncApplyResult *result, const std::atomic<bool> *cancel)
    : m_db(db)
    , m_policy(policy)
    , m_writer(writer)
    , m_result(result)
    , m_cancel(cancel)
    , m_postgres(BWDBHelper::isPostgreSQL(db))
{
    // The tree guard exists only in a checking pass. Code that uses m_trees must therefore stay in
    // the branches where m_writer is null.
    if (!writer)
        m_trees.emplace(db);
}

// The version decides once for the whole document whether values are decoded; assignmentFor reads
// m_decode for each value of an update.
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
    // The cached names hold pointers into m_columns, which was just replaced, so they must go
    // before the next lookup.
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

// Asked before each record, so a cancel also ends a checking pass, which has no writer to notice
// it.
bool SyncDocumentApplier::cancelled()
{
    if (!m_cancel || !m_cancel->load())
        return false;
    m_result->outcome = SyncApplyResult::Cancelled;
    m_result->error = QStringLiteral("The sync was stopped before the received changes were all written.");
    return true;
}

// Deletions go through the column check as well: a deletion that names an unknown column refuses
// the document just as an update does.
bool SyncDocumentApplier::record(const SyncIncomingRecord &record)
{
    if (cancelled() || isForeign(record))
        return false;
    return m_section == SyncIncomingSection::InsertUpdate ? applyUpdate(record) : applyDelete(record);
}

// Finds the column for an attribute whatever its case, and returns null when the table has none.
// The returned pointer lies in m_names, which a later call may clear or rearrange, so use it
// before calling again. The Column it points to lies in m_columns and stays valid until the next
// beginTable.
const SyncDocumentApplier::Name *SyncDocumentApplier::nameOf(const QString &attribute)
{
    auto it = m_names.constFind(attribute);
    if (it != m_names.constEnd())
        return &it.value();
    const QString lower = attribute.toLower();
    const auto column = m_columns.byLowerName.constFind(lower);
    // "id" is accepted even where the table has no such column, because its value is never
    // written; its column pointer may then be null.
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

// Runs over the whole record before anything is taken from it. assignmentFor relies on this: it
// uses the result of nameOf without a null check.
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

// Reads a table's columns from the database once and keeps them, the answer "not known" included.
// The reference points into m_tables, which a later insert may move, so beginTable copies what it
// gets.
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
        const QHash<QString, DatabaseSchema::ColumnType> types = DatabaseSchema::declaredTypes(table);
        const bool projects = table == QLatin1String("tlprojects");
        // A synchronised table that is missing from this database gives an empty record, and so
        // counts as unknown like any other.
        columns.known = !record.isEmpty();
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField field = record.field(i);
            // The driver's type decides what an empty value may become. On PostgreSQL a number or
            // date column cannot take '' and gets NULL instead; on SQLite every column counts as
            // able to hold text.
            const int type = field.metaType().id();
            const bool blob = type == QMetaType::QByteArray;
            const QString lower = field.name().toLower();
            // The index i becomes the column's order, used to spot duplicates and to sort
            // assignments. A column without a declared width gets 0, which the checks read as no
            // limit.
            columns.byLowerName.insert(lower, { field.name(), i, widths.value(lower), types.value(lower),
                                                blob || type == QMetaType::QString || !m_postgres, blob,
                                                SyncTables::isNullRuleColumn(field.name()), lower == kParent,
                                                projects && SyncTables::isKeptForFixedLists(lower) });
        }
    }
    return m_tables.insert(table, columns).value();
}

// Turns a value that has passed fits into what is bound. Numbers and dates stay the text they came
// as, and content becomes its UTF-8 bytes.
QVariant SyncDocumentApplier::boundValue(const Column &column, const QString &value) const
{
    if (value.isEmpty()) {
        // An empty value becomes a NULL of the column's own type where the null rule applies or
        // the column cannot hold text; elsewhere it is stored as empty text or empty content.
        if (column.nullRule || !column.text)
            return column.blob ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(QMetaType::fromType<QString>());
        return column.blob ? QVariant(QByteArray("")) : QVariant(nonNullText(value));
    }
    if (column.blob)
        return value.toUtf8();
    return value;
}

// Tells whether the column can take the value, and sets *reason only when it cannot; applyUpdate
// depends on the reason staying empty otherwise.
bool SyncDocumentApplier::fits(const Column &column, const QString &value, QString *reason) const
{
    using Kind = DatabaseSchema::Kind;
    const DatabaseSchema::ColumnType &type = column.type;
    if (value.isEmpty()) {
        // Empty stays allowed where a column may be empty or NULL.
        if (!type.notNull)
            return true;
        *reason = QStringLiteral("the value of \"%1\" is empty, which the column cannot hold").arg(column.name);
        return false;
    }
    // Characters as PostgreSQL counts them (a surrogate pair is one).
    if (!column.blob && column.width > 0 && value.size() > column.width && value.toUcs4().size() > column.width) {
        *reason = QStringLiteral("the value of \"%1\" is longer than %2 characters").arg(column.name).arg(column.width);
        return false;
    }
    switch (type.kind) {
    case Kind::Integer:
        if (isWholeNumber(value))
            return true;
        *reason = QStringLiteral("the value %1 of \"%2\" is not a whole number").arg(shown(value), column.name);
        return false;
    case Kind::Decimal:
        if (isDecimal(value, type.digits, type.decimals))
            return true;
        *reason = QStringLiteral("the value %1 of \"%2\" is not a number below %3")
                      .arg(shown(value), column.name)
                      .arg(std::pow(10.0, type.digits - type.decimals), 0, 'f', 0);
        return false;
    case Kind::DateTime:
        if (isStoredDateTime(value))
            return true;
        *reason = QStringLiteral("the value %1 of \"%2\" is not a date and time such as 2024-03-05 08:30:00 +0000")
                      .arg(shown(value), column.name);
        return false;
    // Text and content have no format to check; the width above is their one limit.
    case Kind::Text:
    case Kind::Blob:
        return true;
    }
    return true;
}

// Builds the columns and values to write from a record's attributes. PassOver drops this record
// alone, while Refuse ends the whole document. The attributes are gathered first and checked
// afterwards, because the uid, which may come last, decides which columns of a fixed list are
// kept.
SyncDocumentApplier::Verdict SyncDocumentApplier::assignmentFor(const SyncIncomingRecord &record, Assignment *out,
                                                                QString *reason)
{
    bool hasUid = false;
    QVarLengthArray<bool, 64> seen(m_columns.byLowerName.size(), false);
    // A value as text, or (large) as the bytes the column stores.
    struct Given
    {
        const Column *column;
        QString text;
        QByteArray large;
        const SyncRawValue *raw; // the value as the document has it, when large
    };
    QVarLengthArray<Given, 64> values;
    for (qsizetype i = 0; i < record.attributes.size(); ++i) {
        const auto &[name, value] = record.attributes.at(i);
        const SyncRawValue *raw = record.rawValue(i);
        const Name *known = nameOf(name);
        if (known->isId)
            continue; // the receiver numbers its own rows
        const Column &column = *known->column;
        // Names are matched without case, so "Name" and "name" are the same column. Two values for
        // it would leave open which one counts.
        if (seen[column.order]) {
            *reason = QStringLiteral("it gives the column \"%1\" twice").arg(column.name);
            return Verdict::Refuse;
        }
        seen[column.order] = true;
        if (name == kUid) {
            hasUid = true;
            if (raw) {
                // No uid is that long: its start names it in the message.
                out->uid = raw->head(41);
                *reason = QStringLiteral("the value of \"%1\" is longer than %2 characters")
                              .arg(column.name)
                              .arg(column.width);
                return Verdict::Refuse;
            }
            out->uid = m_decode ? FL1SyncController::decodeSyncValue(value) : value;
            continue;
        }
        // The uid must be spelled in lower case. Another spelling, such as "UID", finds the same
        // column but passes the record over instead of serving as its uid.
        if (column.name.compare(kUid, Qt::CaseInsensitive) == 0) {
            *reason = QStringLiteral("the uid is named \"%1\"").arg(name);
            return Verdict::PassOver;
        }
        // Content that travels apart: the stored content stays as it is.
        if (!raw && column.blob && SyncTables::isAttachmentColumn(name) && value == SyncTables::attachmentMarker())
            continue;
        if (!raw) {
            values.append({ &column, m_decode ? FL1SyncController::decodeSyncValue(value) : value, {}, nullptr });
            continue;
        }
        // Large in the document need not mean large once decoded: four base64 characters give at
        // most three bytes, and a zero byte cuts the rest. A value that falls below the limit goes
        // on as ordinary text, with the full checks of fits.
        QByteArray bytes = m_decode ? decodedLarge(*raw) : raw->utf8();
        if (bytes.size() < SyncReadLimits::largeValueBytes)
            values.append({ &column, QString::fromUtf8(bytes), {}, nullptr });
        else
            values.append({ &column, QString(), bytes, raw });
    }
    if (!hasUid || out->uid.isEmpty()) {
        *reason = hasUid ? QStringLiteral("an empty uid") : QStringLiteral("no uid");
        return Verdict::PassOver;
    }
    // The uid gets the same checks as any other value, so one over the column's width refuses the
    // document instead of failing in the database.
    const Column &uidColumn = m_columns.byLowerName.value(kUid);
    if (!fits(uidColumn, out->uid, reason))
        return Verdict::Refuse;
    // Sorting by the database's column order gives records with the same attributes the same
    // statement text, however the document orders them, so the writer can reuse its prepared
    // statement.
    std::sort(values.begin(), values.end(), [](const Given &a, const Given &b) { return a.column->order < b.column->order; });
    const bool fixedList = m_table == QLatin1String("tlprojects") && SyncTables::isFixedProject(out->uid);
    for (const Given &given : std::as_const(values)) {
        const Column &column = *given.column;
        // Skipped before fits is called, so a value that will not be written cannot refuse the
        // document either.
        if (fixedList && column.keptForFixedList) {
            // The phone sends its own fixed rows back: what the program
            // relies on (name, place, type, order, deletion) stays.
            qCDebug(lcSync) << "the" << column.name << "of" << out->uid << "is kept as it is";
            continue;
        }
        if (given.raw) {
            // The check looks at the value as the document has it, while the decoded bytes are
            // what gets written.
            if (!fitsLarge(column, *given.raw, reason))
                return Verdict::Refuse;
            out->columns << column.name;
            out->values << (column.blob ? SyncApplyValue::largeContent(given.large)
                                        : SyncApplyValue::largeText(given.large));
            continue;
        }
        if (!fits(column, given.text, reason))
            return Verdict::Refuse;
        // An empty parent counts as given too: it moves the record to the top level, unlike a
        // record that does not name its parent at all.
        if (column.parent) {
            out->setsParent = true;
            out->parent = given.text;
        }
        out->columns << column.name;
        out->values << SyncApplyValue::ordinary(boundValue(column, given.text));
    }
    // The columns may be empty here, for a record with nothing but a uid. The writer then leaves a
    // stored row as it is, or inserts a row with the uid alone.
    return Verdict::Write;
}

QByteArray SyncDocumentApplier::decodedLarge(const SyncRawValue &raw)
{
    // As decodeSyncValue reads a value: base64 (what is outside the
    // alphabet passed over) up to the first zero byte, then UTF-8 text.
    QByteArray bytes = QByteArray::fromBase64(raw.utf8());
    // Bytes that decode to "ab", a zero and "cd" are cut to "ab".
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // Valid text skips the detour through UTF-16, which would double the memory for plain ASCII.
    // Invalid sequences come out as the replacement character, so the column receives valid UTF-8.
    if (!bytes.isValidUtf8())
        bytes = QString::fromUtf8(bytes).toUtf8();
    return bytes;
}

// The counterpart of fits for values kept as bytes. It needs no case for an empty value, since
// only values at or over the size limit get here.
bool SyncDocumentApplier::fitsLarge(const Column &column, const SyncRawValue &raw, QString *reason) const
{
    // Only a text or content without a declared width takes a value this
    // large; a number or a date never is one.
    using Kind = DatabaseSchema::Kind;
    if (!column.blob && column.width > 0) {
        *reason = QStringLiteral("the value of \"%1\" is longer than %2 characters").arg(column.name).arg(column.width);
        return false;
    }
    const QString start = shown(raw.head(41));
    switch (column.type.kind) {
    case Kind::Integer:
        *reason = QStringLiteral("the value %1 of \"%2\" is not a whole number").arg(start, column.name);
        return false;
    case Kind::Decimal:
        *reason = QStringLiteral("the value %1 of \"%2\" is not a number below %3")
                      .arg(start, column.name)
                      .arg(std::pow(10.0, column.type.digits - column.type.decimals), 0, 'f', 0);
        return false;
    case Kind::DateTime:
        *reason = QStringLiteral("the value %1 of \"%2\" is not a date and time such as 2024-03-05 08:30:00 +0000")
                      .arg(start, column.name);
        return false;
    case Kind::Text:
    case Kind::Blob:
        return true;
    }
    return true;
}

// Returns false in every case, so that callers can pass its result straight on.
bool SyncDocumentApplier::refuseRecord(const QString &uid, const QString &reason)
{
    qCWarning(lcSync).noquote() << "sync document refused: the record" << shown(uid) << "of" << m_table << ":"
                                << reason;
    m_result->outcome = SyncApplyResult::RefusedRecord;
    m_result->error = QStringLiteral("The sync document was refused because of the record %1 of the table "
                                     "\"%2\": %3. Nothing of it was applied.")
                          .arg(shown(uid), m_table, reason);
    return false;
}

// Takes over the writer's reason. The writer looks at the cancel flag itself whenever it begins a
// record, so a failed write may really be a cancel and must be reported as one.
bool SyncDocumentApplier::writeFailed()
{
    m_result->outcome = m_writer->cancelled() ? SyncApplyResult::Cancelled : SyncApplyResult::DatabaseFailure;
    m_result->error = m_writer->error();
    return false;
}

// Both passes build the assignment the same way, so the checking pass applies the same value
// checks as the writing pass. They part only after it: one asks the tree guard, the other writes.
bool SyncDocumentApplier::applyUpdate(const SyncIncomingRecord &record)
{
    Assignment a;
    QString reason;
    switch (assignmentFor(record, &a, &reason)) {
    // Returning true lets the document go on without this record, which is only counted.
    case Verdict::PassOver:
        qCDebug(lcSync) << "record of" << m_table << "passed over:" << reason;
        ++m_result->refused;
        return true;
    case Verdict::Refuse:
        return refuseRecord(a.uid, reason);
    case Verdict::Write:
        break;
    }
    if (!m_writer) {
        // A record without a parent keeps a stored row's place, and a new
        // row without one lands at the top level: only a given parent can harm.
        if (!a.setsParent || !SyncTreeGuard::isTreeTable(m_table))
            return true;
        // An empty reason here means that the database could not be read, not that the place is
        // forbidden. This works because assignmentFor leaves the reason untouched when its verdict
        // is Write.
        if (!m_trees->allows(m_table, a.uid, a.parent, &reason)) {
            if (!reason.isEmpty())
                return refuseRecord(a.uid, reason);
            m_result->outcome = SyncApplyResult::DatabaseFailure;
            m_result->error = QStringLiteral("The database could not be read while the sync document was checked.");
            return false;
        }
        // The guard is told of each accepted place in document order. Moving A under B and then B
        // under A may each be fine against the stored rows, yet together they form a loop.
        m_trees->placed(m_table, a.uid, a.parent);
        return true;
    }
    SyncApplyTransaction::Written written;
    if (!m_writer->write(m_table, a.uid, a.columns, a.values, &written))
        return writeFailed();
    // Written::Nothing, a stored row with no columns to set, counts as neither.
    if (written == SyncApplyTransaction::Written::Updated)
        ++m_result->updated;
    else if (written == SyncApplyTransaction::Written::Inserted)
        ++m_result->inserted;
    return true;
}

// Needs nothing but the uid; other attributes are ignored once their names have been checked. A
// uid that is not stored is no error: it simply deletes no rows.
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
        qCDebug(lcSync) << "deletion in" << m_table << "passed over:" << (uid.isEmpty() ? QStringLiteral("no uid") : uid);
        ++m_result->refused;
        return true;
    }
    if (!m_writer) {
        // The guard hears of deletions as well, in their place among the document's other records.
        if (SyncTreeGuard::isTreeTable(m_table))
            m_trees->removed(m_table, uid);
        return true;
    }
    int deleted = 0;
    if (!m_writer->remove(m_table, uid, &deleted))
        return writeFailed();
    // Adds the rows removed, not the records read, so a deletion may add 0.
    m_result->deleted += deleted;
    return true;
}
