#pragma once

#include <QString>

class QSqlDatabase;

// The 25 columns of an item, in the order every view, delegate and print
// row addresses them. Each column holds the text of the tlitems field of
// the same name.
namespace ItemColumn {

enum Column : int {
    Name = 0,
    Type = 1,
    Uid = 2,
    ProjectUid = 3,
    Priority = 4,
    StartDt = 5,
    EndDt = 6,
    CompletedDt = 7,
    Flagged = 8,
    Category = 9,
    TaskType = 10,
    TaskOwner = 11,
    DelegatedTo = 12,
    InformOnProgress = 13,
    Comment = 14,
    ReviewDt = 15,
    Consulted = 16,
    Location = 17,
    Url = 18,
    DeletedFlag = 19,
    Repeat = 20,
    Duration = 21,
    SuperUid = 22,
    ProtectionLevel = 23,
    ProgressPercent = 24,
    Count = 25
};

// Field of a column; empty outside 0..24.
QString fieldName(int column);
// Column of a field (exact, case-sensitive); -1 for any other text.
int columnForFieldName(const QString &field);
// Whether the field is an integer column of tlitems.
bool isIntegerColumn(int column);
// Result position of a column in the item select, which names the uid
// first: "uid, name, type, tlprojects_uid, ...".
int selectPosition(int column);
// How much of the note an item select reads: all of it, or the beginning
// a list shows (the first kShownNoteChars characters) followed by one
// more column after the 25: the stored note's size in bytes (UTF-8) when
// it is longer than that beginning, else empty. A note of many megabytes
// then never passes whole through a list. The shown forms differ by
// database (shownNote): each reads the beginning and the size without
// loading the whole value. ShownByRowid (SQLite through the library's own
// handle) leaves a text or blob note out of the select and adds its type
// and rowid after the size (both NULL for any other note), for
// ItemRowReader to read its beginning.
enum class Note { Whole, Shown, ShownOnPostgreSQL, ShownByRowid };
constexpr int kShownNoteChars = 65536;
// Result positions, after the 25 columns, of a select of the shown note.
constexpr int kNoteSizePosition = Count;
constexpr int kNoteTypePosition = Count + 1;
constexpr int kNoteRowidPosition = Count + 2;

// The shown form for the database.
Note shownNote(const QSqlDatabase &db);

// The item select's column list, each name with the given alias prefix
// ("tl." or none), separated by ", ".
QString selectList(const QString &prefix = QString(), Note note = Note::Whole);

} // namespace ItemColumn
