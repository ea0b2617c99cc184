/*
 * Reads the current project row, the focused widget, the clipboard and the undo and redo stacks,
 * and turns them into enabled and checked states for the window's commands. The commands are
 * addressed by their catalogue keys, so a key spelled differently here would miss its command.
 * Nothing is kept between runs: each update reads its sources again, and a change to a project row
 * simply starts the project update once more.
 */
#include "MainWindow.h"

#include "EditCommandState.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "ProjectRowText.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDockWidget.h"

#include <QApplication>
#include <QClipboard>

// Enabled and checked states of the edit, view and project commands, each
// worked out again from scratch whenever one of the slots runs.

namespace {

const char *const kFlagCommand = "&Flag Folder";
// By the number the project stores: category, status light, run status.
const QList<const char *> kTypeCommands{ "&Project", "&Folder", "&Meeting" };
const QList<const char *> kLightCommands{ "&Green", "&Yellow", "&Red" };
const QList<const char *> kRunCommands{ "&Active", "&On Hold", "&Canceled", "Run/&Completed" };

// The command of a group that a stored number names; any other text names
// the first.
int chosenIn(const QList<const char *> &group, const QString &stored)
{
    // Starts at 1 because 0 is also the answer for empty or unknown text. With the lights, "2"
    // gives 2, "&Red", while "0", "" and "7" all give 0, "&Green".
    for (int i = 1; i < group.size(); ++i) {
        if (stored == QString::number(i))
            return i;
    }
    return 0;
}

} // namespace

void MainWindow::updateMenuProject()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    const QModelIndex index = projectPanel->currentIndex();
    const bool isProject = index.isValid() && ProjectRowText::type(index) == ProjectNodeType::Project;
    // These stay empty when the current row is no project, so the flag is unchecked and each group
    // falls back to its first command, while all of them are disabled.
    QString flagged, category, status, runStatus;
    if (isProject) {
        flagged = ProjectRowText::text(index, ProjectColumn::Flagged);
        category = ProjectRowText::text(index, ProjectColumn::Category);
        status = ProjectRowText::text(index, ProjectColumn::Status);
        runStatus = ProjectRowText::text(index, ProjectColumn::RunStatus);
    }

    for (const char *key : QList<const char *>{ kFlagCommand } + kTypeCommands + kLightCommands + kRunCommands)
        setCommandEnabled(key, isProject);

    setCommandChecked(kFlagCommand, flagged == QLatin1String("1"));
    checkOneCommand(kTypeCommands, chosenIn(kTypeCommands, category));
    checkOneCommand(kLightCommands, chosenIn(kLightCommands, status));
    checkOneCommand(kRunCommands, chosenIn(kRunCommands, runStatus));
}

void MainWindow::updateMenuEdit()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    TLActionTreeWidget *itemTree = itemPanel->actionTree();
    const bool dashboardShown = projectPanel->currentIndexDBID() == ProjectTreeUid::ProjectDashboard;
    // While the history is held, both stacks are passed on as empty, whatever they contain.
    const bool held = undoHistoryHeld();
    const EditCommandState state = EditCommandState::forFocus(
        QApplication::focusWidget(), QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard),
        held || undoStack.isEmpty(), held || redoStack.isEmpty(), itemTree, dashboardShown);

    setCommandEnabled("&Undo", state.undo);
    setCommandEnabled("&Redo", state.redo);
    setCommandEnabled("&Cut", state.selection);
    setCommandEnabled("&Copy", state.selection);
    setCommandEnabled("&Paste", state.paste);
    setCommandEnabled("&Duplicate", state.duplicate);
    setCommandEnabled("&Delete", state.remove);

    // The dashboard's tiles keep the item commands as they were.
    if (dashboardShown)
        return;
    const bool hasCurrentItem = itemTree->currentIndex().isValid();
    setCommandEnabled("&Deselect", hasCurrentItem);
    setCommandEnabled("Send Item By Email...", hasCurrentItem);
}

void MainWindow::updateMenuView()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    setCommandChecked("&Show Schedule Next Review Bar", itemPanel->rescheduleDisplayBarType() > 0);
}

void MainWindow::projectDataChanged(QModelIndex topLeft, QModelIndex bottomRight)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    // The changed range is not compared with the current row: a change to any row refreshes the
    // commands.
    Q_UNUSED(topLeft)
    Q_UNUSED(bottomRight)
    updateMenuProject();
}
