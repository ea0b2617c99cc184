#pragma once

#include "ItemColumn.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <QVariant>

#include <cstddef>
#include <utility>

// The rows of one list: its tree items and their values in a few large
// blocks, let go of all at once when the list is. Freed row by row, a long
// list took a third of a second (Everything, 68,000 rows of 25 texts each
// in their own allocations); freed beside the next list's build, it slowed
// that build by half or more; held until the window slept, a window busy
// for long held list after list. Blocks let go of are kept for the next
// list, up to what the longest list read so far took: a fresh page costs
// tens of microseconds on a busy machine, and a list of Everything on a
// 100,000-item file takes some 10,000 of them. An arena belongs to one
// thread at a time.
class ListArena
{
public:
    // One value of a record: null, a text held in the record, or one of the
    // arena's own texts (a value repeated down a column, a long text).
    struct Text
    {
        enum Kind : quint32 { Null = 0, Inline = 1, Kept = 2 };
        quint32 where = 0; // Inline: offset in the record's texts; Kept: index
        quint32 sizeAndKind = Null; // size << 2 | kind
        Kind kind() const { return Kind(sizeAndKind & 3); }
        qsizetype size() const { return qsizetype(sizeAndKind >> 2); }
    };
    // An item as a list read it: the 25 column values and, beside them, the
    // stored note's size when the note column holds only its beginning
    // (ItemRow). The texts held in the record follow it.
    struct Record
    {
        qint64 noteSize = -1;
        Text texts[ItemColumn::Count];
        const char16_t *chars() const { return reinterpret_cast<const char16_t *>(this + 1); }
        char16_t *chars() { return reinterpret_cast<char16_t *>(this + 1); }
    };

    ListArena();
    ~ListArena();
    ListArena(const ListArena &) = delete;
    ListArena &operator=(const ListArena &) = delete;

    // Room for an object, 8-byte aligned, held until the arena goes. No
    // destructor runs for an object made there, unless it is registered
    // with destroyAtRelease: for an object that holds memory of its own.
    void *allocate(std::size_t bytes);
    template<typename T>
    void destroyAtRelease(T *object)
    {
        m_destroyed.append({ object, [](void *o) { static_cast<T *>(o)->~T(); } });
    }

    // A record with every value null whose texts take up to units UTF-16
    // units; filled with the set functions and closed with endRecord before
    // anything else is asked of the arena.
    Record *beginRecord(qsizetype units);
    void setUtf8(Record *record, int column, QByteArrayView utf8);
    void setText(Record *record, int column, QStringView text);
    // The same, a long text shared rather than copied.
    void setText(Record *record, int column, const QString &text);
    void setNumber(Record *record, int column, qint64 number);
    void setKept(Record *record, int column, quint32 index) { record->texts[column] = { index, Text::Kept }; }
    // Gives back what the record's texts did not take.
    void endRecord(Record *record);
    // Units a value takes in a record at most (bytes of UTF-8 make that
    // many units or fewer); 0 for a text kept apart.
    static qsizetype unitsOf(QByteArrayView utf8) { return utf8.size() > kLongText ? 0 : utf8.size(); }
    static qsizetype unitsOf(QStringView text) { return text.size() > kLongText ? 0 : text.size(); }
    static constexpr qsizetype kNumberUnits = 20;
    // A record of the values as a tree item holds them (texts; anything
    // else as its text).
    Record *record(const QList<QVariant> &values, qint64 noteSize);
    // A copy of a record of another arena.
    Record *copy(const ListArena &from, const Record *record);

    // A text kept as it is, shared: its index.
    quint32 keep(const QString &text);
    const QString &kept(quint32 index) const { return m_kept.at(index); }

    // A value of a record as a text (a null one for a null value).
    QString text(const Record *record, int column) const;
    // A view of it, valid while the arena lives.
    QStringView view(const Record *record, int column) const;
    QList<QVariant> values(const Record *record) const;

    // Bytes of the blocks let go of and kept for the next list.
    static qint64 bytesKept();

private:
    // A text longer than this (in units, or bytes of UTF-8) is kept apart,
    // so that a record always fits in a block.
    static constexpr qsizetype kLongText = 4096;

    void newBlock(std::size_t atLeast);

    char *m_cursor = nullptr;
    char *m_end = nullptr;
    QList<void *> m_blocks; // from the blocks kept between lists
    QList<void *> m_large; // a block of its own each
    qint64 m_bytes = 0;
    QList<QString> m_kept;
    QList<std::pair<void *, void (*)(void *)>> m_destroyed;
    // The open record's texts so far, in units, and the record when it is
    // the last allocation of a block.
    qsizetype m_used = 0;
    Record *m_openInBlock = nullptr;
    // As QString::fromUtf8 reads (a leading byte-order mark dropped): the
    // same bytes give the same text here, in a text kept apart and in every
    // other read of the file.
    QStringDecoder m_utf8 { QStringDecoder::Utf8, QStringDecoder::Flag::Stateless };
};
