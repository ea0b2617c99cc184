#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QTreeView>

#include <functional>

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

    // Runs the tree's drags instead of QDrag::exec, which returns at once
    // under the offscreen platform: a test delivers the drop itself.
    using DragRunner = std::function<Qt::DropAction(QDrag *drag)>;
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }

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
    void mouseReleaseEvent(QMouseEvent *event) override;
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
    // Runs the drag of a project or context row; false for a row of
    // another kind, which does not drag.
    bool beginRowDrag(const QModelIndex &index, const QPoint &pointer);
    // A drag, dropped or not, is no click: the row current before the press
    // (the list the window shows) is current and selected again, and the
    // release that ends the drag clicks nothing.
    void endRowDrag();

    QPoint m_pressPosition;
    // The row the button went down on: a drag carries it.
    QPersistentModelIndex m_pressedRow;
    // The row current before the press, by uid and node type: a drop may
    // have read the rows anew by the time the drag ends.
    QString m_currentUIDBeforePress;
    QString m_currentTypeBeforePress;
    // A drag ended since the last press: the moves and the release that
    // follow it belong to it.
    bool m_dragEnded = false;
    bool m_inDragOperation = false;
    QPersistentModelIndex m_dragTarget;
    BWStyledItemDelegate *m_delegate = nullptr;
    DragRunner m_dragRunner;
};
