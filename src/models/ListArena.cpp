/*
 * Hands out memory for one list from large blocks by moving a cursor forward, and lets go of it
 * all when the arena is destroyed. A record is begun with the most room its texts can take, filled
 * by the set functions and closed by endRecord, which returns the unused end to the block. Long
 * and repeated texts sit apart in m_kept, with only their index in the record. Full-size blocks
 * pass through a store that all arenas share under a mutex.
 */
#include "ListArena.h"

#include <QMutex>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr std::size_t kFirstBlockBytes = 16 * 1024;
// Larger allocations get a block of their own.
constexpr std::size_t kLargeBytes = kBlockBytes / 4;

// Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
std::size_t aligned(std::size_t bytes)
{
    return (bytes + 7) & ~std::size_t(7);
}

// Blocks let go of, kept for the next list up to the most one list held.
struct SpareBlocks
{
    QMutex mutex;
    QList<void *> blocks;
    // In bytes; it only ever grows.
    qint64 limit = 0;

    ~SpareBlocks()
    {
        for (void *block : std::as_const(blocks))
            std::free(block);
    }
};

Q_GLOBAL_STATIC(SpareBlocks, spare)

} // namespace

qint64 ListArena::bytesKept()
{
    if (spare.isDestroyed())
        return 0;
    QMutexLocker locker(&spare->mutex);
    return qint64(spare->blocks.size()) * qint64(kBlockBytes);
}

namespace {

// A reused block still holds its former list's bytes, so whatever is placed in it must be
// constructed or written before it is read.
void *takeBlock()
{
    if (!spare.isDestroyed()) {
        QMutexLocker locker(&spare->mutex);
        if (!spare->blocks.isEmpty())
            return spare->blocks.takeLast();
    }
    void *block = std::malloc(kBlockBytes);
    Q_CHECK_PTR(block);
    return block;
}

// Raising the limit first lets the longest list's blocks find room. With a limit of 10 blocks and
// 6 in the store, 4 more are kept and the others freed, after the lock is released.
void giveBack(const QList<void *> &blocks)
{
    qsizetype kept = 0;
    if (!spare.isDestroyed()) {
        QMutexLocker locker(&spare->mutex);
        spare->limit = std::max<qint64>(spare->limit, qint64(blocks.size()) * qint64(kBlockBytes));
        const qint64 room = spare->limit / qint64(kBlockBytes) - spare->blocks.size();
        kept = std::clamp<qsizetype>(room, 0, blocks.size());
        spare->blocks.append(blocks.first(kept));
    }
    for (qsizetype i = kept; i < blocks.size(); ++i)
        std::free(blocks.at(i));
}

} // namespace

ListArena::ListArena() = default;

ListArena::~ListArena()
{
    // Registered objects are destroyed first, while the blocks they lie in still exist.
    for (const auto &[object, destroy] : std::as_const(m_destroyed))
        destroy(object);
    giveBack(m_blocks);
    for (void *block : std::as_const(m_large))
        std::free(block);
}

void ListArena::newBlock(std::size_t atLeast)
{
    // A short list (a project's few items, a tile) takes a small block of
    // its own; a long one takes the large ones kept between lists.
    if (m_bytes == 0 && atLeast <= kFirstBlockBytes) {
        m_cursor = static_cast<char *>(std::malloc(kFirstBlockBytes));
        Q_CHECK_PTR(m_cursor);
        m_end = m_cursor + kFirstBlockBytes;
        // Kept out of m_blocks because the store holds only blocks of kBlockBytes.
        m_large.append(m_cursor);
        m_bytes += qint64(kFirstBlockBytes);
        return;
    }
    Q_ASSERT(atLeast <= kBlockBytes);
    m_cursor = static_cast<char *>(takeBlock());
    m_end = m_cursor + kBlockBytes;
    m_blocks.append(m_cursor);
    m_bytes += qint64(kBlockBytes);
}

void *ListArena::allocate(std::size_t bytes)
{
    bytes = aligned(std::max<std::size_t>(bytes, 1));
    // A large request leaves the cursor where it is, so smaller ones carry on in the current
    // block.
    if (bytes > kLargeBytes) {
        void *block = std::malloc(bytes);
        Q_CHECK_PTR(block);
        m_large.append(block);
        m_bytes += qint64(bytes);
        return block;
    }
    if (std::size_t(m_end - m_cursor) < bytes)
        newBlock(bytes);
    void *out = m_cursor;
    m_cursor += bytes;
    return out;
}

ListArena::Record *ListArena::beginRecord(qsizetype units)
{
    const std::size_t bytes = aligned(sizeof(Record) + std::size_t(units) * sizeof(char16_t));
    m_used = 0;
    auto *record = new (allocate(bytes)) Record;
    // The same test as in allocate: only a record placed in the current block ends at m_cursor and
    // can give room back.
    m_openInBlock = bytes <= kLargeBytes ? record : nullptr;
    return record;
}

// With 25 columns a record is 208 bytes before its texts. Begun for 100 units it takes 408; if 30
// were used, the cursor goes back to 272. Anything allocated in between would be handed out again,
// hence the rule to close a record first.
void ListArena::endRecord(Record *record)
{
    // The last allocation of its block: what its texts left goes back.
    if (record == m_openInBlock)
        m_cursor = reinterpret_cast<char *>(record) + aligned(sizeof(Record) + std::size_t(m_used) * sizeof(char16_t));
    m_openInBlock = nullptr;
}

// The length test must match the one in unitsOf, which counts 0 for a text kept apart; otherwise a
// text could outgrow the record.
void ListArena::setUtf8(Record *record, int column, QByteArrayView utf8)
{
    if (utf8.size() > kLongText) {
        setKept(record, column, keep(QString::fromUtf8(utf8)));
        return;
    }
    char16_t *start = record->chars() + m_used;
    const auto *end = reinterpret_cast<char16_t *>(m_utf8.appendToBuffer(reinterpret_cast<QChar *>(start), utf8));
    const qsizetype size = end - start;
    // Size and kind share one number: 5 units held inline give 5 << 2 | 1, which is 21.
    record->texts[column] = { quint32(m_used), quint32(size << 2) | Text::Inline };
    m_used += size;
}

void ListArena::setText(Record *record, int column, QStringView text)
{
    if (text.size() > kLongText) {
        setKept(record, column, keep(text.toString()));
        return;
    }
    // An empty text copies nothing but is still marked Inline, which keeps it apart from Null.
    if (!text.isEmpty())
        std::memcpy(record->chars() + m_used, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
    record->texts[column] = { quint32(m_used), quint32(text.size() << 2) | Text::Inline };
    m_used += text.size();
}

void ListArena::setText(Record *record, int column, const QString &text)
{
    if (text.size() > kLongText)
        setKept(record, column, keep(text));
    else
        setText(record, column, QStringView(text));
}

void ListArena::setNumber(Record *record, int column, qint64 number)
{
    // As QString::number writes it.
    char16_t digits[kNumberUnits];
    char16_t *end = digits + kNumberUnits;
    char16_t *at = end;
    // Negating as unsigned keeps the smallest qint64 from overflowing; its 19 digits and sign fill
    // all 20 units.
    quint64 rest = number < 0 ? 0 - quint64(number) : quint64(number);
    do {
        *--at = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (number < 0)
        *--at = u'-';
    setText(record, column, QStringView(at, end - at));
}

ListArena::Record *ListArena::record(const QList<QVariant> &values, qint64 noteSize)
{
    QList<QString> texts(ItemColumn::Count);
    qsizetype units = 0;
    for (int column = 0; column < ItemColumn::Count && column < values.size(); ++column) {
        texts[column] = values.at(column).toString();
        units += unitsOf(texts.at(column));
    }
    Record *out = beginRecord(units);
    out->noteSize = noteSize;
    for (int column = 0; column < ItemColumn::Count; ++column) {
        // setText would store a null text as an empty one.
        if (!texts.at(column).isNull())
            setText(out, column, texts.at(column));
    }
    endRecord(out);
    return out;
}

ListArena::Record *ListArena::copy(const ListArena &from, const Record *record)
{
    qsizetype units = 0;
    for (const Text &text : record->texts) {
        if (text.kind() == Text::Inline)
            units += text.size();
    }
    Record *out = beginRecord(units);
    out->noteSize = record->noteSize;
    for (int column = 0; column < ItemColumn::Count; ++column) {
        // An index means something only in its own arena, so a kept text is added to this one's
        // list and gets a new index.
        const Text &text = record->texts[column];
        if (text.kind() == Text::Inline)
            setText(out, column, from.view(record, column));
        else if (text.kind() == Text::Kept)
            setKept(out, column, keep(from.kept(text.where)));
    }
    endRecord(out);
    return out;
}

// Does not look for an equal text already there; the pools in ItemRowReader do that. Entries are
// never removed, so an index stays good for the arena's life.
quint32 ListArena::keep(const QString &text)
{
    m_kept.append(text);
    return quint32(m_kept.size() - 1);
}

QString ListArena::text(const Record *record, int column) const
{
    const Text &text = record->texts[column];
    switch (text.kind()) {
    case Text::Inline:
        // Copied out, so the result may outlive the arena.
        return QString(reinterpret_cast<const QChar *>(record->chars() + text.where), text.size());
    case Text::Kept:
        return m_kept.at(text.where);
    default:
        return QString();
    }
}

QStringView ListArena::view(const Record *record, int column) const
{
    const Text &text = record->texts[column];
    switch (text.kind()) {
    case Text::Inline:
        return QStringView(record->chars() + text.where, text.size());
    case Text::Kept:
        // Points at the string's own data, which stays put when m_kept grows.
        return m_kept.at(text.where);
    default:
        return QStringView();
    }
}

QList<QVariant> ListArena::values(const Record *record) const
{
    QList<QVariant> out;
    out.reserve(ItemColumn::Count);
    for (int column = 0; column < ItemColumn::Count; ++column)
        out.emplaceBack(text(record, column));
    return out;
}
