/*
 * Keeps an ordered list of project uids and lays out one tile for each in a two-column grid inside
 * a scroll area. Adding and removing take the same path: change tileUids, write it to the
 * settings, then let composeLayout read the settings back and rebuild the tiles. The write has to
 * come before the rebuild, since composeLayout overwrites tileUids with what is stored. Requests
 * from the tiles are emitted again as the dashboard's own signals, and dragged data counts only
 * when droppedProject finds a listed project in it.
 */
#include "TLProjectDashboardWidget.h"

#include "BWDBHelper.h"
#include "DashboardTileSettings.h"
#include "Logging.h"
#include "ProjectModel.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDashboardTile.h"
#include "UidDragPayload.h"
#include "UndoRedoObject.h"

#include <QDropEvent>
#include <QGridLayout>
#include <QMimeData>
#include <QScrollArea>
#include <QVBoxLayout>

TLProjectDashboardWidget::TLProjectDashboardWidget(QWidget *parent)
    : QWidget(parent)
{
    qCDebug(lcPanels) << "TLProjectDashboardWidget::TLProjectDashboardWidget(QWidget*)";
    // An empty placeholder that the first composeLayout takes out and deletes. The constructor
    // reads no settings and makes no tiles, so the dashboard stays blank until that call.
    dashboardWidget = new QWidget;
    scrollArea = new QScrollArea;
    scrollArea->setObjectName(QStringLiteral("dashboardScrollArea"));
    scrollArea->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Makes the content follow the width of the viewport, which gives the two stretched grid
    // columns something to share.
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(dashboardWidget);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scrollArea);
    setLayout(column);
    setAcceptDrops(true);
}

TLProjectDashboardWidget::~TLProjectDashboardWidget() = default;

// Each run replaces all the tiles, so pointers obtained from tileList() or actionTree() before it
// must not be used afterwards.
void TLProjectDashboardWidget::composeLayout()
{
    qCDebug(lcPanels) << "void TLProjectDashboardWidget::composeLayout()";
    // When nothing is stored yet, whatever read() returned is written back at once and becomes the
    // stored list.
    tileUids = DashboardTileSettings::read();
    if (!DashboardTileSettings::isStored())
        saveTilesToSettings();

    // Drops only the pointers. The old tiles still belong to the old content widget, which is
    // taken down at the end of this method.
    tiles.clear();
    for (const QString &uid : std::as_const(tileUids)) {
        // Has no parent until content->setLayout(grid) adopts it. A uid that stands in the list
        // twice gets two tiles, as repeats are not filtered here.
        auto *tile = new TLProjectDashboardTile(uid, nullptr);
        connect(tile, &TLProjectDashboardTile::removeProjectFromDashboard, this,
                &TLProjectDashboardWidget::removeProjectFromDashboard);
        connect(tile, &TLProjectDashboardTile::goToProjectRequested, this, &TLProjectDashboardWidget::goToProject);
        connect(tile, &TLProjectDashboardTile::selectionChangeRequested, this,
                &TLProjectDashboardWidget::itemSelectionChanged);
        connect(tile, &TLProjectDashboardTile::toggleQuickLookRequested, this,
                &TLProjectDashboardWidget::toogleQuickLook);
        // Undo records are taken straight from the tile's tree, because the tile has no signal of
        // its own for them.
        connect(tile->actionTree(), &TLActionTreeWidget::undoableActionTriggered, this,
                &TLProjectDashboardWidget::addUndoAction);
        tiles.append(tile);
    }

    auto *grid = new QGridLayout;
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setSpacing(15);
    const int count = int(tiles.size());
    // Rounds the number of rows up: 5 tiles give (5 + 1) / 2 = 3 rows, holding tiles 0 and 1, 2
    // and 3, and 4 beside an empty filler widget. Without tiles the loop does not run and the grid
    // stays empty.
    for (int row = 0; row < (count + 1) / 2; ++row) {
        grid->addWidget(tiles.at(2 * row), row, 0);
        if (2 * row + 1 < count)
            grid->addWidget(tiles.at(2 * row + 1), row, 1);
        else
            grid->addWidget(new QWidget, row, 1);
    }
    grid->setColumnStretch(0, 50);
    grid->setColumnStretch(1, 50);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("dashboardWidget"));
    content->setLayout(grid);
    content->setBackgroundRole(QPalette::Window);
    // The selector names the content widget by its object name; a plain QWidget rule would also
    // colour the tiles and the widgets inside them.
    setStyleSheet(QStringLiteral("QWidget#dashboardWidget {background: #5e7db2;}"));

    // A tile's close button gets here while it is still handling its click:
    // the old content and its tiles leave the scroll area now and are freed
    // once control is back in the event loop (or with the dashboard).
    if (QWidget *previous = scrollArea->takeWidget()) {
        previous->setParent(this);
        previous->hide();
        previous->deleteLater();
    }
    scrollArea->setWidget(content);
    dashboardWidget = content;
    scrollArea->update();
}

void TLProjectDashboardWidget::saveTilesToSettings()
{
    qCDebug(lcPanels) << "void TLProjectDashboardWidget::saveTilesToSettings()";
    DashboardTileSettings::write(tileUids);
}

void TLProjectDashboardWidget::addProjectToDashboard(QString uid)
{
    qCDebug(lcPanels) << "void TLProjectDashboardWidget::addProjectToDashboard(QString)" << uid;
    // Expects composeLayout to have run: the uid is appended to the list of the last rebuild, and
    // the save then writes that whole list over the stored one.
    tileUids.append(uid);
    saveTilesToSettings();
    composeLayout();
    emit projectDashboardSettingsChanged();
}

void TLProjectDashboardWidget::removeProjectFromDashboard(QString uid)
{
    qCDebug(lcPanels) << "void TLProjectDashboardWidget::removeProjectFromDashboard(QString)" << uid;
    // A uid without a tile leaves the settings and the tiles as they are, but the signal below
    // still goes out.
    if (tileUids.contains(uid)) {
        tileUids.removeAll(uid);
        saveTilesToSettings();
        composeLayout();
    }
    emit projectDashboardSettingsChanged();
}

void TLProjectDashboardWidget::goToProject(QString uid)
{
    qCDebug(lcPanels) << "void TLProjectDashboardWidget::goToProject(QString)" << uid;
    emit goToProjectRequested(uid);
}

void TLProjectDashboardWidget::itemSelectionChanged(QString uid)
{
    qCDebug(lcPanels) << "void TLProjectDashboardWidget::itemSelectionChanged(QString)" << uid;
    emit selectionChanged(uid);
}

void TLProjectDashboardWidget::toogleQuickLook()
{
    qCDebug(lcPanels) << "void TLProjectDashboardWidget::toogleQuickLook()";
    emit toggleQuickLookRequested();
}

void TLProjectDashboardWidget::addUndoAction(UndoRedoObject *record)
{
    qCDebug(lcPanels) << "void TLProjectDashboardWidget::addUndoAction(UndoRedoObject*)";
    emit undoableActionTriggered(record);
}

// --- drops ---

namespace {

// The dragged project's uid, or the empty text when the data names no
// project the project tree lists: drag data may come from anywhere.
QString droppedProject(const QMimeData *data)
{
    if (!data || !data->hasFormat(UidDragPayload::ProjectsFormat))
        return QString();
    const QString uid = UidDragPayload::read(data, UidDragPayload::ProjectsFormat);
    // Runs again for each move event of a drag that carries the projects format, so this lookup
    // has to stay cheap.
    return ProjectModel::isListedProject(BWDBHelper::masterDatabase(), uid) ? uid : QString();
}

// Sets both answers: the action tells the drag source that nothing was taken, and ignore() leaves
// the event unaccepted.
void refuse(QDropEvent *event)
{
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

} // namespace

void TLProjectDashboardWidget::checkEvent(QDropEvent *event)
{
    const QString uid = droppedProject(event->mimeData());
    // Stricter than dropEvent: a project that already has a tile is refused while it hovers,
    // whereas dropEvent accepts it and adds nothing.
    if (uid.isEmpty() || tileUids.contains(uid)) {
        refuse(event);
        return;
    }
    // A copy leaves the project where it was dragged from; a move could make the source remove it
    // there.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TLProjectDashboardWidget::dragEnterEvent(QDragEnterEvent *event)
{
    qCDebug(lcPanels) << "void TLProjectDashboardWidget::dragEnterEvent(QDragEnterEvent*)";
    // The base class goes first, so that checkEvent has the last word on whether the event is
    // accepted.
    QWidget::dragEnterEvent(event);
    checkEvent(event);
}

void TLProjectDashboardWidget::dragMoveEvent(QDragMoveEvent *event)
{
    qCDebug(lcPanels) << "void TLProjectDashboardWidget::dragMoveEvent(QDragMoveEvent*)";
    QWidget::dragMoveEvent(event);
    checkEvent(event);
}

void TLProjectDashboardWidget::dragLeaveEvent(QDragLeaveEvent *event)
{
    qCDebug(lcPanels) << "void TLProjectDashboardWidget::dragLeaveEvent(QDragLeaveEvent*)";
    QWidget::dragLeaveEvent(event);
}

void TLProjectDashboardWidget::dropEvent(QDropEvent *event)
{
    qCDebug(lcPanels) << "void TLProjectDashboardWidget::dropEvent(QDropEvent*)";
    QWidget::dropEvent(event);
    // Judges the data again instead of relying on the answer given while the drag was hovering.
    const QString uid = droppedProject(event->mimeData());
    if (uid.isEmpty()) {
        refuse(event);
        return;
    }
    // A project already shown is taken as a copy that changes nothing.
    if (!tileUids.contains(uid))
        addProjectToDashboard(uid);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
