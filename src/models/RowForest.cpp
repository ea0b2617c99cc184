#include "RowForest.h"

#include <QHash>

namespace {

struct Walk
{
    const QStringList &uids;
    QHash<QString, QList<int>> childrenOf;
    QList<bool> placed;
    QList<RowForest::Placement> out;

    // Places the row at the top and every unplaced row below it, depth
    // first, with an explicit stack.
    void placeFrom(int root, int parent, int depth)
    {
        struct Frame
        {
            const QList<int> *children;
            int next;
            int placement;
        };
        placed[root] = true;
        out.append({ root, parent, depth });
        QList<Frame> stack;
        const auto push = [&](int placement) {
            // An empty uid is no parent: it is what a top-level row names.
            const QString &uid = uids.at(out.at(placement).row);
            const auto children = uid.isEmpty() ? childrenOf.constEnd() : childrenOf.constFind(uid);
            if (children != childrenOf.constEnd())
                stack.append({ &children.value(), 0, placement });
        };
        push(int(out.size()) - 1);
        while (!stack.isEmpty()) {
            Frame &frame = stack.last();
            if (frame.next >= frame.children->size()) {
                stack.removeLast();
                continue;
            }
            const int row = frame.children->at(frame.next++);
            if (placed.at(row))
                continue;
            placed[row] = true;
            const RowForest::Placement &above = out.at(frame.placement);
            out.append({ row, above.row, above.depth + 1 });
            push(int(out.size()) - 1);
        }
    }
};

} // namespace

QList<RowForest::Placement> RowForest::preorder(const QStringList &uids, const QStringList &parents,
                                                const QList<int> &roots, Unreached unreached,
                                                const StoredParents &storedParents)
{
    const int count = int(uids.size());
    Walk walk { uids, {}, QList<bool>(count, false), {} };
    walk.out.reserve(count);
    QHash<QString, int> rowOf;
    for (int i = 0; i < count; ++i) {
        walk.childrenOf[parents.at(i)].append(i);
        if (!uids.at(i).isEmpty() && !rowOf.contains(uids.at(i)))
            rowOf.insert(uids.at(i), i);
    }
    for (int root : roots) {
        if (!walk.placed.at(root))
            walk.placeFrom(root, -1, 0);
    }
    if (unreached == Unreached::Hidden)
        return walk.out;

    // Parents the rows do not hold are asked about once, all together.
    QStringList absent;
    QSet<QString> seenAbsent;
    for (int row = 0; row < count; ++row) {
        const QString &parent = parents.at(row);
        if (!walk.placed.at(row) && !parent.isEmpty() && !rowOf.contains(parent) && !seenAbsent.contains(parent)) {
            seenAbsent.insert(parent);
            absent << parent;
        }
    }
    // Without an answer every absent parent counts as stored: nothing is
    // shown that might be meant to stay out.
    const bool known = bool(storedParents);
    const QSet<QString> stored = known && !absent.isEmpty() ? storedParents(absent) : QSet<QString>();
    const auto namesNoRow = [&](const QString &parent) {
        return parent.isEmpty() || (known && !stored.contains(parent));
    };

    // Each unplaced row's parent chain is followed up once: to a loop, whose
    // row met twice goes to the top; to a parent that names no stored row,
    // below which the chain goes to the top; or to a parent that is stored
    // but not among the rows, which leaves the whole chain out.
    QList<int> seenInWalk(count, -1);
    QList<bool> dead(count, false);
    for (int start = 0; start < count; ++start) {
        if (walk.placed.at(start) || dead.at(start))
            continue;
        QList<int> chain;
        int row = start;
        int top = -1;
        while (true) {
            seenInWalk[row] = start;
            chain.append(row);
            const auto up = rowOf.constFind(parents.at(row));
            if (up == rowOf.constEnd()) {
                if (namesNoRow(parents.at(row)))
                    top = row;
                break;
            }
            if (walk.placed.at(up.value()) || dead.at(up.value()))
                break;
            if (seenInWalk.at(up.value()) == start) {
                top = up.value();
                break;
            }
            row = up.value();
        }
        if (top >= 0) {
            walk.placeFrom(top, -1, 0);
        } else {
            for (int r : std::as_const(chain))
                dead[r] = true;
        }
    }
    return walk.out;
}
