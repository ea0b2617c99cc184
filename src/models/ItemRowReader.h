#pragma once

#include "ItemColumn.h"
#include "ItemRow.h"
#include "ListArena.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;

// Runs an item select ("uid, name, type, ..." or the same columns with an
// alias) and reads each row as the 25 column texts in column order, with
// the note's size beside them where the select reads the shown note
// (ItemColumn::shownNote; a note the select leaves out is read by rowid,
// SqliteNoteReader). Texts that repeat down a list (project uids, flags,
// kinds, levels, rules) share one copy; on SQLite the rows come straight
// from the library (SqlTextReader). A list's rows are read as records of
// its arena, every text copied once, straight from the library's bytes;
// the reads that give ItemRows read the same way and hand the values over.
class ItemRowReader
{
public:
    using Row = ItemRow;
    using Record = ListArena::Record;

    // As readAll and readAllInKeyOrder below, the rows as records of arena.
    static QList<const Record *> readAll(const QSqlDatabase &db, const QString &statement,
                                         const QVariantList &values, ListArena &arena, bool *ok = nullptr);
    static QList<const Record *> readAllInKeyOrder(const QSqlDatabase &db, const QString &keyStatement,
                                                   const QString &dataStatement, const QVariantList &values,
                                                   ListArena &arena, bool *ok = nullptr, int fetchByIdLimit = 4000,
                                                   ItemColumn::Note note = ItemColumn::Note::Whole);

    // All rows of the statement; *ok tells whether it ran. NULL and missing
    // positions give empty texts.
    static QList<Row> readAll(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                              bool *ok = nullptr);
    // The rows of a list given split in two, both statements with the same
    // values: keyStatement selects the row ids in list order, dataStatement
    // the id followed by the item columns in any order. Both run in one read
    // transaction where none is open, so they see the same rows. Up to
    // fetchByIdLimit rows are then fetched by id (reading the note as
    // dataStatement does: note); longer lists run dataStatement rather than
    // look up every row on its own.
    static QList<Row> readAllInKeyOrder(const QSqlDatabase &db, const QString &keyStatement,
                                        const QString &dataStatement, const QVariantList &values,
                                        bool *ok = nullptr, int fetchByIdLimit = 4000,
                                        ItemColumn::Note note = ItemColumn::Note::Whole);
    // The 25 column texts of the row a query stands on, read by result
    // position; NULL and missing positions give empty texts.
    static QList<QVariant> readRow(const QSqlQuery &query);
};
