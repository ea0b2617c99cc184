/*
 * Fills the Count column of the tree, for one row, a section or the whole tree. Recounts of many
 * rows load grouped counts for each kind and pass them to showCounts, which walks the tree and
 * changes just the cells whose text differs. The same can be done by a background job that reads
 * through its own connection and hands the result to takeBackgroundCounts. The shared
 * m_countedOnThread goes up whenever counts are read on the model's side, and so tells a late
 * background result that it has been overtaken.
 */
#include "ProjectModel.h"

#include "BackgroundJob.h"
#include "ClonedConnection.h"
#include "ConnectionSettings.h"
#include "DatabaseChangeMark.h"
#include "Logging.h"
#include "ModelSql.h"
#include "OpenItemCounts.h"
#include "ProjectTreeItem.h"
#include "SqliteConnection.h"

#include <QPointer>

#include <optional>

QString ProjectModel::getItemCountForProjectUID(const QString &uid, int protectionLevel)
{
    return OpenItemCounts::forProject(uid, protectionLevel);
}

QString ProjectModel::getItemCountForContextUID(const QString &uid, int protectionLevel)
{
    return OpenItemCounts::forContext(uid, protectionLevel);
}

// Counts this one row and none below it. The index must belong to this model, as only its validity
// is checked.
void ProjectModel::recountItemsForIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    ProjectTreeItem *item = itemForIndex(index);
    const QString uid = item->text(ProjectColumn::Uid);
    // Raised so that a background count already under way is taken as older and does not overwrite
    // the number set here.
    ++m_countedOnThread;
    // Every row that is not a context counts as a project, skeleton rows too.
    item->setData(ProjectColumn::Count, item->text(ProjectColumn::Type) == ProjectNodeType::Context
                                            ? getItemCountForContextUID(uid, m_protectionLevel)
                                            : getItemCountForProjectUID(uid, m_protectionLevel));
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ProjectColumn::ColumnCount - 1));
}

// An unknown uid gives an invalid index, whose type reads as empty text, so nothing is counted.
void ProjectModel::recountItemsForUID(const QString &uid)
{
    const QModelIndex index = indexForUID(uid);
    const QString type = index.siblingAtColumn(ProjectColumn::Type).data().toString();
    // The rows showCounts counts, and no other: a fixed list shows no badge.
    if (type == ProjectNodeType::Project || type == ProjectNodeType::Context
        || (type == ProjectNodeType::FixedList && uid == ProjectTreeUid::Inbox))
        recountItemsForIndex(index);
}

// Names the rows whose badges depend on this item as it is stored at the moment of the call. An
// item in project P with links to contexts A and B gives P, A and B. Around a move, the lists
// before and after differ, so both have to be asked for.
QStringList ProjectModel::countedListsOfItem(const QString &itemUID) const
{
    QStringList lists = ModelSql::texts(m_database, QStringLiteral("select tlprojects_uid from tlitems where uid=?"),
                                        { itemUID });
    // A context counts the item whatever the link's role (OpenItemCounts).
    lists += ModelSql::texts(m_database, QStringLiteral("select contextuid from tlitemcontext where itemuid=?"),
                             { itemUID });
    lists.removeDuplicates();
    return lists;
}

// Runs two statements per item. Removing duplicates at the end spares recounts: ten items of one
// project give that project once.
QStringList ProjectModel::countedListsOfItems(const QStringList &itemUIDs) const
{
    QStringList lists;
    for (const QString &uid : itemUIDs)
        lists += countedListsOfItem(uid);
    lists.removeDuplicates();
    return lists;
}

void ProjectModel::recountItemsForAllProjects()
{
    recountItemsForTreeItem(m_projectsItem);
}

void ProjectModel::recountItemsForAllContexts()
{
    recountItemsForTreeItem(m_contextsItem);
}

// Starting at the root also reaches the Inbox, which sits under neither the projects nor the
// contexts section.
void ProjectModel::recountAllItems()
{
    recountItemsForTreeItem(m_rootItem);
}

// The level is set first because the recounts read it. A background count begun at the old level
// is then found to be stale and is run again.
void ProjectModel::setProtectionLevel(int level)
{
    m_protectionLevel = level;
    recountItemsForAllProjects();
    recountItemsForAllContexts();
}

bool ProjectModel::countsInBackground() const
{
    // A database in memory is this connection's alone; a server counts
    // quickly enough.
    return m_database.driverName() == QLatin1String("QSQLITE") && SqliteConnection::reachableFromElsewhere(m_database);
}

// Requests made while a count runs are merged: three of them set the same flag and lead to one
// further count, not three.
void ProjectModel::recountAllItemsInBackground()
{
    if (!countsInBackground()) {
        recountAllItems();
        return;
    }
    // One at a time: the one under way is followed by another.
    if (m_backgroundCounting) {
        m_countAgain = true;
        return;
    }
    m_backgroundCounting = true;
    // Everything the job needs is copied here. A Qt SQL connection may be used only in the thread
    // that created it, so the job gets the settings to open its own and does not touch m_database.
    const ConnectionSettings settings = ConnectionSettings::of(m_database);
    const QString key = settings.databaseKey();
    const quint64 opened = DatabaseChangeMark::connectionsOpened();
    const int level = m_protectionLevel;
    // A snapshot to compare with when the result arrives; any count made in between makes the two
    // differ.
    const quint64 countedBefore = m_countedOnThread;
    const QPointer<ProjectModel> self(this);
    BackgroundJob::start(BackgroundPools::Counts, this, [=](const std::atomic<bool> &) -> BackgroundJob::Outcome {
        OpenItemCounts projects;
        OpenItemCounts contexts;
        {
            // The inner scope closes the cloned connection before the result is handed over.
            ClonedConnection connection(settings, QStringLiteral("COUNTS"));
            if (connection.isOpen()) {
                SqliteConnection::useForBackgroundReader(connection.database());
                projects = OpenItemCounts::load(OpenItemCounts::Projects, level, connection.database());
                contexts = OpenItemCounts::load(OpenItemCounts::Contexts, level, connection.database());
            } else {
                qCWarning(lcModels) << "the sidebar's counts cannot be read:" << connection.error();
            }
        }
        // Returned even if the connection did not open, because takeBackgroundCounts has to run
        // for m_backgroundCounting to be cleared. The QPointer covers a model destroyed while the
        // job was reading.
        return [=] {
            if (self)
                self->takeBackgroundCounts(key, opened, level, countedBefore, projects, contexts);
        };
    });
}

void ProjectModel::takeBackgroundCounts(const QString &databaseKey, quint64 connectionsOpened, int protectionLevel,
                                        quint64 countedBefore, const OpenItemCounts &projects,
                                        const OpenItemCounts &contexts)
{
    // Cleared before anything else: the early return needs it too, and with the flag still set the
    // new request further down would merely set m_countAgain.
    m_backgroundCounting = false;
    // Counts of a database this model no longer shows (a switch, a reset)
    // are dropped: the model that shows the new one counts it.
    if (connectionsOpened != DatabaseChangeMark::connectionsOpened() || !m_database.isOpen()
        || ConnectionSettings::of(m_database).databaseKey() != databaseKey) {
        emit backgroundCountsRead(false);
        return;
    }
    // Rows counted here since, or at another level: these are older.
    const bool stale = countedBefore != m_countedOnThread || protectionLevel != m_protectionLevel;
    // If countedBefore was 7 and the counter is now 8, something was counted here while the job
    // was reading, and showing the result could put back an older number. Both kinds must be
    // valid, so the tree does not mix new counts with old ones.
    const bool shown = !stale && projects.isValid() && contexts.isValid();
    if (shown) {
        showCounts(m_rootItem, [&](OpenItemCounts::Kind kind) -> const OpenItemCounts & {
            return kind == OpenItemCounts::Contexts ? contexts : projects;
        });
    }
    // Asked for again meanwhile: what changed since is counted too.
    if (std::exchange(m_countAgain, false) || stale)
        recountAllItemsInBackground();
    // Tells whether this result was shown. When it is false because of staleness, another count
    // has already been requested.
    emit backgroundCountsRead(shown);
}

void ProjectModel::recountItemsForTreeItem(ProjectTreeItem *item)
{
    ++m_countedOnThread;
    // One grouped statement per kind, run only when a row of that kind is met.
    std::optional<OpenItemCounts> projectCounts;
    std::optional<OpenItemCounts> contextCounts;
    // Both optionals outlive the walk, so showCounts can use the references it gets without
    // copying the counts.
    showCounts(item, [&](OpenItemCounts::Kind kind) -> const OpenItemCounts & {
        std::optional<OpenItemCounts> &counts = kind == OpenItemCounts::Contexts ? contextCounts : projectCounts;
        if (!counts)
            counts = OpenItemCounts::load(kind, m_protectionLevel);
        return *counts;
    });
}

// Walks everything below the item but does not count the item itself. The callback decides where
// counts come from, so foreground and background results are shown by the same code.
void ProjectModel::showCounts(ProjectTreeItem *item,
                              const std::function<const OpenItemCounts &(OpenItemCounts::Kind)> &countsOf)
{
    QList<ProjectTreeItem *> pending { item };
    while (!pending.isEmpty()) {
        ProjectTreeItem *parent = pending.takeLast();
        int firstChanged = -1;
        int lastChanged = -1;
        for (int r = 0; r < parent->childCount(); ++r) {
            ProjectTreeItem *child = parent->child(r);
            const QString type = child->text(ProjectColumn::Type);
            const QString uid = child->text(ProjectColumn::Uid);
            // Stays null for sections and for fixed lists other than the Inbox, whose Count cell
            // is then left alone.
            const OpenItemCounts *counts = nullptr;
            if (type == ProjectNodeType::Context)
                counts = &countsOf(OpenItemCounts::Contexts);
            else if (type == ProjectNodeType::Project || uid == ProjectTreeUid::Inbox)
                // The Inbox is counted as a project: its items name it.
                counts = &countsOf(OpenItemCounts::Projects);
            if (counts) {
                const QString count = counts->countFor(uid);
                if (child->text(ProjectColumn::Count) != count) {
                    child->setData(ProjectColumn::Count, count);
                    if (firstChanged < 0)
                        firstChanged = r;
                    lastChanged = r;
                }
            }
            if (child->childCount() > 0)
                pending.append(child);
        }
        // One signal per parent, since dataChanged takes a range of rows under a single parent. If
        // children 1 and 4 changed, it covers rows 1 to 4, including the unchanged 2 and 3.
        if (firstChanged >= 0) {
            const QModelIndex parentIndex = indexForItem(parent);
            emit dataChanged(index(firstChanged, 0, parentIndex),
                             index(lastChanged, ProjectColumn::ColumnCount - 1, parentIndex));
        }
    }
}
