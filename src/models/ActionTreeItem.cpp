#include "ActionTreeItem.h"

#include "TreeItem.h"

#include <utility>

ActionTreeItem::ActionTreeItem(const QList<QVariant> &data, ActionTreeItem *parent)
    : m_itemData(data), m_parentItem(parent)
{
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
