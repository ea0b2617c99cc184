#include "ActionTreeFixture.h"
#include "BWDBHelper.h"
#include "HeldWriteQueue.h"
#include "ItemColumn.h"
#include "ItemFixture.h"
#include "MessageBoxWatch.h"
#include "TLActionTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WindowWriteQueue.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>

using namespace ActionTreeFixture;

namespace {

const QString kAlpha = QStringLiteral("a");
const QString kBravo = QStringLiteral("b");
const QString kCharlie = QStringLiteral("c");
const QString kXray = QStringLiteral("x");

// Plan (p): Alpha (a) with the subtask Charlie (c), Bravo (b) and Xray (x).
bool fillItems()
{
    const auto inPlan = [](const QString &uid, const QString &name, const QString &parent = QString()) {
        QVariantMap fields { { "name", name }, { "tlprojects_uid", "p" } };
        if (!parent.isEmpty())
            fields.insert(QStringLiteral("super_uid"), parent);
        return ItemFixture::item(uid, fields);
    };
    return ItemFixture::project(QStringLiteral("p"), QStringLiteral("Plan")) && inPlan(kAlpha, QStringLiteral("Alpha"))
        && inPlan(kCharlie, QStringLiteral("Charlie"), kAlpha) && inPlan(kBravo, QStringLiteral("Bravo"))
        && inPlan(kXray, QStringLiteral("Xray"));
}

// Deletes items on a connection of its own, as a partner's apply does
// while the window's queue writes.
bool deleteElsewhere(const QStringList &uids)
{
    bool done = true;
    {
        QSqlDatabase other = QSqlDatabase::cloneDatabase(BWDBHelper::masterDatabase(), QStringLiteral("PARTNER"));
        done = other.open();
        for (const QString &uid : uids) {
            QSqlQuery query(other);
            done = done && query.prepare(QStringLiteral("delete from tlitems where uid=?"));
            query.addBindValue(uid);
            done = done && query.exec();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("PARTNER"));
    return done;
}

bool queueDone()
{
    return QTest::qWaitFor([] { return WindowWriteQueue::isIdle(); }, 30000);
}

} // namespace

// The item model reads its list again on its own (a change finds its row
// gone, a unit of changes is rolled back, a row moves under another): a row
// editor open meanwhile is written first, as Return writes it, and the
// rows with subtasks show open again.
class TestTLActionTreeReread : public QObject
{
    Q_OBJECT
    TLActionTreeWidget *tree = nullptr;
    std::unique_ptr<TreeModel> model;

    bool showPlan() { return showList(tree, model, { QStringLiteral("p") }); }
    bool rename(const QString &uid, const QString &name)
    {
        return model->setData(model->indexForUID(uid).siblingAtColumn(ItemColumn::Name), name);
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { useQmlBesideTests(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillItems());
        tree = new TLActionTreeWidget;
    }
    void cleanup()
    {
        QVERIFY(queueDone());
        delete tree;
        tree = nullptr;
        model.reset();
    }

    // A rename of Xray waits in the busy queue; the user types a title into
    // Bravo's editor; a partner deletes Xray. When the rename finds Xray
    // gone, the list is read again: the typed title is stored in Bravo, in
    // order behind the changes queued before it, and the list shows it.
    // When Bravo went too, the user is told that the title was not stored.
    void typedTitleIsStoredBeforeTheListIsReadAgain_data()
    {
        QTest::addColumn<bool>("queueBusy"); // a change still waits in the queue at the re-read
        QTest::addColumn<bool>("editedGone");
        QTest::newRow("queue idle at the re-read") << false << false;
        QTest::newRow("queue busy at the re-read") << true << false;
        QTest::newRow("edited row gone too") << false << true;
    }
    void typedTitleIsStoredBeforeTheListIsReadAgain()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(bool, queueBusy);
        QFETCH(bool, editedGone);
        // PostgreSQL writes every change at once: no queue to hold.
        const bool sqlite = TestDatabase::backendName(backend) == QLatin1String("sqlite");
        QVERIFY(showPlan());
        HeldWriteQueue queue;
        if (sqlite)
            queue.hold(BWDBHelper::masterDatabase());
        // Bravo's earlier rename: the typed title comes after it.
        if (queueBusy)
            QVERIFY(rename(kBravo, QStringLiteral("Bravo before")));

        tree->edit(row(*tree, kBravo));
        const QPointer<QWidget> editor = tree->indexWidget(row(*tree, kBravo));
        QVERIFY(editor);
        const QPointer<QLineEdit> title = editor->findChild<QLineEdit *>(QStringLiteral("titleLineEdit"));
        QVERIFY(title);
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Bravo typed"));

        QStringList deleted { kXray };
        if (editedGone)
            deleted << kBravo;
        QVERIFY(deleteElsewhere(deleted));
        // Queued on SQLite, refused at once on PostgreSQL: either way the
        // list is read again from the event loop.
        QCOMPARE(rename(kXray, QStringLiteral("Xray renamed")), sqlite);
        if (sqlite && queueBusy)
            queue.hold(BWDBHelper::masterDatabase());
        MessageBoxWatch notices({ MessageBoxWatch::Accept });
        if (sqlite)
            queue.release();

        QTRY_VERIFY(!row(*tree, kXray).isValid());
        QTRY_VERIFY(!editor);
        if (sqlite && queueBusy) {
            // Written behind what the queue still holds: the list read
            // meanwhile shows the stored title until it is in.
            QCOMPARE(ItemFixture::stored(kBravo, QStringLiteral("name")), QStringLiteral("Bravo before"));
            QCOMPARE(row(*tree, kBravo).data().toString(), QStringLiteral("Bravo before"));
            queue.release();
        }
        QVERIFY(queueDone());
        if (editedGone) {
            QVERIFY(notices.waitForBoxes(1));
            QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid=?"), { kBravo }), 0);
            QTRY_VERIFY(!row(*tree, kBravo).isValid());
        } else {
            QCOMPARE(ItemFixture::stored(kBravo, QStringLiteral("name")), QStringLiteral("Bravo typed"));
            QTRY_COMPARE(ItemFixture::shownRow(row(*tree, kBravo)), ItemFixture::storedRow(kBravo));
            QCOMPARE(notices.count(), 0);
        }
        QCOMPARE(ItemFixture::stored(kAlpha, QStringLiteral("name")), QStringLiteral("Alpha"));
        QVERIFY(tree->isExpanded(row(*tree, kAlpha)));
    }

    // A new item whose tie fails is taken back whole, and the list is read
    // again while Bravo's editor is open: the typed title is stored on its
    // own, never kept with the new item's writes that the failure drops
    // (while the queue is busy they are kept for it as one unit).
    void typedTitleOutlivesAFailedNewItem()
    {
        QFETCH_GLOBAL(int, backend);
        const bool sqlite = TestDatabase::backendName(backend) == QLatin1String("sqlite");
        QVERIFY(showPlan());
        tree->edit(row(*tree, kBravo));
        const QPointer<QWidget> editor = tree->indexWidget(row(*tree, kBravo));
        QVERIFY(editor);
        auto *title = editor->findChild<QLineEdit *>(QStringLiteral("titleLineEdit"));
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Bravo typed"));
        HeldWriteQueue queue;
        if (sqlite)
            queue.hold(BWDBHelper::masterDatabase());
        const int items = TestDatabase::count(QStringLiteral("tlitems"));

        QVERIFY(!model->addAtOnce([this] {
            return !model->appendRowAsSibling(1, QModelIndex(), 0, QStringLiteral("New"), QString(), QString(),
                                              QStringLiteral("p"))
                        .isEmpty()
                && false;
        }));
        QTRY_VERIFY(!editor);
        if (sqlite)
            queue.release();
        QVERIFY(queueDone());
        QCOMPARE(ItemFixture::stored(kBravo, QStringLiteral("name")), QStringLiteral("Bravo typed"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), items);
        QTRY_COMPARE(ItemFixture::shownRow(row(*tree, kBravo)), ItemFixture::storedRow(kBravo));
    }

    // Whatever makes the model read its list again, the rows with subtasks
    // show open afterwards, one the user had closed too, as at the list's
    // first show; rows without subtasks are not held open.
    void parentsShowOpenAfterARereadOfTheModel_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("a change finds its row gone") << "gone";
        QTest::newRow("a unit of changes rolled back") << "rolled back";
        QTest::newRow("a row moved under another") << "moved";
    }
    void parentsShowOpenAfterARereadOfTheModel()
    {
        QFETCH(QString, cause);
        QVERIFY(showPlan());
        tree->collapse(row(*tree, kAlpha));
        QVERIFY(!tree->isExpanded(row(*tree, kAlpha)));
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);

        if (cause == QLatin1String("gone")) {
            QVERIFY(deleteElsewhere({ kXray }));
            QVERIFY(!rename(kXray, QStringLiteral("Xray renamed")));
        } else if (cause == QLatin1String("rolled back")) {
            // The rename is in, then the unit fails.
            QVERIFY(!model->changeAtOnce([this] { return rename(kBravo, QStringLiteral("Bravo undone")) && false; }));
        } else {
            QVERIFY(model->setSuperUIDForUID(kBravo, kXray));
        }
        QTRY_COMPARE(reset.count(), 1);

        QVERIFY(tree->isExpanded(row(*tree, kAlpha)));
        QCOMPARE(tree->indexBelow(row(*tree, kAlpha)), row(*tree, kCharlie));
        QVERIFY(!tree->isExpanded(row(*tree, kCharlie)));
        if (cause == QLatin1String("moved")) {
            QVERIFY(tree->isExpanded(row(*tree, kBravo)));
            QCOMPARE(tree->indexBelow(row(*tree, kBravo)), row(*tree, kXray));
        } else {
            QVERIFY(!tree->isExpanded(row(*tree, kBravo)));
        }
    }
};

TESSALY_TEST_MAIN(TestTLActionTreeReread)
#include "tst_tlactiontreereread.moc"
