/*
 * Sets up a tree of items with its own row delegate, keeps parent rows expanded as the model
 * changes, and controls when the inline editor opens, writes and closes. Signals from the delegate
 * are either passed on as the tree's own or act on the open editor. That editor is found through
 * the current index alone, so pending input has to be committed through prepareModelChange while
 * the edited row is still current. Committing and Escape both end in closeEditor, which puts the
 * delegate back to idle and tells listeners. The delegate learns the width before rows are laid
 * out, and the focus before they are repainted.
 */
#include "TLActionTreeWidget.h"

#include "ActionModel.h"
#include "BWActionBarButton.h"
#include "BWTokenizedLineEdit.h"
#include "ItemRowGeometry.h"
#include "Logging.h"
#include "RefusedWriteNotice.h"
#include "TLActionDetailsViewDelegate.h"
#include "TLProtectionLevelInspector.h"
#include "TreeExpansion.h"
#include "TreeKeys.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

TLActionTreeWidget::TLActionTreeWidget(QWidget *parent)
    : QTreeView(parent)
{
    setAcceptDrops(true);
    setDragEnabled(true);
    setDropIndicatorShown(true);

    // Rows differ in height, since the one being edited is taller, so the view may not measure one
    // row and reuse its height for the rest.
    setUniformRowHeights(false);
    setAlternatingRowColors(false);
    setWordWrap(true);
    header()->hide();
    setRootIsDecorated(false);
    setIndentation(ItemRowGeometry::kIndentation);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed);

    // Kept for the tree's whole life and deleted with it; the base view
    // itself ties the delegate's closeEditor to the closeEditor override.
    _delegate = new TLActionDetailsViewDelegate(nullptr);
    _delegate->setWidth(float(width()));
    setItemDelegate(_delegate);

    connect(_delegate, &TLActionDetailsViewDelegate::contextModelInvalidated, this,
            &TLActionTreeWidget::setContextModelInvalidated);
    connect(_delegate, &TLActionDetailsViewDelegate::itemCountForContextUIDChanged, this,
            &TLActionTreeWidget::setItemCountForContextUIDChanged);
    connect(_delegate, &TLActionDetailsViewDelegate::scopeBarNeedsReloadForContexts, this,
            &TLActionTreeWidget::scopeBarReloadForContexts);
    connect(_delegate, &TLActionDetailsViewDelegate::updateCalculationsRequested, this,
            &TLActionTreeWidget::editorUpdateCalculations);
    connect(_delegate, &TLActionDetailsViewDelegate::updateSaveStateRequested, this,
            &TLActionTreeWidget::editorUpdateSaveState);
    // A changed protection level is passed on as a changed item count, signal to signal, with no
    // slot of the tree in between.
    connect(_delegate, &TLActionDetailsViewDelegate::protectionLevelChanged, this,
            &TLActionTreeWidget::itemCountInListChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TLActionTreeWidget::scrollBarMoved);
    // This policy makes Qt emit customContextMenuRequested instead of calling contextMenuEvent.
    // The lambda supplies the default for showContextMenu's second parameter, which a direct
    // connection could not do.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &point) { showContextMenu(point); });

    TreeExpansion::limitDepth(this);
    _slowClick = false;
    _displayStyle = TLActionTreeListStyle;
}

TLActionTreeWidget::~TLActionTreeWidget()
{
    // The delegate was created without a parent and setItemDelegate takes no ownership, so it is
    // deleted by hand. The view lets go of it first because the base destructor still runs
    // afterwards.
    setItemDelegate(nullptr);
    delete _delegate;
}

// Null when no model is set or when the model is of another class, so callers check the result
// before using it.
ActionModel *TLActionTreeWidget::actionModel() const
{
    return qobject_cast<ActionModel *>(model());
}

// Any value other than the dashboard style behaves as a list here, though _displayStyle keeps the
// number exactly as passed.
void TLActionTreeWidget::setDisplayStyle(int style)
{
    const bool dashboard = style == TLActionTreeDashboardStyle;
    _delegate->setDisplayStyle(dashboard ? TLActionDetailsViewDelegate::DashboardRowStyle
                                         : TLActionDetailsViewDelegate::ListRowStyle);
    setAcceptDrops(!dashboard);
    setDragEnabled(!dashboard);
    setDropIndicatorShown(!dashboard);
    _displayStyle = style;
}

void TLActionTreeWidget::setModel(QAbstractItemModel *model)
{
    // Dropping the old watches first keeps a replaced model from expanding rows here, and keeps
    // the handlers from doubling when the same model is set twice.
    for (const QMetaObject::Connection &watch : std::as_const(_modelWatches))
        disconnect(watch);
    _modelWatches.clear();
    QTreeView::setModel(model);
    if (!model)
        return;
    // expandAll holds only the rows with subtasks as expanded: a row that
    // gains its first one shows it at once all the same.
    _modelWatches << connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent) {
        // An invalid parent means top-level rows were inserted, and then there is nothing to
        // expand.
        if (parent.isValid() && !isExpanded(parent) && TreeExpansion::mayExpand(parent))
            expand(parent);
    });
    // A reset forgets every expanded row: the list read again shows its
    // parents open, as when it was first shown (the base view's reset runs
    // first, connected before).
    _modelWatches << connect(model, &QAbstractItemModel::modelReset, this, &TLActionTreeWidget::expandAll);
    // The reset would also close an open editor unwritten: what it holds is
    // written first, as Return writes it, to its own row.
    if (auto *items = qobject_cast<ActionModel *>(model))
        _modelWatches << connect(items, &ActionModel::aboutToReadAgain, this, [this] {
            // A commit under way read the editor before its first write;
            // it is the commit that asked for the re-read.
            if (!_delegate->isCommitting())
                prepareModelChange();
        });
}

// Only records which list is shown and resets the delegate's state; no items are loaded here.
void TLActionTreeWidget::setCurrentProjectUID(const QString &uid, int loadFlag)
{
    _currentProjectUID = uid;
    _currentProjectLoadFlag = loadFlag;
    _delegate->setState(TLActionDetailsViewDelegate::IdleState);
}

void TLActionTreeWidget::resize(const QSize &size)
{
    // This is the outer width. Once the resize event arrives, resizeEvent replaces it with the
    // viewport's width, which is smaller when a scroll bar takes up room.
    _delegate->setWidth(float(size.width()));
    resizeColumnToContents(1);
    QWidget::resize(size);
}

// A click in any column resolves to column 0, the column that the editing code and the other row
// helpers start from.
QModelIndex TLActionTreeWidget::rowAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    return index.isValid() ? index.siblingAtColumn(0) : QModelIndex();
}

// Columns are left out of the comparison: with the current index in row 2, column 3, the index for
// row 2, column 0 under the same parent counts as current. If either index is invalid the answer
// is false.
bool TLActionTreeWidget::isCurrentRow(const QModelIndex &row) const
{
    const QModelIndex current = currentIndex();
    return current.isValid() && row.isValid() && current.row() == row.row() && current.parent() == row.parent();
}

void TLActionTreeWidget::selectRow(const QModelIndex &row)
{
    // Choosing the row that is already current leaves its open editor alone and emits nothing.
    if (isCurrentRow(row))
        return;
    // Must come before setCurrentIndex: currentEditor looks only at the current row, so after the
    // move the old row's editor would no longer be found and committed.
    prepareModelChange();
    setCurrentIndex(row);
    emit clicked(row);
}

// An unknown field name or an invalid row gives an empty string, which callers can't tell apart
// from an empty field.
QString TLActionTreeWidget::fieldText(const QModelIndex &row, const QString &field, int role) const
{
    const int column = ActionModel::columnForFieldName(field);
    if (!row.isValid() || column < 0)
        return QString();
    return row.siblingAtColumn(column).data(role).toString();
}

bool TLActionTreeWidget::setField(const QModelIndex &row, const QString &field, const QVariant &value)
{
    const int column = ActionModel::columnForFieldName(field);
    QAbstractItemModel *items = model();
    // These cases return false without a word to the user; the notice below is only for a write
    // the model itself turned down.
    if (!items || !row.isValid() || column < 0)
        return false;
    if (items->setData(row.siblingAtColumn(column), value, Qt::EditRole))
        return true;
    // The model shows the stored row again; the user learns why.
    RefusedWriteNotice::tell(this);
    return false;
}

QWidget *TLActionTreeWidget::currentEditor() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? indexWidget(current) : nullptr;
}

// --- the inline editor ---

void TLActionTreeWidget::edit(const QModelIndex &index)
{
    qCDebug(lcViews) << "void TLActionTreeWidget::edit(QModelIndex)";
    // The row is made current first because currentEditor, and with it committing and Escape,
    // finds the editor only there.
    if (index != currentIndex())
        setCurrentIndex(index);
    // The qualified call goes straight to the base view, past the override below, which would turn
    // this trigger down in dashboard style.
    QTreeView::edit(index, QAbstractItemView::AllEditTriggers, nullptr);
    // The edited row is taller than the others.
    doItemsLayout();
    // The base view may have opened no editor, for instance on an item that is not editable; focus
    // then stays where it was.
    if (QWidget *editor = indexWidget(index)) {
        if (auto *title = editor->findChild<QLineEdit *>(QStringLiteral("titleLineEdit"))) {
            title->selectAll();
            title->setFocus(Qt::OtherFocusReason);
        }
    }
}

bool TLActionTreeWidget::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The base view also hands over presses and current changes, which
    // open nothing by themselves.
    if (_displayStyle == TLActionTreeDashboardStyle && trigger != NoEditTriggers)
        return false;
    if (trigger != EditKeyPressed)
        return QTreeView::edit(index, trigger, event);
    // The base view doesn't check the enabled triggers when it is called with AllEditTriggers, as
    // edit(QModelIndex) does, so the check for edit keys has to be made here.
    if (!(editTriggers() & EditKeyPressed) || !index.isValid())
        return false;
    const QModelIndex row = index.siblingAtColumn(0);
    // A second press of the edit key must not start over in an open editor, where it would select
    // the whole title again.
    if (indexWidget(row))
        return false;
    edit(row);
    return indexWidget(row) != nullptr;
}

void TLActionTreeWidget::edit()
{
    edit(currentIndex());
}

// Does nothing when the current row has no editor, so it can be called ahead of any change.
void TLActionTreeWidget::prepareModelChange()
{
    QWidget *editor = currentEditor();
    if (!editor)
        return;
    // Commit comes before close, because closing by itself writes nothing to the model. NoHint
    // then keeps the view from moving on to another row.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    setFocus(Qt::OtherFocusReason);
}

void TLActionTreeWidget::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    qCDebug(lcViews) << "void TLActionTreeWidget::closeEditor(QWidget*,QAbstractItemDelegate::EndEditHint)";
    if (editor) {
        // The pickers are looked up by name among the editor's children, so they are closed while
        // the editor still exists; the base call below gives it up. A null editor skips this and
        // the rest still runs.
        if (auto *contexts = editor->findChild<BWTokenizedLineEdit *>(QStringLiteral("contextLineEdit")))
            contexts->closePicker();
        for (const char *name : { "dateLineCalendarButton", "protectionLevelPopUpButton", "repeatPopUpButton" }) {
            if (auto *button = editor->findChild<BWActionBarButton *>(QLatin1String(name)))
                button->closePicker();
        }
    }
    _delegate->setState(TLActionDetailsViewDelegate::IdleState);
    QTreeView::closeEditor(editor, hint);
    setFocus(Qt::OtherFocusReason);
    emit itemEditorClosed();
    // Both signals go out on every close, including one by Escape, so receivers can't take them as
    // proof that something was saved. The index is read after the base call, whose hint may have
    // moved the current row.
    emit activated(currentIndex());
}

void TLActionTreeWidget::expandAll()
{
    // One layout after every row is stored, as the base view's own walk does.
    scheduleDelayedItemsLayout();
    TreeExpansion::expandParents(this);
}

void TLActionTreeWidget::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTreeView::scrollTo(TreeExpansion::deepestShowable(index), hint);
}

void TLActionTreeWidget::deselectCurrentIndex()
{
    clearSelection();
    setCurrentIndex(QModelIndex());
    if (selectionModel())
        selectionModel()->clear();
    prepareModelChange();
    if (ActionModel *items = actionModel())
        items->reload();
    _delegate->setState(TLActionDetailsViewDelegate::IdleState);
}

void TLActionTreeWidget::editorUpdateCalculations()
{
    if (QWidget *editor = currentEditor())
        _delegate->updateCalculations(editor);
}

// Writes the editor's present contents through the delegate but leaves the editor open, unlike
// prepareModelChange.
void TLActionTreeWidget::editorUpdateSaveState()
{
    if (QWidget *editor = currentEditor())
        _delegate->setModelData(editor, model(), currentIndex());
}

// --- relayed signals ---

void TLActionTreeWidget::forceRefreshOfCurrentIndex()
{
    // Lay the rows out first: done inside the paint, the layout moves the
    // open editor and hands it the focus, which paints again within the
    // paint and leaves the window's painter broken.
    executeDelayedItemsLayout();
    // repaint draws at once, where update would only queue a paint for later.
    viewport()->repaint();
}

void TLActionTreeWidget::setContextModelInvalidated()
{
    emit contextModelInvalidated();
}

void TLActionTreeWidget::setItemCountForContextUIDChanged(QString contextUID)
{
    emit itemCountForContextUIDChanged(contextUID);
}

void TLActionTreeWidget::scopeBarReloadForContexts()
{
    emit scopeBarNeedsReloadForContexts();
}

// --- keys, focus, size ---

void TLActionTreeWidget::keyPressEvent(QKeyEvent *event)
{
    qCDebug(lcViews) << "void TLActionTreeWidget::keyPressEvent(QKeyEvent*)" << event->key();
    // TreeKeys sees each key first and gets the base handler and the quicklook signal as
    // callbacks. When it returns true the key is finished and the cases below don't run.
    if (TreeKeys::take(
            this, event, [this, event] { QTreeView::keyPressEvent(event); }, [this] { emit toggleQuicklook(); }))
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (_displayStyle == TLActionTreeDashboardStyle) {
            // An ignored key event travels on to the parent widget, so whatever holds the
            // dashboard tile can act on Return.
            event->ignore();
            return;
        }
        edit(currentIndex());
        event->accept();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        delSelectedItem();
        event->accept();
        return;
    case Qt::Key_Escape:
        // With an editor open, Escape closes it without committing; escapePressed is emitted only
        // when there is none, so leaving the editor and then the list takes two presses.
        if (QWidget *editor = currentEditor())
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        else
            emit escapePressed();
        event->accept();
        return;
    default:
        QTreeView::keyPressEvent(event);
    }
}

void TLActionTreeWidget::keyboardSearch(const QString &search)
{
    QTreeView::keyboardSearch(search);
}

void TLActionTreeWidget::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    _delegate->setHasFocus(true);
    viewport()->repaint();
}

void TLActionTreeWidget::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    // Focus moving into the inline editor also arrives here, since the editor is a separate child
    // widget, so the delegate's flag is false while the user types in it.
    _delegate->setHasFocus(false);
    viewport()->repaint();
}

void TLActionTreeWidget::resizeEvent(QResizeEvent *event)
{
    // Set before the base handler and the layout at the end, so rows are measured at the new
    // width. Text wraps, so a narrower tree may need taller rows.
    _delegate->setWidth(float(viewport()->width()));
    QTreeView::resizeEvent(event);
    event->accept();
    _delegate->closeAllPickers();
    doItemsLayout();
}

// Scrolling moves the rows away from under an open picker, so pickers are closed; the inline
// editor itself stays open.
void TLActionTreeWidget::scrollBarMoved(int /*value*/)
{
    _delegate->closeAllPickers();
}
