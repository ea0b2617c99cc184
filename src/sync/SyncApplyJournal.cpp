/*
 * Keeps an undo journal as one growing run of serialized entries, divided into batches. Entries
 * collect in memory and move to a temporary file when the buffer grows past its limit. Offsets
 * count through both parts: the first m_spilled bytes lie in the file, the rest in m_memory. The
 * table and column lists stay in this object, so the file cannot be read without it.
 */
#include "SyncApplyJournal.h"

#include "SpoolFolder.h"

#include <QDataStream>
#include <QTemporaryFile>

namespace {

// More than this is written to the temporary file: a large document would
// otherwise keep every value it replaced in memory.
constexpr qsizetype kInMemoryBytes = 1024 * 1024;
// Fixed for writing and reading alike, since both sides must use the same encoding.
constexpr QDataStream::Version kVersion = QDataStream::Qt_6_4;
constexpr qsizetype kMaxShapes = 4096;
// Cannot collide with a real number, as those stay below kMaxShapes.
constexpr quint32 kWrittenOut = 0xffffffff;

} // namespace

SyncApplyJournal::SyncApplyJournal() = default;
SyncApplyJournal::~SyncApplyJournal() = default;

bool SyncApplyJournal::append(const Entry &entry)
{
    // A table and its column list are written once and then named by
    // their number: most entries of a document share a few of them. A
    // document that makes up ever new ones has the rest written out.
    QStringList shape = entry.columns;
    // The table goes in front, so a shape is never empty; readBatch relies on both.
    shape.prepend(entry.table);
    quint32 number = kWrittenOut;
    const auto known = m_shapeNumbers.constFind(shape);
    if (known != m_shapeNumbers.constEnd()) {
        number = known.value();
    } else if (m_shapes.size() < kMaxShapes) {
        number = quint32(m_shapes.size());
        m_shapeNumbers.insert(shape, number);
        m_shapes.append(shape);
    }
    QDataStream out(&m_memory, QIODevice::WriteOnly | QIODevice::Append);
    out.setVersion(kVersion);
    out << quint8(entry.kind) << number;
    if (number == kWrittenOut)
        out << shape;
    out << entry.uid << entry.written << entry.ids << entry.before;
    // Checked after the entry is complete, so the buffer may pass the limit by one entry. False
    // means that the spill failed.
    return m_memory.size() <= kInMemoryBytes || spill();
}

bool SyncApplyJournal::spill()
{
    if (!m_file) {
        // Created exclusively, readable by the user alone; removed with us.
        m_file.reset(SpoolFolder::newFile(QStringLiteral("TL_sync_undo_XXXXXX")));
        if (!m_file->open()) {
            m_error = QStringLiteral("The undo journal could not be created: %1").arg(m_file->errorString());
            return false;
        }
    }
    // Reading back moves the file position, so each write first returns to the end of the spilled
    // part.
    if (!m_file->seek(m_spilled) || m_file->write(m_memory) != m_memory.size()) {
        m_error = QStringLiteral("The undo journal could not be written: %1").arg(m_file->errorString());
        return false;
    }
    // Advanced only after a full write. What the file gains the memory loses, so recorded batch
    // ends stay valid.
    m_spilled += m_memory.size();
    m_memory.clear();
    return true;
}

void SyncApplyJournal::endBatch()
{
    m_batchEnds.append(m_spilled + m_memory.size());
}

// Joins both parts: with 1000 bytes spilled, a range from 900 to 1200 takes 100 from the file and
// 200 from the start of the memory. A failed read returns too few bytes, which the caller detects
// by size.
QByteArray SyncApplyJournal::bytes(qint64 from, qint64 to)
{
    QByteArray out;
    if (from < m_spilled) {
        const qint64 end = std::min(to, m_spilled);
        if (!m_file->seek(from))
            return QByteArray();
        out = m_file->read(end - from);
        if (out.size() != end - from)
            return QByteArray();
        from = end;
    }
    if (from < to)
        out += m_memory.mid(from - m_spilled, to - from);
    return out;
}

// The batch must be the index of one already closed by endBatch. Use the entries only if this
// returns true, as a failure can leave some decoded ones in the list.
bool SyncApplyJournal::readBatch(int batch, QList<Entry> *entries)
{
    entries->clear();
    const qint64 from = batch == 0 ? 0 : m_batchEnds.at(batch - 1);
    const qint64 to = m_batchEnds.at(batch);
    const QByteArray data = bytes(from, to);
    if (data.size() != to - from) {
        m_error = QStringLiteral("The undo journal could not be read back.");
        return false;
    }
    QDataStream in(data);
    in.setVersion(kVersion);
    while (!in.atEnd()) {
        Entry entry;
        quint8 kind = 0;
        quint32 number = 0;
        QStringList shape;
        in >> kind >> number;
        if (number == kWrittenOut)
            in >> shape;
        else if (number < quint32(m_shapes.size()))
            shape = m_shapes.at(number);
        in >> entry.uid >> entry.written >> entry.ids >> entry.before;
        entry.kind = Entry::Kind(kind);
        // An unknown shape number leaves the list empty, so it is refused here like a damaged
        // stream.
        if (in.status() != QDataStream::Ok || shape.isEmpty()) {
            m_error = QStringLiteral("The undo journal could not be read back.");
            return false;
        }
        entry.table = shape.first();
        entry.columns = shape.mid(1);
        entries->append(std::move(entry));
    }
    return true;
}
