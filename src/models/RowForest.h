#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// Puts rows that name their parent by uid into tree order without
// recursion, so a chain of any depth fits on the stack. Every row is placed
// at most once, so a stored cycle of parents ends.
namespace RowForest {

// A placed row: its position in the rows given, the position of the row it
// hangs under (-1 at the top) and its depth below the top (0 at the top).
struct Placement
{
    int row;
    int parent;
    int depth;
};

// What becomes of rows that the walk from the top does not reach.
enum class Unreached {
    Hidden, // left out (a subtree load)
    // Shown at the top: the row at which a loop of parents closes, and the
    // row of an orphan chain whose parent names no stored row. A row below
    // a parent that is stored but not among the rows (deleted, completed,
    // filtered out, above the protection level) stays out with it.
    LoopsAndOrphansAtTop,
};

// Which of the parent uids asked about name a stored row, of any state.
// Asked once, only about parents that are not among the rows; an empty
// uid is never asked about and names no row.
using StoredParents = std::function<QSet<QString>(const QStringList &parentUIDs)>;

// uids[i] and parents[i] are row i's uid and parent uid (a row with an
// empty uid has no children); roots are the rows of the top level in their
// order. Children follow their parent in row order. Unreached rows come
// after the walk from the roots, in row order, each with the rows below
// it. storedParents is needed for LoopsAndOrphansAtTop only.
QList<Placement> preorder(const QStringList &uids, const QStringList &parents, const QList<int> &roots,
                          Unreached unreached, const StoredParents &storedParents = {});

} // namespace RowForest
