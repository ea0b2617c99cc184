#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class QTemporaryFile;

// What the write pass of an apply changed, kept so that it can be undone:
// for each record the values it replaced (by row id), the row it inserted
// (its uid and the values written) or the rows it deleted (whole). Kept in
// memory while small, then in a private temporary file, and read back one
// committed transaction ("batch") at a time, newest first.
class SyncApplyJournal
{
public:
    struct Entry
    {
        enum Kind : quint8 { Updated, Inserted, Deleted };
        Kind kind = Updated;
        QString table;
        QString uid;
        // Updated and Inserted: the columns written; Deleted: every column.
        QStringList columns;
        // Updated and Inserted: the values written, bound as they were.
        QVariantList written;
        // Updated: the id of each row changed and its values of the columns
        // before; Deleted: each row removed, all its values (id included).
        QList<qint64> ids;
        QList<QVariantList> before;
    };

    SyncApplyJournal();
    ~SyncApplyJournal();
    SyncApplyJournal(const SyncApplyJournal &) = delete;
    SyncApplyJournal &operator=(const SyncApplyJournal &) = delete;

    // False when the temporary file cannot be written.
    bool append(const Entry &entry);
    // The entries since the last call were committed together.
    void endBatch();
    int batchCount() const { return int(m_batchEnds.size()); }
    // The entries of a committed batch, in the order they were written.
    bool readBatch(int batch, QList<Entry> *entries);
    QString error() const { return m_error; }

private:
    bool spill();
    QByteArray bytes(qint64 from, qint64 to);

    QByteArray m_memory;       // what follows the file's m_spilled bytes
    qint64 m_spilled = 0;
    std::unique_ptr<QTemporaryFile> m_file;
    QList<qint64> m_batchEnds; // offsets in the whole journal
    QList<QStringList> m_shapes; // a table and its columns, by number
    QHash<QStringList, quint32> m_shapeNumbers;
    QString m_error;
};
