#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_blob;

// Reads the beginning of a stored note (tlitems.comment) by rowid through
// SQLite's incremental blob reads: only the pages holding the beginning
// are read, where any expression on the value loads all of it (a second
// and more for a note of 100 MB). The beginning is what substr(comment, 1,
// ItemColumn::kShownNoteChars) gives, characters counted as SQLite counts
// them, except that a NUL character does not end it. One reader keeps one
// blob handle and moves it from row to row; it must go before the
// connection's transaction ends.
class SqliteNoteReader
{
public:
    explicit SqliteNoteReader(sqlite3 *handle);
    ~SqliteNoteReader();
    SqliteNoteReader(const SqliteNoteReader &) = delete;
    SqliteNoteReader &operator=(const SqliteNoteReader &) = delete;

    // Whether notes of db can be read so: SQLite through the library's own
    // handle, with texts stored as UTF-8.
    static bool canRead(const QSqlDatabase &db);

    // The beginning of the note of the row, which must hold a text or (a
    // blob) bytes, and the note's size in bytes when the beginning leaves
    // anything out, else -1. substr() counts a blob in bytes: so does this.
    // False when it cannot be read.
    bool read(qint64 rowid, bool blob, QString *beginning, qint64 *size);

private:
    bool moveTo(qint64 rowid);

    sqlite3 *m_handle;
    sqlite3_blob *m_blob = nullptr;
    // Kept from row to row: a list reads thousands of short notes.
    QByteArray m_bytes;
};
