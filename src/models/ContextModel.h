#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

class ContextTreeItem;

// Every undeleted context as one flat list in tree order (each context
// followed by its subcontexts, siblings by subject), with its depth and the
// uid of its link to one item or project under one link type. The pickers
// show it through the role names and switch links with
// switchSelectionOnItem; the token line edit completes names from it and
// creates contexts through it.
class ContextModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column : int { Subject = 0, Type = 1, Uid = 2, Level = 3, LinkUid = 4, ColumnCount = 5 };
    enum Role : int {
        SubjectRole = Qt::UserRole + 1,
        IsSelectedRole,
        IsSelectedImagePathRole,
        NameRole,
        LevelRole,
        IsOpenedRole,
        HasChildrenRole,
        UidRole
    };

    // selectedItemUID: the item (or, with forProject, the project) whose
    // links are shown and written; contextType: "" for plain links, or
    // "R", "A", "C", "I".
    ContextModel(QSqlDatabase db, const QString &selectedItemUID, const QString &contextType,
                 QObject *parent = nullptr, bool forProject = false);
    ~ContextModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Renames the row's context (whatever the column); false when the
    // statement failed.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Marks the one context at row deleted and takes its row out; its
    // subcontexts and links stay.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Creates a context under the parent row's context (top level for an
    // invalid parent) and returns its uid; empty when nothing was inserted.
    // The position is not used.
    QString appendRowAsChild(int position, const QModelIndex &parent, const QString &subject);
    // Creates a context beside the row's context, with the same parent.
    QString appendRowAsSibling(int position, const QModelIndex &index, const QString &subject);
    // Takes the row out of the list only; the database is not touched.
    bool removeRowFromView(int row, const QModelIndex &parent);
    // The stored subject, also of a deleted context; empty when none.
    QString getSubjectForUID(const QString &uid) const;

    // Whole-second uids, distinct within the process.
    static QString createNewUID();
    static QString escapeSQLQuotes(const QString &text);
    bool addSyncLogEntry(const QString &changeType, const QString &tableName, const QString &uid);

public Q_SLOTS:
    // Links the context of row numIndex when it is not linked, unlinks it
    // when it is; true when it wrote. An item is linked to a context once:
    // its link in another role, or a plain one, gives way to the new one
    // (a project keeps a link per role). Rows outside the list, and a list
    // built for no item or project, are ignored. Where the write would wait
    // for the file, it is shown at once and written in the window's write
    // queue; a refusal there shows the link as it was.
    bool switchSelectionOnItem(int numIndex);
    void switchSelectionOnIndex(const QModelIndex &index);
    // Tells the views that every row may have changed; reads nothing.
    void setNeedsRefresh();

protected:
    // Appends the contexts below superUID (the top level when empty) to the
    // parent item in tree order, starting at the given depth.
    void setupModelDataFromDatabase(QSqlDatabase db, int depth, ContextTreeItem *parent,
                                    const QString &superUID, const QString &selectedItemUID,
                                    const QString &contextType, bool forProject);

private:
    ContextTreeItem *itemForIndex(const QModelIndex &index) const;
    QModelIndex indexForItem(const ContextTreeItem *item) const;
    QString linkTable() const;
    // The row of the context shows that link (empty: none).
    void showLink(const QString &contextUID, const QString &link);
    QString insertContext(ContextTreeItem *parentItem, const QString &subject, const QString &superUID,
                          int depth);

    QSqlDatabase m_database;
    ContextTreeItem *rootItem = nullptr;
    QString _thisModelSelectedItemUID;
    QString contextType;
    bool forProject = false;
};
