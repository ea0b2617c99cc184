#include "ActionTreeItem.h"

#include "ItemColumn.h"
#include "ShownText.h"
#include "TreeItem.h"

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

void ActionTreeItem::setValues(ItemRow &&row)
{
    // Taken whole: any change of the list here would copy every row of a
    // long list while its reader still holds them.
    m_itemData = std::move(row.values);
    m_noteSize = row.noteSize;
    keepShownNote();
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

void ActionTreeItem::setHeldNote(const QString &held, qint64 size)
{
    if (m_itemData.size() <= ItemColumn::Comment)
        return;
    m_itemData[ItemColumn::Comment] = held;
    m_noteSize = size;
}

ActionTreeItem::~ActionTreeItem()
{
    deleteSubtrees(takeChildren(), [](ActionTreeItem *node) { return node->takeChildren(); });
}

QList<ActionTreeItem *> ActionTreeItem::takeChildren()
{
    return std::exchange(m_childItems, {});
}

void ActionTreeItem::appendChild(ActionTreeItem *child)
{
    child->m_rowHint = int(m_childItems.size());
    m_childItems.append(child);
}

bool ActionTreeItem::removeChild(ActionTreeItem *child)
{
    const qsizetype pos = m_childItems.indexOf(child);
    if (pos < 0)
        return false;
    m_childItems.removeAt(pos);
    return true;
}

ActionTreeItem *ActionTreeItem::child(int row) const
{
    if (row < 0 || row >= m_childItems.size())
        return nullptr;
    return m_childItems.at(row);
}

int ActionTreeItem::childCount() const
{
    return int(m_childItems.size());
}

int ActionTreeItem::columnCount() const
{
    return int(m_itemData.size());
}

QVariant ActionTreeItem::data(int column) const
{
    if (column < 0 || column >= m_itemData.size())
        return QVariant();
    return m_itemData.at(column);
}

void ActionTreeItem::setData(int column, const QVariant &value)
{
    m_itemData[column] = value;
    if (column == ItemColumn::Comment) {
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
    const QList<ActionTreeItem *> &siblings = m_parentItem->m_childItems;
    // A node is listed once (its parent owns it), so a hint that still
    // points at it is its row.
    if (m_rowHint >= 0 && m_rowHint < siblings.size() && siblings.at(m_rowHint) == this)
        return m_rowHint;
    m_rowHint = int(siblings.indexOf(const_cast<ActionTreeItem *>(this)));
    return m_rowHint;
}
