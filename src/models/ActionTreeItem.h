#pragma once

#include <QList>
#include <QVariant>

// One node of the item tree: its column values, its subtasks (owned) and
// the node that lists it (not owned; null for the root).
class ActionTreeItem
{
public:
    ActionTreeItem(const QList<QVariant> &data, ActionTreeItem *parent = nullptr);
    ~ActionTreeItem();
    ActionTreeItem(const ActionTreeItem &) = delete;
    ActionTreeItem &operator=(const ActionTreeItem &) = delete;

    // Takes ownership.
    void appendChild(ActionTreeItem *child);
    // Unlinks the first occurrence without destroying it; false when absent.
    bool removeChild(ActionTreeItem *child);

    ActionTreeItem *child(int row) const;
    int childCount() const;
    int columnCount() const;
    QVariant data(int column) const;
    // column must lie within 0..columnCount() - 1.
    void setData(int column, const QVariant &value);
    ActionTreeItem *parentItem() const;
    // Position in the parent's child list; -1 when the parent does not list
    // it, 0 without parent.
    int row() const;

private:
    QList<ActionTreeItem *> m_childItems;
    QList<QVariant> m_itemData;
    ActionTreeItem *m_parentItem;
    // Last known position in the parent's list; checked before use, since
    // removing an earlier sibling moves it.
    mutable int m_rowHint = -1;
};
