#pragma once

#include <QAbstractItemDelegate>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QStringList>
#include <QTreeView>

#include <functional>

class ActionModel;
class QDrag;
class QMenu;
class TLActionDetailsViewDelegate;
class UndoRedoObject;

// The tree of one item list: the item panel has one, every dashboard tile
// another. Clicks on a row's check box, priority dots, kind box, flag and
// list label change the item through the item model; keys move, edit and
// delete; a slow second click opens the inline editor. It asks before
// completing or deleting an item whose subtasks are still open, offers a
// context menu, shows a notice in place of an empty list, drags items out
// and judges what may be dropped on it. Performing drops and adding items
// is left to the receivers of its signals.
//
// Files: construction, editor control, keys and focus here; mouse clicks in
// TLActionTreeWidgetMouse.cpp; completion and deletion in
// TLActionTreeWidgetCompletion.cpp; the menu and painting in
// TLActionTreeWidgetMenu.cpp; dragging and drops in
// TLActionTreeWidgetDragDrop.cpp.
class TLActionTreeWidget : public QTreeView
{
    Q_OBJECT
public:
    enum DisplayStyle { TLActionTreeListStyle = 0, TLActionTreeDashboardStyle = 1 };

    explicit TLActionTreeWidget(QWidget *parent = nullptr);
    ~TLActionTreeWidget() override;

    // TLActionTreeDashboardStyle switches off dragging, drops, the menu,
    // the notice and opening the editor by keys and clicks.
    void setDisplayStyle(int style);
    int displayStyle() const { return _displayStyle; }
    // The list the owner built the model for; loadFlag 1 for a context list.
    void setCurrentProjectUID(const QString &uid, int loadFlag);
    QString currentProjectUID() const { return _currentProjectUID; }
    int currentProjectLoadFlag() const { return _currentProjectLoadFlag; }
    using QWidget::resize;
    void resize(const QSize &size);

    TLActionDetailsViewDelegate *rowDelegate() const { return _delegate; }

    // A row deeper than the tree expands is brought as close as it can be:
    // its deepest shown ancestor (TreeExpansion).
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // Completes an open item, reopens a completed one; asks first when
    // completing an item with open subtasks.
    void toggleCompletedForIndex(const QModelIndex &index);
    // Stamps the item completed now; recursive also completes the open
    // subtasks shown under it.
    void completeItemAtIndex(QModelIndex itemindex, bool recursive);

    QPixmap composeDragIconForIndex(const QModelIndex &index) const;
    // Runs the tree's drags instead of QDrag::exec, which returns at once
    // under the offscreen platform: a test delivers the drop itself.
    using DragRunner = std::function<Qt::DropAction(QDrag *drag)>;
    void setDragRunner(DragRunner runner) { _dragRunner = std::move(runner); }
    // Applies the drop rules to a drag over the tree.
    void checkEvent(QDropEvent *event);
    bool isInDragOperation() const { return inDragOperation; }
    // The row a dragged item would become a subtask of, or an invalid index.
    QModelIndex currentDragTarget() const { return dragTarget; }
    void setModel(QAbstractItemModel *model) override;

public Q_SLOTS:
    // Hides QTreeView::expandAll: expands every row down to a fixed depth
    // (TreeExpansion), since a deeper chain would exhaust the stack.
    void expandAll();
    void forceRefreshOfCurrentIndex();
    // Makes the row current and opens the inline editor on it.
    void edit(const QModelIndex &index);
    // Commits and closes an open editor before the model changes.
    void prepareModelChange();
    void deselectCurrentIndex();
    void setContextModelInvalidated();
    // With useCurrent false, point is a viewport position and picks the
    // row; with useCurrent true the menu is for the current row, opened
    // at that viewport position.
    void showContextMenu(const QPoint &point, bool useCurrent = false);
    void setItemCountForContextUIDChanged(QString contextUID);
    // Deletes the current item; asks first when it has undeleted subtasks.
    void delSelectedItem();
    void gotoSelectedItemsProject();
    void scopeBarReloadForContexts();

Q_SIGNALS:
    void newItemDropped(QDropEvent *event);
    void toggleQuicklook();
    void toggleDTSEditor();
    // The shown list's count changed, and with a uid every list that item
    // counts in.
    void itemCountInListChanged(QString uid);
    void contextModelInvalidated();
    void scopeBarNeedsReloadForContexts();
    void itemCountForContextUIDChanged(QString contextUID);
    void itemListNeedsReload();
    void itemEditorClosed();
    void newItemAsAction();
    void newItemAsInformation();
    void newItemAsDecision();
    void escapePressed();
    void undoableActionTriggered(UndoRedoObject *record);
    void goToProjectRequested(QString projectUID);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyboardSearch(const QString &search) override;

    // Runs a drag the tree has prepared; QDrag::exec unless replaced.
    virtual Qt::DropAction execDrag(QDrag *drag, Qt::DropActions supportedActions,
                                    Qt::DropAction defaultAction);

    // Edit keys open the editor through edit(QModelIndex), laid out at
    // its height; a dashboard tile opens none.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

protected Q_SLOTS:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private Q_SLOTS:
    void scrollBarMoved(int value);
    void edit();
    void contextMenuAddAction();
    void contextMenuAddInformation();
    void contextMenuAddDecision();
    void contextMenuDeleteSelectedItem();
    void editorUpdateCalculations();
    void editorUpdateSaveState();

public:
    // Whether a row editor is open: a new model would close it.
    bool isEditingRow() const { return state() == QAbstractItemView::EditingState; }

private:
    ActionModel *actionModel() const;
    // The editor standing on the current row, if any.
    QWidget *currentEditor() const;
    bool isCurrentRow(const QModelIndex &row) const;
    // Makes a row current that is not yet, after committing an open editor.
    void selectRow(const QModelIndex &row);
    // Column 0 of the row under a viewport position.
    QModelIndex rowAt(const QPoint &position) const;
    // The text of a field (by name) in the row.
    QString fieldText(const QModelIndex &row, const QString &field, int role = Qt::DisplayRole) const;
    bool setField(const QModelIndex &row, const QString &field, const QVariant &value);

    // The press handling of a row for each click region; true when a
    // region took the press.
    bool pressOnMarks(QMouseEvent *event, const QModelIndex &row, const QRect &rect);
    bool pressOnFlagOrLabel(QMouseEvent *event, const QModelIndex &row, const QRect &rect);
    void pressElsewhere(QMouseEvent *event, const QModelIndex &row, const QRect &rect);

    // Walks the shown subtasks of a row: open ones are completed, completed
    // ones keep their moment and are walked in turn.
    void completeShownSubtasks(const QModelIndex &row);
    // Runs the subtask prompt; true for the accept button.
    bool askAboutSubtasks(const QString &title, const QString &text, const QString &acceptText);
    void announceUndo(int type, const QString &uid, const QString &field, const QVariant &oldValue,
                      const QVariant &newValue);

    void fillContextMenu(QMenu *menu, bool onRow);
    void paintDropHighlight(QPainter *painter);
    // Runs a drag of the row and returns how it ended.
    Qt::DropAction beginRowDrag(const QModelIndex &row);
    // Applies the rule for a dragged item; false when the data holds none.
    bool judgeItemDrag(QDropEvent *event);
    void decide(QDropEvent *event, Qt::DropAction action);
    // Whether the dragged uid names an item and the target is neither it
    // nor one of its subtasks; remembered for the drag in progress.
    bool isKnownItem(const QString &uid);
    bool isItemOrSubtaskOf(const QString &uid, const QModelIndex &target);

    TLActionDetailsViewDelegate *_delegate = nullptr;
    QPoint _pressPosition;
    // The row the button went down on: a drag carries it, not the row the
    // first move reaches.
    QPersistentModelIndex _pressedRow;
    // Connections to the shown model, made again for each.
    QList<QMetaObject::Connection> _modelWatches;
    bool inDragOperation = false;
    QPersistentModelIndex dragTarget;
    bool _slowClick = false;
    QString _currentProjectUID;
    int _currentProjectLoadFlag = 0;
    int _displayStyle = TLActionTreeListStyle;
    // What the drag in progress carries, checked once per drag.
    QString _checkedDragUID;
    bool _checkedDragUIDKnown = false;
    QStringList _checkedDragSubtasks;
    // The action the last check chose; a drop starts from it.
    Qt::DropAction _checkedAction = Qt::IgnoreAction;
    DragRunner _dragRunner;
};
