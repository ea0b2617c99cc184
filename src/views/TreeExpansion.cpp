#include "TreeExpansion.h"

#include <QTreeView>

#include <utility>

namespace {

// Ancestors of the row, counted up to `enough` at most.
int ancestors(const QModelIndex &row, int enough)
{
    int count = 0;
    for (QModelIndex up = row.parent(); up.isValid() && count < enough; up = up.parent())
        ++count;
    return count;
}

} // namespace

void TreeExpansion::expandShown(QTreeView *tree)
{
    if (tree && tree->model())
        tree->expandRecursively(QModelIndex(), kDeepestExpandedLevel);
}

void TreeExpansion::expandParents(QTreeView *tree)
{
    QAbstractItemModel *model = tree ? tree->model() : nullptr;
    if (!model)
        return;
    // Rows with children only: the base view's own walk stored every row,
    // leaves too, each a persistent index the model then kept up to date at
    // every change and the view let go of one by one when it took the next
    // model (Everything's 68,000 rows: some 40 ms a list).
    QList<std::pair<QModelIndex, int>> parents { { QModelIndex(), 0 } };
    while (!parents.isEmpty()) {
        const auto [parent, level] = parents.takeLast();
        const int rows = model->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = model->index(row, 0, parent);
            if (!model->hasChildren(child))
                continue;
            tree->expand(child);
            if (level + 1 < kDeepestExpandedLevel)
                parents.append({ child, level + 1 });
        }
    }
}

void TreeExpansion::expandBelow(QTreeView *tree, const QModelIndex &row)
{
    if (!tree || !row.isValid())
        return;
    // The base view counts the levels below the row; the row itself is level 0.
    const int above = ancestors(row, kDeepestExpandedLevel);
    if (above < kDeepestExpandedLevel)
        tree->expandRecursively(row, kDeepestExpandedLevel - 1 - above);
}

void TreeExpansion::limitDepth(QTreeView *tree)
{
    // The view tells of an expansion after it has stored it and laid out at
    // most the one row's children; taking it back there keeps any later
    // layout within the limit.
    QObject::connect(tree, &QTreeView::expanded, tree, [tree](const QModelIndex &row) {
        if (!mayExpand(row))
            tree->collapse(row);
    });
}

bool TreeExpansion::mayExpand(const QModelIndex &row)
{
    return ancestors(row, kDeepestExpandedLevel) < kDeepestExpandedLevel;
}

QModelIndex TreeExpansion::deepestShowable(const QModelIndex &row)
{
    // Rows with up to kDeepestExpandedLevel ancestors can be shown.
    const int depth = ancestors(row, INT_MAX);
    QModelIndex shown = row;
    for (int level = depth; level > kDeepestExpandedLevel; --level)
        shown = shown.parent();
    return shown;
}
