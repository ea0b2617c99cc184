/*
 * Checks ProjectModel as the tree behind a view: which rows it builds from stored projects and
 * contexts and in what order, the item counts per protection level, reloads and their signals,
 * icons, fonts and the plain model interface. A test usually fills the database that init()
 * opened, builds a model, which reads the rows as it is constructed, and compares text from
 * dump(), column() or countOf() with what it expects. Rows stored later show only after a reload
 * or a recount. The background counts take two paths: on SQLite the test waits for
 * backgroundCountsRead, on a server the counts are there when the call returns.
 */
#include "BWDBHelper.h"
#include "BackgroundPools.h"
#include "ContextTreeItem.h"
#include "ImageCompare.h"
#include "LogCapture.h"
#include "ProjectFixture.h"
#include "ProjectModel.h"
#include "ProjectTreeItem.h"
#include "StatementTrace.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

using namespace ProjectFixture;

namespace {

// Count text of the row with the uid.
QString countOf(const ProjectModel &model, const QString &uid)
{
    const QModelIndex at = model.indexForUID(uid);
    // A missing row gives a text that names its uid. An empty text would not do, since a row not
    // counted yet shows just that in laterCountsTheInboxWithTheRest().
    return at.isValid() ? at.siblingAtColumn(ProjectColumn::Count).data().toString()
                        : QStringLiteral("<no row %1>").arg(uid);
}

// The thread that let go of the last row value marked by freedOnMarker().
std::atomic<QThread *> g_freedOn { nullptr };

QVariant freedOnMarker()
{
    // Forgets the thread noted by an earlier run, as the test is repeated for each backend and its
    // wait would otherwise end at once.
    g_freedOn.store(nullptr);
    // The deleter runs on whichever thread drops the last copy of the shared pointer, and notes
    // that thread. The variable is atomic because it is written there and read on the test's
    // thread.
    return QVariant::fromValue(std::shared_ptr<int>(new int(0), [](int *value) {
        g_freedOn.store(QThread::currentThread());
        delete value;
    }));
}

// Whether one of the dataChanged signals recorded covers the cell.
bool changeCovers(const QSignalSpy &spy, const QModelIndex &cell)
{
    // A dataChanged signal carries its top left and bottom right cell, both included. Row numbers
    // only mean something below one parent, so the parents have to match first. Example: a signal
    // from row 0 to row 4 in column 3 covers row 2 in column 3, but not row 2 in column 0.
    for (const QList<QVariant> &args : spy) {
        const QModelIndex from = args.at(0).toModelIndex();
        const QModelIndex to = args.at(1).toModelIndex();
        if (from.parent() == cell.parent() && from.row() <= cell.row() && cell.row() <= to.row()
            && from.column() <= cell.column() && cell.column() <= to.column())
            return true;
    }
    return false;
}

// Projects and contexts with nesting, deletion, odd parents and stored values.
bool fillTree()
{
    // The parent argument for rows that need extra values but have no parent.
    const QVariant n = null();
    // What the odd rows are for: d is deleted while d1 below it is not; e and v name a parent that
    // is not stored; f and z have an empty parent, y has "0"; GLOBAL X must stay out of the
    // project section. a, c and a1 have a colorder and the others none, so the order by name and
    // the order by colorder both come into play.
    return project(QStringLiteral("a"), QStringLiteral("Alpha"), n,
                   { { QStringLiteral("colorder"), 2 }, { QStringLiteral("category"), 1 },
                     { QStringLiteral("flagged"), 1 }, { QStringLiteral("status"), 2 },
                     { QStringLiteral("runstatus"), 0 }, { QStringLiteral("task_priority"), 3 },
                     { QStringLiteral("task_type"), 1 } })
        && project(QStringLiteral("a1"), QStringLiteral("Sub A"), QStringLiteral("a"),
                   { { QStringLiteral("colorder"), 5 } })
        && project(QStringLiteral("a11"), QStringLiteral("Sub Sub A"), QStringLiteral("a1"))
        && project(QStringLiteral("a2"), QStringLiteral("Another"), QStringLiteral("a"))
        && project(QStringLiteral("b"), QStringLiteral("Beta"))
        && project(QStringLiteral("c"), QStringLiteral("Charlie"), n, { { QStringLiteral("colorder"), 1 } })
        && project(QStringLiteral("d"), QStringLiteral("Delta"), n, { { QStringLiteral("deleted_flag"), 1 } })
        && project(QStringLiteral("d1"), QStringLiteral("Under Delta"), QStringLiteral("d"),
                   { { QStringLiteral("deleted_flag"), 0 } })
        && project(QStringLiteral("e"), QStringLiteral("Echo"), QStringLiteral("nope"))
        && project(QStringLiteral("f"), QStringLiteral("Foxtrot"), empty())
        && project(QStringLiteral("GLOBAL X"), QStringLiteral("Hidden"))
        && context(QStringLiteral("x"), QStringLiteral("Work"))
        && context(QStringLiteral("x1"), QStringLiteral("Desk"), QStringLiteral("x"))
        && context(QStringLiteral("x11"), QStringLiteral("Drawer"), QStringLiteral("x1"))
        && context(QStringLiteral("y"), QStringLiteral("Home"), QStringLiteral("0"))
        && context(QStringLiteral("z"), QStringLiteral("Zed"), empty())
        && context(QStringLiteral("w"), QStringLiteral("Away"), n, { { QStringLiteral("deleted_flag"), 1 } })
        && context(QStringLiteral("w1"), QStringLiteral("Car"), QStringLiteral("w"))
        && context(QStringLiteral("v"), QStringLiteral("Garden"), QStringLiteral("nope"));
}

// Items at several protection levels and states, for the counts.
bool fillCounts()
{
    const QVariant n = null();
    // Turns a level into the column value to store. It goes through integerValue() because i2
    // passes an empty text for an integer column.
    const auto level = [](const QVariant &v) {
        return QPair<QString, QVariant>(QStringLiteral("protectionlevel"), BWDBHelper::integerValue(v, master()));
    };
    const QPair<QString, QVariant> done(QStringLiteral("completed_dt"), QStringLiteral("2024-01-01 00:00:00 +0000"));
    const QPair<QString, QVariant> gone(QStringLiteral("deleted_flag"), 1);
    const QString p = QStringLiteral("P");
    const QString sp = QStringLiteral("SP");
    // At level 0 project P counts i1, i2, i5, i8 and i9, which makes 5: a null, empty, zero or
    // unset level is open to all, and an item below another one counts too. i3 needs level 3 and
    // i4 level 5; the completed i6 and the deleted i7 are never counted. s1 and s2 count for SP,
    // not for its parent P.
    return project(p, QStringLiteral("Proj")) && project(sp, QStringLiteral("Sub"), p)
        && context(QStringLiteral("C"), QStringLiteral("Ctx"))
        && context(QStringLiteral("SC"), QStringLiteral("SubCtx"), QStringLiteral("C"))
        && item(QStringLiteral("i1"), p, { level(n) }) && item(QStringLiteral("i2"), p, { level(empty()) })
        && item(QStringLiteral("i3"), p, { level(3) }) && item(QStringLiteral("i4"), p, { level(5) })
        && item(QStringLiteral("i5"), p, { level(0) }) && item(QStringLiteral("i6"), p, { done })
        && item(QStringLiteral("i7"), p, { gone })
        && item(QStringLiteral("i8"), p,
                { { QStringLiteral("deleted_flag"), 0 }, { QStringLiteral("super_uid"), QStringLiteral("i1") } })
        && item(QStringLiteral("i9"), p) && item(QStringLiteral("s1"), sp, { level(3) })
        && item(QStringLiteral("s2"), sp) && item(QStringLiteral("n1"), QStringLiteral("GLOBAL INBOX"))
        && item(QStringLiteral("n2"), QStringLiteral("GLOBAL INBOX"), { level(4) })
        && link(QStringLiteral("i1"), QStringLiteral("C")) && link(QStringLiteral("i3"), QStringLiteral("C"))
        && link(QStringLiteral("i4"), QStringLiteral("C")) && link(QStringLiteral("i6"), QStringLiteral("C"))
        && link(QStringLiteral("i7"), QStringLiteral("C")) && link(QStringLiteral("i9"), QStringLiteral("C"))
        && link(QStringLiteral("i9"), QStringLiteral("C")) && link(QStringLiteral("s1"), QStringLiteral("SC"));
}

// One row of the decoration test: the name of the data row, the uid to look up and the image its
// icon must match.
struct Decoration
{
    const char *tag;
    QString uid;
    QString path; // empty: a null pixmap
};

// Used twice: decoration_data() makes a data row of each entry, and decoration() compares the icon
// shown with the images of the other entries. The uids in lower case are rows that decoration()
// stores itself; the others are fixed rows of the model.
QList<Decoration> decorations()
{
    return {
        { "section", QStringLiteral("INTERNAL FOCUS"), QString() },
        { "inbox", QStringLiteral("GLOBAL INBOX"), QStringLiteral(":icons/QuickEntryInboxIconGray22.png") },
        { "dashboard", QStringLiteral("INTERNAL PROJECT DASHBOARD"),
          QStringLiteral(":icons2/ListProjectDashboardMono22px.png") },
        { "next steps", QStringLiteral("INTERNAL REVIEW NEXT STEPS"),
          QStringLiteral(":icons2/ListReviewByDateMono22px.png") },
        { "flagged", QStringLiteral("INTERNAL REVIEW FLAGGED"),
          QStringLiteral(":icons2/ListReviewByFlaggedMono22px.png") },
        { "everything", QStringLiteral("INTERNAL REVIEW EVERYTHING"),
          QStringLiteral(":icons2/ListReviewEverythingMono22px.png") },
        { "completed", QStringLiteral("GLOBAL COMPLETED"), QStringLiteral(":icons/CompletedBoxIcon22.png") },
        { "trash", QStringLiteral("GLOBAL DELETED"), QStringLiteral(":icons/TrashIcon22.png") },
        { "context", QStringLiteral("x"), QStringLiteral(":icons2/ContextProjectBarIcon22px.png") },
        { "project, nulls", QStringLiteral("p"), QStringLiteral(":icons2/FolderIconMonoProjectB22.png") },
        { "project, flagged", QStringLiteral("pf"), QStringLiteral(":icons2/FolderIconMonoProjectBFlagged22.png") },
        { "folder", QStringLiteral("f"), QStringLiteral(":icons2/FolderIconMonoFolder22.png") },
        { "folder, flagged", QStringLiteral("ff"), QStringLiteral(":icons2/FolderIconMonoFolderFlagged22.png") },
        { "meeting", QStringLiteral("m"), QStringLiteral(":icons2/FolderIconMonoMeeting22.png") },
        { "meeting, flagged", QStringLiteral("mf"), QStringLiteral(":icons2/FolderIconMonoMeetingFlagged22.png") },
    };
}

} // namespace

// The slots run once per backend, and those with a _data slot once per data row as well. A
// TestedProjectModel built without arguments counts at protection level 0.
class TestProjectModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    // Called before each data row as well as each test, so the fill functions can store the same
    // uids again without meeting the rows of an earlier case.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
    }

    void onlyFixedRowsGiveTheSkeleton()
    {
        TestedProjectModel model;
        // A line holds one "+" per level of depth and then the ten columns in order, split by "|".
        // The Inbox starts with a count of 0, the other fixed rows with -1, which stands until
        // such a row is recounted.
        const QStringList expected = {
            "FOCUS|I|INTERNAL FOCUS|-1|0|0|0|0|0|0",
            "+Inbox|F|GLOBAL INBOX|0|0|0|0|0|0|0",
            "+Project Dashboard|R|INTERNAL PROJECT DASHBOARD|-1|0|0|0|0|0|0",
            "+Review Next Steps|R|INTERNAL REVIEW NEXT STEPS|-1|0|0|0|0|0|0",
            "+Review Flagged|R|INTERNAL REVIEW FLAGGED|-1|0|0|0|0|0|0",
            "+Review Everything|R|INTERNAL REVIEW EVERYTHING|-1|0|0|0|0|0|0",
            "PROJECTS|I|INTERNAL PROJECTS|-1|0|0|0|0|0|0",
            "CONTEXTS|I|INTERNAL CONTEXTS|-1|0|0|0|0|0|0",
            "ARCHIVE|I|INTERNAL ARCHIVE|-1|0|0|0|0|0|0",
            "+COMPLETED|F|GLOBAL COMPLETED|-1|0|0|0|0|0|0",
            "+TRASH|F|GLOBAL DELETED|-1|0|0|0|0|0|0",
        };
        QCOMPARE(dump(model), expected);
        QStringList header;
        // Goes one past the last column on purpose. Section 10 gives an empty text, which is the
        // comma at the end of the expected header.
        for (int c = 0; c <= ProjectColumn::ColumnCount; ++c)
            header << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(header.join(QLatin1Char(',')),
                 QStringLiteral("Project,Type,ID,count,category,flagged,status,runstatus,task_priority,"
                                "task_type,"));
        // Only the horizontal header has texts, and only for the display role.
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
    }

    void projectsAndContextsLoadInOrder()
    {
        // Among the children of Alpha the same order holds as at the top: Another has no colorder
        // and comes before Sub A with 5. Delta is deleted, so Under Delta is gone with it, and so
        // is Car below the deleted Away. Values not stored for a project show as empty texts,
        // while contexts show -1 in those columns.
        QVERIFY(fillTree());
        TestedProjectModel model;
        // Rows without colorder first, then by colorder, then by name; a
        // deleted project hides its subtree; a row whose parent names no
        // stored row follows at the top.
        QCOMPARE(dump(model, model.indexForUID(QStringLiteral("INTERNAL PROJECTS"))),
                 QStringList({ "Beta|P|b|0||||||", "Foxtrot|P|f|0||||||", "Charlie|P|c|0||||||",
                               "Alpha|P|a|0|1|1|2|0|3|1", "+Another|P|a2|0||||||", "+Sub A|P|a1|0||||||",
                               "++Sub Sub A|P|a11|0||||||", "Echo|P|e|0||||||" }));
        // Top-level contexts have no parent or "0"; an empty parent names no
        // row either, so Zed follows at the top with Garden.
        QCOMPARE(dump(model, model.indexForUID(QStringLiteral("INTERNAL CONTEXTS"))),
                 QStringList({ "Home|C|y|0|-1|-1|-1|-1|-1|-1", "Work|C|x|0|-1|-1|-1|-1|-1|-1",
                               "+Desk|C|x1|0|-1|-1|-1|-1|-1|-1", "++Drawer|C|x11|0|-1|-1|-1|-1|-1|-1",
                               "Garden|C|v|0|-1|-1|-1|-1|-1|-1", "Zed|C|z|0|-1|-1|-1|-1|-1|-1" }));
    }

    void flatFilterKeepsTheTopLevel()
    {
        QVERIFY(fillTree());
        // The filter leaves out nested rows and also those whose parent is not stored, Echo and
        // Garden. An empty parent is treated differently in the two tables: Foxtrot stays among
        // the projects, but Zed is missing from the contexts.
        TestedProjectModel model(0, QStringLiteral("flat"));
        QCOMPARE(column(model, ProjectColumn::Uid, model.indexForUID(QStringLiteral("INTERNAL PROJECTS"))),
                 QStringList({ "b", "f", "c", "a" }));
        QCOMPARE(column(model, ProjectColumn::Uid, model.indexForUID(QStringLiteral("INTERNAL CONTEXTS"))),
                 QStringList({ "y", "x" }));
    }

    void storedCycleEnds()
    {
        // A row whose uid repeats one of its ancestors would lead back down
        // the same chain for ever.
        QVERIFY(project(QStringLiteral("p"), QStringLiteral("P")));
        QVERIFY(project(QStringLiteral("q"), QStringLiteral("Q"), QStringLiteral("p")));
        // A second row with the uid p, below q. It is shown, but nothing is loaded below it: the
        // children of p are q again, and the chain would start over. K again, which repeats its
        // parent's uid, ends the same way.
        QVERIFY(project(QStringLiteral("p"), QStringLiteral("P again"), QStringLiteral("q")));
        QVERIFY(context(QStringLiteral("k"), QStringLiteral("K")));
        QVERIFY(context(QStringLiteral("k"), QStringLiteral("K again"), QStringLiteral("k")));
        TestedProjectModel model;
        QCOMPARE(column(model, ProjectColumn::Name, model.indexForUID(QStringLiteral("INTERNAL PROJECTS"))),
                 QStringList({ "P", "Q", "P again" }));
        QCOMPARE(column(model, ProjectColumn::Name, model.indexForUID(QStringLiteral("INTERNAL CONTEXTS"))),
                 QStringList({ "K", "K again" }));
    }

    // A hundred thousand projects nested one in another, and as many
    // contexts, load as chains and are released without running out of stack.
    void deepNestingLoadsAndCloses()
    {
        const int depth = 100000;
        // The rows of a chain have the prefix and a number as uid, from 0 to depth - 1, so d99999
        // and k99999 are the deepest ones.
        QVERIFY(ProjectFixture::chain(QStringLiteral("tlprojects"), QStringLiteral("name"), QStringLiteral("d"), depth));
        QVERIFY(ProjectFixture::chain(QStringLiteral("tlcontexts"), QStringLiteral("subject"), QStringLiteral("k"),
                                      depth));
        // Held by a pointer so that the model can be destroyed inside the test, after the walk.
        auto model = std::make_unique<TestedProjectModel>();
        for (const char *prefix : { "d", "k" }) {
            // Counts the row it starts from and each parent up to the section row: 100000 rows of
            // the chain and 1 section make 100001.
            int above = 0;
            for (QModelIndex up = model->indexForUID(QString::fromLatin1(prefix) + QString::number(depth - 1));
                 up.isValid(); up = up.parent())
                ++above;
            // The chain, the deepest row itself and the section row.
            QCOMPARE(above, depth + 1);
        }
        model.reset();
    }

    void deepChainOfNodesIsReleased()
    {
        // Three hundred thousand levels of both node kinds: a recursive
        // release would run out of stack long before.
        auto *projects = new ProjectTreeItem({ QStringLiteral("root") });
        auto *contexts = new ContextTreeItem({ QStringLiteral("root") });
        ProjectTreeItem *lastProject = projects;
        ContextTreeItem *lastContext = contexts;
        for (int i = 0; i < 300000; ++i) {
            // A node is given its parent and is then appended to it. The parent has it from there
            // on, so the test deletes nothing but the two roots.
            auto *project = new ProjectTreeItem({ QString::number(i) }, lastProject);
            lastProject->appendChild(project);
            lastProject = project;
            auto *context = new ContextTreeItem({ QString::number(i) }, lastContext);
            lastContext->appendChild(context);
            lastContext = context;
        }
        // The numbers run from 0 to 299999, so this text shows that the pointer has reached the
        // last level.
        QCOMPARE(lastProject->text(0), QStringLiteral("299999"));
        QCOMPARE(lastContext->text(0), QStringLiteral("299999"));
        // Each of these has to release 300000 nodes below the root, one under the other.
        delete projects;
        delete contexts;
    }

    void loopsShowAtTheTop()
    {
        // Loop A <-> Loop B with Under A below A, and Self its own parent:
        // no walk from the top reaches them, so each shows once at the top.
        QVERIFY(project(QStringLiteral("la"), QStringLiteral("Loop A"), QStringLiteral("lb")));
        QVERIFY(project(QStringLiteral("lb"), QStringLiteral("Loop B"), QStringLiteral("la")));
        QVERIFY(project(QStringLiteral("lc"), QStringLiteral("Under A"), QStringLiteral("la")));
        QVERIFY(project(QStringLiteral("ls"), QStringLiteral("Self"), QStringLiteral("ls")));
        QVERIFY(context(QStringLiteral("ka"), QStringLiteral("Ring A"), QStringLiteral("kb")));
        QVERIFY(context(QStringLiteral("kb"), QStringLiteral("Ring B"), QStringLiteral("ka")));
        TestedProjectModel model;
        // Cuts each line at its first "|", which leaves the name with its depth marks, such as
        // "+Loop B".
        const auto names = [&model](const QString &section) {
            QStringList out;
            for (const QString &line : dump(model, model.indexForUID(section)))
                out << line.section(QLatin1Char('|'), 0, 0);
            return out;
        };
        // Loop A comes first by name, so it is the one that moves to the top and takes its
        // children along. Loop B, whose child would be Loop A again, ends there. Self appears once
        // and not below itself.
        QCOMPARE(names(QStringLiteral("INTERNAL PROJECTS")), QStringList({ "Loop A", "+Loop B", "+Under A", "Self" }));
        QCOMPARE(names(QStringLiteral("INTERNAL CONTEXTS")), QStringList({ "Ring A", "+Ring B" }));
    }

    void countsHonourTheLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("counts"); // P, SP, C, SC, Inbox
        // i9, linked to C twice, counts once for it.
        QTest::newRow("0") << 0 << QStringList({ "5", "1", "2", "0", "1" });
        // Level 3 lets in i3 and s1. P goes from 5 to 6, SP from 1 to 2, C from 2 to 3 through its
        // link to i3, and SC from 0 to 1 through s1. The Inbox stays at 1, since n2 needs level 4.
        QTest::newRow("3") << 3 << QStringList({ "6", "2", "3", "1", "1" });
        // i4 with level 5 joins P and C, and n2 joins the Inbox.
        QTest::newRow("5") << 5 << QStringList({ "7", "2", "4", "1", "2" });
        // No stored item needs more than 5, so a higher level changes nothing.
        QTest::newRow("99") << 99 << QStringList({ "7", "2", "4", "1", "2" });
    }
    void countsHonourTheLevel()
    {
        QFETCH(int, level);
        QFETCH(QStringList, counts);
        QVERIFY(fillCounts());
        const QStringList uids = { "P", "SP", "C", "SC", "GLOBAL INBOX" };
        // Gives the counts in the order of uids, which is also the order of the lists in the data
        // rows.
        const auto countsOf = [&uids](const ProjectModel &model) {
            QStringList out;
            for (const QString &uid : uids)
                out << countOf(model, uid);
            return out;
        };

        // Built at the level.
        TestedProjectModel built(level);
        QCOMPARE(countsOf(built), counts);
        // The static functions count straight from the database, without a model, and have to give
        // the same texts as the column.
        QCOMPARE(QStringList({ ProjectModel::getItemCountForProjectUID("P", level),
                               ProjectModel::getItemCountForProjectUID("SP", level),
                               ProjectModel::getItemCountForContextUID("C", level),
                               ProjectModel::getItemCountForContextUID("SC", level),
                               ProjectModel::getItemCountForProjectUID("GLOBAL INBOX", level) }),
                 counts);

        // Built at 0 and raised: projects and contexts follow, the Inbox
        // keeps its count until it is recounted itself.
        TestedProjectModel raised;
        // Made after the model, so it records only what setProtectionLevel() and the recount send.
        QSignalSpy changed(&raised, &QAbstractItemModel::dataChanged);
        raised.setProtectionLevel(level);
        QCOMPARE(raised.protectionLevel(), level);
        QStringList expected = counts;
        // The last entry is the Inbox. For level 5, for instance, the raised model still shows its
        // 1 from level 0, where a model built at 5 shows 2.
        expected.last() = QStringLiteral("1");
        QCOMPARE(countsOf(raised), expected);
        // The first four are all but the Inbox. From level 3 on each of their counts differs from
        // the one at level 0, so each count cell has to be reported as changed.
        for (const QString &uid : uids.mid(0, 4)) {
            if (level >= 3)
                QVERIFY2(changeCovers(changed, raised.indexForUID(uid).siblingAtColumn(ProjectColumn::Count)),
                         qPrintable(uid));
        }
        // Setting the level the model already has must not make the views repaint.
        if (level == 0)
            QCOMPARE(changed.count(), 0);
        // The recount of a single row uses the level set before, so the Inbox now catches up with
        // the others.
        raised.recountItemsForIndex(raised.indexForUID(QStringLiteral("GLOBAL INBOX")));
        QCOMPARE(countsOf(raised), counts);
    }

    void recountsFollowItemChanges()
    {
        QVERIFY(fillCounts());
        TestedProjectModel model;
        QVERIFY(item(QStringLiteral("new"), QStringLiteral("SP")));
        QVERIFY(link(QStringLiteral("new"), QStringLiteral("SC")));
        // Storing an item does not touch the model; SP keeps its old count until it is asked to
        // recount.
        QCOMPARE(countOf(model, "SP"), QStringLiteral("1"));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Recounts the project rows only. SC gets its new link with the recount of the contexts
        // further down.
        model.recountItemsForAllProjects();
        QCOMPARE(countOf(model, "SP"), QStringLiteral("2"));
        QCOMPARE(countOf(model, "SC"), QStringLiteral("0"));
        QVERIFY(changeCovers(changed, model.indexForUID("SP").siblingAtColumn(ProjectColumn::Count)));
        model.recountItemsForAllContexts();
        QCOMPARE(countOf(model, "SC"), QStringLiteral("1"));
        QVERIFY(changeCovers(changed, model.indexForUID("SC").siblingAtColumn(ProjectColumn::Count)));

        // One row: a context counts its links, anything else counts as a project.
        QVERIFY(link(QStringLiteral("new"), QStringLiteral("C")));
        // The recount of all contexts may have reported C already. Without this the checks below
        // could pass on an old signal.
        changed.clear();
        const QModelIndex ctx = model.indexForUID(QStringLiteral("C"));
        model.recountItemsForIndex(ctx);
        // i1, i9 and the new item: i9 is linked twice and counts once, i3 and i4 need a higher
        // level, i6 is completed and i7 deleted.
        QCOMPARE(countOf(model, "C"), QStringLiteral("3"));
        QVERIFY(changeCovers(changed, ctx.siblingAtColumn(ProjectColumn::Count)));
        // ctx is the cell in column 0, so the change has to be reported for the name as well as
        // for the count.
        QVERIFY(changeCovers(changed, ctx));
        const QModelIndex flagged = model.indexForUID(QStringLiteral("INTERNAL REVIEW FLAGGED"));
        QCOMPARE(countOf(model, "INTERNAL REVIEW FLAGGED"), QStringLiteral("-1"));
        // Counted as a project, this row finds no item filed under its uid, and so its -1 turns
        // into 0.
        model.recountItemsForIndex(flagged);
        QCOMPARE(countOf(model, "INTERNAL REVIEW FLAGGED"), QStringLiteral("0"));
    }

    // The whole recount after queued writes: on an SQLite file read on the
    // thread pool and shown once back, on a server at once; the same
    // counts either way.
    void backgroundRecountShowsTheCounts()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY(fillCounts());
        TestedProjectModel model(3);
        const QStringList uids = { "P", "SP", "C", "SC", "GLOBAL INBOX" };
        const auto counts = [&] {
            QStringList out;
            for (const QString &uid : uids)
                out << countOf(model, uid);
            return out;
        };
        QCOMPARE(counts(), QStringList({ "6", "2", "3", "1", "1" }));
        // new adds one to SP and, by its link, one to SC. new2 needs level 3, which this model
        // has, and adds one to the Inbox and, although linked twice, only one to C.
        QVERIFY(item(QStringLiteral("new"), QStringLiteral("SP")) && link(QStringLiteral("new"), QStringLiteral("SC"))
                && item(QStringLiteral("new2"), QStringLiteral("GLOBAL INBOX"), { { QStringLiteral("protectionlevel"), 3 } })
                && link(QStringLiteral("new2"), QStringLiteral("C")) && link(QStringLiteral("new2"), QStringLiteral("C")));
        QSignalSpy read(&model, &ProjectModel::backgroundCountsRead);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // On SQLite this only starts the reading. The old counts are still shown when it returns,
        // and the new ones appear while QTRY_COMPARE lets the event loop run.
        model.recountAllItemsInBackground();
        if (backend == TestDatabase::SQLite) {
            QCOMPARE(counts(), QStringList({ "6", "2", "3", "1", "1" }));
            QTRY_COMPARE(read.count(), 1);
            // The signal's argument tells whether the counts read were put into the rows;
            // backgroundRecountKeepsToItsDatabase() covers the case of false.
            QCOMPARE(read.at(0).at(0).toBool(), true);
        } else {
            QCOMPARE(read.count(), 0);
        }
        QCOMPARE(counts(), QStringList({ "6", "3", "4", "2", "2" }));
        // P is not in this list because its count stays at 6.
        for (const char *uid : { "SP", "C", "SC", "GLOBAL INBOX" })
            QVERIFY2(changeCovers(changed, model.indexForUID(uid).siblingAtColumn(ProjectColumn::Count)),
                     qPrintable(uid));
    }

    // A database just opened: the tree shows at level 0 before any count,
    // and every row's count, the Inbox's too, comes from the thread pool on
    // an SQLite file (on a file made before the open items' index by
    // project the Inbox's count read every item); a server counts them at
    // once.
    void laterCountsTheInboxWithTheRest()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY(fillCounts());
        const QStringList uids = { "P", "SP", "C", "SC", "GLOBAL INBOX" };
        // The log and the trace have to be in place before the model is built, or the statements
        // of its constructor would go unseen.
        LogCapture log;
        StatementTrace trace;
        ProjectModel model(master(), ProjectModel::Counts::Later);
        // This test builds a plain ProjectModel for its second argument, so it attaches the model
        // tester itself. That also checks the signals sent when the counts arrive.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy read(&model, &ProjectModel::backgroundCountsRead);
        const auto counts = [&] {
            QStringList out;
            for (const QString &uid : uids)
                out << countOf(model, uid);
            return out;
        };
        if (backend == TestDatabase::SQLite) {
            // Before the pool has answered, the count texts are empty, the Inbox's too, and not 0
            // or -1.
            QCOMPARE(counts(), QStringList(uids.size(), QString()));
            // Looks only at statements run on the test's own thread. Those with "count(" must all
            // come from the pool, or opening a large file would hold up the window.
            const QStringList counted = log.linesOn(QThread::currentThread()).filter(QStringLiteral("count("));
            QVERIFY2(counted.isEmpty(), qPrintable(counted.join(QLatin1Char('\n'))));
            QTRY_COMPARE(read.count(), 1);
            QCOMPARE(read.at(0).at(0).toBool(), true);
        } else {
            QCOMPARE(read.count(), 0);
        }
        // The same counts as in the row for level 0 of countsHonourTheLevel_data().
        QCOMPARE(counts(), QStringList({ "5", "1", "2", "0", "1" }));
    }

    // Counts read on the thread pool for one file are not shown once
    // another database is open: they would be the old file's. Counts taken
    // on the window's thread meanwhile are newer: the older ones are not
    // shown over them, and the rows are counted again.
    void backgroundRecountKeepsToItsDatabase()
    {
        QFETCH_GLOBAL(int, backend);
        if (backend != TestDatabase::SQLite)
            QSKIP("a server is counted at once");
        QVERIFY(fillCounts());
        auto model = std::make_unique<TestedProjectModel>();
        QCOMPARE(countOf(*model, "GLOBAL INBOX"), QStringLiteral("1"));
        // Two items are now open in the Inbox at level 0, n1 and this one, but the row still shows
        // 1.
        QVERIFY(item(QStringLiteral("new"), QStringLiteral("GLOBAL INBOX")));
        QSignalSpy read(model.get(), &ProjectModel::backgroundCountsRead);

        // Asked for, then the window's own recount of a row before it is back.
        model->recountAllItemsInBackground();
        QVERIFY(item(QStringLiteral("newer"), QStringLiteral("GLOBAL INBOX")));
        // Counts at once on this thread and finds n1, new and newer, which makes 3. The result
        // still on its way from the pool is older than that.
        model->recountItemsForIndex(model->indexForUID(QStringLiteral("GLOBAL INBOX")));
        QCOMPARE(countOf(*model, "GLOBAL INBOX"), QStringLiteral("3"));
        // Two signals from one request: the first with false, for the result that was overtaken,
        // the second with true, for the new count that the model starts by itself.
        QTRY_COMPARE(read.count(), 2);
        QCOMPARE(read.at(0).at(0).toBool(), false);
        QCOMPARE(read.at(1).at(0).toBool(), true);
        QCOMPARE(countOf(*model, "GLOBAL INBOX"), QStringLiteral("3"));

        // Asked for on this file, back after another one was opened.
        QVERIFY(item(QStringLiteral("newest"), QStringLiteral("GLOBAL INBOX")));
        model->recountAllItemsInBackground();
        // The event loop has not run since the request, so its answer is taken in only when this
        // other database is open.
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QTRY_COMPARE(read.count(), 3);
        QCOMPARE(read.at(2).at(0).toBool(), false);
        // Neither the 4 items of the old file nor the count of the new, empty one: the row is left
        // as it was.
        QCOMPARE(countOf(*model, "GLOBAL INBOX"), QStringLiteral("3"));
    }

    // A model that goes frees its rows on the program's pool for frees,
    // never on Qt's (which the window waits for as it paints): a switch of
    // the database lets go of the sidebar of a large file.
    void rowsAreFreedOffTheWindowsThread()
    {
        QVERIFY(fillTree());
        auto model = std::make_unique<TestedProjectModel>();
        // The cast holds because a1 is a project, whose index points at a ProjectTreeItem.
        auto *row = static_cast<ProjectTreeItem *>(model->indexForUID(QStringLiteral("a1")).internalPointer());
        QVERIFY(row);
        // The temporary value is gone after this statement, so the row holds the last copy of the
        // marker. When the marker's deleter runs, the row's values are being released.
        QVERIFY(row->setData(ProjectColumn::Category, freedOnMarker()));
        model.reset();
        // The model is gone when reset() returns, but its rows may be freed later on another
        // thread, so the test has to wait for the marker.
        QTRY_VERIFY(g_freedOn.load());
        QVERIFY(BackgroundPools::pool(BackgroundPools::Frees)->contains(g_freedOn.load()));
    }

    void reloadTellsTheViews()
    {
        QVERIFY(fillTree());
        TestedProjectModel model;
        // Persistent indexes are kept up to date by the model's signals. The one on a1 has to turn
        // invalid when its row is removed, and the one on the contexts has to survive a reload of
        // the projects.
        const QPersistentModelIndex oldRow = model.indexForUID(QStringLiteral("a1"));
        const QPersistentModelIndex contexts = model.indexForUID(QStringLiteral("INTERNAL CONTEXTS"));
        QVERIFY(oldRow.isValid());
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reloaded(&model, &ProjectModel::projectListDidReload);

        QVERIFY(project(QStringLiteral("zz"), QStringLiteral("Zulu")));
        model.reloadProjects();
        const QModelIndex projects = model.indexForUID(QStringLiteral("INTERNAL PROJECTS"));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toModelIndex(), projects);
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        // The five top rows b, f, c, a and e, numbered 0 to 4. Nested rows go with their parents
        // and get no signal of their own.
        QCOMPARE(removed.at(0).at(2).toInt(), 4);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(0).toModelIndex(), projects);
        // Six top rows now, 0 to 5. Zulu has no colorder, so it stands after Foxtrot and before
        // Charlie.
        QCOMPARE(inserted.at(0).at(2).toInt(), 5);
        QCOMPARE(reloaded.count(), 1);
        QVERIFY(!oldRow.isValid());
        QVERIFY(contexts.isValid());
        QCOMPARE(column(model, ProjectColumn::Uid, projects),
                 QStringList({ "b", "f", "zz", "c", "a", "a2", "a1", "a11", "e" }));

        // A section that was and stays empty reloads without row notices.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("update tlcontexts set deleted_flag=1")));
        // This reload still removes the rows shown so far, and so its signals are cleared before
        // the one that is checked.
        model.reloadContexts();
        QCOMPARE(model.rowCount(contexts), 0);
        removed.clear();
        inserted.clear();
        model.reloadContexts();
        QCOMPARE(removed.count() + inserted.count(), 0);
        // One reload of the projects and two of the contexts: projectListDidReload is sent even
        // when the section was empty and stays so.
        QCOMPARE(reloaded.count(), 3);
    }

    void reloadCountsAtTheCurrentLevel()
    {
        QVERIFY(fillCounts());
        TestedProjectModel model;
        // Set after the model was built at 0, so a reload that used the first level would count
        // wrongly.
        model.setProtectionLevel(3);
        QVERIFY(context(QStringLiteral("C2"), QStringLiteral("Another")));
        QVERIFY(link(QStringLiteral("i3"), QStringLiteral("C2")));
        model.reloadContexts();
        // i3 needs level 3. At level 0 this would be 0, and C below would show 2 for i1 and i9
        // instead of 3.
        QCOMPARE(countOf(model, "C2"), QStringLiteral("1"));
        QCOMPARE(countOf(model, "C"), QStringLiteral("3"));
    }

    void decoration_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("path"); // empty: a null pixmap
        for (const Decoration &d : decorations())
            QTest::newRow(d.tag) << d.uid << d.path;
    }
    void decoration()
    {
        QFETCH(QString, uid);
        QFETCH(QString, path);
        // Values for the two columns that choose a project's icon: category 1 gives the folder and
        // 2 the meeting, 0 or none the plain project; flagged 1 picks the flagged form of each.
        const auto kind = [](int category, int flagged) {
            return QList<QPair<QString, QVariant>> { { QStringLiteral("category"), category },
                                                     { QStringLiteral("flagged"), flagged } };
        };
        QVERIFY(context(QStringLiteral("x"), QStringLiteral("Ctx")));
        QVERIFY(project(QStringLiteral("p"), QStringLiteral("p")));
        QVERIFY(project(QStringLiteral("pf"), QStringLiteral("pf"), null(), kind(0, 1)));
        QVERIFY(project(QStringLiteral("f"), QStringLiteral("f"), null(), kind(1, 0)));
        QVERIFY(project(QStringLiteral("ff"), QStringLiteral("ff"), null(), kind(1, 1)));
        QVERIFY(project(QStringLiteral("m"), QStringLiteral("m"), null(), kind(2, 0)));
        QVERIFY(project(QStringLiteral("mf"), QStringLiteral("mf"), null(), kind(2, 1)));
        TestedProjectModel model;

        const QModelIndex row = model.indexForUID(uid);
        QVERIFY(row.isValid());
        // The icon does not depend on the column; the first and one further right stand for the
        // rest.
        for (int c : { 0, 5 }) {
            const QVariant decoration = row.siblingAtColumn(c).data(Qt::DecorationRole);
            // A section row answers with a null pixmap, not with an invalid value, so the type is
            // checked before the content.
            if (path.isEmpty()) {
                QCOMPARE(decoration.typeId(), QMetaType::QPixmap);
                QVERIFY(decoration.value<QPixmap>().isNull());
                continue;
            }
            // Checked first, so that a wrong path shows up as such and not as a difference between
            // images.
            QVERIFY(QFile::exists(path));
            QCOMPARE(decoration.typeId(), QMetaType::QIcon);
            // The icon goes through premultiplied pixels on its way out.
            const QImage shown = decoration.value<QIcon>().pixmap(22, 22).toImage();
            QVERIFY_IMAGE_NEAR(shown, QImage(path));
            // Every other icon of the tree differs from it beyond the tolerance.
            for (const Decoration &other : decorations())
                if (!other.path.isEmpty() && other.path != path)
                    QVERIFY2(!ImageCompare::compare(shown, QImage(other.path)).matches, other.tag);
        }
        // Made once and handed out again.
        if (!path.isEmpty())
            QCOMPARE(row.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
                     row.data(Qt::DecorationRole).value<QIcon>().cacheKey());
    }

    void fontsColoursAndSizes()
    {
        TestedProjectModel model;
        // The section row FOCUS and its first child, the Inbox, stand for the two looks: sections
        // in heavy dark grey, other rows in normal black.
        const QModelIndex header = model.index(0, 0);
        const QModelIndex inbox = model.index(0, 0, header);
        const QFont headerFont = header.data(Qt::FontRole).value<QFont>();
        const QFont rowFont = inbox.data(Qt::FontRole).value<QFont>();
        QCOMPARE(headerFont.family(), QStringLiteral("Arial"));
        QCOMPARE(headerFont.pointSizeF(), 9.0);
        QCOMPARE(headerFont.weight(), QFont::Black);
        QVERIFY(!headerFont.italic());
        QCOMPARE(rowFont.family(), QStringLiteral("Arial"));
        QCOMPARE(rowFont.pointSizeF(), 9.0);
        QCOMPARE(rowFont.weight(), QFont::Normal);
        QCOMPARE(header.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGray));
        QCOMPARE(inbox.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        // A width of -1 leaves the width open. Only the height is asked for, and a section is
        // taller than a row.
        QCOMPARE(header.data(Qt::SizeHintRole).toSize(), QSize(-1, 26));
        QCOMPARE(inbox.data(Qt::SizeHintRole).toSize(), QSize(-1, 20));
        QVERIFY(!inbox.data(Qt::ToolTipRole).isValid());
        QVERIFY(!QModelIndex().data().isValid());
    }

    void modelInterface()
    {
        QVERIFY(fillTree());
        TestedProjectModel model;
        const QModelIndex contexts = model.indexForUID(QStringLiteral("INTERNAL CONTEXTS"));
        // The top level is FOCUS, PROJECTS, CONTEXTS and ARCHIVE, numbered 0 to 3.
        QCOMPARE(contexts.row(), 2);
        QCOMPARE(contexts.column(), 0);
        QVERIFY(!contexts.parent().isValid());
        QCOMPARE(model.indexForUID(QStringLiteral("INTERNAL FOCUS")).row(), 0);
        QVERIFY(!model.indexForUID(QStringLiteral("no such uid")).isValid());
        const QModelIndex deep = model.indexForUID(QStringLiteral("a11"));
        QCOMPARE(deep.parent().siblingAtColumn(ProjectColumn::Uid).data().toString(), QStringLiteral("a1"));
        QCOMPARE(deep.parent().parent().siblingAtColumn(ProjectColumn::Uid).data().toString(), QStringLiteral("a"));

        // Home, Work, Garden and Zed. Desk and Drawer lie deeper and are not counted here.
        QCOMPARE(model.rowCount(contexts), 4);
        // Children hang on column 0 only, as Qt's item models do by convention; the same row asked
        // through another column has none.
        QCOMPARE(model.rowCount(contexts.siblingAtColumn(1)), 0);
        QCOMPARE(model.columnCount(), 10);
        // The first row and the first column past the end give an invalid index.
        QVERIFY(!model.index(4, 0).isValid());
        QVERIFY(!model.index(0, 10).isValid());
        QCOMPARE(model.flags(deep), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        QCOMPARE(model.flags(model.index(0, 3)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
        QCOMPARE(deep.data(Qt::EditRole), deep.data(Qt::DisplayRole));
    }

    void fieldNames()
    {
        // The position in the list is the column number, and both directions of the mapping are
        // checked against it.
        const QStringList names = { "name", "type", "uid", "COUNT", "category", "flagged",
                                    "status", "runstatus", "task_priority", "task_type" };
        for (int c = 0; c < names.size(); ++c) {
            QCOMPARE(ProjectModel::fieldNameForColumn(c), names.at(c));
            QCOMPARE(ProjectModel::columnForFieldName(names.at(c)), c);
        }
        // Numbers just outside 0 to 9 give an empty name.
        QCOMPARE(ProjectModel::fieldNameForColumn(10), QString());
        QCOMPARE(ProjectModel::fieldNameForColumn(-1), QString());
        // The lookup minds the case: the column's name is COUNT. "subject" is a field of
        // tlcontexts and not a column name either.
        QCOMPARE(ProjectModel::columnForFieldName(QStringLiteral("count")), -1);
        QCOMPARE(ProjectModel::columnForFieldName(QStringLiteral("subject")), -1);
    }
};

// As the class with Q_OBJECT stands in this source file, moc's output is included right after it.
TESSALY_TEST_MAIN(TestProjectModel)
#include "tst_projectmodel.moc"
