#include "MainWindow.h"

#include "Clock.h"
#include "LocalDateTime.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "ProjectModel.h"
#include "ProjectRowText.h"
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
    // The list the item panel shows, whichever row the sidebar highlights,
    // and every list the named item counts in: a copy or a move files it
    // where the shown list may not be.
    if (ProjectModel *projects = projectPanel->projectModel()) {
        const QString shownUID = itemPanel->currentListUID();
        if (ProjectRowText::type(projects->indexForUID(shownUID)) == ProjectNodeType::ReviewList)
            itemPanel->dayBreakUpdate(false);
        QStringList lists { shownUID };
        if (!uid.isEmpty())
            lists += projects->countedListsOfItem(uid);
        lists.removeDuplicates();
        for (const QString &list : std::as_const(lists))
            projects->recountItemsForUID(list);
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
