/*
 * Answers questions about projects, contexts and items in two ways. The searches up and down the
 * hierarchy follow stored links with one query per step, so they find rows whether or not the tree
 * holds them. The run status search walks the rows held under m_rootItem instead, so it finds only
 * those. The other lookups are single statements on the database.
 */
#include "ProjectModel.h"

#include "BWDBHelper.h"
#include "ModelSql.h"
#include "ProjectTreeItem.h"

#include <QSet>
#include <QSqlQuery>

namespace {

// The uids that the statement lists for a uid, then, for each of them in
// turn, the uids it lists for that one (pre-order). Empty uids and uids met
// before are skipped, so a cycle in stored data ends and an empty uid does
// not stand for the top level.
QStringList walkDown(QSqlDatabase db, const QString &childStatement, const QString &rootUID)
{
    QStringList out;
    QSet<QString> seen { rootUID };
    struct Level
    {
        QStringList uids;
        int next = 0;
    };
    QList<Level> stack { { ModelSql::texts(db, childStatement, { rootUID }) } };
    while (!stack.isEmpty()) {
        // Appending or removing a level may move the elements and leave this reference dangling,
        // so next is advanced before the append below and level is not used after it.
        Level &level = stack.last();
        if (level.next >= level.uids.size()) {
            stack.removeLast();
            continue;
        }
        const QString uid = level.uids.at(level.next++);
        if (uid.isEmpty() || seen.contains(uid))
            continue;
        seen.insert(uid);
        out << uid;
        // The new level goes on top and is finished before the one beneath goes on: if A lists B
        // and C, and B lists D, the result for A is B, D, C.
        stack.append({ ModelSql::texts(db, childStatement, { uid }) });
    }
    return out;
}

} // namespace

bool ProjectModel::isSameOrSuper(const QString &table, const QString &candidateUID, const QString &uid) const
{
    if (candidateUID == uid)
        return true;
    // The table name comes from the two callers below, never from data.
    const QString statement = QStringLiteral("select super_uid from %1 where uid=?").arg(table);
    QSet<QString> seen { uid };
    QString current = uid;
    for (;;) {
        QSqlQuery q(m_database);
        // A failed query ends the climb just as a uid without a row does, so false does not prove
        // that the candidate is no ancestor.
        if (!BWDBHelper::exec(q, statement, { current }) || !q.next())
            return false;
        const QString parent = q.value(0).toString();
        if (parent == candidateUID)
            return true;
        // If A and B name each other as parent, a climb from A adds B, meets A again and stops
        // here.
        if (parent.isEmpty() || seen.contains(parent))
            return false;
        seen.insert(parent);
        current = parent;
    }
}

bool ProjectModel::isSameOrSuperProject(const QString &candidateUID, const QString &projectUID) const
{
    return isSameOrSuper(QStringLiteral("tlprojects"), candidateUID, projectUID);
}

bool ProjectModel::isSameOrSuperContext(const QString &candidateUID, const QString &contextUID) const
{
    return isSameOrSuper(QStringLiteral("tlcontexts"), candidateUID, contextUID);
}

QStringList ProjectModel::getSubprojectsUIDListForProjectUID(const QString &projectUID) const
{
    return walkDown(m_database, QStringLiteral("select uid from tlprojects where super_uid=?"), projectUID);
}

QStringList ProjectModel::getSubcontextsUIDListForContextUID(const QString &contextUID) const
{
    return walkDown(m_database, QStringLiteral("select uid from tlcontexts where super_uid=?"), contextUID);
}

QStringList ProjectModel::getTasksUIDListForProjectUID(const QString &projectUID) const
{
    // Items filed under an item's uid count as that item's own items.
    return walkDown(m_database, QStringLiteral("select uid from tlitems where tlprojects_uid=?"), projectUID);
}

QString ProjectModel::getProjectUIDForItemUID(const QString &itemUID) const
{
    const QStringList found =
        ModelSql::texts(m_database, QStringLiteral("select tlprojects_uid from tlitems where uid=?"), { itemUID });
    // If several rows carry the uid, the last one read wins.
    return found.isEmpty() ? QString() : found.last();
}

QString ProjectModel::getContextListForProjectUID(const QString &projectUID, const QString &roleType) const
{
    QString statement = QStringLiteral(
        "select cs.subject from tlcontexts cs, tlprojectcontext ic where cs.uid = ic.contextuid and ");
    QVariantList values;
    // In SQL, = does not match null, so an empty role needs a test of its own to find links whose
    // type is empty or null.
    if (roleType.isEmpty()) {
        statement += QStringLiteral("(ic.type = '' or ic.type is null)");
    } else {
        statement += QStringLiteral("ic.type = ?");
        values << roleType;
    }
    statement += QStringLiteral(" and ic.projectuid=? order by cs.subject");
    // Values bind by position, so the role has to go in before the project, as its placeholder
    // does.
    values << projectUID;
    return ModelSql::texts(m_database, statement, values).join(QStringLiteral(", "));
}

QModelIndexList ProjectModel::getIndexListForInactiveProjects() const
{
    QModelIndexList out;
    // Each status gets a full walk of its own, so the result is grouped by status and is in tree
    // order only within a group.
    for (int runStatus = 1; runStatus <= 3; ++runStatus)
        out += getIndexListForRunStatus(m_rootItem, runStatus);
    return out;
}

QModelIndexList ProjectModel::getIndexListForRunStatus(const ProjectTreeItem *item, int runStatus) const
{
    // Pre-order with a stack of its own: a chain of any depth fits.
    QModelIndexList out;
    QList<const ProjectTreeItem *> pending;
    const auto pushChildren = [&pending](const ProjectTreeItem *parent) {
        // Pushed last to first because takeLast() takes from the end: children 0, 1, 2 go in as 2,
        // 1, 0 and come out as 0, 1, 2.
        for (int r = parent->childCount() - 1; r >= 0; --r)
            pending.append(parent->child(r));
    };
    pushChildren(item);
    while (!pending.isEmpty()) {
        const ProjectTreeItem *row = pending.takeLast();
        if (row->text(ProjectColumn::RunStatus).toInt() == runStatus)
            out << indexForItem(row);
        pushChildren(row);
    }
    return out;
}

QStringList ProjectModel::getCompletedItemsUIDList() const
{
    return ModelSql::texts(m_database, QStringLiteral("select uid from tlitems where completed_dt is not null "
                                                  "and (deleted_flag=0 or deleted_flag is null)"));
}

QStringList ProjectModel::getTrashItemsUIDList() const
{
    // An item with deleted_flag=1 that still names some other super_uid is not listed.
    return ModelSql::texts(m_database, QStringLiteral("select uid from tlitems where super_uid='GLOBAL DELETED' "
                                                  "or (deleted_flag=1 and super_uid is null)"));
}
