#pragma once

#include "ActionTreeItem.h"
#include "ItemColumn.h"
#include "ItemListRequest.h"
#include "ItemPaintCache.h"
#include "QueuedItemChanges.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class QSqlQuery;

// What an item list shows: a project or review list, the items linked to a
// context, or a dashboard tile (at most five items).
enum ActionModelMode { ActionModelListMode = 0, ActionModelContextMode = 1, ActionModelTileMode = 2 };

// An item list statement with the values bound to its placeholders.
// A sorted list of item rows also carries the same list split in two, both
// with the same values: the row ids alone in list order (keySql), and the
// id followed by the item columns unsorted (dataSql). SQLite sorts the
// narrow rows several times faster than whole item rows.
struct ItemListStatement
{
    QString sql;
    QVariantList values;
    QString keySql;
    QString dataSql;
};

// The items of one list (a project with its subtasks, a context, a review
// list, a search, a dashboard tile) as a tree of 25-column rows. A new model
// is built for every list, filter and sort order shown; every change of an
// item goes through it and leaves a sync-log row.
class ActionModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    ActionModel(const QSqlDatabase &db, const QString &listUID, int mode, const QString &searchText,
                const QDateTime &reviewFrom, const QDateTime &reviewTo, int itemKindFilter,
                int completionFilter, int taskStructureFilter, const QString &projectFilterUID,
                const QString &contextFilterUID, int sortOrder, int protectionLevel,
                QObject *parent = nullptr);
    ~ActionModel() override;

    // Reads the rows a model of request would read, on a connection of its
    // own off this thread, and lets them go; then calls done on receiver's
    // thread (not once receiver is gone). A file just opened is not in the
    // system's cache: the list's own read on this thread then finds its
    // pages there. Where nothing else reaches the database (in memory, on
    // a server), done comes from the event loop at once.
    static void readAhead(const QSqlDatabase &db, const ItemListRequest &request, QObject *receiver,
                          std::function<void()> done);

    // data() of any column of a row whose note is held shortened: the
    // stored note's size in bytes (UTF-8), which the database tells without
    // reading the note; invalid for a row holding its whole note.
    static constexpr int NoteSizeRole = Qt::UserRole + 1;

    // --- model interface (ActionModel.cpp; setData and removeRows in ActionModelChanges.cpp) ---
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // --- columns, rows and statements (ActionModel.cpp) ---
    static QString fieldNameForColumn(int column);
    static int columnForFieldName(const QString &field);
    // The 25 column values of the row the query stands on, read by result
    // position from the item select ("uid, name, type, ..."). NULL and
    // missing positions read as empty texts.
    static QList<QVariant> readItemRow(const QSqlQuery &query);

    static QString createNewUID();
    static QString escapeSQLQuotes(QString text);
    // The clock's current moment as a stored date-time text.
    static QString nowStored();
    // Runs one statement with bound values on the model's connection.
    bool runCommand(const QString &statement, const QVariantList &values = QVariantList());

    // --- the shown tree (ActionModel.cpp) ---
    QModelIndex indexForUID(const QString &uid) const;
    QStringList getUIDList() const;
    QStringList getProjectUIDList() const;
    void notifyRowChanged(const QModelIndex &index);
    // Makes the views lay the rows out again; reads nothing.
    void reload();
    // Takes a row out of the tree without touching the database.
    bool removeRowFromView(int row, const QModelIndex &parent);
    QString searchText() const;
    // The list read; empty when none is (a new file before its first list).
    QString listUID() const { return m_listUID; }
    void dumpTree() const;

    // --- the list statement (ActionModelQuery.cpp) ---
    ItemListStatement buildListSQL(bool countOnly, const QString &parentUID, const QString &listUID,
                                   int mode, const QString &searchText, const QDateTime &reviewFrom,
                                   const QDateTime &reviewTo, int itemKindFilter, int completionFilter,
                                   int taskStructureFilter, const QString &projectFilterUID,
                                   const QString &contextFilterUID, int protectionLevel) const;

    // --- loading and counts (ActionModelLoading.cpp) ---
    // Reads the list again; tells of it first (aboutToReadAgain). A re-read
    // asked for from the event loop (rereadRow) is then no longer needed.
    void reloadItems();
    // Open items the list holds at protection level 0, without project or
    // context filter; a next-steps range adds each repeating item with an
    // occurrence in it once. The trailing three arguments are not read.
    int getItemCountForListUID(const QString &parentUID, const QString &listUID, int mode, int reserved,
                               const QString &searchText, const QDateTime &reviewFrom,
                               const QDateTime &reviewTo, int itemKindFilter, int unused1 = 1,
                               const QString &unused2 = QString(), const QString &unused3 = QString());
    // The next-steps count of each range, each as getItemCountForListUID
    // gives it for that range in mode 0 without search, from one grouped
    // count and one read of the repeating items for all of them. On SQLite
    // the last counts are given again while nothing was written since
    // (DatabaseChangeMark).
    struct ReviewRange
    {
        QDateTime from;
        QDateTime to;
    };
    QList<int> getNextStepsCountsForRanges(const QList<ReviewRange> &ranges) const;
    // The same counts read on a connection of their own on the thread pool
    // (a file just opened: they read its repeating items, and every item
    // while their index is still being added) and handed to done on the
    // receiver's thread, with whether the database is still the one that
    // was open when they were asked for; given again as above while nothing
    // was written since. False, with nothing started, where no other
    // connection reaches the data (a database in memory) and on a server,
    // which counts them at once.
    bool countNextStepsInBackground(const QList<ReviewRange> &ranges, QObject *receiver,
                                    const std::function<void(const QList<int> &counts, bool sameDatabase)> &done) const;
    // Writes one sync-log row on the model's connection; an empty uid writes
    // none. False when the row was not written.
    bool addSyncLogEntry(const QString &changeType, const QString &tableName, const QString &uid);

    // The names of lists and contexts the rows show are read again (one
    // was renamed).
    void forgetPaintValues() { m_paintCache.reset(); }
    // The links and attachments of uid's row are read again (another model
    // changed them).
    void forgetPaintValuesOf(const QString &uid) { m_paintCache.forget(uid); }

    // --- changing items (ActionModelChanges.cpp) ---
    // Each change is stored with its sync-log row or not at all; false when
    // the database refused it or the item is no longer stored (a sync
    // deleted it). A refused setData reads the row again (rereadRow), so
    // that it shows what is stored.
    // The changes by uid below (and the new parent and review date) go
    // through writeItems: those it leaves to the window's write queue
    // return true at once.
    //
    // Into the Trash and out (ActionModelTrash.cpp).
    // An item already deleted needs nothing.
    bool checkAndMarkAsDeleted(const QString &uid);
    // The items of uids in the Trash, all of them or none.
    bool markAsDeleted(const QStringList &uids);
    // The same on any connection at the moment now (nowStored), as one unit.
    static bool markAsDeletedIn(const QSqlDatabase &db, const QStringList &uids, const QString &now);
    // False also when no such item is stored.
    bool undeleteItem(const QString &uid);
    // The same on any connection, run as it is.
    static bool undeleteIn(const QSqlDatabase &db, const QString &uid);
    // An item already completed needs nothing.
    bool checkAndMarkAsCompleted(const QString &uid);
    // False also when no such item is stored.
    bool uncompleteItem(const QString &uid);
    static bool uncompleteIn(const QSqlDatabase &db, const QString &uid);
    // Replaces the row's values by the stored ones and announces the row;
    // false when it cannot be read. When the item is no longer stored the
    // whole list is read again, without it, once control is back in the
    // event loop: the caller (a view committing its editor) still holds
    // the row's index.
    bool rereadRow(const QModelIndex &index);
    // Whether setData on that row shows the change at once and writes it
    // in the window's write queue (WindowWriteQueue) instead of waiting:
    // on an SQLite file, outside a unit of work, while the queue holds
    // writes, while a background writer is open, or when the row holds a
    // note of kRowRewriteWaitBytes or more or a title of as many characters
    // (SQLite rewrites the whole row for any change of it). Once a row's
    // last queued change is done, a refusal reads it again; the queue's
    // notifier tells the window (WindowWriteQueue::refused).
    bool writesLater(const QModelIndex &index) const;
    static constexpr qint64 kRowRewriteWaitBytes = 4 * 1024 * 1024;
    // Whether a change of these items is written in the window's write
    // queue (see writesLater; items not in the list by their stored sizes).
    bool rowsWriteLater(const QStringList &uids) const;
    enum class ItemWrite { Refused, Stored, Queued };
    // Runs work, a unit of its own, on the model's connection; or, when
    // rowsWriteLater(uids), in the window's write queue, and
    // QueuedItemChanges tells when it is in (rowsTakenOut: this list has
    // taken the items' rows out already; of many items, none are named and
    // the lists are read again whole); afterwards runs first then, with
    // whether it was written.
    ItemWrite writeItems(const QStringList &uids, bool rowsTakenOut,
                         const std::function<bool(const QSqlDatabase &)> &work,
                         const std::function<void(bool written)> &afterwards = {});
    // The same for work that puts the items in the Trash: until it is in,
    // every list read leaves them out (QueuedItemChanges::isBeingDeleted).
    ItemWrite writeDeletion(const QStringList &uids, bool rowsTakenOut,
                            const std::function<bool(const QSqlDatabase &)> &work,
                            const std::function<void(bool written)> &afterwards = {});
    // The same for a change of any number of items at once (the Trash
    // commands): on an SQLite file outside a unit of work always in the
    // queue, so that the window never waits for it.
    // trashOnly, asked once the work is in, says whether no list but the
    // Trash shows what it changed (QueuedItemChanges::Shown::TrashOnly).
    ItemWrite writeManyItems(const std::function<bool(const QSqlDatabase &)> &work,
                             const std::function<void(bool written)> &afterwards = {},
                             const std::function<bool()> &trashOnly = {});
    // A conditional change of one stored item with its sync-log row when it
    // changed the row: true also when the item needed nothing, false when
    // the database refused it or the item is not stored.
    static bool changeStoredItem(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                                 const QString &uid);
    // Runs several changes of the model as one: all of them are stored or
    // none. When the work fails after it changed the tree, the list is read
    // again, so that it shows what is stored.
    bool changeAtOnce(const std::function<bool()> &work);
    // The same for work that adds items and ties them to their lists, and
    // only writes through insertNewItem (the append functions),
    // addAttachment, addContextToItem and setData. Where changeAtOnce would
    // wait for the file (writes in the window's write queue, a background
    // writer open, on SQLite) the list shows the new rows at once, and the
    // unit's writes run in order in the queue as one transaction;
    // QueuedItemChanges tells when they are in.
    // large: the unit writes a value of kRowRewriteWaitBytes or more, and
    // goes to the queue on SQLite whether or not a write now would wait.
    bool addAtOnce(const std::function<bool()> &work, bool large = false);
    // Whether uid may become a subtask of superUID: not of itself nor of
    // one of its own subtasks (empty superUID: the top level).
    bool mayBeParentOf(const QString &superUID, const QString &uid) const;
    // Makes uid a subtask of superUID (top level for an empty one). Refuses
    // the item itself or one of its descendants as the new parent.
    bool setSuperUIDForUID(const QString &superUID, const QString &uid);
    bool setSuperUIDForUID(const QModelIndex &superIndex, const QString &uid);
    bool setReviewDateForUID(const QDateTime &nextReview, const QString &uid);
    static bool setReviewDateIn(const QSqlDatabase &db, const QDateTime &nextReview, const QString &uid);
    bool moveTLItemToTLProject(const QString &uid, const QString &targetUID);

    // --- lookups (ActionModelLookups.cpp); each reads the database when asked ---
    // -1 for the review lists without a status; else the stored status, 0
    // when there is none.
    int getProjectStatusForUID(const QString &uid) const;
    // The review lists by their display names; any other list by its stored
    // name, read once until the next load.
    QString getListNameForUID(const QString &uid) const;
    // getListNameForUID of each uid, in order; the names not yet kept are
    // read in a few statements rather than one per list.
    QStringList getListNamesForUIDs(const QStringList &uids) const;
    QString getItemNameForUID(const QString &uid) const;
    // Whether the item exists and the model's protection level shows it.
    bool isItemShownAtProtectionLevel(const QString &uid) const;
    QString getProjectUIDForUID(const QString &uid) const;
    QString getContextSubjectForUID(const QString &uid) const;
    // Whether a direct subtask is neither completed nor deleted.
    bool hasOpenSubtasks(const QString &uid) const;
    // Whether a direct subtask is not deleted (completed ones count).
    bool hasUndeletedSubtasks(const QString &uid) const;
    // Every descendant, deleted and completed ones too, in pre-order.
    QStringList getSubtasksUIDListForTaskUID(const QString &uid) const;
    // Contexts linked without a role to any row of the shown tree.
    QStringList getContextUIDList() const;
    // Reads the row's project again and stores it through setData.
    void reloadProjectNameForIndexFromDatabase(const QModelIndex &index);

    // --- whole notes (ActionModelNotes.cpp) ---
    // A row holds a note longer than ItemColumn::kShownNoteChars as its
    // beginning only (NoteSizeRole); these read the stored note whole.
    // Empty and *ok false when it cannot be read.
    QString wholeNote(const QString &uid, bool *ok = nullptr) const;
    // The row's note: the one it holds, or the stored one when it holds
    // only the beginning.
    QString wholeNote(const QModelIndex &index, bool *ok = nullptr) const;
    // Reads the stored note of uid off this thread (once the changes asked
    // for before it are written, WindowWriteQueue::afterQueuedWrites, on a
    // connection of its own on the thread pool) and hands it to done on
    // receiver's thread; nothing is handed over once receiver is gone.
    using NoteReceiver = std::function<void(bool ok, const QString &note)>;
    void readWholeNote(QObject *receiver, const QString &uid, const NoteReceiver &done) const;
    // Stores note whole as uid's note, with its sync-log row, off this
    // thread (in the window's write queue, in order with the window's other
    // changes: a note of many megabytes takes SQLite a second to write),
    // on either backend. done gets whether it was
    // stored and the note as a list holds it (ActionTreeItem::heldNote,
    // counted there too), on this thread, also when this list is gone by
    // then; the caller then keeps it in the lists that show the row
    // (takeStoredNote). A database reached by this connection alone is
    // written at once.
    struct HeldNote
    {
        QString text;
        qint64 size = -1;
    };
    using NoteWritten = std::function<void(bool stored, const HeldNote &held)>;
    void writeWholeNote(const QString &uid, const QString &note, const NoteWritten &done);
    // Keeps a note just stored as uid's note in its row where this list
    // shows it.
    void takeStoredNote(const QString &uid, const HeldNote &held);

    // --- attachments (ActionModelAttachments.cpp) ---
    // New records without parent, ordered by link; the caller owns them.
    QList<QObject *> getAttachmentNameListForUID(const QString &uid) const;
    int getAttachmentCountForUID(const QString &uid) const;
    QString getAttachmentLinkForUID(const QString &attachmentUID) const;
    // Writes the stored content to a new file in the temporary folder, which
    // the caller removes; an empty text when there is no such attachment or
    // the file cannot be made.
    QString saveAttachmentToTempForUID(const QString &attachmentUID) const;
    // A "file://" link stores the file's content, anything else the link
    // itself; false when nothing was stored. Both, when a write would wait
    // for the file, go to the window's write queue and return true at once
    // (QueuedItemChanges tells when they are in).
    bool addAttachment(const QString &link, const QString &uid);
    // False when the delete failed.
    bool removeAttachment(const QString &attachmentUID);
    // Removes the attachment only when no other item holds it; false when
    // it belongs to another item or the delete failed.
    bool removeAttachmentOfItem(const QString &attachmentUID, const QString &itemUID);
    QString getAttachmentNamesForUID(const QString &uid) const;
    QVariant getAttachmentForUID(const QString &attachmentUID) const;
    // Files larger than this are not attached.
    static constexpr qint64 kMaxAttachmentBytes = 64 * 1024 * 1024;

    // --- contexts of an item (ActionModelContexts.cpp) ---
    // [context uid, link type, subject] of each plain or role link, the
    // roles first (type descending), then by subject.
    QList<QStringList> getContextTokenListForUID(const QString &uid) const;
    // Contexts linked with that type ("ALL": any type, "": plain links), by subject.
    QStringList getContextUIDListForUID(const QString &uid, const QString &type) const;
    // Links once per item and context, whatever the type; false when the link
    // could not be written.
    bool addContextToItem(const QString &contextUID, const QString &itemUID, const QString &type);
    // Removes the link of exactly that type, if any.
    bool removeContextFromItem(const QString &contextUID, const QString &itemUID, const QString &type);

    // --- creating items (ActionModelCreation.cpp) ---
    // A new item at the end of the child list that holds index's row (top
    // level for an invalid index); a negative kind takes the project's
    // default. Returns the new uid, empty when nothing was written.
    QString appendRowAsSibling(int row, const QModelIndex &index, int kind, const QString &name,
                               const QString &url = QString(), const QString &reviewDate = QString(),
                               const QString &projectUID = QString(), bool addToTree = true);
    // A subtask "untitled" of index's row (top level for an invalid index).
    bool appendRowAsChild(int row, const QModelIndex &index);
    // A top-level item named tag in the collection; the tree is left alone.
    QString appendRowToCollection(const QString &collectionUID, const QString &tag, const QString &url,
                                  const QString &nextReview);
    // A copy of the template item with its contexts, shown beside index's row.
    bool appendRowAsSiblingUsingTemplate(int row, const QModelIndex &index, const QString &templateUID);
    // Project defaults of new items: the stored value when it is one
    // character long, else "0".
    QString getTaskTypeForProjectUID(const QString &projectUID) const;
    QString getTaskPriorityForProjectUID(const QString &projectUID) const;
    QString getProtectionLevelForProjectUID(const QString &projectUID) const;
    // False when a link was refused.
    bool addProjectContextsToItem(const QString &projectUID, const QString &itemUID);
    bool copyContextsFromTemplate(const QString &templateUID, const QString &itemUID, const QString &type);

Q_SIGNALS:
    // The list is about to be read again (reloadItems), before the reset:
    // a view writes a row editor still open now, since the reset closes
    // every editor unwritten. Its rows and indexes are still the old ones.
    void aboutToReadAgain();

private:
    enum class ListColumns { Items, Count, UidOnly };

    // Builds statements only (readAhead): no rows, no root.
    ActionModel(const QSqlDatabase &db, int sortOrder);

    ItemListStatement buildListStatement(ListColumns columns, const QString &parentUID,
                                         const QString &listUID, int mode, const QString &searchText,
                                         const QDateTime &reviewFrom, const QDateTime &reviewTo,
                                         int itemKindFilter, int completionFilter,
                                         int taskStructureFilter, const QString &projectFilterUID,
                                         const QString &contextFilterUID, int protectionLevel) const;
    // The open next-steps items counted per range (one column each), and
    // the open repeating items whose span meets one of the ranges with, per
    // range, whether the item is listed in it anyway and whether its span
    // meets it; the ranges that have a start (the ones with occurrences).
    static ItemListStatement buildNextStepsCountsSQL(const QList<ReviewRange> &ranges);
    static ItemListStatement buildRepeatCandidatesSQL(const QList<ReviewRange> &ranges);
    // The counts from the database on the connection; *complete when every
    // statement ran.
    static QList<int> countNextStepsForRanges(const QSqlDatabase &db, const QList<ReviewRange> &ranges,
                                              bool *complete);
    // The select of repeating items whose span meets the next-steps range.
    ItemListStatement buildRepeatSQL(const QDateTime &reviewFrom, const QDateTime &reviewTo,
                                     int completionFilter, int protectionLevel) const;

    void setupModelDataFromDatabase(const QSqlDatabase &db, ActionTreeItem *parentItem,
                                    const QString &parentUID, const QString &listUID, int mode,
                                    const QString &searchText, const QDateTime &reviewFrom,
                                    const QDateTime &reviewTo, int itemKindFilter,
                                    int completionFilter, int taskStructureFilter,
                                    const QString &projectFilterUID, const QString &contextFilterUID,
                                    int protectionLevel);
    // Rows of the repeat select with an occurrence in the range whose uid is
    // not yet in seen, read into arena; their uids are added to seen.
    QList<const ListArena::Record *> repeatOccurrenceRows(ListArena &arena, const QDateTime &reviewFrom,
                                                          const QDateTime &reviewTo, int completionFilter,
                                                          int protectionLevel, QSet<QString> *seen) const;

    // Whether the item is stored; false also when that cannot be read. A
    // sync may have deleted an item the list still shows: a change of it
    // is refused, never stored (nor logged) for no row.
    static bool itemIsStored(const QSqlDatabase &db, const QString &uid);
    // The items of uids in the Trash; rowsTakenOut: the list has taken
    // their rows out already.
    bool markAsDeleted(const QStringList &uids, bool rowsTakenOut);

    // Text of the first column of the statement's last row; empty when none.
    QString lastValueText(const QString &statement, const QVariantList &values) const;
    QStringList columnTexts(const QString &statement, const QVariantList &values) const;
    // The child list a new sibling of index's row goes to, and the uid of
    // its owner (empty for the top level).
    ActionTreeItem *receivingParent(const QModelIndex &index, QString *superUID) const;
    // The insert of a new item with its sync-log row, the link as an
    // attachment and the project's default contexts, as one unit.
    // In a unit addAtOnce leaves to the queue, it is written there.
    bool insertNewItem(const ItemListStatement &insert, const QString &uid, const QString &url,
                       const QString &projectUID);
    // Appends a row of the given values to parentItem, told to the views.
    void appendTreeRow(ActionTreeItem *parentItem, ItemRow values);
    QModelIndex indexForItem(ActionTreeItem *item) const;
    // Every row in pre-order until visit answers true.
    void walkItems(const std::function<bool(const ActionTreeItem *)> &visit) const;
    // On an SQLite file, outside a unit of work: a write may be left to
    // the window's write queue (writesLater, rowsWriteLater).
    bool mayWriteLater() const;
    using Write = std::function<bool(const QSqlDatabase &)>;
    // On an SQLite file, outside a unit of work, while the window's queue
    // holds writes or a background writer is open.
    bool writeWouldWait() const;
    // Runs write on the model's connection now, or, in a unit addAtOnce
    // leaves to the queue, keeps it for that unit (true); uid names the
    // item it writes. mayGoAlone: a write that would wait goes to the queue
    // as a unit of its own (true).
    bool runOrKeep(const QString &uid, const Write &write, bool mayGoAlone = false);
    // Writes in the queue as one transaction; once in, the rows of uids are
    // painted again and QueuedItemChanges tells (shown: what the list shows
    // of it already).
    void postItemUnit(const QStringList &uids, const QList<Write> &writes, QueuedItemChanges::Shown shown);
    // Posts work to the queue; QueuedItemChanges tells when it is in.
    void postItems(const QStringList &uids, bool rowsTakenOut, const std::function<bool(const QSqlDatabase &)> &work,
                   const std::function<void(bool written)> &afterwards, const std::function<bool()> &trashOnly = {});
    // Items a queued change names at most when it tells it is in: the
    // lists look each one up and count its lists again.
    static constexpr int kToldItems = 100;
    struct KeptUnit
    {
        QStringList uids;
        QList<Write> writes;
    };
    std::unique_ptr<KeptUnit> m_keptUnit;
    // Runs work; when it fails after it changed the tree, the list is read
    // again.
    bool runWatched(const std::function<bool()> &work);
    // The link of a context to an item unless it has one (the project's
    // default contexts: all of them), an attachment's insert.
    static bool addContextIn(const QSqlDatabase &db, const QString &contextUID, const QString &itemUID,
                             const QString &type);
    static bool contextIsStored(const QSqlDatabase &db, const QString &contextUID);
    static bool removeContextIn(const QSqlDatabase &db, const QString &contextUID, const QString &itemUID,
                                const QString &type);
    static bool addProjectContextsIn(const QSqlDatabase &db, const QString &projectUID, const QString &itemUID);
    bool attachmentWrite(const QString &link, const QString &uid, Write *write);
    // A note or title long enough that SQLite's rewrite of the row would
    // hold the window.
    static bool holdsLargeText(const ActionTreeItem *item);
    // The painter's values of a loaded row from the cache; false for a uid
    // the cache cannot answer.
    bool cachedPaintValues(const QString &uid, QList<QStringList> *tokens, int *attachments) const;

    ActionTreeItem *itemForIndex(const QModelIndex &index) const;
    QString uidAt(int row, const QModelIndex &parent) const;
    void emitLayoutChange();
    // Lets go of the rows the last re-read replaced.
    void releaseReplacedRows();

    QSqlDatabase m_db;
    ActionTreeItem *m_rootItem = nullptr;
    // The rows of the list shown (those taken out too, until the list is
    // read again, so that an index a view still holds never points at
    // freed memory), let go of at once with the list.
    std::unique_ptr<ListArena> m_rows;
    // The rows a re-read replaced, until the thread is back in its event
    // loop (m_replacedRelease goes then: deleteLater) or the list is read
    // again: whoever asked for the re-read (a view's commit whose write
    // failed) may still hold a plain index of them. A thread that never
    // waits holds one replaced list at most.
    std::unique_ptr<ListArena> m_replacedRows;
    QPointer<QObject> m_replacedRelease;
    QString m_searchText;
    QString m_listUID;
    int m_mode;
    QDateTime m_reviewFrom;
    QDateTime m_reviewTo;
    int m_itemKindFilter;
    int m_completionFilter;
    int m_taskStructureFilter;
    QString m_projectFilterUID;
    QString m_contextFilterUID;
    int m_protectionLevel;
    int m_sortOrder;
    // Tokens and attachment counts of the loaded rows and the names of
    // their lists, for the painter.
    mutable ItemPaintCache m_paintCache;
    bool m_reloadQueued = false;
    // Changes of this list's rows in the window's write queue, per uid: how
    // many, the last one's column and shown value, and whether one was
    // refused.
    struct QueuedWrites
    {
        int count = 0;
        int column = 0;
        QVariant shown;
        bool refused = false;
    };
    QHash<QString, QueuedWrites> m_queuedWrites;
    // Rows whose queued change this list has just heard of from the queue.
    QSet<QString> m_selfWritten;
    void queuedWriteDone(const QString &uid, bool written);
};
