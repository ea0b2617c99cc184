#include "ActionTreeItem.h"

#include "ItemColumn.h"
#include "ShownText.h"
#include "TreeItem.h"

#include <algorithm>
#include <utility>

ActionTreeItem::ActionTreeItem(const QList<QVariant> &data, ActionTreeItem *parent)
    : m_parentItem(parent)
{
    setValues(data);
}

void ActionTreeItem::setValues(const QList<QVariant> &data)
{
    m_itemData = data;
    m_noteLength = -1;
    if (m_itemData.size() > ItemColumn::kNoteLengthPosition) {
        const QString length = m_itemData.at(ItemColumn::kNoteLengthPosition).toString();
        if (!length.isEmpty())
            m_noteLength = length.toLongLong();
        m_itemData.resize(ItemColumn::Count);
    }
    keepShownNote();
}

void ActionTreeItem::keepShownNote()
{
    if (m_itemData.size() <= ItemColumn::Comment)
        return;
    // A whole note handed over (a copy, a save) is cut here as a list
    // reads it.
    const QString note = m_itemData.at(ItemColumn::Comment).toString();
    if (note.size() <= ItemColumn::kShownNoteChars)
        return;
    if (m_noteLength < 0) {
        // In characters as the database counts them: a pair is one.
        const ushort *units = note.utf16();
        m_noteLength = note.size()
            - std::count_if(units, units + note.size(), [](ushort u) { return (u & 0xFC00) == 0xDC00; });
    }
    m_itemData[ItemColumn::Comment] = ShownText::line(note, ItemColumn::kShownNoteChars);
}

ActionTreeItem::~ActionTreeItem()
{
    deleteSubtrees(std::exchange(m_childItems, {}),
                   [](ActionTreeItem *node) { return std::exchange(node->m_childItems, {}); });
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
        m_noteLength = -1;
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
