/*
 * Reads the rows of item selects into records of a ListArena. Each row is measured, given one
 * record with room for its texts and then filled column by column, while values that repeat down a
 * list are pooled and stored as indexes. A list is read either with one statement, or as ids in
 * list order first and the item columns after, each row then going to the places where its id was
 * listed. The forms that return ItemRows do the same in an arena of their own and take the values
 * out before it goes. Record pointers live only as long as the caller's arena.
 */
#include "ItemRowReader.h"

#include "ItemColumn.h"
#include "SqlTextReader.h"
#include "SqliteConnection.h"
#include "SqliteNoteReader.h"
#include "TextPool.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace {

// Columns whose few distinct values repeat down any long list.
bool isPooled(int column)
{
    // A column named here takes no room in the record: the measuring pass in make skips it and the
    // filling pass stores an index. A column whose values mostly differ gains nothing, since each
    // distinct value adds a kept text and a pool entry.
    switch (column) {
    case ItemColumn::Type:
    case ItemColumn::ProjectUid:
    case ItemColumn::Priority:
    case ItemColumn::Flagged:
    case ItemColumn::Category:
    case ItemColumn::TaskType:
    case ItemColumn::TaskOwner:
    case ItemColumn::DelegatedTo:
    case ItemColumn::InformOnProgress:
    case ItemColumn::Consulted:
    case ItemColumn::DeletedFlag:
    case ItemColumn::Repeat:
    case ItemColumn::Duration:
    case ItemColumn::ProtectionLevel:
    case ItemColumn::ProgressPercent:
        return true;
    default:
        return false;
    }
}

using Value = SqlTextReader::Value;
using Record = ListArena::Record;

// Whether a value is the text "text" or "blob", the note type's.
bool isText(const Value &value, QLatin1StringView text)
{
    // Comparing raw bytes is enough because both words asked for are ASCII.
    if (value.kind == Value::Utf8)
        return value.utf8 == QByteArrayView(text.data(), text.size());
    return value.kind == Value::Text && value.text == text;
}

// Ids, rowids and sizes may arrive as numbers or as text. NULL and text that is no number both
// give 0, so a caller that must tell a missing value from 0 asks isEmptyValue first.
qint64 integerOf(const Value &value)
{
    switch (value.kind) {
    case Value::Integer:
        return value.integer;
    case Value::Utf8:
        return value.utf8.toByteArray().toLongLong();
    case Value::Text:
        return value.text.toLongLong();
    default:
        return 0;
    }
}

// Keeps a NULL or empty size away from integerOf, whose 0 would mark a whole note as a shortened
// one.
bool isEmptyValue(const Value &value)
{
    return value.kind == Value::Null || (value.kind == Value::Utf8 && value.utf8.isEmpty())
        || (value.kind == Value::Text && value.text.isEmpty());
}

// Makes the records of a read's rows, whose item columns start at offset.
// A note left out of the select (ItemColumn::Note::ShownByRowid) is read
// by notes. The pooled columns' texts are kept once per distinct value.
class RecordMaker
{
public:
    // An offset of 1 leaves room for an id selected before the item columns. notes may be null;
    // the note is then taken from its column like other values.
    RecordMaker(ListArena &arena, SqliteNoteReader *notes, int offset)
        : m_arena(arena), m_notes(notes), m_offset(offset)
    {
    }

    // Goes over the columns twice, because a record's room is fixed when it is begun: first to add
    // up the most units the texts can take, then to write them. A text written in the second pass
    // but not counted in the first could run past the end of the record.
    const Record *make(const Value *values, int available)
    {
        qint64 noteSize = -1;
        QString beginning;
        bool noteRead = false;
        // A select without the extra note columns ends before this position; noteSize then stays
        // -1 and the note counts as whole.
        if (ItemColumn::kNoteSizePosition + m_offset < available) {
            if (const Value &size = values[ItemColumn::kNoteSizePosition + m_offset]; !isEmptyValue(size))
                noteSize = integerOf(size);
            if (m_notes && ItemColumn::kNoteRowidPosition + m_offset < available) {
                const Value &type = values[ItemColumn::kNoteTypePosition + m_offset];
                const bool blob = isText(type, QLatin1StringView("blob"));
                // Any other type, a NULL one included, leaves the note to the value in its own
                // column.
                if (blob || isText(type, QLatin1StringView("text"))) {
                    qint64 bytes = -1;
                    noteRead = m_notes->read(integerOf(values[ItemColumn::kNoteRowidPosition + m_offset]), blob,
                                             &beginning, &bytes);
                    // Unread: held as a shortened note of unknown size, so
                    // that nothing writes the empty text back in its place.
                    noteSize = noteRead ? bytes : 0;
                }
            }
        }
        qsizetype units = noteRead ? ListArena::unitsOf(beginning) : 0;
        for (int column = 0; column < ItemColumn::Count; ++column) {
            const int pos = ItemColumn::selectPosition(column) + m_offset;
            if (pos >= available || isPooled(column) || (noteRead && column == ItemColumn::Comment))
                continue;
            const Value &v = values[pos];
            // An upper bound: UTF-8 never decodes to more units than it has bytes, so a character
            // of 2 bytes may count 2 and take 1. endRecord gives the rest back. A text too long
            // for the record counts 0, as it is kept apart.
            units += v.kind == Value::Utf8 ? ListArena::unitsOf(v.utf8)
                : v.kind == Value::Text    ? ListArena::unitsOf(v.text)
                : v.kind == Value::Integer ? ListArena::kNumberUnits
                                           : 0;
        }
        // Until endRecord nothing else may allocate from the arena. pooled is called in between,
        // but keep only appends to the list of kept texts and leaves the blocks alone.
        Record *record = m_arena.beginRecord(units);
        record->noteSize = noteSize;
        for (int column = 0; column < ItemColumn::Count; ++column) {
            const int pos = ItemColumn::selectPosition(column) + m_offset;
            // beginRecord made every value null, so passing over a missing or NULL column leaves
            // it null.
            if (pos >= available)
                continue;
            if (noteRead && column == ItemColumn::Comment) {
                m_arena.setText(record, column, beginning);
                continue;
            }
            const Value &v = values[pos];
            if (v.kind == Value::Null)
                continue;
            if (isPooled(column)) {
                m_arena.setKept(record, column, pooled(column, v));
                continue;
            }
            switch (v.kind) {
            case Value::Utf8:
                m_arena.setUtf8(record, column, v.utf8);
                break;
            case Value::Integer:
                m_arena.setNumber(record, column, v.integer);
                break;
            default:
                // With a QString at hand, a long text is shared with it instead of copied.
                if (v.string)
                    m_arena.setText(record, column, *v.string);
                else
                    m_arena.setText(record, column, v.text);
                break;
            }
        }
        m_arena.endRecord(record);
        return record;
    }

private:
    // Gives the arena index of the value's text. The functions handed to the pools add the text to
    // the arena, which is needed only for a value not met before in that column.
    quint32 pooled(int column, const Value &v)
    {
        switch (v.kind) {
        case Value::Integer:
            return m_numbers.value(column, v.integer, [&] { return m_arena.keep(QString::number(v.integer)); });
        case Value::Utf8:
            return m_bytes.value(column, QByteArray::fromRawData(v.utf8.data(), v.utf8.size()), [&] {
                return m_arena.keep(v.utf8.isEmpty() ? QString::fromLatin1("") : QString::fromUtf8(v.utf8));
            });
        default: {
            const QString text = v.string ? *v.string : v.text.toString();
            return m_texts.value(column, text, [&] { return m_arena.keep(text); });
        }
        }
    }

    ListArena &m_arena;
    SqliteNoteReader *m_notes;
    int m_offset;
    // The pools hold indexes into m_arena's kept texts, so a maker serves that arena alone. There
    // is one pool for each form a value arrives in.
    TextPool<QByteArray, quint32> m_bytes { ItemColumn::Count };
    TextPool<qint64, quint32> m_numbers { ItemColumn::Count };
    TextPool<QString, quint32> m_texts { ItemColumn::Count };
};

// A reader of notes left out of the select, where the connection can have one.
std::unique_ptr<SqliteNoteReader> noteReader(const QSqlDatabase &db)
{
    // Without a handle the maker gets a null reader and falls back to the note column.
    sqlite3 *handle = SqliteConnection::handleOf(db);
    return handle ? std::make_unique<SqliteNoteReader>(handle) : nullptr;
}

// The values do not point into the arena, so the rows outlive it. A record listed at two places
// gives two rows.
QList<ItemRow> itemRows(const ListArena &arena, const QList<const Record *> &records)
{
    QList<ItemRow> rows;
    rows.reserve(records.size());
    for (const Record *record : records)
        rows.append({ arena.values(record), record->noteSize });
    return rows;
}

} // namespace

QList<const ItemRowReader::Record *> ItemRowReader::readAll(const QSqlDatabase &db, const QString &statement,
                                                            const QVariantList &values, ListArena &arena, bool *ok)
{
    QList<const Record *> rows;
    const std::unique_ptr<SqliteNoteReader> notes = noteReader(db);
    RecordMaker maker(arena, notes.get(), 0);
    const bool ran = SqlTextReader::forEachRowValues(db, statement, values, [&](const Value *row, int count) {
        rows.append(maker.make(row, count));
    });
    // Rows made before a failed run are still returned, so a caller that needs the full list must
    // look at ok.
    if (ok)
        *ok = ran;
    return rows;
}

QList<const ItemRowReader::Record *> ItemRowReader::readAllInKeyOrder(const QSqlDatabase &db,
                                                                      const QString &keyStatement,
                                                                      const QString &dataStatement,
                                                                      const QVariantList &values, ListArena &arena,
                                                                      bool *ok, int fetchByIdLimit,
                                                                      ItemColumn::Note note)
{
    constexpr int kIdsPerStatement = 500; // below every SQLite's bound-value limit

    // The copy stands for the same connection and is needed because transaction is not const. If a
    // transaction is already open, starting one fails, ownTransaction is false and the caller's
    // transaction is left uncommitted.
    QSqlDatabase connection = db;
    const bool ownTransaction = connection.transaction();
    QList<qint64> ids;
    bool ran = SqlTextReader::forEachRowValues(connection, keyStatement, values, [&ids](const Value *row, int count) {
        ids << (count > 0 ? integerOf(row[0]) : 0);
    });
    // Each row goes straight to its place in list order: firstPlace holds
    // an id's first place (counted from 1), nextPlace the place after each
    // where the same id is listed again (an item linked twice), or -1.
    QHash<qint64, qsizetype> firstPlace;
    firstPlace.reserve(ids.size());
    QList<qsizetype> nextPlace(ids.size(), -1);
    // Going backwards leaves the lowest place in firstPlace. For ids 7, 3, 7: place 2 sets
    // firstPlace[7] to 3, place 1 sets firstPlace[3] to 2, and place 0 finds 3, so nextPlace[0]
    // becomes 2 and firstPlace[7] becomes 1. An id not met yet reads as 0, which gives -1.
    for (qsizetype i = ids.size() - 1; i >= 0; --i) {
        qsizetype &first = firstPlace[ids.at(i)];
        nextPlace[i] = first - 1;
        first = i + 1;
    }
    QList<const Record *> rows(ids.size(), nullptr);
    // Closed before the transaction ends: an open blob keeps it busy.
    std::unique_ptr<SqliteNoteReader> notes = noteReader(connection);
    RecordMaker maker(arena, notes.get(), 1);
    const auto keep = [&](const Value *row, int count) {
        // A row whose id was not listed is dropped before a record is made for it.
        const auto found = firstPlace.constFind(count > 0 ? integerOf(row[0]) : 0);
        if (found == firstPlace.constEnd())
            return;
        const qsizetype place = found.value() - 1;
        rows[place] = maker.make(row, count);
        // The further places get the same pointer, so a repeated item takes up one record.
        for (qsizetype next = nextPlace.at(place); next >= 0; next = nextPlace.at(next))
            rows[next] = rows.at(place);
    };
    if (ran && ids.size() > fetchByIdLimit) {
        ran = SqlTextReader::forEachRowValues(connection, dataStatement, values, keep);
    } else if (ran) {
        // The id comes first, as in dataStatement, to fit the maker's offset of 1.
        const QString head = QStringLiteral("select id, ") + ItemColumn::selectList(QString(), note)
            + QStringLiteral(" from tlitems where id in (");
        // 1,200 ids go in parts of 500, 500 and 200. The order in which a part's rows arrive does
        // not matter, as keep places them by id. With no ids no statement runs here and the read
        // still counts as done.
        for (qsizetype from = 0; ran && from < ids.size(); from += kIdsPerStatement) {
            const QList<qint64> part = ids.mid(from, kIdsPerStatement);
            QVariantList bound;
            bound.reserve(part.size());
            for (qint64 id : part)
                bound << id;
            QString marks = QStringLiteral("?");
            marks += QStringLiteral(",?").repeated(part.size() - 1);
            ran = SqlTextReader::forEachRowValues(connection, head + marks + QLatin1Char(')'), bound, keep);
        }
    }
    // maker still points at the reader freed here, so no row may be made after this.
    notes.reset();
    if (ownTransaction)
        connection.commit();

    // All or nothing, unlike readAll: the places not filled before a failure would otherwise pass
    // for items without a row.
    if (!ran)
        rows.clear();
    // An id whose row the data statement did not give has no values.
    rows.removeIf([](const Record *row) { return !row; });
    if (ok)
        *ok = ran;
    return rows;
}

QList<ItemRowReader::Row> ItemRowReader::readAll(const QSqlDatabase &db, const QString &statement,
                                                 const QVariantList &values, bool *ok)
{
    ListArena arena;
    return itemRows(arena, readAll(db, statement, values, arena, ok));
}

QList<ItemRowReader::Row> ItemRowReader::readAllInKeyOrder(const QSqlDatabase &db, const QString &keyStatement,
                                                           const QString &dataStatement,
                                                           const QVariantList &values, bool *ok,
                                                           int fetchByIdLimit, ItemColumn::Note note)
{
    ListArena arena;
    return itemRows(arena, readAllInKeyOrder(db, keyStatement, dataStatement, values, arena, ok, fetchByIdLimit,
                                             note));
}

// Stands apart from the record path: no pooling, no note read by rowid and no note size, so the
// note is whatever its column gives. The item columns must start at position 0.
QList<QVariant> ItemRowReader::readRow(const QSqlQuery &query)
{
    const int available = query.record().count();
    QList<QVariant> row;
    row.reserve(ItemColumn::Count);
    for (int column = 0; column < ItemColumn::Count; ++column) {
        const int pos = ItemColumn::selectPosition(column);
        row << QVariant(pos < available ? query.value(pos).toString() : QString());
    }
    return row;
}
