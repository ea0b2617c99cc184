/*
 * Decides whether a row may hang below a parent by following links held in memory. The first call
 * for a table loads its links and works out the heights; allows then walks up from the proposed
 * parent, and placed and removed carry changes into the same copy. The table is not read again, so
 * a write that goes unreported leaves later answers resting on old links.
 */
#include "SyncTreeGuard.h"

#include "BWDBHelper.h"

#include <QSqlQuery>
#include <QVarLengthArray>

bool SyncTreeGuard::isTreeTable(const QString &table)
{
    return table == QLatin1String("tlprojects") || table == QLatin1String("tlcontexts")
        || table == QLatin1String("tlitems");
}

// The pointer is good only until another table's tree is inserted, which may move the entries. A
// failed read caches nothing, so the next call tries again.
SyncTreeGuard::Tree *SyncTreeGuard::tree(const QString &table)
{
    auto it = m_trees.find(table);
    if (it != m_trees.end())
        return &it.value();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // The table name is one of the three above.
    if (!BWDBHelper::exec(query, QStringLiteral("select uid, super_uid from %1").arg(table)))
        return nullptr;
    Tree nodes;
    while (query.next()) {
        const QString uid = query.value(0).toString();
        if (!uid.isEmpty())
            nodes[uid].parent = query.value(1).toString();
    }
    // The keys are copied first because raiseHeights adds entries for parents that have no row of
    // their own, which would upset a loop over the hash itself.
    const QStringList uids = nodes.keys();
    for (const QString &uid : uids) {
        const Node &node = nodes[uid];
        // A row with a height was already passed by a walk from below, which went on to its
        // ancestors too.
        if (node.height == 0 && !node.parent.isEmpty())
            raiseHeights(nodes, node.parent, 1);
    }
    return &m_trees.insert(table, nodes).value();
}

void SyncTreeGuard::raiseHeights(Tree &nodes, QString from, int height)
{
    // Stored links may already hold loops: the walk ends where heights no
    // longer grow or past the deepest nest that counts.
    while (!from.isEmpty() && height <= kMaxDepth + 1) {
        Node &node = nodes[from];
        if (node.height >= height)
            return;
        node.height = height++;
        from = node.parent;
    }
}

bool SyncTreeGuard::allows(const QString &table, const QString &uid, const QString &parent, QString *reason)
{
    reason->clear();
    Tree *nodes = tree(table);
    if (!nodes)
        return false;
    const auto self = nodes->constFind(uid);
    // Comes before the walk so that a row already stored in a loop or too deep can still be
    // updated in place.
    if (self != nodes->constEnd() && self->parent == parent)
        return true; // no change of place
    if (parent.isEmpty())
        return true;
    QVarLengthArray<QString, kMaxDepth + 1> above;
    QString at = parent;
    while (!at.isEmpty()) {
        if (at == uid) {
            *reason = QStringLiteral("it would become its own ancestor");
            return false;
        }
        if (above.contains(at)) {
            *reason = QStringLiteral("its parent %1 lies in a loop").arg(parent);
            return false;
        }
        if (above.size() > kMaxDepth) {
            *reason = QStringLiteral("its parent %1 lies deeper than %2 levels").arg(parent).arg(kMaxDepth);
            return false;
        }
        above.append(at);
        const auto node = nodes->constFind(at);
        at = node == nodes->constEnd() ? QString() : node->parent;
    }
    // Levels above, the row itself, and what hangs below it: a parent on level 62 and a row of
    // height 1 give 62 + 1 + 1 = 64, still allowed; height 2 gives 65 and is refused.
    const int depth = int(above.size()) + 1 + (self == nodes->constEnd() ? 0 : self->height);
    if (depth > kMaxDepth) {
        *reason = QStringLiteral("it would nest %1 levels deep (at most %2)").arg(depth).arg(kMaxDepth);
        return false;
    }
    return true;
}

void SyncTreeGuard::placed(const QString &table, const QString &uid, const QString &parent)
{
    Tree *nodes = tree(table);
    if (!nodes || uid.isEmpty())
        return;
    Node &node = (*nodes)[uid];
    node.parent = parent;
    raiseHeights(*nodes, parent, node.height + 1);
}

void SyncTreeGuard::removed(const QString &table, const QString &uid)
{
    Tree *nodes = tree(table);
    // The entry stays because children may still name it; with its parent cleared, a walk upwards
    // ends there.
    if (nodes && nodes->contains(uid))
        (*nodes)[uid].parent.clear();
}
