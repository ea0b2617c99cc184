#include "ActionModel.h"
#include "BWDBHelper.h"
#include "ContextModel.h"
#include "DbTransaction.h"
#include "HeldWriteQueue.h"
#include "ItemColumn.h"
#include "ItemFixture.h"
#include "ProjectColumn.h"
#include "ProjectFixture.h"
#include "QueuedItemChanges.h"
#include "SqliteConnection.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WindowWriteQueue.h"

#include <QSignalSpy>
#include <QSqlQuery>

#include <memory>

namespace {

// Over the size at which SQLite's rewrite of the row would hold the window.
const QString kBigNote = QString(ActionModel::kRowRewriteWaitBytes + 1024, QLatin1Char('n'));

QString storedName(const QString &uid)
{
    const QStringList names = TestDatabase::column(QStringLiteral("select name from tlitems where uid=?"), { uid });
    return names.value(0);
}

QString shownName(const ActionModel &model, const QString &uid)
{
    return model.indexForUID(uid).siblingAtColumn(ItemColumn::Name).data().toString();
}

int loggedUpdates(const QString &uid)
{
    return TestDatabase::count(QStringLiteral("tlsynclog"),
                               QStringLiteral("changetype='UPDATE' and tablename='tlitems' and uid='%1'").arg(uid));
}

// Every queued write is in and has told of it: a case's late done would
// count in the next one's.
bool queueDone()
{
    return QTest::qWaitFor([] { return WindowWriteQueue::isIdle(); }, 30000);
}

} // namespace

// A change of the window that SQLite would make it wait for is shown at
// once and written in the window's write queue: a row holding a note of
// many MB (rewritten whole for any change), or any row while a background
// writer may hold the file. Written in order, before anything else the
// window writes; a refusal shows the stored row again and is told.
class TestActionModelWriteLater : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        const auto inP = [](const QString &uid, const QString &note) {
            return ItemFixture::item(uid, { { "tlprojects_uid", "P" }, { "name", uid }, { "comment", note } });
        };
        QVERIFY(ItemFixture::project(QStringLiteral("P"), QStringLiteral("Project")));
        QVERIFY(inP(QStringLiteral("big"), kBigNote));
        QVERIFY(inP(QStringLiteral("small"), QStringLiteral("a note")));
    }
    void cleanup() { QVERIFY(queueDone()); }

    // Which writes go to the queue.
    void whenAChangeWritesLater()
    {
        QFETCH_GLOBAL(int, backend);
        const bool sqlite = TestDatabase::backendName(backend) == QLatin1String("sqlite");
        ItemFixture::TestedActionModel model(QStringLiteral("P"));
        const QModelIndex big = model.indexForUID(QStringLiteral("big"));
        const QModelIndex small = model.indexForUID(QStringLiteral("small"));
        QVERIFY(big.isValid() && small.isValid());
        // PostgreSQL keeps a long note aside and locks rows only.
        QCOMPARE(model.writesLater(big), sqlite);
        QVERIFY(!model.writesLater(small));

        // A unit of work under way stays one.
        QVERIFY(model.changeAtOnce([&] {
            if (model.writesLater(big))
                return false;
            return model.setData(big.siblingAtColumn(ItemColumn::Name), QStringLiteral("in a unit"));
        }));
        QCOMPARE(storedName(QStringLiteral("big")), QStringLiteral("in a unit"));

        // While a background writer's connection is open.
        {
            QSqlDatabase writer = QSqlDatabase::cloneDatabase(BWDBHelper::masterDatabase(), QStringLiteral("WRITER"));
            QVERIFY(writer.open());
            SqliteConnection::useForBackgroundWriter(writer);
            QCOMPARE(model.writesLater(small), sqlite);
            writer.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("WRITER"));
        QVERIFY(!model.writesLater(small));
    }

    // Shown at once, stored with its sync-log row, the note untouched; later
    // changes keep their order, those the window writes directly included.
    void writtenInOrder()
    {
        ItemFixture::TestedActionModel model(QStringLiteral("P"));
        const QString uid = QStringLiteral("big");
        const QModelIndex name = model.indexForUID(uid).siblingAtColumn(ItemColumn::Name);
        const int logged = loggedUpdates(uid);
        for (const QString &text : { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three") }) {
            QVERIFY(model.setData(name, text));
            QCOMPARE(shownName(model, uid), text);
        }
        // Written after the queued ones, whoever writes it.
        QVERIFY(BWDBHelper::runWithSyncLog(BWDBHelper::masterDatabase(),
                                           QStringLiteral("update tlitems set flagged=1 where uid=? and name='three'"),
                                           { uid }, QStringLiteral("UPDATE"), QStringLiteral("tlitems"), uid,
                                           BWDBHelper::SyncLogRule::RowRequired));
        QVERIFY(model.setData(name, QStringLiteral("four")));
        // Read again before the change is written: it shows once written.
        model.reloadItems();
        QVERIFY(queueDone());
        QCOMPARE(storedName(uid), QStringLiteral("four"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid='big' and flagged=1")), 1);
        QCOMPARE(loggedUpdates(uid) - logged, 5);
        QVERIFY(TestDatabase::column(QStringLiteral("select comment from tlitems where uid='big'")).value(0)
                == kBigNote);
        QTRY_COMPARE(shownName(model, uid), QStringLiteral("four"));
        QCOMPARE(model.indexForUID(uid).data(ActionModel::NoteSizeRole).toLongLong(), kBigNote.size());
    }

    // Another list that read the row before the change was written shows
    // it once written.
    void otherListsFollow()
    {
        ItemFixture::TestedActionModel model(QStringLiteral("P"));
        ItemFixture::TestedActionModel other(QStringLiteral("P"));
        const QString uid = QStringLiteral("big");
        QVERIFY(model.setData(model.indexForUID(uid).siblingAtColumn(ItemColumn::Name), QStringLiteral("renamed")));
        other.reloadItems();
        QVERIFY(queueDone());
        QTRY_COMPARE(shownName(other, uid), QStringLiteral("renamed"));
        QCOMPARE(shownName(model, uid), QStringLiteral("renamed"));
    }

    // Into the Trash and out again, completed and opened again, given a
    // review date and a parent: a row with a long note in the queue, by its
    // row in the list or, when the list does not show it, by the stored
    // size; other rows at once. A refusal is told.
    void changesByUidWriteLater()
    {
        QFETCH_GLOBAL(int, backend);
        const bool sqlite = TestDatabase::backendName(backend) == QLatin1String("sqlite");
        QSignalSpy done(QueuedItemChanges::notifier(), &QueuedItemChanges::done);
        const auto deleted = [](const QString &uid) {
            return TestDatabase::count(QStringLiteral("tlitems"),
                                       QStringLiteral("uid='%1' and deleted_flag=1 and deleted_dt is not null").arg(uid));
        };
        ItemFixture::TestedActionModel model(QStringLiteral("P"));
        const int logged = loggedUpdates(QStringLiteral("big"));
        QVERIFY(model.checkAndMarkAsDeleted(QStringLiteral("small")));
        QCOMPARE(deleted(QStringLiteral("small")), 1);
        QVERIFY(model.removeRows(model.indexForUID(QStringLiteral("big")).row(), 1));
        QVERIFY(!model.indexForUID(QStringLiteral("big")).isValid());
        QVERIFY(queueDone());
        QCOMPARE(deleted(QStringLiteral("big")), 1);
        QCOMPARE(loggedUpdates(QStringLiteral("big")) - logged, 1);
        QTRY_COMPARE(done.count(), sqlite ? 1 : 0);

        ItemFixture::TestedActionModel trashless(QStringLiteral("P"));
        QVERIFY(!trashless.indexForUID(QStringLiteral("big")).isValid());
        QCOMPARE(trashless.rowsWriteLater({ QStringLiteral("big") }), sqlite);
        QVERIFY(!trashless.rowsWriteLater({ QStringLiteral("small") }));
        QVERIFY(trashless.undeleteItem(QStringLiteral("big")));
        QVERIFY(queueDone());
        QCOMPARE(deleted(QStringLiteral("big")), 0);
        QTRY_COMPARE(done.count(), sqlite ? 2 : 0);
        if (!sqlite)
            return;
        QCOMPARE(done.last().at(0).toStringList(), QStringList { QStringLiteral("big") });
        QCOMPARE(done.last().at(1).value<QueuedItemChanges::Shown>(), QueuedItemChanges::Shown::Nothing);
        QCOMPARE(done.last().at(2).toBool(), true);
        QVERIFY(TestDatabase::column(QStringLiteral("select comment from tlitems where uid='big'")).value(0)
                == kBigNote);

        // Completed and opened again by uid, as an undo does.
        const auto completed = [] {
            return TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid='big' and completed_dt is not null"));
        };
        QVERIFY(trashless.checkAndMarkAsCompleted(QStringLiteral("big")));
        QTRY_COMPARE(done.count(), 3);
        QCOMPARE(completed(), 1);
        QVERIFY(trashless.uncompleteItem(QStringLiteral("big")));
        QTRY_COMPARE(done.count(), 4);
        QCOMPARE(completed(), 0);
        // A review date and a new parent, as the drops give them.
        QVERIFY(trashless.setReviewDateForUID(QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC), QStringLiteral("big")));
        QVERIFY(trashless.setSuperUIDForUID(QStringLiteral("small"), QStringLiteral("big")));
        QTRY_COMPARE(done.count(), 6);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"),
                                     QStringLiteral("uid='big' and super_uid='small' and review_dt like '2026-03-04%'")),
                 1);

        QSignalSpy refused(WindowWriteQueue::notifier(), &WindowWriteQueue::refused);
        QVERIFY(TestDatabase::refuse(QStringLiteral("update"), QStringLiteral("tlitems"),
                                     QStringLiteral("new.deleted_flag=1")));
        trashless.reloadItems();
        QVERIFY(trashless.markAsDeleted({ QStringLiteral("big") }));
        QTRY_COMPARE(done.count(), 7);
        QCOMPARE(done.last().at(2).toBool(), false);
        QCOMPARE(refused.count(), 1);
        QCOMPARE(deleted(QStringLiteral("big")), 0);
        QVERIFY(TestDatabase::stopRefusing(QStringLiteral("update"), QStringLiteral("tlitems")));
    }

    // Rows whose deletion waits in the queue stay out of every list read
    // meanwhile (another list shown, the same list read again), subtasks
    // with them; once it is in they are in the Trash, or, refused, back.
    void deletedRowsStayOutUntilWritten_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("written") << false;
        QTest::newRow("refused") << true;
    }
    void deletedRowsStayOutUntilWritten()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(bool, refused);
        if (TestDatabase::backendName(backend) != QLatin1String("sqlite"))
            QSKIP("PostgreSQL writes at once");
        QVERIFY(ItemFixture::item(QStringLiteral("sub"), { { "tlprojects_uid", "P" }, { "name", "sub" },
                                                           { "super_uid", "small" } }));
        ItemFixture::TestedActionModel model(QStringLiteral("P"));
        QCOMPARE(ItemFixture::treeText(model), QStringLiteral("big,small(sub)"));
        if (refused)
            QVERIFY(TestDatabase::refuse(QStringLiteral("update"), QStringLiteral("tlitems"),
                                         QStringLiteral("new.deleted_flag=1")));
        HeldWriteQueue queue;
        queue.hold(BWDBHelper::masterDatabase());
        // As the Delete key puts a task in the Trash: with its subtasks.
        QVERIFY(model.markAsDeleted(model.getSubtasksUIDListForTaskUID(QStringLiteral("small"))
                                    << QStringLiteral("small")));
        QVERIFY(WindowWriteQueue::isBusy());
        QVERIFY(QueuedItemChanges::isBeingDeleted(QStringLiteral("sub")));

        ItemFixture::TestedActionModel again(QStringLiteral("P"));
        QCOMPARE(ItemFixture::treeText(again), QStringLiteral("big"));
        ItemFixture::TestedActionModel everything(ProjectTreeUid::ReviewEverything);
        QVERIFY(everything.indexForUID(QStringLiteral("big")).isValid());
        QVERIFY(!everything.indexForUID(QStringLiteral("small")).isValid());
        QVERIFY(!everything.indexForUID(QStringLiteral("sub")).isValid());

        queue.release();
        QVERIFY(queueDone());
        QTRY_VERIFY(!QueuedItemChanges::anyBeingDeleted());
        if (refused)
            QVERIFY(TestDatabase::stopRefusing(QStringLiteral("update"), QStringLiteral("tlitems")));
        ItemFixture::TestedActionModel after(QStringLiteral("P"));
        QCOMPARE(ItemFixture::treeText(after), refused ? QStringLiteral("big,small(sub)") : QStringLiteral("big"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("deleted_flag=1")), refused ? 0 : 2);
    }

    // New items with their ties while the queue holds a write: the rows
    // show at once and the window does not wait; the item, its default and
    // given contexts, its attachment and its changes are stored after what
    // was queued before, as one unit. A refused unit leaves nothing.
    void additionsWriteLater()
    {
        QFETCH_GLOBAL(int, backend);
        const bool sqlite = TestDatabase::backendName(backend) == QLatin1String("sqlite");
        QVERIFY(ItemFixture::context(QStringLiteral("C1"), QStringLiteral("Home")));
        QVERIFY(ItemFixture::context(QStringLiteral("C2"), QStringLiteral("Phone")));
        QSqlQuery defaults(BWDBHelper::masterDatabase());
        QVERIFY(defaults.exec(QStringLiteral("insert into tlprojectcontext (uid, projectuid, contextuid, type) "
                                             "values ('PC', 'P', 'C1', '')")));
        QSignalSpy done(QueuedItemChanges::notifier(), &QueuedItemChanges::done);
        ItemFixture::TestedActionModel model(QStringLiteral("P"));
        // The queue holds a write of its own until released (PostgreSQL
        // writes at once, and so waits for the queue).
        HeldWriteQueue queue;
        const auto holdQueue = [&queue] { queue.hold(BWDBHelper::masterDatabase()); };
        if (sqlite)
            holdQueue();

        QString uid;
        const bool added = model.addAtOnce([&] {
            uid = model.appendRowAsSibling(1, QModelIndex(), 0, QStringLiteral("new"), QStringLiteral("https://a.example/"));
            const QModelIndex row = model.indexForUID(uid);
            return row.isValid() && model.setData(row.siblingAtColumn(ItemColumn::Flagged), 1)
                && model.addContextToItem(QStringLiteral("C1"), uid, QString())
                && model.addContextToItem(QStringLiteral("C2"), uid, QStringLiteral("R"));
        });
        QVERIFY(added);
        QVERIFY(model.indexForUID(uid).isValid());
        // Not waited for on SQLite: the queue's own write is still held.
        QCOMPARE(WindowWriteQueue::isBusy(), sqlite);
        QCOMPARE(QueuedItemChanges::pending(), sqlite ? 1 : 0);
        // Typed into the new row while its unit waits: written after it.
        QVERIFY(model.setData(model.indexForUID(uid).siblingAtColumn(ItemColumn::Name), QStringLiteral("named")));
        if (sqlite)
            queue.release();
        QVERIFY(queueDone());
        QTRY_COMPARE(done.count(), sqlite ? 1 : 0);
        QCOMPARE(storedName(uid), QStringLiteral("named"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid='%1' and flagged=1").arg(uid)), 1);
        // The project's default context once, the role link beside it.
        QCOMPARE(TestDatabase::column(QStringLiteral("select contextuid || ':' || type from tlitemcontext "
                                                     "where itemuid=? order by contextuid"),
                                      { uid }),
                 (QStringList { QStringLiteral("C1:"), QStringLiteral("C2:R") }));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments"), QStringLiteral("itemuid='%1'").arg(uid)), 1);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsynclog"),
                                     QStringLiteral("changetype='INSERT' and tablename='tlitems' and uid='%1'").arg(uid)),
                 1);
        if (!sqlite)
            return;
        QCOMPARE(done.last().at(0).toStringList(), QStringList { uid });
        QCOMPARE(done.last().at(1).value<QueuedItemChanges::Shown>(), QueuedItemChanges::Shown::RowsShowIt);
        QCOMPARE(done.last().at(2).toBool(), true);

        // A link changed on its own while the queue holds a write: not
        // waited for either, and the row's tokens follow once it is in.
        holdQueue();
        QVERIFY(model.removeContextFromItem(QStringLiteral("C2"), uid, QStringLiteral("R")));
        QVERIFY(model.addContextToItem(QStringLiteral("C2"), QStringLiteral("small"), QString()));
        QVERIFY(WindowWriteQueue::isBusy());
        QCOMPARE(model.getContextTokenListForUID(QStringLiteral("small")).size(), 0);
        queue.release();
        QTRY_COMPARE(done.count(), 3);
        QCOMPARE(done.last().at(1).value<QueuedItemChanges::Shown>(), QueuedItemChanges::Shown::Nothing);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("itemuid='%1'").arg(uid)), 1);
        QCOMPARE(model.getContextTokenListForUID(QStringLiteral("small")).size(), 1);

        // A context made in the row editor's picker, then linked: both after
        // what is queued, in that order; one whose own write is refused gets
        // no link.
        ContextModel picker(BWDBHelper::masterDatabase(), uid, QString());
        holdQueue();
        const QString shed = picker.appendRowAsChild(0, QModelIndex(), QStringLiteral("Shed"));
        QVERIFY(!shed.isEmpty());
        QVERIFY(model.addContextToItem(shed, uid, QString()));
        QVERIFY(WindowWriteQueue::isBusy());
        queue.release();
        QTRY_COMPARE(done.count(), 4);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"),
                                     QStringLiteral("itemuid='%1' and contextuid='%2'").arg(uid, shed)),
                 1);
        QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("tlcontexts")));
        holdQueue();
        const QString refusedContext = picker.appendRowAsChild(0, QModelIndex(), QStringLiteral("Barn"));
        QVERIFY(model.addContextToItem(refusedContext, uid, QString()));
        queue.release();
        QTRY_COMPARE(done.count(), 5);
        QVERIFY(queueDone());
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("contextuid='%1'").arg(refusedContext)),
                 0);
        QVERIFY(TestDatabase::stopRefusing(QStringLiteral("insert"), QStringLiteral("tlcontexts")));

        // Refused when the queue comes to it: neither the item nor its link.
        QSignalSpy refused(WindowWriteQueue::notifier(), &WindowWriteQueue::refused);
        QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("tlitemcontext")));
        holdQueue();
        QString lost;
        QVERIFY(model.addAtOnce([&] {
            lost = model.appendRowAsSibling(1, QModelIndex(), 0, QStringLiteral("lost"), QString());
            return !lost.isEmpty() && model.addContextToItem(QStringLiteral("C2"), lost, QString());
        }));
        QVERIFY(model.indexForUID(lost).isValid());
        queue.release();
        QTRY_COMPARE(done.count(), 6);
        QCOMPARE(done.last().at(2).toBool(), false);
        QCOMPARE(refused.count(), 1);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid='%1'").arg(lost)), 0);
        QVERIFY(TestDatabase::stopRefusing(QStringLiteral("insert"), QStringLiteral("tlitemcontext")));
    }

    // Links asked for one after another while the queue still writes (a
    // drop, the row editor's save, a tick in its picker): when they are
    // written, the item has one link to the context, in the role asked
    // for last unless a plain link came after one in a role.
    void linksInQuickSuccessionLinkOnce_data()
    {
        QTest::addColumn<QStringList>("steps"); // "add:<type>" or "tick:<type>"
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain, then R in the picker") << QStringList { "add:", "tick:R" } << "R";
        QTest::newRow("R in the picker, then plain") << QStringList { "tick:R", "add:" } << "R";
        QTest::newRow("two drops") << QStringList { "add:", "add:" } << "";
        QTest::newRow("Shift-drop, then a drop") << QStringList { "add:R", "add:" } << "R";
        QTest::newRow("plain, R, then C in the picker") << QStringList { "add:", "tick:R", "tick:C" } << "C";
    }
    void linksInQuickSuccessionLinkOnce()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(QStringList, steps);
        QFETCH(QString, stored);
        QVERIFY(ItemFixture::context(QStringLiteral("C1"), QStringLiteral("Bob")));
        ItemFixture::TestedActionModel model(QStringLiteral("P"));
        HeldWriteQueue queue;
        const bool sqlite = TestDatabase::backendName(backend) == QLatin1String("sqlite");
        if (sqlite)
            queue.hold(BWDBHelper::masterDatabase());
        // Each picker is built when its button is pressed, before the
        // links asked for earlier are in.
        std::vector<std::unique_ptr<ContextModel>> pickers;
        for (const QString &step : std::as_const(steps)) {
            const QString type = step.section(QLatin1Char(':'), 1);
            if (step.startsWith(QLatin1String("add"))) {
                QVERIFY(model.addContextToItem(QStringLiteral("C1"), QStringLiteral("small"), type));
                continue;
            }
            pickers.push_back(std::make_unique<ContextModel>(BWDBHelper::masterDatabase(), QStringLiteral("small"), type));
            ContextModel &picker = *pickers.back();
            QCOMPARE(picker.rowCount(), 1);
            QVERIFY(picker.switchSelectionOnItem(0));
        }
        QCOMPARE(WindowWriteQueue::isBusy(), sqlite);
        if (sqlite)
            queue.release();
        QVERIFY(queueDone());
        QCOMPARE(TestDatabase::column(QStringLiteral("select coalesce(type, '') from tlitemcontext where itemuid=? "
                                                     "and contextuid=?"),
                                      { QStringLiteral("small"), QStringLiteral("C1") }),
                 QStringList { stored });
    }

    // A copy of a row (Duplicate): one of a note of many MB is written in
    // the queue even while it is free, any other while the queue writes;
    // the copy shows at once with the template's contexts once in.
    void copiesWriteLater()
    {
        QFETCH_GLOBAL(int, backend);
        const bool sqlite = TestDatabase::backendName(backend) == QLatin1String("sqlite");
        QVERIFY(ItemFixture::context(QStringLiteral("C1"), QStringLiteral("Home")));
        QSqlQuery link(BWDBHelper::masterDatabase());
        QVERIFY(link.exec(QStringLiteral("insert into tlitemcontext (uid, itemuid, contextuid, type) "
                                         "values ('L1', 'small', 'C1', 'R')")));
        QSignalSpy done(QueuedItemChanges::notifier(), &QueuedItemChanges::done);
        ItemFixture::TestedActionModel model(QStringLiteral("P"));
        const int rows = model.rowCount();
        const auto copies = [](const QString &condition) {
            return TestDatabase::count(QStringLiteral("tlitems"), condition);
        };

        QVERIFY(model.appendRowAsSiblingUsingTemplate(1, QModelIndex(), QStringLiteral("big")));
        QCOMPARE(model.rowCount(), rows + 1);
        QVERIFY(queueDone());
        QTRY_COMPARE(done.count(), sqlite ? 1 : 0);
        QCOMPARE(copies(QStringLiteral("name='big' and length(comment)=%1").arg(kBigNote.size())), 2);

        HeldWriteQueue queue;
        if (sqlite)
            queue.hold(BWDBHelper::masterDatabase());
        QVERIFY(model.appendRowAsSiblingUsingTemplate(1, QModelIndex(), QStringLiteral("small")));
        QCOMPARE(model.rowCount(), rows + 2);
        QCOMPARE(copies(QStringLiteral("name='small'")), sqlite ? 1 : 2);
        if (sqlite)
            queue.release();
        QVERIFY(queueDone());
        QTRY_COMPARE(done.count(), sqlite ? 2 : 0);
        QCOMPARE(copies(QStringLiteral("name='small' and comment='a note'")), 2);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("contextuid='C1' and type='R'")), 2);
    }

    // An attachment added to a row or removed while the queue writes: not
    // waited for on SQLite, stored with its sync-log row once it is in.
    void attachmentsWriteLater()
    {
        QFETCH_GLOBAL(int, backend);
        const bool sqlite = TestDatabase::backendName(backend) == QLatin1String("sqlite");
        QSignalSpy done(QueuedItemChanges::notifier(), &QueuedItemChanges::done);
        ItemFixture::TestedActionModel model(QStringLiteral("P"));
        HeldWriteQueue queue;
        const auto attached = [] {
            return TestDatabase::column(QStringLiteral("select uid from tlattachments where itemuid='small'"), {});
        };
        const auto logged = [](const QString &change) {
            return TestDatabase::count(QStringLiteral("tlsynclog"),
                                       QStringLiteral("changetype='%1' and tablename='tlattachments'").arg(change));
        };

        if (sqlite)
            queue.hold(BWDBHelper::masterDatabase());
        QVERIFY(model.addAttachment(QStringLiteral("https://a.example/"), QStringLiteral("small")));
        QCOMPARE(attached().size(), sqlite ? 0 : 1);
        QCOMPARE(QueuedItemChanges::pending(), sqlite ? 1 : 0);
        if (sqlite)
            queue.release();
        QVERIFY(queueDone());
        QTRY_COMPARE(done.count(), sqlite ? 1 : 0);
        QCOMPARE(attached().size(), 1);
        QCOMPARE(logged(QStringLiteral("INSERT")), 1);
        QCOMPARE(model.getAttachmentCountForUID(QStringLiteral("small")), 1);

        const QString attachment = attached().value(0);
        if (sqlite)
            queue.hold(BWDBHelper::masterDatabase());
        QVERIFY(model.removeAttachmentOfItem(attachment, QStringLiteral("small")));
        QCOMPARE(attached().size(), sqlite ? 1 : 0);
        if (sqlite)
            queue.release();
        QVERIFY(queueDone());
        QTRY_COMPARE(done.count(), sqlite ? 2 : 0);
        if (sqlite)
            QCOMPARE(done.last().at(0).toStringList(), QStringList { QStringLiteral("small") });
        QCOMPARE(attached().size(), 0);
        QCOMPARE(logged(QStringLiteral("DELETE")), 1);
        QCOMPARE(model.getAttachmentCountForUID(QStringLiteral("small")), 0);
    }

    // A change the database refuses once it comes to it: the row shows what
    // is stored, and the queue tells the window, whether or not the list
    // that showed the change is still there.
    void refusedLater()
    {
        QFETCH_GLOBAL(int, backend);
        if (TestDatabase::backendName(backend) != QLatin1String("sqlite"))
            QSKIP("PostgreSQL writes at once");
        QSignalSpy refused(WindowWriteQueue::notifier(), &WindowWriteQueue::refused);
        QVERIFY(TestDatabase::refuse(QStringLiteral("update"), QStringLiteral("tlitems"),
                                     QStringLiteral("new.name like 'refused%'")));
        const QString uid = QStringLiteral("big");
        ItemFixture::TestedActionModel model(QStringLiteral("P"));
        const QModelIndex name = model.indexForUID(uid).siblingAtColumn(ItemColumn::Name);
        QVERIFY(model.setData(name, QStringLiteral("refused")));
        QVERIFY(model.setData(name, QStringLiteral("refused again")));
        QCOMPARE(shownName(model, uid), QStringLiteral("refused again"));
        QTRY_COMPARE(refused.count(), 2);
        QCOMPARE(refused.at(0).at(0).toString(), uid);
        QTRY_COMPARE(shownName(model, uid), uid);
        QCOMPARE(storedName(uid), uid);

        auto gone = std::make_unique<ItemFixture::TestedActionModel>(QStringLiteral("P"));
        QVERIFY(gone->setData(gone->indexForUID(uid).siblingAtColumn(ItemColumn::Name), QStringLiteral("refused")));
        gone.reset();
        QTRY_COMPARE(refused.count(), 3);
        QTRY_COMPARE(shownName(model, uid), uid);
    }
};

TESSALY_TEST_MAIN(TestActionModelWriteLater)
#include "tst_actionmodelwritelater.moc"
