#include "MainWindow.h"

#include "ActionModel.h"
#include "Clock.h"
#include "LocalDateTime.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "ProjectModel.h"
#include "QueuedItemChanges.h"
#include "TLActionDockWidget.h"
#include "TLProjectDockWidget.h"

#include <QTimer>

// The daybreak timer, the badge and the recounts of the project tree.

namespace {

// A row index as the recounts take it: row and column set, model set.
bool isUsable(const QModelIndex &index)
{
    return index.row() >= 0 && index.column() >= 0 && index.model();
}

} // namespace

void MainWindow::setNextDaybreakTimer()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    if (!daybreakTimer) {
        daybreakTimer = new QTimer(this);
        daybreakTimer->setObjectName(QStringLiteral("daybreakTimer"));
        connect(daybreakTimer, &QTimer::timeout, this, &MainWindow::dayBreakUpdate);
    }
    // Local midnight as a moment: the difference counts a clock change on
    // the way, so the interval is 23 or 25 hours on those days.
    const QDateTime next = LocalDateTime::at(Clock::now().date().addDays(1), QTime(0, 0));
    const qint64 interval = Clock::now().msecsTo(next);
    daybreakTimer->start(int(qBound(qint64(1), interval, qint64(26) * 3600 * 1000)));
}

void MainWindow::dayBreakUpdate()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    daybreakTimer->stop();
    itemPanel->dayBreakUpdate(true);
    setNextDaybreakTimer();
    updateAppBadge();
}

void MainWindow::updateAppBadge()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    // The platform shows no application badge.
}

void MainWindow::recountProjectRow(const QString &uid)
{
    ProjectModel *projects = projectPanel->projectModel();
    if (!projects)
        return;
    const QModelIndex index = projects->indexForUID(uid);
    if (isUsable(index))
        projects->recountItemsForIndex(index);
}

void MainWindow::itemCountInCurrentListChanged(QString uid)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << uid;
    const QModelIndex index = projectPanel->currentIndex();
    QString listUID;
    if (isUsable(index)) {
        listUID = index.sibling(index.row(), ProjectColumn::Uid).data().toString();
        const QString type = index.sibling(index.row(), ProjectColumn::Type).data().toString();
        if (type == ProjectNodeType::Project
            || (type == ProjectNodeType::FixedList && listUID == ProjectTreeUid::Inbox)) {
            if (ProjectModel *projects = projectPanel->projectModel())
                projects->recountItemsForIndex(index);
        } else if (type == ProjectNodeType::ReviewList) {
            itemPanel->dayBreakUpdate(false);
        }
    }
    ActionModel *items = itemPanel->itemModel();
    if (!uid.isEmpty() && items) {
        const QString projectUID = items->getProjectUIDForUID(uid);
        if (!projectUID.isEmpty() && projectUID != listUID)
            recountProjectRow(projectUID);
        // Contexts linked with a role are not counted as the context's items.
        for (const QString &contextUID : items->getContextUIDListForUID(uid, QString()))
            recountProjectRow(contextUID);
    }
    updateAppBadge();
    updateMenuEdit();
}

void MainWindow::itemCountForContextUIDChanged(QString uid)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << uid;
    // Counted now, it would show the state before the changes on their way;
    // every context is counted once they are in.
    if (QueuedItemChanges::pending() > 0)
        return;
    recountProjectRow(uid);
}
