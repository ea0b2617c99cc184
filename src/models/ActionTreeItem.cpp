/*
 * Keeps one node's column values in one of two places: a record in the list's arena, or a QVariant
 * list of its own. Readers look at m_record first and use m_itemData when there is none; the first
 * change goes through takeValues, which copies the record out and lets go of it. keepShownNote
 * then cuts a long note, and m_noteSize tells a cut note from a whole one. Child pointers lie in a
 * plain block, from the arena or from realloc, and destruction follows the same split.
 */
#include "ActionTreeItem.h"

#include "ItemColumn.h"
#include "ShownText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The size of the text in UTF-8, as stored, without converting it; a lone
// surrogate takes three bytes.
qint64 utf8Size(const QString &text)
{
    qint64 size = 0;
    const qsizetype count = text.size();
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t u = units[i];
        if (u < 0x80)
            size += 1;
        else if (u < 0x800)
            size += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < count && QChar::isLowSurrogate(units[i + 1])) {
            // A surrogate pair is one character of four bytes, so both units are used up here. One
            // ASCII letter, one euro sign and one pair count 1 + 3 + 4 = 8 bytes from four units.
            size += 4;
            ++i;
        } else
            size += 3;
    }
    return size;
}

} // namespace

ActionTreeItem::ActionTreeItem(const QList<QVariant> &data, ActionTreeItem *parent)
    : m_itemData(data), m_parentItem(parent)
{
    keepShownNote();
}

ActionTreeItem::ActionTreeItem(ItemRow &&row, ActionTreeItem *parent)
    : m_parentItem(parent)
{
    setValues(std::move(row));
}

// Only the note's size is copied; the texts stay in the record, which must outlive the node's use
// of it.
ActionTreeItem::ActionTreeItem(ListArena *arena, const ListArena::Record *record, ActionTreeItem *parent)
    : m_arena(arena), m_record(record), m_parentItem(parent), m_noteSize(record->noteSize)
{
}

ActionTreeItem *ActionTreeItem::create(ListArena &arena, const ListArena::Record *record, ActionTreeItem *parent)
{
    // Placement new: the memory is the arena's, so the node must not be deleted, and its
    // destructor runs only once holdsMemory has registered it.
    auto *item = new (arena.allocate(sizeof(ActionTreeItem))) ActionTreeItem(&arena, record, parent);
    // A whole note handed over is cut as a list reads it.
    if (arena.view(record, ItemColumn::Comment).size() > ItemColumn::kShownNoteChars) {
        // The values must be taken over first: keepShownNote works on m_itemData, which is empty
        // while a record is in use.
        item->takeValues();
        item->keepShownNote();
    }
    return item;
}

ActionTreeItem *ActionTreeItem::create(ListArena &arena, ItemRow &&row, ActionTreeItem *parent)
{
    // The caller's row is used up: the local lets its values go on return, and the node reads the
    // record made from them.
    const ItemRow values = std::move(row);
    return create(arena, arena.record(values.values, values.noteSize), parent);
}

void ActionTreeItem::setValues(ItemRow &&row)
{
    // Taken whole: any change of the list here would copy every row of a
    // long list while its reader still holds them.
    m_record = nullptr;
    m_itemData = std::move(row.values);
    // Set before keepShownNote, which lets a size of 0 or more stand and measures the note only
    // when this is -1.
    m_noteSize = row.noteSize;
    holdsMemory();
    keepShownNote();
}

void ActionTreeItem::takeValues()
{
    if (!m_record)
        return;
    // m_noteSize needs no update, as the constructor already took it from the record.
    m_itemData = m_arena->values(m_record);
    m_record = nullptr;
    holdsMemory();
}

void ActionTreeItem::holdsMemory()
{
    // Registered once at most, since a second entry would have the arena destroy the node twice.
    if (m_arena && !m_destroyedWithArena) {
        m_arena->destroyAtRelease(this);
        m_destroyedWithArena = true;
    }
}

void ActionTreeItem::keepShownNote()
{
    if (m_itemData.size() <= ItemColumn::Comment)
        return;
    // A whole note handed over (a copy, a save) is cut here as a list
    // reads it. A text is measured in place: every row of a list comes
    // here.
    const QVariant &value = m_itemData.at(ItemColumn::Comment);
    if (value.metaType() == QMetaType::fromType<QString>()
        && static_cast<const QString *>(value.constData())->size() <= ItemColumn::kShownNoteChars)
        return;
    const QString note = value.toString();
    if (note.size() <= ItemColumn::kShownNoteChars)
        return;
    // heldNote measures the text it gets, which may itself be just a beginning, so a size already
    // known wins. With 9000 known and a text measured at 6000 bytes, 9000 stays; with -1 known,
    // 6000 does.
    const qint64 known = m_noteSize;
    m_itemData[ItemColumn::Comment] = heldNote(note, &m_noteSize);
    if (known >= 0)
        m_noteSize = known;
}

QString ActionTreeItem::heldNote(const QString &note, qint64 *size)
{
    if (note.size() <= ItemColumn::kShownNoteChars) {
        *size = -1;
        return note;
    }
    *size = utf8Size(note);
    return ShownText::line(note, ItemColumn::kShownNoteChars);
}

// Stores the pair from heldNote without cutting or measuring again. The two must match: a
// beginning passed with -1 would pass for the whole note.
void ActionTreeItem::setHeldNote(const QString &held, qint64 size)
{
    takeValues();
    if (m_itemData.size() <= ItemColumn::Comment)
        return;
    m_itemData[ItemColumn::Comment] = held;
    m_noteSize = size;
}

// For an arena's node the early return skips only the subtasks; m_itemData is still freed
// afterwards, as a member.
ActionTreeItem::~ActionTreeItem()
{
    // The subtasks of an arena's node are the arena's.
    if (m_arena)
        return;
    QList<ActionTreeItem *> pending;
    // Empties the node's list as it queues the subtasks, so the destructor that delete runs finds
    // none and goes no deeper. Subtasks that belong to an arena are left out, as delete must not
    // touch them.
    const auto takeOwned = [&pending](ActionTreeItem *node) {
        for (int i = 0; i < node->m_childCount; ++i) {
            if (!node->m_children[i]->m_arena)
                pending.append(node->m_children[i]);
        }
        std::free(std::exchange(node->m_children, nullptr));
        node->m_childCount = node->m_childRoom = 0;
    };
    // Without recursion, so a chain of any depth fits on the stack.
    takeOwned(this);
    // For a chain A, B, C: destroying A queues B, B's turn queues C before B is deleted, then C
    // goes.
    while (!pending.isEmpty()) {
        ActionTreeItem *node = pending.takeLast();
        takeOwned(node);
        delete node;
    }
}

void ActionTreeItem::reserveChildren(int count)
{
    if (count <= m_childRoom)
        return;
    if (m_arena) {
        // The old block stays in the arena, unused.
        auto *room = static_cast<ActionTreeItem **>(m_arena->allocate(sizeof(ActionTreeItem *) * std::size_t(count)));
        // Without subtasks m_children may be null, which memcpy must not be given.
        if (m_childCount > 0)
            std::memcpy(room, m_children, sizeof(ActionTreeItem *) * std::size_t(m_childCount));
        m_children = room;
    } else {
        // With a null m_children, realloc allocates a first block.
        m_children = static_cast<ActionTreeItem **>(
            std::realloc(m_children, sizeof(ActionTreeItem *) * std::size_t(count)));
        Q_CHECK_PTR(m_children);
    }
    m_childRoom = count;
}

void ActionTreeItem::clearChildren()
{
    // The block and its room stay for later appends.
    m_childCount = 0;
}

void ActionTreeItem::appendChild(ActionTreeItem *child)
{
    // An arena's node never deletes its subtasks, so one made with new would not be freed.
    Q_ASSERT(!m_arena || child->m_arena);
    // Room grows 4, 8, 16 and so on. In an arena each step leaves the old block behind, so reserve
    // first when the number is known.
    if (m_childCount == m_childRoom)
        reserveChildren(std::max(4, m_childRoom * 2));
    // Only the position is noted: the child's m_parentItem was set when it was made, and row()
    // relies on that being this node.
    child->m_rowHint = m_childCount;
    m_children[m_childCount++] = child;
}

bool ActionTreeItem::removeChild(ActionTreeItem *child)
{
    ActionTreeItem **end = m_children + m_childCount;
    ActionTreeItem **found = std::find(m_children, end, child);
    if (found == end)
        return false;
    // Closes the gap: taking index 1 out of 4 moves 4 - 1 - 1 = 2 pointers. Later siblings keep
    // outdated hints, which row() checks.
    std::memmove(found, found + 1, sizeof(ActionTreeItem *) * std::size_t(end - found - 1));
    --m_childCount;
    return true;
}

ActionTreeItem *ActionTreeItem::child(int row) const
{
    if (row < 0 || row >= m_childCount)
        return nullptr;
    return m_children[row];
}

int ActionTreeItem::childCount() const
{
    return m_childCount;
}

int ActionTreeItem::columnCount() const
{
    return m_record ? int(ItemColumn::Count) : int(m_itemData.size());
}

QVariant ActionTreeItem::data(int column) const
{
    if (column < 0 || column >= columnCount())
        return QVariant();
    if (m_record)
        return m_arena->text(m_record, column);
    return m_itemData.at(column);
}

bool ActionTreeItem::holdsText(int column, QStringView text) const
{
    if (column < 0 || column >= columnCount())
        return false;
    if (m_record)
        return m_arena->view(m_record, column) == text;
    const QVariant &value = m_itemData.at(column);
    if (value.metaType() == QMetaType::fromType<QString>())
        return *static_cast<const QString *>(value.constData()) == text;
    return value.toString() == text;
}

QStringView ActionTreeItem::textView(int column) const
{
    if (column < 0 || column >= columnCount())
        return QStringView();
    if (m_record)
        return m_arena->view(m_record, column);
    const QVariant &value = m_itemData.at(column);
    if (value.metaType() == QMetaType::fromType<QString>())
        return *static_cast<const QString *>(value.constData());
    // A converted text would be a temporary, gone before the view is used.
    return QStringView();
}

qsizetype ActionTreeItem::textSize(int column) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    if (m_record)
        return m_arena->view(m_record, column).size();
    const QVariant &value = m_itemData.at(column);
    if (value.metaType() == QMetaType::fromType<QString>())
        return static_cast<const QString *>(value.constData())->size();
    return value.toString().size();
}

void ActionTreeItem::setData(int column, const QVariant &value)
{
    takeValues();
    m_itemData[column] = value;
    if (column == ItemColumn::Comment) {
        // The old size belongs to the replaced note; left in place, keepShownNote would keep it
        // for the new one.
        m_noteSize = -1;
        keepShownNote();
    }
}

ActionTreeItem *ActionTreeItem::parentItem() const
{
    return m_parentItem;
}

int ActionTreeItem::row() const
{
    if (!m_parentItem)
        return 0;
    ActionTreeItem *const *siblings = m_parentItem->m_children;
    const int count = m_parentItem->m_childCount;
    // A node is listed once (its parent owns it), so a hint that still
    // points at it is its row.
    if (m_rowHint >= 0 && m_rowHint < count && siblings[m_rowHint] == this)
        return m_rowHint;
    // After the first of three rows is removed, the last still has hint 2 with a count of 2; the
    // search finds it at 1 and stores that.
    ActionTreeItem *const *found = std::find(siblings, siblings + count, this);
    m_rowHint = found == siblings + count ? -1 : int(found - siblings);
    return m_rowHint;
}
