/*
 * Builds the real main window on a test database and checks how it starts, what it keeps in the
 * settings, how it closes and how its panels follow changes. Each test opens its own database
 * first and puts rows or settings in place before build(), so that the window finds them when it
 * starts. Many tests then work the window through its commands and models and compare the list,
 * the sidebar and the stored rows. Those on queued writes hold the queue or use a row large enough
 * to be written later, look at what is shown meanwhile, and then wait for the queue's signals
 * before they read the database. The settings are shared by the tests, so init() empties them
 * before each one.
 */
#include "ActionModel.h"
#include "BWClickHereOverlay.h"
#include "BWDropTargetWindow.h"
#include "BWImportManager.h"
#include "BWPrintManager.h"
#include "CloudServiceDouble.h"
#include "HeldWriteQueue.h"
#include "ItemColumn.h"
#include "LargeTextEditor.h"
#include "LogCapture.h"
#include "MainWindowFixture.h"
#include "MessageBoxWatch.h"
#include "PreferencesDialog.h"
#include "PrintTestSupport.h"
#include "ProjectColumn.h"
#include "ProjectModel.h"
#include "QueuedItemChanges.h"
#include "QueuedWritesStatus.h"
#include "RefusedWriteNotice.h"
#include "RibbonBar.h"
#include "RibbonPage.h"
#include "RibbonStyle.h"
#include "TLActionDetailsViewDelegate.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLAttachmentsPreview.h"
#include "TLCollectionDetailsInspector.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UpdateCheckFixture.h"
#include "WindowWriteQueue.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QNetworkProxyFactory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSettings>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>

using namespace MainWindowFixture;

namespace {

// Only the uid, the name and the list are given; the other columns keep the table's defaults. The
// tests find these rows by uid and expect them in the Inbox, the list a new window shows.
const QString kItemA = QStringLiteral("insert into tlitems (uid, name, tlprojects_uid) values ('a', 'A', 'GLOBAL INBOX')");
const QString kItemB = QStringLiteral("insert into tlitems (uid, name, tlprojects_uid) values ('b', 'B', 'GLOBAL INBOX')");

// A fresh SQLite database holding the rows of the statements.
bool openWithRows(const QStringList &statements)
{
    // The MASTER connection is looked up only once the database is open, since the query below
    // runs on it.
    if (!openDatabase(TestDatabase::SQLite))
        return false;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("MASTER")));
    // Stops at the first statement that fails, so later ones may build on earlier ones, such as a
    // link inserted after its item. An empty list of statements counts as success.
    return std::all_of(statements.cbegin(), statements.cend(), [&q](const QString &statement) { return q.exec(statement); });
}

} // namespace

// Qt Test runs the private slots in the order declared here, whatever the order of their
// definitions. A slot whose name ends in _data fills the table of rows for the slot of the same
// name and is not a test itself.
class tst_MainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void buildsOnTheDatabaseWithTheRealPanels_data();
    void buildsOnTheDatabaseWithTheRealPanels();
    void ribbonPagesAndTheme();
    void firstRunCoversTheScreenWithTheOverlay();
    void laterRunTakesTheDefaultGeometry();
    void settingsWrittenOnCloseAndReadAtStart();
    void windowStateWithoutGeometryIsNotRestored();
    void windowSavedOffScreenComesBack();
    void closeSequence();
    void toolWindowAndRibbonToggles();
    void detailsWindowFollowsEveryProjectModel();
    void grabbingTheFrameClosesThePickers();
    void optionsStayInFrontWhileTheListLaysOut();
    void startSettingsForNetwork_data();
    void startSettingsForNetwork();
    void updateCheckAtStart();
    void destroyingAShownWindow_data();
    void destroyingAShownWindow();
    void refusedChangeWrittenLaterIsTold();
    void deletionOfALargeRowIsWrittenLater();
    void sidebarCountsFollowQueuedWrites();
    void emptyingTheTrashReadsOnlyTheListsItChanges();
    void addTaskWhileWritesAreQueued();
    void queuedUndoWaitsForTheOpenEditor();
    void renamedContextShowsInTheRows();
    void paperClipFollowsThePreview();
    void previewFollowsTheRowAfterADeletion();
    void openPrintWindowFollowsTheListReadAgain();
    void nameTypedBeforeTheNewItemIsStoredStays();
    void exitKeepsUnsavedTextWindows();
    void exitWaitsForQueuedChanges();
    void exitWhileANoteIsSavedEndsOnceItIsWritten_data();
    void exitWhileANoteIsSavedEndsOnceItIsWritten();
};

// Qt Test calls this before each test function, and again before each row of a test with data, so
// a row cannot see what the row before it left in the settings.
void tst_MainWindow::init()
{
    // A geometry, theme or proxy choice stored by an earlier test would otherwise be read by the
    // next window and change what it starts with.
    QSettings().clear();
    // This switch belongs to the whole process and outlives the window that set it, so the "1" row
    // of startSettingsForNetwork would otherwise leave it on for the tests after it.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
}

void tst_MainWindow::buildsOnTheDatabaseWithTheRealPanels_data()
{
    // Supplies the "backend" column which the test fetches as an int, so the same checks run for
    // each database kind the helper adds.
    TestDatabase::addBackendData();
}

void tst_MainWindow::buildsOnTheDatabaseWithTheRealPanels()
{
    QFETCH(int, backend);
    QVERIFY2(openDatabase(backend), qPrintable(TestDatabase::lastError()));
    auto window = build();

    QCOMPARE(window->windowTitle(), QStringLiteral("Tessaly"));
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(window->styleSheet(), QStringLiteral("QMainWindow::separator {width: 4px; background: #b2d0fe;}"));
    QCOMPARE(window->centralWidget(), window->actionPanel());
    QVERIFY(window->firstRunOverlay()->parent() == window->centralWidget());

    QDockWidget *dock = window->projectsDock();
    QCOMPARE(dock->windowTitle(), QStringLiteral("Projects"));
    QCOMPARE(dock->widget(), window->projectSidePanel());
    QCOMPARE(window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    QCOMPARE(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    QVERIFY(dock->titleBarWidget());
    // A dock given a title bar widget draws that instead of its own bar. An empty one therefore
    // leaves no caption and no buttons, while windowTitle() keeps its text for use elsewhere.
    QVERIFY(dock->titleBarWidget()->children().isEmpty());
    QCOMPARE(dock->styleSheet(), QStringLiteral("QTreeView { border-style: none; } "));
    QCOMPARE(window->projectSidePanel()->minimumSize(), QSize(160, 100));

    auto *statusWidget = window->statusBar()->findChild<QWidget *>(QStringLiteral("statusBarWidget"));
    QVERIFY(statusWidget);
    QCOMPARE(statusWidget->minimumSize(), QSize(8, 19));
    QCOMPARE(statusWidget->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(statusWidget->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    // The panels work on the database: the Inbox is shown and selected.
    QCOMPARE(window->actionPanel()->currentListUID(), QStringLiteral("GLOBAL INBOX"));
    QCOMPARE(window->projectSidePanel()->currentIndexDBID(), QStringLiteral("GLOBAL INBOX"));
    // The same model object is expected in both places, not an equal one: the inspector works on
    // the sidebar's own model. detailsWindowFollowsEveryProjectModel checks that this still holds
    // after the sidebar changes its model.
    QCOMPARE(window->detailsWindow()->model(), window->projectSidePanel()->projectModel());
    QCOMPARE(window->previewWindow()->parentWidget(), window.get());
    QCOMPARE(window->detailsWindow()->parentWidget(), window.get());
    // There is no Options dialog until preferences() is called;
    // optionsStayInFrontWhileTheListLaysOut relies on that call to get one. Code that asks for the
    // dialog has to expect null before then.
    QVERIFY(!window->preferencesWindow());
    QVERIFY(show(window.get()));
}

void tst_MainWindow::ribbonPagesAndTheme()
{
    QVERIFY(openDatabase(TestDatabase::SQLite));
    // Has to be stored before build(), as the window takes its theme from the settings while it
    // starts.
    QSettings().setValue(QStringLiteral("ribbonUITheme"), 6);
    auto window = build();
    QStringList titles;
    for (Ribbon::RibbonPage *page : window->ribbonBar()->pages())
        titles << page->title();
    // The ampersands are part of the titles: they mark the letter used with Alt. A title compared
    // without them would not match.
    QCOMPARE(titles, (QStringList{ QStringLiteral("&Start"), QStringLiteral("&Tessaly"), QStringLiteral("&Share"),
                                   QStringLiteral("&View") }));
    QCOMPARE(window->windowRibbonStyle()->getOptionStyle(), 6);
    // The window has a style sheet, and Qt then puts a style of its own in front of the one that
    // was set. Comparing style() directly could fail for that reason alone, so behind() looks
    // through to the ribbon style. The qualified call makes sure that it is QWidget's style() that
    // is asked.
    QVERIFY(Ribbon::RibbonStyle::behind(window->QWidget::style()) == window->windowRibbonStyle());
    QVERIFY(!window->ribbonBar()->isMinimized());
    // A missing value also reads as false, so this holds whether or not the start writes the
    // setting.
    QCOMPARE(QSettings().value(QStringLiteral("ribbonUIMinimized")).toBool(), false);
    QCOMPARE(window->command(QStringLiteral("Minimize the Ribbon"))->text(), QStringLiteral("Minimize the Ribbon"));
}

void tst_MainWindow::firstRunCoversTheScreenWithTheOverlay()
{
    // With false as the second argument the database is one on which the window reports a first
    // run. Tests that leave it out get a later run, as laterRunTakesTheDefaultGeometry checks.
    QVERIFY(openDatabase(TestDatabase::SQLite, false));
    auto window = build();
    QVERIFY(window->isFirstRun());
    // The expected rectangle is worked out from the screen the window is on, so the test does not
    // depend on the size of the display it runs on.
    QCOMPARE(window->geometry(), WindowPlacement::firstRunGeometry(window->screen()->geometry()));
    QVERIFY(show(window.get()));
    QVERIFY(window->firstRunOverlay()->isVisible());
    QCOMPARE(window->firstRunOverlay()->size(), window->size());

    // The overlay is not laid out by the main window's own layout as a dock would be, so a resize
    // has to be passed on to it. The check is repeated for a while because the resize may reach
    // the widgets only with a later turn of the event loop.
    window->resize(900, 700);
    QTRY_COMPARE(window->firstRunOverlay()->size(), QSize(900, 700));
}

void tst_MainWindow::laterRunTakesTheDefaultGeometry()
{
    QVERIFY(openDatabase(TestDatabase::SQLite));
    auto window = build();
    QVERIFY(!window->isFirstRun());
    QCOMPARE(window->geometry(), WindowPlacement::defaultGeometry(window->screen()->geometry().size()));
    QVERIFY(show(window.get()));
    QVERIFY(!window->firstRunOverlay()->isVisible());
    QVERIFY(window->projectsDock()->isVisible());
    // The command's tick has to agree with the dock from the start; a tick that was off would make
    // the first trigger do the opposite of what the menu shows.
    QVERIFY(window->command(QStringLiteral("Show Library"))->isChecked());
}

void tst_MainWindow::settingsWrittenOnCloseAndReadAtStart()
{
    QVERIFY(openDatabase(TestDatabase::SQLite));
    // Declared outside the block, since the first window must be gone before the second is built,
    // while its geometry is still needed for the comparison.
    QRect placed;
    {
        auto window = build();
        QVERIFY(show(window.get()));
        window->setGeometry(40, 50, 780, 520);
        // Read back instead of assuming the size asked for, as a platform or a minimum size may
        // adjust it. The position is checked at once, so a window that was moved fails here and
        // not later as a wrong restore.
        placed = window->geometry();
        QCOMPARE(placed.topLeft(), QPoint(40, 50));
        // The dock is hidden because it is visible by default: only a hidden dock in the second
        // window proves that the stored value was read.
        window->toggleProjectDock();
        QVERIFY(!window->projectsDock()->isVisible());
        QVERIFY(!window->command(QStringLiteral("Show Library"))->isChecked());
        // Written only when the window closes.
        QVERIFY(!QSettings().contains(QStringLiteral("MainWindow/geometry")));
        // The capture has to exist before close(), because the message is logged during that call.
        LogCapture log;
        window->close();
        QVERIFY(log.contains(QStringLiteral("Settings saved.")));
    }
    QSettings settings;
    QVERIFY(!settings.value(QStringLiteral("MainWindow/geometry")).toByteArray().isEmpty());
    QVERIFY(!settings.value(QStringLiteral("MainWindow/windowState")).toByteArray().isEmpty());
    QCOMPARE(settings.value(QStringLiteral("MainWindow/projectDock")).toBool(), false);

    auto again = build();
    QCOMPARE(again->geometry(), placed);
    QVERIFY(show(again.get()));
    QVERIFY(!again->projectsDock()->isVisible());
    QVERIFY(!again->command(QStringLiteral("Show Library"))->isChecked());
    // A dock that was restored as hidden must still answer its command, and the tick must go along
    // with it: one trigger shows the dock and sets the tick.
    again->command(QStringLiteral("Show Library"))->trigger();
    QVERIFY(again->projectsDock()->isVisible());
    QVERIFY(again->command(QStringLiteral("Show Library"))->isChecked());
}

void tst_MainWindow::windowStateWithoutGeometryIsNotRestored()
{
    QVERIFY(openDatabase(TestDatabase::SQLite));
    {
        // Stores a state that differs from the default, with the dock on the right. The next block
        // shows that this state is restored while the geometry is there, so that the last check
        // can only be explained by the missing geometry.
        auto window = build();
        QVERIFY(show(window.get()));
        window->addDockWidget(Qt::RightDockWidgetArea, window->projectsDock());
        window->close();
    }
    {
        auto window = build();
        QCOMPARE(window->dockWidgetArea(window->projectsDock()), Qt::RightDockWidgetArea);
    }
    // Only the geometry goes; the window state with the dock on the right is still in the
    // settings. The window then has to ignore that state, which puts the dock back on the left,
    // and take the default geometry.
    QSettings().remove(QStringLiteral("MainWindow/geometry"));
    auto window = build();
    QCOMPARE(window->dockWidgetArea(window->projectsDock()), Qt::LeftDockWidgetArea);
    QCOMPARE(window->geometry(), WindowPlacement::defaultGeometry(window->screen()->geometry().size()));
}

void tst_MainWindow::windowSavedOffScreenComesBack()
{
    QVERIFY(openDatabase(TestDatabase::SQLite));
    {
        auto window = build();
        // The position lies far outside any usual screen, as after a monitor has been taken away.
        // The geometry is written by hand under the key the window reads, so neither show() nor
        // close() is needed.
        window->setGeometry(QRect(-8000, 9000, 700, 500));
        QSettings().setValue(QStringLiteral("MainWindow/geometry"), window->saveGeometry());
    }
    auto window = build();
    const QRect available = window->screen()->availableGeometry();
    // Measures the part of the frame that can be reached. A window entirely off the screen gives
    // an empty rectangle and fails; one that is partly outside passes if a piece of at least 100
    // by 30 pixels is left to grab. The message gives the position and size in case it fails.
    const QRect shown = window->frameGeometry().intersected(available);
    QVERIFY2(shown.width() >= 100 && shown.height() >= 30, qPrintable(QStringLiteral("%1,%2 %3x%4")
        .arg(window->x()).arg(window->y()).arg(window->width()).arg(window->height())));
}

void tst_MainWindow::closeSequence()
{
    QVERIFY(openDatabase(TestDatabase::SQLite));
    auto window = build();
    QVERIFY(show(window.get()));
    // Both tool windows are opened first, so that finding them hidden after Exit says something
    // about the closing.
    window->togglePropsWindow();
    window->toggleCollectionDetailsEditor();
    QVERIFY(window->previewWindow()->isVisible());
    QVERIFY(window->detailsWindow()->isVisible());
    // A top-level window without a parent: closing the main window alone would not take it along,
    // so its end shows that Exit closes the other windows too.
    QWidget other;
    QVERIFY(show(&other));

    QStringList written;
    for (int i = 0; i < 2; ++i) {
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tessaly_att_XXXXXX.txt"));
        // Without this the file would be deleted at the end of each loop turn, when the object
        // goes, and the check below would pass without the window doing anything. The object's end
        // also closes the file, so it is not held open when the window deletes it.
        file.setAutoRemove(false);
        QVERIFY(file.open());
        file.write("attachment");
        written << file.fileName();
        window->rememberTempFile(file.fileName());
    }
    // A file that is gone already is skipped.
    window->rememberTempFile(QDir::tempPath() + QStringLiteral("/tessaly_att_gone.txt"));

    window->command(QStringLiteral("&Exit Tessaly"))->trigger();

    QVERIFY(!window->isVisible());
    QVERIFY(!window->previewWindow()->isVisible());
    QVERIFY(!window->detailsWindow()->isVisible());
    QVERIFY(!other.isVisible());
    for (const QString &path : written)
        QVERIFY2(!QFile::exists(path), qPrintable(path));
    // Two files written here and the one that never existed make 3: closing deletes the files but
    // does not empty the list of their names.
    QCOMPARE(window->temporaryFiles().size(), 3);
    QVERIFY(QSettings().contains(QStringLiteral("MainWindow/geometry")));
    QVERIFY(QSettings().contains(QStringLiteral("MainWindow/windowState")));
    QVERIFY(QSettings().contains(QStringLiteral("MainWindow/projectDock")));
}

void tst_MainWindow::toolWindowAndRibbonToggles()
{
    QVERIFY(openDatabase(TestDatabase::SQLite));
    auto window = build();
    QVERIFY(show(window.get()));
    // The same command shows the window and hides it again, so each is triggered twice, with a
    // check after each trigger.
    window->command(QStringLiteral("&Preview"))->trigger();
    QVERIFY(window->previewWindow()->isVisible());
    window->command(QStringLiteral("&Preview"))->trigger();
    QVERIFY(!window->previewWindow()->isVisible());
    window->command(QStringLiteral("&Inspector"))->trigger();
    QVERIFY(window->detailsWindow()->isVisible());
    window->command(QStringLiteral("&Inspector"))->trigger();
    QVERIFY(!window->detailsWindow()->isVisible());

    // Set up before the first trigger so that both changes are counted: once to minimized and once
    // back, which gives the 2 expected at the end.
    QSignalSpy minimised(window->ribbonBar(), &Ribbon::RibbonBar::minimizationChanged);
    QAction *toggle = window->command(QStringLiteral("Minimize the Ribbon"));
    toggle->trigger();
    QVERIFY(window->ribbonBar()->isMinimized());
    // The text names what the next trigger will do, so it changes along with the state.
    QCOMPARE(toggle->text(), QStringLiteral("Expand the Ribbon"));
    QCOMPARE(QSettings().value(QStringLiteral("ribbonUIMinimized")).toBool(), true);
    toggle->trigger();
    QVERIFY(!window->ribbonBar()->isMinimized());
    QCOMPARE(minimised.count(), 2);

    // "Close Window" closes whatever window is active.
    QWidget other;
    QVERIFY(show(&other));
    // Makes the window active from the application's side, without waiting for the platform to do
    // so; closeActiveWindow() has to find this one and leave the main window alone.
    QApplication::setActiveWindow(&other);
    window->closeActiveWindow();
    QVERIFY(!other.isVisible());
    QVERIFY(window->isVisible());
}

void tst_MainWindow::detailsWindowFollowsEveryProjectModel()
{
    QVERIFY(openDatabase(TestDatabase::SQLite));
    auto window = build();
    TLProjectDockWidget *panel = window->projectSidePanel();
    // A QPointer turns null if the old model is deleted. A plain pointer could by chance equal the
    // new model, if that was placed at the same address, and the check would fail for no reason.
    QPointer<ProjectModel> first = panel->projectModel();

    panel->dbConnectionDidChange();
    QVERIFY(panel->projectModel() != first);
    QCOMPARE(window->detailsWindow()->model(), panel->projectModel());

    // The end of an import rebuilds the tree at level 0 and shows the Inbox.
    ProjectModel *second = panel->projectModel();
    window->actionPanel()->setProtectionLevel(3, false);
    // The signal alone stands for an import that has ended. No rows are imported, so what changes
    // afterwards comes from the window's answer to the signal.
    Q_EMIT window->importer()->importCompleted();
    QVERIFY(panel->projectModel() != second);
    QCOMPARE(window->detailsWindow()->model(), panel->projectModel());
    QCOMPARE(window->actionPanel()->currentListUID(), QStringLiteral("GLOBAL INBOX"));
    QCOMPARE(panel->currentIndexDBID(), QStringLiteral("GLOBAL INBOX"));
}

void tst_MainWindow::grabbingTheFrameClosesThePickers()
{
    QVERIFY(openDatabase(TestDatabase::SQLite));
    auto window = build();
    QVERIFY(show(window.get()));
    QSignalSpy closed(window->actionPanel()->actionTree()->rowDelegate(),
                      &TLActionDetailsViewDelegate::closeContextPickers);
    // A press at (5, 5) is inside the window and must leave the pickers open. sendEvent() delivers
    // at once, so the count can be read right after it.
    QMouseEvent inside(QEvent::MouseButtonPress, QPointF(5, 5), window->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &inside);
    QCOMPARE(closed.count(), 0);
    // The frame lies above the window's own area, hence the negative y of -5. Such a press arrives
    // as a non-client event, which a handler for ordinary mouse presses does not get.
    QMouseEvent frame(QEvent::NonClientAreaMouseButtonPress, QPointF(5, -5), window->mapToGlobal(QPointF(5, -5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &frame);
    QCOMPARE(closed.count(), 1);
}

// Each layout of the item list closes the pickers of its editor; none is
// open, so the Options dialog where the change was made stays in front.
void tst_MainWindow::optionsStayInFrontWhileTheListLaysOut()
{
    QVERIFY(openDatabase(TestDatabase::SQLite));
    auto window = build();
    QVERIFY(show(window.get()));
    window->preferences(0);
    PreferencesDialog *options = window->preferencesWindow();
    QVERIFY(options);
    // The dialog has to be active before the loop starts, or a later check could not tell a lost
    // activation from one that never came.
    QTRY_COMPARE(QApplication::activeWindow(), options);
    auto *reschedule = options->findChild<QComboBox *>(QStringLiteral("rescheduleReview"));
    QVERIFY(reschedule);
    TLActionTreeWidget *tree = window->actionPanel()->actionTree();
    // Whatever choice is stored at the start, at least two real changes follow: from 0 the first
    // step is skipped and 2 and 0 are set; from 2 all three are set.
    for (int choice : { 0, 2, 0 }) {
        // Choosing the current index again sends no change, so the list would keep its size and
        // the wait below would run out.
        if (reschedule->currentIndex() == choice)
            continue;
        const QSize before = tree->size();
        reschedule->setCurrentIndex(choice);
        // The changed size is the proof that the list was laid out again; without it the check of
        // the active window would say nothing.
        QTRY_VERIFY(tree->size() != before);
        // The resize closed the pickers at once; an activation asked of the
        // platform then comes with the next turn of the loop.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), options);
    }
}

void tst_MainWindow::startSettingsForNetwork_data()
{
    QTest::addColumn<QVariant>("proxy");
    QTest::addColumn<bool>("systemProxy");
    // An invalid QVariant stands for a setting that is not there, which must give the same result
    // as a stored 0.
    QTest::newRow("absent") << QVariant() << false;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("1") << QVariant(1) << true;
}

void tst_MainWindow::startSettingsForNetwork()
{
    QFETCH(QVariant, proxy);
    QFETCH(bool, systemProxy);
    QVERIFY(openDatabase(TestDatabase::SQLite));
    // For the "absent" row nothing is written, and the key stays missing after init() has cleared
    // the settings.
    if (proxy.isValid())
        QSettings().setValue(QStringLiteral("networkUseSystemProxy"), proxy);
    QSettings().setValue(QStringLiteral("cloudAutoSyncType"), 2);
    auto window = build();
    // Asks Qt's process-wide switch and not the setting, so this shows that the start has applied
    // the value it read.
    QCOMPARE(QNetworkProxyFactory::usesSystemConfiguration(), systemProxy);
}

// A start asks for the latest release when the update settings say it is
// due (here: daily, never checked).
void tst_MainWindow::updateCheckAtStart()
{
    QVERIFY(openDatabase(TestDatabase::SQLite));
    QSettings().setValue(QStringLiteral("updateCheckFrequency"), 1);
    // The double must be listening and have its reply ready before build(), because the request
    // goes out as part of the start. It lives until the end of the test, so it is there while the
    // request is on its way.
    CloudServiceDouble cloud;
    QVERIFY(cloud.isListening());
    UpdateCheckFixture::serve(cloud, CloudServiceDouble::Reply::ok("<release=0.0.1>"));
    auto window = build();
    QVERIFY(window->updates());
    QVERIFY(cloud.waitForRequests(1));
    QCOMPARE(cloud.requests().first().path, QStringLiteral("/cloud/check/latestversion.php"));
}

// Two lists, so that the window is taken down once with the item list of the Inbox on the screen
// and once with the project dashboard.
void tst_MainWindow::destroyingAShownWindow_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("inbox") << QStringLiteral("GLOBAL INBOX");
    QTest::newRow("project dashboard") << QStringLiteral("INTERNAL PROJECT DASHBOARD");
}

// The window goes while it is on the screen (no close first): it is hidden
// before the parentless parts and the style its widgets paint with go,
// since hiding sends every child activation and palette events.
void tst_MainWindow::destroyingAShownWindow()
{
    QFETCH(QString, list);
    QVERIFY(openDatabase(TestDatabase::SQLite));
    auto window = build();
    QVERIFY(show(window.get()));
    window->goToProject(list);
    QCOMPARE(window->actionPanel()->currentListUID(), list);
    // Waits until the window is really on the screen; before that, destroying it would not send
    // the events this test is about.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QPointer<TLActionDockWidget> panel = window->actionPanel();
    QPointer<QWidget> dropWindow = window->quickDropWindow();
    // The watchers run in the middle of reset(), when the smart pointer can no longer be relied on
    // for the address, so the address is kept separately. It is used only while the window is
    // being taken down.
    const MainWindow *going = window.get();
    QStringList goneWhileShown;
    const auto watch = [&](QObject *part, const QString &name) {
        QVERIFY(part);
        // Runs at the moment the part is destroyed and notes its name if the window is still
        // visible then. The names are collected and compared with an empty list at the end, so a
        // failure tells which part went too early.
        connect(part, &QObject::destroyed, this, [&goneWhileShown, going, name] {
            if (going->isVisible())
                goneWhileShown << name;
        });
    };
    watch(window->quickDropWindow(), QStringLiteral("quick drop window"));
    watch(window->windowRibbonStyle(), QStringLiteral("style"));
    window.reset();
    // Both pointers are null only if the objects were really deleted with the window. The drop
    // window is one of the parts that has to be taken down by hand if it has no parent.
    QVERIFY(!panel);
    QVERIFY(!dropWindow);
    QCOMPARE(goneWhileShown, QStringList());
}

// Exit while changes wait in the window's queue: the window stays, says
// that it is saving them, and closes by itself once they are written, the
// title typed into the new row and not entered yet among them.
void tst_MainWindow::exitWaitsForQueuedChanges()
{
    QVERIFY2(openDatabase(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
    auto window = build();
    QVERIFY(show(window.get()));
    // Declared after the window, so it goes before the window does, also when a check fails and
    // the test returns early.
    HeldWriteQueue queue;
    // From here until release() nothing handed to the queue reaches the database, which gives the
    // test time to look at the window in between.
    queue.hold(QSqlDatabase::database(QStringLiteral("MASTER")));
    window->command(QLatin1String("&Add Task"))->trigger();
    TLActionTreeWidget *tree = window->actionPanel()->actionTree();
    // The new row has its uid before it is stored, so the test can later look for exactly this
    // item in the database.
    const QString uid = tree->currentIndex().siblingAtColumn(ItemColumn::Uid).data().toString();
    QVERIFY(!uid.isEmpty());
    auto *title = tree->viewport()->findChild<QLineEdit *>(QStringLiteral("titleLineEdit"));
    QVERIFY(title && title->isVisible());
    // Selects the title the row came with, so that the typed text replaces it. No Return follows:
    // the text is still only in the editor when Exit is triggered.
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Typed before Exit"));

    window->command(QLatin1String("&Exit Tessaly"))->trigger();
    QVERIFY(window->isVisible());
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Saving your changes before Tessaly closes..."));
    QVERIFY(window->queuedWritesStatus()->isVisible());
    // A second Exit meanwhile changes nothing.
    window->command(QLatin1String("&Exit Tessaly"))->trigger();
    // An absence check: nothing tells when a second Exit is through.
    QTest::qWait(50);
    QVERIFY(window->isVisible());
    // Still 0 after both Exits: the item is in the queue only, so closing now would have lost it.
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid='%1'").arg(uid)), 0);

    queue.release();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 20000);
    QVERIFY(WindowWriteQueue::isIdle());
    // Name and uid are checked together: finding the uid alone would also be true if the item was
    // stored but the text left in the editor was dropped.
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"),
                                 QStringLiteral("uid='%1' and name='Typed before Exit'").arg(uid)),
             1);
    QVERIFY(QSettings().contains(QStringLiteral("MainWindow/geometry")));
}

void tst_MainWindow::exitWhileANoteIsSavedEndsOnceItIsWritten_data()
{
    // An empty answer means that the text was written; any other text is the reason for which the
    // database refused it. This is passed as it is to done() in the test.
    QTest::addColumn<QString>("answer");
    QTest::newRow("written") << QString();
    QTest::newRow("refused") << QStringLiteral("the disk is full.");
}

// Exit while a long text is being saved in its own window: the program
// ends once the text is written, without a second Exit; a text the
// database refused keeps the window open with the text, as its own close
// does.
void tst_MainWindow::exitWhileANoteIsSavedEndsOnceItIsWritten()
{
    QFETCH(QString, answer);
    QVERIFY2(openDatabase(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
    auto window = build();
    QVERIFY(show(window.get()));
    // The writer below fills these three through references, so they are declared before the
    // editor and stay valid until the test returns.
    LargeTextEditor::Done done;
    QString written;
    bool awaiting = false;
    // The writer does not report a result itself; it only keeps the text and the callback. The
    // save therefore stays open until the test calls done(), and the test decides when and how it
    // ends.
    QPointer<LargeTextEditor> editor = LargeTextEditor::openAwaiting(
        window.get(), QStringLiteral("test/saving"), QStringLiteral("Note"), QStringLiteral("It is long."),
        [&](const QString &text, const LargeTextEditor::Done &whenWritten) {
            written = text;
            done = whenWritten;
        },
        &awaiting);
    QVERIFY(awaiting);
    // Ten characters more than the limit for text taken in at once, so it is loaded in steps, and
    // the test has to wait for isLoaded() before it can type.
    editor->takeText(QString(LargeTextEditor::kAtOnceChars + 10, QLatin1Char('n')));
    QTRY_VERIFY_WITH_TIMEOUT(editor->isLoaded(), 20000);
    editor->textEdit()->moveCursor(QTextCursor::End);
    // One typed character makes the text differ from what was loaded. It also marks the end: a
    // text put together completely ends in "n!".
    QTest::keyClicks(editor->textEdit(), QStringLiteral("!"));
    // False here means not finished yet, and not refused: the answer is still to come, as
    // isSaving() shows.
    QVERIFY(!editor->save());
    QVERIFY(editor->isSaving());

    window->command(QLatin1String("&Exit Tessaly"))->trigger();
    QVERIFY(window->isVisible());
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Saving your changes before Tessaly closes..."));
    // The text is put together in steps, then handed to its writer.
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QVERIFY(written.endsWith(QLatin1String("n!")));
    QVERIFY(window->isVisible());
    done(answer);
    if (answer.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 20000);
        // The window is hidden first and the editor deleted afterwards, perhaps with a later turn
        // of the loop, so this is waited for as well.
        QTRY_VERIFY(!editor);
        return;
    }
    // Once the window has said it stays, it has decided.
    QTRY_COMPARE(window->statusBar()->currentMessage(), QStringLiteral("Tessaly stays open: a text could not be saved."));
    QVERIFY(window->isVisible());
    QVERIFY(editor && editor->isVisible());
    // The text must still count as modified after the refusal. If it did not, a later close could
    // drop it without a warning.
    QVERIFY(editor->isModified());
    QVERIFY2(editor->status().contains(answer), qPrintable(editor->status()));
}

// The class with Q_OBJECT stands in a .cpp file, so the code generated for it is included by name
// right after this. That code needs only the declarations of the slots, which is why some of them
// can be defined further down.
TESSALY_TEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"

// A change the list showed at once and the database refused once its turn
// came (a row SQLite rewrites whole): the window tells the user, and the
// row shows what is stored.
void tst_MainWindow::refusedChangeWrittenLaterIsTold()
{
    QVERIFY2(openDatabase(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("MASTER")));
    QVERIFY(q.prepare(QStringLiteral("insert into tlitems (uid, name, tlprojects_uid, comment) values ('big', 'Big', 'GLOBAL INBOX', ?)")));
    // Each 'n' takes one byte, so the comment is 1024 bytes above the size from which a change to
    // the row is left to the queue.
    q.addBindValue(QString(ActionModel::kRowRewriteWaitBytes + 1024, QLatin1Char('n')));
    QVERIFY(q.exec());
    auto window = build();
    QVERIFY(show(window.get()));
    TLActionTreeWidget *tree = window->actionPanel()->actionTree();
    auto *items = qobject_cast<ActionModel *>(tree->model());
    QVERIFY(items);
    const QModelIndex row = items->indexForUID(QStringLiteral("big"));
    QVERIFY(row.isValid());
    // Makes sure that the row is large enough to take the later way. On the direct way the refusal
    // would come back from setData() itself and the rest would test something else.
    QVERIFY(items->writesLater(row));
    // Set only after the window is built and shown, so that only the change made below meets the
    // refusal.
    QVERIFY(TestDatabase::refuse(QStringLiteral("update"), QStringLiteral("tlitems")));

    // True means here that the change was taken and is shown, not that it is stored. The notice
    // can come only once the event loop runs again, which is why there is none on the next line.
    QVERIFY(items->setData(row.siblingAtColumn(ItemColumn::Flagged), 1, Qt::EditRole));
    QVERIFY(!RefusedWriteNotice::shownOver(window.get()));
    QTRY_VERIFY(RefusedWriteNotice::shownOver(window.get()));
    QVERIFY(QTest::qWaitFor([] { return !WindowWriteQueue::isBusy(); }, 30000));
    // The row is looked up again by its uid on each try, since the index from before may belong to
    // a list that has been read again meanwhile.
    QTRY_COMPARE(items->indexForUID(QStringLiteral("big")).siblingAtColumn(ItemColumn::Flagged).data().toString(),
                 QStringLiteral("0"));
    QVERIFY(TestDatabase::stopRefusing(QStringLiteral("update"), QStringLiteral("tlitems")));
}

// Deleting a row holding a note of many MB and undoing it: both go to the
// window's write queue, and the list shows each once it is stored.
void tst_MainWindow::deletionOfALargeRowIsWrittenLater()
{
    QVERIFY2(openDatabase(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
    const QString note(ActionModel::kRowRewriteWaitBytes + 1024, QLatin1Char('n'));
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("MASTER")));
    QVERIFY(q.prepare(QStringLiteral("insert into tlitems (uid, name, tlprojects_uid, comment) values ('big', 'Big', 'GLOBAL INBOX', ?)")));
    q.addBindValue(note);
    QVERIFY(q.exec());
    QVERIFY(q.exec(QStringLiteral("insert into tlcontexts (uid, subject) values ('C', 'Phone')")));
    QVERIFY(q.exec(QStringLiteral("insert into tlitemcontext (uid, itemuid, contextuid, type) values ('L', 'big', 'C', '')")));
    auto window = build();
    QVERIFY(show(window.get()));
    // Each signal carries the uids, what the list already shows of the change, and whether it was
    // written; the checks below read them as arguments 0, 1 and 2.
    QSignalSpy done(QueuedItemChanges::notifier(), &QueuedItemChanges::done);
    // The context's count in the sidebar follows once each change is in.
    ProjectModel *projects = window->projectSidePanel()->projectModel();
    // Finds the row again on each call, so the value is the one shown now, even if the sidebar has
    // rebuilt its rows.
    const auto contextCount = [projects] {
        return projects->indexForUID(QStringLiteral("C")).siblingAtColumn(ProjectColumn::Count).data().toInt();
    };
    QCOMPARE(contextCount(), 1);
    TLActionTreeWidget *tree = window->actionPanel()->actionTree();
    // Asks the tree for its model each time: reading the list again can put another model in
    // place, and a pointer kept from before would then be out of date.
    const auto shown = [tree] {
        auto *items = qobject_cast<ActionModel *>(tree->model());
        return items && items->indexForUID(QStringLiteral("big")).isValid();
    };
    const auto stored = [](const QString &condition) {
        return TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid='big' and ") + condition) == 1;
    };
    auto *items = qobject_cast<ActionModel *>(tree->model());
    QVERIFY(items && shown());
    tree->setFocus();
    tree->setCurrentIndex(items->indexForUID(QStringLiteral("big")));

    tree->delSelectedItem();
    QVERIFY(!shown());
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toStringList(), QStringList { QStringLiteral("big") });
    // RowsTakenOut tells that the list has dropped the row already and needs no reading. The undo
    // further down reports Nothing, since the row is not shown yet, and the list is read to bring
    // it back.
    QCOMPARE(done.at(0).at(1).value<QueuedItemChanges::Shown>(), QueuedItemChanges::Shown::RowsTakenOut);
    QCOMPARE(done.at(0).at(2).toBool(), true);
    QVERIFY(stored(QStringLiteral("deleted_flag=1 and deleted_dt is not null")));
    QVERIFY(!shown());
    QCOMPARE(contextCount(), 0);

    // Brought back by the undo once it is stored; the note stays whole.
    tree->setFocus();
    window->undo();
    QTRY_COMPARE(done.count(), 2);
    QCOMPARE(done.at(1).at(1).value<QueuedItemChanges::Shown>(), QueuedItemChanges::Shown::Nothing);
    QCOMPARE(done.at(1).at(2).toBool(), true);
    QTRY_VERIFY(shown());
    QVERIFY(stored(QStringLiteral("deleted_flag is null and deleted_dt is null")));
    // Compared with == inside QVERIFY, so that a difference does not put a text of this size into
    // the failure message.
    QVERIFY(TestDatabase::column(QStringLiteral("select comment from tlitems where uid='big'")).value(0) == note);
    QCOMPARE(contextCount(), 1);

    // Deleted and brought back at once: the list is read once, when both
    // are in, and shows neither step on the way.
    QSignalSpy lists(window->actionPanel(), &TLActionDockWidget::itemModelChanged);
    tree->setFocus();
    tree->setCurrentIndex(qobject_cast<ActionModel *>(tree->model())->indexForUID(QStringLiteral("big")));
    tree->delSelectedItem();
    QVERIFY(!shown());
    window->undo();
    // The first deletion and its undo made 2, and this pair adds 2 more. Both are written one
    // after the other, yet the list is read only once, as the spy on the model shows.
    QTRY_COMPARE(done.count(), 4);
    QTRY_VERIFY(shown());
    QCOMPARE(lists.count(), 1);
    QVERIFY(stored(QStringLiteral("deleted_flag is null and deleted_dt is null")));
    QCOMPARE(contextCount(), 1);
}

// A tick and a deletion written in the window's queue: once they are in,
// the sidebar counts the Inbox and the contexts again, as after a direct
// write (the counts read when the change was shown are from before it).
void tst_MainWindow::sidebarCountsFollowQueuedWrites()
{
    QVERIFY2(openDatabase(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("MASTER")));
    QVERIFY(q.prepare(QStringLiteral("insert into tlitems (uid, name, tlprojects_uid, comment) values ('big', 'big one', 'GLOBAL INBOX', ?)")));
    q.addBindValue(QString(ActionModel::kRowRewriteWaitBytes + 1024, QLatin1Char('n')));
    QVERIFY(q.exec());
    for (const QString &uid : { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") })
        QVERIFY(q.exec(QStringLiteral("insert into tlitems (uid, name, tlprojects_uid) values ('%1', '%1', 'GLOBAL INBOX')").arg(uid)));
    QVERIFY(q.exec(QStringLiteral("insert into tlcontexts (uid, subject) values ('C', 'Phone')")));
    QVERIFY(q.exec(QStringLiteral("insert into tlitemcontext (uid, itemuid, contextuid, type) values ('L1', 'big', 'C', '')")));
    QVERIFY(q.exec(QStringLiteral("insert into tlitemcontext (uid, itemuid, contextuid, type) values ('L2', 'a', 'C', '')")));
    auto window = build();
    QVERIFY(show(window.get()));
    ProjectModel *projects = window->projectSidePanel()->projectModel();
    // Returns the count as the text shown next to the entry, so the checks compare what the user
    // sees.
    const auto badge = [projects](const QString &uid) {
        return projects->indexForUID(uid).siblingAtColumn(ProjectColumn::Count).data().toString();
    };
    // Counts in the database, independently of the sidebar. A deleted_flag of null and one of 0
    // both mean not deleted, so both have to be counted.
    const auto openInInbox = [] {
        return QString::number(TestDatabase::count(
            QStringLiteral("tlitems"), QStringLiteral("tlprojects_uid='GLOBAL INBOX' and completed_dt is null"
                                                      " and (deleted_flag is null or deleted_flag=0)")));
    };
    // The large item and a, b, c and d make 5 in the Inbox. The context is linked to the large
    // item and to a, which makes 2.
    QCOMPARE(badge(QStringLiteral("GLOBAL INBOX")), QStringLiteral("5"));
    QCOMPARE(badge(QStringLiteral("C")), QStringLiteral("2"));
    TLActionTreeWidget *tree = window->actionPanel()->actionTree();
    auto *items = qobject_cast<ActionModel *>(tree->model());
    QVERIFY(items);
    const QModelIndex big = items->indexForUID(QStringLiteral("big"));
    // Without this the tick could be written directly, and the test would pass without touching
    // the queue.
    QVERIFY(items->writesLater(big));

    // Written through the queue, however quickly it is done.
    QSignalSpy queued(WindowWriteQueue::notifier(), &WindowWriteQueue::written);
    tree->toggleCompletedForIndex(big);
    // Looks for the signal for this item and does not only wait for an idle queue: the queue is
    // also idle before the change has been handed to it.
    QTRY_VERIFY(queued.contains({ QStringLiteral("big") }));
    QTRY_VERIFY(WindowWriteQueue::isIdle());
    // The ticked item no longer counts as open: 5 becomes 4 in the Inbox, and the context goes
    // from 2 to 1.
    QCOMPARE(openInInbox(), QStringLiteral("4"));
    // Counted on the thread pool: shown once back.
    QTRY_COMPARE(badge(QStringLiteral("GLOBAL INBOX")), openInInbox());
    QTRY_COMPARE(badge(QStringLiteral("C")), QStringLiteral("1"));

    // A deletion that waits behind another write.
    HeldWriteQueue queue;
    // Row a is small and would not have to wait for its own size. The held write in front of it is
    // what makes its deletion go through the queue.
    queue.hold(QSqlDatabase::database(QStringLiteral("MASTER")));
    items = qobject_cast<ActionModel *>(tree->model());
    tree->setFocus();
    tree->setCurrentIndex(items->indexForUID(QStringLiteral("a")));
    tree->delSelectedItem();
    QVERIFY(WindowWriteQueue::isBusy());
    queue.release();
    QTRY_VERIFY(WindowWriteQueue::isIdle());
    // Of the 4 that were left, a is gone, which makes 3. It was also the last open item linked to
    // the context, so that count falls to 0.
    QCOMPARE(openInInbox(), QStringLiteral("3"));
    QTRY_COMPARE(badge(QStringLiteral("GLOBAL INBOX")), openInInbox());
    QTRY_COMPARE(badge(QStringLiteral("C")), QStringLiteral("0"));
}

// Empty Trash with the Inbox shown: the items it removes show in no other
// list, which is not read again; once it removes the parent of an item
// left (shown as a row whose parent is gone), the list is read again.
void tst_MainWindow::emptyingTheTrashReadsOnlyTheListsItChanges()
{
    QVERIFY2(openDatabase(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("MASTER")));
    QVERIFY(q.exec(kItemA) && q.exec(kItemB));
    // The item t is in the Trash from the start; p is the parent of c. As long as p is there, c
    // belongs below it and is not among the uids listed for the Inbox.
    for (const char *row : { "('t', 'T', 'GLOBAL INBOX', null, 1)", "('p', 'P', 'GLOBAL INBOX', null, null)",
                             "('c', 'C', 'GLOBAL INBOX', 'p', null)" })
        QVERIFY(q.exec(QStringLiteral("insert into tlitems (uid, name, tlprojects_uid, super_uid, deleted_flag) values ")
                       + QLatin1String(row)));
    auto window = build();
    QVERIFY(show(window.get()));
    QCOMPARE(window->actionPanel()->currentListUID(), QStringLiteral("GLOBAL INBOX"));
    // Sorted, because the test is about which items are shown and not about their order.
    const auto shown = [&window] {
        QStringList uids = shownUids(*window);
        uids.sort();
        return uids;
    };
    QCOMPARE(shown(), QStringList({ "a", "b", "p" }));
    QSignalSpy lists(window->actionPanel(), &TLActionDockWidget::itemModelChanged);
    QSignalSpy done(QueuedItemChanges::notifier(), &QueuedItemChanges::done);
    // The watch has to be there before the command is triggered, since it answers the question the
    // command asks. The result is false if no box came, so a command that does nothing is noticed.
    const auto emptyTrash = [&window] {
        MessageBoxWatch watch({ MessageBoxWatch::Accept });
        window->command(QLatin1String("&Empty Trash"))->trigger();
        return watch.waitForBoxes(1);
    };

    QVERIFY(emptyTrash());
    QTRY_COMPARE(done.count(), 1);
    QTRY_VERIFY(WindowWriteQueue::isIdle());
    // TrashOnly tells the list that none of its rows is concerned, so it can be left as it is.
    QCOMPARE(done.at(0).at(1).value<QueuedItemChanges::Shown>(), QueuedItemChanges::Shown::TrashOnly);
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid='t'")), 0);
    // Every done has been told; what it posted runs with this turn.
    QCoreApplication::processEvents();
    QCOMPARE(lists.count(), 0);
    QCOMPARE(shown(), QStringList({ "a", "b", "p" }));

    // p put in the Trash by another program: c goes to the top once p is gone.
    QVERIFY(q.exec(QStringLiteral("update tlitems set deleted_flag=1 where uid='p'")));
    QVERIFY(emptyTrash());
    QTRY_COMPARE(done.count(), 2);
    // This time an item that stays is changed as well: c has lost its parent. The result is
    // Nothing, the list is read once, and c appears in the place of p.
    QCOMPARE(done.at(1).at(1).value<QueuedItemChanges::Shown>(), QueuedItemChanges::Shown::Nothing);
    QTRY_COMPARE(lists.count(), 1);
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid='p'")), 0);
    QCOMPARE(shown(), QStringList({ "a", "b", "c" }));
}

// Add Task while the window's queue still writes (a row of many MB): the
// new row and its editor come at once, the name typed goes after it, and
// the list is not read again under the editor once the item is in. In
// Flagged the new item is stored flagged in the Inbox.
void tst_MainWindow::addTaskWhileWritesAreQueued()
{
    QVERIFY2(openDatabase(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
    auto window = build();
    QVERIFY(show(window.get()));
    TLActionTreeWidget *tree = window->actionPanel()->actionTree();
    QSignalSpy done(QueuedItemChanges::notifier(), &QueuedItemChanges::done);
    QSignalSpy lists(window->actionPanel(), &TLActionDockWidget::itemModelChanged);
    HeldWriteQueue queue;
    // Used twice, since each release() lets the queue go on and it has to be held again for the
    // second item.
    const auto holdQueue = [&queue] { queue.hold(QSqlDatabase::database(QStringLiteral("MASTER"))); };
    const auto added = [](const QString &condition) {
        return TestDatabase::count(QStringLiteral("tlitems"), condition);
    };
    // The row editor sits on the list's viewport.
    const auto editing = [tree] {
        const QList<QWidget *> editors = tree->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        return std::any_of(editors.cbegin(), editors.cend(), [](QWidget *editor) { return editor->isVisible(); });
    };

    holdQueue();
    QAction *add = window->command(QLatin1String("&Add Task"));
    QVERIFY(add);
    add->trigger();
    // Shown and edited before anything is written: the held write is still there.
    QVERIFY(WindowWriteQueue::isBusy());
    QVERIFY(editing());
    auto *items = qobject_cast<ActionModel *>(tree->model());
    QVERIFY(items);
    const QString uid = tree->currentIndex().siblingAtColumn(ItemColumn::Uid).data().toString();
    QVERIFY(!uid.isEmpty());
    // The name goes to an item which is not stored yet. It has to be written after the insert, as
    // an update that came first would find no row.
    QVERIFY(items->setData(tree->currentIndex().siblingAtColumn(ItemColumn::Name), QStringLiteral("typed")));
    QCOMPARE(added(QStringLiteral("uid='%1'").arg(uid)), 0);
    queue.release();
    QTRY_COMPARE(done.count(), 1);
    QTRY_VERIFY(!WindowWriteQueue::isBusy());
    QCOMPARE(added(QStringLiteral("uid='%1' and name='typed' and tlprojects_uid='GLOBAL INBOX'").arg(uid)), 1);
    // The change's done has been told; what it posted runs with this turn.
    QCoreApplication::processEvents();
    QCOMPARE(lists.count(), 0);
    QVERIFY(editing());
    // The current row is still the new one: storing the item neither moved the selection nor
    // replaced the row under the editor.
    QCOMPARE(tree->currentIndex().siblingAtColumn(ItemColumn::Uid).data().toString(), uid);

    window->goToReviewFlagged();
    QTRY_COMPARE(window->actionPanel()->currentListUID(), QStringLiteral("INTERNAL REVIEW FLAGGED"));
    holdQueue();
    // The new item has to be stored flagged, or it would vanish from this list at the next
    // reading. It has no project of its own here, so it goes to the Inbox.
    add->trigger();
    QVERIFY(WindowWriteQueue::isBusy());
    const QString flagged = tree->currentIndex().siblingAtColumn(ItemColumn::Uid).data().toString();
    QVERIFY(!flagged.isEmpty() && flagged != uid);
    queue.release();
    QTRY_COMPARE(done.count(), 2);
    QCOMPARE(added(QStringLiteral("uid='%1' and flagged=1 and tlprojects_uid='GLOBAL INBOX'").arg(flagged)), 1);
}

// The name typed into the new row's editor while the window's queue has
// not stored the item yet: the row filled again once it is in keeps it in
// the editor, and Enter stores it.
void tst_MainWindow::nameTypedBeforeTheNewItemIsStoredStays()
{
    QVERIFY2(openDatabase(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
    auto window = build();
    QVERIFY(show(window.get()));
    TLActionTreeWidget *tree = window->actionPanel()->actionTree();
    QSignalSpy done(QueuedItemChanges::notifier(), &QueuedItemChanges::done);
    HeldWriteQueue queue;
    queue.hold(QSqlDatabase::database(QStringLiteral("MASTER")));
    QAction *add = window->command(QLatin1String("&Add Task"));
    QVERIFY(add);
    add->trigger();
    QVERIFY(WindowWriteQueue::isBusy());
    // A persistent index stays with its row when the model changes, so the same row can be asked
    // for its editor before and after the item is stored.
    const QPersistentModelIndex row = tree->currentIndex();
    const QString uid = QModelIndex(row).siblingAtColumn(ItemColumn::Uid).data().toString();
    QVERIFY(!uid.isEmpty());
    QWidget *editor = tree->indexWidget(row);
    QVERIFY(editor);
    auto *title = editor->findChild<QLineEdit *>(QStringLiteral("titleLineEdit"));
    QVERIFY(title);
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Call the bank"));

    queue.release();
    QTRY_COMPARE(done.count(), 1);
    QTRY_VERIFY(!WindowWriteQueue::isBusy());
    // The change's done has been told; what it posted runs with this turn.
    QCoreApplication::processEvents();
    // Looks for the uid only, as the typed name is still in the editor and not in the database at
    // this point.
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid='%1'").arg(uid)), 1);
    // The same widget and not just another one with the same text: a new editor would lose the
    // cursor and the focus while the user types.
    QCOMPARE(tree->indexWidget(row), editor);
    QCOMPARE(title->text(), QStringLiteral("Call the bank"));
    QTest::keyClick(title, Qt::Key_Return);
    QTRY_COMPARE(TestDatabase::count(QStringLiteral("tlitems"),
                                     QStringLiteral("uid='%1' and name='Call the bank'").arg(uid)),
                 1);
}

// An undo written in the window's queue while the user edits another row:
// the list is read again only once the editor closes, and the row edited
// stays current.
void tst_MainWindow::queuedUndoWaitsForTheOpenEditor()
{
    QVERIFY2(openWithRows({ kItemA, kItemB }), qPrintable(TestDatabase::lastError()));
    auto window = build();
    QVERIFY(show(window.get()));
    TLActionTreeWidget *tree = window->actionPanel()->actionTree();
    QSignalSpy done(QueuedItemChanges::notifier(), &QueuedItemChanges::done);
    QSignalSpy lists(window->actionPanel(), &TLActionDockWidget::itemModelChanged);
    const auto rowOf = [tree](const QString &uid) {
        auto *items = qobject_cast<ActionModel *>(tree->model());
        return items ? items->indexForUID(uid) : QModelIndex();
    };
    HeldWriteQueue queue;
    // Holding the queue keeps the deletion and its undo unwritten until the other row is being
    // edited.
    queue.hold(QSqlDatabase::database(QStringLiteral("MASTER")));

    tree->setFocus();
    tree->setCurrentIndex(rowOf(QStringLiteral("a")));
    tree->delSelectedItem();
    QVERIFY(!rowOf(QStringLiteral("a")).isValid());
    window->undo();
    tree->setCurrentIndex(rowOf(QStringLiteral("b")));
    // The undo is waiting and a is not back in the list yet. Reading the list now would close this
    // editor, which is what the test checks does not happen.
    tree->edit(rowOf(QStringLiteral("b")));
    QVERIFY(tree->isEditingRow());
    queue.release();
    // The deletion and the undo are two changes, each with its own signal. Only after the second
    // is the list due to be read again.
    QTRY_COMPARE(done.count(), 2);
    // Both dones have been told; what they posted runs with this turn.
    QCoreApplication::processEvents();
    QVERIFY(tree->isEditingRow());
    QCOMPARE(lists.count(), 0);

    // Closes the editor, as is done before a change of model. The reading that was put off follows
    // then, and a is back while b stays current.
    tree->prepareModelChange();
    QTRY_COMPARE(lists.count(), 1);
    QVERIFY(rowOf(QStringLiteral("a")).isValid());
    QCOMPARE(tree->currentIndex().siblingAtColumn(ItemColumn::Uid).data().toString(), QStringLiteral("b"));
}

// A context renamed in the sidebar: the rows linked to it show the new
// name, without reading the list again.
void tst_MainWindow::renamedContextShowsInTheRows()
{
    QVERIFY2(openWithRows({ kItemA, QStringLiteral("insert into tlcontexts (uid, subject) values ('C', 'Phone')"),
                            QStringLiteral("insert into tlitemcontext (uid, itemuid, contextuid, type) "
                                           "values ('L', 'a', 'C', '')") }),
             qPrintable(TestDatabase::lastError()));
    auto window = build();
    QVERIFY(show(window.get()));
    // Each context comes as a list of strings; they are joined into one flat list, so the name is
    // found wherever it stands in it.
    const auto subjects = [&window] {
        QStringList shown;
        for (const QStringList &token : window->actionPanel()->itemModel()->getContextTokenListForUID(QStringLiteral("a")))
            shown << token;
        return shown;
    };
    QVERIFY(subjects().contains(QStringLiteral("Phone")));
    QSignalSpy lists(window->actionPanel(), &TLActionDockWidget::itemModelChanged);
    ProjectModel *projects = window->projectSidePanel()->projectModel();
    QVERIFY(projects->setData(projects->indexForUID(QStringLiteral("C")), QStringLiteral("Mobile")));
    // Checked without waiting: the rows must show the new name as soon as setData() returns.
    QVERIFY(subjects().contains(QStringLiteral("Mobile")));
    QCOMPARE(lists.count(), 0);
}

// An attachment removed in the preview, which writes through a model of
// its own: the row in the list counts it no more.
void tst_MainWindow::paperClipFollowsThePreview()
{
    QVERIFY2(openWithRows({ kItemA, QStringLiteral("insert into tlattachments (uid, itemuid, link, att_type) "
                                                   "values ('w', 'a', 'https://a.example/', 'URL')") }),
             qPrintable(TestDatabase::lastError()));
    auto window = build();
    QVERIFY(show(window.get()));
    ActionModel *items = window->actionPanel()->itemModel();
    QCOMPARE(items->getAttachmentCountForUID(QStringLiteral("a")), 1);
    TLAttachmentsPreview *preview = window->previewWindow();
    preview->loadItemFromUID(QStringLiteral("a"));
    // Takes the uid of the attachment, not that of the item. The preview has to be loaded with the
    // item before that.
    preview->removeAttachment(QStringLiteral("w"));
    QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments"), QStringLiteral("uid='w'")), 0);
    QCOMPARE(items->getAttachmentCountForUID(QStringLiteral("a")), 0);
}

// The row deleted was the one the preview showed: it shows the row that
// took its place.
void tst_MainWindow::previewFollowsTheRowAfterADeletion()
{
    QVERIFY2(openWithRows({ kItemA, kItemB }), qPrintable(TestDatabase::lastError()));
    auto window = build();
    QVERIFY(show(window.get()));
    TLActionTreeWidget *tree = window->actionPanel()->actionTree();
    auto *items = qobject_cast<ActionModel *>(tree->model());
    QVERIFY(items);
    const QModelIndex first = items->indexForUID(QStringLiteral("a"));
    // A real click in the middle of the row, since the preview is to follow what the user selects
    // with the mouse.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(first).center());
    QCOMPARE(window->previewWindow()->currentItemUID(), QStringLiteral("a"));
    tree->delSelectedItem();
    QTRY_VERIFY(!WindowWriteQueue::isBusy());
    const QString current = tree->currentIndex().siblingAtColumn(ItemColumn::Uid).data().toString();
    QCOMPARE(current, QStringLiteral("b"));
    QCOMPARE(window->previewWindow()->currentItemUID(), current);
}

// The list is read again while the print window is open (a queued change
// came in): the window prints the list as it stands, not an empty page.
void tst_MainWindow::openPrintWindowFollowsTheListReadAgain()
{
    QVERIFY2(openWithRows({ QStringLiteral("insert into tlitems (uid, name, tlprojects_uid) "
                                           "values ('s', 'Sow the beans', 'GLOBAL INBOX')") }),
             qPrintable(TestDatabase::lastError()));
    auto window = build();
    QVERIFY(show(window.get()));
    window->print();
    BWPrintManager *manager = window->printer();
    QTRY_VERIFY(manager->isVisible());
    QSignalSpy lists(window->actionPanel(), &TLActionDockWidget::itemModelChanged);
    // Stands for the reading that follows a queued change. It happens at once, so the count can be
    // compared without a wait.
    window->actionPanel()->reloadWithFilterApplied(true);
    QCOMPARE(lists.count(), 1);
    // The list it was opened on is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Printed to a PDF file in a temporary folder, so that the text on the page can be read back
    // without a printer.
    QVERIFY(manager->printCurrentList(&printer));
    PrintTestSupport::PrintedPdf printed;
    QVERIFY2(printed.load(path), qPrintable(printed.error()));
    // Text taken from a PDF can have gaps or breaks in other places than the original, so all
    // white space is removed and "Sow the beans" is looked for as "Sowthebeans".
    const QString text = printed.text(0).remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(text.contains(QStringLiteral("Sowthebeans")), qPrintable(text));
    manager->reject();
}

// Exit with a text window holding unsaved changes: the first only warns
// there and the program stays; the second lets them go, as the text
// window's own close does. Nothing is written either way.
void tst_MainWindow::exitKeepsUnsavedTextWindows()
{
    QVERIFY2(openDatabase(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
    auto window = build();
    QVERIFY(show(window.get()));
    int writes = 0;
    // This writer would answer at once and counts its calls. It must not be called in this test,
    // which the count of 0 at the end shows.
    QPointer<LargeTextEditor> editor = LargeTextEditor::open(
        window.get(), QStringLiteral("test/note"), QStringLiteral("Note"), QStringLiteral("It is long."),
        QStringLiteral("the note"), [&writes](const QString &) {
            ++writes;
            return QString();
        });
    QVERIFY(editor);
    QTRY_VERIFY(editor->isLoaded());
    QTRY_VERIFY(editor->isVisible());
    // The change goes in only after the text has been loaded; the window then has unsaved text,
    // which is the state both Exits have to deal with.
    editor->textEdit()->moveCursor(QTextCursor::End);
    editor->textEdit()->insertPlainText(QStringLiteral(" changed"));
    QVERIFY(editor->isModified());

    QAction *exit = window->command(QLatin1String("&Exit Tessaly"));
    QVERIFY(exit);
    exit->trigger();
    QVERIFY(window->isVisible());
    QVERIFY(editor && editor->isVisible());
    QVERIFY2(editor->status().contains(QLatin1String("not saved")), qPrintable(editor->status()));
    exit->trigger();
    QVERIFY(!window->isVisible());
    // The text window may be deleted already or only hidden; either is fine after the second Exit.
    QVERIFY(!editor || !editor->isVisible());
    QCOMPARE(writes, 0);
}
