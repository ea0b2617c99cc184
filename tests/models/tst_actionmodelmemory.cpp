#include "ActionModel.h"
#include "BWDBHelper.h"
#include "ItemColumn.h"
#include "ItemFixture.h"
#include "ListArena.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"

#include <QAbstractItemModelTester>

#include <malloc.h>
#include <memory>

namespace {

// count items at the top of project, each with `below` subtasks, each of
// them with `further` subtasks of its own: uids prefix0, prefix1, ...
bool family(const QString &prefix, const QString &project, int count, int below, int further)
{
    const int second = count * below;
    const QString number = QStringLiteral("cast(%1 as varchar(12))");
    const QString uid = QStringLiteral("cast(? as varchar(60)) || ") + number;
    return BWDBHelper::runCommand(
        QStringLiteral("insert into tlitems (id, uid, name, tlprojects_uid, super_uid) with recursive n(i) as "
                       "(select 0 union all select i + 1 from n where i < ?) "
                       "select 1000000 + n.i, %1, cast(? as varchar(60)) || %2, cast(? as varchar(60)), "
                       "case when n.i < ? then null when n.i < ? then %3 else %4 end from n")
            .arg(uid.arg(QStringLiteral("n.i")), number.arg(QStringLiteral("n.i")),
                 uid.arg(QStringLiteral("n.i % ?")), uid.arg(QStringLiteral("? + n.i % ?"))),
        { count + second + second * further - 1, prefix, prefix + QLatin1Char(' '), project, count, count + second,
          prefix, count, prefix, count, second });
}

// What the process has taken from the allocator and not given back,
// beyond the blocks kept for the next list.
qint64 heldMemory()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd) - ListArena::bytesKept();
}

} // namespace

// What a list's rows hold once the list is replaced: large lists, apart
// from the model's other tests for the time they take.
class TestActionModelMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
    }

    // The rows of a list let go of (read again, or its model gone) go back
    // at once, whatever the list's shape: a window busy from one list to
    // the next, never waiting for events, holds the list it shows and the
    // one a re-read replaced, no more, also of eight items with 160,000
    // subtasks; back in its event loop, the list it shows alone.
    void replacedRowsGoBackAtOnce_data()
    {
        QTest::addColumn<bool>("modelGoes");
        QTest::newRow("list read again") << false;
        QTest::newRow("model gone") << true;
    }
    void replacedRowsGoBackAtOnce()
    {
        QFETCH(bool, modelGoes);
        QVERIFY(family(QStringLiteral("f"), QStringLiteral("F"), 8, 20, 1000));
        // No model tester here: walking 160,000 rows at every reset took
        // most of a busy machine's time limit; the other list tests run it.
        const auto build = [] { return ItemFixture::projectList(QStringLiteral("F"), nullptr); };
        const qint64 before = heldMemory();
        std::unique_ptr<ActionModel> list(build());
        const qint64 oneList = heldMemory() - before;
        QCOMPARE(list->rowCount(), 8);
        for (int i = 0; i < 4; ++i) {
            if (modelGoes)
                list.reset(build());
            else
                list->reloadItems();
        }
        const QModelIndex last = list->indexForUID(QStringLiteral("f160167"));
        QCOMPARE(last.siblingAtColumn(ItemColumn::Name).data().toString(), QStringLiteral("f 160167"));
        QCOMPARE(last.parent().siblingAtColumn(ItemColumn::Uid).data().toString(), QStringLiteral("f15"));
        QCOMPARE_LE(heldMemory() - before, (modelGoes ? 1 : 2) * oneList + oneList / 2);
        QTRY_COMPARE_LE_WITH_TIMEOUT(heldMemory() - before, oneList + oneList / 2, TestEnvironment::scaledMs(5000));
        list.reset();
        QCOMPARE_LE(heldMemory() - before, oneList / 2);
    }

    // A re-read asked for while the caller still holds a plain index of
    // the list (a view's commit whose write failed reads the list again
    // inside setData) leaves that index's row as it was until the thread
    // is back in its event loop, even when another list has taken memory
    // meanwhile; then the replaced rows go.
    void replacedRowsOutliveTheReRead()
    {
        QVERIFY(family(QStringLiteral("f"), QStringLiteral("F"), 8, 10, 60));
        const qint64 before = heldMemory();
        std::unique_ptr<ActionModel> list(ItemFixture::projectList(QStringLiteral("F"), nullptr));
        QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const qint64 oneList = heldMemory() - before;
        const QModelIndex held = list->indexForUID(QStringLiteral("f4887")).siblingAtColumn(ItemColumn::Name);
        const QPersistentModelIndex kept(held);
        QCOMPARE(held.data().toString(), QStringLiteral("f 4887"));
        list->reloadItems();
        QVERIFY(!kept.isValid());
        {
            const std::unique_ptr<ActionModel> other(ItemFixture::projectList(QStringLiteral("F"), nullptr));
            QCOMPARE(other->rowCount(), 8);
            QCOMPARE(list->data(held).toString(), QStringLiteral("f 4887"));
            QCOMPARE(list->data(held.siblingAtColumn(ItemColumn::Uid)).toString(), QStringLiteral("f4887"));
        }
        QTRY_COMPARE_LE_WITH_TIMEOUT(heldMemory() - before, oneList + oneList / 2, TestEnvironment::scaledMs(5000));
        QCOMPARE(list->indexForUID(QStringLiteral("f4887")).siblingAtColumn(ItemColumn::Name).data().toString(),
                 QStringLiteral("f 4887"));
    }
};

TESSALY_TEST_MAIN(TestActionModelMemory)
#include "tst_actionmodelmemory.moc"
