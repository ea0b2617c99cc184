#include "ItemRowReader.h"

#include "ItemColumn.h"
#include "SqlTextReader.h"
#include "SqliteConnection.h"
#include "SqliteNoteReader.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace {

// Columns whose few distinct values repeat down any long list.
bool isPooled(int column)
{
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

// The result positions of the pooled columns, and of the note's type
// (ItemColumn::Note::ShownByRowid), "text" or "blob" where there is one.
quint64 pooledPositions()
{
    quint64 mask = quint64(1) << ItemColumn::kNoteTypePosition;
    for (int column = 0; column < ItemColumn::Count; ++column) {
        if (isPooled(column))
            mask |= quint64(1) << ItemColumn::selectPosition(column);
    }
    return mask;
}

// The 25 column texts of a result row whose item columns start at offset,
// and the note's size where the row has it. A note left out of the select
// (ItemColumn::Note::ShownByRowid) is read by notes.
ItemRow rowFromTexts(const QList<QString> &texts, int offset, SqliteNoteReader *notes)
{
    const int available = int(texts.size());
    ItemRow row;
    row.values.reserve(ItemColumn::Count);
    for (int column = 0; column < ItemColumn::Count; ++column) {
        // Not through a conditional expression: that would copy the text
        // once more.
        const int pos = ItemColumn::selectPosition(column) + offset;
        if (pos < available)
            row.values.emplaceBack(texts.at(pos));
        else
            row.values.emplaceBack(QString());
    }
    if (ItemColumn::kNoteSizePosition + offset >= available)
        return row;
    if (const QString &size = texts.at(ItemColumn::kNoteSizePosition + offset); !size.isEmpty())
        row.noteSize = size.toLongLong();
    if (!notes || ItemColumn::kNoteRowidPosition + offset >= available)
        return row;
    const QString &type = texts.at(ItemColumn::kNoteTypePosition + offset);
    const bool blob = type == QLatin1String("blob");
    if (!blob && type != QLatin1String("text"))
        return row;
    QString beginning;
    qint64 bytes = -1;
    if (notes->read(texts.at(ItemColumn::kNoteRowidPosition + offset).toLongLong(), blob, &beginning, &bytes)) {
        row.values[ItemColumn::Comment] = beginning;
        row.noteSize = bytes;
    } else {
        // Unread: held as a shortened note of unknown size, so that
        // nothing writes the empty text back in its place.
        row.noteSize = 0;
    }
    return row;
}

// A reader of notes left out of the select, where the connection can have one.
std::unique_ptr<SqliteNoteReader> noteReader(const QSqlDatabase &db)
{
    sqlite3 *handle = SqliteConnection::handleOf(db);
    return handle ? std::make_unique<SqliteNoteReader>(handle) : nullptr;
}

} // namespace

QList<ItemRowReader::Row> ItemRowReader::readAll(const QSqlDatabase &db, const QString &statement,
                                                 const QVariantList &values, bool *ok)
{
    QList<Row> rows;
    static const quint64 pooled = pooledPositions();
    const std::unique_ptr<SqliteNoteReader> notes = noteReader(db);
    const bool ran =
        SqlTextReader::forEachRow(db, statement, values, pooled, [&rows, &notes](const QList<QString> &texts) {
            rows.append(rowFromTexts(texts, 0, notes.get()));
        });
    if (ok)
        *ok = ran;
    return rows;
}

QList<ItemRowReader::Row> ItemRowReader::readAllInKeyOrder(const QSqlDatabase &db, const QString &keyStatement,
                                                           const QString &dataStatement,
                                                           const QVariantList &values, bool *ok,
                                                           int fetchByIdLimit, ItemColumn::Note note)
{
    constexpr int kIdsPerStatement = 500; // below every SQLite's bound-value limit
    static const quint64 pooled = pooledPositions() << 1;

    QSqlDatabase connection = db;
    const bool ownTransaction = connection.transaction();
    QList<qint64> ids;
    bool ran = SqlTextReader::forEachRow(connection, keyStatement, values, 0, [&ids](const QList<QString> &texts) {
        ids << texts.value(0).toLongLong();
    });
    // Each row goes straight to its place in list order: firstPlace holds
    // an id's first place (counted from 1), nextPlace the place after each
    // where the same id is listed again (an item linked twice), or -1.
    QHash<qint64, qsizetype> firstPlace;
    firstPlace.reserve(ids.size());
    QList<qsizetype> nextPlace(ids.size(), -1);
    for (qsizetype i = ids.size() - 1; i >= 0; --i) {
        qsizetype &first = firstPlace[ids.at(i)];
        nextPlace[i] = first - 1;
        first = i + 1;
    }
    QList<Row> rows(ids.size());
    // Closed before the transaction ends: an open blob keeps it busy.
    std::unique_ptr<SqliteNoteReader> notes = noteReader(connection);
    const auto keep = [&firstPlace, &nextPlace, &rows, &notes](const QList<QString> &texts) {
        const auto found = firstPlace.constFind(texts.value(0).toLongLong());
        if (found == firstPlace.constEnd())
            return;
        const qsizetype place = found.value() - 1;
        rows[place] = rowFromTexts(texts, 1, notes.get());
        for (qsizetype next = nextPlace.at(place); next >= 0; next = nextPlace.at(next))
            rows[next] = rows.at(place);
    };
    if (ran && ids.size() > fetchByIdLimit) {
        ran = SqlTextReader::forEachRow(connection, dataStatement, values, pooled, keep);
    } else if (ran) {
        const QString head = QStringLiteral("select id, ") + ItemColumn::selectList(QString(), note)
            + QStringLiteral(" from tlitems where id in (");
        for (qsizetype from = 0; ran && from < ids.size(); from += kIdsPerStatement) {
            const QList<qint64> part = ids.mid(from, kIdsPerStatement);
            QVariantList bound;
            bound.reserve(part.size());
            for (qint64 id : part)
                bound << id;
            QString marks = QStringLiteral("?");
            marks += QStringLiteral(",?").repeated(part.size() - 1);
            ran = SqlTextReader::forEachRow(connection, head + marks + QLatin1Char(')'), bound, pooled, keep);
        }
    }
    notes.reset();
    if (ownTransaction)
        connection.commit();

    if (!ran)
        rows.clear();
    // An id whose row the data statement did not give has no values.
    rows.removeIf([](const Row &row) { return row.values.isEmpty(); });
    if (ok)
        *ok = ran;
    return rows;
}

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
