/*
 * Drives the ways ActionModel adds items (beside a row, under a row, into a project without
 * showing it, and as a copy of a template) and checks what they leave behind in the database and
 * in the tree. Before a test function or data row runs, a fresh database is opened and filled, the
 * clock is pinned and a model of project P is loaded, in that order. The tests then call the
 * model, read the stored columns, context links, attachments and sync log back with SQL, and
 * compare the tree text and the signals a view would have received. Failing and empty requests
 * must leave database and tree as they were.
 */
#include "ActionModel.h"
#include "BWDBHelper.h"
#include "Clock.h"
#include "ItemFixture.h"
#include "ProjectFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QSignalSpy>

namespace {

// The text that stands for a database NULL in expected values. It keeps a NULL parent or date
// apart from an empty string, which the tests treat as a different result.
const QString kNull = QStringLiteral("<null>");
// The moment the clock is pinned to. It is given in UTC, so the stored text with offset +0000 is
// the same in any time zone, and its five seconds show whether seconds survive storing.
const QDateTime kNow(QDate(2024, 3, 13), QTime(10, 0, 5), Qt::UTC);
const QString kNowStored = QStringLiteral("2024-03-13 10:00:05 +0000");
// Already in stored form: the tests hand this text to the model and expect the same characters
// back from the review_dt column.
const QString kReview = QStringLiteral("2024-03-20 08:00:00 +0000");

// Project P (kind 2, priority 3, level 1) with default contexts K1 plain, K2
// responsible, K1 again as accountable and K3 with a null type; project Q
// whose priority has two characters. Items x (with the subtask x1) and y
// in P; tpl, a subtask of y, with every field set and linked to K1 plain,
// K2 responsible and consulted, K4 informed and K3 with the letter "X".
bool buildFixture()
{
    using ProjectFixture::insert;
    // The results are chained with &&, so after a first failure no further insert is tried and the
    // function returns false, which stops the test in init().
    bool ok = ProjectFixture::project(QStringLiteral("P"), QStringLiteral("Proj"), ProjectFixture::null(),
                                      { { "task_type", 2 }, { "task_priority", 3 }, { "protectionlevel", 1 } })
        && ProjectFixture::project(QStringLiteral("Q"), QStringLiteral("Que"), ProjectFixture::null(),
                                   { { "task_priority", 10 } });
    // The subject is built from the uid, "subject K1" for K1; newRowsAnswerThePainter() expects
    // these texts in the context tokens.
    for (const char *context : { "K1", "K2", "K3", "K4" })
        ok = ok && ItemFixture::context(QString::fromLatin1(context), QStringLiteral("subject ") + context);
    // The order matters. A new item in P must get K1 plain, K2 as R and K3 with an empty type: the
    // second K1 entry is dropped because the context is already linked, and the null type of K3
    // becomes empty text.
    const struct
    {
        const char *context;
        QVariant type;
    } defaults[] = { { "K1", "" }, { "K2", "R" }, { "K1", "A" }, { "K3", ProjectFixture::null() } };
    // Numbers the rows pc0 to pc3. The context uid could not serve as a row uid, since K1 occurs
    // twice.
    int n = 0;
    for (const auto &d : defaults)
        ok = ok
            && insert(QStringLiteral("tlprojectcontext"), { { "uid", QStringLiteral("pc%1").arg(n++) },
                                                            { "projectuid", "P" },
                                                            { "contextuid", d.context },
                                                            { "type", d.type } });
    // tpl has y as its parent but Q as its project, and no expected tree of P contains it. Its
    // progress of 50 and its creation date in January differ from what a copy must get, so a copy
    // that took them over would be noticed.
    ok = ok && ItemFixture::item("x", { { "tlprojects_uid", "P" }, { "name", "x" } })
        && ItemFixture::item("x1", { { "tlprojects_uid", "P" }, { "name", "x1" }, { "super_uid", "x" } })
        && ItemFixture::item("y", { { "tlprojects_uid", "P" }, { "name", "y" } })
        && ItemFixture::item("tpl", { { "tlprojects_uid", "Q" },
                                      { "name", "Tem'plate" },
                                      { "type", "t" },
                                      { "priority", 2 },
                                      { "start_dt", "2024-03-01 09:00:00 +0000" },
                                      { "end_dt", "2024-03-02 09:00:00 +0000" },
                                      { "completed_dt", "2024-03-03 09:00:00 +0000" },
                                      { "flagged", 1 },
                                      { "category", 4 },
                                      { "task_type", 1 },
                                      { "task_owner", "me" },
                                      { "delegatedto", "you" },
                                      { "informonprogress", "them" },
                                      { "comment", "a 'comment'" },
                                      { "review_dt", "2024-03-04 09:00:00 +0000" },
                                      { "consulted", "us" },
                                      { "location", "here" },
                                      { "url", "https://example.org" },
                                      { "deleted_flag", 0 },
                                      { "repeat", "d01" },
                                      { "duration", "0:1:30" },
                                      { "super_uid", "y" },
                                      { "protectionlevel", 2 },
                                      { "progresspercent", 50 },
                                      { "created_dt", "2024-01-01 00:00:00 +0000" } });
    // K2 comes as R before C, and the copy is expected to keep the first of the two. The letter is
    // part of the link's uid, giving "tpl>K2R" and "tpl>K2C", because the context alone would give
    // both links one uid.
    const struct
    {
        const char *context;
        const char *type;
    } links[] = { { "K1", "" }, { "K2", "R" }, { "K2", "C" }, { "K4", "I" }, { "K3", "X" } };
    for (const auto &l : links)
        ok = ok
            && insert(QStringLiteral("tlitemcontext"), { { "uid", QStringLiteral("tpl>%1%2").arg(l.context, l.type) },
                                                         { "itemuid", "tpl" },
                                                         { "contextuid", l.context },
                                                         { "type", l.type } });
    return ok;
}

// The links of an item as "context:type" in written order.
QStringList linksOf(const QString &itemUid)
{
    // Without coalesce a NULL type would turn the whole joined text into NULL; with it such a link
    // reads "K3:<null>" and differs from "K3:" for an empty type. Ordering by id gives the order
    // of insertion.
    return TestDatabase::column(QStringLiteral("select contextuid || ':' || coalesce(type, '<null>') from tlitemcontext "
                                               "where itemuid=? order by id"),
                                { itemUid });
}

// The uids come in the same order as the entries of linksOf(), so the two lists can be matched by
// position.
QStringList linkUidsOf(const QString &itemUid)
{
    return TestDatabase::column(QStringLiteral("select uid from tlitemcontext where itemuid=? order by id"), { itemUid });
}

// The copied columns of a stored item, in the item select's order.
QStringList copiedValues(const QString &uid)
{
    // Columns that a copy does not share with its template (uid, created_dt, progresspercent) are
    // left out, so two items can be compared as whole lists. appendToCollection() takes the first
    // four entries by position: name, type, project and priority. Keep these in front when adding
    // a column.
    QStringList out;
    for (const char *field : { "name", "type", "tlprojects_uid", "priority", "start_dt", "end_dt", "completed_dt",
                               "flagged", "category", "task_type", "task_owner", "delegatedto", "informonprogress",
                               "comment", "review_dt", "consulted", "location", "url", "deleted_flag", "repeat",
                               "duration", "super_uid", "protectionlevel" })
        out << ItemFixture::stored(uid, QString::fromLatin1(field));
    return out;
}

// Records what a view attached to the model would be told. A spy counts from its construction on,
// so the tests create this after the model is in place and just before the call they examine.
struct InsertSpies
{
    explicit InsertSpies(QAbstractItemModel *m)
        : inserted(m, &QAbstractItemModel::rowsInserted), about(m, &QAbstractItemModel::layoutAboutToBeChanged),
          layout(m, &QAbstractItemModel::layoutChanged), data(m, &QAbstractItemModel::dataChanged)
    {
    }
    // Adding the four counts lets a test state in one comparison that no view was told anything:
    // the sum is 0 just when each count is 0.
    int total() const { return int(inserted.count() + about.count() + layout.count() + data.count()); }
    QSignalSpy inserted, about, layout, data;
};

} // namespace

// Each data row starts from its own database and its own model, so a test may write freely without
// affecting the next one.
class TestActionModelCreation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows added here are global data: Qt Test runs the test functions once for each backend,
    // and init() fetches which one is meant.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    // The steps build on one another: the fixture needs the open database, and the model needs the
    // stored items and the pinned clock. Items inserted directly afterwards are not in this model,
    // which is why appendChild() builds a new one after adding a link.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(buildFixture());
        Clock::pin(kNow);
        m_model = std::make_unique<ItemFixture::TestedActionModel>(QStringLiteral("P"));
    }
    // The model is destroyed here, before the next init() opens another database, and the clock
    // runs normally again between tests.
    void cleanup()
    {
        m_model.reset();
        Clock::unpin();
    }

    // Each row gives the arguments of one call and the result. An empty besideUid stands for an
    // invalid index, kind -1 asks for the project's own kind, and an empty project means the
    // project of the list.
    void appendSibling_data()
    {
        QTest::addColumn<QString>("besideUid");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("review");
        QTest::addColumn<QString>("project");
        QTest::addColumn<bool>("addToTree");
        // Expected: project, super_uid, kind, priority, level and links.
        QTest::addColumn<QStringList>("expected");
        // The uid is unknown until the item exists, so the expected tree holds the word NEW, which
        // the test replaces with the uid returned.
        QTest::addColumn<QString>("tree");
        // Three links from four defaults: K1 is linked once although P names it twice.
        const QStringList pLinks { "K1:", "K2:R", "K3:" };
        // The name contains quotes, a bracket and two dashes, all with a meaning in SQL, and must
        // be stored character for character. Kind -1 is stored as P's kind 2.
        QTest::newRow("no row, project of the list")
            << "" << -1 << "O'Neil's') --" << "" << "" << "" << true
            << (QStringList { "P", kNull, "2", "3", "1" } + pLinks) << "x(x1),y,NEW";
        // The new item shares the parent of x1, so x is stored as super_uid. Kind 0 is a real
        // choice here and must not be replaced by the project's 2.
        QTest::newRow("beside a subtask") << "x1" << 0 << "a" << "" << "" << "" << true
                                          << (QStringList { "P", "x", "0", "3", "1" } + pLinks) << "x(x1,NEW),y";
        // A sibling goes to the end of its level, not directly after the row it was created
        // beside: NEW follows y, although x was given.
        QTest::newRow("beside a top-level row") << "x" << 1 << "a" << "" << "" << "" << true
                                                << (QStringList { "P", kNull, "1", "3", "1" } + pLinks) << "x(x1),y,NEW";
        // Q's priority of 10 does not fit the single character expected, so 0 is stored; its
        // missing kind and level give 0 as well. Q has no default contexts, hence no links.
        QTest::newRow("two-character priority, null kind and level")
            << "" << -1 << "a" << "" << "" << "Q" << true << QStringList { "Q", kNull, "0", "0", "0" } << "x(x1),y,NEW";
        // A project uid without a stored project is kept as given. There is nothing to take
        // defaults from, so the numbers are 0 and no links are written.
        QTest::newRow("unknown project") << "" << -1 << "a" << "" << "" << "nobody" << true
                                         << QStringList { "nobody", kNull, "0", "0", "0" } << "x(x1),y,NEW";
        QTest::newRow("with a link and a review date")
            << "" << 2 << "a" << "https://example.org/it's" << kReview << "" << true
            << (QStringList { "P", kNull, "2", "3", "1" } + pLinks) << "x(x1),y,NEW";
        // With addToTree false the item is stored as a child of x like its sibling, but the tree
        // stays the same and the test expects no signals.
        QTest::newRow("not shown") << "x1" << -1 << "a" << "https://example.org" << "" << "" << false
                                   << (QStringList { "P", "x", "2", "3", "1" } + pLinks) << "x(x1),y";
    }
    // Makes one call and follows its result through the item row, its links, the sync log and the
    // attachments, then through the signals and the displayed row. The checks on the model are
    // left out for an item that is not to be shown.
    void appendSibling()
    {
        QFETCH(QString, besideUid);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, review);
        QFETCH(QString, project);
        QFETCH(bool, addToTree);
        QFETCH(QStringList, expected);
        QFETCH(QString, tree);
        const QModelIndex beside = besideUid.isEmpty() ? QModelIndex() : m_model->indexForUID(besideUid);
        // The index that receives the new row: the parent of the given row, or the invalid root
        // index for a top-level row and for no row at all.
        const QModelIndex receiving = beside.isValid() ? beside.parent() : QModelIndex();
        // The count before the call is also the expected row number of the new item. Beside x1 it
        // is 1, as x has one child; at the top it is 2, after x and y.
        const int rowsBefore = m_model->rowCount(receiving);
        InsertSpies spies(m_model.get());

        const QString uid = m_model->appendRowAsSibling(7, beside, kind, name, url, review, project, addToTree);
        QVERIFY(!uid.isEmpty());
        // replace() changes the string it is called on, so it works on a copy of the fetched
        // column.
        QCOMPARE(ItemFixture::treeText(*m_model), QString(tree).replace(QStringLiteral("NEW"), uid));
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("name")), name);
        const QStringList stored { ItemFixture::stored(uid, QStringLiteral("tlprojects_uid")),
                                   ItemFixture::stored(uid, QStringLiteral("super_uid")),
                                   ItemFixture::stored(uid, QStringLiteral("task_type")),
                                   ItemFixture::stored(uid, QStringLiteral("priority")),
                                   ItemFixture::stored(uid, QStringLiteral("protectionlevel")) };
        // Comparing the five values and the links as one list also catches a surplus link, a
        // missing one or a changed order.
        QCOMPARE(stored + linksOf(uid), expected);
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("created_dt")), kNowStored);
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("url")), url);
        // An empty review date is stored as NULL, while an empty url is stored as the empty text
        // it was given.
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("review_dt")), review.isEmpty() ? kNull : review);
        QCOMPARE(ItemFixture::syncLog(uid), QStringList { "INSERT tlitems" });
        // Each default link has a uid of its own and its own log row.
        const QStringList linkUids = linkUidsOf(uid);
        // A set drops duplicates, so equal sizes mean that no two links share a uid. For an item
        // without links both sizes are 0.
        QCOMPARE(QSet<QString>(linkUids.cbegin(), linkUids.cend()).size(), linkUids.size());
        for (const QString &link : linkUids)
            QCOMPARE(ItemFixture::syncLog(link), QStringList { "INSERT tlitemcontext" });
        // A link given on creation is stored twice, in the item's url column and as a row in
        // tlattachments. Without one there must be no attachment row.
        const QStringList attachments =
            TestDatabase::column(QStringLiteral("select link from tlattachments where itemuid=?"), { uid });
        QCOMPARE(attachments, url.isEmpty() ? QStringList() : QStringList { url });

        // There is no row in the model to look at, so the remaining checks would fail; what counts
        // is that the views heard nothing.
        if (!addToTree) {
            QCOMPARE(spies.total(), 0);
            return;
        }
        QCOMPARE(spies.inserted.count(), 1);
        // The arguments of rowsInserted are the parent, the first and the last new row. First and
        // last are equal because one row was added.
        QCOMPARE(spies.inserted.first().at(0).value<QModelIndex>(), receiving);
        QCOMPARE(spies.inserted.first().at(1).toInt(), rowsBefore);
        QCOMPARE(spies.inserted.first().at(2).toInt(), rowsBefore);
        const QModelIndex row = m_model->indexForUID(uid);
        // The model's own copy must agree with the database without a reload. The entries follow
        // another order than the expected column, so priority is taken from position 3 and kind
        // from position 2. A missing review date shows as empty text here, not as the null mark.
        const QStringList shown { row.siblingAtColumn(ItemColumn::Name).data().toString(),
                                  row.siblingAtColumn(ItemColumn::ProjectUid).data().toString(),
                                  row.siblingAtColumn(ItemColumn::Priority).data().toString(),
                                  row.siblingAtColumn(ItemColumn::TaskType).data().toString(),
                                  row.siblingAtColumn(ItemColumn::ReviewDt).data().toString(),
                                  row.siblingAtColumn(ItemColumn::ProtectionLevel).data().toString(),
                                  row.siblingAtColumn(ItemColumn::Comment).data().toString() };
        QCOMPARE(shown, (QStringList { name, expected.at(0), expected.at(3), expected.at(2), review, expected.at(4),
                                       "" }));
    }

    // The expected project is P throughout, also where the list is no project: the child belongs
    // to the project of its parent row.
    void appendChild_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("parentUid");
        QTest::addColumn<QString>("project");
        QTest::newRow("in its project") << "P" << 0 << "x" << "P";
        QTest::newRow("under a subtask") << "P" << 0 << "x1" << "P";
        QTest::newRow("no row: top level in the list") << "P" << 0 << "" << "P";
        // Filed under the list, the subtask would never show anywhere.
        QTest::newRow("from a review list") << "INTERNAL REVIEW EVERYTHING" << 0 << "y" << "P";
        QTest::newRow("from a context list") << "K1" << 1 << "y" << "P";
    }
    // Adds a child in different kinds of list. The method returns a bool rather than a uid, so the
    // test finds the new item as the last row below the parent and reads its uid from there.
    void appendChild()
    {
        QFETCH(QString, list);
        QFETCH(int, mode);
        QFETCH(QString, parentUid);
        QFETCH(QString, project);
        // Puts y into context K1, so that the list of that context contains the parent row. The
        // model is built afterwards because the one from init() was loaded without this link.
        QVERIFY(ItemFixture::link(QStringLiteral("y"), QStringLiteral("K1"), QString::fromLatin1("")));
        m_model = std::make_unique<ItemFixture::TestedActionModel>(list, mode);
        const QModelIndex parent = parentUid.isEmpty() ? QModelIndex() : m_model->indexForUID(parentUid);
        // Checks that the parent really is in this list. An invalid index would make the call add
        // a top-level row, and the case would test something else.
        QCOMPARE(parent.isValid(), !parentUid.isEmpty());
        const int rowsBefore = m_model->rowCount(parent);
        InsertSpies spies(m_model.get());

        QVERIFY(m_model->appendRowAsChild(3, parent));
        QCOMPARE(m_model->rowCount(parent), rowsBefore + 1);
        const QModelIndex row = m_model->index(rowsBefore, ItemColumn::Uid, parent);
        const QString uid = row.data().toString();
        QCOMPARE(row.siblingAtColumn(ItemColumn::Name).data().toString(), QStringLiteral("untitled"));
        QCOMPARE(spies.inserted.count(), 1);
        // The number of layout changes is left open, but each announcement must have its matching
        // completion, or a view would be left waiting.
        QCOMPARE(spies.layout.count(), spies.about.count());
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("name")), QStringLiteral("untitled"));
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("tlprojects_uid")), project);
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("super_uid")), parentUid.isEmpty() ? kNull : parentUid);
        // The caller passes no kind, priority or level, so these values can come just from P: 2, 3
        // and 1.
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("task_type")), QStringLiteral("2"));
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("priority")), QStringLiteral("3"));
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("protectionlevel")), QStringLiteral("1"));
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("created_dt")), kNowStored);
        QCOMPARE(ItemFixture::syncLog(uid), QStringList { "INSERT tlitems" });
        QCOMPARE(linksOf(uid), (QStringList { "K1:", "K2:R", "K3:" }));
    }

    // Stores an item in a named project without showing it, even though the model lists that very
    // project.
    void appendToCollection()
    {
        InsertSpies spies(m_model.get());
        const QString tree = ItemFixture::treeText(*m_model);
        const QString url = QStringLiteral("https://example.org/a'b");
        const QString uid = m_model->appendRowToCollection(QStringLiteral("P"), QStringLiteral("Tag 'quoted'"), url,
                                                           kReview);
        QVERIFY(!uid.isEmpty());
        // The type stays NULL, and the priority of 3 is P's default.
        QCOMPARE(copiedValues(uid).mid(0, 4), (QStringList { "Tag 'quoted'", kNull, "P", "3" }));
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("task_type")), QStringLiteral("2"));
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("protectionlevel")), QStringLiteral("1"));
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("super_uid")), kNull);
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("url")), url);
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("review_dt")), kReview);
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("created_dt")), kNowStored);
        QCOMPARE(ItemFixture::syncLog(uid), QStringList { "INSERT tlitems" });
        QCOMPARE(TestDatabase::column(QStringLiteral("select link from tlattachments where itemuid=?"), { uid }),
                 QStringList { url });
        QCOMPARE(linksOf(uid), (QStringList { "K1:", "K2:R", "K3:" }));
        // The tree and the views are left alone.
        QCOMPARE(ItemFixture::treeText(*m_model), tree);
        QCOMPARE(spies.total(), 0);

        // Project Q and null strings give the bare minimum: a NULL review date, priority 0 because
        // 10 has two characters, no attachment and no links.
        const QString plain =
            m_model->appendRowToCollection(QStringLiteral("Q"), QStringLiteral("t"), QString(), QString());
        QCOMPARE(ItemFixture::stored(plain, QStringLiteral("review_dt")), kNull);
        QCOMPARE(ItemFixture::stored(plain, QStringLiteral("priority")), QStringLiteral("0"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments"), QStringLiteral("itemuid=?"), { plain }), 0);
        QCOMPARE(linksOf(plain), QStringList());
    }

    void copyFromTemplate_data()
    {
        QTest::addColumn<QString>("besideUid");
        QTest::addColumn<QString>("tree");
        QTest::newRow("beside a top-level row") << "y" << "x(x1),y,NEW";
        // Shown under x; stored with the template's own parent.
        QTest::newRow("beside a subtask") << "x1" << "x(x1,NEW),y";
    }
    // Copies tpl beside a given row and compares the stored copy with the template column by
    // column.
    void copyFromTemplate()
    {
        QFETCH(QString, besideUid);
        QFETCH(QString, tree);
        InsertSpies spies(m_model.get());
        QVERIFY(m_model->appendRowAsSiblingUsingTemplate(0, m_model->indexForUID(besideUid), QStringLiteral("tpl")));
        // The call does not return the uid, so the copy is found by its creation time, which must
        // be the pinned moment. The size check proves that one item was written and that no
        // fixture item has that time.
        const QStringList uids =
            TestDatabase::column(QStringLiteral("select uid from tlitems where created_dt=?"), { kNowStored });
        QCOMPARE(uids.size(), 1);
        const QString uid = uids.first();
        QCOMPARE(ItemFixture::treeText(*m_model), QString(tree).replace(QStringLiteral("NEW"), uid));
        QCOMPARE(spies.inserted.count(), 1);

        // Every copied value as stored, a completed template gives a
        // completed copy; the progress takes the column's default.
        QCOMPARE(copiedValues(uid), copiedValues(QStringLiteral("tpl")));
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("progresspercent")), kNull);
        QCOMPARE(ItemFixture::syncLog(uid), QStringList { "INSERT tlitems" });
        // A context held in two roles is copied once, in the first role;
        // a letter that is no role is not copied.
        QCOMPARE(linksOf(uid), (QStringList { "K1:", "K2:R", "K4:I" }));
        // The three links left of the template's five must have uids of their own.
        const QStringList linkUids = linkUidsOf(uid);
        QCOMPARE(QSet<QString>(linkUids.cbegin(), linkUids.cend()).size(), 3);

        const QModelIndex row = m_model->indexForUID(uid);
        QCOMPARE(row.siblingAtColumn(ItemColumn::Name).data().toString(), QStringLiteral("Tem'plate"));
        QCOMPARE(row.siblingAtColumn(ItemColumn::Repeat).data().toString(), QStringLiteral("d01"));
        // The parent column shows y, the stored parent, even in the case where the row itself sits
        // under x. The position in the tree and this column may differ until the list is loaded
        // again.
        QCOMPARE(row.siblingAtColumn(ItemColumn::SuperUid).data().toString(), QStringLiteral("y"));
        QCOMPARE(row.siblingAtColumn(ItemColumn::ProgressPercent).data().toString(), QString());
    }

    // An empty template uid and one that names no item both make the call return false before
    // anything is written or signalled.
    void nothingToCopy()
    {
        const int items = TestDatabase::count(QStringLiteral("tlitems"));
        InsertSpies spies(m_model.get());
        QVERIFY(!m_model->appendRowAsSiblingUsingTemplate(0, QModelIndex(), QString()));
        QVERIFY(!m_model->appendRowAsSiblingUsingTemplate(0, QModelIndex(), QStringLiteral("nobody")));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), items);
        // The fixture's own inserts leave no rows in the sync log, so the expected number is 0 and
        // not a difference.
        QCOMPARE(ItemFixture::syncLogRows(), 0);
        QCOMPARE(spies.total(), 0);
    }

    // Lets the database refuse new items and tries the four ways of adding one. The refusal is set
    // up after the fixture is in place, since buildFixture() has to insert items itself.
    void failedInsertWritesNothing()
    {
        QVERIFY(ItemFixture::refuseInserts(QStringLiteral("tlitems")));
        const QString tree = ItemFixture::treeText(*m_model);
        InsertSpies spies(m_model.get());
        const QModelIndex x = m_model->indexForUID(QStringLiteral("x"));
        // Failure is reported in two ways: the methods that return a uid give a null or empty
        // string, the others give false.
        QCOMPARE(m_model->appendRowAsSibling(0, x, -1, QStringLiteral("a"), QStringLiteral("https://example.org"),
                                             QString(), QString(), true),
                 QString());
        QVERIFY(!m_model->appendRowAsChild(0, x));
        QCOMPARE(m_model->appendRowToCollection(QStringLiteral("P"), QStringLiteral("t"),
                                                QStringLiteral("https://example.org"), QString()),
                 QString());
        QVERIFY(!m_model->appendRowAsSiblingUsingTemplate(0, x, QStringLiteral("tpl")));
        QCOMPARE(ItemFixture::treeText(*m_model), tree);
        QCOMPARE(spies.total(), 0);
        QCOMPARE(ItemFixture::syncLogRows(), 0);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments")), 0);
        // Just the template's five links remain. Links written for an item that was refused would
        // belong to nothing.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext")), 5);
    }

    void newRowsAnswerThePainter()
    {
        // Rows added after the load are not in the cache: asked of the database.
        m_model->getContextTokenListForUID(QStringLiteral("x"));
        // The tokens of x are asked for first, so that the cache is filled before this row exists.
        // Otherwise the new row could be read along with the rest and the lookup for a later row
        // would go untested.
        const QString uid = m_model->appendRowAsSibling(0, QModelIndex(), -1, QStringLiteral("a"),
                                                        QStringLiteral("https://example.org"));
        // The token order is not the stored one: K2 with its role R comes before the plain links
        // K1 and K3. A token holds the context, the role and the subject.
        QCOMPARE(m_model->getContextTokenListForUID(uid),
                 (QList<QStringList> { { "K2", "R", "subject K2" }, { "K1", "", "subject K1" },
                                       { "K3", "", "subject K3" } }));
        QCOMPARE(m_model->getAttachmentCountForUID(uid), 1);
    }

private:
    // Owned by the test object, created in init() and released in cleanup(); appendChild()
    // replaces it with a model of another list.
    std::unique_ptr<ItemFixture::TestedActionModel> m_model;
};

TESSALY_TEST_MAIN(TestActionModelCreation)
#include "tst_actionmodelcreation.moc"
