#include "ActionDockFixture.h"
#include "ActionModel.h"
#include "BWDBHelper.h"
#include "BWDateSegmentControl.h"
#include "Clock.h"
#include "DatabaseSettingsKeys.h"
#include "DialogDriver.h"
#include "HeldWriteQueue.h"
#include "MainWindowFixture.h"
#include "PreferencesDBHandlerLocal.h"
#include "PreferencesDialog.h"
#include "ProjectFixture.h"
#include "ProjectPanelFixture.h"
#include "SyncServer.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UidDragPayload.h"
#include "UndoRedoObject.h"
#include "WindowWriteQueue.h"

#include <QAction>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace MainWindowFixture;

// What a switch of the database, or a full reset, ends and carries out on
// the real window: the undo history made in the database left, a switch
// asked for while it runs, the badges the date strip counted there.

namespace {

const QString kInbox = QStringLiteral("GLOBAL INBOX");

// When the history ends, and how the next database is asked for.
enum class Ending {
    SettingsChanged, // the Storage page's keys changed (any backend)
    SelectFile,      // Options › Storage › Select… of a file
    CreateFile,      // Options › Storage › Create new…
    Reset,           // the full reset of Replace Local
};

// A row's state in the database as the undo steps below touch it.
QStringList rowsNow()
{
    return TestDatabase::column(QStringLiteral("select uid || ':' || coalesce(tlprojects_uid, '') || ':' || "
                                               "coalesce(cast(deleted_flag as varchar(5)), '0') || ':' || "
                                               "coalesce(completed_dt, '') from tlitems where uid in (?, ?) "
                                               "order by uid"),
                                { QStringLiteral("moved"), QStringLiteral("trashed") });
}

// The rows of the file a user switches to: the same uids as the first one
// (a backup, a copy), "moved" in its Inbox and "trashed" in its Trash.
bool fillCopy()
{
    using namespace ProjectFixture;
    return project(QStringLiteral("plan"), QStringLiteral("Plan"))
        && item(QStringLiteral("moved"), kInbox)
        && item(QStringLiteral("trashed"), kInbox, { { QStringLiteral("deleted_flag"), 1 } });
}

// A value read from a file on a connection of the test's own.
QString valueIn(const QString &file, const QString &statement, const QVariantList &values)
{
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("LOOK"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        if (db.open() && query.prepare(statement)) {
            for (const QVariant &v : values)
                query.addBindValue(v);
            if (query.exec() && query.next())
                value = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("LOOK"));
    return value;
}

// Gives the widget the keyboard focus in its active window.
bool focusOn(QWidget *widget)
{
    QWidget *top = widget->window();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    widget->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }, 5000);
}

// Wednesday 11 June 2025, 10:00 local time.
QDateTime pinnedNow()
{
    return QDateTime(QDate(2025, 6, 11), QTime(10, 0));
}

} // namespace

class tst_MainWindowSwitchEnds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addBackendData(); }
    void init();
    void cleanup();
    void undoHistoryEndsWithItsDatabase_data();
    void undoHistoryEndsWithItsDatabase();
    void noStepIsReplayedDuringASwitch_data();
    void noStepIsReplayedDuringASwitch();
    void aSwitchAskedDuringASwitchFollowsIt_data();
    void aSwitchAskedDuringASwitchFollowsIt();
    void noBadgeOfTheFileLeftShows();

private:
    bool isSQLite() const;
    // Points the settings at a fresh database of the test's backend, as
    // the Storage page would; its name.
    QString freshDatabase();
    // The settings name another database: the Storage page tells the window.
    void askForSwitch();
    void waitForSwitchEnd(const QString &database);
    // Runs then once, in the last step of the next switch: the new
    // database is open ("MASTER" names it) and the switch has not ended.
    void onceOpen(const std::function<void()> &then);
    // In the first database: "moved" dropped from the Inbox onto "plan"
    // and that undone, "trashed" deleted. Redo would move "moved" again,
    // Undo bring "trashed" back.
    void recordSteps();
    QList<int> badges() const;

    std::unique_ptr<MainWindow> m_window;
    // The receiver of onceOpen's connection.
    std::unique_ptr<QObject> m_hook;
    QTemporaryDir m_folder;
};

void tst_MainWindowSwitchEnds::init()
{
    QFETCH_GLOBAL(int, backend);
    QVERIFY(m_folder.isValid());
    Clock::pin(pinnedNow());
    QVERIFY2(openDatabase(backend), qPrintable(TestDatabase::lastError()));
    QVERIFY(fillCopy());
    QVERIFY(BWDBHelper::runCommand(QStringLiteral("update tlitems set deleted_flag=0 where uid=?"),
                                   { QStringLiteral("trashed") }));
    m_window = build();
    QVERIFY(show(m_window.get()));
    m_window->goToInbox();
    QTRY_COMPARE(shownUids(*m_window).size(), 2);
}

void tst_MainWindowSwitchEnds::cleanup()
{
    m_hook.reset();
    if (m_window)
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isSwitchingDatabase(), 30000);
    QTRY_VERIFY(WindowWriteQueue::isIdle());
    m_window.reset();
    Clock::unpin();
}

bool tst_MainWindowSwitchEnds::isSQLite() const
{
    QFETCH_GLOBAL(int, backend);
    return backend == TestDatabase::SQLite;
}

QString tst_MainWindowSwitchEnds::freshDatabase()
{
    QFETCH_GLOBAL(int, backend);
    if (!TestDatabase::configureFresh(backend))
        return QString();
    QSettings settings;
    // No update check goes out from a test.
    settings.setValue(QStringLiteral("updateCheckFrequency"), 0);
    return TestDatabase::lastDatabaseName();
}

void tst_MainWindowSwitchEnds::askForSwitch()
{
    m_window->preferences(PreferencesDialog::StoragePageIndex);
    Q_EMIT m_window->preferencesWindow()->databasePreferencesChanged();
    m_window->preferencesWindow()->close();
}

void tst_MainWindowSwitchEnds::waitForSwitchEnd(const QString &database)
{
    QTRY_COMPARE_WITH_TIMEOUT(BWDBHelper::masterDatabase().databaseName(), database, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isSwitchingDatabase(), 30000);
}

void tst_MainWindowSwitchEnds::onceOpen(const std::function<void()> &then)
{
    const QString left = BWDBHelper::masterDatabase().databaseName();
    const auto fired = std::make_shared<bool>(false);
    m_hook = std::make_unique<QObject>();
    connect(m_window->projectSidePanel(), &TLProjectDockWidget::projectModelChanged, m_hook.get(),
            [this, left, then, fired] {
                if (*fired || BWDBHelper::masterDatabase().databaseName() == left
                    || !m_window->isSwitchingDatabase())
                    return;
                *fired = true;
                then();
            });
}

void tst_MainWindowSwitchEnds::recordSteps()
{
    TLProjectDockWidget &panel = *m_window->projectSidePanel();
    QMimeData data;
    data.setData(UidDragPayload::ItemsFormat, UidDragPayload::encode(QStringLiteral("moved")));
    QVERIFY(ProjectPanelFixture::drop(panel, &data, ProjectPanelFixture::centreOf(panel, QStringLiteral("plan")),
                                      Qt::MoveAction)
                .accepted);
    QTRY_COMPARE(BWDBHelper::selectValue(QStringLiteral("select tlprojects_uid from tlitems where uid=?"),
                                         { QStringLiteral("moved") })
                     .toString(),
                 QStringLiteral("plan"));
    QVERIFY(focusOn(panel.projectTree()));
    m_window->undo();
    QTRY_COMPARE(BWDBHelper::selectValue(QStringLiteral("select tlprojects_uid from tlitems where uid=?"),
                                         { QStringLiteral("moved") })
                     .toString(),
                 kInbox);

    m_window->goToInbox();
    TLActionTreeWidget *tree = m_window->actionPanel()->actionTree();
    QVERIFY(focusOn(tree));
    const QModelIndex trashed = m_window->actionPanel()->itemModel()->indexForUID(QStringLiteral("trashed"));
    QVERIFY(trashed.isValid());
    tree->setCurrentIndex(trashed);
    m_window->deleteItem();
    QTRY_COMPARE(BWDBHelper::selectValue(QStringLiteral("select deleted_flag from tlitems where uid=?"),
                                         { QStringLiteral("trashed") })
                     .toInt(),
                 1);
    QCOMPARE(m_window->undoRecords().size(), 1);
    QCOMPARE(m_window->redoRecords().size(), 1);
    QVERIFY(m_window->command(QStringLiteral("&Undo"))->isEnabled());
    QVERIFY(m_window->command(QStringLiteral("&Redo"))->isEnabled());
}

QList<int> tst_MainWindowSwitchEnds::badges() const
{
    const auto *strip = ActionDockFixture::part<BWDateSegmentControl>(*m_window->actionPanel(), "dateStrip");
    QList<int> numbers;
    for (int s = 0; s < strip->count(); ++s)
        numbers << ActionDockFixture::badgeNumber(strip->segmentIcon(s));
    return numbers;
}

void tst_MainWindowSwitchEnds::undoHistoryEndsWithItsDatabase_data()
{
    QTest::addColumn<int>("ending");
    // The step undone last is still in the window's write queue when the
    // switch is asked for (a file's queue only).
    QTest::addColumn<bool>("stepQueued");
    QTest::newRow("settings changed") << int(Ending::SettingsChanged) << false;
    QTest::newRow("select a file") << int(Ending::SelectFile) << false;
    QTest::newRow("create a file") << int(Ending::CreateFile) << false;
    QTest::newRow("full reset") << int(Ending::Reset) << false;
    QTest::newRow("undone step queued") << int(Ending::SettingsChanged) << true;
}

// After the history's database is left or emptied, a database holding
// rows of the same uids is shown: Undo and Redo are off for the trees,
// nothing of the history is applied there, and its records are freed.
void tst_MainWindowSwitchEnds::undoHistoryEndsWithItsDatabase()
{
    QFETCH(int, ending);
    QFETCH(bool, stepQueued);
    if (!isSQLite() && (ending == int(Ending::SelectFile) || ending == int(Ending::CreateFile)))
        QSKIP("the Storage page chooses files only");
    if (!isSQLite() && stepQueued)
        QSKIP("a server's writes are never queued");

    const QString first = BWDBHelper::masterDatabase().databaseName();
    HeldWriteQueue queue;
    if (stepQueued) {
        // The drop above is written; the undo of the move waits in the queue.
        TLProjectDockWidget &panel = *m_window->projectSidePanel();
        QMimeData data;
        data.setData(UidDragPayload::ItemsFormat, UidDragPayload::encode(QStringLiteral("moved")));
        QVERIFY(ProjectPanelFixture::drop(panel, &data, ProjectPanelFixture::centreOf(panel, QStringLiteral("plan")),
                                          Qt::MoveAction)
                    .accepted);
        QTRY_VERIFY(WindowWriteQueue::isIdle());
        QCOMPARE(TestDatabase::column(QStringLiteral("select tlprojects_uid from tlitems where uid=?"),
                                      { QStringLiteral("moved") }),
                 QStringList { QStringLiteral("plan") });
        QVERIFY(focusOn(panel.projectTree()));
        queue.hold(BWDBHelper::masterDatabase());
        m_window->undo();
        QVERIFY(WindowWriteQueue::isBusy());
        QCOMPARE(m_window->redoRecords().size(), 1);
    } else {
        recordSteps();
        if (QTest::currentTestFailed())
            return;
    }
    QList<QPointer<UndoRedoObject>> records;
    for (UndoRedoObject *record : m_window->undoRecords() + m_window->redoRecords())
        records << record;

    QString next;
    switch (Ending(ending)) {
    case Ending::SettingsChanged:
        next = freshDatabase();
        QVERIFY(!next.isEmpty());
        askForSwitch();
        break;
    case Ending::SelectFile:
        next = m_folder.filePath(QStringLiteral("copy.tdb"));
        PreferencesDBHandlerLocal().createDatabaseWithPath(next);
        QVERIFY(selectDatabaseFile(*m_window, next));
        break;
    case Ending::CreateFile: {
        next = m_folder.filePath(QStringLiteral("new.tdb"));
        m_window->preferences(PreferencesDialog::StoragePageIndex);
        auto answered = DialogDriver::answerNextFileDialog(next);
        QPushButton *create = nullptr;
        for (QPushButton *button : m_window->preferencesWindow()->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Create new..."))
                create = button;
        QVERIFY(create);
        create->click();
        m_window->preferencesWindow()->close();
        QVERIFY(*answered);
        break;
    }
    case Ending::Reset:
        next = first;
        m_window->preferences(PreferencesDialog::CloudSyncPageIndex);
        Q_EMIT m_window->preferencesWindow()->resetAllTablesRequested();
        m_window->preferencesWindow()->close();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->statusBar()->currentMessage(), QStringLiteral("The database was reset."),
                                  30000);
        break;
    }
    if (stepQueued) {
        // The switch waits for the queue; the undone step is written to
        // the file it was made in.
        QTRY_COMPARE(m_window->statusBar()->currentMessage(),
                     QStringLiteral("Saving your changes before the database is switched..."));
        queue.release();
    }
    waitForSwitchEnd(next);

    QCOMPARE(m_window->undoRecords().size(), 0);
    QCOMPARE(m_window->redoRecords().size(), 0);
    for (const QPointer<UndoRedoObject> &record : std::as_const(records))
        QTRY_VERIFY(!record);

    // The copy: the same uids, as the history would find them.
    QVERIFY(fillCopy());
    m_window->goToInbox();
    QTRY_COMPARE(shownUids(*m_window), QStringList { QStringLiteral("moved") });
    const QStringList before = rowsNow();
    QCOMPARE(before.size(), 2);
    TLActionTreeWidget *tree = m_window->actionPanel()->actionTree();
    QVERIFY(focusOn(tree));
    tree->setCurrentIndex(m_window->actionPanel()->itemModel()->indexForUID(QStringLiteral("moved")));
    QVERIFY(!m_window->command(QStringLiteral("&Undo"))->isEnabled());
    QVERIFY(!m_window->command(QStringLiteral("&Redo"))->isEnabled());
    m_window->redo();
    m_window->undo();
    QTRY_VERIFY(WindowWriteQueue::isIdle());
    QCOMPARE(rowsNow(), before);
    if (stepQueued) {
        QCOMPARE(valueIn(first, QStringLiteral("select tlprojects_uid from tlitems where uid=?"),
                         { QStringLiteral("moved") }),
                 kInbox);
    }
}

void tst_MainWindowSwitchEnds::noStepIsReplayedDuringASwitch_data()
{
    QTest::addColumn<bool>("whenOpen");
    QTest::newRow("while it waits") << false;
    QTest::newRow("once the new database is open") << true;
}

// Undo and Redo asked for while a switch is under way change neither the
// database left nor the one opened, and are off meanwhile.
void tst_MainWindowSwitchEnds::noStepIsReplayedDuringASwitch()
{
    QFETCH(bool, whenOpen);
    recordSteps();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(focusOn(m_window->actionPanel()->actionTree()));
    const QString next = freshDatabase();
    QVERIFY(!next.isEmpty());

    QStringList changed;
    bool asked = false;
    const auto askBoth = [&] {
        asked = true;
        if (m_window->command(QStringLiteral("&Undo"))->isEnabled())
            changed << QStringLiteral("Undo enabled");
        if (m_window->command(QStringLiteral("&Redo"))->isEnabled())
            changed << QStringLiteral("Redo enabled");
        // The copy's rows are there when the step would be replayed.
        if (BWDBHelper::masterDatabase().databaseName() == next && !fillCopy())
            changed << QStringLiteral("the copy was not filled");
        const QStringList before = rowsNow();
        m_window->redo();
        m_window->undo();
        if (rowsNow() != before)
            changed << rowsNow();
    };
    if (whenOpen)
        onceOpen(askBoth);
    askForSwitch();
    if (!whenOpen) {
        QVERIFY(m_window->isSwitchingDatabase());
        askBoth();
    }
    waitForSwitchEnd(next);
    QVERIFY(asked);
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
    QCOMPARE(m_window->undoRecords().size() + m_window->redoRecords().size(), 0);
    QVERIFY(!m_window->command(QStringLiteral("&Undo"))->isEnabled());
    QVERIFY(!m_window->command(QStringLiteral("&Redo"))->isEnabled());
    if (!whenOpen)
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), 0);
}

void tst_MainWindowSwitchEnds::aSwitchAskedDuringASwitchFollowsIt_data()
{
    QTest::addColumn<bool>("whenOpen");
    QTest::newRow("before the settings are read") << false;
    QTest::newRow("once the new database is open") << true;
}

// A second database asked for at any moment of a switch is open when the
// switches have ended: the window and the settings name the same one.
void tst_MainWindowSwitchEnds::aSwitchAskedDuringASwitchFollowsIt()
{
    QFETCH(bool, whenOpen);
    const QString second = freshDatabase();
    QVERIFY(!second.isEmpty());
    QString third;
    const auto askAgain = [&] {
        third = freshDatabase();
        askForSwitch();
    };
    if (whenOpen)
        onceOpen(askAgain);
    askForSwitch();
    if (!whenOpen) {
        QVERIFY(m_window->isSwitchingDatabase());
        askAgain();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!third.isEmpty(), 30000);
    waitForSwitchEnd(third);
    QCOMPARE(QSettings().value(QLatin1String(DatabaseSettingsKeys::kName)).toString(), third);
    QCOMPARE(m_window->partnerSyncServer()->database().databaseName(), third);
    QCOMPARE(m_window->actionPanel()->currentListUID(), kInbox);
    // The window reads the third database.
    QVERIFY(ProjectFixture::item(QStringLiteral("third"), kInbox));
    m_window->goToInbox();
    QTRY_COMPARE(shownUids(*m_window), QStringList { QStringLiteral("third") });
}

// Once the next database is open, the date strip shows no badge counted
// in the one left, until its own come.
void tst_MainWindowSwitchEnds::noBadgeOfTheFileLeftShows()
{
    using namespace ProjectFixture;
    const QString today = QDateTime(pinnedNow().date(), QTime(12, 0)).toUTC().toString(
        QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    QVERIFY(item(QStringLiteral("due"), QStringLiteral("plan"), { { QStringLiteral("review_dt"), today } }));
    m_window->goToReviewNextSteps();
    m_window->goToInbox();
    const QList<int> none(badges().size(), -1);
    QTRY_VERIFY(badges() != none);
    QVERIFY(!badges().isEmpty());

    const QString next = freshDatabase();
    QVERIFY(!next.isEmpty());
    QList<int> whenOpen;
    onceOpen([&] { whenOpen = badges(); });
    askForSwitch();
    waitForSwitchEnd(next);
    QCOMPARE(whenOpen, none);
    // The second database's own: an item due today there.
    QVERIFY(item(QStringLiteral("due2"), kInbox, { { QStringLiteral("review_dt"), today } }));
    m_window->goToInbox();
    QTRY_VERIFY(badges() != none);
}

TESSALY_TEST_MAIN(tst_MainWindowSwitchEnds)
#include "tst_mainwindowswitchends.moc"
