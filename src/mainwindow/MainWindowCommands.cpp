/*
 * Builds the window's commands from one constant table and connects them to the code that carries
 * them out. createActions turns each table row into a QAction and registers it under an
 * untranslated key; createRibbonUIConnections later finds the actions by that key and binds them
 * to slots of the window, the project panel, its tree or the item panel. The actions must
 * therefore be made first, and both panels must exist before the connections are. Shortcuts are
 * settled so that a key a command names for itself is taken out of the platform's bindings for the
 * standard commands.
 */
#include "MainWindow.h"

#include "Logging.h"
#include "RibbonBar.h"
#include "ShiftedKeyShortcuts.h"
#include "TLActionDockWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QShortcut>

namespace {

// How an action starts out. Checked implies checkable, and Disabled is an action that cannot be
// checked and waits for other code to enable it.
enum class State { Plain, Checkable, Checked, Disabled };

// One row of the catalogue. Unused texts are empty strings and not null, because createActions
// looks at their first character without testing the pointer.
struct CommandSpec
{
    const char *key; // the text, or "<group>/<text>" for a text used twice
    // Shown to the user and translated when the action is made. The key is not translated, so
    // lookups work the same in each language.
    const char *text;
    const char *shortcut; // a key text; empty for none
    // Looked at only when the shortcut text is empty; a row that gives both would use the text
    // alone.
    QKeySequence::StandardKey standard;
    const char *icon;
    const char *tip;
    // A shorter label for places such as tool buttons. When it is empty, Qt derives one from the
    // text by dropping the mnemonic mark and the trailing dots.
    const char *iconText;
    State state;
};

// Marks a row without a standard key. Together with an empty shortcut text it leaves the command
// without a key, as with "&Review Everything".
constexpr auto none = QKeySequence::UnknownKey;

// In the order the commands are made.
const CommandSpec kCatalogue[] = {
    { "&Options", "&Options", "Ctrl+,", none, "", "Set Preferences for this application", "", State::Plain },
    { "Add &Project", "Add &Project", "Ctrl+Shift+N", none, ":icons2/FolderIconMonoProject22.png", "Create a new Project", "", State::Plain },
    { "Add &Context", "Add &Context", "Alt+Ctrl+Shift+N", none, ":icons2/ContextProjectBarIcon22px.png", "Create a new Context", "", State::Plain },
    { "Import...", "Import...", "Ctrl+Alt+I", none, ":icons2/crystal/png/32x32/actions/db_comit.png", "Import Tasks and Projects from other Applications", "", State::Plain },
    { "Close Window", "Close Window", "Ctrl+W", none, "", "Close", "", State::Plain },
    { "&Page Setup...", "&Page Setup...", "Ctrl+Shift+P", none, ":/Pictorium Desktop/DocumentPrintPageSetup32px.png", "Show Page Setup dialog to configure Print output", "Page Setup", State::Plain },
    { "&Print...", "&Print...", "", QKeySequence::Print, ":/icons2/crystal/png/32x32/actions/document-print.png", "Print current List", "Print", State::Plain },
    { "&Undo", "&Undo", "", QKeySequence::Undo, ":/res/smallUndo.png", "Undo last action", "", State::Plain },
    { "&Redo", "&Redo", "", QKeySequence::Redo, ":/res/smallRedo.png", "Redo last undone action", "", State::Plain },
    { "&Cut", "&Cut", "", QKeySequence::Cut, ":/icons2/crystal_clear/png/16x16/actions/edit-cut.png", "Cut current selection to Pasteboard", "", State::Plain },
    { "&Copy", "&Copy", "", QKeySequence::Copy, ":/icons2/crystal_clear/png/16x16/actions/edit-copy.png", "Copy current selection to Pasteboard", "", State::Plain },
    { "&Paste", "&Paste", "", QKeySequence::Paste, ":/icons2/crystal_clear/png/32x32/actions/edit-paste.png", "Paste content of Pasteboard", "", State::Plain },
    { "&Duplicate", "&Duplicate", "Ctrl+Shift++", none, ":/icons2/crystal_clear/png/16x16/actions/document-new.png", "Duplicate selected item", "", State::Plain },
    { "&Deselect", "&Deselect", "Ctrl+D", none, ":/icons2/crystal/png/16x16/actions/edit-clear.png", "Deselect the current selection", "", State::Plain },
    { "&Delete", "&Delete", "", QKeySequence::Delete, ":/icons2/crystal_clear/png/16x16/actions/edit-delete.png", "Delete the current selection", "", State::Plain },
    { "&Find", "&Find", "", QKeySequence::Find, ":icons/06-magnifying-glass.png", "Activate the Search Field to find entries", "", State::Plain },
    { "Show Library", "Show Library", "Ctrl+0", none, ":icons2/ProjectDockToggle32px.png", "Show/Hide the Library Dock with Focus views, Projects and Contexts", "", State::Checkable },
    { "&Inbox", "&Inbox", "Ctrl+1", none, ":icons/QuickEntryInboxIconGray22.png", "Show Inbox in Tessaly window", "", State::Plain },
    { "&Project Dashboard", "&Project Dashboard", "Ctrl+2", none, ":icons2/ListProjectDashboardMono22px.png", "Show Project Dashboard in Tessaly window", "", State::Plain },
    { "&Review Next Steps", "&Review Next Steps", "Ctrl+3", none, ":icons2/ListReviewByDateMono22px.png", "Show Review Next Steps in Tessaly window", "", State::Plain },
    { "&Review Next Steps for Today", "&Review Next Steps for Today", "Ctrl+T", none, ":icons2/ListReviewByDateMono22px.png", "Show Today in Review Next Steps view in Tessaly window", "", State::Plain },
    { "&Review Flagged", "&Review Flagged", "Ctrl+4", none, ":icons2/ListReviewByFlaggedMono22px.png", "Show Review Flagged in Tessaly window", "", State::Plain },
    { "&Review Everything", "&Review Everything", "", none, ":icons2/ListReviewEverythingMono22px.png", "Show Review Everything in Tessaly window", "", State::Plain },
    { "&Completed", "&Completed", "Ctrl+5", none, ":icons/CompletedBoxIcon22.png", "Show Completed in Tessaly window", "", State::Plain },
    { "&Trash", "&Trash", "Ctrl+6", none, ":icons/TrashIcon22.png", "Show Trash in Tessaly window", "", State::Plain },
    { "&Cloud Sync", "&Cloud Sync", "Ctrl+8", none, ":/Pictorium Desktop/build/QuickAccessBarButtonCloud.png", "Show Cloud Sync Settings", "", State::Plain },
    { "&Filter Actions", "&Filter Actions", "Ctrl+Shift+A", none, ":icons2/aid-box-action.png", "Hide tasks marked as Actions in current list", "", State::Checkable },
    { "&Filter Information", "&Filter Information", "Ctrl+Shift+I", none, ":icons2/aid-box-information.png", "Hide tasks marked as Information in current list", "", State::Checkable },
    { "&Filter Decisions", "&Filter Decisions", "Ctrl+Shift+D", none, ":icons2/aid-box-decision.png", "Hide tasks marked as Decision in current list", "", State::Checkable },
    { "&Flagged", "&Flagged", "", none, "", "Order item list by Flagged, Priority, Date", "", State::Checkable },
    { "&Prioritized", "&Prioritized", "", none, "", "Order item list by Priority, Date", "", State::Checkable },
    { "&Most Recent Entries", "&Most Recent Entries", "", none, "", "Newest entries first", "", State::Checkable },
    { "&Due Next", "&Due Next", "", none, "", "Order by Due Date descending", "", State::Checkable },
    { "&Alphabetically", "&Alphabetically", "", none, "", "Order by Alphabet ascending (A-Z)", "", State::Checkable },
    { "Tiles/&Inbox", "&Inbox", "", none, "", "Toggle Inbox Display in Project Dashboard", "", State::Checkable },
    { "Tiles/&Overdue", "&Overdue", "", none, "", "Toggle Display of Overdue List in Project Dashboard", "", State::Checkable },
    { "Tiles/&Today", "&Today", "", none, "", "Toggle Display of Today List in Project Dashboard", "", State::Checkable },
    { "Tiles/&This Week", "&This Week", "", none, "", "Toggle Display of This Week List in Project Dashboard", "", State::Checkable },
    { "Tiles/&Flagged", "&Flagged", "", none, "", "Toggle Display of Flagged List in Project Dashboard", "", State::Checkable },
    { "Tiles/&Someday", "&Someday", "", none, "", "Toggle Display of Someday List in Project Dashboard", "", State::Checkable },
    { "Tiles/&Everything", "&Everything", "", none, "", "Toggle Display of Everything List in Project Dashboard", "", State::Checkable },
    { "&Show Schedule Next Review Bar", "&Show Schedule Next Review Bar", "Ctrl+Shift+R", none, "", "Shows the quick reschedule bar below the item list", "", State::Checkable },
    { "&Show Completed", "&Show Completed", "Ctrl+Shift+C", none, ":icons2/ActionCheckboxOn32px.png", "Shows completed items in current list", "", State::Checkable },
    { "&Show Structure", "&Show Structure", "Ctrl+Shift+T", none, ":icons2/ActionStructureOn32px.png", "Shows subtasks as structure (indented)", "", State::Checked },
    { "&Authorize...", "&Authorize...", "Ctrl+Shift+S", none, "", "Change Authorization Level", "", State::Plain },
    { "&Flag Folder", "&Flag Folder", "", none, ":icons2/ActionFlagOnSmall32px.png", "Flag/Unflag the currently selected Project", "", State::Checkable },
    { "&Project", "&Project", "", none, ":icons2/FolderIconMonoProject22.png", "Set the Project Type to Generic Project", "", State::Checkable },
    { "&Folder", "&Folder", "", none, ":icons2/FolderIconMonoFolder22.png", "Set the Project Type to Generic Folder", "", State::Checkable },
    { "&Meeting", "&Meeting", "", none, ":icons2/FolderIconMonoMeeting22.png", "Set the Project Type to Meeting", "", State::Checkable },
    { "&Green", "&Green", "", none, ":icons2/FolderTrafficLightGreen22.png", "Set the Project status to Green", "", State::Checkable },
    { "&Yellow", "&Yellow", "", none, ":icons2/FolderTrafficLightYellow22.png", "Set the Project status to Yellow", "", State::Checkable },
    { "&Red", "&Red", "", none, ":icons2/FolderTrafficLightRed22.png", "Set the Project status to Red", "", State::Checkable },
    { "&Active", "&Active", "", none, ":icons2/FolderIconMonoFolder32px.png", "Set the Project run status to Active", "", State::Checkable },
    { "&On Hold", "&On Hold", "", none, ":icons2/RunStatusPause10px.png", "Set the Project run status to On Hold", "", State::Checkable },
    { "&Canceled", "&Canceled", "", none, ":icons2/RunStatusStop10px.png", "Set the Project run status to Canceled", "", State::Checkable },
    { "Run/&Completed", "&Completed", "", none, ":icons2/RunStatusCompleted10px.png", "Set the Project run status to Completed", "", State::Checkable },
    { "&Add Task", "&Add Task", "Ctrl++", none, ":/Pictorium Desktop/build/RibbonButtonAddAction32px.png", "Adds a new Task to the currently selected Collection. Task type is derived from the Project Defaults", "Task", State::Plain },
    { "&Add Action", "&Add Action", "", none, ":/Pictorium Desktop/build/RibbonButtonAddAction32px.png", "Adds a new Action Item to the currently selected Collection", "Action", State::Plain },
    { "&Add Information", "&Add Information", "", none, ":/Pictorium Desktop/build/RibbonButtonAddInformation16px.png", "Adds a new Information Item to the currently selected Collection", "Information", State::Plain },
    { "&Add Decision", "&Add Decision", "", none, ":/Pictorium Desktop/build/RibbonButtonAddDecision16px.png", "Adds a new Decision Item to the currently selected Collection", "Decision", State::Plain },
    { "&Re-Enable First Run", "&Re-Enable First Run", "", none, "", "Shows the First Run info and overlay again", "", State::Plain },
    { "&Show Welcome Dialog...", "&Show Welcome Dialog...", "", none, "", "Shows the Welcome Dialog again", "", State::Plain },
    { "&Show Online Manuals...", "&Show Online Manuals...", "", none, "", "Opens the Tessaly Online Manual in your default Web Browser", "", State::Plain },
    { "&Create Tutorial Entries", "&Create Tutorial Entries", "", none, "", "Creates Projects, Contexts and Tasks for the Tutorial", "", State::Plain },
    { "&Show Intro Tutorial...", "&Show Intro Tutorial...", "", none, "", "Short tutorials to show you the basic features of Tessaly (Web)", "", State::Plain },
    { "&Keyboard Shortcuts...", "&Keyboard Shortcuts...", "", none, "", "Show Tessaly Keyboard Shortcuts", "", State::Plain },
    { "&Contact Us (Email)...", "&Contact Us (Email)...", "", none, "", "Send us an email to report problems or tell us about your ideas and feature requests for Tessaly", "", State::Plain },
    { "&Recommend to Friends (Email)...", "&Recommend to Friends (Email)...", "", none, "", "Send your friends and colleagues an email and tell them about Tessaly", "", State::Plain },
    { "&Online Support...", "&Online Support...", "", none, "", "Open a support ticket to request free assistance", "", State::Plain },
    { "&Empty Trash", "&Empty Trash", "", none, "", "Removes all entry from the trash permanently", "", State::Plain },
    { "&Move all Completed to Trash", "&Move all Completed to Trash", "", none, "", "Moves all completed Items to the trash", "", State::Plain },
    { "Send Item By Email...", "Send Item By Email...", "", none, ":/icons2/crystal/png/32x32/actions/mail-send.png", "Sends currently selected Item by Email", "Send Email (Item)", State::Disabled },
    { "Send Task List By Email...", "Send Task List By Email...", "", none, ":/icons2/crystal/png/32x32/actions/mail-post_to.png", "Sends currently selected List by Email", "Send by Email", State::Plain },
    { "Export Task List...", "Export Task List...", "", none, ":/icons2/crystal/png/32x32/actions/db_update.png", "Exports the currently diplayed Task List to a file", "Export List", State::Plain },
    { "&Preview", "&Preview", "", none, ":/Pictorium Desktop/build/RibbonButtonPreview32px.png", "Display/Hide Preview for attachments", "Preview", State::Plain },
    { "&Inspector", "&Inspector", "", none, ":/icons2/InspectorProjectBarIcon22px.png", "Display/Hide Information Panel for selected Project/Folder", "Inspector", State::Plain },
};

// Keys the window's own shortcuts and the ribbon step's commands name.
const char *const kFurtherNamedKeys[] = { "Ctrl+F1", "Ctrl+Q", "Ctrl+M" };

// Further keys of a command. "Ctrl++" asks for Shift where "+" is a shifted
// key (and Ctrl+Shift with that key is "&Duplicate"): Ctrl with the key
// itself adds a task there.
struct FurtherKey
{
    // Must equal a catalogue key; an entry that matches no command is passed over when the keys
    // are added.
    const char *key;
    // Taken literally, without tr(), unlike the catalogue's shortcuts, so a translation cannot
    // change it.
    const char *shortcut;
};
// "&Add Task" ends up with two keys: "Ctrl++" from its catalogue row and "Ctrl+=" from here.
const FurtherKey kFurtherKeys[] = { { "&Add Task", "Ctrl+=" } };

} // namespace

// Gives null for a key that was never registered, so callers test the result before using it.
QAction *MainWindow::command(const QString &key) const
{
    return commands.value(key);
}

// The window is the action's parent and deletes it. Keys must be unique: a second action under the
// same key would take the first one's place in the lookup, and the first would live on as a child
// that can no longer be found by key.
QAction *MainWindow::makeCommand(const QString &key, const char *text)
{
    auto *action = new QAction(tr(text), this);
    commands.insert(key, action);
    return action;
}

// Works out the keys for a standard command: the platform's bindings, plus Ctrl+Y for Redo, minus
// the keys named elsewhere in this window. For Delete on X11 the bindings include Ctrl+D, which
// "&Deselect" names, so Ctrl+D is dropped and the Delete key stays. The result can be empty, which
// leaves the command without a shortcut.
QList<QKeySequence> MainWindow::standardKeys(QKeySequence::StandardKey key)
{
    // The platform's order is kept through the steps below, which matters because Qt shows the
    // first shortcut of an action in menus.
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    // The keyboard help names Ctrl+Y for Redo, which not every platform binds.
    if (key == QKeySequence::Redo && !keys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        keys.append(QKeySequence(Qt::CTRL | Qt::Key_Y));
    // A platform binds more keys to some standard commands than the
    // catalogue names (X11 gives Delete Ctrl+D as well): a key that a command
    // names for itself stays that command's, or neither would run.
    QList<QKeySequence> named;
    // Only keys written out as text are collected. Rows that rely on a standard key are not, so
    // two standard commands are not compared with each other. The text is translated exactly as
    // createActions does it, or a translated shortcut would not be recognised here.
    for (const CommandSpec &spec : kCatalogue) {
        if (*spec.shortcut)
            named.append(QKeySequence(tr(spec.shortcut)));
    }
    // Read without tr(), to match the way createActions adds these keys.
    for (const FurtherKey &further : kFurtherKeys)
        named.append(QKeySequence(QLatin1String(further.shortcut)));
    // Translated, as the "Ctrl+M" shortcut is when createRibbonUIConnections makes it.
    for (const char *text : kFurtherNamedKeys)
        named.append(QKeySequence(tr(text)));
    // Runs after Ctrl+Y was added, so that key too would give way if a command came to name it.
    keys.removeIf([&named](const QKeySequence &k) { return named.contains(k); });
    return keys;
}

// Makes the catalogue's actions and sets their starting state. It connects nothing, so it has to
// run before createRibbonUIConnections, which skips keys it cannot find.
void MainWindow::createActions()
{
    // Each row is applied on its own, but its shortcut may depend on the whole table, since
    // standardKeys compares against the keys of all rows, including those whose actions are not
    // made yet.
    for (const CommandSpec &spec : kCatalogue) {
        QAction *action = makeCommand(QLatin1String(spec.key), spec.text);
        // A key written in the row wins over a standard one. "&Inbox" gets just "Ctrl+1", "&Undo"
        // gets the platform's list for Undo, and "&Flagged" has neither and gets nothing.
        if (*spec.shortcut)
            action->setShortcut(QKeySequence(tr(spec.shortcut)));
        else if (spec.standard != none)
            action->setShortcuts(standardKeys(spec.standard));
        // The bundle holds the traffic lights only in their 40-pixel size:
        // a path without an image gives no icon.
        if (*spec.icon && QFile::exists(QLatin1String(spec.icon)))
            action->setIcon(QIcon(QLatin1String(spec.icon)));
        action->setStatusTip(tr(spec.tip));
        // Replaces the label Qt would derive: "&Add Task" is labelled "Task" where the icon text
        // is shown. Setting an empty text is avoided so that the derived label stays in use for
        // the other rows.
        if (*spec.iconText)
            action->setIconText(tr(spec.iconText));
        // Checked rows must be made checkable as well, or the check could not be shown or toggled.
        action->setCheckable(spec.state == State::Checkable || spec.state == State::Checked);
        // "&Show Structure" is the one row that starts checked. Setting the state from code does
        // not emit triggered, the signal the commands are connected to, so neither this nor a
        // later update of a check mark runs a command.
        action->setChecked(spec.state == State::Checked);
        // "Send Item By Email..." is the one row that starts disabled; updateMenuEdit enables it
        // once the item tree has a current item.
        action->setEnabled(spec.state != State::Disabled);
    }
    // Has to follow the loop above: setShortcuts replaces the whole list, so the new key is
    // appended to the shortcuts the action already has, which keeps the catalogue's key first.
    for (const FurtherKey &further : kFurtherKeys) {
        if (QAction *action = command(QLatin1String(further.key)))
            action->setShortcuts(action->shortcuts() << QKeySequence(QLatin1String(further.shortcut)));
    }
    // Kept in a member so the action can be reached without a lookup. It would be null if the
    // catalogue's key were renamed without changing this one.
    actShowLibrary = command(QStringLiteral("Show Library"));
}

// Connects each command to its receiver. Run once per window: a second run would connect the slots
// again, and a single trigger would then call them twice, which would undo a toggle at once.
void MainWindow::createRibbonUIConnections()
{
    // A bare shortcut and not a command, so it is missing from the catalogue and from the list
    // handed to the shifted-key helper below. Its key is kept free through kFurtherNamedKeys
    // instead.
    auto *minimizeWindow = new QShortcut(QKeySequence(tr("Ctrl+M")), this);
    // The key acts only while this window is the active one, so pressing it in another top-level
    // window does not minimize this one.
    minimizeWindow->setContext(Qt::WindowShortcut);
    connect(minimizeWindow, &QShortcut::activated, this, &QWidget::showMinimized);

    // Finds a command by key and connects its triggered signal. The receiver and slot types are
    // left open because the slots belong to several classes. A key that is not registered is
    // skipped without a message, so a misspelled key shows up only as a command that does nothing.
    auto on = [this](const char *key, auto receiver, auto slot) {
        if (QAction *action = command(QLatin1String(key)))
            connect(action, &QAction::triggered, receiver, slot);
    };
    // This key has no catalogue row: the connection is made only if an action was registered under
    // it by makeCommand beforehand. The same holds for "Minimize the Ribbon" below.
    on("About", this, &MainWindow::about);
    // The empty qOverload picks the overload without parameters; the bare name would be ambiguous.
    // The checked flag that triggered carries is dropped.
    on("&Options", this, qOverload<>(&MainWindow::preferences));
    // The panel is the receiver itself, so it must have been created by now, and Qt ends the
    // connection when the panel is destroyed.
    on("Add &Project", projectPanel, &TLProjectDockWidget::addCollection);
    on("Add &Context", projectPanel, &TLProjectDockWidget::addContext);
    on("Import...", this, &MainWindow::import);
    on("Close Window", this, &MainWindow::closeActiveWindow);
    on("&Page Setup...", this, &MainWindow::printPageSetup);
    on("&Print...", this, &MainWindow::print);
    on("Minimize the Ribbon", this, &MainWindow::maximizeToggle);
    on("&Undo", this, &MainWindow::undo);
    on("&Redo", this, &MainWindow::redo);
    on("&Cut", this, &MainWindow::cut);
    on("&Copy", this, &MainWindow::copy);
    on("&Paste", this, &MainWindow::paste);
    on("&Duplicate", this, &MainWindow::duplicate);
    on("&Deselect", this, &MainWindow::deselectItem);
    on("&Delete", this, &MainWindow::deleteItem);
    on("&Find", this, &MainWindow::findItem);
    // This command is checkable, and Qt flips the check mark before it emits triggered, so the
    // slot runs with the action already in its new state. That goes for the other checkable
    // commands below as well.
    on("Show Library", this, &MainWindow::toggleProjectDock);
    on("&Inbox", this, &MainWindow::goToInbox);
    on("&Project Dashboard", this, &MainWindow::goToProjectDashboard);
    on("&Review Next Steps", this, &MainWindow::goToReviewNextSteps);
    on("&Review Next Steps for Today", this, &MainWindow::goToReviewNextStepsToday);
    on("&Review Flagged", this, &MainWindow::goToReviewFlagged);
    on("&Review Everything", this, &MainWindow::goToReviewEverything);
    // Opens the list of completed items. The run status of the same name has the key
    // "Run/&Completed" and is connected to the project tree further down.
    on("&Completed", this, &MainWindow::goToCompleted);
    on("&Trash", this, &MainWindow::goToTrash);
    on("&Cloud Sync", this, &MainWindow::showCloudSyncPreferences);
    // The three filters share one slot. The signal can pass on the checked state of the filter
    // that was clicked, but not which of the three it was.
    on("&Filter Actions", this, &MainWindow::viewToggleAIDFilter);
    on("&Filter Information", this, &MainWindow::viewToggleAIDFilter);
    on("&Filter Decisions", this, &MainWindow::viewToggleAIDFilter);
    // From here to "&Alphabetically" each sort order has its own slot, so the order is told apart
    // by the slot and not by an argument.
    on("&Flagged", this, &MainWindow::viewChangeSortToFlagged);
    on("&Prioritized", this, &MainWindow::viewChangeSortToPrioritized);
    on("&Most Recent Entries", this, &MainWindow::viewChangeSortToMostRecent);
    on("&Due Next", this, &MainWindow::viewChangeSortToDueNext);
    on("&Alphabetically", this, &MainWindow::viewChangeSortToAlphabetically);
    // The "Tiles/" prefix keeps the dashboard's switches apart from commands with the same text:
    // "&Inbox" goes to the inbox and "&Flagged" sorts the list, while "Tiles/&Inbox" and
    // "Tiles/&Flagged" change the dashboard.
    on("Tiles/&Inbox", this, &MainWindow::viewChangeProjectDashboardInbox);
    on("Tiles/&Overdue", this, &MainWindow::viewChangeProjectDashboardOverdue);
    on("Tiles/&Today", this, &MainWindow::viewChangeProjectDashboardToday);
    on("Tiles/&This Week", this, &MainWindow::viewChangeProjectDashboardThisWeek);
    on("Tiles/&Flagged", this, &MainWindow::viewChangeProjectDashboardFlagged);
    on("Tiles/&Someday", this, &MainWindow::viewChangeProjectDashboardSomeday);
    on("Tiles/&Everything", this, &MainWindow::viewChangeProjectDashboardEverything);
    on("&Show Schedule Next Review Bar", this, &MainWindow::viewToggleRescheduleBarTriggered);
    on("&Show Completed", this, &MainWindow::viewToggleCompletedTriggered);
    on("&Show Structure", this, &MainWindow::viewToggleTaskStructureTriggered);
    on("&Authorize...", this, &MainWindow::viewAuthenticateTriggered);
    // Read once, so the project commands stay bound to the tree the panel has at this moment; a
    // tree put in its place later would need connections of its own.
    TLProjectTreeWidget *tree = projectPanel->projectTree();
    // These commands act on the tree's selection, whereas updateMenuProject enables and checks
    // them by the panel's current row. A click flips the action's check mark by itself, and the
    // next run of updateMenuProject sets it from the stored value.
    on("&Flag Folder", tree, &TLProjectTreeWidget::setSelectedFolderTypeToggleFlagging);
    on("&Project", tree, &TLProjectTreeWidget::setSelectedFolderTypeProject);
    on("&Folder", tree, &TLProjectTreeWidget::setSelectedFolderTypeFolder);
    on("&Meeting", tree, &TLProjectTreeWidget::setSelectedFolderTypeMeeting);
    on("&Green", tree, &TLProjectTreeWidget::setSelectedFolderStatusGreen);
    on("&Yellow", tree, &TLProjectTreeWidget::setSelectedFolderStatusYellow);
    on("&Red", tree, &TLProjectTreeWidget::setSelectedFolderStatusRed);
    on("&Active", tree, &TLProjectTreeWidget::setSelectedFolderStatusActive);
    on("&On Hold", tree, &TLProjectTreeWidget::setSelectedFolderStatusOnHold);
    on("&Canceled", tree, &TLProjectTreeWidget::setSelectedFolderStatusCancelled);
    on("Run/&Completed", tree, &TLProjectTreeWidget::setSelectedFolderStatusCompleted);
    // The four ways to add an item go straight to the item panel, without passing through a slot
    // of the window.
    on("&Add Task", itemPanel, &TLActionDockWidget::addNewItemAsDefault);
    on("&Add Action", itemPanel, &TLActionDockWidget::addNewItemAsAction);
    on("&Add Information", itemPanel, &TLActionDockWidget::addNewItemAsInformation);
    on("&Add Decision", itemPanel, &TLActionDockWidget::addNewItemAsDecision);
    on("&Re-Enable First Run", this, &MainWindow::reenableFirstRun);
    on("&Show Welcome Dialog...", this, &MainWindow::showWelcomeDialog);
    on("&Show Online Manuals...", this, &MainWindow::showOnlineManual);
    // Another overloaded slot: the form without parameters is chosen explicitly, as for
    // "&Options".
    on("&Create Tutorial Entries", this, qOverload<>(&MainWindow::createTutorial));
    on("&Show Intro Tutorial...", this, &MainWindow::showTutorial);
    on("&Keyboard Shortcuts...", this, &MainWindow::showKeyboardShortcuts);
    on("&Contact Us (Email)...", this, &MainWindow::openEmailToContactUs);
    on("&Recommend to Friends (Email)...", this, &MainWindow::openEmailToRecommendUs);
    on("&Online Support...", this, &MainWindow::showOnlineSupportSystem);
    // Both trash commands are carried out by the project panel; "&Trash" above, by contrast, only
    // changes what the window shows.
    on("&Empty Trash", projectPanel, &TLProjectDockWidget::emptyTrash);
    on("&Move all Completed to Trash", projectPanel, &TLProjectDockWidget::moveAllCompletedToTrash);
    on("Send Item By Email...", itemPanel, &TLActionDockWidget::sendCurrentItemByEmail);
    on("Send Task List By Email...", itemPanel, &TLActionDockWidget::sendCurrentListByEmail);
    on("Export Task List...", itemPanel, &TLActionDockWidget::exportCurrentList);
    on("&Preview", this, &MainWindow::togglePropsWindow);
    on("&Inspector", this, &MainWindow::toggleCollectionDetailsEditor);
    // Reports each change of the ribbon between minimized and full, whether or not it came from
    // the command connected above.
    connect(ribbonBar(), &Ribbon::RibbonBar::minimizationChanged, this, &MainWindow::minimizationChanged);

    // With "+" on a shifted key, Ctrl+Shift and that key is "&Duplicate".
    auto *shifted = new ShiftedKeyShortcuts(this);
    // values() is a list of the actions registered at this moment, so commands made after this
    // call are not in it. On a keyboard with "+" above "=", Ctrl with that key adds a task and
    // Ctrl+Shift with it duplicates the item.
    shifted->watch(commands.values());
}
