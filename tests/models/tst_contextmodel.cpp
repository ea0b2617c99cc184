/*
 * Exercises the context list that ContextModel builds from the database, with the links of one
 * item or project shown as ticks, and the writes it makes when a row is ticked, renamed, removed
 * or created. Before a test runs, init() opens a fresh database on the current backend and stores
 * a small context tree and six links; the test then builds a TestedContextModel on it. Tests that
 * write compare what the model shows, what the tables hold and what syncLog() returns, because a
 * change has to agree in those three places. The model reads its rows when it is built, so a test
 * stores its data before that and touches the tables afterwards to act as another writer.
 */
#include "BWDBHelper.h"
#include "Clock.h"
#include "ContextModel.h"
#include "HeldWriteQueue.h"
#include "ModelWriteChecks.h"
#include "ProjectFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "QueuedItemChanges.h"
#include "WindowWriteQueue.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimeZone>

using namespace ProjectFixture;
using namespace ModelWriteChecks;

namespace {

// The model as the pickers build it on "MASTER", watched by the model tester.
class TestedContextModel : public ContextModel
{
public:
    // The tester is set up after the base class, so it first looks at a model whose rows are
    // already loaded. In QtTest mode a broken model rule, such as a wrong parent or a missing
    // insert signal, fails the running test instead of just being logged.
    explicit TestedContextModel(const QString &selected = QString(), const QString &type = QString(),
                                bool forProject = false)
        : ContextModel(master(), selected, type, nullptr, forProject),
          m_tester(this, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
    }

private:
    // Being a member, it is destroyed before the ContextModel base and so does not outlive the
    // model it watches.
    QAbstractItemModelTester m_tester;
};

// Home > (Garden > Shed, Kitchen); Zed at the top through "0"; a deleted
// Away with its undeleted Car; Box with an empty parent, which names no
// stored context (at the top too).
bool fillContexts()
{
    // The chain stops at the first insert that fails, and init() then fails on the false it gets
    // back. Kitchen goes in before Garden, so a list in insertion order would not pass the
    // tree-order check. Away and Car are the two of the eight rows that must not be listed, which
    // leaves six.
    return context(QStringLiteral("h"), QStringLiteral("Home")) && context(QStringLiteral("k"), QStringLiteral("Kitchen"), QStringLiteral("h"))
        && context(QStringLiteral("g"), QStringLiteral("Garden"), QStringLiteral("h"))
        && context(QStringLiteral("s"), QStringLiteral("Shed"), QStringLiteral("g"))
        && context(QStringLiteral("z"), QStringLiteral("Zed"), QStringLiteral("0"))
        && context(QStringLiteral("a"), QStringLiteral("Away"), null(), { { QStringLiteral("deleted_flag"), 1 } })
        && context(QStringLiteral("c"), QStringLiteral("Car"), QStringLiteral("a"))
        && context(QStringLiteral("b"), QStringLiteral("Box"), empty());
}

// Links of item i (plain, plain with a NULL type, in role R), one with an
// empty item uid, one of another item, one of project p.
bool fillLinks()
{
    // That makes five rows in tlitemcontext and one in tlprojectcontext, numbers that later counts
    // rely on. Box is left without a link so that switching it starts from an unticked row.
    return itemLink(QStringLiteral("La"), QStringLiteral("i"), QStringLiteral("g"))
        && itemLink(QStringLiteral("Lb"), QStringLiteral("i"), QStringLiteral("k"), null())
        && itemLink(QStringLiteral("Lc"), QStringLiteral("i"), QStringLiteral("h"), QStringLiteral("R"))
        && itemLink(QStringLiteral("Ld"), empty(), QStringLiteral("z"))
        && itemLink(QStringLiteral("Le"), QStringLiteral("j"), QStringLiteral("s"))
        && projectLink(QStringLiteral("PL"), QStringLiteral("p"), QStringLiteral("s"));
}

// "subject|level|link uid" of every row.
QStringList rows(const QAbstractItemModel &model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        // The edit role is needed here because the display role gives the subject in every column.
        // A row without a link ends in a bare bar, as in "Home|0|".
        out << QStringList { model.index(r, ContextModel::Subject).data(Qt::EditRole).toString(),
                             model.index(r, ContextModel::Level).data(Qt::EditRole).toString(),
                             model.index(r, ContextModel::LinkUid).data(Qt::EditRole).toString() }
                   .join(QLatin1Char('|'));
    }
    return out;
}

// Searches the top-level rows and returns the first match, or -1 when the uid is not listed. Row
// numbers shift when rows are removed, so tests look the row up by uid rather than write its
// number down.
int rowOf(const QAbstractItemModel &model, const QString &uid)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.index(r, ContextModel::Uid).data(Qt::EditRole).toString() == uid)
            return r;
    }
    return -1;
}

// A uid starts with a UTC time in whole seconds, then a slash and at least one more character.
// "2024-03-05 09:00:00 +0000/x" matches; with "09:00:00.250" it would not, as a blank has to
// follow the seconds.
const QRegularExpression kWholeSecondUid(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\+0000/.+$"));

} // namespace

// Qt Test runs the private slots as tests, apart from init, cleanup and the _data functions that
// serve them. Since init() rebuilds the database before a test, one may delete rows or drop a
// table without harm to the next.
class TestContextModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows added here are global data: Qt Test repeats the tests for each of them, and a test
    // reads the current one with QFETCH_GLOBAL.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    // Runs before each test and each of its data rows. A failure here makes Qt Test skip the test
    // function itself, so no test works on half-filled tables.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillContexts());
        QVERIFY(fillLinks());
    }
    // Runs after a failed test too, so a clock pinned by one test does not stay pinned for the
    // next.
    void cleanup() { Clock::unpin(); }

    void listsContextsInTreeOrderWithTheirLinks_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("forProject");
        // The expected rows are sorted as text, not in tree order, because the test sorts what it
        // got before comparing.
        QTest::addColumn<QStringList>("expected");

        // Lb has a NULL type and still counts as plain, so Kitchen is ticked. Lc has type R, so
        // Home is not, although the item is linked to it.
        QTest::newRow("plain links of an item")
            << "i" << "" << false
            << QStringList { "Box|0|", "Garden|1|La", "Home|0|", "Kitchen|1|Lb", "Shed|2|", "Zed|0|" };
        // The reverse case: the plain links La and Lb stay hidden and just Lc shows.
        QTest::newRow("role R of an item")
            << "i" << "R" << false
            << QStringList { "Box|0|", "Garden|1|", "Home|0|Lc", "Kitchen|1|", "Shed|2|", "Zed|0|" };
        // An empty item uid is matched like another value, so Ld, stored with an empty item uid,
        // ticks Zed.
        QTest::newRow("no item") << "" << "" << false
                                 << QStringList { "Box|0|", "Garden|1|", "Home|0|", "Kitchen|1|", "Shed|2|", "Zed|0|Ld" };
        // With forProject set, the links come from tlprojectcontext: PL ticks Shed and the item
        // links play no part.
        QTest::newRow("a project") << "p" << "" << true
                                   << QStringList { "Box|0|", "Garden|1|", "Home|0|", "Kitchen|1|", "Shed|2|PL", "Zed|0|" };
    }

    void listsContextsInTreeOrderWithTheirLinks()
    {
        QFETCH(QString, selected);
        QFETCH(QString, type);
        QFETCH(bool, forProject);
        QFETCH(QStringList, expected);

        TestedContextModel model(selected, type, forProject);
        // Tree order: Home, Garden, Shed, Kitchen, Zed, then Box, whose parent
        // names no row; all directly under the root.
        QCOMPARE(model.rowCount(), 6);
        QStringList shown;
        for (int r = 0; r < model.rowCount(); ++r) {
            QVERIFY(!model.index(r, 0).parent().isValid());
            // The list is flat even for nested contexts. Depth is carried by the Level column
            // alone, so Shed is a top-level row with level 2.
            QCOMPARE(model.rowCount(model.index(r, 0)), 0);
            shown << model.index(r, 0).data().toString();
        }
        QCOMPARE(shown, (QStringList { "Home", "Garden", "Shed", "Kitchen", "Zed", "Box" }));
        QStringList got = rows(model);
        // The order was settled by the comparison above; from here on just the levels and links
        // matter, so sorting keeps the data tables simple.
        got.sort();
        QCOMPARE(got, expected);
    }

    void rolesAndHeaders()
    {
        TestedContextModel model(QStringLiteral("i"));
        const QHash<int, QByteArray> names = model.roleNames();
        QCOMPARE(names.size(), 8);
        const QList<QByteArray> expected { "subject", "isSelected", "isSelectedImagePath", "name",
                                           "level", "isOpened", "hasChildren", "uid" };
        // The roles are numbered without gaps from Qt::UserRole + 1, in the order of this list. A
        // role put in the middle would shift the later ones and fail here.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(names.value(Qt::UserRole + 1 + i), expected.at(i));

        // Garden is linked by La and Shed is not linked to item i, so one model shows both states
        // of the tick.
        const QModelIndex garden = model.index(rowOf(model, QStringLiteral("g")), 0);
        const QModelIndex shed = model.index(rowOf(model, QStringLiteral("s")), 0);
        QCOMPARE(garden.data(ContextModel::SubjectRole).toString(), QStringLiteral("Garden"));
        QCOMPARE(garden.data(ContextModel::NameRole).toString(), QStringLiteral("Garden"));
        QCOMPARE(garden.data(ContextModel::IsSelectedRole).toBool(), true);
        QCOMPARE(shed.data(ContextModel::IsSelectedRole).toBool(), false);
        // The role gives a qrc: URL, as QML wants it. QFile does not read that form, so the
        // existence checks further down use the same path with a ":/" prefix.
        QCOMPARE(garden.data(ContextModel::IsSelectedImagePathRole).toString(),
                 QStringLiteral("qrc:Pictorium Desktop/build/ItemCheckboxWhiteChecked16.png"));
        QCOMPARE(shed.data(ContextModel::IsSelectedImagePathRole).toString(),
                 QStringLiteral("qrc:Pictorium Desktop/build/ItemCheckboxWhiteUnchecked16.png"));
        QCOMPARE(shed.data(ContextModel::LevelRole).toInt(), 2);
        QCOMPARE(garden.data(ContextModel::IsOpenedRole), QVariant(false));
        // False although Shed is filed under Garden: loaded rows have no child rows, and this role
        // speaks of rows, not of stored subcontexts.
        QCOMPARE(garden.data(ContextModel::HasChildrenRole), QVariant(false));
        QCOMPARE(shed.data(ContextModel::UidRole).toString(), QStringLiteral("s"));
        QVERIFY(!garden.data(Qt::ToolTipRole).isValid());
        // Display: the subject in every column; edit: the column's own value.
        QCOMPARE(garden.siblingAtColumn(ContextModel::Uid).data().toString(), QStringLiteral("Garden"));
        QCOMPARE(garden.siblingAtColumn(ContextModel::Uid).data(Qt::EditRole).toString(), QStringLiteral("g"));
        // Both check-box pictures exist where the role points.
        QVERIFY(QFile::exists(QStringLiteral(":/Pictorium Desktop/build/ItemCheckboxWhiteChecked16.png")));
        QVERIFY(QFile::exists(QStringLiteral(":/Pictorium Desktop/build/ItemCheckboxWhiteUnchecked16.png")));

        QStringList headers;
        // Section 5 has no title, and toString() turns its invalid variant into "". The text alone
        // could not tell that from an empty title, hence the isValid() check on section 5 below.
        for (int c = 0; c < 6; ++c)
            headers << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList { "Tag", "Type", "UID", "Level", "isSelected", "" }));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
        QVERIFY(!model.headerData(5, Qt::Horizontal).isValid());
        QCOMPARE(model.flags(garden), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    }

    void switchingALinkOnAndOff_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("forProject");
        QTest::newRow("plain link of an item") << "i" << "" << false;
        QTest::newRow("role C of an item") << "i" << "C" << false;
        QTest::newRow("link of a project") << "p" << "" << true;
        // A list built for no item has nothing to link to.
        QTest::newRow("link without an item") << "" << "" << false;
    }

    // Switches Box on and off again and follows the link through model, table and sync log. The
    // same steps serve items and projects; just the table and its owner column differ.
    void switchingALinkOnAndOff()
    {
        QFETCH(QString, selected);
        QFETCH(QString, type);
        QFETCH(bool, forProject);
        const QString table = forProject ? QStringLiteral("tlprojectcontext") : QStringLiteral("tlitemcontext");
        const QString owner = forProject ? QStringLiteral("projectuid") : QStringLiteral("itemuid");
        // Five for items and one for projects, so the checks below compare with this count rather
        // than a fixed number.
        const int linksBefore = TestDatabase::count(table);

        TestedContextModel model(selected, type, forProject);
        const int row = rowOf(model, QStringLiteral("b"));
        QVERIFY(row >= 0);
        // Box is linked to neither the item nor the project.
        const QModelIndex box = model.index(row, 0);
        QCOMPARE(box.data(ContextModel::IsSelectedRole).toBool(), false);
        // The spy is made after the model is built, so it counts signals from switching alone.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // With no owner the switch must report failure and leave the tick, the table and the log
        // untouched; the rest of the test needs a link and is left out.
        if (selected.isEmpty()) {
            QVERIFY(!model.switchSelectionOnItem(row));
            QCOMPARE(box.data(ContextModel::IsSelectedRole).toBool(), false);
            QCOMPARE(TestDatabase::count(table), linksBefore);
            QCOMPARE(syncLog(), QStringList());
            return;
        }
        QVERIFY(model.switchSelectionOnItem(row));
        const QString link = box.siblingAtColumn(ContextModel::LinkUid).data(Qt::EditRole).toString();
        QVERIFY2(kWholeSecondUid.match(link).hasMatch(), qPrintable(link));
        QCOMPARE(box.data(ContextModel::IsSelectedRole).toBool(), true);
        // One switch sends one signal, and its first index is column 0 of the row, so views are
        // told once per click.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), box);
        QCOMPARE(TestDatabase::count(table), linksBefore + 1);
        QCOMPARE(stored(table, owner, link), selected);
        QCOMPARE(stored(table, QStringLiteral("contextuid"), link), QStringLiteral("b"));
        // A plain link keeps an empty type, not NULL.
        QCOMPARE(stored(table, QStringLiteral("type"), link), type);

        // The second call on the same row takes the other branch: the row now holds a link uid, so
        // the link is removed and the uid cleared.
        QVERIFY(model.switchSelectionOnItem(row));
        QCOMPARE(box.siblingAtColumn(ContextModel::LinkUid).data(Qt::EditRole).toString(), QString());
        QCOMPARE(box.data(ContextModel::IsSelectedRole).toBool(), false);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(TestDatabase::count(table), linksBefore);
        // The link row is really gone, unlike a removed context, which keeps its row with
        // deleted_flag set.
        QCOMPARE(stored(table, QStringLiteral("uid"), link), QStringLiteral("<no row>"));
        QCOMPARE(syncLog(), (QStringList { QStringLiteral("INSERT %1 %2").arg(table, link),
                                           QStringLiteral("DELETE %1 %2").arg(table, link) }));
    }

    // An item is linked to a context once: a role ticked for a context the
    // item is linked to otherwise (plainly, with a NULL type, in another
    // role, twice) changes the link, which goes again when unticked. A
    // project keeps a link per role.
    void tickingAnotherRoleChangesTheLink_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("type");
        // Listed in uid order, which is also the order in which the deletes are expected in the
        // sync log.
        QTest::addColumn<QStringList>("replaced"); // the item's links to the context before
        QTest::newRow("R for a plain link") << "g" << "R" << QStringList { "La" };
        QTest::newRow("A for a link of NULL type") << "k" << "A" << QStringList { "Lb" };
        QTest::newRow("plain for an R link") << "h" << "" << QStringList { "Lc" };
        // Lf and Lg are stored by the test itself: one plain, one of type I, both to Shed.
        QTest::newRow("C for two links") << "s" << "C" << QStringList { "Lf", "Lg" };
    }
    void tickingAnotherRoleChangesTheLink()
    {
        QFETCH(QString, context);
        QFETCH(QString, type);
        QFETCH(QStringList, replaced);
        QVERIFY(itemLink(QStringLiteral("Lf"), QStringLiteral("i"), QStringLiteral("s")));
        QVERIFY(itemLink(QStringLiteral("Lg"), QStringLiteral("i"), QStringLiteral("s"), QStringLiteral("I")));
        // Gives "uid:type" for the item's links to this context. Joining a NULL with || gives NULL
        // in SQL, so without coalesce Lb would lose its uid here as well.
        const auto links = [&context] {
            return TestDatabase::column(QStringLiteral("select uid || ':' || coalesce(type, '') from tlitemcontext "
                                                       "where itemuid='i' and contextuid=? order by uid"),
                                        { context });
        };
        // Makes sure the data row names as many links as are stored before anything is switched.
        QCOMPARE(links().size(), replaced.size());
        const auto otherLinks = [&context] {
            return TestDatabase::column(QStringLiteral("select uid from tlitemcontext where itemuid='i' and contextuid<>? "
                                                       "order by uid"),
                                        { context });
        };
        const QStringList otherLinksBefore = otherLinks();
        // Without another link to lose, the later comparison of the other contexts would pass
        // whatever happened.
        QVERIFY(!otherLinksBefore.isEmpty());

        TestedContextModel model(QStringLiteral("i"), type);
        const int row = rowOf(model, context);
        QVERIFY(row >= 0);
        // Unticked although a link exists, because the model shows links of its own type. The
        // switch therefore means "on", not "off".
        QCOMPARE(model.index(row, 0).data(ContextModel::IsSelectedRole).toBool(), false);
        QVERIFY(model.switchSelectionOnItem(row));
        const QString link = model.index(row, ContextModel::LinkUid).data(Qt::EditRole).toString();
        // Exactly one link is left, with the type of this model. For "C for two links" the log
        // then reads DELETE Lf, DELETE Lg, INSERT of the new uid.
        QCOMPARE(links(), QStringList { link + QLatin1Char(':') + type });
        QStringList logged;
        for (const QString &old : replaced)
            logged << QStringLiteral("DELETE tlitemcontext %1").arg(old);
        logged << QStringLiteral("INSERT tlitemcontext %1").arg(link);
        QCOMPARE(syncLog(), logged);
        // The item's other contexts keep their links.
        QCOMPARE(otherLinks(), otherLinksBefore);

        // Unticking leaves no link at all: the links that were replaced do not come back.
        QVERIFY(model.switchSelectionOnItem(row));
        QCOMPARE(links(), QStringList());

        // A project's links by role stay side by side.
        TestedContextModel project(QStringLiteral("p"), QStringLiteral("R"), true);
        // PL already links p to Shed plainly; ticking role R adds a second link, hence the count
        // of 2.
        QVERIFY(project.switchSelectionOnItem(rowOf(project, QStringLiteral("s"))));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlprojectcontext"), QStringLiteral("projectuid='p' and contextuid='s'")),
                 2);
    }

    // An item's link switched while the window's queue writes: shown at
    // once, written after it, and the lists told once it is in.
    void switchingWhileTheQueueWrites()
    {
        QFETCH_GLOBAL(int, backend);
        if (TestDatabase::backendName(backend) != QLatin1String("sqlite"))
            QSKIP("PostgreSQL writes at once");
        TestedContextModel model(QStringLiteral("i"));
        const int row = rowOf(model, QStringLiteral("h"));
        QVERIFY(row >= 0);
        QSignalSpy done(QueuedItemChanges::notifier(), &QueuedItemChanges::done);
        // Counts plain links to Home. Item i has just Lc there, of type R, so the count starts at
        // 0 and reaches 1 when the queued write replaces it.
        const auto links = [] {
            return TestDatabase::count(QStringLiteral("tlitemcontext"),
                                       QStringLiteral("itemuid='i' and contextuid='h' and coalesce(type, '')=''"));
        };
        HeldWriteQueue queue;
        // Keeps the queue busy until release(), so the state between the click and the write can
        // be looked at.
        queue.hold(BWDBHelper::masterDatabase());
        // True here means the switch was accepted, not that it is stored: the row is ticked and
        // one change is pending while the table is still unchanged.
        QVERIFY(model.switchSelectionOnItem(row));
        QCOMPARE(model.index(row, 0).data(ContextModel::IsSelectedRole).toBool(), true);
        QCOMPARE(QueuedItemChanges::pending(), 1);
        QCOMPARE(links(), 0);
        queue.release();
        // The signal arrives through the event loop, so the test has to keep that running while it
        // waits; a plain QCOMPARE would look too early.
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.first().at(0).toStringList(), QStringList { QStringLiteral("i") });
        QCOMPARE(links(), 1);

        // Refused there: the row shows the link it had.
        QVERIFY(TestDatabase::refuse(QStringLiteral("delete"), QStringLiteral("tlitemcontext")));
        queue.hold(BWDBHelper::masterDatabase());
        // Accepted and shown as unticked, since the refusal shows up just when the queue gets to
        // the delete.
        QVERIFY(model.switchSelectionOnItem(row));
        QCOMPARE(model.index(row, 0).data(ContextModel::IsSelectedRole).toBool(), false);
        queue.release();
        QTRY_COMPARE(done.count(), 2);
        // The third argument tells whether the write went through. After the false, the tick is
        // back and the stored link is still there.
        QCOMPARE(done.last().at(2).toBool(), false);
        QCOMPARE(model.index(row, 0).data(ContextModel::IsSelectedRole).toBool(), true);
        QCOMPARE(links(), 1);
        QVERIFY(TestDatabase::stopRefusing(QStringLiteral("delete"), QStringLiteral("tlitemcontext")));
    }

    // The model still shows La when another writer has deleted it. Switching off then finds
    // nothing to delete: the row ends up unticked, and no DELETE is logged for a link that was
    // already gone.
    void switchingALinkRemovedElsewhere()
    {
        TestedContextModel model(QStringLiteral("i"));
        const int row = rowOf(model, QStringLiteral("g"));
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("delete from tlitemcontext where uid='La'")));
        model.switchSelectionOnItem(row);
        QCOMPARE(model.index(row, 0).data(ContextModel::IsSelectedRole).toBool(), false);
        QCOMPARE(syncLog(), QStringList());
    }

    void switchingOutsideTheListDoesNothing()
    {
        TestedContextModel model(QStringLiteral("i"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QStringList before = rows(model);
        // Both edges of the valid range 0 to 5 are tried, -1 and 6, and then 13, well outside it.
        model.switchSelectionOnItem(-1);
        model.switchSelectionOnItem(model.rowCount());
        model.switchSelectionOnItem(model.rowCount() + 7);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(rows(model), before);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext")), 5);
        QCOMPARE(syncLog(), QStringList());
    }

    void linksMadeWithinOneSecondStayDistinct()
    {
        // With the clock standing still, the six uids share the same second, so the part after the
        // slash has to tell them apart. The 250 ms must not show up in the uid.
        Clock::pin(QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0, 250), QTimeZone::utc()));
        TestedContextModel model(QStringLiteral("n"));
        QStringList links;
        for (int r = 0; r < model.rowCount(); ++r) {
            model.switchSelectionOnItem(r);
            links << model.index(r, ContextModel::LinkUid).data(Qt::EditRole).toString();
        }
        // Item n starts without links, so each switch makes one. A set drops duplicates: six rows
        // must leave six uids.
        QCOMPARE(QSet<QString>(links.cbegin(), links.cend()).size(), model.rowCount());
        for (const QString &link : links)
            QVERIFY2(kWholeSecondUid.match(link).hasMatch(), qPrintable(link));
        // Each one is switched off again on its own.
        model.switchSelectionOnItem(2);
        // Five of the six links remain, so switching one off does not take others made in the same
        // second with it.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("itemuid='n'")), model.rowCount() - 1);
        QCOMPARE(stored(QStringLiteral("tlitemcontext"), QStringLiteral("uid"), links.at(2)), QStringLiteral("<no row>"));
    }

    void renamingAContext()
    {
        TestedContextModel model;
        const QModelIndex garden = model.index(rowOf(model, QStringLiteral("g")), 0);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The apostrophe would end an SQL string literal if the text were put into the statement
        // unescaped, so it must come back unchanged from the table.
        QVERIFY(model.setData(garden, QStringLiteral("Jo's garden")));
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("subject"), QStringLiteral("g")), QStringLiteral("Jo's garden"));
        QCOMPARE(garden.data().toString(), QStringLiteral("Jo's garden"));
        QCOMPARE(changed.count(), 1);

        // Another column still renames, and the row shows the new subject.
        QVERIFY(model.setData(garden.siblingAtColumn(ContextModel::Uid), QStringLiteral("Yard")));
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("subject"), QStringLiteral("g")), QStringLiteral("Yard"));
        // The index taken before the renames still points to the same context: a new subject does
        // not re-sort the list, even though "Yard" comes after "Kitchen".
        QCOMPARE(garden.data(ContextModel::SubjectRole).toString(), QStringLiteral("Yard"));
        QCOMPARE(garden.data(ContextModel::UidRole).toString(), QStringLiteral("g"));
        QCOMPARE(syncLog(), (QStringList { QStringLiteral("UPDATE tlcontexts g"), QStringLiteral("UPDATE tlcontexts g") }));

        // A context gone from the table keeps its row as it was.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("delete from tlcontexts where uid='z'")));
        const QModelIndex zed = model.index(rowOf(model, QStringLiteral("z")), 0);
        QVERIFY(!model.setData(zed, QStringLiteral("Zulu")));
        QCOMPARE(zed.data().toString(), QStringLiteral("Zed"));
        // Still the two renames from above: an update that finds no row is not logged.
        QCOMPARE(syncLog().size(), 2);
        QVERIFY(!model.setData(QModelIndex(), QStringLiteral("x")));
    }

    void removingARow()
    {
        TestedContextModel model;
        const int garden = rowOf(model, QStringLiteral("g"));
        // Two rows do follow from Garden on, yet the call is refused, as removal takes one row at
        // a time. The next call starts just past the last row and is refused too.
        QVERIFY(!model.removeRows(garden, 2));
        QVERIFY(!model.removeRows(model.rowCount(), 1));
        QVERIFY(model.removeRows(garden, 1));
        QCOMPARE(rowOf(model, QStringLiteral("g")), -1);
        // The subcontext stays listed; only the row itself is marked.
        QVERIFY(rowOf(model, QStringLiteral("s")) >= 0);
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("deleted_flag"), QStringLiteral("g")), QStringLiteral("1"));
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("deleted_flag"), QStringLiteral("s")), QStringLiteral("<null>"));
        // La stays stored: removing a context does not remove the links to it.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("contextuid='g'")), 1);
        QCOMPARE(syncLog(), QStringList { QStringLiteral("UPDATE tlcontexts g") });

        // Takes Home out of the list without a write, so its deleted_flag stays NULL. Six rows
        // less Garden and Home leave four.
        QVERIFY(model.removeRowFromView(0, QModelIndex()));
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("deleted_flag"), QStringLiteral("h")), QStringLiteral("<null>"));
    }

    void creatingAContextByName()
    {
        TestedContextModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        const int before = model.rowCount();
        // An invalid parent index means the top level: the new context is stored with a NULL
        // super_uid and shown with level 0.
        const QString uid = model.appendRowAsChild(0, QModelIndex(), QStringLiteral("Bob's office"));
        QVERIFY2(kWholeSecondUid.match(uid).hasMatch(), qPrintable(uid));
        QCOMPARE(model.getSubjectForUID(uid), QStringLiteral("Bob's office"));
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("super_uid"), uid), QStringLiteral("<null>"));
        QCOMPARE(syncLog(), QStringList { QStringLiteral("INSERT tlcontexts %1").arg(uid) });
        QCOMPARE(inserted.count(), 1);
        // The second argument of rowsInserted is the first new row. It equals the old row count,
        // so the context was added at the end and not sorted in by subject.
        QCOMPARE(inserted.first().at(1).toInt(), before);
        const QModelIndex row = model.index(before, 0);
        QCOMPARE(row.data(ContextModel::UidRole).toString(), uid);
        QCOMPARE(row.data(ContextModel::LevelRole).toInt(), 0);
        QCOMPARE(row.data(ContextModel::IsSelectedRole).toBool(), false);

        // A sibling of Shed shares Shed's parent.
        const QString sibling = model.appendRowAsSibling(0, model.index(rowOf(model, QStringLiteral("s")), 0), QStringLiteral("Pond"));
        QVERIFY(!sibling.isEmpty());
        QVERIFY(sibling != uid);
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("super_uid"), sibling), QStringLiteral("g"));
        // Shed has level 2, and its sibling takes over that level together with the parent g.
        QCOMPARE(model.index(rowOf(model, sibling), 0).data(ContextModel::LevelRole).toInt(), 2);

        // A child of a row becomes its child item, under the row's context.
        const QModelIndex home = model.index(rowOf(model, QStringLiteral("h")), 0);
        const QString child = model.appendRowAsChild(0, home, QStringLiteral("Attic"));
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("super_uid"), child), QStringLiteral("h"));
        // Unlike the loaded rows, which stay flat, a context created under a row becomes a real
        // child row, and HasChildrenRole turns true with it.
        QCOMPARE(model.rowCount(home), 1);
        QCOMPARE(home.data(ContextModel::HasChildrenRole), QVariant(true));
    }

    void creatingWithoutATableGivesNoUid()
    {
        TestedContextModel model;
        // Dropped after the model is built, so loading works and just the insert fails. The caller
        // learns of it by the empty uid; no row and no log entry may remain.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("drop table tlcontexts")));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QCOMPARE(model.appendRowAsChild(0, QModelIndex(), QStringLiteral("Lost")), QString());
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(syncLog(), QStringList());
    }

    void subjectLookup()
    {
        TestedContextModel model;
        QCOMPARE(model.getSubjectForUID(QStringLiteral("nobody")), QString());
        // Away is deleted and not among the listed rows, yet its subject is found, so the lookup
        // is not limited to what the list shows.
        QCOMPARE(model.getSubjectForUID(QStringLiteral("a")), QStringLiteral("Away"));
    }

    void refreshTellsTheViewsWithoutReading()
    {
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("delete from tlcontexts")));
        TestedContextModel empty;
        QSignalSpy layout(&empty, &QAbstractItemModel::layoutChanged);
        QSignalSpy changed(&empty, &QAbstractItemModel::dataChanged);
        QVERIFY(context(QStringLiteral("new"), QStringLiteral("New")));
        // New was stored after the model was built, and the list stays empty: the call sends
        // signals and does not read the table. With no rows there is no range to name, so
        // dataChanged is not sent.
        empty.setNeedsRefresh();
        QCOMPARE(layout.count(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(empty.rowCount(), 0);

        TestedContextModel one;
        QSignalSpy oneChanged(&one, &QAbstractItemModel::dataChanged);
        one.setNeedsRefresh();
        QCOMPARE(oneChanged.count(), 1);
        // New is the sole row now, so the first and the last index of the changed range are both
        // row 0.
        QCOMPARE(oneChanged.first().at(0).toModelIndex(), one.index(0, 0));
        QCOMPARE(oneChanged.first().at(1).toModelIndex(), one.index(one.rowCount() - 1, 0));
    }

    void deepNestingIsListed()
    {
        // A tree walk that called itself once per level would need 100000 nested calls here and
        // could run out of stack.
        const int depth = 100000;
        QVERIFY(chain(QStringLiteral("tlcontexts"), QStringLiteral("subject"), QStringLiteral("deep"), depth));
        TestedContextModel model;
        // The chain counts from 0, so its last context is deep99999, at level 99999.
        const int row = rowOf(model, QStringLiteral("deep%1").arg(depth - 1));
        QVERIFY(row >= 0);
        QCOMPARE(model.index(row, ContextModel::Level).data(Qt::EditRole).toInt(), depth - 1);
    }

    void aParentCycleEndsTheList()
    {
        // Loop one and Loop two name each other as parent, and Every own names itself, so none is
        // reached from the top. The two rows with uid d1 differ: Dup is at the top, and Dup under
        // is found as its child at level 1, where it would lead to itself again.
        QVERIFY(context(QStringLiteral("c1"), QStringLiteral("Loop one"), QStringLiteral("c2"))
                && context(QStringLiteral("c2"), QStringLiteral("Loop two"), QStringLiteral("c1"))
                && context(QStringLiteral("e"), QStringLiteral("Every own"), QStringLiteral("e"))
                && context(QStringLiteral("d1"), QStringLiteral("Dup"), null())
                && context(QStringLiteral("d1"), QStringLiteral("Dup under"), QStringLiteral("d1")));
        TestedContextModel model;
        // A loop that never reaches the top is listed once, at the top, from
        // its first row by subject; a row filed under its own uid is listed
        // once more and stops there.
        QCOMPARE(rows(model).filter(QRegularExpression(QStringLiteral("^(Dup|Every own|Loop)"))),
                 QStringList({ "Dup|0|", "Dup under|1|", "Every own|0|", "Loop one|0|", "Loop two|1|" }));
    }
};

// The class with Q_OBJECT is defined in this .cpp and not in a header, so its moc output has to be
// included below, after the class.
TESSALY_TEST_MAIN(TestContextModel)
#include "tst_contextmodel.moc"
