#pragma once

#include "ActionTreeItem.h"
#include "ItemColumn.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

class QSqlQuery;

// What an item list shows: a project or review list, the items linked to a
// context, or a dashboard tile (at most five items).
enum ActionModelMode { ActionModelListMode = 0, ActionModelContextMode = 1, ActionModelTileMode = 2 };

// An item list statement with the values bound to its placeholders.
struct ItemListStatement
{
    QString sql;
    QVariantList values;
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

    QString createNewUID();
    static QString escapeSQLQuotes(QString text);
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
    void dumpTree() const;

    // --- the list statement (ActionModelQuery.cpp) ---
    ItemListStatement buildListSQL(bool countOnly, const QString &parentUID, const QString &listUID,
                                   int mode, const QString &searchText, const QDateTime &reviewFrom,
                                   const QDateTime &reviewTo, int itemKindFilter, int completionFilter,
                                   int taskStructureFilter, const QString &projectFilterUID,
                                   const QString &contextFilterUID, int protectionLevel) const;

    // --- loading and counts (ActionModelLoading.cpp) ---
    void reloadItems();
    // Open items the list holds at protection level 0, without project or
    // context filter; a next-steps range adds each repeating item with an
    // occurrence in it once. The trailing three arguments are not read.
    int getItemCountForListUID(const QString &parentUID, const QString &listUID, int mode, int reserved,
                               const QString &searchText, const QDateTime &reviewFrom,
                               const QDateTime &reviewTo, int itemKindFilter, int unused1 = 1,
                               const QString &unused2 = QString(), const QString &unused3 = QString());
    // Writes one sync-log row on the model's connection; an empty uid writes none.
    void addSyncLogEntry(const QString &changeType, const QString &tableName, const QString &uid);

    // --- changing items (ActionModelChanges.cpp) ---
    void checkAndMarkAsDeleted(const QString &uid);
    void undeleteItem(const QString &uid);
    void checkAndMarkAsCompleted(const QString &uid);
    void uncompleteItem(const QString &uid);
    // Makes uid a subtask of superUID (top level for an empty one). Refuses
    // the item itself or one of its descendants as the new parent.
    bool setSuperUIDForUID(const QString &superUID, const QString &uid);
    bool setSuperUIDForUID(const QModelIndex &superIndex, const QString &uid);
    bool setReviewDateForUID(const QDateTime &nextReview, const QString &uid);
    bool moveTLItemToTLProject(const QString &uid, const QString &targetUID);

private:
    enum class ListColumns { Items, Count, UidOnly };

    ItemListStatement buildListStatement(ListColumns columns, const QString &parentUID,
                                         const QString &listUID, int mode, const QString &searchText,
                                         const QDateTime &reviewFrom, const QDateTime &reviewTo,
                                         int itemKindFilter, int completionFilter,
                                         int taskStructureFilter, const QString &projectFilterUID,
                                         const QString &contextFilterUID, int protectionLevel) const;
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
    // not yet in seen; their uids are added to seen.
    QList<QList<QVariant>> repeatOccurrenceRows(const QDateTime &reviewFrom, const QDateTime &reviewTo,
                                                int completionFilter, int protectionLevel,
                                                QSet<QString> *seen) const;

    ActionTreeItem *itemForIndex(const QModelIndex &index) const;
    QString uidAt(int row, const QModelIndex &parent) const;
    void emitLayoutChange();
    // Unlinked rows stay alive until the next reset, so that an index a
    // view still holds never points at freed memory.
    void retire(ActionTreeItem *item);
    void freeRetired();

    QSqlDatabase m_db;
    ActionTreeItem *m_rootItem = nullptr;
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
    QList<ActionTreeItem *> m_retired;
};
