/*
 * Creates projects and contexts next to or below a given row, and holds small helpers for new
 * uids, sync log entries and plain statements. The append methods all lead to createRow, which
 * derives the kind and the parent from the given row, stores the new row and then inserts it into
 * the tree under the same uid. If the connection is busy the write is queued and the row is shown
 * ahead of it, to be taken out again by a section reload if the write is refused.
 */
#include "ProjectModel.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "Logging.h"
#include "ModelSql.h"
#include "ProjectTreeItem.h"
#include "WindowWriteQueue.h"

#include <QSqlQuery>

// Returns the new uid, or an empty text when no row was made. The requested type counts only when
// the index is invalid or of another model; otherwise the reference row decides. With a queued
// write the uid is returned before the row is stored.
QString ProjectModel::createRow(const QModelIndex &index, bool sibling, const QString &name,
                                const QString &requestedType)
{
    QString type = ProjectNodeType::Project;
    QString superUID;
    ProjectTreeItem *reference = nullptr;
    if (!index.isValid() || index.model() != this) {
        type = requestedType;
    } else {
        ProjectTreeItem *row = itemForIndex(index);
        reference = sibling ? row->parentItem() : row;
        if (!reference)
            reference = m_rootItem;
        // The root holds the header texts: its type is no node letter.
        superUID = reference->text(ProjectColumn::Uid);
        type = reference->text(ProjectColumn::Type);
        if (superUID.length() > 6) {
            if (sibling && superUID == ProjectTreeUid::FocusSection) {
                const QString own = index.data(Qt::EditRole).toString();
                if (own == ProjectTreeUid::ProjectsSection)
                    type = ProjectNodeType::Project;
                else if (own == ProjectTreeUid::ContextsSection)
                    type = ProjectNodeType::Context;
            } else if (superUID == ProjectTreeUid::ProjectsSection) {
                type = ProjectNodeType::Project;
            } else if (superUID == ProjectTreeUid::ContextsSection) {
                type = ProjectNodeType::Context;
            }
            // A uid with this prefix is not stored as a parent. Cleared here, it becomes NULL in
            // the insert and the new row is shown under the section of its kind.
            if (superUID.startsWith(QLatin1String("INTERNAL")))
                superUID.clear();
        }
    }

    const bool isProject = type == ProjectNodeType::Project;
    // A fixed list as reference ends here, before a uid is made or anything is written.
    if (!isProject && type != ProjectNodeType::Context) {
        qCDebug(lcModels) << "No project or context can be created here; reference type" << type;
        return QString();
    }
    // A top-level row goes under the section of its kind, a nested one
    // under its parent's row.
    ProjectTreeItem *parentItem = reference;
    if (superUID.isEmpty())
        parentItem = isProject ? m_projectsItem : m_contextsItem;

    const QString uid = createNewUID();
    const QString table = isProject ? QStringLiteral("tlprojects") : QStringLiteral("tlcontexts");
    const QString statement = isProject
        ? QStringLiteral("insert into tlprojects (uid, name, super_uid) values (?, ?, ?)")
        : QStringLiteral("insert into tlcontexts (uid, subject, super_uid) values (?, ?, ?)");
    // NULL and not empty text: when contexts are loaded, an empty super_uid is not taken as top
    // level.
    const QVariant superValue = superUID.isEmpty() ? ModelSql::nullText() : QVariant(superUID);
    // The uid is made beforehand and copied in, so the stored row, its log entry and the tree item
    // agree even when the write runs later.
    const auto write = [statement, uid, name, superValue, table](const QSqlDatabase &db) {
        return BWDBHelper::runWithSyncLog(db, statement, { uid, ModelSql::nonNull(name), superValue },
                                          QStringLiteral("INSERT"), table, uid);
    };
    if (WindowWriteQueue::wouldWait(m_database)) {
        // Shown at once and written after what is queued; a refusal shows
        // the stored tree again (the queue's notifier tells the window).
        WindowWriteQueue::post(m_database, uid, write, this, [this, isProject](bool written) {
            // The row is already in the tree by now. After a refusal the reload drops it, as the
            // table does not hold it.
            if (written)
                return;
            if (isProject)
                reloadProjects();
            else
                reloadContexts();
        });
    } else if (!write(m_database)) {
        // Sent on the direct path alone, where no row has been shown yet.
        Q_EMIT newRowRefused();
        return QString();
    }

    const QString zero = QStringLiteral("0");
    // The values follow the column order: name, type, uid, count, then six settings. The count can
    // be zero without a query, as no item can name a uid that was just made.
    auto *node = new ProjectTreeItem({ name, type, uid, zero, zero, zero, zero, zero, zero, zero }, parentItem);
    // The row goes last whatever its name: below 3 children it becomes row 3. The next load of the
    // section puts it in its sorted place.
    const int at = parentItem->childCount();
    beginInsertRows(indexForItem(parentItem), at, at);
    parentItem->appendChild(node);
    endInsertRows();
    return uid;
}

// Adds one row whatever the count says. True means the row is shown, though its write may still be
// queued.
bool ProjectModel::appendRowAsSibling(int count, const QModelIndex &index, const QString &name,
                                      const QString &text, const QString &type)
{
    Q_UNUSED(count)
    Q_UNUSED(text)
    return !createRow(index, true, name, type).isEmpty();
}

QString ProjectModel::appendRowAsChild(int count, const QModelIndex &index, const QString &name,
                                       const QString &text, const QString &type)
{
    Q_UNUSED(count)
    Q_UNUSED(text)
    return createRow(index, false, name, type);
}

bool ProjectModel::tryAppendRowAsChild(int count, const QModelIndex &index, const QString &name,
                                       const QString &text, const QString &type)
{
    return !appendRowAsChild(count, index, name, text, type).isEmpty();
}

QString ProjectModel::createNewUID()
{
    const QString uid = BWHelper::createNewUID();
    qCDebug(lcModels) << "createNewUID:" << uid;
    return uid;
}

// Writes the log entry and nothing else. An empty uid is refused, since the entry would name no
// row.
bool ProjectModel::addSyncLogEntry(const QString &changeType, const QString &tableName, const QString &uid)
{
    if (uid.isEmpty())
        return false;
    return BWDBHelper::writeSyncLog(changeType, tableName, uid, m_database);
}

// Leaves no sync log entry, so a change that has to be logged needs addSyncLogEntry as well.
bool ProjectModel::runCommand(const QString &statement, const QVariantList &values)
{
    QSqlQuery q(m_database);
    return BWDBHelper::exec(q, statement, values);
}
