/*
 * Turns the check marks of menu commands, which are looked up by their text, into calls on the
 * item panel, and copies the panel's answers back into which commands are enabled. The toggle
 * slots read a command after its mark has changed, so a trigger that does not come from the
 * command itself has to flip the mark first, as the two Button slots do. The sort order and the
 * type of the reschedule bar can also come from QSettings, which this code reads but does not
 * write.
 */
#include "MainWindow.h"

#include "Logging.h"
#include "TLActionDockWidget.h"

#include <QAction>
#include <QSettings>

// Kind filters, sort order, the reschedule bar and the completed and
// structure toggles. The slots keep no state: the item panel holds what is
// shown, the commands what the ribbon shows.

namespace {

// Sort orders 0 to 4.
const QList<const char *> kSortCommands{ "&Flagged", "&Prioritized", "&Most Recent Entries", "&Due Next",
                                         "&Alphabetically" };

// Both readers below use 2 when nothing is stored; a stored 0 means that the bar is off.
const QString kRescheduleKey = QStringLiteral("rescheduleReview");

} // namespace

// The key has to be the text that command() knows; without a match nothing happens and nothing is
// logged.
void MainWindow::setCommandEnabled(const char *key, bool enabled)
{
    if (QAction *action = command(QLatin1String(key)))
        action->setEnabled(enabled);
}

void MainWindow::setCommandChecked(const char *key, bool checked)
{
    if (QAction *action = command(QLatin1String(key)))
        action->setChecked(checked);
}

// Goes through the whole group, so the previous choice loses its mark in the same pass. An index
// outside the group clears them all: with five sort commands, order 7 leaves none checked.
void MainWindow::checkOneCommand(const QList<const char *> &group, int chosen)
{
    for (int i = 0; i < group.size(); ++i)
        setCommandChecked(group.at(i), i == chosen);
}

bool MainWindow::isCommandChecked(const char *key) const
{
    const QAction *action = command(QLatin1String(key));
    // A command that is not found counts as unchecked.
    return action && action->isChecked();
}

void MainWindow::viewToggleAIDFilter()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    // A checked filter hides its kind.
    const bool hideDecisions = isCommandChecked("&Filter Decisions");
    const bool hideInformation = isCommandChecked("&Filter Information");
    const bool hideActions = isCommandChecked("&Filter Actions");
    // The panel is told what to show, not what to hide, hence the negations, and in the order
    // actions, information, decisions. With just "&Filter Decisions" checked the call is (true,
    // true, false).
    itemPanel->updateAIDByMenuSelection(!hideActions, !hideInformation, !hideDecisions);
}

int MainWindow::storedItemSortOrder()
{
    // Gives 0, the flagged order, when nothing is stored and also when the stored value is not a
    // number.
    return QSettings().value(QStringLiteral("itemSortOrder"), 0).toInt();
}

void MainWindow::setItemSorting(int order)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << order;
    // -1 asks for the stored order; any other value is used as it comes and is not stored here.
    if (order == -1)
        order = storedItemSortOrder();
    // One exclusive set without an action group: the chosen one stays
    // checked when it is triggered again.
    checkOneCommand(kSortCommands, order);
    itemPanel->setItemSortOrder(order);
}

void MainWindow::viewChangeSortToFlagged()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    setItemSorting(0);
}

void MainWindow::viewChangeSortToPrioritized()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    setItemSorting(1);
}

void MainWindow::viewChangeSortToMostRecent()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    setItemSorting(2);
}

void MainWindow::viewChangeSortToDueNext()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    setItemSorting(3);
}

void MainWindow::viewChangeSortToAlphabetically()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    setItemSorting(4);
}

void MainWindow::viewToggleRescheduleBarTriggered()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    // The unchecked command gives 0 whatever the preference says. Checked, a stored 1 gives 1,
    // while a stored 0 or no stored value gives 2.
    int type = 0;
    if (isCommandChecked("&Show Schedule Next Review Bar")) {
        type = QSettings().value(kRescheduleKey, 2).toInt();
        // Switched on by hand while the preference says "Off".
        if (type == 0)
            type = 2;
    }
    itemPanel->setRescheduleDisplayBarType(type);
    itemPanel->dayBreakUpdate(true);
}

// The panel's own button ends here, so the command's mark has not changed yet and is flipped
// before the shared slot reads it. setChecked does not emit triggered(), which is why that slot is
// called directly.
void MainWindow::viewToggleCompletedButtonTriggered()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    setCommandChecked("&Show Completed", !isCommandChecked("&Show Completed"));
    viewToggleCompletedTriggered();
}

void MainWindow::viewToggleCompletedTriggered()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    itemPanel->updateCompletedByMenuSelection(isCommandChecked("&Show Completed"));
}

// Runs when the panel signals a new status. It changes whether the command can be used and leaves
// its check mark alone.
void MainWindow::filterCompletedRefresh()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    setCommandEnabled("&Show Completed", itemPanel->filterCompletedMenuStatus());
}

void MainWindow::viewToggleTaskStructureButtonTriggered()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    setCommandChecked("&Show Structure", !isCommandChecked("&Show Structure"));
    viewToggleTaskStructureTriggered();
}

void MainWindow::viewToggleTaskStructureTriggered()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    itemPanel->updateTaskStructureByMenuSelection(isCommandChecked("&Show Structure"));
}

void MainWindow::filterTaskStructureRefresh()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    setCommandEnabled("&Show Structure", itemPanel->filterTaskStructureMenuStatus());
}

void MainWindow::filterShareRefresh()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    setCommandEnabled("Send Task List By Email...", itemPanel->filterShareMenuStatus());
    setCommandEnabled("Export Task List...", itemPanel->filterShareMenuStatus());
}

void MainWindow::reviewSettingsChanged()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    // The stored type goes to the panel unchanged: a 0 stays 0 here, unlike in the slot for the
    // menu command, where checking it by hand turns 0 into 2.
    itemPanel->setRescheduleDisplayBarType(QSettings().value(kRescheduleKey, 2).toInt());
    itemPanel->dayBreakUpdate(true);
    // Reads the stored sort order again and moves the check mark along with it.
    setItemSorting(-1);
}
