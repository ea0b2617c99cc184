#include "ContextModel.h"

#include "BWDBHelper.h"
#include "ContextTreeItem.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "ModelSql.h"
#include "QueuedItemChanges.h"
#include "WindowWriteQueue.h"

#include <QPointer>
#include <QSqlQuery>

#include <functional>

namespace {

const QString kContexts = QStringLiteral("tlcontexts");
const QString kItemLinks = QStringLiteral("tlitemcontext");

// The item's one link to the context, in that type with that uid: an item
// is linked to a context once, so its other links to it (a plain one,
// another role, repeats a peer wrote) go, and the role picked takes their
// place.
bool linkItemOnceIn(const QSqlDatabase &db, const QString &itemUID, const QString &contextUID, const QString &type,
                    const QString &linkUID)
{
    DbTransaction unit(db);
    if (!unit.isActive())
        return false;
    QStringList others;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!BWDBHelper::exec(query, QStringLiteral("select uid from tlitemcontext where itemuid=? and contextuid=?"),
                          { itemUID, contextUID }))
        return false;
    while (query.next())
        others << query.value(0).toString();
    query.finish();
    others.removeDuplicates();
    for (const QString &other : std::as_const(others)) {
        if (!BWDBHelper::runWithSyncLog(
                db, QStringLiteral("delete from tlitemcontext where uid=? and itemuid=? and contextuid=?"),
                { other, itemUID, contextUID }, QStringLiteral("DELETE"), kItemLinks, other,
                BWDBHelper::SyncLogRule::WhenChanged))
            return false;
    }
    // A plain link keeps an empty text as its type, not NULL.
    return BWDBHelper::runWithSyncLog(
               db, QStringLiteral("insert into tlitemcontext (itemuid, contextuid, uid, type) values (?, ?, ?, ?)"),
               { itemUID, contextUID, linkUID, ModelSql::nonNull(type) }, QStringLiteral("INSERT"), kItemLinks,
               linkUID)
        && unit.commit();
}

} // namespace

bool ContextModel::switchSelectionOnItem(int numIndex)
{
    qCDebug(lcModels) << "void ContextModel::switchSelectionOnItem(int)" << numIndex;
    ContextTreeItem *item = rootItem->child(numIndex);
    // A list built for no item or project has nothing to link to.
    if (!item || _thisModelSelectedItemUID.isEmpty())
        return false;
    const QString contextUID = item->text(Uid);
    const QString link = item->text(LinkUid);
    const QString table = linkTable();
    // Table and column names come from the two fixed choices of linkTable.
    const QString owner = forProject ? QStringLiteral("projectuid") : QStringLiteral("itemuid");
    const QVariant ownerUID = ModelSql::nonNull(_thisModelSelectedItemUID);
    QString shownLink;
    std::function<bool(const QSqlDatabase &)> write;
    if (link.isEmpty() && !forProject) {
        // An item is linked to a context once: the role picked takes the
        // place of a link it has in another role or none.
        shownLink = createNewUID();
        write = [item = _thisModelSelectedItemUID, contextUID, type = contextType, shownLink](const QSqlDatabase &db) {
            return linkItemOnceIn(db, item, contextUID, type, shownLink);
        };
    } else if (link.isEmpty()) {
        shownLink = createNewUID();
        // A plain link keeps an empty text as its type, not NULL.
        const QVariantList values { ownerUID, contextUID, shownLink, ModelSql::nonNull(contextType) };
        write = [table, owner, values, shownLink](const QSqlDatabase &db) {
            return BWDBHelper::runWithSyncLog(
                db, QStringLiteral("insert into %1 (%2, contextuid, uid, type) values (?, ?, ?, ?)").arg(table, owner),
                values, QStringLiteral("INSERT"), table, shownLink);
        };
    } else {
        shownLink = QStringLiteral("");
        // Owner and context narrow the delete to this row even where an
        // older link uid was made twice.
        // A link removed elsewhere meanwhile is gone all the same, but only
        // a deleted row is logged.
        write = [table, owner, link, ownerUID, contextUID](const QSqlDatabase &db) {
            return BWDBHelper::runWithSyncLog(
                db, QStringLiteral("delete from %1 where uid=? and %2=? and contextuid=?").arg(table, owner),
                { link, ownerUID, contextUID }, QStringLiteral("DELETE"), table, link,
                BWDBHelper::SyncLogRule::WhenChanged);
        };
    }
    bool written = true;
    if (WindowWriteQueue::wouldWait(m_database)) {
        // Shown at once; a refusal shows the link as it was (the queue's
        // notifier tells the window). An item's link: the lists that show
        // the item and the contexts' counts follow once it is in.
        const QPointer<ContextModel> self(this);
        const QString item = forProject ? QString() : _thisModelSelectedItemUID;
        if (!item.isEmpty())
            QueuedItemChanges::posted();
        WindowWriteQueue::post(m_database, contextUID, [write](QSqlDatabase &db) { return write(db); },
                               QueuedItemChanges::notifier(), [self, contextUID, link, item](bool stored) {
                                   if (!stored && self)
                                       self->showLink(contextUID, link);
                                   if (!item.isEmpty())
                                       QueuedItemChanges::finished({ item }, QueuedItemChanges::Shown::Nothing, stored);
                               });
    } else {
        written = write(m_database);
    }
    if (written)
        item->setData(LinkUid, shownLink);
    const QModelIndex changed = index(numIndex, 0);
    emit dataChanged(changed, changed);
    return written;
}

void ContextModel::showLink(const QString &contextUID, const QString &link)
{
    for (int row = 0; row < rootItem->childCount(); ++row) {
        ContextTreeItem *item = rootItem->child(row);
        if (item->text(Uid) != contextUID)
            continue;
        item->setData(LinkUid, link);
        const QModelIndex changed = index(row, 0);
        emit dataChanged(changed, changed);
    }
}

void ContextModel::switchSelectionOnIndex(const QModelIndex &index)
{
    Q_UNUSED(index)
    qCDebug(lcModels) << "void ContextModel::switchSelectionOnIndex(const QModelIndex &index)";
}

bool ContextModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Q_UNUSED(role)
    if (!index.isValid() || index.model() != this)
        return false;
    ContextTreeItem *item = itemForIndex(index);
    const QString uid = item->text(Uid);
    const bool renamed = BWDBHelper::runWithSyncLog(
        m_database, QStringLiteral("update tlcontexts set subject=? where uid=?"),
        { ModelSql::nonNull(value.toString()), uid }, QStringLiteral("UPDATE"), kContexts, uid,
        BWDBHelper::SyncLogRule::RowRequired);
    // The subject is what every column edit stores, so the row shows it in
    // the subject column.
    if (renamed)
        item->setData(Subject, value);
    // Also after a failure, so that a view drops an edit it showed early.
    emit dataChanged(index.siblingAtColumn(Subject), index);
    return renamed;
}

bool ContextModel::removeRows(int row, int count, const QModelIndex &parent)
{
    ContextTreeItem *parentItem = itemForIndex(parent);
    ContextTreeItem *item = parentItem->child(row);
    if (count != 1 || !item)
        return false;
    const QString uid = item->text(Uid);
    if (!BWDBHelper::runWithSyncLog(m_database, QStringLiteral("update tlcontexts set deleted_flag=1 where uid=?"),
                                    { uid }, QStringLiteral("UPDATE"), kContexts, uid,
                                    BWDBHelper::SyncLogRule::RowRequired))
        return false;
    removeRowFromView(row, parent);
    return true;
}

bool ContextModel::removeRowFromView(int row, const QModelIndex &parent)
{
    ContextTreeItem *parentItem = itemForIndex(parent);
    ContextTreeItem *item = parentItem->child(row);
    if (!item)
        return false;
    beginRemoveRows(parent, row, row);
    parentItem->removeChild(item);
    endRemoveRows();
    delete item;
    return true;
}

QString ContextModel::insertContext(ContextTreeItem *parentItem, const QString &subject, const QString &superUID,
                                    int depth)
{
    const QString uid = createNewUID();
    const QVariantList values { uid, ModelSql::nonNull(subject),
                                superUID.isEmpty() ? ModelSql::nullText() : QVariant(superUID) };
    const auto write = [uid, values](const QSqlDatabase &db) {
        return BWDBHelper::runWithSyncLog(
            db, QStringLiteral("insert into tlcontexts (uid, subject, super_uid) values (?, ?, ?)"), values,
            QStringLiteral("INSERT"), kContexts, uid);
    };
    // While a write now would wait, written after what is queued (a link
    // to it asked for next comes after it); a refusal is told by the
    // queue's notifier, and no link is made to a context that is not there.
    if (WindowWriteQueue::wouldWait(m_database))
        WindowWriteQueue::post(m_database, uid, write, this, nullptr);
    else if (!write(m_database))
        return QString();
    // A new row has a depth and an empty link like a loaded one, so that it
    // can be shown and switched the same way.
    const int at = parentItem->childCount();
    beginInsertRows(indexForItem(parentItem), at, at);
    parentItem->appendChild(new ContextTreeItem({ subject, QStringLiteral(""), uid, depth, QStringLiteral("") },
                                                parentItem));
    endInsertRows();
    return uid;
}

QString ContextModel::appendRowAsChild(int position, const QModelIndex &parent, const QString &subject)
{
    Q_UNUSED(position)
    if (!parent.isValid() || parent.model() != this)
        return insertContext(rootItem, subject, QString(), 0);
    ContextTreeItem *parentItem = itemForIndex(parent);
    return insertContext(parentItem, subject, parentItem->text(Uid), parentItem->data(Level).toInt() + 1);
}

QString ContextModel::appendRowAsSibling(int position, const QModelIndex &index, const QString &subject)
{
    Q_UNUSED(position)
    if (!index.isValid() || index.model() != this)
        return insertContext(rootItem, subject, QString(), 0);
    const ContextTreeItem *item = itemForIndex(index);
    // The flat list does not keep parents: the stored row has it.
    const QStringList parents = ModelSql::texts(
        m_database, QStringLiteral("select super_uid from tlcontexts where uid=?"), { item->text(Uid) });
    QString superUID = parents.isEmpty() ? QString() : parents.first();
    if (superUID == QLatin1String("0"))
        superUID.clear();
    return insertContext(item->parentItem(), subject, superUID, item->data(Level).toInt());
}
