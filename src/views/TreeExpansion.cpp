#include "TreeExpansion.h"

#include <QTreeView>

void TreeExpansion::expandShown(QTreeView *tree)
{
    if (tree && tree->model())
        tree->expandRecursively(QModelIndex(), kDeepestExpandedLevel);
}
