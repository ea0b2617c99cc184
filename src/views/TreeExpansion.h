#pragma once

class QModelIndex;
class QTreeView;

// Expanding a tree view's rows. The base view lays expanded rows out
// recursively, one call per level, so a very deep chain of expanded rows
// (stored data comes from peers) would exhaust the stack.
namespace TreeExpansion {

// Levels expanded at most: rows with this many ancestors or more stay
// collapsed, whoever asks the view to open them.
constexpr int kDeepestExpandedLevel = 1000;

// Expands every row down to kDeepestExpandedLevel levels, without recursion;
// a row with no children is held as expanded too, so that children it gains
// later show at once.
void expandShown(QTreeView *tree);
// The same for the rows that have children only (a long list's leaves are
// then not held, see the item tree). Call it with the tree's layout
// scheduled: each row is then only stored.
void expandParents(QTreeView *tree);
// Expands the row and the rows below it, down to the same limit.
void expandBelow(QTreeView *tree, const QModelIndex &row);

// Keeps the tree from expanding a row past the limit, however it is asked
// (expand, a key, a click on the branch, a scroll to a deep row).
void limitDepth(QTreeView *tree);
// Whether the view may expand the row: fewer than kDeepestExpandedLevel
// ancestors. Walks up at most that far.
bool mayExpand(const QModelIndex &row);
// The row itself when every row above it may be expanded, else its
// ancestor at the deepest level a view can show.
QModelIndex deepestShowable(const QModelIndex &row);

} // namespace TreeExpansion
