#pragma once

#include <QList>
#include <QVariant>

// One row of the project tree: its column values, the child rows it owns
// and the parent row (not owned; none for the model's root).
class ProjectTreeItem
{
public:
    explicit ProjectTreeItem(const QList<QVariant> &data, ProjectTreeItem *parent = nullptr);
    ~ProjectTreeItem();
    ProjectTreeItem(const ProjectTreeItem &) = delete;
    ProjectTreeItem &operator=(const ProjectTreeItem &) = delete;

    // Takes ownership of the child and makes this item its parent.
    void appendChild(ProjectTreeItem *child);
    // Unlinks the first occurrence of the child without destroying it.
    bool removeChild(ProjectTreeItem *child);
    // Unlinks every child and hands them over, in order; the caller owns them.
    QList<ProjectTreeItem *> takeChildren();

    ProjectTreeItem *child(int row) const;
    int childCount() const;
    int columnCount() const;
    QVariant data(int column) const;
    // Only an existing column can be set.
    bool setData(int column, const QVariant &value);
    int row() const;
    ProjectTreeItem *parentItem() const;

    // Column value as text, the empty text outside the range.
    QString text(int column) const { return data(column).toString(); }

private:
    QList<ProjectTreeItem *> m_children;
    QList<QVariant> m_data;
    ProjectTreeItem *m_parent;
    // Last known position in the parent's list; checked before use, since
    // removing an earlier sibling moves it. Keeps parent() of a row among
    // many siblings from searching them all.
    mutable int m_rowHint = -1;
};
