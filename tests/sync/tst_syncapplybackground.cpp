#include "BWDBHelper.h"
#include "FL1SyncController.h"
#include "ItemColumn.h"
#include "ItemFixture.h"
#include "ProjectColumn.h"
#include "SyncApplyTransaction.h"
#include "SyncFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WindowWriteQueue.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTimeZone>

#include <atomic>

using namespace SyncFixture;

namespace {

const QString kKey = QStringLiteral("phone");
constexpr int kWaitMs = 60000;
// The write pass commits every three records here, and stops after its
// first commit until the test lets it go on.
constexpr int kBatch = 3;

// A change the window made while a background writer is open is written
// in the window's own queue, in its turn.
bool windowWritesDone()
{
    return QTest::qWaitFor([] { return !WindowWriteQueue::isBusy(); }, kWaitMs);
}

QDateTime started()
{
    return QDateTime(QDate(2024, 3, 5), QTime(8, 30), QTimeZone::utc());
}

SyncApplyResult resultOf(const QSignalSpy &spy, int i = 0)
{
    return spy.at(i).at(0).value<SyncApplyResult>();
}

constexpr int kFillers = 21;

// The partner's document: a context, the change of "x" and the new item
// "n5" (the first commit), 21 new items "f…" (seven more) and "late".
QByteArray document()
{
    QByteArray doc = "<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\"1.0\">\n<INSERT_UPDATE>"
                     "<tlcontexts><RECORD uid=\"dc\" subject=\"From the phone\"/></tlcontexts><tlitems>"
                     "<RECORD uid=\"x\" name=\"Applied\" comment=\"new note\"/>"
                     "<RECORD uid=\"n5\" name=\"Five\" tlprojects_uid=\"GLOBAL INBOX\"/>";
    for (int i = 0; i < kFillers; ++i)
        doc += "<RECORD uid=\"f" + QByteArray::number(i) + "\" name=\"Filler\" tlprojects_uid=\"GLOBAL INBOX\"/>";
    return doc + "<RECORD uid=\"late\" name=\"z\" tlprojects_uid=\"GLOBAL INBOX\"/></tlitems></INSERT_UPDATE></SYNC>\n";
}

bool fillBase()
{
    return row(QStringLiteral("tlprojects"), { { "uid", "px" }, { "name", "Plan" } })
        && row(QStringLiteral("tlitems"),
               { { "uid", "x" }, { "name", "Before" }, { "comment", "old note" }, { "tlprojects_uid", "px" } });
}

// The rows of every table but the sync log, which carries times.
QStringList rows()
{
    QStringList lines = dump();
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("tlsynclog: ")); });
    return lines;
}

} // namespace

// Received documents written in the background while the window works on
// the same database. An apply that is cancelled or fails keeps what it
// committed and records no sync, so that the partner sends it all again;
// nothing the user changed meanwhile is taken back, and no row is left
// naming a row that is gone. Nothing waits on the GUI thread.
class TestSyncApplyBackground : public QObject
{
    Q_OBJECT
    // The first commit of a write pass waits on its thread for the test.
    QSemaphore m_committed;
    QSemaphore m_goOn;
    std::atomic<bool> m_waited { false };

    // The write pass has committed its first records and waits.
    bool firstCommitReached() { return m_committed.tryAcquire(1, kWaitMs); }

    // A database of the same start, with no write pass that waits.
    static bool startAgain()
    {
        QFETCH_GLOBAL(int, backend);
        SyncApplyTransaction::setCommitSeamForTests(0, {});
        return TestDatabase::openFresh(backend) && fillBase();
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { qRegisterMetaType<SyncApplyResult>(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillBase());
        m_committed.acquire(m_committed.available());
        m_goOn.acquire(m_goOn.available());
        m_waited = false;
        SyncApplyTransaction::setCommitSeamForTests(kBatch, [this](int committed) {
            if (committed != kBatch || m_waited.exchange(true))
                return;
            m_committed.release();
            m_goOn.acquire();
        });
    }
    void cleanup()
    {
        // A test that failed half-way leaves no write pass waiting.
        m_goOn.release(10);
        QVERIFY(QTest::qWaitFor([] { return FL1SyncController::backgroundAppliesRunning() == 0; }, kWaitMs));
        SyncApplyTransaction::setCommitSeamForTests(0, {});
        TestDatabase::stopRefusing(QStringLiteral("insert"), QStringLiteral("tlitems"));
    }

    // A change the user makes while the document is written, then a cancel
    // or a record the database turns down at the end: the change stays,
    // nothing names a row that is gone, no sync is recorded.
    void userChangeDuringAnInterruptedApply_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("cancel");
        for (const char *change : { "complete", "flag", "link a context", "add a subtask", "add an attachment",
                                    "rename", "set the value the document wrote", "delete" }) {
            QTest::addRow("%s, cancel", change) << QString::fromLatin1(change) << true;
            QTest::addRow("%s, late failure", change) << QString::fromLatin1(change) << false;
        }
    }
    void userChangeDuringAnInterruptedApply()
    {
        QFETCH(QString, change);
        QFETCH(bool, cancel);
        if (!cancel)
            QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("tlitems"),
                                         QStringLiteral("new.uid = 'late'")));
        const auto engine = SyncFixture::engine(Partner);
        QSignalSpy applied(engine.get(), &FL1SyncController::changesApplied);
        engine->applyChangesInBackground(document(), kKey, started());
        QVERIFY(firstCommitReached());

        ItemFixture::TestedActionModel inbox(ProjectTreeUid::Inbox);
        ItemFixture::TestedActionModel plan(QStringLiteral("px"));
        const QModelIndex five = inbox.indexForUID(QStringLiteral("n5"));
        const QModelIndex x = plan.indexForUID(QStringLiteral("x"));
        QVERIFY(five.isValid() && x.isValid());
        const auto linesOf = [](const QString &table, const QString &condition) {
            return TestDatabase::count(table, condition);
        };
        if (change == QLatin1String("complete")) {
            QVERIFY(inbox.checkAndMarkAsCompleted(QStringLiteral("n5")));
            QVERIFY(windowWritesDone());
            QVERIFY(ItemFixture::stored(QStringLiteral("n5"), QStringLiteral("completed_dt")) != QLatin1String("<null>"));
        } else if (change == QLatin1String("flag")) {
            QVERIFY(inbox.setData(five.siblingAtColumn(ItemColumn::Flagged), 1, Qt::EditRole));
            QVERIFY(windowWritesDone());
            QCOMPARE(ItemFixture::stored(QStringLiteral("n5"), QStringLiteral("flagged")), QStringLiteral("1"));
        } else if (change == QLatin1String("link a context")) {
            QVERIFY(inbox.addContextToItem(QStringLiteral("dc"), QStringLiteral("n5"), QStringLiteral("R")));
            QVERIFY(windowWritesDone());
            QCOMPARE(linesOf(QStringLiteral("tlitemcontext"), QStringLiteral("itemuid='n5' and contextuid='dc'")), 1);
        } else if (change == QLatin1String("add a subtask")) {
            QVERIFY(inbox.appendRowAsChild(0, five));
            QCOMPARE(linesOf(QStringLiteral("tlitems"), QStringLiteral("super_uid='n5'")), 1);
        } else if (change == QLatin1String("add an attachment")) {
            QVERIFY(inbox.addAttachment(QStringLiteral("https://example.org/a"), QStringLiteral("n5")));
            QVERIFY(windowWritesDone());
            QCOMPARE(linesOf(QStringLiteral("tlattachments"), QStringLiteral("itemuid='n5'")), 1);
        } else if (change == QLatin1String("rename")) {
            QVERIFY(plan.setData(x.siblingAtColumn(ItemColumn::Name), QStringLiteral("Edited"), Qt::EditRole));
            QVERIFY(windowWritesDone());
            QCOMPARE(ItemFixture::stored(QStringLiteral("x"), QStringLiteral("name")), QStringLiteral("Edited"));
        } else if (change == QLatin1String("set the value the document wrote")) {
            QVERIFY(plan.setData(x.siblingAtColumn(ItemColumn::Name), QStringLiteral("Applied"), Qt::EditRole));
            QVERIFY(windowWritesDone());
            QCOMPARE(ItemFixture::stored(QStringLiteral("x"), QStringLiteral("name")), QStringLiteral("Applied"));
        } else {
            QVERIFY(inbox.markAsDeleted({ QStringLiteral("n5") }));
            QVERIFY(windowWritesDone());
            QCOMPARE(ItemFixture::stored(QStringLiteral("n5"), QStringLiteral("deleted_flag")), QStringLiteral("1"));
        }
        const QStringList changed = rows();
        const int logged = TestDatabase::count(QStringLiteral("tlsynclog"));
        QVERIFY(logged > 0);

        if (cancel)
            engine->cancelBackgroundApply();
        m_goOn.release();
        QVERIFY(QTest::qWaitFor([&] { return applied.count() == 1; }, kWaitMs));
        QCOMPARE(int(resultOf(applied).outcome),
                 int(cancel ? SyncApplyResult::Cancelled : SyncApplyResult::DatabaseFailure));
        QVERIFY(!resultOf(applied).error.isEmpty());
        QVERIFY(!resultOf(applied).syncRecorded);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);

        // Nothing is taken back: every row stays as the change left it.
        const QStringList after = rows();
        for (const QString &line : changed)
            QVERIFY2(after.contains(line), qPrintable(line));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsynclog")), logged);
        QCOMPARE(danglingReferences(), QStringList());
    }

    // A cancel keeps the records committed before it and records nothing;
    // the queued document is not written. Applying the same documents again
    // gives what applying them once alone gives.
    void cancelKeepsWhatWasCommitted()
    {
        const QByteArray second = itemsDocument(QStringLiteral("q"), 10);
        auto engine = SyncFixture::engine(Partner);
        QSignalSpy applied(engine.get(), &FL1SyncController::changesApplied);
        engine->applyChangesInBackground(document(), kKey, started());
        engine->applyChangesInBackground(second, kKey, started());
        QVERIFY(firstCommitReached());
        engine->cancelBackgroundApply();
        QVERIFY(engine->isApplying());
        m_goOn.release();
        QVERIFY(QTest::qWaitFor([&] { return applied.count() == 2; }, kWaitMs));
        QVERIFY(!engine->isApplying());
        QCOMPARE(int(resultOf(applied, 0).outcome), int(SyncApplyResult::Cancelled));
        QCOMPARE(int(resultOf(applied, 1).outcome), int(SyncApplyResult::Cancelled));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);
        QCOMPARE(ItemFixture::stored(QStringLiteral("n5"), QStringLiteral("name")), QStringLiteral("Five"));
        QCOMPARE(itemsNamed(QStringLiteral("f")), 0);
        QCOMPARE(itemsNamed(QStringLiteral("q")), 0);

        // The partner sends them again.
        SyncApplyTransaction::setCommitSeamForTests(0, {});
        applied.clear();
        engine->applyChangesInBackground(document(), kKey, started());
        engine->applyChangesInBackground(second, kKey, started());
        QVERIFY(QTest::qWaitFor([&] { return applied.count() == 2; }, kWaitMs));
        QVERIFY(resultOf(applied, 0).isApplied() && resultOf(applied, 1).isApplied());
        const QStringList again = rows();

        QVERIFY(startAgain());
        engine = SyncFixture::engine(Partner);
        QVERIFY(engine->applyChangesFromSyncPartner(document(), kKey, started()).isApplied());
        QVERIFY(engine->applyChangesFromSyncPartner(second, kKey, started()).isApplied());
        QCOMPARE(again, rows());
    }

    // A late failure: the user's edit of a row the document also writes
    // stays, nothing is recorded, and once the database takes the document
    // it gives what it gives after the same edit without the failure.
    void lateFailureKeepsWhatWasCommitted()
    {
        QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("tlitems"),
                                     QStringLiteral("new.uid = 'late'")));
        auto engine = SyncFixture::engine(Partner);
        QSignalSpy applied(engine.get(), &FL1SyncController::changesApplied);
        engine->applyChangesInBackground(document(), kKey, started());
        QVERIFY(firstCommitReached());
        const auto edit = [] {
            ItemFixture::TestedActionModel plan(QStringLiteral("px"));
            return plan.setData(plan.indexForUID(QStringLiteral("x")).siblingAtColumn(ItemColumn::Comment),
                                QStringLiteral("my note"), Qt::EditRole);
        };
        QVERIFY(edit());
        m_goOn.release();
        QVERIFY(QTest::qWaitFor([&] { return applied.count() == 1; }, kWaitMs));
        QCOMPARE(int(resultOf(applied).outcome), int(SyncApplyResult::DatabaseFailure));
        QVERIFY(resultOf(applied).error.contains(QLatin1String("come again with the next sync")));
        // The edit is written in its turn, after the apply let go of the file.
        QVERIFY(windowWritesDone());
        QCOMPARE(ItemFixture::stored(QStringLiteral("x"), QStringLiteral("comment")), QStringLiteral("my note"));
        QCOMPARE(itemsNamed(QStringLiteral("f")), kFillers);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);
        QCOMPARE(danglingReferences(), QStringList());

        QVERIFY(TestDatabase::stopRefusing(QStringLiteral("insert"), QStringLiteral("tlitems")));
        QVERIFY(engine->applyChangesFromSyncPartner(document(), kKey, started()).isApplied());
        const QStringList again = rows();

        QVERIFY(startAgain());
        QVERIFY(edit());
        QVERIFY(windowWritesDone());
        engine = SyncFixture::engine(Partner);
        QVERIFY(engine->applyChangesFromSyncPartner(document(), kKey, started()).isApplied());
        QCOMPARE(again, rows());
    }

    // A second document waits behind the first without holding up the
    // caller; the results come in order.
    void secondDocumentQueues()
    {
        const auto engine = SyncFixture::engine(Partner);
        QSignalSpy applied(engine.get(), &FL1SyncController::changesApplied);
        engine->applyChangesInBackground(document(), kKey, started());
        QVERIFY(firstCommitReached());
        engine->applyChangesInBackground(itemsDocument(QStringLiteral("q"), 10), kKey, started());
        QCOMPARE(itemsNamed(QStringLiteral("q")), 0);
        m_goOn.release();
        QVERIFY(QTest::qWaitFor([&] { return applied.count() == 2; }, kWaitMs));
        QCOMPARE(resultOf(applied, 0).inserted, kFillers + 3);
        QCOMPARE(resultOf(applied, 1).inserted, 10);
        QCOMPARE(itemsNamed(QStringLiteral("q")), 10);
    }

    // Destroying the engine does not wait for its worker, which stops at
    // its next record and records nothing.
    void destroyedEngineLetsItsWorkerStop()
    {
        auto engine = SyncFixture::engine(Partner);
        engine->applyChangesInBackground(document(), kKey, started());
        QVERIFY(firstCommitReached());
        engine.reset();
        QVERIFY(FL1SyncController::backgroundAppliesRunning() > 0);
        m_goOn.release();
        QVERIFY(QTest::qWaitFor([] { return FL1SyncController::backgroundAppliesRunning() == 0; }, kWaitMs));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);
        QCOMPARE(itemsNamed(QStringLiteral("f")), 0);
        QCOMPARE(danglingReferences(), QStringList());
    }
};

TESSALY_TEST_MAIN(TestSyncApplyBackground)
#include "tst_syncapplybackground.moc"
