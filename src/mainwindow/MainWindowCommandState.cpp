#include "MainWindow.h"

#include "EditCommandState.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "ProjectRowText.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDockWidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>

// Enabled and checked states of the edit, view and project commands, each
// worked out again from scratch whenever one of the slots runs.

namespace {

void enable(QAction *action, bool enabled)
{
    if (action)
        action->setEnabled(enabled);
}

// Unchecks every command of a group but the chosen one.
void checkOnly(const QList<QAction *> &group, QAction *chosen)
{
    for (QAction *action : group) {
        if (action)
            action->setChecked(action == chosen);
    }
}

} // namespace

void MainWindow::updateMenuProject()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    const QModelIndex index = projectPanel->currentIndex();
    const bool isProject = index.isValid() && ProjectRowText::type(index) == ProjectNodeType::Project;
    QString flagged, category, status, runStatus;
    if (isProject) {
        flagged = ProjectRowText::text(index, ProjectColumn::Flagged);
        category = ProjectRowText::text(index, ProjectColumn::Category);
        status = ProjectRowText::text(index, ProjectColumn::Status);
        runStatus = ProjectRowText::text(index, ProjectColumn::RunStatus);
    }

    QAction *flag = command(QStringLiteral("&Flag Folder"));
    const QList<QAction *> types{ command(QStringLiteral("&Project")), command(QStringLiteral("&Folder")),
                                  command(QStringLiteral("&Meeting")) };
    const QList<QAction *> lights{ command(QStringLiteral("&Green")), command(QStringLiteral("&Yellow")),
                                   command(QStringLiteral("&Red")) };
    const QList<QAction *> runs{ command(QStringLiteral("&Active")), command(QStringLiteral("&On Hold")),
                                 command(QStringLiteral("&Canceled")), command(QStringLiteral("Run/&Completed")) };

    for (QAction *action : QList<QAction *>{ flag } + types + lights + runs)
        enable(action, isProject);

    if (flag)
        flag->setChecked(flagged == QLatin1String("1"));
    checkOnly(types, category == QLatin1String("1")   ? types.at(1)
                     : category == QLatin1String("2") ? types.at(2)
                                                      : types.at(0));
    checkOnly(lights, status == QLatin1String("1")   ? lights.at(1)
                      : status == QLatin1String("2") ? lights.at(2)
                                                     : lights.at(0));
    checkOnly(runs, runStatus == QLatin1String("1")   ? runs.at(1)
                    : runStatus == QLatin1String("2") ? runs.at(2)
                    : runStatus == QLatin1String("3") ? runs.at(3)
                                                      : runs.at(0));
}

void MainWindow::updateMenuEdit()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    TLActionTreeWidget *itemTree = itemPanel->actionTree();
    const bool dashboardShown = projectPanel->currentIndexDBID() == ProjectTreeUid::ProjectDashboard;
    const EditCommandState state = EditCommandState::forFocus(
        QApplication::focusWidget(), QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard),
        undoStack.isEmpty(), redoStack.isEmpty(), itemTree, dashboardShown);

    enable(command(QStringLiteral("&Undo")), state.undo);
    enable(command(QStringLiteral("&Redo")), state.redo);
    enable(command(QStringLiteral("&Cut")), state.selection);
    enable(command(QStringLiteral("&Copy")), state.selection);
    enable(command(QStringLiteral("&Paste")), state.paste);
    enable(command(QStringLiteral("&Duplicate")), state.duplicate);
    enable(command(QStringLiteral("&Delete")), state.remove);

    // The dashboard's tiles keep the item commands as they were.
    if (dashboardShown)
        return;
    const bool hasCurrentItem = itemTree->currentIndex().isValid();
    enable(command(QStringLiteral("&Deselect")), hasCurrentItem);
    enable(command(QStringLiteral("Send Item By Email...")), hasCurrentItem);
}

void MainWindow::updateMenuView()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    if (QAction *bar = command(QStringLiteral("&Show Schedule Next Review Bar")))
        bar->setChecked(itemPanel->rescheduleDisplayBarType() > 0);
}

void MainWindow::projectDataChanged(QModelIndex topLeft, QModelIndex bottomRight)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    Q_UNUSED(topLeft)
    Q_UNUSED(bottomRight)
    updateMenuProject();
}
