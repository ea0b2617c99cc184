/*
 * Holds a tree of items and offers it to Qt views, with the header labels kept in a root item that
 * no index stands for. Each index carries a pointer to its tree item, so the model interface goes
 * through itemForIndex and the items' parent links. Searches and listings share one pre-order
 * walk. When the write queue reports an item as written or refused, the model finds its row by UID
 * and reads it again, unless the write was its own or another is still queued.
 */
#include "ActionModel.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "Clock.h"
#include "ItemRowReader.h"
#include "Logging.h"
#include "UidSource.h"
#include "WindowWriteQueue.h"

#include <QSqlQuery>

#include <utility>

ActionModel::ActionModel(const QSqlDatabase &db, const QString &listUID, int mode,
                         const QString &searchText, const QDateTime &reviewFrom,
                         const QDateTime &reviewTo, int itemKindFilter, int completionFilter,
                         int taskStructureFilter, const QString &projectFilterUID,
                         const QString &contextFilterUID, int sortOrder, int protectionLevel,
                         QObject *parent)
    : QAbstractItemModel(parent),
      m_db(db),
      m_searchText(searchText),
      m_listUID(listUID),
      m_mode(mode),
      m_reviewFrom(reviewFrom),
      m_reviewTo(reviewTo),
      m_itemKindFilter(itemKindFilter),
      m_completionFilter(completionFilter),
      m_taskStructureFilter(taskStructureFilter),
      m_projectFilterUID(projectFilterUID),
      m_contextFilterUID(contextFilterUID),
      m_protectionLevel(protectionLevel),
      m_sortOrder(sortOrder)
{
    // The position in this array is the column number under which headerData finds the label, so a
    // label left out in the middle would shift all later ones.
    const QString labels[ItemColumn::Count] = {
        tr("Task"), tr("Type"), tr("UID"), QStringLiteral("tlprojects_uid"), tr("priority"),
        tr("start_dt"), tr("end_dt"), tr("completed_dt"), tr("flagged"), tr("category"),
        tr("task_type"), tr("task_owner"), tr("delegatedto"), tr("informonprogress"), tr("comment"),
        tr("review_dt"), tr("consulted"), tr("location"), tr("url"), tr("deleted_flag"),
        tr("repeat"), tr("duration"), tr("super_uid"), tr("protectionlevel"), tr("progresspercent"),
    };
    QList<QVariant> header;
    header.reserve(ItemColumn::Count);
    for (const QString &label : labels)
        header << label;
    m_rootItem = new ActionTreeItem(header);
    // The call takes no arguments, so the filters and the sort order have to be in the members
    // before it.
    reloadItems();
    // A change another list queued: this one may have read the row before
    // it was written.
    const auto writtenElsewhere = [this](const QString &uid) {
        // remove() answers true when the UID was marked and takes the mark away, so one mark skips
        // one signal. A UID still in m_queuedWrites is skipped too, and its row keeps what it
        // shows for now.
        if (m_selfWritten.remove(uid) || m_queuedWrites.contains(uid))
            return;
        const QModelIndex row = indexForUID(uid);
        if (row.isValid())
            rereadRow(row);
    };
    connect(WindowWriteQueue::notifier(), &WindowWriteQueue::written, this, writtenElsewhere);
    connect(WindowWriteQueue::notifier(), &WindowWriteQueue::refused, this, writtenElsewhere);
}

// Makes no root item, loads nothing and does not listen to the write queue, so there is a database
// to run statements on but no tree to show.
ActionModel::ActionModel(const QSqlDatabase &db, int sortOrder)
    : m_db(db), m_sortOrder(sortOrder)
{
}

ActionModel::~ActionModel()
{
    // The rows are the arena's: let go of without a look at each.
    releaseReplacedRows();
    // The order counts: the root drops its children first, so that deleting it does not reach
    // them, and the arena that owns them goes last.
    if (m_rootItem)
        m_rootItem->clearChildren();
    delete std::exchange(m_rootItem, nullptr);
    m_rows.reset();
}

// --- model interface ---

ActionTreeItem *ActionModel::itemForIndex(const QModelIndex &index) const
{
    // An invalid index stands for the root, as Qt passes one for the parent of top-level rows. The
    // callers below can therefore treat top-level rows and subtasks alike.
    if (index.isValid() && index.internalPointer())
        return static_cast<ActionTreeItem *>(index.internalPointer());
    return m_rootItem;
}

QModelIndex ActionModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex checks row and column against rowCount and columnCount and also turns down negative
    // values.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    ActionTreeItem *child = itemForIndex(parent)->child(row);
    // All columns of a row carry the same item pointer; just the column number in the index tells
    // the cells apart.
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ActionModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    ActionTreeItem *parentItem = itemForIndex(index)->parentItem();
    // The root must be answered with an invalid index, or views would take it for a row of its
    // own.
    if (!parentItem || parentItem == m_rootItem)
        return QModelIndex();
    // Parents are given in column 0, the one column under which rowCount reports children.
    return createIndex(parentItem->row(), 0, parentItem);
}

int ActionModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return itemForIndex(parent)->childCount();
}

int ActionModel::columnCount(const QModelIndex &parent) const
{
    return itemForIndex(parent)->columnCount();
}

QVariant ActionModel::data(const QModelIndex &index, int role) const
{
    // Has to come before the role check below, which would turn this role away. The answer is the
    // same for every column of the row, and an empty one means that the note is held in full.
    if (index.isValid() && role == NoteSizeRole) {
        const ActionTreeItem *item = itemForIndex(index);
        return item->noteIsShortened() ? QVariant(item->noteSize()) : QVariant();
    }
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return itemForIndex(index)->data(index.column());
}

QVariant ActionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_rootItem->data(section);
    return QVariant();
}

Qt::ItemFlags ActionModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

// --- columns, rows and statements ---

QString ActionModel::fieldNameForColumn(int column)
{
    return ItemColumn::fieldName(column);
}

int ActionModel::columnForFieldName(const QString &field)
{
    return ItemColumn::columnForFieldName(field);
}

QList<QVariant> ActionModel::readItemRow(const QSqlQuery &query)
{
    return ItemRowReader::readRow(query);
}

QString ActionModel::createNewUID()
{
    const QString uid = UidSource::next(UidSource::Milliseconds);
    qCDebug(lcModels) << "createNewUID:" << uid;
    return uid;
}

QString ActionModel::nowStored()
{
    return BWHelper::dateTimeToStoredString(Clock::nowUtc());
}

QString ActionModel::escapeSQLQuotes(QString text)
{
    return BWHelper::escapeSQLQuotes(text);
}

bool ActionModel::runCommand(const QString &statement, const QVariantList &values)
{
    // The values travel apart from the statement, so the log shows the statement without them.
    qCDebug(lcModels) << "void ActionModel::runCommand(QString sql): " << statement;
    QSqlQuery query(m_db);
    return BWDBHelper::exec(query, statement, values);
}

// --- the shown tree ---

namespace {

// Pre-order walk (an item, its subtasks, then its next sibling) until visit
// answers true. Iterative, so a very deep chain of subtasks cannot exhaust
// the stack; the tree is built from owned child lists, so it has no cycles.
template<typename Visit>
bool walkPreOrder(const ActionTreeItem *root, Visit &&visit)
{
    // Each entry holds an item and the row of its next child to visit. For a root with A and B,
    // where A has the subtask A1, the visits are A, A1, B; the root itself is not visited.
    QList<QPair<const ActionTreeItem *, int>> stack { { root, 0 } };
    while (!stack.isEmpty()) {
        auto &top = stack.last();
        if (top.second >= top.first->childCount()) {
            stack.removeLast();
            continue;
        }
        // The row is advanced before going down, so the walk resumes at the next sibling on the
        // way back. Row and child are copied out because the append below can invalidate top.
        const int row = top.second++;
        const ActionTreeItem *child = top.first->child(row);
        if (visit(child, row))
            return true;
        if (child->childCount() > 0)
            stack.append({ child, 0 });
    }
    return false;
}

// Lists each text once, in the order of its first appearance, and leaves out empty ones. The
// visitor answers false throughout so that the walk reaches the whole tree.
QStringList distinctColumnTexts(const ActionTreeItem *root, int column)
{
    QStringList out;
    QSet<QString> seen;
    walkPreOrder(root, [&](const ActionTreeItem *item, int) {
        const QString text = item->data(column).toString();
        if (!text.isEmpty() && !seen.contains(text)) {
            seen.insert(text);
            out << text;
        }
        return false;
    });
    return out;
}

} // namespace

// Walks the tree until the first match, so the cost grows with the number of items. The result
// lies in column 0 and is invalid when no item has the UID.
QModelIndex ActionModel::indexForUID(const QString &uid) const
{
    QModelIndex found;
    walkPreOrder(m_rootItem, [&](const ActionTreeItem *item, int row) {
        if (!item->holdsText(ItemColumn::Uid, uid))
            return false;
        found = createIndex(row, 0, const_cast<ActionTreeItem *>(item));
        return true;
    });
    return found;
}

// visit answers true to end the walk early.
void ActionModel::walkItems(const std::function<bool(const ActionTreeItem *)> &visit) const
{
    walkPreOrder(m_rootItem, [&visit](const ActionTreeItem *item, int) { return visit(item); });
}

QStringList ActionModel::getUIDList() const
{
    return distinctColumnTexts(m_rootItem, ItemColumn::Uid);
}

QStringList ActionModel::getProjectUIDList() const
{
    return distinctColumnTexts(m_rootItem, ItemColumn::ProjectUid);
}

void ActionModel::notifyRowChanged(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // One signal covers the row from column 0 to Duration, whichever column the caller's index is
    // in.
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ItemColumn::Duration));
}

// No row moves between the two signals; they make attached views lay out again. The main window
// also connects layoutChanged to a refresh of the item tree's current index.
void ActionModel::emitLayoutChange()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

// Despite the name, nothing is read from the database here.
void ActionModel::reload()
{
    emitLayoutChange();
}

// Empty when there is no such row, since data answers an invalid index with an empty value.
QString ActionModel::uidAt(int row, const QModelIndex &parent) const
{
    return data(index(row, ItemColumn::Uid, parent), Qt::DisplayRole).toString();
}

// Takes the row and its subtasks out of the shown tree and runs no statement on the database.
bool ActionModel::removeRowFromView(int row, const QModelIndex &parent)
{
    ActionTreeItem *parentItem = itemForIndex(parent);
    ActionTreeItem *child = parentItem->child(row);
    // The UID is logged before the removal, while the row can still be looked up.
    qCDebug(lcModels).nospace() << "ActionModel::removeRowFromView: delete id " << uidAt(row, parent)
                                << " from parent " << parent.row() << "/" << parent.column();
    // A row that is already gone counts as removed.
    if (!child)
        return true;
    // Views have to hear of the removal before the tree changes and again after it, or their
    // indexes would no longer match the rows.
    beginRemoveRows(parent, row, row);
    parentItem->removeChild(child);
    endRemoveRows();
    return true;
}

QString ActionModel::searchText() const
{
    return m_searchText;
}

void ActionModel::dumpTree() const
{
    qCDebug(lcModels) << "void ActionModel::dumpTree()";
}
