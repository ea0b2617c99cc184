#include "ActionTreeFixture.h"
#include "FL1SyncController.h"
#include "ItemFixture.h"
#include "SyncFixture.h"
#include "TLActionTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WritePassHold.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTimeZone>

using namespace ActionTreeFixture;

namespace {

constexpr int kRecords = 30000;
constexpr int kWaitMs = 180000;

} // namespace

// The user edits an item in the item tree while the partner's large
// document is written on another connection: the edit is stored at once,
// while the document is still being written, and both are kept.
class TestSyncApplyDuringEdit : public QObject
{
    Q_OBJECT
    TLActionTreeWidget *tree = nullptr;
    std::unique_ptr<TreeModel> model;

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase()
    {
        useQmlBesideTests();
        qRegisterMetaType<SyncApplyResult>();
    }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(ItemFixture::project(QStringLiteral("p"), QStringLiteral("Plan")));
        QVERIFY(ItemFixture::item(QStringLiteral("b"), { { "name", "Bravo" }, { "tlprojects_uid", "p" } }));
        tree = new TLActionTreeWidget;
    }
    void cleanup()
    {
        delete tree;
        tree = nullptr;
        model.reset();
    }

    void titleEditDuringAnApplyIsStored()
    {
        QVERIFY(showList(tree, model, { QStringLiteral("p") }));
        const auto engine = SyncFixture::engine(SyncFixture::Partner);
        QSignalSpy applied(engine.get(), &FL1SyncController::changesApplied);
        // The pass holds after its first committed records until the edit
        // is stored, however fast or slow the machine is.
        WritePassHold hold;
        engine->applyChangesInBackground(SyncFixture::itemsDocument(QStringLiteral("r"), kRecords),
                                         QStringLiteral("phone"),
                                         QDateTime(QDate(2024, 3, 5), QTime(8, 30), QTimeZone::utc()));
        QVERIFY(hold.reached());

        tree->edit(row(*tree, QStringLiteral("b")));
        QWidget *editor = tree->indexWidget(row(*tree, QStringLiteral("b")));
        QVERIFY(editor);
        auto *title = editor->findChild<QLineEdit *>(QStringLiteral("titleLineEdit"));
        QVERIFY(title);
        title->setText(QStringLiteral("Bravo renamed"));
        QTest::keyClick(title, Qt::Key_Return);
        QTRY_VERIFY(!tree->indexWidget(row(*tree, QStringLiteral("b"))));
        // Stored while the document is still being written: the edit did
        // not wait for it, and the window's write queue got its turn.
        QTRY_COMPARE(ItemFixture::stored(QStringLiteral("b"), QStringLiteral("name")), QStringLiteral("Bravo renamed"));
        QVERIFY(hold.holding());
        QVERIFY(SyncFixture::itemsNamed(QStringLiteral("r")) < kRecords);
        hold.letGo();

        QVERIFY(QTest::qWaitFor([&] { return applied.count() == 1; }, kWaitMs));
        const SyncApplyResult result = applied.at(0).at(0).value<SyncApplyResult>();
        QVERIFY2(result.isApplied(), qPrintable(result.error));
        QCOMPARE(result.inserted, kRecords);
        QCOMPARE(SyncFixture::itemsNamed(QStringLiteral("r")), kRecords);
        QCOMPARE(ItemFixture::stored(QStringLiteral("b"), QStringLiteral("name")), QStringLiteral("Bravo renamed"));
    }
};

TESSALY_TEST_MAIN(TestSyncApplyDuringEdit)
#include "tst_syncapplyduringedit.moc"
