#pragma once

#include "DatabaseStandstill.h"
#include "RibbonMainWindow.h"
#include "TLBonjourRecord.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class ActionModel;
class BWAboutDialog;
class BWClickHereOverlay;
class BWCloudSyncController;
class BWDropTargetWindow;
class BWFirstRunWelcomeWindow;
class BWHelpViewer;
class BWImportManager;
class BWPrintManager;
class BWTutorialManager;
class BWUpdateManager;
class DatabaseReset;
class PreferencesDialog;
class QueuedWritesStatus;
class ProjectModel;
class QAction;
class QDockWidget;
class QDropEvent;
class QHostAddress;
class QPrinter;
class QTemporaryDir;
class QTimer;
class SyncServer;
class TLActionDockWidget;
class TLAttachmentsPreview;
class TLBonjourBrowser;
class TLCollectionDetailsInspector;
class TLProjectDockWidget;
class UndoRedoObject;

namespace Ribbon {
class RibbonStyle;
}

// The application window and the switchboard of the program: it owns the
// item panel, the "Projects" dock, the tool windows, the managers and the
// ribbon, joins them by signals, keeps its geometry under "MainWindow/…"
// and shuts the tool windows when it closes.
//
// Files: construction, geometry, showing, the close sequence, the event
// hooks and the dock and tool-window toggles here; the commands in
// MainWindowCommands.cpp; the ribbon, its themes and minimising in
// MainWindowRibbon.cpp; the connections between the parts in
// MainWindowWiring.cpp; then one file per group of slots: navigation and
// selection (MainWindowNavigation.cpp), command state
// (MainWindowCommandState.cpp), undo and redo (MainWindowUndo.cpp), drops
// and attachments (MainWindowDrops.cpp), view and filter commands
// (MainWindowViewCommands.cpp), the dashboard menu
// (MainWindowDashboardMenu.cpp), daybreak and counts
// (MainWindowDaybreak.cpp), help/mail/print/import (MainWindowHelp.cpp),
// sync, database and preference hooks (MainWindowSyncHooks.cpp).
class MainWindow : public Ribbon::RibbonMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // --- parts, for the tests and the start-up benchmark ---
    TLActionDockWidget *actionPanel() const { return itemPanel; }
    TLProjectDockWidget *projectSidePanel() const { return projectPanel; }
    QDockWidget *projectsDock() const { return projectDock; }
    TLAttachmentsPreview *previewWindow() const { return attachmentsPreview; }
    TLCollectionDetailsInspector *detailsWindow() const { return detailsInspector; }
    BWClickHereOverlay *firstRunOverlay() const { return clickHereOverlay; }
    BWImportManager *importer() const { return importManager; }
    BWTutorialManager *tutorials() const { return tutorialManager; }
    PreferencesDialog *preferencesWindow() const { return preferencesDialog; }
    Ribbon::RibbonStyle *windowRibbonStyle() const { return ribbonStyle; }
    bool isFirstRun() const { return firstRun; }
    // A command by its text; the texts used twice are told apart by their
    // group: "Tiles/&Inbox", "Tiles/&Flagged", "Run/&Completed".
    QAction *command(const QString &key) const;

    SyncServer *partnerSyncServer() const { return syncServer; }
    TLBonjourBrowser *partnerBrowser() const { return bonjourBrowser; }
    BWCloudSyncController *cloudSync() const { return cloudSyncController; }
    BWDropTargetWindow *quickDropWindow() const { return dropWindow; }
    BWPrintManager *printer() const { return printManager; }
    BWHelpViewer *helpWindow() const { return helpViewer; }
    BWUpdateManager *updates() const { return updateManager; }

    // The address the partner sync server listens on (any address unless a
    // test asks for loopback); read when a window is built.
    static void setPartnerServerAddress(const QHostAddress &address);

    // The welcome window asks for the tutorial, the import and the options.
    void connectWelcomeWindow(BWFirstRunWelcomeWindow *window);

    // A temporary file written to show an attachment; removed on close.
    void rememberTempFile(const QString &path);
    QStringList temporaryFiles() const { return tempFiles; }
    // The undo and redo records, oldest first, and the midnight timer.
    QList<UndoRedoObject *> undoRecords() const { return undoStack; }
    QList<UndoRedoObject *> redoRecords() const { return redoStack; }
    QTimer *dayBreakTimer() const { return daybreakTimer; }

    // --- MainWindow.cpp ---
    // Settings group of the window's own keys.
    static QString settingsKey(const char *name);

    // --- MainWindowClosing.cpp ---
    // Ends the program once a cloud reset confirmed before has acted and
    // the changes on their way are written (a text window's save, the
    // window's queue), without asking about anything: a session that
    // ends, a termination signal.
    void quitWhenWritten();
    // The status bar's word that changes are still being written.
    QueuedWritesStatus *queuedWritesStatus() const { return savingStatus; }
    // A switch of the database waits for a cloud reset confirmed before it,
    // then for the window's queue.
    bool isSwitchingDatabase() const { return switchAwaitsCloudReset || !databaseSwitch.isNull(); }

public Q_SLOTS:
    // --- MainWindow.cpp ---
    void show();
    void close();
    void closeActiveWindow();
    void togglePropsWindow();
    void toggleCollectionDetailsEditor();
    void toggleProjectDock();
    void reloadContexts();

    // --- MainWindowNavigation.cpp ---
    void findItem();
    void deselectItem();
    void cut();
    void copy();
    void paste();
    void duplicate();
    void deleteItem();
    void goToProject(QString uid);
    void goToInbox();
    void goToProjectDashboard();
    void goToReviewNextSteps();
    void goToReviewNextStepsToday();
    void goToReviewFlagged();
    void goToReviewEverything();
    void goToCompleted();
    void goToTrash();

    // --- MainWindowUndo.cpp ---
    void gotNewUndoObject(UndoRedoObject *record);
    void undo();
    void redo();

    // --- MainWindowDrops.cpp ---
    void addNewDropItem(QDropEvent *event, QString listUID);
    void addNewDropItem(QDropEvent *event);
    void openViewerForAttachment(QString uid);

    // --- MainWindowViewCommands.cpp ---
    void viewToggleAIDFilter();
    void setItemSorting(int order);
    void viewChangeSortToFlagged();
    void viewChangeSortToPrioritized();
    void viewChangeSortToMostRecent();
    void viewChangeSortToDueNext();
    void viewChangeSortToAlphabetically();
    void viewToggleRescheduleBarTriggered();
    void viewToggleCompletedButtonTriggered();
    void viewToggleCompletedTriggered();
    void filterCompletedRefresh();
    void viewToggleTaskStructureButtonTriggered();
    void viewToggleTaskStructureTriggered();
    void filterTaskStructureRefresh();
    void filterShareRefresh();

    // --- MainWindowDashboardMenu.cpp ---
    void loadProjectDashboardMenuFromSettings();
    void toggleProjectDashboard(int tile);
    void viewChangeProjectDashboardInbox();
    void viewChangeProjectDashboardOverdue();
    void viewChangeProjectDashboardToday();
    void viewChangeProjectDashboardThisWeek();
    void viewChangeProjectDashboardFlagged();
    void viewChangeProjectDashboardSomeday();
    void viewChangeProjectDashboardEverything();

    // --- MainWindowDaybreak.cpp ---
    void setNextDaybreakTimer();
    void dayBreakUpdate();
    void updateAppBadge();

    // --- MainWindowHelp.cpp ---
    void showOnlineSupportSystem();
    void showOnlineManual();
    void openEmailToRecommendUs();
    void openEmailToContactUs();
    void showKeyboardShortcuts();
    void showTutorial();
    void createTutorial(QWidget *parent);
    void createTutorial();
    void showWelcomeDialog();
    void disableFirstRun();
    void reenableFirstRun();
    void print();
    void printPageSetup();
    void import();

    // --- MainWindowSyncHooks.cpp ---
    void preferences(int page);
    void preferences();
    void showCloudSyncPreferences();
    void resetAllTablesRequested();
    void resetSyncWithPartnerRequested(QString partnerUID, QWidget *confirmDialogAttachedTo);
    void viewAuthenticateTriggered();

private Q_SLOTS:
    // --- MainWindow.cpp ---
    void about();
    void maximizeToggle();

    // --- MainWindowRibbon.cpp ---
    void minimizationChanged(bool minimized);
    void ribbonUIOptionsChanged(QAction *action);

    // --- MainWindowViewCommands.cpp ---
    void reviewSettingsChanged();

    // --- MainWindowSyncHooks.cpp ---
    void databasePreferencesChanged();
    void switchDatabase();
    void openSwitchedDatabase();
    void showFirstListOfSwitch();

    // --- MainWindowCommandState.cpp ---
    void updateMenuProject();
    void updateMenuEdit();
    void updateMenuView();
    void projectDataChanged(QModelIndex topLeft, QModelIndex bottomRight);

    // --- MainWindowNavigation.cpp ---
    void reloadCurrentProjectSelection();
    void projectSelectionChanged(QModelIndex index);
    void projectSelectionChanged(QModelIndex index, QString uid);
    void itemSelectionChanged(QModelIndex index);
    void itemSelectionChanged(QString uid);

    // --- MainWindowDaybreak.cpp ---
    void itemCountInCurrentListChanged(QString uid);
    void itemCountForContextUIDChanged(QString uid);

    // --- MainWindowDrops.cpp ---
    void attachmentsChangedForUID(QString uid);

    // --- MainWindowSyncHooks.cpp ---
    void newSyncConnection();
    void closeSyncConnection();
    void reloadAfterSync();
    void updateBonjourBrowserRecords(const QList<TLBonjourRecord> &records);

protected:
    // --- MainWindow.cpp ---
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // --- MainWindow.cpp ---
    void createDockWindows();
    void createStatusBar();
    void readSettings();
    void writeSettings();
    // Moves a window that lies on no screen back onto one.
    void keepOnScreen();
    // Tells the user that a command failed, without blocking.
    void showFailure(const QString &title, const QString &text, const QString &detail);

    // --- MainWindowCommands.cpp ---
    void createActions();
    QAction *makeCommand(const QString &key, const char *text);
    void createRibbonUIConnections();
    // The platform's keys of a standard command, less those another
    // command names (and Ctrl+Y for Redo).
    static QList<QKeySequence> standardKeys(QKeySequence::StandardKey key);

    // --- MainWindowRibbon.cpp ---
    void createRibbonUI();
    void createRibbonUIOptionsMenu();
    void applyRibbonTheme(int theme);

    // --- MainWindowWiring.cpp ---
    void createUIConnections();
    // The connections the constructor makes to the managers and windows.
    void connectDropWindow();
    void connectProjectDashboard();
    void connectManagers();
    // The current row follows a new order of the rows of every item model.
    void joinItemModel(ActionModel *model);
    // Hands every project model the project panel shows to the details window.
    void followProjectModel(ProjectModel *model);

    // --- MainWindowNavigation.cpp ---
    // Makes the fixed row the tree's current node and shows its list.
    void selectFixedRow(int section, int row, const QString &uidOverride = QString());

    // --- MainWindowUndo.cpp ---
    // Takes the newest step off one stack, applies it again (forward) or
    // reverts it, and puts it on the other; a refused step stays.
    void replayStep(QList<UndoRedoObject *> &from, QList<UndoRedoObject *> &to, bool forward);
    static QList<UndoRedoObject *> takeNewestStep(QList<UndoRedoObject *> &stack, bool forward);
    // Applies a record again (forward) or reverts it; false when refused.
    bool replayUndoRecord(UndoRedoObject *record, bool forward);
    // While a switch of the database or a full reset is under way the
    // stacks are not replayed (Undo and Redo of the trees are off).
    bool undoHistoryHeld() const;
    // The history of the database left or emptied: both stacks emptied and
    // their records freed.
    void endUndoHistory();
    void recountAfterMove(const QString &oldListUID, const QString &newListUID);
    void rebuildShownDashboard();

    // --- MainWindowViewCommands.cpp ---
    // The sort order of the settings ("itemSortOrder").
    static int storedItemSortOrder();
    // States of a command by its key; a missing command is left alone.
    void setCommandEnabled(const char *key, bool enabled);
    void setCommandChecked(const char *key, bool checked);
    // Checks the command of a group at chosen and unchecks the others.
    void checkOneCommand(const QList<const char *> &group, int chosen);
    bool isCommandChecked(const char *key) const;

    // --- MainWindowDashboardMenu.cpp ---
    void enableDashboardTileCommands(bool enabled);

    // --- MainWindowDaybreak.cpp ---
    // Recounts the project tree's row of the uid, when there is one.
    void recountProjectRow(const QString &uid);
    // What the window shows of the project model's changes (MainWindowWiring.cpp).
    void joinProjectModel(ProjectModel *model);
    void listNameStored();
    // The window's write queue wrote changes: the sidebar counts everything
    // again once it holds nothing more (MainWindowWiring.cpp).
    bool countsAfterQueue = false;

    // --- MainWindowSyncHooks.cpp ---
    void registerBonjourService();
    // The Inbox (first list of the first section) current and shown.
    void showFirstList();
    // Asks the user, without blocking, whether a new partner may sync.
    void askPairingApproval(const QString &partnerId, const QString &peerAddress);
    void cloudSyncFailed(int code);
    // The end of a full reset: the lists are read again, the page told.
    void tablesReset(bool emptied);

    // --- MainWindowDrops.cpp ---
    void dropQuickItem(QDropEvent *event, const QString &target);
    void dropQuickUrls(QDropEvent *event, const QString &target);
    // The private folder attachments are opened from; made on first use.
    QString attachmentFolderPath();

    // --- MainWindowHelp.cpp ---
    // Made on first use: the help window starts the web engine.
    BWHelpViewer *helpPages();

    bool firstRun = false;
    TLBonjourBrowser *bonjourBrowser = nullptr;
    // The partner sync server; joins with the sync layer.
    SyncServer *syncServer = nullptr;
    BWCloudSyncController *cloudSyncController = nullptr;
    BWUpdateManager *updateManager = nullptr;
    TLActionDockWidget *itemPanel = nullptr;
    TLProjectDockWidget *projectPanel = nullptr;
    QDockWidget *projectDock = nullptr;
    BWClickHereOverlay *clickHereOverlay = nullptr;
    TLAttachmentsPreview *attachmentsPreview = nullptr;
    TLCollectionDetailsInspector *detailsInspector = nullptr;
    PreferencesDialog *preferencesDialog = nullptr;
    BWDropTargetWindow *dropWindow = nullptr;

    // Commands by key (MainWindowCommands.cpp, MainWindowRibbon.cpp).
    QHash<QString, QAction *> commands;
    QAction *actShowLibrary = nullptr;
    QAction *actMinimizeRibbon = nullptr;
    QTimer *daybreakTimer = nullptr;

    Ribbon::RibbonStyle *ribbonStyle = nullptr;
    // The window takes each record over when it arrives, and frees it
    // when the history ends (a switch of the database, a full reset).
    QList<UndoRedoObject *> undoStack;
    QList<UndoRedoObject *> redoStack;
    BWPrintManager *printManager = nullptr;
    BWHelpViewer *helpViewer = nullptr;
    BWImportManager *importManager = nullptr;
    BWTutorialManager *tutorialManager = nullptr;
    QStringList tempFiles;
    // Holds the temporary files of opened attachments; gone with the window.
    std::shared_ptr<QTemporaryDir> attachmentFolder;
    // The printer the page setup works on.
    std::shared_ptr<QPrinter> pageSetupPrinter;
    // The open question about a new sync partner, by its id.
    QPointer<QWidget> pairingQuestion;
    QString pairingPartner;
    // A full reset under way (it runs in the background).
    QPointer<DatabaseReset> tableReset;
    // A switch to the database the settings name, once the window's queue
    // has written what it holds to the current one.
    QPointer<DatabaseStandstill> databaseSwitch;
    // A switch asked for waits for a cloud reset that acts on the current
    // database (MainWindowSyncHooks.cpp).
    bool switchAwaitsCloudReset = false;
    // Another switch was asked for while one was under way: carried out
    // after it when asked once the settings had been read.
    bool switchAskedAgain = false;
    QueuedWritesStatus *savingStatus = nullptr;
    // The window closes once its changes are written (a close put off).
    bool closeWhenWritten = false;
    // The window closes once a cloud reset confirmed before has acted.
    bool closeAfterCloudReset = false;
    // The program ends once a cloud reset confirmed before has acted.
    bool quitAfterCloudReset = false;
    // The window closes once a large log is copied back into its file
    // (0: not looked at, 1: under way, 2: done).
    int logBeforeClose = 0;

    // --- MainWindowSyncHooks.cpp ---
    // Tells the cloud page whether a switch waits or runs.
    void tellCloudPageOfSwitch(bool pending);
    void startDatabaseSwitch();

    // --- MainWindowClosing.cpp ---
    // Writes what is typed and not entered yet (a row's editor, a field of
    // the details window) as leaving it would.
    void commitOpenEdits();
    // While Replace Local or Replace Cloud, confirmed, holds the file
    // (leaving then would leave the cloud and this computer out of step):
    // then comes once it is done, and *waiting is true until then.
    bool endsAfterCloudReset(bool *waiting, const std::function<void()> &then);
    // then comes once no text window is saving and the window's queue has
    // written everything; the window goes on meanwhile. With refused, a
    // text window's save that was refused ends the wait there instead.
    void whenChangesWritten(const std::function<void()> &then, const std::function<void()> &refused = {});
    // What a database switch or reset waits for besides the sync: every
    // change on its way, a text window's save included, refused or not.
    DatabaseStandstill::WindowWait changesEnded();
};
