#pragma once

class QTreeView;

// Expanding a tree view's rows. The base view lays expanded rows out
// recursively, one call per level, so a very deep chain of expanded rows
// (stored data comes from peers) would exhaust the stack.
namespace TreeExpansion {

// Levels expanded at most; deeper rows stay collapsed until opened by hand.
constexpr int kDeepestExpandedLevel = 1000;

// Expands every row down to kDeepestExpandedLevel levels, without recursion.
void expandShown(QTreeView *tree);

} // namespace TreeExpansion
