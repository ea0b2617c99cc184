#pragma once

#include "OpenItemCounts.h"
#include "ProjectColumn.h"
#include "ProjectRowStyle.h"

#include <QAbstractItemModel>
#include <QModelIndexList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

#include <functional>

class ProjectTreeItem;

// The sidebar tree: the FOCUS lists, the projects, the contexts and the
// archive, each row with its ten texts (ProjectColumn) and, for projects,
// contexts and the Inbox, the number of open items at the model's
// protection level.
class ProjectModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    ProjectModel(const QSqlDatabase &database, const QString &selectedProjectUID,
                 const QString &flatFilter, int protectionLevel, QObject *parent = nullptr);
    // Counts::Later: the whole tree at level 0 with its rows' counts, the
    // Inbox's too, read as recountAllItemsInBackground reads them (a
    // database just opened: the window need not wait for them).
    enum class Counts { Now, Later };
    ProjectModel(const QSqlDatabase &database, Counts counts, QObject *parent = nullptr);
    ~ProjectModel() override;

    // Model interface.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Section reloads: the section's rows are read again at the current
    // protection level; projectListDidReload follows.
    void reloadProjects();
    void reloadContexts();
    // The same once the window's write queue holds nothing more: a section
    // read while later queued changes are on their way would show the
    // rows they took out again.
    void reloadOnceWritten(bool contexts);

    // Rows and columns by key.
    QModelIndex indexForUID(const QString &uid) const;
    static QString fieldNameForColumn(int column);
    static int columnForFieldName(const QString &fieldName);

    // Open-item counts.
    static QString getItemCountForProjectUID(const QString &uid, int protectionLevel);
    static QString getItemCountForContextUID(const QString &uid, int protectionLevel);
    void recountItemsForIndex(const QModelIndex &index);
    // Recounts the uid's row when it is a counted one: a project, a context
    // or the Inbox.
    void recountItemsForUID(const QString &uid);
    // The lists an item counts in: its project (or the Inbox) and every
    // context it is linked to, in whatever role, as the counts take them.
    QStringList countedListsOfItem(const QString &itemUID) const;
    // The same for several items, each list named once.
    QStringList countedListsOfItems(const QStringList &itemUIDs) const;
    // Recounts every project and context; the Inbox keeps its count until
    // recountItemsForIndex is called on it.
    void setProtectionLevel(int level);
    int protectionLevel() const { return m_protectionLevel; }

    // Lookups.
    // Whether the uid names a project the tree lists: stored, not deleted
    // and none of the fixed lists.
    static bool isListedProject(const QSqlDatabase &database, const QString &uid);
    bool isSameOrSuperProject(const QString &candidateUID, const QString &projectUID) const;
    bool isSameOrSuperContext(const QString &candidateUID, const QString &contextUID) const;
    QStringList getSubprojectsUIDListForProjectUID(const QString &projectUID) const;
    QStringList getSubcontextsUIDListForContextUID(const QString &contextUID) const;
    QStringList getTasksUIDListForProjectUID(const QString &projectUID) const;
    QString getProjectUIDForItemUID(const QString &itemUID) const;
    QString getContextListForProjectUID(const QString &projectUID, const QString &roleType) const;
    QModelIndexList getIndexListForInactiveProjects() const;
    QModelIndexList getIndexListForRunStatus(const ProjectTreeItem *item, int runStatus) const;
    QStringList getCompletedItemsUIDList() const;
    QStringList getTrashItemsUIDList() const;
    static QString escapeSQLQuotes(const QString &text);

    // Creating projects and contexts. The reference row decides the kind
    // and the parent: for a sibling the row above the index, for a child the
    // index's row (PROJECTS for an invalid index, with the given type). The
    // count and text arguments are not used. The new row is named as given
    // and announced with the insert notifications; nothing is created next
    // to or under a fixed list, a review list or a section that takes no
    // rows, and the result then says so (false, an empty uid).
    bool appendRowAsSibling(int count, const QModelIndex &index, const QString &name,
                            const QString &text, const QString &type);
    QString appendRowAsChild(int count, const QModelIndex &index, const QString &name,
                             const QString &text, const QString &type);
    bool tryAppendRowAsChild(int count, const QModelIndex &index, const QString &name,
                             const QString &text, const QString &type);

    // The model's writers on its own connection. The sync-log row is left
    // out for an empty uid.
    static QString createNewUID();
    bool addSyncLogEntry(const QString &changeType, const QString &tableName, const QString &uid);
    bool runCommand(const QString &statement, const QVariantList &values = {});

    // Edits: column 0 renames a project or context, columns 4 to 7 set a
    // project's category, flag, status and run status. Only project and
    // context rows take edits; every role writes.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Marks the one project or context at position deleted and takes its
    // row (with the rows below it) out of the tree; count must be 1.
    bool removeRows(int position, int count, const QModelIndex &parent = QModelIndex()) override;
    // Mark deleted on the connection, without touching any tree. Here and
    // in removeRows, false when no row changed or its sync-log row was not
    // written.
    static bool markProjectAsDeletedIn(const QSqlDatabase &db, const QString &uid);
    static bool markContextAsDeletedIn(const QSqlDatabase &db, const QString &uid);
    // Deletes every item and project link of the context; true when all
    // deletes and their sync-log rows succeeded.
    static bool removeContextAssignmentsIn(const QSqlDatabase &db, const QString &contextUID);
    // Files the dropped project (context) under the target row, or at the
    // top level for the PROJECTS (CONTEXTS) section row, and reloads that
    // section. Refused for the row itself, one of its descendants and a
    // target of another kind. The first two arguments are not used. Where
    // the write would wait for the file it goes to the window's write
    // queue, and the section is read again once it is in.
    bool setSuperUIDForProjectUID(const QModelIndex &target, const QString &text, const QString &projectUID,
                                  const QString &targetUID);
    bool setSuperUIDForContextUID(const QModelIndex &target, const QString &text, const QString &contextUID,
                                  const QString &targetUID);
    // The subtree to the debug stream, one "+" per level.
    void printModel(const ProjectTreeItem *item, int depth) const;
    // Takes the row out of the tree only; the database is not touched.
    bool removeRowFromView(int row, const QModelIndex &parent);

    // Items dropped on, or cleaned up from, the tree. A move to
    // "GLOBAL DELETED" trashes the item, to "GLOBAL COMPLETED" completes it
    // now, to any other uid files it there (undelete: also out of the Trash
    // and Completed). clearSuperUID makes a subtask a top-level item.
    // False when the update failed or no item has the uid.
    bool moveTLItemToTLProject(const QString &itemUID, const QString &targetUID, bool clearSuperUID,
                               bool undelete);
    // The same on any connection.
    static bool moveItem(const QSqlDatabase &db, const QString &itemUID, const QString &targetUID, bool clearSuperUID,
                         bool undelete);
    // Runs several changes (of this model or of an item model on the same
    // connection) as one transaction: kept when the work returns true,
    // otherwise rolled back whole.
    bool changeAtOnce(const std::function<bool()> &work);
    // Trashes every completed item, in one transaction.
    bool moveAllCompletedToTrash();
    static bool moveAllCompletedToTrashIn(const QSqlDatabase &db);
    // Removes every item of the Trash list, whatever its protection level,
    // with its context links, attachments and predecessor rows, in one
    // transaction; then compacts the database.
    bool emptyTrash();
    static bool emptyTrashIn(const QSqlDatabase &db);
    // beyondTrash: whether a list other than the Trash showed any of the
    // items or rows below them (a trashed row not flagged as deleted, an
    // item left whose parent went), set when the items are read.
    static bool emptyTrashAndTell(const QSqlDatabase &db, bool *beyondTrash);

public Q_SLOTS:
    void recountItemsForAllProjects();
    void recountItemsForAllContexts();
    // The Inbox, every project and every context, one grouped count per
    // kind.
    void recountAllItems();
    // The same counts read on a connection of their own on the thread pool
    // (an SQLite file: the counts read every open item, a second and more
    // on a large file whose pages another connection's write made stale)
    // and shown once back, unless this model's database was opened anew
    // or another one opened meanwhile. Elsewhere as recountAllItems.
    void recountAllItemsInBackground();

Q_SIGNALS:
    void projectListDidReload();
    // The database refused a new project or context.
    void newRowRefused();
    // A project's name or a context's subject is stored: lists that show
    // it by name read it again.
    void nameStored(const QString &uid);
    // A recount on the thread pool came back; shown: whether its counts
    // went to the rows (not when the database changed hands meanwhile, or
    // the rows were counted on the window's thread since it was asked for,
    // in which case it is asked for again).
    void backgroundCountsRead(bool shown);

protected:
    // The loaders append rows under a node without telling the views; they
    // run on nodes that no view sees yet (the new tree, or a section's
    // replacement rows before they are handed over).
    void setupModelDataFromDatabase(QSqlDatabase db, ProjectTreeItem *parent, const QString &superUID,
                                    const QString &selectedProjectUID, const QString &flatFilter,
                                    int protectionLevel);
    void setupModelDataForProjectsFromDatabase(QSqlDatabase db, ProjectTreeItem *parent,
                                               const QString &superUID,
                                               const QString &selectedProjectUID,
                                               const QString &flatFilter, int protectionLevel);
    void setupModelDataForContextsFromDatabase(QSqlDatabase db, ProjectTreeItem *parent,
                                               const QString &superUID,
                                               const QString &selectedProjectUID,
                                               const QString &flatFilter, int protectionLevel);

    // Recounts every project and context row below the item, and the Inbox
    // when it is below it.
    void recountItemsForTreeItem(ProjectTreeItem *item);
    // Whether recountAllItemsInBackground counts off this thread.
    bool countsInBackground() const;
    void build();
    // Puts the counts the function gives for each kind of row below the
    // item into its rows, telling the views of those that change.
    void showCounts(ProjectTreeItem *item,
                    const std::function<const OpenItemCounts &(OpenItemCounts::Kind)> &counts);

    ProjectTreeItem *itemForIndex(const QModelIndex &index) const;
    QModelIndex indexForItem(const ProjectTreeItem *item, int column = 0) const;
    ProjectTreeItem *rootItem() const { return m_rootItem; }
    ProjectTreeItem *projectsSectionItem() const { return m_projectsItem; }
    ProjectTreeItem *contextsSectionItem() const { return m_contextsItem; }
    QSqlDatabase database() const { return m_database; }

private:
    // Replaces a section's rows, with the removal and insertion told to
    // the views, and emits projectListDidReload.
    void replaceSectionRows(ProjectTreeItem *section, ProjectTreeItem *newRows);
    void reloadStaleSections();
    void takeBackgroundCounts(const QString &databaseKey, quint64 connectionsOpened, int protectionLevel,
                              quint64 countedBefore, const OpenItemCounts &projects,
                              const OpenItemCounts &contexts);
    bool isSameOrSuper(const QString &table, const QString &candidateUID, const QString &uid) const;
    QString createRow(const QModelIndex &index, bool sibling, const QString &name, const QString &type);
    bool setSuperUID(bool contexts, const QString &uid, const QString &targetUID);

    QSqlDatabase m_database;
    QString m_selectedProjectUID;
    QString m_flatFilter;
    int m_protectionLevel = 0;
    ProjectTreeItem *m_rootItem = nullptr;
    // The section rows the reloads and recounts start from.
    ProjectTreeItem *m_projectsItem = nullptr;
    ProjectTreeItem *m_contextsItem = nullptr;
    ProjectRowStyle m_style;
    // Sections to read again once the window's queue is empty.
    bool m_projectsStale = false;
    bool m_contextsStale = false;
    // Counts put into rows on the window's thread so far (a background
    // count asked for before one of them is older than it).
    quint64 m_countedOnThread = 0;
    // While the tree is built: its rows are counted in the background after.
    bool m_countsLater = false;
    bool m_backgroundCounting = false;
    bool m_countAgain = false;
};
