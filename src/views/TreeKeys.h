#pragma once

#include <functional>

class QKeyEvent;
class QTreeView;

// The keys the item trees and the project tree take alike.
namespace TreeKeys {

// A space toggles the quick look and never starts a keyboard search. Up and
// Down move the current row through the base view (passOn); a row that
// becomes current is announced as clicked, since the main window shows the
// list of a clicked row. The asterisk expands the current row's branch only
// as deep as TreeExpansion allows. True when the key was one of these and
// is taken.
bool take(QTreeView *tree, QKeyEvent *event, const std::function<void()> &passOn,
          const std::function<void()> &toggleQuicklook);

} // namespace TreeKeys
