/*
 * Builds the main window from its panels, commands and managers, restores its last position, and
 * takes it apart again. The constructor runs in dependency order: panels first, then the dock and
 * central area that hold them, then commands and ribbon, then the saved settings, with the
 * managers near the end. readSettings and writeSettings share the keys made by settingsKey, and
 * keepOnScreen corrects a restored position. The destructor hides the window and deletes the
 * parentless parts before the ribbon style.
 */
#include "MainWindow.h"

#include "BWAboutDialog.h"
#include "BWClickHereOverlay.h"
#include "BWCloudSyncController.h"
#include "BWDBHelper.h"
#include "BWDropTargetWindow.h"
#include "BWHelpViewer.h"
#include "BWMessageBox.h"
#include "BWImportManager.h"
#include "BWPrintManager.h"
#include "BWTutorialManager.h"
#include "BWUpdateManager.h"
#include "Logging.h"
#include "PreferencesDialog.h"
#include "ProjectModel.h"
#include "QueuedWritesStatus.h"
#include "RibbonBar.h"
#include "RibbonStyle.h"
#include "TLActionDetailsViewDelegate.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLAttachmentsPreview.h"
#include "TLCollectionDetailsInspector.h"
#include "TLProjectDockWidget.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QDockWidget>
#include <QFile>
#include <QNetworkProxyFactory>
#include <QScreen>
#include <QSettings>
#include <QSqlDatabase>
#include <QStatusBar>

MainWindow::MainWindow(QWidget *parent)
    : Ribbon::RibbonMainWindow(parent, Qt::WindowFlags())
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Tessaly"));
    setWindowIcon(QIcon(QStringLiteral(":Pictorium Desktop/build/TessalyCheckmarkBlueIcon.ico")));

    // The mere presence of the key ends the first run, whatever its value. Read early because the
    // overlay and the final geometry depend on it.
    firstRun = !QSettings().contains(QStringLiteral("firstRunDialogDisabled"));

    attachmentsPreview = new TLAttachmentsPreview(this);
    attachmentsPreview->setMainWindow(this);
    detailsInspector = new TLCollectionDetailsInspector(this);
    detailsInspector->setMainWindow(this);

    // Both panels start without a parent; setWidget in createDockWindows and setCentralWidget
    // below hand them to Qt's ownership, so the destructor does not delete them.
    projectPanel = new TLProjectDockWidget(BWDBHelper::masterDatabase(), nullptr);
    itemPanel = new TLActionDockWidget(BWDBHelper::masterDatabase(), nullptr);
    projectPanel->setActionTree(itemPanel->actionTree());
    followProjectModel(projectPanel->projectModel());

    ribbonStyle = new Ribbon::RibbonStyle;
    setStyleSheet(QStringLiteral("QMainWindow::separator {width: 4px; background: #b2d0fe;}"));

    createDockWindows();
    projectPanel->setMinimumSize(160, 100);
    setCentralWidget(itemPanel);

    // Needs the central widget already set, since the overlay is laid over it.
    clickHereOverlay = new BWClickHereOverlay(centralWidget());
    clickHereOverlay->setVisible(firstRun);

    createActions();
    createRibbonUI();
    createRibbonUIOptionsMenu();
    createStatusBar();
    createRibbonUIConnections();
    createUIConnections();
    // Has to follow the dock and the commands: it restores the dock's state and ticks
    // actShowLibrary.
    readSettings();

    if (QSettings().value(QStringLiteral("networkUseSystemProxy"), 0).toInt() > 0)
        QNetworkProxyFactory::setUseSystemConfiguration(true);

    registerBonjourService();
    setNextDaybreakTimer();
    connectDropWindow();
    setItemSorting(-1);
    loadProjectDashboardMenuFromSettings();
    connectProjectDashboard();
    goToInbox();
    updateAppBadge();
    updateMenuEdit();
    updateMenuView();

    // The managers get no parent, so the destructor has to delete them. connectManagers needs them
    // to exist.
    printManager = new BWPrintManager(nullptr);
    importManager = new BWImportManager(nullptr);
    tutorialManager = new BWTutorialManager(nullptr);
    connectManagers();

    installEventFilter(this);

    if (QSettings().value(QStringLiteral("cloudAutoSyncType"), 0).toInt() == 1)
        cloudSyncController->requestSyncWithCloud();

    // On a first run this replaces the geometry that readSettings has just set.
    if (firstRun)
        setGeometry(WindowPlacement::firstRunGeometry(screen()->geometry()));
}

MainWindow::~MainWindow()
{
    removeEventFilter(this);
    // Hidden first, while the style and the parentless parts still exist:
    // the base destructor would hide a shown window only after they went,
    // and hiding sends every child activation and palette events.
    hide();
    // Boxes still open over the window (notices that do not block) go
    // while the style they were shown with still exists.
    qDeleteAll(findChildren<BWMessageBox *>(Qt::FindDirectChildrenOnly));
    // The parentless windows and managers go with the window.
    delete preferencesDialog;
    // Deleting a null pointer does nothing, so a part that was not created needs no check here.
    delete printManager;
    delete importManager;
    delete tutorialManager;
    delete dropWindow;
    delete cloudSyncController;
    delete updateManager;
    delete helpViewer;
    // QWidget::setStyle does not take ownership. The window lets go of the style before it is
    // deleted, so it is not left pointing at freed memory.
    setStyle(nullptr);
    delete ribbonStyle;
}

// "geometry" becomes "MainWindow/geometry".
QString MainWindow::settingsKey(const char *name)
{
    return QStringLiteral("MainWindow/") + QLatin1String(name);
}

void MainWindow::rememberTempFile(const QString &path)
{
    tempFiles.append(path);
}

void MainWindow::show()
{
    qCDebug(lcMainWindow) << "void MainWindow::show()";
    Ribbon::RibbonMainWindow::show();
    clickHereOverlay->setVisible(firstRun);
    // Sized from the whole window, as in resizeEvent, which keeps the two in step afterwards.
    clickHereOverlay->setGeometry(0, 0, width(), height());
    clickHereOverlay->repaint();
}

void MainWindow::about()
{
    qCDebug(lcMainWindow) << "void MainWindow::about()";
    auto *box = new BWAboutDialog(nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void MainWindow::close()
{
    qCDebug(lcMainWindow) << "void MainWindow::close()";
    Ribbon::RibbonMainWindow::close();
}

void MainWindow::closeActiveWindow()
{
    qCDebug(lcMainWindow) << "void MainWindow::closeActiveWindow()";
    // This may be a dialog or tool window rather than the main window, and is null when another
    // application is active.
    if (QWidget *active = QApplication::activeWindow())
        active->close();
}

void MainWindow::togglePropsWindow()
{
    qCDebug(lcMainWindow) << "void MainWindow::togglePropsWindow()";
    if (attachmentsPreview->isHidden())
        attachmentsPreview->show();
    else
        attachmentsPreview->hide();
}

void MainWindow::toggleCollectionDetailsEditor()
{
    qCDebug(lcMainWindow) << "void MainWindow::toggleCollectionDetailsEditor()";
    if (detailsInspector->isHidden())
        detailsInspector->show();
    else
        detailsInspector->hide();
}

void MainWindow::toggleProjectDock()
{
    qCDebug(lcMainWindow) << "void MainWindow::toggleProjectDock()";
    // The tick is read back from the dock afterwards, so it shows what really happened.
    projectDock->setVisible(!projectDock->isVisible());
    actShowLibrary->setChecked(projectDock->isVisible());
}

void MainWindow::reloadContexts()
{
    qCDebug(lcMainWindow) << "void MainWindow::reloadContexts()";
    if (ProjectModel *model = projectPanel->projectModel())
        model->reloadContexts();
}

void MainWindow::maximizeToggle()
{
    qCDebug(lcMainWindow) << "void MainWindow::maximizeToggle()";
    // Folds or unfolds the ribbon; the window's own size state is not touched.
    ribbonBar()->setMinimized(!ribbonBar()->isMinimized());
}

void MainWindow::showFailure(const QString &title, const QString &text, const QString &detail)
{
    // Being a direct child of the window, a box still open at the end is found and deleted by the
    // destructor.
    auto *box = new BWMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    box->setText(text);
    box->setInformativeText(detail);
    box->setAcceptButtonText(tr("OK"));
    box->open();
}

void MainWindow::createDockWindows()
{
    projectDock = new QDockWidget(tr("Projects"), this);
    // saveState and restoreState identify a dock by its object name, so changing it would lose the
    // stored layout.
    projectDock->setObjectName(QStringLiteral("projectDock"));
    projectDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    projectDock->setWidget(projectPanel);
    addDockWidget(Qt::LeftDockWidgetArea, projectDock);
    QWidget *oldTitleBar = projectDock->titleBarWidget();
    // An empty widget as title bar takes away the usual caption and its buttons. setTitleBarWidget
    // does not delete the bar it replaces, hence the delete, which does nothing when there was
    // none.
    projectDock->setTitleBarWidget(new QWidget(projectDock));
    delete oldTitleBar;
    projectDock->setStyleSheet(QStringLiteral("QTreeView { border-style: none; } "));
}

void MainWindow::createStatusBar()
{
    auto *spacer = new QWidget(nullptr);
    spacer->setObjectName(QStringLiteral("statusBarWidget"));
    // Fixed at 8 by 19 pixels, the spacer keeps the bar from shrinking below that height while it
    // shows no text.
    spacer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    spacer->setGeometry(0, 0, 8, 19);
    spacer->setMinimumWidth(8);
    spacer->setMinimumHeight(19);
    statusBar()->addWidget(spacer, 0);
    savingStatus = new QueuedWritesStatus(statusBar());
    statusBar()->addPermanentWidget(savingStatus);
}

void MainWindow::readSettings()
{
    QSettings settings;
    if (settings.contains(settingsKey("geometry"))) {
        restoreGeometry(settings.value(settingsKey("geometry")).toByteArray());
        // The version 0 must match the one given to saveState, or Qt refuses the stored layout.
        restoreState(settings.value(settingsKey("windowState")).toByteArray(), 0);
    } else {
        setGeometry(WindowPlacement::defaultGeometry(screen()->geometry().size()));
    }
    keepOnScreen();

    // Applied after restoreState, so this key decides about the dock even if the layout says
    // otherwise. Without a stored value the dock is shown.
    const bool dockShown = settings.value(settingsKey("projectDock"), true).toBool();
    projectDock->setVisible(dockShown);
    actShowLibrary->setChecked(dockShown);
}

void MainWindow::keepOnScreen()
{
    QList<QRect> screens;
    // The screen the window belongs to comes first: a window moved back goes there.
    screens.append(screen()->availableGeometry());
    for (QScreen *s : QGuiApplication::screens()) {
        // The window's own screen is already first in the list and must not appear twice.
        if (s != screen())
            screens.append(s->availableGeometry());
    }
    const QRect frame = frameGeometry();
    const QRect kept = WindowPlacement::keptOnScreen(frame, screens);
    if (kept == frame)
        return;
    qCDebug(lcMainWindow) << "Window restored outside every screen, moved back:" << frame << "->" << kept;
    // The frame's margins are known only once the window is shown.
    const QMargins margins(geometry().left() - frame.left(), geometry().top() - frame.top(),
                           frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
    // kept includes the frame, but setGeometry expects the area inside it. With a frame top at 100
    // and contents at 130 the top margin is 30, so a kept top of 0 puts the contents at 30.
    setGeometry(kept.marginsRemoved(margins));
}

void MainWindow::writeSettings()
{
    QSettings settings;
    settings.setValue(settingsKey("geometry"), saveGeometry());
    settings.setValue(settingsKey("windowState"), saveState(0));
    // A docked panel counts as visible only while its window is, so this has to run before the
    // window is hidden; otherwise the dock would be stored as closed.
    settings.setValue(settingsKey("projectDock"), projectDock->isVisible());
    settings.sync();
    qCDebug(lcMainWindow) << "Settings saved.";
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Grabbing the frame closes the pickers of the item editor.
    if (watched == this && event->type() == QEvent::NonClientAreaMouseButtonPress) {
        if (TLActionDetailsViewDelegate *delegate = itemPanel->actionTree()->rowDelegate())
            delegate->closeAllPickers();
    }
    // False lets the event go on to the window, so the frame can still be dragged.
    return false;
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Calls QWidget directly and so passes over any key handling in Ribbon::RibbonMainWindow.
    QWidget::keyPressEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    Ribbon::RibbonMainWindow::resizeEvent(event);
    // Relies on the overlay existing. Qt holds back the resize event of a window not yet shown, so
    // the geometry calls in the constructor do not arrive here too early.
    clickHereOverlay->resize(event->size());
    event->accept();
}
