#include "BWDBHelper.h"
#include "FL1SyncController.h"
#include "ItemColumn.h"
#include "ItemFixture.h"
#include "SyncFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QTimeZone>

using namespace SyncFixture;

namespace {

const QString kKey = QStringLiteral("phone");
// Large enough that writing it takes a good part of a second or more.
constexpr int kRecords = 30000;
constexpr int kWaitMs = 180000;

QDateTime started()
{
    return QDateTime(QDate(2024, 3, 5), QTime(8, 30), QTimeZone::utc());
}

// Some of the document's rows are stored, not all: it is being written.
bool writing(const QString &prefix)
{
    return QTest::qWaitFor([&] { return itemsNamed(prefix) > 0; }, kWaitMs) && itemsNamed(prefix) < kRecords;
}

SyncApplyResult resultOf(const QSignalSpy &spy, int i = 0)
{
    return spy.at(i).at(0).value<SyncApplyResult>();
}

} // namespace

// Received documents written in the background while the window works on
// the same database: a failure or a cancel leaves it as it was, the
// window's own edits made meanwhile included; nothing waits on the GUI
// thread.
class TestSyncApplyBackground : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { qRegisterMetaType<SyncApplyResult>(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(row(QStringLiteral("tlprojects"), { { "uid", "px" }, { "name", "Plan" } }));
        QVERIFY(row(QStringLiteral("tlitems"), { { "uid", "x" }, { "name", "Before" }, { "comment", "old note" },
                                                 { "tlprojects_uid", "px" } }));
        QVERIFY(row(QStringLiteral("tlitems"), { { "uid", "gone" }, { "name", "Deleted by the partner" },
                                                 { "tlprojects_uid", "GLOBAL INBOX" } }));
    }

    // A record the database turns down late in the document: every
    // transaction written before it is undone, except for what the user
    // changed meanwhile.
    void failureLateUndoesAllButTheUsersEdit()
    {
        QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("tlitems"),
                                     QStringLiteral("new.uid = 'late'")));
        const QByteArray document = itemsDocument(
            QStringLiteral("r"), kRecords,
            "<RECORD uid=\"x\" name=\"Applied\" comment=\"new note\"/>\n"
            "<RECORD uid=\"counted\" name=\"With numbers\" priority=\"3\" duration=\"1.50\" flagged=\"1\"/>\n",
            "<RECORD uid=\"late\" name=\"z\"/>\n");
        const QByteArray deletion = "<!DOCTYPE SYNC>\n<SYNC Version=\"1.0\"><DELETE><tlitems><RECORD uid=\"gone\"/>"
                                    "</tlitems></DELETE></SYNC>";
        const QStringList before = dump();
        const auto engine = SyncFixture::engine(Partner);
        QSignalSpy applied(engine.get(), &FL1SyncController::changesApplied);
        engine->applyDocumentsInBackground({ SyncDocumentSource::fromBytes(deletion), SyncDocumentSource::fromBytes(document) },
                                           kKey, started());
        QVERIFY(QTest::qWaitFor([] { return TestDatabase::column(QStringLiteral("select name from tlitems where uid='x'"))
                                            == QStringList { QStringLiteral("Applied") }; },
                                kWaitMs));
        QVERIFY(writing(QStringLiteral("r")));

        // The user renames the item the partner changed, through the model.
        ItemFixture::TestedActionModel plan(QStringLiteral("px"));
        QCOMPARE(plan.rowCount(), 1);
        QVERIFY(plan.setData(plan.index(0, ItemColumn::Name), QStringLiteral("Edited"), Qt::EditRole));

        QVERIFY(QTest::qWaitFor([&] { return applied.count() == 1; }, kWaitMs));
        QCOMPARE(int(resultOf(applied).outcome), int(SyncApplyResult::DatabaseFailure));
        QVERIFY(!resultOf(applied).error.isEmpty());
        QStringList expected = before;
        expected.replaceInStrings(QStringLiteral("name=Before"), QStringLiteral("name=Edited"));
        QStringList after = dump();
        QCOMPARE(after.filter(QStringLiteral("tlsynclog: ")).size(), 1);
        after.removeIf([](const QString &line) { return line.startsWith(QLatin1String("tlsynclog: ")); });
        QCOMPARE(after, expected);
    }

    void cancelLeavesTheDatabaseAsItWas()
    {
        const QStringList before = dump();
        const auto engine = SyncFixture::engine(Partner);
        QSignalSpy applied(engine.get(), &FL1SyncController::changesApplied);
        engine->applyChangesInBackground(itemsDocument(QStringLiteral("r"), kRecords), kKey, started());
        engine->applyChangesInBackground(itemsDocument(QStringLiteral("q"), 10), kKey, started());
        QVERIFY(writing(QStringLiteral("r")));
        engine->cancelBackgroundApply();
        QVERIFY(engine->isApplying());
        QVERIFY(QTest::qWaitFor([&] { return applied.count() == 2; }, kWaitMs));
        QVERIFY(!engine->isApplying());
        QCOMPARE(int(resultOf(applied, 0).outcome), int(SyncApplyResult::Cancelled));
        QCOMPARE(int(resultOf(applied, 1).outcome), int(SyncApplyResult::Cancelled));
        QCOMPARE(dump(), before);
    }

    // A second document waits behind the first without holding up the
    // caller; the results come in order.
    void secondDocumentQueues()
    {
        const auto engine = SyncFixture::engine(Partner);
        QSignalSpy applied(engine.get(), &FL1SyncController::changesApplied);
        engine->applyChangesInBackground(itemsDocument(QStringLiteral("r"), kRecords), kKey, started());
        QVERIFY(writing(QStringLiteral("r")));
        engine->applyChangesInBackground(itemsDocument(QStringLiteral("q"), 10), kKey, started());
        QVERIFY(itemsNamed(QStringLiteral("r")) < kRecords);
        QVERIFY(QTest::qWaitFor([&] { return applied.count() == 2; }, kWaitMs));
        QCOMPARE(resultOf(applied, 0).inserted, kRecords);
        QCOMPARE(resultOf(applied, 1).inserted, 10);
        QCOMPARE(itemsNamed(QStringLiteral("q")), 10);
    }

    // Destroying the engine neither waits for its worker nor keeps what the
    // worker wrote.
    void destroyedEngineLetsItsWorkerUndo()
    {
        const QStringList before = dump();
        auto engine = SyncFixture::engine(Partner);
        engine->applyChangesInBackground(itemsDocument(QStringLiteral("r"), kRecords), kKey, started());
        QVERIFY(writing(QStringLiteral("r")));
        engine.reset();
        QVERIFY(FL1SyncController::backgroundAppliesRunning() > 0);
        QVERIFY(QTest::qWaitFor([] { return FL1SyncController::backgroundAppliesRunning() == 0; }, kWaitMs));
        QCOMPARE(dump(), before);
    }
};

TESSALY_TEST_MAIN(TestSyncApplyBackground)
#include "tst_syncapplybackground.moc"
