#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QTreeView>

class BWStyledItemDelegate;
class QDrag;
class QMenu;
class ProjectModel;

// The tree of the project side panel over a ProjectModel. It paints its
// rows through its own delegate, offers a context menu per node type,
// sets a project's folder type and status, turns a few keys into signals,
// drags projects and contexts, and judges drops of items, projects,
// contexts, URL lists and vCards. Creating, renaming, deleting and
// performing drops are left to the receivers of its signals.
class TLProjectTreeWidget : public QTreeView
{
    Q_OBJECT
public:
    explicit TLProjectTreeWidget(QWidget *parent = nullptr);
    ~TLProjectTreeWidget() override;

    // The picture that follows the pointer while a row is dragged.
    QPixmap composeDragIconForIndex(const QModelIndex &index) const;

    // A row deeper than the tree expands is brought as close as it can be:
    // its deepest shown ancestor (TreeExpansion).
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

public Q_SLOTS:
    // Hides QTreeView::expandAll: expands every row down to a fixed depth
    // (TreeExpansion), since a deeper chain would exhaust the stack.
    void expandAll();
    // With useCurrent false, point is a position delivered by
    // customContextMenuRequested and picks the row; with useCurrent true the
    // menu is for the current row at the global position point.
    void showContextMenu(const QPoint &point, bool useCurrent = false);

    // Folder type and status of the current row when it is a project; each
    // then emits projectStatusChanged. Public for the main window's actions.
    void setSelectedFolderTypeToggleFlagging();
    void setSelectedFolderTypeProject();
    void setSelectedFolderTypeFolder();
    void setSelectedFolderTypeMeeting();
    void setSelectedFolderStatusGreen();
    void setSelectedFolderStatusYellow();
    void setSelectedFolderStatusRed();
    void setSelectedFolderStatusActive();
    void setSelectedFolderStatusOnHold();
    void setSelectedFolderStatusCancelled();
    void setSelectedFolderStatusCompleted();

Q_SIGNALS:
    void newItemDropped(QDropEvent *event);
    void toggleQuicklook();
    void emptyTrash();
    void moveAllCompletedToTrash();
    void delSelectedItem();
    void editCurrentItem();
    void addProject();
    void addContext();
    void projectStatusChanged(const QModelIndex &from, const QModelIndex &to);
    void escapePressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // Applies the drop rules for the row under the pointer.
    void checkEvent(QDropEvent *event);
    // Runs a drag the tree has prepared; QDrag::exec unless replaced.
    virtual Qt::DropAction execDrag(QDrag *drag, Qt::DropActions supportedActions,
                                    Qt::DropAction defaultAction);

private Q_SLOTS:
    void addProjectSelected();
    void addContextSelected();
    void editSelectedItem();
    void delSelectedItemFromContextMenu();
    void emptyTrashFromContextMenu();
    void moveAllCompletedToTrashFromContextMenu();

private:
    void fillContextMenu(QMenu *menu, const QModelIndex &current);
    void addProjectSubmenus(QMenu *menu, const QModelIndex &current);
    // Writes one column of the current project row, then emits
    // projectStatusChanged.
    void setCurrentProjectColumn(int column, const QString &value);

    // Accepts the drop with the action, or refuses it for IgnoreAction.
    void decide(QDropEvent *event, Qt::DropAction action, const QModelIndex &target);
    // The rule for a dragged project (context): false when the data or the
    // target is not for it, else the event is judged.
    bool judgeFiling(QDropEvent *event, const QString &format, const QString &nodeType,
                     const QString &sectionUID, const QModelIndex &target);
    // Whether a dragged project (context) may be filed under the target
    // row: it must be a row of the tree, and neither the target nor one of
    // its ancestors.
    bool canFileUnder(const QString &draggedUID, const QString &nodeType, const QModelIndex &target) const;
    // A row of the node type with the uid, searched through the whole tree.
    QModelIndex findRow(const QString &uid, const QString &nodeType) const;
    ProjectModel *projectModel() const;
    void beginRowDrag(const QModelIndex &index, const QPoint &pointer);

    QPoint m_pressPosition;
    // The row the button went down on: a drag carries it.
    QPersistentModelIndex m_pressedRow;
    bool m_inDragOperation = false;
    QPersistentModelIndex m_dragTarget;
    BWStyledItemDelegate *m_delegate = nullptr;
};
