#pragma once

#include <QModelIndex>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class ActionModel;
class ProjectModel;
class QDropEvent;
class QMimeData;
class TLActionTreeWidget;
class TLProjectTreeWidget;
class UndoRedoObject;

// The project side panel: the project tree over a project model of its
// own, and the commands that change the tree (adding, renaming and
// deleting projects and contexts, the two Trash commands) and the drops on
// it. It tells the main window which node to show and hands it the undo
// records of the item moves it makes.
class TLProjectDockWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TLProjectDockWidget(QSqlDatabase db, QWidget *parent = nullptr);
    ~TLProjectDockWidget() override;

    QSize minimumSizeHint() const override;

    // The tree's current node, and its uid ("" without one).
    QModelIndex currentIndex() const;
    QString currentIndexDBID() const;

    TLProjectTreeWidget *projectTree() const { return _projectTree; }
    ProjectModel *projectModel() const { return _projectModel; }
    // A model the main window built (after a sync): shown from now on and
    // released with the panel; the one it replaces is released once the
    // tree no longer shows it.
    void setProjectModel(ProjectModel *model);

    // The item panel's tree, whose item model deletes a deleted project's
    // items and makes the items of dropped URLs.
    void setActionTree(TLActionTreeWidget *tree);
    TLActionTreeWidget *actionTree() const;

public Q_SLOTS:
    // --- construction and commands (TLProjectDockWidget.cpp) ---
    void dbConnectionDidChange();
    void projectListDidReload();
    void editCurrentItem();
    void addCollectionOrContext();
    void addCollection();
    void addContext();
    void addNewProject();
    void addNewSubproject();
    // --- deleting and the Trash (TLProjectDockWidgetDeletion.cpp) ---
    void delSelectedProject();
    void emptyTrash();
    void moveAllCompletedToTrash();
    // --- drops (TLProjectDockWidgetDrops.cpp) ---
    // Performs a drop the project tree let through, and tells the drag
    // source the outcome through the event's action and acceptance.
    void addNewDropItem(QDropEvent *event);

Q_SIGNALS:
    void selectionNeedsRefresh(const QModelIndex &index);
    void undoableActionTriggered(UndoRedoObject *record);
    // A new project model is shown (a change of database, a rebuild after a sync).
    void projectModelChanged(ProjectModel *model);
    // A drop made or moved items of these lists, and the item list was not
    // told: the list it shows may show something else now.
    void itemListsChanged(const QStringList &listUIDs);

private:
    // --- construction and commands (TLProjectDockWidget.cpp) ---
    // Adds "untitled" under the reference node (beside it with sibling)
    // and, when the model made it, opens it for naming.
    void addAndEdit(const QModelIndex &reference, bool sibling);
    // Adds a node of the type (a project or a context) as addCollection and
    // addContext do.
    void addToSection(const QString &type, const QString &sectionUID, int sectionRow);
    // The item model the item panel shows, or one of the panel's own when
    // there is none.
    ActionModel *itemModel();
    // The top-level row of the project model.
    QModelIndex sectionIndex(int row) const;
    // Shows the model and follows its current node.
    void showModel(ProjectModel *model);
    void connectModel();

    // --- deleting and the Trash (TLProjectDockWidgetDeletion.cpp) ---
    // Asks with the box's texts; true for the accept button.
    bool confirm(const QString &title, const QString &text, const QString &acceptText);
    // A Trash command: the work runs when the user accepts; the shown list
    // is refreshed whatever the answer when it is the one of the uid.
    // The work tells whether a list other than the Trash shows what it
    // changed.
    void trashCommand(const QString &title, const QString &text, const QString &acceptText,
                      const std::function<bool(const QSqlDatabase &, bool *beyondTrash)> &work,
                      const QString &shownUID);
    void deleteProjectSteps(const QModelIndex &index, const QString &uid, const QStringList &itemUIDs);
    void deleteContextSteps(const QModelIndex &index, const QString &uid);
    // Runs the steps as one unit, at once or in the window's write queue
    // (ActionModel::writeItems, for the items trashed with the node), and
    // takes the node's row out; a refusal shows the stored section again.
    void deleteNode(const QModelIndex &index, const QString &uid, bool context, const QStringList &itemUIDs,
                    const std::function<bool(const QSqlDatabase &)> &steps);

    // --- drops (TLProjectDockWidgetDrops.cpp) ---
    void dropItem(QDropEvent *event, const QModelIndex &target);
    void dropFiling(QDropEvent *event, const QModelIndex &target, const QString &format);
    void dropVCard(QDropEvent *event, const QModelIndex &target);
    // Names the cards whose values were cut to fit, in a box of their own.
    void tellShortenedCards(const QStringList &cards);
    void dropUrls(QDropEvent *event, const QModelIndex &target);
    // Recounts the lists a drop changed, each once.
    void recountLists(const QStringList &listUIDs);
    // Hands the main window the undo record of one item move; a subtask
    // moved along with its item is marked so.
    void moveRecorded(const QString &itemUID, const QString &oldListUID, const QString &targetUID,
                      bool movedAlong = false);

    TLProjectTreeWidget *_projectTree = nullptr;
    ProjectModel *_projectModel = nullptr;
    QPointer<TLActionTreeWidget> _actionTree;
    // The connection of the current project model.
    QSqlDatabase _database;
    // The uid of the last current node: a section reload drops the node
    // without telling the tree, and the reload of the tree sets it again.
    QString _currentUID;
    // Stands in for the item panel's model until there is one.
    QPointer<ActionModel> _ownItemModel;
};
