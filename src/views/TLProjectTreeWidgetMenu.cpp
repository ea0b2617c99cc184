/*
 * Builds the context menu for the current row and turns the chosen entry into a signal or a write.
 * showContextMenu settles the row and the global position, fillContextMenu picks the entries by
 * node type, and addProjectSubmenus adds the folder type and status choices with ticks read from
 * the row. Those choices go to the public setters, which write to the model, while the private
 * slots only log and emit. The menu is built anew at each showing, so its ticks follow the stored
 * values.
 */
#include "TLProjectTreeWidget.h"

#include "Logging.h"
#include "ProjectRowText.h"

#include <QMenu>

namespace {

// Ticking the action here runs no setter: setChecked does not emit triggered, which comes only
// when the entry is activated.
QAction *addCheckable(QMenu *menu, const QString &text, bool checked)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

// Without useCurrent the row under the point is made current first, because the entries act on the
// current row and not on the point. Over empty space no menu opens.
void TLProjectTreeWidget::showContextMenu(const QPoint &point, bool useCurrent)
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::showContextMenu(QPoint,bool)" << point << useCurrent;
    QPoint menuPosition = point;
    if (!useCurrent) {
        const QModelIndex index = indexAt(point);
        if (!index.isValid())
            return;
        if (index != currentIndex())
            setCurrentIndex(index);
        // The main window shows the list of the row, as for a click.
        emit activated(index);
        menuPosition = mapToGlobal(point);
    }
    QMenu menu;
    // The current row is read again here, since receivers of activated may have changed it or the
    // model's rows.
    fillContextMenu(&menu, currentIndex());
    // exec blocks until the menu closes, and the chosen entry's slot runs before it returns, so
    // the menu can live on the stack.
    menu.exec(menuPosition);
}

void TLProjectTreeWidget::fillContextMenu(QMenu *menu, const QModelIndex &current)
{
    const QString type = ProjectRowText::type(current);
    const bool renamable = type == ProjectNodeType::Context || type == ProjectNodeType::Project;
    if (renamable) {
        connect(menu->addAction(tr("Rename")), &QAction::triggered, this, &TLProjectTreeWidget::editSelectedItem);
        menu->addSeparator();
    }
    // These two entries are in the menu of every node type, sections included.
    connect(menu->addAction(tr("Add Project")), &QAction::triggered, this,
            &TLProjectTreeWidget::addProjectSelected);
    connect(menu->addAction(tr("Add Context")), &QAction::triggered, this,
            &TLProjectTreeWidget::addContextSelected);

    if (type == ProjectNodeType::Context) {
        menu->addSeparator();
        connect(menu->addAction(tr("&Delete Context")), &QAction::triggered, this,
                &TLProjectTreeWidget::delSelectedItemFromContextMenu);
    } else if (type == ProjectNodeType::Project) {
        menu->addSeparator();
        addProjectSubmenus(menu, current);
        menu->addSeparator();
        connect(menu->addAction(tr("&Delete Project")), &QAction::triggered, this,
                &TLProjectTreeWidget::delSelectedItemFromContextMenu);
    } else if (type == ProjectNodeType::FixedList) {
        // A fixed list other than Completed and Trash gets the separator alone, which QMenu hides
        // at the end of a menu by default.
        menu->addSeparator();
        const QString uid = ProjectRowText::uid(current);
        if (uid == ProjectTreeUid::Completed) {
            connect(menu->addAction(tr("&Move all Completed to Trash")), &QAction::triggered, this,
                    &TLProjectTreeWidget::moveAllCompletedToTrashFromContextMenu);
        } else if (uid == ProjectTreeUid::Trash) {
            connect(menu->addAction(tr("&Empty Trash")), &QAction::triggered, this,
                    &TLProjectTreeWidget::emptyTrashFromContextMenu);
        }
    }
}

// The stored texts are compared with digits, and the first choice of each group takes whatever
// matches no other digit. An empty category or "0" therefore ticks Project, "1" Folder and "2"
// Meeting, so exactly one entry per group is ticked. The digits must agree with those the setters
// write.
void TLProjectTreeWidget::addProjectSubmenus(QMenu *menu, const QModelIndex &current)
{
    const QString category = ProjectRowText::text(current, ProjectColumn::Category);
    const QString flagged = ProjectRowText::text(current, ProjectColumn::Flagged);
    const QString status = ProjectRowText::text(current, ProjectColumn::Status);
    const QString run = ProjectRowText::text(current, ProjectColumn::RunStatus);
    const QString one = QStringLiteral("1");
    const QString two = QStringLiteral("2");
    const QString three = QStringLiteral("3");

    QMenu *folderType = menu->addMenu(tr("Folder Type"));
    // Flagged stands apart from the three types below: it has its own column and toggles, so a
    // flagged project can be of any type.
    connect(addCheckable(folderType, tr("Flagged"), flagged == one), &QAction::triggered, this,
            &TLProjectTreeWidget::setSelectedFolderTypeToggleFlagging);
    folderType->addSeparator();
    connect(addCheckable(folderType, tr("Project"), category != one && category != two), &QAction::triggered,
            this, &TLProjectTreeWidget::setSelectedFolderTypeProject);
    connect(addCheckable(folderType, tr("Folder"), category == one), &QAction::triggered, this,
            &TLProjectTreeWidget::setSelectedFolderTypeFolder);
    connect(addCheckable(folderType, tr("Meeting"), category == two), &QAction::triggered, this,
            &TLProjectTreeWidget::setSelectedFolderTypeMeeting);

    QMenu *statusMenu = menu->addMenu(tr("Status"));
    connect(addCheckable(statusMenu, tr("Green"), status != one && status != two), &QAction::triggered, this,
            &TLProjectTreeWidget::setSelectedFolderStatusGreen);
    connect(addCheckable(statusMenu, tr("Yellow"), status == one), &QAction::triggered, this,
            &TLProjectTreeWidget::setSelectedFolderStatusYellow);
    connect(addCheckable(statusMenu, tr("Red"), status == two), &QAction::triggered, this,
            &TLProjectTreeWidget::setSelectedFolderStatusRed);
    statusMenu->addSeparator();
    // The run status is a column separate from the colour above. A project with status "1" and run
    // status "2" shows both Yellow and Cancelled ticked.
    connect(addCheckable(statusMenu, tr("Active"), run != one && run != two && run != three),
            &QAction::triggered, this, &TLProjectTreeWidget::setSelectedFolderStatusActive);
    connect(addCheckable(statusMenu, tr("On Hold"), run == one), &QAction::triggered, this,
            &TLProjectTreeWidget::setSelectedFolderStatusOnHold);
    connect(addCheckable(statusMenu, tr("Cancelled"), run == two), &QAction::triggered, this,
            &TLProjectTreeWidget::setSelectedFolderStatusCancelled);
    connect(addCheckable(statusMenu, tr("Completed"), run == three), &QAction::triggered, this,
            &TLProjectTreeWidget::setSelectedFolderStatusCompleted);
}

// The signal carries no row, so a receiver that needs one has to ask the tree for its current row.
void TLProjectTreeWidget::addProjectSelected()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::addProjectSelected()";
    emit addProject();
}

void TLProjectTreeWidget::addContextSelected()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::addContextSelected()";
    emit addContext();
}

void TLProjectTreeWidget::editSelectedItem()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::editSelectedItem()";
    emit editCurrentItem();
}

// Serves both delete entries; the signal does not tell a context from a project, so the receiver
// must find out from the current row.
void TLProjectTreeWidget::delSelectedItemFromContextMenu()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::delSelectedItemFromContextMenu()";
    emit delSelectedItem();
}

void TLProjectTreeWidget::emptyTrashFromContextMenu()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::emptyTrashFromContextMenu()";
    emit emptyTrash();
}

void TLProjectTreeWidget::moveAllCompletedToTrashFromContextMenu()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::moveAllCompletedToTrashFromContextMenu()";
    emit moveAllCompletedToTrash();
}
