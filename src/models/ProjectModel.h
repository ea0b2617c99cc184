#pragma once

#include "ProjectColumn.h"
#include "ProjectRowStyle.h"

#include <QAbstractItemModel>
#include <QModelIndexList>
#include <QSqlDatabase>
#include <QStringList>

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

    // Rows and columns by key.
    QModelIndex indexForUID(const QString &uid) const;
    static QString fieldNameForColumn(int column);
    static int columnForFieldName(const QString &fieldName);

    // Open-item counts.
    static QString getItemCountForProjectUID(const QString &uid, int protectionLevel);
    static QString getItemCountForContextUID(const QString &uid, int protectionLevel);
    void recountItemsForIndex(const QModelIndex &index);
    // Recounts every project and context; the Inbox keeps its count until
    // recountItemsForIndex is called on it.
    void setProtectionLevel(int level);
    int protectionLevel() const { return m_protectionLevel; }

    // Lookups.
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

public Q_SLOTS:
    void recountItemsForAllProjects();
    void recountItemsForAllContexts();

Q_SIGNALS:
    void projectListDidReload();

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

    // Recounts every project and context row below the item.
    void recountItemsForTreeItem(ProjectTreeItem *item);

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
    bool isSameOrSuper(const QString &table, const QString &candidateUID, const QString &uid) const;

    QSqlDatabase m_database;
    QString m_selectedProjectUID;
    QString m_flatFilter;
    int m_protectionLevel;
    ProjectTreeItem *m_rootItem = nullptr;
    // The section rows the reloads and recounts start from.
    ProjectTreeItem *m_projectsItem = nullptr;
    ProjectTreeItem *m_contextsItem = nullptr;
    ProjectRowStyle m_style;
};
