/*
 * Handles keys, mouse presses and focus for the project tree and keeps its expansion within a
 * depth limit. Each press records the state from before the click and clears what an earlier drag
 * left behind; the release then checks whether a drag has just ended. Deleting, Quicklook and an
 * Escape with no editor open are only signalled, and the receivers act on them.
 */
#include "TLProjectTreeWidget.h"

#include "BWStyledItemDelegate.h"
#include "Logging.h"
#include "ProjectModel.h"
#include "ProjectRowText.h"
#include "TreeExpansion.h"
#include "TreeKeys.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

TLProjectTreeWidget::TLProjectTreeWidget(QWidget *parent)
    : QTreeView(parent)
{
    setAcceptDrops(true);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    setIconSize(QSize(22, 22));

    // This policy makes Qt emit the request signal instead of calling contextMenuEvent.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &point) { showContextMenu(point); });

    // Owned by the tree, so it outlives every editor the tree closes.
    m_delegate = new BWStyledItemDelegate(this);
    setItemDelegate(m_delegate);
    TreeExpansion::limitDepth(this);
}

TLProjectTreeWidget::~TLProjectTreeWidget() = default;

ProjectModel *TLProjectTreeWidget::projectModel() const
{
    // Null when no model is set or the model is of another class, so callers must test it.
    return qobject_cast<ProjectModel *>(model());
}

void TLProjectTreeWidget::keyPressEvent(QKeyEvent *event)
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::keyPressEvent(QKeyEvent*)" << event->key();
    // Runs before the switch, so a key taken here never reaches the cases below.
    if (TreeKeys::take(
            this, event, [this, event] { QTreeView::keyPressEvent(event); }, [this] { emit toggleQuicklook(); }))
        return;
    switch (event->key()) {
    // AllEditTriggers makes the base view skip its check of the configured triggers, so these keys
    // work whatever triggers are set.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The delegate opens an editor only on a project or context.
        edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
        event->accept();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        emit delSelectedItem();
        event->accept();
        return;
    case Qt::Key_Escape:
        // With an editor open, Escape closes it and drops the typed text; only without one is
        // escapePressed emitted.
        if (QWidget *editor = indexWidget(currentIndex())) {
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        } else {
            emit escapePressed();
        }
        event->accept();
        return;
    default:
        QTreeView::keyPressEvent(event);
    }
}

void TLProjectTreeWidget::mousePressEvent(QMouseEvent *event)
{
    m_pressPosition = event->position().toPoint();
    m_pressedRow = indexAt(m_pressPosition).siblingAtColumn(0);
    // Read before the base call, which may make the pressed row current and so lose the earlier
    // one.
    m_currentUIDBeforePress = ProjectRowText::uid(currentIndex());
    m_currentTypeBeforePress = ProjectRowText::type(currentIndex());
    m_dragEnded = false;
    m_inDragOperation = false;
    m_dragTarget = QPersistentModelIndex();
    QTreeView::mousePressEvent(event);
}

void TLProjectTreeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag is read and cleared in one step, so one drag swallows one release. The base handler
    // is skipped then, which is why the view's state has to be reset by hand.
    if (std::exchange(m_dragEnded, false)) {
        // Neither a click on the row under it nor a selection.
        setState(NoState);
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void TLProjectTreeWidget::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    viewport()->repaint();
}

void TLProjectTreeWidget::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    viewport()->repaint();
}

void TLProjectTreeWidget::expandAll()
{
    // QTreeView's expandAll is not virtual: a call through a QTreeView pointer still runs the base
    // version.
    TreeExpansion::expandShown(this);
}

void TLProjectTreeWidget::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // The base scrollTo opens the collapsed parents of its target, so the index is first replaced
    // by one that may be shown.
    QTreeView::scrollTo(TreeExpansion::deepestShowable(index), hint);
}
