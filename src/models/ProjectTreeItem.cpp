/*
 * Keeps the rows of the tree linked both ways, with each parent owning its children. A destroyed
 * row first detaches its children and passes them on for deletion, together with a function that
 * detaches theirs in turn. A row whose children were taken this way has none left for its own
 * destructor to delete.
 */
#include "ProjectTreeItem.h"

#include "TreeItem.h"

// Only records the parent. The row is not in the parent's list, and row() gives -1, until
// appendChild() is called.
ProjectTreeItem::ProjectTreeItem(const QList<QVariant> &data, ProjectTreeItem *parent)
    : m_data(data), m_parent(parent)
{
}

ProjectTreeItem::~ProjectTreeItem()
{
    deleteSubtrees(takeChildren(), [](ProjectTreeItem *node) { return node->takeChildren(); });
}

void ProjectTreeItem::appendChild(ProjectTreeItem *child)
{
    // The child is not taken out of an earlier parent's list, so it must be unlinked there first
    // or two parents would own it.
    child->m_parent = this;
    child->m_rowHint = int(m_children.size());
    m_children.append(child);
}

bool ProjectTreeItem::removeChild(ProjectTreeItem *child)
{
    // The child keeps its parent pointer, so its row() gives -1 until it is appended again.
    return m_children.removeOne(child);
}

QList<ProjectTreeItem *> ProjectTreeItem::takeChildren()
{
    QList<ProjectTreeItem *> taken;
    taken.swap(m_children);
    return taken;
}

ProjectTreeItem *ProjectTreeItem::child(int row) const
{
    return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

int ProjectTreeItem::childCount() const
{
    return int(m_children.size());
}

int ProjectTreeItem::columnCount() const
{
    return int(m_data.size());
}

QVariant ProjectTreeItem::data(int column) const
{
    return column >= 0 && column < m_data.size() ? m_data.at(column) : QVariant();
}

bool ProjectTreeItem::setData(int column, const QVariant &value)
{
    if (column < 0 || column >= m_data.size())
        return false;
    m_data[column] = value;
    return true;
}

int ProjectTreeItem::row() const
{
    if (!m_parent)
        return 0;
    const QList<ProjectTreeItem *> &siblings = m_parent->m_children;
    // A row is listed once (its parent owns it), so a hint that still
    // points at it is its position.
    if (m_rowHint >= 0 && m_rowHint < siblings.size() && siblings.at(m_rowHint) == this)
        return m_rowHint;
    // With siblings A, B, C and A removed, B's hint 1 now points at C, so the search finds 0 and
    // stores it.
    m_rowHint = int(siblings.indexOf(const_cast<ProjectTreeItem *>(this)));
    return m_rowHint;
}

ProjectTreeItem *ProjectTreeItem::parentItem() const
{
    return m_parent;
}
