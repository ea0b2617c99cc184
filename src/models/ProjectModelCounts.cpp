#include "ProjectModel.h"

#include "OpenItemCounts.h"
#include "ProjectTreeItem.h"

#include <optional>

QString ProjectModel::getItemCountForProjectUID(const QString &uid, int protectionLevel)
{
    return OpenItemCounts::forProject(uid, protectionLevel);
}

QString ProjectModel::getItemCountForContextUID(const QString &uid, int protectionLevel)
{
    return OpenItemCounts::forContext(uid, protectionLevel);
}

void ProjectModel::recountItemsForIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    ProjectTreeItem *item = itemForIndex(index);
    const QString uid = item->text(ProjectColumn::Uid);
    // Every row that is not a context counts as a project, skeleton rows too.
    item->setData(ProjectColumn::Count, item->text(ProjectColumn::Type) == ProjectNodeType::Context
                                            ? getItemCountForContextUID(uid, m_protectionLevel)
                                            : getItemCountForProjectUID(uid, m_protectionLevel));
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ProjectColumn::ColumnCount - 1));
}

void ProjectModel::recountItemsForAllProjects()
{
    recountItemsForTreeItem(m_projectsItem);
}

void ProjectModel::recountItemsForAllContexts()
{
    recountItemsForTreeItem(m_contextsItem);
}

void ProjectModel::recountAllItems()
{
    recountItemsForTreeItem(m_rootItem);
}

void ProjectModel::setProtectionLevel(int level)
{
    m_protectionLevel = level;
    recountItemsForAllProjects();
    recountItemsForAllContexts();
}

void ProjectModel::recountItemsForTreeItem(ProjectTreeItem *item)
{
    // One grouped statement per kind, run only when a row of that kind is met.
    std::optional<OpenItemCounts> projectCounts;
    std::optional<OpenItemCounts> contextCounts;

    QList<ProjectTreeItem *> pending { item };
    while (!pending.isEmpty()) {
        ProjectTreeItem *parent = pending.takeLast();
        int firstChanged = -1;
        int lastChanged = -1;
        for (int r = 0; r < parent->childCount(); ++r) {
            ProjectTreeItem *child = parent->child(r);
            const QString type = child->text(ProjectColumn::Type);
            const QString uid = child->text(ProjectColumn::Uid);
            const OpenItemCounts *counts = nullptr;
            if (type == ProjectNodeType::Context) {
                if (!contextCounts)
                    contextCounts = OpenItemCounts::load(OpenItemCounts::Contexts, m_protectionLevel);
                counts = &*contextCounts;
            } else if (type == ProjectNodeType::Project || uid == ProjectTreeUid::Inbox) {
                // The Inbox is counted as a project: its items name it.
                if (!projectCounts)
                    projectCounts = OpenItemCounts::load(OpenItemCounts::Projects, m_protectionLevel);
                counts = &*projectCounts;
            }
            if (counts) {
                const QString count = counts->countFor(uid);
                if (child->text(ProjectColumn::Count) != count) {
                    child->setData(ProjectColumn::Count, count);
                    if (firstChanged < 0)
                        firstChanged = r;
                    lastChanged = r;
                }
            }
            if (child->childCount() > 0)
                pending.append(child);
        }
        if (firstChanged >= 0) {
            const QModelIndex parentIndex = indexForItem(parent);
            emit dataChanged(index(firstChanged, 0, parentIndex),
                             index(lastChanged, ProjectColumn::ColumnCount - 1, parentIndex));
        }
    }
}
