/*
 * Starts drags of project and context rows, and judges and paints whatever is dragged over the
 * tree. On the way out, mouseMoveEvent hands the row remembered at the press to beginRowDrag,
 * which packs its uid and runs the drag; endRowDrag then brings back the row that was current
 * before. On the way in, enter and move events keep the row under the pointer in m_dragTarget,
 * checkEvent accepts or refuses it, and paintEvent frames it while m_inDragOperation is set. A
 * drop ends that state and is announced through newItemDropped. The press position and both
 * remembered rows must be set before the first move.
 */
#include "TLProjectTreeWidget.h"

#include "FontWeight.h"
#include "Logging.h"
#include "ProjectModel.h"
#include "ProjectRowText.h"
#include "RunStatusMark.h"
#include "UidDragPayload.h"
#include "VCardReader.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr QPainter::RenderHints kSmooth =
    QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing;

} // namespace

void TLProjectTreeWidget::mouseMoveEvent(QMouseEvent *event)
{
    const bool held = event->buttons() & Qt::LeftButton;
    // The drag is over: the button's moves until its release are not the
    // base view's drag selection, which would select the rows they cross.
    if (m_dragEnded && held) {
        event->accept();
        return;
    }
    const QPoint pointer = event->position().toPoint();
    // The distance is the sum of both axes: with a start distance of 10, a press at (50, 50) and a
    // move to (56, 54) give 6 + 4 = 10 and start the drag.
    if (held && (pointer - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // The pressed row, wherever the move has taken the pointer.
        if (m_pressedRow.isValid() && m_pressedRow.model() == model() && beginRowDrag(m_pressedRow, pointer)) {
            endRowDrag();
            event->accept();
            return;
        }
    }
    // Short moves, and rows that beginRowDrag turns down, get the base view's handling.
    QTreeView::mouseMoveEvent(event);
}

void TLProjectTreeWidget::endRowDrag()
{
    m_dragEnded = true;
    setState(NoState);
    // The row is looked up anew by uid and type, since an index kept from before the drag may no
    // longer hold. With no uid, or with the row gone, the selection and the current row are
    // cleared, so the dragged row does not stay current.
    const QModelIndex before = m_currentUIDBeforePress.isEmpty()
        ? QModelIndex()
        : findRow(m_currentUIDBeforePress, m_currentTypeBeforePress);
    if (before.isValid()) {
        // Where the drag ended stays in view: the shown list's row may be
        // far above it.
        const bool scrolls = hasAutoScroll();
        // setCurrentIndex scrolls to the new current row only while auto-scroll is on, so it is
        // off for this one call.
        setAutoScroll(false);
        setCurrentIndex(before);
        setAutoScroll(scrolls);
    } else if (selectionModel()) {
        selectionModel()->clear();
    }
    viewport()->update();
}

// True means that a drag ran, dropped or not. The index is not read after execDrag, because a drop
// may have rebuilt the rows by then.
bool TLProjectTreeWidget::beginRowDrag(const QModelIndex &index, const QPoint &pointer)
{
    const QString type = ProjectRowText::type(index);
    QString format;
    if (type == ProjectNodeType::Context)
        format = UidDragPayload::ContextsFormat;
    else if (type == ProjectNodeType::Project)
        format = UidDragPayload::ProjectsFormat;
    else
        return false;

    // The drag takes ownership of the data. The name travels as plain text, while the filing rules
    // read the uid stored under the format.
    auto *data = new QMimeData;
    data->setText(ProjectRowText::text(index, ProjectColumn::Name));
    data->setData(format, UidDragPayload::encode(ProjectRowText::uid(index)));

    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(composeDragIconForIndex(index));
    // With the row's left edge at 20 and the pointer at x 60, the hot spot is 36, so the picture
    // begins at 60 - 36 = 24.
    const QRect row = visualRect(index);
    // The picture starts over the row, 4 pixels right of its left edge.
    drag->setHotSpot(QPoint(pointer.x() - 4 - row.left(), pointer.y() - row.top()));
    execDrag(drag, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    return true;
}

// A runner gets the drag alone; the supported and default actions matter to QDrag::exec only.
Qt::DropAction TLProjectTreeWidget::execDrag(QDrag *drag, Qt::DropActions supportedActions,
                                             Qt::DropAction defaultAction)
{
    if (m_dragRunner)
        return m_dragRunner(drag);
    return drag->exec(supportedActions, defaultAction);
}

QPixmap TLProjectTreeWidget::composeDragIconForIndex(const QModelIndex &index) const
{
    QPixmap pixmap(width(), 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(kSmooth);
    painter.setOpacity(0.5);

    // The decoration is read from column 0, whichever column the index names. A decoration that is
    // neither an icon nor a pixmap leaves the 22 pixel square empty, and the name still starts at
    // 26.
    const QVariant decoration = index.siblingAtColumn(0).data(Qt::DecorationRole);
    const QRect iconRect(0, 0, 22, 22);
    if (decoration.metaType() == QMetaType::fromType<QIcon>())
        painter.drawPixmap(iconRect, decoration.value<QIcon>().pixmap(iconRect.size()));
    else if (decoration.metaType() == QMetaType::fromType<QPixmap>() && !decoration.value<QPixmap>().isNull())
        painter.drawPixmap(iconRect, decoration.value<QPixmap>());

    painter.setPen(Qt::black);
    painter.setFont(FontWeight::arial(12, 25));
    painter.drawText(QRect(26, 2, width() - 26, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     ProjectRowText::shownName(index));

    RunStatusMark::draw(&painter, QPoint(0, 0), ProjectRowText::number(index, ProjectColumn::RunStatus));
    return pixmap;
}

void TLProjectTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    m_inDragOperation = true;
    m_dragTarget = indexAt(event->position().toPoint());
    // Every drag may enter; the rules judge it from the first move on.
    event->setDropAction(Qt::MoveAction);
    // Qt sends move events only to a widget that accepted the enter event, so a refusal here would
    // keep checkEvent from running.
    event->accept();
    viewport()->repaint();
}

void TLProjectTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // Not the base handling: its drop indicator and auto-scroll are unused.
    m_dragTarget = indexAt(event->position().toPoint());
    // The target is stored before the check because decide clears it on a refusal; the repaint
    // after the check then shows the outcome.
    m_inDragOperation = true;
    checkEvent(event);
    viewport()->repaint();
}

void TLProjectTreeWidget::dragLeaveEvent(QDragLeaveEvent *event)
{
    QTreeView::dragLeaveEvent(event);
    m_inDragOperation = false;
    viewport()->repaint();
}

void TLProjectTreeWidget::dropEvent(QDropEvent *event)
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::dropEvent(QDropEvent*)";
    // Ends the base view's drag state; the model takes no dropped data.
    QTreeView::dropEvent(event);
    // Cleared before the signal, so a repaint caused by a receiver draws no frame. The event lives
    // only during this call, so receivers need a direct connection.
    m_inDragOperation = false;
    emit newItemDropped(event);
}

// The order of the rules counts: a URL list over a project is copied by the third rule, before the
// later URL rule, which would refuse a project row.
void TLProjectTreeWidget::checkEvent(QDropEvent *event)
{
    const QModelIndex target = indexAt(event->position().toPoint()).siblingAtColumn(0);
    if (!target.isValid())
        return;
    const QString type = ProjectRowText::type(target);
    const QString uid = ProjectRowText::uid(target);
    const QMimeData *data = event->mimeData();
    if (!data) {
        decide(event, Qt::IgnoreAction, target);
        return;
    }
    const bool hasUrls = !data->urls().isEmpty();

    // The first rule whose data and target fit decides.
    if (data->hasFormat(UidDragPayload::ItemsFormat)
        && (type == ProjectNodeType::Project || type == ProjectNodeType::FixedList)) {
        // An item payload that reads as empty names nothing to move and is refused.
        const bool named = !UidDragPayload::read(data, UidDragPayload::ItemsFormat).isEmpty();
        decide(event, named ? Qt::MoveAction : Qt::IgnoreAction, target);
    } else if (judgeFiling(event, UidDragPayload::ProjectsFormat, ProjectNodeType::Project,
                           ProjectTreeUid::ProjectsSection, target)) {
        // judged there
    } else if (hasUrls && type == ProjectNodeType::Project) {
        decide(event, Qt::CopyAction, target);
    } else if (judgeFiling(event, UidDragPayload::ContextsFormat, ProjectNodeType::Context,
                           ProjectTreeUid::ContextsSection, target)) {
        // judged there
    } else if (hasUrls) {
        const bool takesUrls = type == ProjectNodeType::Context
            || (type == ProjectNodeType::FixedList && uid == ProjectTreeUid::Inbox);
        decide(event, takesUrls ? Qt::CopyAction : Qt::IgnoreAction, target);
    } else if (data->hasText() && type == ProjectNodeType::Context) {
        // A vCard for the import, which reads it.
        decide(event, VCardReader::isVCardDrop(data) ? Qt::CopyAction : Qt::IgnoreAction, target);
    } else {
        decide(event, Qt::IgnoreAction, target);
    }
}

// False leaves the event untouched, so checkEvent goes on to its next rule; true means it is
// decided, even when refused. A context dragged over a project row gives false, as the types
// differ.
bool TLProjectTreeWidget::judgeFiling(QDropEvent *event, const QString &format, const QString &nodeType,
                                      const QString &sectionUID, const QModelIndex &target)
{
    const QString type = ProjectRowText::type(target);
    // Under a row of the same kind, or to the top of its section.
    if (!event->mimeData()->hasFormat(format)
        || (type != nodeType && !(type == ProjectNodeType::Section && ProjectRowText::uid(target) == sectionUID)))
        return false;
    const bool allowed = canFileUnder(UidDragPayload::read(event->mimeData(), format), nodeType, target);
    decide(event, allowed ? Qt::MoveAction : Qt::IgnoreAction, target);
    return true;
}

void TLProjectTreeWidget::decide(QDropEvent *event, Qt::DropAction action, const QModelIndex &target)
{
    event->setDropAction(action);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        // No row is highlighted for a refused drop.
        m_dragTarget = QPersistentModelIndex();
        return;
    }
    event->accept();
    if (m_inDragOperation)
        viewport()->repaint(visualRect(target));
}

bool TLProjectTreeWidget::canFileUnder(const QString &draggedUID, const QString &nodeType,
                                       const QModelIndex &target) const
{
    const ProjectModel *projects = projectModel();
    // A forged or stale uid names no row of the tree.
    if (!projects || draggedUID.isEmpty() || !findRow(draggedUID, nodeType).isValid())
        return false;
    if (ProjectRowText::type(target) != nodeType)
        return true; // the section row: to the top level
    // With A above B above C, A may not go under C, as that would close a loop, but C may go under
    // A.
    const QString targetUID = ProjectRowText::uid(target);
    if (nodeType == ProjectNodeType::Project)
        return !projects->isSameOrSuperProject(draggedUID, targetUID);
    return !projects->isSameOrSuperContext(draggedUID, targetUID);
}

// Keeps its own list of rows to visit instead of recursing, so a deep tree does not use up the
// stack. A miss costs a walk over the whole tree.
QModelIndex TLProjectTreeWidget::findRow(const QString &uid, const QString &nodeType) const
{
    const QAbstractItemModel *m = model();
    if (!m)
        return QModelIndex();
    QModelIndexList pending { QModelIndex() };
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeLast();
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex row = m->index(r, 0, parent);
            if (ProjectRowText::uid(row) == uid && ProjectRowText::type(row) == nodeType)
                return row;
            pending.append(row);
        }
    }
    return QModelIndex();
}

void TLProjectTreeWidget::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    if (!m_inDragOperation || !m_dragTarget.isValid())
        return;
    const QRect row = visualRect(m_dragTarget);
    QPainter painter(viewport());
    painter.save();
    painter.setRenderHints(kSmooth);
    const QColor highlight(88, 107, 218);
    painter.setPen(QPen(highlight, 2));
    painter.setBrush(QColor(88, 107, 218, 25));
    // The pen is 2 pixels wide and centred on the outline, so the rectangle is inset by 1: in a
    // viewport 200 wide it runs from 1 to 199 and the stroke covers 0 to 200.
    painter.drawRoundedRect(QRect(1, row.top(), viewport()->width() - 2, row.height()), 1, 1, Qt::AbsoluteSize);
    painter.restore();
}
