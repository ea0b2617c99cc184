/*
 * Creates new items, both in the tlitems table and as rows of the tree on show. Values are settled
 * first, from the arguments and the project's defaults, and put into one insert, which goes with
 * the item's contexts through runOrKeep. That either writes at once or leaves the write to a
 * queue, so success can mean accepted and not yet stored. A tree row is added after the write was
 * accepted, under the parent that the given index leads to. Work handed to runOrKeep therefore
 * holds copies of its values and uses the connection it is passed, not the model's own.
 */
#include "ActionModel.h"

#include "BWDBHelper.h"
#include "DbTransaction.h"
#include "ItemRowReader.h"

#include <QSqlQuery>


namespace {

// The change type and table name handed to the sync log with each insert; the SQL texts below
// spell the table name out themselves.
const QString kInsert = QStringLiteral("INSERT");
const QString kItems = QStringLiteral("tlitems");

// A one-character project default as the number the item column holds.
QVariant defaultValue(const QString &text)
{
    // Text that is no number gives 0, so the column gets a number in any case. A kind chosen by
    // the caller also comes through here as text: "12" becomes 12.
    return text.toInt();
}

// For the columns uid and name this gives "insert into tlitems (uid, name) values (?, ?)". Names
// go into the SQL as they are, so they must be constants of the code; values are bound by
// position.
QString insertStatement(const QStringList &columns)
{
    return QStringLiteral("insert into tlitems (%1) values (%2)")
        .arg(columns.join(QStringLiteral(", ")),
             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

// The insert of a new item: the columns (names from the code) with their
// values, the creation time, and the review date when there is one.
ItemListStatement itemInsert(const QList<QPair<QString, QVariant>> &columns, const QString &reviewDate = QString())
{
    // Both lists must grow in step, as the n-th value is bound to the n-th name.
    QStringList names;
    QVariantList values;
    for (const auto &column : columns) {
        names << column.first;
        values << column.second;
    }
    names << QStringLiteral("created_dt");
    values << ActionModel::nowStored();
    // Without a review date the column is left out of the insert altogether, so it takes the
    // table's default and not an empty text.
    if (!reviewDate.isEmpty()) {
        names << QStringLiteral("review_dt");
        values << reviewDate;
    }
    // Only the SQL and its values are used for an insert; the statement's two other texts stay
    // empty.
    return { insertStatement(names), values, QString(), QString() };
}

// A text column's value: never NULL.
QVariant text(const QString &value)
{
    // Qt binds a null QString as NULL, so it is swapped for a text that is empty but not null.
    return value.isNull() ? QString::fromLatin1("") : value;
}

// NULL for an empty text.
QVariant nullIfEmpty(const QString &value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

// The tree row of a new item: the given columns, every other one empty.
ItemRow newTreeRow(std::initializer_list<std::pair<int, QString>> columns)
{
    // Values are looked up by column number, so the list needs an entry for every column before
    // single ones are set.
    ItemRow row;
    row.values = QList<QVariant>(ItemColumn::Count, QVariant(QString()));
    for (const auto &column : columns)
        row.values[column.first] = column.second;
    return row;
}

// The columns a copy takes from its template, in the item select's order
// ("uid, name, type, tlprojects_uid, ..."); every one but the progress.
QStringList copiedFields()
{
    // The outer loop runs over select positions and the inner one finds the column at each, so the
    // names come out in select order whatever the column numbers are. Positions from
    // ProgressPercent on are left out.
    QStringList fields;
    for (int position = 0; position < ItemColumn::ProgressPercent; ++position) {
        for (int column = 0; column < ItemColumn::Count; ++column) {
            if (ItemColumn::selectPosition(column) == position)
                fields << ItemColumn::fieldName(column);
        }
    }
    return fields;
}

} // namespace

QString ActionModel::getTaskTypeForProjectUID(const QString &projectUID) const
{
    const QString value = lastValueText(QStringLiteral("select task_type from tlprojects where uid=?"), { projectUID });
    // Anything not exactly one character long counts as no default: "2" stays "2", while an empty
    // text or "10" gives "0". The two methods below keep the same rule.
    return value.size() == 1 ? value : QStringLiteral("0");
}

QString ActionModel::getTaskPriorityForProjectUID(const QString &projectUID) const
{
    const QString value =
        lastValueText(QStringLiteral("select task_priority from tlprojects where uid=?"), { projectUID });
    return value.size() == 1 ? value : QStringLiteral("0");
}

QString ActionModel::getProtectionLevelForProjectUID(const QString &projectUID) const
{
    const QString value =
        lastValueText(QStringLiteral("select protectionlevel from tlprojects where uid=?"), { projectUID });
    return value.size() == 1 ? value : QStringLiteral("0");
}

// Links the project's contexts to the item, each with its link type, in the order of the project's
// own links. A project without contexts is a success. The first failing link ends the work; taking
// back the links before it is up to the caller's transaction, as in insertNewItem.
bool ActionModel::addProjectContextsIn(const QSqlDatabase &db, const QString &projectUID, const QString &itemUID)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!BWDBHelper::exec(query, QStringLiteral("select contextuid, type from tlprojectcontext where projectuid=? "
                                                "order by id"),
                          { projectUID }))
        return false;
    // The links are read to the end and the query is closed before the first write, so no select
    // is open on the connection while addContextIn works.
    QList<QPair<QString, QString>> links;
    while (query.next())
        links.append({ query.value(0).toString(), query.value(1).toString() });
    query.finish();
    for (const auto &link : std::as_const(links)) {
        if (!addContextIn(db, link.first, itemUID, link.second))
            return false;
    }
    return true;
}

bool ActionModel::addProjectContextsToItem(const QString &projectUID, const QString &itemUID)
{
    if (!runOrKeep(itemUID, [projectUID, itemUID](const QSqlDatabase &db) {
            return addProjectContextsIn(db, projectUID, itemUID);
        }))
        return false;
    // The cached painting data may lack the new links. If the write was queued, postItemUnit drops
    // the entry again once the queue is done.
    m_paintCache.forget(itemUID);
    return true;
}

// Copies the links of one type; a null type and a stored NULL both count as the empty type. Links
// whose context no longer exists are skipped. The template's links are read at once, even when the
// writes are kept for the queue, and a failure leaves the links already added to the caller's
// unit.
bool ActionModel::copyContextsFromTemplate(const QString &templateUID, const QString &itemUID, const QString &type)
{
    // In the order they were linked: sorting by subject would read every
    // subject whole, and a context's name may be many MB.
    const QStringList contexts = columnTexts(
        QStringLiteral("select ic.contextuid from tlitemcontext ic where ic.itemuid=? and coalesce(ic.type, '') = ? "
                       "and exists (select 1 from tlcontexts cs where cs.uid = ic.contextuid) order by ic.id"),
        { templateUID, type.isNull() ? QString::fromLatin1("") : type });
    for (const QString &contextUID : contexts) {
        if (!addContextToItem(contextUID, itemUID, type))
            return false;
    }
    return true;
}

// The root has no index of its own: the invalid one stands for the top level, which is also what
// beginInsertRows expects there.
QModelIndex ActionModel::indexForItem(ActionTreeItem *item) const
{
    if (!item || item == m_rootItem)
        return QModelIndex();
    return createIndex(item->row(), 0, item);
}

// Finds where a sibling of the index goes. For a row below item A the result is A, with A's uid in
// superUID; for a top-level row or an invalid index it is the root, with superUID empty. superUID
// must not be null.
ActionTreeItem *ActionModel::receivingParent(const QModelIndex &index, QString *superUID) const
{
    superUID->clear();
    if (!index.isValid() || !parent(index).isValid())
        return m_rootItem;
    ActionTreeItem *owner = itemForIndex(index)->parentItem();
    *superUID = owner->data(ItemColumn::Uid).toString();
    return owner;
}

void ActionModel::appendTreeRow(ActionTreeItem *parentItem, ItemRow values)
{
    // The new row goes last: with three children it becomes row 3. The views must be told this
    // position before the child is added.
    const int row = parentItem->childCount();
    beginInsertRows(indexForItem(parentItem), row, row);
    // The item is created in the list's arena and lives no longer than that, so no pointer to it
    // may be kept across a reload.
    parentItem->appendChild(ActionTreeItem::create(*m_rows, std::move(values), parentItem));
    endInsertRows();
}

bool ActionModel::insertNewItem(const ItemListStatement &insert, const QString &uid, const QString &url,
                                const QString &projectUID)
{
    // A link that cannot be attached (a file that cannot be read) is no
    // reason to refuse the item.
    Write attach;
    if (!url.isEmpty() && !attachmentWrite(url, uid, &attach))
        attach = nullptr;
    // Everything is captured by value, since the write may run after this method has returned.
    return runOrKeep(uid, [insert, uid, attach, projectUID](const QSqlDatabase &db) {
        DbTransaction unit(db);
        // Item, sync-log entry and contexts form one unit: each early return leaves without the
        // commit.
        if (!unit.isActive() || !BWDBHelper::runWithSyncLog(db, insert.sql, insert.values, kInsert, kItems, uid))
            return false;
        // The result is not looked at, in keeping with the rule above that a failed attachment
        // does not refuse the item.
        if (attach)
            attach(db);
        // The commit is reached only when every context was linked.
        return addProjectContextsIn(db, projectUID, uid) && unit.commit();
    });
}

// Adds an item beside the index and returns its uid, or a null text when the write was refused. An
// empty projectUID means the list on show, and a negative kind means the project's default type.
// With addToTree false only the database is written and the tree stays as it is.
QString ActionModel::appendRowAsSibling(int /*row*/, const QModelIndex &index, int kind, const QString &name,
                                        const QString &url, const QString &reviewDate, const QString &projectUID,
                                        bool addToTree)
{
    const QString project = projectUID.isEmpty() ? m_listUID : projectUID;
    QString superUID;
    ActionTreeItem *parentItem = receivingParent(index, &superUID);
    const QString type = kind < 0 ? getTaskTypeForProjectUID(project) : QString::number(kind);
    const QString priority = getTaskPriorityForProjectUID(project);
    const QString level = getProtectionLevelForProjectUID(project);
    const QString uid = createNewUID();

    const ItemListStatement insert = itemInsert({ { QStringLiteral("uid"), uid },
                                                  { QStringLiteral("tlprojects_uid"), project },
                                                  { QStringLiteral("name"), text(name) },
                                                  { QStringLiteral("super_uid"), nullIfEmpty(superUID) },
                                                  { QStringLiteral("task_type"), defaultValue(type) },
                                                  { QStringLiteral("priority"), defaultValue(priority) },
                                                  { QStringLiteral("protectionlevel"), defaultValue(level) },
                                                  { QStringLiteral("url"), text(url) } },
                                                reviewDate);
    if (!insertNewItem(insert, uid, url, project))
        return QString();

    if (addToTree) {
        appendTreeRow(parentItem, newTreeRow({ { ItemColumn::Name, name },
                                               { ItemColumn::Uid, uid },
                                               { ItemColumn::ProjectUid, project },
                                               { ItemColumn::Priority, priority },
                                               { ItemColumn::TaskType, type },
                                               { ItemColumn::ReviewDt, reviewDate },
                                               { ItemColumn::ProtectionLevel, level } }));
    }
    return uid;
}

// Adds an untitled item below the index, or at the top level when the index is invalid.
bool ActionModel::appendRowAsChild(int /*row*/, const QModelIndex &index)
{
    ActionTreeItem *parentItem = index.isValid() ? itemForIndex(index) : m_rootItem;
    const QString superUID = index.isValid() ? parentItem->data(ItemColumn::Uid).toString() : QString();
    // A subtask belongs to its parent's project: filed under a review list
    // or a context, it would never show anywhere.
    QString project = index.isValid() ? parentItem->data(ItemColumn::ProjectUid).toString() : QString();
    if (project.isEmpty())
        project = m_listUID;
    const QString type = getTaskTypeForProjectUID(project);
    const QString priority = getTaskPriorityForProjectUID(project);
    const QString uid = createNewUID();
    const QString name = QStringLiteral("untitled");

    const ItemListStatement insert =
        itemInsert({ { QStringLiteral("uid"), uid },
                     { QStringLiteral("tlprojects_uid"), project },
                     { QStringLiteral("name"), name },
                     { QStringLiteral("super_uid"), nullIfEmpty(superUID) },
                     { QStringLiteral("task_type"), defaultValue(type) },
                     { QStringLiteral("priority"), defaultValue(priority) },
                     { QStringLiteral("protectionlevel"), defaultValue(getProtectionLevelForProjectUID(project)) } });
    if (!insertNewItem(insert, uid, QString(), project))
        return false;

    appendTreeRow(parentItem, newTreeRow({ { ItemColumn::Name, name },
                                           { ItemColumn::Uid, uid },
                                           { ItemColumn::ProjectUid, project },
                                           { ItemColumn::Priority, priority },
                                           { ItemColumn::TaskType, type } }));
    // The parent row may now show that it has subtasks.
    const QModelIndex parentIndex = indexForItem(parentItem);
    // A new top-level item has the root as its parent, which has no index and so no row to
    // repaint.
    if (parentIndex.isValid())
        notifyRowChanged(parentIndex);
    emitLayoutChange();
    return true;
}

// Files an item straight into a collection, with no parent and no tree row; a list showing that
// collection does not get the item from here. Returns the uid, or a null text when the write was
// refused.
QString ActionModel::appendRowToCollection(const QString &collectionUID, const QString &tag, const QString &url,
                                           const QString &nextReview)
{
    const QString uid = createNewUID();
    const ItemListStatement insert = itemInsert(
        { { QStringLiteral("uid"), uid },
          { QStringLiteral("tlprojects_uid"), collectionUID },
          { QStringLiteral("name"), text(tag) },
          { QStringLiteral("url"), text(url) },
          { QStringLiteral("task_type"), defaultValue(getTaskTypeForProjectUID(collectionUID)) },
          { QStringLiteral("priority"), defaultValue(getTaskPriorityForProjectUID(collectionUID)) },
          { QStringLiteral("protectionlevel"), defaultValue(getProtectionLevelForProjectUID(collectionUID)) } },
        nextReview);
    if (!insertNewItem(insert, uid, url, collectionUID))
        return QString();
    return uid;
}

bool ActionModel::appendRowAsSiblingUsingTemplate(int /*row*/, const QModelIndex &index, const QString &templateUID)
{
    if (templateUID.isEmpty())
        return false;
    // The row as a list holds it (a long note only begun), from the list
    // when it shows the template: the database copies the values itself,
    // so that a note or title of many MB never passes through the window.
    ItemRow row;
    // Values are appended in column order, so the position in the list is the column number, as
    // the assignments by column below need.
    if (const QModelIndex shown = indexForUID(templateUID); shown.isValid()) {
        const ActionTreeItem *item = itemForIndex(shown);
        for (int column = 0; column < ItemColumn::Count; ++column)
            row.values << item->data(column);
        // The row may hold just the beginning of a note, so the full size has to be carried over
        // separately.
        row.noteSize = item->noteSize();
    } else {
        const QList<ItemRow> found = ItemRowReader::readAll(
            m_db,
            QStringLiteral("select ") + ItemColumn::selectList(QString(), ItemColumn::shownNote(m_db))
                + QStringLiteral(" from tlitems where uid=?"),
            { templateUID });
        if (found.isEmpty())
            return false;
        row = found.first();
    }
    const QString uid = createNewUID();
    // The tree row must bear the copy's uid; the rest still comes from the template.
    row.values[ItemColumn::Uid] = uid;
    // Every copied value as stored; an empty one as NULL (the cast keeps
    // the comparison valid for every column type on PostgreSQL). What is
    // not copied starts empty (the progress takes the column's default).
    const QStringList fields = copiedFields();
    for (int column = 0; column < ItemColumn::Count; ++column) {
        if (!fields.contains(ItemColumn::fieldName(column)))
            row.values[column] = QString();
    }
    QStringList copied;
    for (const QString &field : fields) {
        // The uid is bound as a new value, every other field is read from the template's row: name
        // becomes "case when cast(name as text) = '' then null else name end".
        copied << (field == QLatin1String("uid")
                       ? QStringLiteral("?")
                       : QStringLiteral("case when cast(%1 as text) = '' then null else %1 end").arg(field));
    }
    const QString statement = QStringLiteral("insert into tlitems (%1, created_dt) select %2, ? from tlitems where uid=?")
                                  .arg(fields.join(QStringLiteral(", ")), copied.join(QStringLiteral(", ")));
    // In the order of the question marks: the uid within the copied fields, then created_dt, then
    // the template in the where clause.
    const QVariantList values { uid, nowStored(), templateUID };
    // A copy of a note or title of many MB is written in the window's
    // queue, as is anything while a write now would wait there.
    const bool large = rowsWriteLater({ templateUID });
    // The copy with its contexts, or nothing.
    return addAtOnce(
        [&] {
            // The outer work runs before addAtOnce returns and may capture by reference; this
            // inner write may be kept for the queue and needs copies. An insert from a select adds
            // no row, and reports no error, when the template has gone, hence the RowRequired
            // rule.
            if (!runOrKeep(uid, [statement, values, uid](const QSqlDatabase &db) {
                    return BWDBHelper::runWithSyncLog(db, statement, values, kInsert, kItems, uid,
                                                      BWDBHelper::SyncLogRule::RowRequired);
                }))
                return false;
            // Each link type is copied on its own, the untyped links first, so that the copy's
            // links keep the template's types.
            for (const QString &type : { QStringLiteral(""), QStringLiteral("R"), QStringLiteral("A"),
                                         QStringLiteral("C"), QStringLiteral("I") }) {
                if (!copyContextsFromTemplate(templateUID, uid, type))
                    return false;
            }
            QString superUID;
            // The tree row comes last, so a failed insert or context link adds no row to the list.
            appendTreeRow(receivingParent(index, &superUID), row);
            return true;
        },
        large);
}
