#include "ActionDockFixture.h"
#include "ActionModel.h"
#include "BWDBHelper.h"
#include "BWDateSegmentControl.h"
#include "BWHelper.h"
#include "BWMessageBox.h"
#include "BackgroundPools.h"
#include "Clock.h"
#include "DatabaseSchema.h"
#include "DialogDriver.h"
#include "HeldCounts.h"
#include "HeldWriteQueue.h"
#include "ItemColumn.h"
#include "LogCapture.h"
#include "MainWindowFixture.h"
#include "PreferencesDBHandlerLocal.h"
#include "ProjectColumn.h"
#include "ProjectModel.h"
#include "QueuedWritesStatus.h"
#include "SqliteCheckpoint.h"
#include "SqliteConnection.h"
#include "SqliteIndexes.h"
#include "StatementTrace.h"
#include "TLActionDockWidget.h"
#include "TLProjectDockWidget.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "WindowWriteQueue.h"

#include <QDialog>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>

using namespace MainWindowFixture;

// Options › Storage › Select… of another SQLite file, and Exit, on the real
// window: what the window's thread leaves to others and what it reads.

namespace {

const QString kInbox = QStringLiteral("GLOBAL INBOX");

// Where SQLite really closed a connection: the close that found none of
// its statements left (an earlier attempt that found one left it open).
std::atomic<QThread *> g_closedOn { nullptr };

int traceClose(unsigned type, void *, void *connection, void *)
{
    if (type == SQLITE_TRACE_CLOSE && !sqlite3_next_stmt(static_cast<sqlite3 *>(connection), nullptr))
        g_closedOn.store(QThread::currentThread());
    return 0;
}

// A value read from a file on a connection of the test's own.
QString valueIn(const QString &file, const QString &statement, const QVariantList &values = {})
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

bool addItem(const QString &uid, const QString &name)
{
    return BWDBHelper::runCommand(QStringLiteral("insert into tlitems (uid, name, tlprojects_uid) values (?, ?, ?)"),
                                  { uid, name, kInbox });
}

// Wednesday 11 June 2025, local time.
QDateTime local(int day, int hour)
{
    return QDateTime(QDate(2025, 6, day), QTime(hour, 0));
}

// Items of a file for its counts, besides the one newFile put in its
// Inbox: inboxOpen more open items there, one completed and one deleted;
// in project "p1" one item repeating daily since the 1st and, when dated,
// two items reviewed today at noon and one tomorrow. The Next Steps
// badges then are (dated) Month 4, Week 4 (8th to 15th), yesterday 1,
// today 3, tomorrow 2, the three days after 1 each (the repeating one).
bool fillCounted(const QString &file, int inboxOpen, bool dated)
{
    const QString at = QStringLiteral("insert into tlitems (uid, name, tlprojects_uid, completed_dt, deleted_flag,"
                                      " review_dt, repeat, start_dt) values (?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariant none(QMetaType::fromType<QString>());
    const auto stored = [](const QDateTime &moment) { return BWHelper::dateTimeToStoredString(moment); };
    QList<QVariantList> rows;
    for (int i = 0; i < inboxOpen; ++i)
        rows << QVariantList { QStringLiteral("open%1").arg(i), QStringLiteral("Open"), kInbox, none, 0, none, none, none };
    rows << QVariantList { QStringLiteral("done"), QStringLiteral("Done"), kInbox, stored(local(2, 9)), 0, none, none, none }
         << QVariantList { QStringLiteral("gone"), QStringLiteral("Gone"), kInbox, none, 1, none, none, none }
         << QVariantList { QStringLiteral("r1"), QStringLiteral("Daily"), QStringLiteral("p1"), none, 0, none, QStringLiteral("d01"), stored(local(1, 8)) };
    if (dated) {
        rows << QVariantList { QStringLiteral("d1"), QStringLiteral("Today"), QStringLiteral("p1"), none, 0, stored(local(11, 12)), none, none }
             << QVariantList { QStringLiteral("d2"), QStringLiteral("Today too"), QStringLiteral("p1"), none, 0, stored(local(11, 12)), none, none }
             << QVariantList { QStringLiteral("d3"), QStringLiteral("Tomorrow"), QStringLiteral("p1"), none, 0, stored(local(12, 12)), none, none };
    }
    bool filled = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("FILL"));
        db.setDatabaseName(file);
        filled = db.open();
        QSqlQuery query(db);
        filled = filled && query.exec(QStringLiteral("insert into tlprojects (uid, name, super_uid) values ('p1', 'Plan', '0')"));
        for (const QVariantList &row : std::as_const(rows)) {
            filled = filled && query.prepare(at);
            for (const QVariant &value : row)
                query.addBindValue(value);
            filled = filled && query.exec();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("FILL"));
    return filled;
}

const QList<int> kFilledBadges { -1, 4, 4, -1, -1, 1, 3, 2, 1, 1, 1, -1 };

// Makes the file one of an earlier version: without the indexes over
// several columns.
bool dropWideIndexes(const QString &file)
{
    bool dropped = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("OLDER"));
        db.setDatabaseName(file);
        dropped = db.open();
        QSqlQuery query(db);
        int count = 0;
        const DatabaseSchema::Index *indexes = DatabaseSchema::wideIndexes(&count);
        for (int i = 0; i < count; ++i)
            dropped = dropped && query.exec(QStringLiteral("drop index ") + QLatin1String(indexes[i].name));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("OLDER"));
    return dropped;
}

// Statements that count items: the sidebar's and the Inbox's counts, the
// date strip's sums and its read of the repeating items.
QStringList countingStatements(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("SQL: ")) && line.contains(QLatin1String("from tlitems"))
            && (line.contains(QLatin1String("count(")) || line.contains(QLatin1String("sum("))
                || line.contains(QLatin1String("repeat is not null"))))
            out << line;
    }
    return out;
}

} // namespace

class tst_MainWindowSwitch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void oldFileClosesOffTheWindowsThreadAfterItsQueuedWrites();
    void theNewFileReadsOneList();
    void theSidebarShowsBeforeItsCounts();
    void theInboxAndStripCountsComeFromThePool();
    void countsOfAFileLeftAreDropped();
    void theSwitchsBackgroundWorkLeavesQtsPoolToTheWindow();
    void switchThereAndBackAtOnce();
    void theInboxIsReadAheadOffTheWindowsThread();
    void aListChosenWhileTheInboxIsReadAheadStays();
    void aTrashCommandConfirmedAcrossASwitchLeavesTheNextFile_data();
    void aTrashCommandConfirmedAcrossASwitchLeavesTheNextFile();
    void exitCopiesALargeLogBackWhileTheWindowIsThere();

private:
    QString newFile(const QString &name, const QString &itemUid);
    // Options › Storage, Select… and that file; waits until the window has
    // switched.
    void selectDatabaseFile(const QString &file, bool wait = true);
    QString inboxCount() const;
    // Holds the pool that reads lists ahead until the guard goes or
    // releases it.
    std::shared_ptr<QSemaphore> holdListReads();
    QList<int> badges() const;

    std::unique_ptr<MainWindow> m_window;
    QTemporaryDir m_folder;
};

void tst_MainWindowSwitch::init()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(openDatabase(TestDatabase::SQLite));
    QVERIFY(addItem(QStringLiteral("a1"), QStringLiteral("In the first file")));
    QVERIFY(addItem(QStringLiteral("a2"), QStringLiteral("Also in the first file")));
    m_window = build();
    QVERIFY(show(m_window.get()));
    m_window->goToInbox();
    QTRY_COMPARE(shownUids(*m_window).size(), 2);
}

void tst_MainWindowSwitch::cleanup()
{
    m_window.reset();
    Clock::unpin();
}

std::shared_ptr<QSemaphore> tst_MainWindowSwitch::holdListReads()
{
    auto held = std::make_shared<QSemaphore>();
    auto holding = std::make_shared<std::atomic<bool>>(false);
    BackgroundPools::start(BackgroundPools::ListReads, [held, holding] {
        *holding = true;
        held->acquire();
    });
    if (!QTest::qWaitFor([holding] { return holding->load(); }))
        return nullptr;
    return std::shared_ptr<QSemaphore>(held.get(), [held](QSemaphore *s) { s->release(); });
}

QString tst_MainWindowSwitch::inboxCount() const
{
    const ProjectModel *model = m_window->projectSidePanel()->projectModel();
    return model->indexForUID(kInbox).siblingAtColumn(ProjectColumn::Count).data().toString();
}

QList<int> tst_MainWindowSwitch::badges() const
{
    const auto *strip = ActionDockFixture::part<BWDateSegmentControl>(*m_window->actionPanel(), "dateStrip");
    QList<int> numbers;
    for (int s = 0; s < strip->count(); ++s)
        numbers << ActionDockFixture::badgeNumber(strip->segmentIcon(s));
    return numbers;
}

QString tst_MainWindowSwitch::newFile(const QString &name, const QString &itemUid)
{
    const QString file = m_folder.filePath(name);
    PreferencesDBHandlerLocal().createDatabaseWithPath(file);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("FILL"));
    db.setDatabaseName(file);
    bool added = db.open();
    {
        QSqlQuery query(db);
        added = added && query.prepare(QStringLiteral("insert into tlitems (uid, name, tlprojects_uid) values (?, ?, ?)"));
        query.addBindValue(itemUid);
        query.addBindValue(QStringLiteral("In ") + name);
        query.addBindValue(kInbox);
        added = added && query.exec();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("FILL"));
    return added ? file : QString();
}

void tst_MainWindowSwitch::selectDatabaseFile(const QString &file, bool wait)
{
    QVERIFY(MainWindowFixture::selectDatabaseFile(*m_window, file));
    if (!wait)
        return;
    QTRY_COMPARE_WITH_TIMEOUT(BWDBHelper::masterDatabase().databaseName(), file, 30000);
    QTRY_VERIFY(!m_window->isSwitchingDatabase());
}

// The old file's connection closes on another thread (the library frees
// its page cache and copies the log back there), and only after the
// window's queue has written what it held for that file.
void tst_MainWindowSwitch::oldFileClosesOffTheWindowsThreadAfterItsQueuedWrites()
{
    const QString first = BWDBHelper::masterDatabase().databaseName();
    const QString second = newFile(QStringLiteral("second.tdb"), QStringLiteral("b1"));
    QVERIFY(!second.isEmpty());
    sqlite3 *handle = SqliteConnection::handleOf(BWDBHelper::masterDatabase());
    QVERIFY(handle);
    g_closedOn.store(nullptr);
    QCOMPARE(sqlite3_trace_v2(handle, SQLITE_TRACE_CLOSE, traceClose, nullptr), SQLITE_OK);

    HeldWriteQueue queue;
    queue.hold(BWDBHelper::masterDatabase());
    auto *items = m_window->actionPanel()->itemModel();
    QVERIFY(items);
    const QModelIndex row = items->indexForUID(QStringLiteral("a1"));
    QVERIFY(items->setData(row.siblingAtColumn(ItemColumn::Name), QStringLiteral("Renamed in the first file")));
    QVERIFY(WindowWriteQueue::isBusy());

    LogCapture log;
    selectDatabaseFile(second, false);
    // Every sync has stopped and the switch waits for the queue. Then an
    // absence check: nothing tells when a switch that did not wait would
    // have come.
    QTRY_COMPARE(m_window->statusBar()->currentMessage(),
                 QStringLiteral("Saving your changes before the database is switched..."));
    QTest::qWait(100);
    QCOMPARE(BWDBHelper::masterDatabase().databaseName(), first);
    QVERIFY(!g_closedOn.load());
    queue.release();
    QTRY_COMPARE_WITH_TIMEOUT(BWDBHelper::masterDatabase().databaseName(), second, 30000);
    QTRY_VERIFY(!m_window->isSwitchingDatabase());
    QTRY_VERIFY(g_closedOn.load());
    QVERIFY(BackgroundPools::pool(BackgroundPools::ConnectionClose)->contains(g_closedOn.load()));

    QCOMPARE(valueIn(first, QStringLiteral("select name from tlitems where uid=?"), { QStringLiteral("a1") }),
             QStringLiteral("Renamed in the first file"));
    QCOMPARE(valueIn(second, QStringLiteral("select count(*) from tlitems where name like 'Renamed%'")),
             QStringLiteral("0"));
    QCOMPARE(shownUids(*m_window), QStringList { QStringLiteral("b1") });
    // Nothing read through the old connection once it was let go of.
    QVERIFY2(!log.contains(QStringLiteral("SQL failed")), qPrintable(log.lines().join(QLatin1Char('\n'))));
}

// A switch from a long list reads the new file's Inbox, not the old list
// there as well.
void tst_MainWindowSwitch::theNewFileReadsOneList()
{
    const QString second = newFile(QStringLiteral("one-list.tdb"), QStringLiteral("b1"));
    QVERIFY(!second.isEmpty());
    m_window->goToReviewEverything();
    QTRY_VERIFY(shownUids(*m_window).contains(QStringLiteral("a1")));

    LogCapture log;
    selectDatabaseFile(second);
    QCOMPARE(m_window->actionPanel()->currentListUID(), kInbox);
    QCOMPARE(shownUids(*m_window), QStringList { QStringLiteral("b1") });
    const QStringList lines = log.lines();
    const QStringList lists = lines.filter(QRegularExpression(QStringLiteral("Loaded \\d+ items of \"[^\"]+\"")));
    QCOMPARE(lists.size(), 1);
    QVERIFY2(lists.first().contains(QStringLiteral("\"GLOBAL INBOX\"")), qPrintable(lists.first()));
}

// The new file's sidebar shows at once; its rows' counts are read on the
// thread pool and come after (on a large file they read every open item).
void tst_MainWindowSwitch::theSidebarShowsBeforeItsCounts()
{
    const QString second = newFile(QStringLiteral("counted.tdb"), QStringLiteral("b1"));
    QVERIFY(!second.isEmpty());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("FILL"));
        db.setDatabaseName(second);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("insert into tlprojects (uid, name, super_uid) values ('p1', 'Plan', '0')")));
        QVERIFY(query.exec(QStringLiteral("insert into tlitems (uid, name, tlprojects_uid) values "
                                          "('b2', 'Planned', 'p1'), ('b3', 'Also planned', 'p1')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("FILL"));

    QString countWhenShown = QStringLiteral("(not shown)");
    QList<bool> countsRead;
    QPointer<ProjectModel> shownModel;
    connect(m_window->projectSidePanel(), &TLProjectDockWidget::projectModelChanged, this,
            [&](ProjectModel *model) {
                shownModel = model;
                const QModelIndex plan = model->indexForUID(QStringLiteral("p1"));
                countWhenShown = plan.siblingAtColumn(ProjectColumn::Count).data().toString();
                connect(model, &ProjectModel::backgroundCountsRead, this,
                        [&countsRead](bool shown) { countsRead << shown; });
            });
    selectDatabaseFile(second);
    QVERIFY(shownModel);
    QCOMPARE(countWhenShown, QString());
    QTRY_COMPARE(countsRead, QList<bool>{ true });
    QCOMPARE(shownModel->indexForUID(QStringLiteral("p1")).siblingAtColumn(ProjectColumn::Count).data().toString(),
             QStringLiteral("2"));
}

// The Inbox's count and the date strip's badges of the new file come from
// the thread pool, as the sidebar's do (on a file made before the indexes
// that serve them they read every item): the window's thread reads no
// count from the Select… until they are shown, and they are right.
void tst_MainWindowSwitch::theInboxAndStripCountsComeFromThePool()
{
    Clock::pin(local(11, 10));
    const QString second = newFile(QStringLiteral("pooled.tdb"), QStringLiteral("b1"));
    QVERIFY(!second.isEmpty());
    QVERIFY(fillCounted(second, 2, true));

    LogCapture log;
    StatementTrace trace;
    selectDatabaseFile(second);
    QCOMPARE(shownUids(*m_window).size(), 3);
    QTRY_COMPARE(inboxCount(), QStringLiteral("3"));
    QTRY_COMPARE(badges(), kFilledBadges);
    const ProjectModel *model = m_window->projectSidePanel()->projectModel();
    QTRY_COMPARE(model->indexForUID(QStringLiteral("p1")).siblingAtColumn(ProjectColumn::Count).data().toString(),
                 QStringLiteral("4"));

    QThread *window = QCoreApplication::instance()->thread();
    const QStringList onWindow = countingStatements(log.linesOn(window));
    QVERIFY2(onWindow.isEmpty(), qPrintable(onWindow.join(QLatin1Char('\n'))));
    const QStringList elsewhere = countingStatements(log.linesOffThread(window));
    for (const char *statement : { "tl.tlprojects_uid, count(*)", "select sum(", "repeat is not null" })
        QVERIFY2(!elsewhere.filter(QLatin1String(statement)).isEmpty(), statement);
}

// Counts of a file read on the thread pool and back after another file was
// opened are not shown: the window shows the new file's. Meanwhile the
// window shows the sidebar and the list without them.
void tst_MainWindowSwitch::countsOfAFileLeftAreDropped()
{
    Clock::pin(local(11, 10));
    const QString second = newFile(QStringLiteral("left.tdb"), QStringLiteral("b1"));
    const QString third = newFile(QStringLiteral("kept.tdb"), QStringLiteral("c1"));
    QVERIFY(!second.isEmpty() && !third.isEmpty());
    QVERIFY(fillCounted(second, 2, true));
    QVERIFY(fillCounted(third, 0, false));

    QList<bool> badgesCounted;
    connect(m_window->actionPanel(), &TLActionDockWidget::dateBadgesCounted, this,
            [&badgesCounted](bool shown) { badgesCounted << shown; });
    HeldCounts held(second);
    selectDatabaseFile(second);
    QCOMPARE(shownUids(*m_window).size(), 3);
    QVERIFY(m_window->projectSidePanel()->projectModel()->indexForUID(QStringLiteral("p1")).isValid());
    // The sidebar's counts and the badges wait on the thread pool.
    QTRY_COMPARE(held.waiting(), 2);
    QCOMPARE(inboxCount(), QString());
    QCOMPARE(badges(), QList<int>(12, -1));
    const QPointer<ProjectModel> leftModel = m_window->projectSidePanel()->projectModel();

    selectDatabaseFile(third);
    QCOMPARE(shownUids(*m_window), QStringList { QStringLiteral("c1") });
    QTRY_COMPARE(inboxCount(), QStringLiteral("1"));
    const QList<int> thirdBadges { -1, 1, 1, -1, -1, 1, 1, 1, 1, 1, 1, -1 };
    QTRY_COMPARE(badges(), thirdBadges);
    QCOMPARE(badgesCounted, QList<bool> { true });

    held.release();
    QTRY_COMPARE(badgesCounted, (QList<bool> { true, false }));
    QTRY_VERIFY(!leftModel);
    QTRY_COMPARE(held.waiting(), 0);
    QCOMPARE(inboxCount(), QStringLiteral("1"));
    QCOMPARE(badges(), thirdBadges);
}

// Qt's raster engine splits a paint's fills onto Qt's global pool and
// waits for it on the window's thread. With that pool at two threads, as
// on two processors, a switch to a file of an earlier version: while its
// indexes are being added and its counts read (held here, as on a large
// file), none of that work is on Qt's pool, so anything it is given runs
// at once.
void tst_MainWindowSwitch::theSwitchsBackgroundWorkLeavesQtsPoolToTheWindow()
{
    Clock::pin(local(11, 10));
    const QString second = newFile(QStringLiteral("older.tdb"), QStringLiteral("b1"));
    QVERIFY(!second.isEmpty());
    QVERIFY(fillCounted(second, 2, true));
    QVERIFY(dropWideIndexes(second));
    QThreadPool *qtPool = QThreadPool::globalInstance();
    qtPool->setMaxThreadCount(2);
    const auto restore = qScopeGuard([qtPool] { qtPool->setMaxThreadCount(QThread::idealThreadCount()); });

    HeldCounts held(second, HeldCounts::AlsoIndexes);
    selectDatabaseFile(second);
    // The index build, the sidebar's counts and the badges wait.
    QTRY_COMPARE(held.waiting(), 3);
    QCOMPARE(BackgroundPools::pool(BackgroundPools::IndexBuild)->activeThreadCount(), 1);
    QCOMPARE(BackgroundPools::pool(BackgroundPools::Counts)->activeThreadCount(), 2);
    QTRY_COMPARE(qtPool->activeThreadCount(), 0);
    const auto ran = std::make_shared<std::atomic<bool>>(false);
    qtPool->start([ran] { *ran = true; });
    QTRY_VERIFY(ran->load());
    QVERIFY(!m_window->grab().isNull());
    QCOMPARE(inboxCount(), QString());

    held.release();
    QTRY_COMPARE(inboxCount(), QStringLiteral("3"));
    QTRY_COMPARE(badges(), kFilledBadges);
    QTRY_VERIFY(!SqliteIndexes::isRunning());
    QCOMPARE(SqliteIndexes::missing(BWDBHelper::masterDatabase()), QStringList());
}

// A file just opened is cold (on two processors its first list, read on
// the window's thread, held the window for seconds): its Inbox is read off
// the window's thread first, then shown. Meanwhile the switch is under way,
// the list empty and the status bar telling why.
void tst_MainWindowSwitch::theInboxIsReadAheadOffTheWindowsThread()
{
    const QString second = newFile(QStringLiteral("ahead.tdb"), QStringLiteral("b1"));
    QVERIFY(!second.isEmpty());
    std::shared_ptr<QSemaphore> held = holdListReads();
    QVERIFY(held);

    LogCapture log;
    selectDatabaseFile(second, false);
    QTRY_COMPARE_WITH_TIMEOUT(BWDBHelper::masterDatabase().databaseName(), second, 30000);
    QTRY_COMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Opening the database: reading the Inbox..."));
    // An absence: nothing tells when a list read at once would have come.
    QTest::qWait(100);
    QVERIFY(m_window->isSwitchingDatabase());
    QVERIFY(m_window->actionPanel()->currentListUID().isEmpty());
    QCOMPARE(shownUids(*m_window), QStringList());

    held.reset();
    QTRY_VERIFY(!m_window->isSwitchingDatabase());
    QCOMPARE(m_window->actionPanel()->currentListUID(), kInbox);
    QCOMPARE(shownUids(*m_window), QStringList { QStringLiteral("b1") });
    QThread *window = QCoreApplication::instance()->thread();
    const QRegularExpression ahead(QStringLiteral("read ahead: 1 rows of \"GLOBAL INBOX\""));
    QCOMPARE(log.linesOffThread(window).filter(ahead).size(), 1);
    QVERIFY(log.linesOn(window).filter(ahead).isEmpty());
    // Read ahead first, then by the window.
    const QStringList lines = log.lines();
    const auto firstLine = [&lines](const QRegularExpression &pattern) {
        const auto found = std::find_if(lines.cbegin(), lines.cend(),
                                        [&pattern](const QString &line) { return line.contains(pattern); });
        return found == lines.cend() ? qsizetype(-1) : qsizetype(found - lines.cbegin());
    };
    const qsizetype aheadAt = firstLine(ahead);
    const qsizetype loadedAt = firstLine(QRegularExpression(QStringLiteral("Loaded 1 items of \"GLOBAL INBOX\"")));
    QVERIFY(aheadAt >= 0);
    QVERIFY(loadedAt > aheadAt);
}

// Another list chosen while the Inbox is read ahead is read at once and
// stays shown when the switch ends.
void tst_MainWindowSwitch::aListChosenWhileTheInboxIsReadAheadStays()
{
    const QString second = newFile(QStringLiteral("chosen.tdb"), QStringLiteral("b1"));
    QVERIFY(!second.isEmpty());
    std::shared_ptr<QSemaphore> held = holdListReads();
    QVERIFY(held);
    selectDatabaseFile(second, false);
    QTRY_COMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Opening the database: reading the Inbox..."));
    QVERIFY(m_window->isSwitchingDatabase());

    m_window->goToReviewEverything();
    QCOMPARE(m_window->actionPanel()->currentListUID(), ProjectTreeUid::ReviewEverything);
    QCOMPARE(shownUids(*m_window), QStringList { QStringLiteral("b1") });
    held.reset();
    QTRY_VERIFY(!m_window->isSwitchingDatabase());
    QCOMPARE(m_window->actionPanel()->currentListUID(), ProjectTreeUid::ReviewEverything);
    QCOMPARE(BWDBHelper::masterDatabase().databaseName(), second);
}

void tst_MainWindowSwitch::aTrashCommandConfirmedAcrossASwitchLeavesTheNextFile_data()
{
    QTest::addColumn<bool>("emptyTrash");
    QTest::addColumn<QString>("column"); // the item's, set in both files
    QTest::newRow("Empty Trash") << true << QStringLiteral("deleted_flag");
    QTest::newRow("Move all Completed to Trash") << false << QStringLiteral("completed_dt");
}

// A second Select… while the first file's Inbox is read ahead: the window
// shows the first file until the second is opened. A trash command asked
// there and confirmed only once the second file is shown was asked of a
// file no longer open, and touches neither.
void tst_MainWindowSwitch::aTrashCommandConfirmedAcrossASwitchLeavesTheNextFile()
{
    QFETCH(bool, emptyTrash);
    QFETCH(QString, column);
    // In the file's Inbox, as the Trash or the Completed list holds it.
    const auto withItem = [this, &column](const QString &name, const QString &uid) {
        const QString file = newFile(name, QStringLiteral("open-") + uid);
        if (file.isEmpty())
            return QString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("FILL"));
        db.setDatabaseName(file);
        bool added = db.open();
        {
            QSqlQuery query(db);
            added = added && query.prepare(QStringLiteral("insert into tlitems (uid, name, tlprojects_uid, %1)"
                                                          " values (?, 'Put away', ?, ?)").arg(column));
            query.addBindValue(uid);
            query.addBindValue(kInbox);
            query.addBindValue(column == QLatin1String("deleted_flag") ? QVariant(1)
                                                                        : QVariant(BWHelper::dateTimeToStoredString(local(2, 9))));
            added = added && query.exec();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("FILL"));
        return added ? file : QString();
    };
    const QString kind = column.left(4);
    const QString second = withItem(QStringLiteral("asked-%1.tdb").arg(kind), QStringLiteral("b2"));
    const QString third = withItem(QStringLiteral("next-%1.tdb").arg(kind), QStringLiteral("c2"));
    QVERIFY(!second.isEmpty() && !third.isEmpty());
    const QString look = QStringLiteral("select deleted_flag from tlitems where uid=?");
    const QString before = valueIn(third, look, { QStringLiteral("c2") });

    std::shared_ptr<QSemaphore> held = holdListReads();
    QVERIFY(held);
    selectDatabaseFile(second, false);
    QTRY_COMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Opening the database: reading the Inbox..."));
    selectDatabaseFile(third, false);
    bool switchedUnderTheBox = false;
    auto answered = DialogDriver::answerNextModal([&](QWidget *box) {
        held.reset();
        switchedUnderTheBox = QTest::qWaitFor(
            [&] { return BWDBHelper::masterDatabase().databaseName() == third && !m_window->isSwitchingDatabase(); },
            30000);
        if (auto *dialog = qobject_cast<QDialog *>(box))
            dialog->done(1);
    });
    if (emptyTrash)
        m_window->projectSidePanel()->emptyTrash();
    else
        m_window->projectSidePanel()->moveAllCompletedToTrash();
    QTRY_VERIFY(*answered);
    QVERIFY(switchedUnderTheBox);
    // Dropped with a word.
    const auto notice = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<BWMessageBox *>(widget);
            if (box && box->isVisible() && box->objectName() == QLatin1String("notCarriedOut"))
                return box;
        }
        return static_cast<BWMessageBox *>(nullptr);
    };
    QTRY_VERIFY(notice());
    QCOMPARE(notice()->text(), QStringLiteral("Nothing was changed."));
    const QString why = notice()->informativeText();
    QVERIFY2(why.startsWith(emptyTrash ? QLatin1String("Empty Trash was not carried out")
                                       : QLatin1String("Move all Completed items to Trash was not carried out")),
             qPrintable(why));
    const QImage shown = TestEnvironment::grab(notice(), QStringLiteral("trash-command-not-carried-out.png"));
    QVERIFY(!shown.isNull());
    notice()->close();
    QTRY_VERIFY(WindowWriteQueue::isIdle());
    QCOMPARE(valueIn(third, QStringLiteral("select count(*) from tlitems where uid=?"), { QStringLiteral("c2") }),
             QStringLiteral("1"));
    QCOMPARE(valueIn(third, look, { QStringLiteral("c2") }), before);
    QCOMPARE(valueIn(second, QStringLiteral("select count(*) from tlitems where uid=?"), { QStringLiteral("b2") }),
             QStringLiteral("1"));
}

// Back to the first file right after leaving it, while its old connection
// may still be closing: the window reads and writes it as before, and the
// file stays sound.
void tst_MainWindowSwitch::switchThereAndBackAtOnce()
{
    const QString first = BWDBHelper::masterDatabase().databaseName();
    const QString second = newFile(QStringLiteral("there.tdb"), QStringLiteral("b1"));
    QVERIFY(!second.isEmpty());
    m_window->goToReviewEverything();
    selectDatabaseFile(second);
    selectDatabaseFile(first);
    QStringList shown = shownUids(*m_window);
    shown.sort();
    QCOMPARE(shown, (QStringList { QStringLiteral("a1"), QStringLiteral("a2") }));
    QVERIFY(addItem(QStringLiteral("a3"), QStringLiteral("Added after coming back")));
    m_window->goToInbox();
    QTRY_VERIFY(shownUids(*m_window).contains(QStringLiteral("a3")));
    selectDatabaseFile(second);
    QCOMPARE(valueIn(first, QStringLiteral("select name from tlitems where uid=?"), { QStringLiteral("a3") }),
             QStringLiteral("Added after coming back"));
    QCOMPARE(valueIn(first, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    QCOMPARE(valueIn(second, QStringLiteral("select count(*) from tlitems where uid like 'a%'")), QStringLiteral("0"));
}

// A log past the size a commit hands to the thread pool (a long note
// written by another connection), then Exit: the window stays and says so
// until the log is copied back into the file, and only then goes, so that
// the program's last close has nothing left to copy.
void tst_MainWindowSwitch::exitCopiesALargeLogBackWhileTheWindowIsThere()
{
    const QString file = BWDBHelper::masterDatabase().databaseName();
    const qint64 large = qint64(SqliteCheckpoint::kWindowPages) * 4096;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("NOTE"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("pragma wal_autocheckpoint=0")));
        QVERIFY(query.prepare(QStringLiteral("update tlitems set comment=? where uid=?")));
        query.addBindValue(QString(int(large + 1024 * 1024), QLatin1Char('n')));
        query.addBindValue(QStringLiteral("a2"));
        QVERIFY(query.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("NOTE"));
    const QString log = file + QStringLiteral("-wal");
    QVERIFY(QFileInfo(log).size() >= large);

    m_window->command(QStringLiteral("&Exit Tessaly"))->trigger();
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Saving your changes before Tessaly closes..."));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 30000);
    QCOMPARE(QFileInfo(log).size(), 0);
    QCOMPARE(valueIn(file, QStringLiteral("select length(comment) from tlitems where uid=?"), { QStringLiteral("a2") }),
             QString::number(large + 1024 * 1024));
}

TESSALY_TEST_MAIN(tst_MainWindowSwitch)
#include "tst_mainwindowswitch.moc"
