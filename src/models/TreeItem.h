#pragma once

#include <QList>
#include <QVariant>

#include <utility>

// Deletes the nodes and all their descendants without recursion, so a chain
// of any depth fits on the stack. take(node) must hand over and forget the
// node's children, so that the node's own destructor finds none.
template <typename Node, typename Take>
void deleteSubtrees(QList<Node *> pending, Take take)
{
    while (!pending.isEmpty()) {
        Node *node = pending.takeLast();
        pending.append(take(node));
        delete node;
    }
}

// The node the tree models share: its column values, the child nodes it
// owns and its parent node (not owned; none for a model's root). Self is
// the model's own node class, derived from this one.
template <typename Self>
class TreeItem
{
public:
    explicit TreeItem(const QList<QVariant> &data, Self *parent = nullptr) : m_data(data), m_parent(parent) {}
    ~TreeItem()
    {
        deleteSubtrees(std::exchange(m_children, {}),
                       [](Self *node) { return std::exchange(static_cast<TreeItem *>(node)->m_children, {}); });
    }
    TreeItem(const TreeItem &) = delete;
    TreeItem &operator=(const TreeItem &) = delete;

    // Takes ownership of the child and makes this node its parent.
    void appendChild(Self *child)
    {
        child->m_parent = self();
        m_children.append(child);
    }
    // Unlinks the first occurrence of the child without destroying it.
    bool removeChild(Self *child) { return m_children.removeOne(child); }

    Self *child(int row) const { return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr; }
    int childCount() const { return int(m_children.size()); }
    int columnCount() const { return int(m_data.size()); }
    QVariant data(int column) const { return column >= 0 && column < m_data.size() ? m_data.at(column) : QVariant(); }
    // Only an existing column can be set.
    bool setData(int column, const QVariant &value)
    {
        if (column < 0 || column >= m_data.size())
            return false;
        m_data[column] = value;
        return true;
    }
    // Position in the parent's children; 0 without parent.
    int row() const { return m_parent ? int(m_parent->m_children.indexOf(const_cast<Self *>(self()))) : 0; }
    Self *parentItem() const { return m_parent; }

    // Column value as text, the empty text outside the range.
    QString text(int column) const { return data(column).toString(); }

private:
    Self *self() { return static_cast<Self *>(this); }
    const Self *self() const { return static_cast<const Self *>(this); }

    QList<Self *> m_children;
    QList<QVariant> m_data;
    Self *m_parent;
};
