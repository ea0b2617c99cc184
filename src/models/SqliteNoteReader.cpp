#include "SqliteNoteReader.h"

#include "ItemColumn.h"
#include "Logging.h"
#include "SqliteConnection.h"

#include <QByteArray>
#include <QSqlDatabase>

#include <sqlite3.h>

namespace {

// Bytes read at a time: a beginning of plain letters in one read.
constexpr int kStep = ItemColumn::kShownNoteChars + 8;

// Counts characters as SQLite's substr() does: a byte from 0xC0 up starts
// a character that takes every continuation byte (0x80..0xBF) after it;
// any other byte is a character of its own.
class CharacterWalk
{
public:
    // Moves over bytes until `wanted` characters have started; the offset
    // (in bytes) of the next character's start is then end(). True when
    // the wanted count was reached inside these bytes.
    bool walk(const char *bytes, int count, qint64 offset, qint64 wanted)
    {
        for (int i = 0; i < count; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (m_inSequence && (byte & 0xC0) == 0x80)
                continue;
            if (m_started == wanted) {
                m_end = offset + i;
                return true;
            }
            ++m_started;
            m_inSequence = byte >= 0xC0;
        }
        return false;
    }
    qint64 end() const { return m_end; }

private:
    qint64 m_started = 0;
    qint64 m_end = -1;
    bool m_inSequence = false;
};

} // namespace

SqliteNoteReader::SqliteNoteReader(sqlite3 *handle)
    : m_handle(handle)
{
}

SqliteNoteReader::~SqliteNoteReader()
{
    if (m_blob)
        sqlite3_blob_close(m_blob);
}

bool SqliteNoteReader::canRead(const QSqlDatabase &db)
{
    sqlite3 *handle = SqliteConnection::handleOf(db);
    if (!handle)
        return false;
    // A blob read gives the stored bytes, which are UTF-8 only in a
    // UTF-8 file.
    sqlite3_stmt *stmt = nullptr;
    bool utf8 = false;
    if (sqlite3_prepare_v2(handle, "pragma encoding", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW) {
        const auto *encoding = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        utf8 = encoding && qstrcmp(encoding, "UTF-8") == 0;
    }
    sqlite3_finalize(stmt);
    return utf8;
}

bool SqliteNoteReader::moveTo(qint64 rowid)
{
    // A failed reopen leaves the handle aborted: it is closed and opened
    // afresh for the next row.
    if (m_blob && sqlite3_blob_reopen(m_blob, rowid) == SQLITE_OK)
        return true;
    if (m_blob) {
        sqlite3_blob_close(m_blob);
        m_blob = nullptr;
    }
    if (sqlite3_blob_open(m_handle, "main", "tlitems", "comment", rowid, 0, &m_blob) == SQLITE_OK)
        return true;
    qCWarning(lcDb) << "A note could not be read:" << rowid << sqlite3_errmsg(m_handle);
    if (m_blob) {
        sqlite3_blob_close(m_blob);
        m_blob = nullptr;
    }
    return false;
}

bool SqliteNoteReader::read(qint64 rowid, bool blob, QString *beginning, qint64 *size)
{
    if (!moveTo(rowid))
        return false;
    const qint64 total = sqlite3_blob_bytes(m_blob);
    QByteArray &bytes = m_bytes;
    bytes.resize(0);
    if (blob) {
        bytes.resize(qMin<qint64>(total, ItemColumn::kShownNoteChars));
        if (sqlite3_blob_read(m_blob, bytes.data(), int(bytes.size()), 0) != SQLITE_OK) {
            qCWarning(lcDb) << "A note could not be read:" << rowid << sqlite3_errmsg(m_handle);
            return false;
        }
        *beginning = bytes.isEmpty() ? QString::fromLatin1("") : QString::fromUtf8(bytes);
        *size = total > bytes.size() ? total : -1;
        return true;
    }
    // Up to the start of the character after the beginning, if any.
    CharacterWalk walk;
    bool found = false;
    while (!found && bytes.size() < total) {
        const int offset = int(bytes.size());
        const int step = int(qMin<qint64>(kStep, total - offset));
        bytes.resize(offset + step);
        if (sqlite3_blob_read(m_blob, bytes.data() + offset, step, offset) != SQLITE_OK) {
            qCWarning(lcDb) << "A note could not be read:" << rowid << sqlite3_errmsg(m_handle);
            return false;
        }
        found = walk.walk(bytes.constData() + offset, step, offset, ItemColumn::kShownNoteChars);
    }
    if (found)
        bytes.truncate(walk.end());
    *beginning = bytes.isEmpty() ? QString::fromLatin1("") : QString::fromUtf8(bytes);
    *size = found ? total : -1;
    return true;
}
