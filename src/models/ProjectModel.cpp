/*
 * Serves the sidebar tree to Qt's views from ProjectTreeItem nodes. build() makes the root from
 * the header texts, has the rows loaded below it and listens to the window's write queue. Each
 * index carries its node's pointer, and itemForIndex and indexForItem translate between the two
 * for the rest of the interface. reloadOnceWritten marks a section stale, and reloadStaleSections
 * reads it again once the queue is idle, either at once or on a later queue signal.
 */
#include "ProjectModel.h"

#include "BWHelper.h"
#include "BackgroundPools.h"
#include "ProjectTreeItem.h"
#include "WindowWriteQueue.h"

#include <utility>

namespace {

// Indexed by ProjectColumn::Column, so the order must follow that enum.
const char *const kFieldNames[ProjectColumn::ColumnCount] = {
    "name", "type", "uid", "COUNT", "category", "flagged", "status", "runstatus", "task_priority",
    "task_type",
};

} // namespace

ProjectModel::ProjectModel(const QSqlDatabase &database, const QString &selectedProjectUID,
                           const QString &flatFilter, int protectionLevel, QObject *parent)
    : QAbstractItemModel(parent),
      m_database(database),
      m_selectedProjectUID(selectedProjectUID),
      m_flatFilter(flatFilter),
      m_protectionLevel(protectionLevel)
{
    build();
}

ProjectModel::ProjectModel(const QSqlDatabase &database, Counts counts, QObject *parent)
    : QAbstractItemModel(parent),
      m_database(database),
      m_countsLater(counts == Counts::Later && countsInBackground())
{
    build();
    // The flag is cleared before the recount starts, so it holds only while build() runs.
    if (std::exchange(m_countsLater, false))
        recountAllItemsInBackground();
}

void ProjectModel::build()
{
    const QList<QVariant> header = {
        tr("Project"), tr("Type"),   tr("ID"),        tr("count"),         tr("category"),
        tr("flagged"), tr("status"), tr("runstatus"), tr("task_priority"), tr("task_type"),
    };
    // The root doubles as the header row: headerData and the top-level columnCount read from it.
    m_rootItem = new ProjectTreeItem(header);
    setupModelDataFromDatabase(m_database, m_rootItem, QString(), m_selectedProjectUID, m_flatFilter,
                               m_protectionLevel);
    connect(WindowWriteQueue::notifier(), &WindowWriteQueue::written, this, &ProjectModel::reloadStaleSections);
    // A refused write can also be the one that leaves the queue idle, so stale sections are
    // checked then too.
    connect(WindowWriteQueue::notifier(), &WindowWriteQueue::refused, this, &ProjectModel::reloadStaleSections);
}

void ProjectModel::reloadOnceWritten(bool contexts)
{
    (contexts ? m_contextsStale : m_projectsStale) = true;
    reloadStaleSections();
}

void ProjectModel::reloadStaleSections()
{
    // The flags stay set while writes are pending, and a later signal brings control back here.
    if (WindowWriteQueue::isBusy())
        return;
    // Clearing the flag first merges several requests into one reload and keeps a nested call from
    // repeating it.
    if (std::exchange(m_projectsStale, false))
        reloadProjects();
    if (std::exchange(m_contextsStale, false))
        reloadContexts();
}

ProjectModel::~ProjectModel()
{
    // The rows hold values only: freed on the thread pool, since the
    // sidebar of a large file took tens of ms to free at each switch of
    // the database.
    BackgroundPools::start(BackgroundPools::Frees, [root = std::exchange(m_rootItem, nullptr)] { delete root; });
}

ProjectTreeItem *ProjectModel::itemForIndex(const QModelIndex &index) const
{
    // The pointer is trusted as it stands, so the index must come from this model and its row must
    // still exist.
    if (index.isValid())
        return static_cast<ProjectTreeItem *>(index.internalPointer());
    return m_rootItem;
}

QModelIndex ProjectModel::indexForItem(const ProjectTreeItem *item, int column) const
{
    // The root has no index of its own; top-level rows therefore report an invalid parent, as Qt
    // expects.
    if (!item || item == m_rootItem)
        return QModelIndex();
    return createIndex(item->row(), column, const_cast<ProjectTreeItem *>(item));
}

QModelIndex ProjectModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    ProjectTreeItem *child = itemForIndex(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ProjectModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    return indexForItem(itemForIndex(index)->parentItem());
}

int ProjectModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, the usual convention for Qt tree models.
    if (parent.column() > 0)
        return 0;
    return itemForIndex(parent)->childCount();
}

int ProjectModel::columnCount(const QModelIndex &parent) const
{
    return itemForIndex(parent)->columnCount();
}

QVariant ProjectModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const ProjectTreeItem *item = itemForIndex(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item->data(index.column());
    case Qt::DecorationRole:
        return m_style.decoration(item);
    case Qt::FontRole:
        return m_style.font(item);
    case Qt::ForegroundRole:
        return m_style.foreground(item);
    case Qt::SizeHintRole:
        return m_style.sizeHint(item);
    default:
        return QVariant();
    }
}

QVariant ProjectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_rootItem->data(section);
    return QVariant();
}

Qt::ItemFlags ProjectModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QModelIndex ProjectModel::indexForUID(const QString &uid) const
{
    // Pre-order: the first row with the uid wins.
    QList<const ProjectTreeItem *> pending;
    // Children are pushed last to first because takeLast takes from the end. With top rows A and
    // B, and A1 and A2 under A, the visit runs A, A1, A2, B.
    for (int r = m_rootItem->childCount() - 1; r >= 0; --r)
        pending.append(m_rootItem->child(r));
    while (!pending.isEmpty()) {
        const ProjectTreeItem *item = pending.takeLast();
        if (item->text(ProjectColumn::Uid) == uid)
            return indexForItem(item);
        for (int r = item->childCount() - 1; r >= 0; --r)
            pending.append(item->child(r));
    }
    return QModelIndex();
}

QString ProjectModel::fieldNameForColumn(int column)
{
    // Valid columns are 0 to 9; -1 or 10 gives a null string instead of reading outside the array.
    if (column < 0 || column >= ProjectColumn::ColumnCount)
        return QString();
    return QString::fromLatin1(kFieldNames[column]);
}

int ProjectModel::columnForFieldName(const QString &fieldName)
{
    for (int c = 0; c < ProjectColumn::ColumnCount; ++c) {
        // The comparison is case-sensitive: "COUNT" gives 3, while "count" gives -1.
        if (fieldName == QLatin1String(kFieldNames[c]))
            return c;
    }
    return -1;
}

QString ProjectModel::escapeSQLQuotes(const QString &text)
{
    return BWHelper::escapeSQLQuotes(text);
}
