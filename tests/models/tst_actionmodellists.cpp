/*
 * Checks which items ActionModel shows for a list, in what nesting and order, and that the
 * separate counting functions agree with the rows shown. One fixture holds items that differ in
 * dates, completion, deletion, protection, repetition and context, and the clock stands at
 * Wednesday 2024-03-13 10:00, so lists such as today or overdue have fixed results. Trees are
 * compared as text, with children in brackets after their parent. The tests that just read share
 * one filled database, while those that write get a fresh one. The last test compares
 * ItemRowReader's two-step reading with a single statement.
 */
#include "ActionModel.h"
#include "BWDBHelper.h"
#include "Clock.h"
#include "ItemColumn.h"
#include "ItemFixture.h"
#include "DBHandler.h"
#include "ItemRowReader.h"
#include "LocalDateTime.h"
#include "LogCapture.h"
#include "OpenItemCounts.h"
#include "ProjectColumn.h"
#include "ProjectFixture.h"
#include "ReusedDatabase.h"
#include "StatementTrace.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QAbstractItemModelTester>

using ItemFixture::at;

namespace {

const QString P1 = QStringLiteral("P1");
const QString P2 = QStringLiteral("P2");
const QString P3 = QStringLiteral("P3");
const QString C1 = QStringLiteral("C1");
const QString C2 = QStringLiteral("C2");
// List uids with a meaning of their own instead of a project's. These two are used in several
// tests: with no date range, the next steps list must give the same rows as the everything list.
const QString kEverything = QStringLiteral("INTERNAL REVIEW EVERYTHING");
const QString kNextSteps = QStringLiteral("INTERNAL REVIEW NEXT STEPS");

// The bounds of days are meant in local time, so the ranges and the pinned clock are built in the
// zone of the machine running the test.
QDateTime local(int year, int month, int day, int hour, int minute)
{
    return LocalDateTime::at(QDate(year, month, day), QTime(hour, minute));
}

// Projects P1-P3, contexts C1 and C2, and items of every kind of mark.
// Today is Wednesday 2024-03-13; the week runs from Sunday the 10th to
// Sunday the 17th.
bool buildFixture()
{
    using ItemFixture::item;
    // Takes the fields by value and adds the project to that copy, so the project uid can stand in
    // front of the long lists of fields below.
    const auto in = [](const QString &project, QVariantMap fields) {
        fields.insert(QStringLiteral("tlprojects_uid"), project);
        return fields;
    };
    bool ok = ItemFixture::project(P1, QStringLiteral("Alpha")) && ItemFixture::project(P2, QStringLiteral("Beta"))
        && ItemFixture::project(P3, QStringLiteral("Gamma"))
        && ItemFixture::context(C1, QStringLiteral("Home")) && ItemFixture::context(C2, QStringLiteral("Office"));
    // The marks are combined so that a wrong rule shows up: a-call is planned for 9:00, before the
    // pinned 10:00, yet belongs to today; a-blankdone has an empty completion text instead of
    // NULL; b-deleted is flagged and planned for today but deleted; b-reprev both repeats and has
    // a review date, b-repeat just repeats. The creation times run against the priorities, so that
    // the sort orders differ.
    ok = ok
        && item("a-call", in(P1, { { "name", "Call O'Brien" }, { "review_dt", at(3, 13, 9) }, { "priority", 2 },
                                   { "flagged", 1 }, { "task_type", 0 }, { "created_dt", at(3, 1, 12) } }))
        && item("a-sub1", in(P1, { { "super_uid", "a-call" }, { "name", "sub one" }, { "review_dt", at(3, 15, 12) },
                                   { "end_dt", at(3, 15, 18) }, { "priority", 1 }, { "task_type", 0 },
                                   { "created_dt", at(3, 2, 12) } }))
        && item("a-sub1x", in(P1, { { "super_uid", "a-sub1" }, { "name", "sub sub" }, { "priority", 2 },
                                    { "task_type", 0 }, { "created_dt", at(3, 3, 12) } }))
        && item("a-sub2", in(P1, { { "super_uid", "a-call" }, { "name", "sub deleted" }, { "deleted_flag", 1 },
                                   { "deleted_dt", at(3, 12, 8) }, { "priority", 2 }, { "created_dt", at(3, 4, 12) } }))
        && item("a-info", in(P1, { { "name", "buy milk" }, { "task_type", 1 }, { "review_dt", at(3, 14, 8) },
                                   { "end_dt", at(3, 18, 12) }, { "priority", 1 }, { "created_dt", at(3, 5, 12) } }))
        && item("a-done", in(P1, { { "name", "done thing" }, { "completed_dt", at(3, 12, 15) },
                                   { "review_dt", at(3, 12, 9) }, { "priority", 1 }, { "task_type", 0 },
                                   { "created_dt", at(3, 6, 12) } }))
        && item("a-secret", in(P1, { { "name", "secret plan" }, { "protectionlevel", 3 }, { "review_dt", at(3, 13, 11) },
                                     { "end_dt", at(3, 13, 18) }, { "priority", 1 }, { "created_dt", at(3, 7, 12) } }))
        && item("a-decide", in(P1, { { "name", "Decide venue" }, { "task_type", 2 }, { "end_dt", at(3, 20, 12) },
                                     { "priority", 3 }, { "created_dt", at(3, 8, 12) } }))
        && item("a-blankdone", in(P1, { { "name", "blank completion" }, { "completed_dt", "" }, { "priority", 0 },
                                        { "created_dt", at(3, 9, 12) } }))
        && item("b-overdue", in(P2, { { "name", "overdue thing" }, { "location", "Brien Street" },
                                      { "review_dt", at(3, 8, 10) }, { "end_dt", at(3, 9, 10) }, { "priority", 1 },
                                      { "created_dt", at(2, 20, 12) } }))
        && item("b-repeat", in(P2, { { "name", "water plants" }, { "repeat", "d01" }, { "start_dt", at(3, 1, 8) },
                                     { "priority", 1 }, { "created_dt", at(2, 21, 12) } }))
        && item("b-reprev", in(P2, { { "name", "standup" }, { "repeat", "d01" }, { "start_dt", at(3, 1, 9, 30) },
                                     { "review_dt", at(3, 13, 9, 30) }, { "priority", 1 },
                                     { "created_dt", at(2, 22, 12) } }))
        && item("b-repsecret", in(P2, { { "name", "secret repeat" }, { "repeat", "d01" }, { "start_dt", at(3, 1, 7) },
                                        { "protectionlevel", 5 }, { "task_type", 2 }, { "priority", 4 },
                                        { "created_dt", at(2, 23, 12) } }))
        && item("b-deleted", in(P2, { { "name", "gone" }, { "deleted_flag", 1 }, { "review_dt", at(3, 13, 10, 30) },
                                      { "flagged", 1 }, { "priority", 1 }, { "created_dt", at(2, 24, 12) } }))
        // A loop through a second row with the same uid, and an orphan.
        && item("c-top", in(P3, { { "name", "top" }, { "review_dt", at(3, 31, 10) }, { "priority", 1 } }))
        && item("c-loop", in(P3, { { "super_uid", "c-top" }, { "name", "loop" }, { "review_dt", at(4, 1, 10) },
                                   { "priority", 1 } }))
        && item("c-top", in(P3, { { "super_uid", "c-loop" }, { "name", "top again" }, { "review_dt", at(4, 2, 10) },
                                  { "priority", 1 } }))
        && item("c-orphan", in(P3, { { "super_uid", "no-such-item" }, { "name", "orphan" },
                                     { "review_dt", at(4, 3, 10) }, { "priority", 1 } }))
        && item("i-inbox", in(QStringLiteral("GLOBAL INBOX"),
                              { { "name", "inbox note" }, { "review_dt", at(3, 16, 10) }, { "end_dt", at(3, 22, 10) },
                                { "priority", 1 }, { "created_dt", at(3, 10, 12) } }))
        && item("t-secret", in(P2, { { "super_uid", "GLOBAL DELETED" }, { "name", "trashed secret" },
                                     { "protectionlevel", 4 }, { "priority", 0 } }));
    // Each context gets one plain link and one in role R, so a rule that looks at plain links
    // alone gives a different result from one that accepts any role.
    return ok && ItemFixture::link("a-call", C1, QString()) && ItemFixture::link("i-inbox", C1, QStringLiteral("R"))
        && ItemFixture::link("b-overdue", C2, QString()) && ItemFixture::link("a-decide", C2, QStringLiteral("R"));
}

// The constructor arguments of ActionModel after the database, in the same order. The defaults
// describe the usual view: open items of all kinds, nested, without search, range or filters, at
// level 0. A row in lists_data() therefore names just what it changes.
struct ListArgs
{
    QString listUID;
    int mode = 0;
    QString search;
    QDateTime from;
    QDateTime to;
    // Made up of bits: 1 takes task_type 0 or none, 2 takes task_type 1 and 4 takes task_type 2,
    // so 3 is the first two together and 7 is all three. The value 0 limits nothing either.
    int kind = 7;
    // With 1 the open items are shown; the tests pass 3 to get the completed ones as well.
    int completion = 1;
    // With 0 subtasks are nested under their parents; with 1 all items stand side by side.
    int structure = 0;
    QString projectFilter;
    QString contextFilter;
    int sortOrder = 0;
    // The highest protection level shown. At 3 a-secret with level 3 appears, while t-secret with
    // 4 and b-repsecret with 5 stay hidden.
    int level = 0;
};

} // namespace

// Lets Qt store the struct in a test column. The macro has to stand outside any namespace and
// after the complete definition of the type.
Q_DECLARE_METATYPE(ListArgs)

class TestActionModelLists : public QObject
{
    Q_OBJECT
    // The lists and their orders only read: their rows share one filled
    // database per backend.
    ReusedDatabase database;

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    // Set once for the whole run, since the fixture's dates are chosen around this moment. A test
    // that moves the clock has to put it back, as weekOnSunday() does.
    void initTestCase() { Clock::pin(local(2024, 3, 13, 10, 0)); }
    void cleanupTestCase() { Clock::unpin(); }
    // Decides by function name whether the shared database will do. A new test that writes must
    // not be added to the names below, because later rows would then see its changes.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        const QByteArray function = QTest::currentTestFunction();
        if (function == "lists" || function == "sortOrders") {
            // The builder is passed as a function, so the shared database can be filled when it
            // needs to be instead of before each row.
            QVERIFY2(database.prepare(backend, buildFixture), qPrintable(TestDatabase::lastError()));
            return;
        }
        // Announced before the fresh database is opened, so the next reading test does not rely on
        // contents that are being replaced, even if one of the following steps fails.
        database.markChanged();
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(buildFixture());
    }

    void lists_data();
    void lists();
    void anItemLinkedTwiceShowsOnce_data();
    void anItemLinkedTwiceShowsOnce();
    void sortOrders_data();
    void sortOrders();
    void weekOnSunday();
    void splitReadMatchesOneStatement_data();
    void splitReadMatchesOneStatement();
    void nextStepsCountsOfManyRangesAtOnce();
    void nextStepsCountsFollowEveryWrite();
};

// Each row is one list with its expected tree. The expected texts also fix the order: flagged
// first, then higher priority, then earlier review date, with undated items before dated ones of
// the same priority.
void TestActionModelLists::lists_data()
{
    QTest::addColumn<ListArgs>("args");
    QTest::addColumn<QString>("expected");
    // Whether the count of the list (open items, level 0, no filters) must
    // equal the rows shown.
    QTest::addColumn<bool>("countable");

    const auto list = [](const QString &uid) {
        ListArgs a;
        a.listUID = uid;
        return a;
    };
    // Changes a copy and returns it, so a base such as flat can serve several rows without one
    // row's change reaching the next. The auto parameter accepts any lambda.
    const auto with = [](ListArgs a, auto change) {
        change(a);
        return a;
    };
    // The last minute of the day is the end of the range; the fixture's times are whole minutes
    // well inside it.
    const QDateTime todayStart = local(2024, 3, 13, 0, 0), todayEnd = local(2024, 3, 13, 23, 59);
    // Thirteen rows. c-top occurs twice because two stored rows carry that uid. Completed, deleted
    // and protected items are missing, and so is a-blankdone: its empty completion text keeps it
    // out of this list, though its own project shows it.
    const QString everything = QStringLiteral(
        "a-call,a-decide,a-sub1x,b-repeat,b-overdue,b-reprev,a-info,a-sub1,i-inbox,c-top,c-loop,c-top,c-orphan");

    // The deleted a-sub2 and the protected a-secret are left out. The count compares top-level
    // rows, four here, and not the subtasks below a-call.
    QTest::newRow("project with subtasks") << list(P1) << "a-call(a-sub1(a-sub1x)),a-decide,a-info,a-blankdone" << true;
    // Six rows stand at the top now, while the count still finds the four without a parent, so the
    // two cannot be compared.
    QTest::newRow("project flat") << with(list(P1), [](ListArgs &a) { a.structure = 1; })
                                  << "a-call,a-decide,a-sub1x,a-info,a-sub1,a-blankdone" << false;
    // The orphan's parent names no stored item: it shows at the top too (the
    // count takes top-level rows by their stored parent only).
    QTest::newRow("project with a parent loop") << list(P3) << "c-top(c-loop(c-top)),c-orphan" << false;
    // Without nesting the loop has no effect: the four stored rows appear once each, in order of
    // their review dates.
    QTest::newRow("project with a parent loop, flat") << with(list(P3), [](ListArgs &a) { a.structure = 1; })
                                                      << "c-top,c-loop,c-top,c-orphan" << false;
    QTest::newRow("inbox") << list(QStringLiteral("GLOBAL INBOX")) << "i-inbox" << true;

    // b-repeat has an occurrence today but no review date, and this list goes by the review date.
    // The next steps list with today's range does include it.
    QTest::newRow("today") << list(QStringLiteral("INTERNAL REVIEW TODAY")) << "a-call,b-reprev" << true;
    // Level 5 lets a-secret in. It has the same priority as b-reprev and follows it because 11:00
    // is later than 9:30.
    QTest::newRow("today, level 5") << with(list(QStringLiteral("INTERNAL REVIEW TODAY")),
                                            [](ListArgs &a) { a.level = 5; })
                                    << "a-call,b-reprev,a-secret" << false;
    QTest::newRow("this week") << list(QStringLiteral("INTERNAL REVIEW THIS WEEK"))
                               << "a-call,b-reprev,a-info,a-sub1,i-inbox" << true;
    // Overdue means before today, not before now: a-call was planned for 9:00 and it is 10:00, but
    // it stays in the list of today.
    QTest::newRow("overdue") << list(QStringLiteral("INTERNAL REVIEW OVERDUE")) << "b-overdue" << true;
    // Items without a review date. The end date does not count, so a-decide is here although it is
    // due on the 20th.
    QTest::newRow("someday") << list(QStringLiteral("INTERNAL REVIEW SOMEDAY")) << "a-decide,a-sub1x,b-repeat" << true;
    QTest::newRow("flagged") << list(QStringLiteral("INTERNAL REVIEW FLAGGED")) << "a-call" << true;
    QTest::newRow("everything") << list(kEverything) << everything << true;
    // Completed items appear although the completion argument still asks for open ones, because
    // the list itself makes the choice. The empty completion text of a-blankdone counts as
    // completed here.
    QTest::newRow("completed") << list(QStringLiteral("GLOBAL COMPLETED")) << "a-done,a-blankdone" << false;
    QTest::newRow("trash") << list(QStringLiteral("GLOBAL DELETED")) << "b-deleted,a-sub2" << false;
    // t-secret has no deleted mark; it is in the trash because its parent is GLOBAL DELETED. Its
    // level of 4 hides it in the row above.
    QTest::newRow("trash, level 5") << with(list(QStringLiteral("GLOBAL DELETED")), [](ListArgs &a) { a.level = 5; })
                                    << "b-deleted,a-sub2,t-secret" << false;

    // The search ignores case, so "o'brien" finds "Call O'Brien", and the quote must reach the
    // database as part of the text.
    QTest::newRow("search with a quote") << with(list(QString()), [](ListArgs &a) { a.search = "o'brien"; })
                                         << "a-call" << true;
    // b-overdue matches through its location, "Brien Street", and not through its name.
    QTest::newRow("search in other fields") << with(list(QString()), [](ListArgs &a) { a.search = "brien"; })
                                            << "a-call,b-overdue" << true;
    // Matches are listed side by side although nesting is on. In a tree a-sub1x would be hidden
    // below a-sub1, and both below a-call, which does not match.
    QTest::newRow("search is flat") << with(list(P1), [](ListArgs &a) { a.search = "sub"; }) << "a-sub1x,a-sub1"
                                    << true;
    // Neither the trash nor the context mode limits the search: the open a-call is found just as
    // with no list at all.
    QTest::newRow("search beats list and mode")
        << with(list(QStringLiteral("GLOBAL DELETED")), [](ListArgs &a) { a.search = "O'Brien"; a.mode = 1; })
        << "a-call" << false;
    QTest::newRow("search, protected hidden") << with(list(QString()), [](ListArgs &a) { a.search = "secret"; })
                                              << "" << true;
    QTest::newRow("search, level 3") << with(list(QString()), [](ListArgs &a) { a.search = "secret"; a.level = 3; })
                                     << "a-secret" << false;
    // Ordered by priority: b-repsecret with 4, a-secret with 1 and t-secret with 0. The search
    // finds t-secret as well, although it is filed under GLOBAL DELETED.
    QTest::newRow("search, level 5") << with(list(QString()), [](ListArgs &a) { a.search = "secret"; a.level = 5; })
                                     << "b-repsecret,a-secret,t-secret" << false;

    const ListArgs flat = with(list(P1), [](ListArgs &a) { a.structure = 1; });
    QTest::newRow("kind 0") << with(flat, [](ListArgs &a) { a.kind = 0; })
                            << "a-call,a-decide,a-sub1x,a-info,a-sub1,a-blankdone" << false;
    // a-blankdone has no task_type at all and is counted with the items of type 0.
    QTest::newRow("kind 1") << with(flat, [](ListArgs &a) { a.kind = 1; }) << "a-call,a-sub1x,a-sub1,a-blankdone"
                            << false;
    QTest::newRow("kind 2") << with(flat, [](ListArgs &a) { a.kind = 2; }) << "a-info" << false;
    QTest::newRow("kind 4") << with(flat, [](ListArgs &a) { a.kind = 4; }) << "a-decide" << false;
    QTest::newRow("kind 3") << with(flat, [](ListArgs &a) { a.kind = 3; })
                            << "a-call,a-sub1x,a-info,a-sub1,a-blankdone" << false;
    QTest::newRow("kind 6") << with(flat, [](ListArgs &a) { a.kind = 6; }) << "a-decide,a-info" << false;
    QTest::newRow("kind 2, nested") << with(list(P1), [](ListArgs &a) { a.kind = 2; }) << "a-info" << false;

    QTest::newRow("context, any role") << with(list(C1), [](ListArgs &a) { a.mode = 1; }) << "a-call,i-inbox" << true;
    QTest::newRow("context 2") << with(list(C2), [](ListArgs &a) { a.mode = 1; }) << "a-decide,b-overdue" << true;
    // The same context as list and as filter narrows the result: i-inbox is linked in role R, and
    // the filter accepts plain links alone.
    QTest::newRow("context, filtered to plain links")
        << with(list(C1), [](ListArgs &a) { a.mode = 1; a.contextFilter = C1; }) << "a-call" << false;
    QTest::newRow("context filter") << with(list(kEverything), [](ListArgs &a) { a.contextFilter = C1; }) << "a-call"
                                    << false;
    // Here a link in any role counts: a-decide is left out although its link to C2 has the role R,
    // and a-call because of its plain link to C1.
    QTest::newRow("no context at all")
        << with(flat, [](ListArgs &a) { a.contextFilter = QStringLiteral("INTERNAL DISPLAY NONE"); })
        << "a-sub1x,a-info,a-sub1,a-blankdone" << false;
    QTest::newRow("project filter") << with(list(kEverything), [](ListArgs &a) { a.projectFilter = P2; })
                                    << "b-repeat,b-overdue,b-reprev" << false;
    // Six items of this week qualify at level 5, but five are expected. The order differs from the
    // other lists: a-sub1, due on the 15th, precedes a-info, due on the 18th, although a-info's
    // review date is earlier. i-inbox, due on the 22nd, is the one cut off.
    QTest::newRow("dashboard tile, limit 5")
        << with(list(QStringLiteral("INTERNAL REVIEW THIS WEEK")), [](ListArgs &a) { a.mode = 2; a.level = 5; })
        << "a-call,b-reprev,a-secret,a-sub1,a-info" << false;

    QTest::newRow("next steps, no range") << list(kNextSteps) << everything << true;
    // The daily b-repeat started on the 1st and so has an occurrence today. It is appended after
    // the items with a review date in the range. b-reprev qualifies both ways and is listed once.
    QTest::newRow("next steps, today")
        << with(list(kNextSteps), [=](ListArgs &a) { a.from = todayStart; a.to = todayEnd; })
        << "a-call,b-reprev,b-repeat" << true;
    // Repeating items are added whatever their kind: b-repsecret has task_type 2 and appears
    // although kind 1 is asked for. The added ones are sorted among themselves, so its priority of
    // 4 puts it before b-repeat.
    QTest::newRow("next steps, today, level 5, actions only")
        << with(list(kNextSteps), [=](ListArgs &a) { a.from = todayStart; a.to = todayEnd; a.level = 5; a.kind = 1; })
        << "a-call,b-reprev,a-secret,b-repsecret,b-repeat" << false;
    QTest::newRow("next steps, this week")
        << with(list(kNextSteps), [=](ListArgs &a) { a.from = local(2024, 3, 10, 0, 0); a.to = local(2024, 3, 17, 23, 59); })
        << "a-call,b-reprev,a-info,a-sub1,i-inbox,b-repeat" << true;
    // An end in the year 9999 stands for no end. Undated items then belong to the range, in their
    // normal sorted place, and just b-overdue, which lies before the start, drops out of the
    // thirteen.
    QTest::newRow("next steps, today onwards")
        << with(list(kNextSteps), [=](ListArgs &a) { a.from = todayStart; a.to = local(9999, 12, 31, 0, 0); })
        << "a-call,a-decide,a-sub1x,b-repeat,b-reprev,a-info,a-sub1,i-inbox,c-top,c-loop,c-top,c-orphan" << true;
    // The year 4000 is an ordinary end, so the undated a-decide and a-sub1x are missing and
    // b-repeat comes last, as a repeating item with an occurrence.
    QTest::newRow("next steps, today to 4000")
        << with(list(kNextSteps), [=](ListArgs &a) { a.from = todayStart; a.to = local(4000, 12, 31, 0, 0); })
        << "a-call,b-reprev,a-info,a-sub1,i-inbox,c-top,c-loop,c-top,c-orphan,b-repeat" << true;
    // Without a start no occurrences are worked out: b-repeat is missing and b-reprev is here
    // because of its review date. Items from before today, such as b-overdue, are included.
    QTest::newRow("next steps, up to today")
        << with(list(kNextSteps), [=](ListArgs &a) { a.to = todayEnd; }) << "a-call,b-overdue,b-reprev" << true;
    QTest::newRow("next steps, only the open end")
        << with(list(kNextSteps), [=](ListArgs &a) { a.to = local(9999, 12, 31, 0, 0); }) << everything << true;
    QTest::newRow("display none as list") << list(QStringLiteral("INTERNAL DISPLAY NONE")) << "" << true;
}

// Builds the model from one row's arguments and compares tree, count and reloaded tree.
void TestActionModelLists::lists()
{
    QFETCH(ListArgs, args);
    QFETCH(QString, expected);
    QFETCH(bool, countable);

    ActionModel model(BWDBHelper::masterDatabase(), args.listUID, args.mode, args.search, args.from, args.to,
                      args.kind, args.completion, args.structure, args.projectFilter, args.contextFilter,
                      args.sortOrder, args.level);
    // Checks the model's answers and signals against Qt's rules for item models and reports a
    // violation as a test failure. It stays attached during reloadItems() further down and is
    // destroyed before the model it watches.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(ItemFixture::treeText(model), expected);
    // The count is asked for with level 0, no filters and no structure, so it can match
    // rowCount(), the number of top-level rows, just for the lists marked as countable.
    if (countable)
        QCOMPARE(model.getItemCountForListUID(QString(), args.listUID, args.mode, 0, args.search, args.from, args.to,
                                              args.kind),
                 model.rowCount());

    // Loading again gives the same tree.
    model.reloadItems();
    QCOMPARE(ItemFixture::treeText(model), expected);
}

// A file may hold two links of one item to one context (plainly and in a
// role, or the same link twice), as older versions and peers wrote them:
// the context's list shows the item once, and the context counts it once,
// in the list's own count and in the sidebar's.
void TestActionModelLists::anItemLinkedTwiceShowsOnce_data()
{
    // The second link of a-call (plain) and of i-inbox (R) to C1; a null
    // QString is stored as NULL.
    QTest::addColumn<QString>("callType");
    // i-inbox is linked to C1 in role R by the fixture, so an empty value here adds a plain link
    // and "R" repeats the existing one.
    QTest::addColumn<QString>("inboxType");
    QTest::newRow("plain and a role") << "R" << "";
    QTest::newRow("the same link twice") << "" << "R";
    // a-call gets a link with a NULL type, and i-inbox holds the roles R and C at once.
    QTest::newRow("empty and null, two roles") << QString() << "C";
}

// Adds the second links and then asks each place that lists or counts the items of C1. A plain
// join over the links would give 4 instead of 2.
void TestActionModelLists::anItemLinkedTwiceShowsOnce()
{
    QFETCH(QString, callType);
    QFETCH(QString, inboxType);
    // Writes the link row directly with a uid made from the item, such as "second-a-call", so it
    // does not collide with the link from the fixture.
    const auto secondLink = [](const char *item, const QString &type) {
        return ProjectFixture::insert(QStringLiteral("tlitemcontext"),
                                      { { QStringLiteral("uid"), QStringLiteral("second-%1").arg(QLatin1String(item)) },
                                        { QStringLiteral("itemuid"), QLatin1String(item) },
                                        { QStringLiteral("contextuid"), C1 },
                                        { QStringLiteral("type"), type } });
    };
    QVERIFY(secondLink("a-call", callType));
    QVERIFY(secondLink("i-inbox", inboxType));
    // A completed item linked twice counts for nothing.
    QVERIFY(ItemFixture::link("a-done", C1, QString()) && secondLink("a-done", QStringLiteral("A")));

    // Repeated for five sort orders, since removing duplicates must not depend on the columns
    // sorted by. The result is sorted before the comparison because just the contents matter; a
    // duplicate would show as a third entry.
    for (int sortOrder = 0; sortOrder <= 4; ++sortOrder) {
        ActionModel open(BWDBHelper::masterDatabase(), C1, ActionModelContextMode, QString(), QDateTime(), QDateTime(),
                         7, 1, 0, QString(), QString(), sortOrder, 0);
        QAbstractItemModelTester tester(&open, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList shown = ItemFixture::treeText(open).split(QLatin1Char(','));
        shown.sort();
        QCOMPARE(shown, (QStringList { QStringLiteral("a-call"), QStringLiteral("i-inbox") }));
    }
    // Completion 3 brings in a-done, which makes three rows, again without duplicates. The count
    // taken from this same model stays at 2, because it covers open items whatever the model
    // shows.
    ActionModel all(BWDBHelper::masterDatabase(), C1, ActionModelContextMode, QString(), QDateTime(), QDateTime(), 7,
                    3, 0, QString(), QString(), 2, 0);
    QCOMPARE(ItemFixture::treeText(all).split(QLatin1Char(',')).size(), 3);
    QCOMPARE(all.getItemCountForListUID(QString(), C1, ActionModelContextMode, 0, QString(), QDateTime(), QDateTime(),
                                        7),
             2);
    // The number for the sidebar is available for one context and for all contexts at once, and
    // both ways must agree. C2 has no doubled links and keeps its two items, b-overdue and
    // a-decide.
    QCOMPARE(OpenItemCounts::forContext(C1, 0), QStringLiteral("2"));
    QCOMPARE(OpenItemCounts::load(OpenItemCounts::Contexts, 0).countFor(C1), QStringLiteral("2"));
    QCOMPARE(OpenItemCounts::load(OpenItemCounts::Contexts, 0).countFor(C2), QStringLiteral("2"));
    // Created after the links were written, so its count column is loaded from the changed
    // database.
    ProjectFixture::TestedProjectModel sidebar;
    QCOMPARE(sidebar.indexForUID(C1).siblingAtColumn(ProjectColumn::Count).data().toString(), QStringLiteral("2"));
}

// The same eight items of P1 in different orders. a-sub2 is missing in each because it is deleted.
void TestActionModelLists::sortOrders_data()
{
    QTest::addColumn<int>("sortOrder");
    QTest::addColumn<QString>("expected");
    // Open items first, then completed ones (an empty completion text before
    // a time), on both backends.
    QTest::newRow("0 flagged, priority, review")
        << 0 << "a-call,a-decide,a-sub1x,a-secret,a-info,a-sub1,a-blankdone,a-done";
    // Without the flag a-call falls back among the items of priority 2, where the undated a-sub1x
    // precedes it.
    QTest::newRow("1 priority, review") << 1 << "a-decide,a-sub1x,a-call,a-secret,a-info,a-sub1,a-blankdone,a-done";
    // By creation time, newest first: a-decide from the 8th down to a-call from the 1st.
    // a-blankdone is from the 9th, but completion outranks the date and keeps it behind the open
    // items.
    QTest::newRow("2 latest entry") << 2 << "a-decide,a-secret,a-info,a-sub1x,a-sub1,a-call,a-blankdone,a-done";
    // By review date, and here undated items come last among the open ones. a-info precedes a-sub1
    // although it is due later, since its review date is the 14th and not the 15th.
    QTest::newRow("3 due next") << 3 << "a-call,a-secret,a-info,a-sub1,a-decide,a-sub1x,a-blankdone,a-done";
    // Upper and lower case are treated alike: "buy milk" comes before "Call O'Brien", which a
    // comparison by character code would turn round.
    QTest::newRow("4 by name") << 4 << "a-info,a-call,a-decide,a-secret,a-sub1,a-sub1x,a-blankdone,a-done";
    QTest::newRow("7 none") << 7 << "a-blankdone,a-call,a-decide,a-done,a-info,a-secret,a-sub1,a-sub1x";
}

// Shows P1 flat with completion 3 and level 5, so that completed and protected items take part in
// the sorting too.
void TestActionModelLists::sortOrders()
{
    QFETCH(int, sortOrder);
    QFETCH(QString, expected);
    ActionModel model(BWDBHelper::masterDatabase(), P1, 0, QString(), QDateTime(), QDateTime(), 7, 3, 1, QString(),
                      QString(), sortOrder, 5);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QString shown = ItemFixture::treeText(model);
    // Without a sort order the database may return the rows in any sequence, so they are sorted by
    // uid here and just the set of items is compared.
    if (sortOrder == 7) {
        QStringList uids = shown.split(QLatin1Char(','));
        uids.sort();
        shown = uids.join(QLatin1Char(','));
    }
    QCOMPARE(shown, expected);
}

// Sets items half an hour inside and half an hour outside both ends of the week, which on Sunday
// the 17th runs from the start of the 10th to the end of the 17th.
void TestActionModelLists::weekOnSunday()
{
    // On a Sunday the week runs from the Sunday before to the same day.
    QVERIFY(ItemFixture::item("sun-before", { { "review_dt", at(3, 10, 0, 30) } }));
    // Later than the pinned noon, but still on the last day of the week.
    QVERIFY(ItemFixture::item("sun-today", { { "review_dt", at(3, 17, 23, 30) } }));
    // Half an hour before the week begins.
    QVERIFY(ItemFixture::item("sun-before-start", { { "review_dt", at(3, 9, 23, 30) } }));
    QVERIFY(ItemFixture::item("mon-after", { { "review_dt", at(3, 18, 0, 30) } }));
    // The clock has to be moved before the model is built, as the constructor works out the week
    // and reads the rows.
    Clock::pin(local(2024, 3, 17, 12, 0));
    ActionModel model(BWDBHelper::masterDatabase(), QStringLiteral("INTERNAL REVIEW THIS WEEK"), 0, QString(),
                      QDateTime(), QDateTime(), 7, 1, 0, QString(), QString(), 3, 0);
    // Put back before the checks: a failing check leaves the function at once, and the following
    // tests would otherwise run on the 17th. The rows already loaded do not change.
    Clock::pin(local(2024, 3, 13, 10, 0));
    QStringList uids = ItemFixture::treeText(model).split(QLatin1Char(','));
    QVERIFY(uids.contains(QStringLiteral("sun-before")));
    QVERIFY(uids.contains(QStringLiteral("sun-today")));
    QVERIFY(!uids.contains(QStringLiteral("sun-before-start")));
    QVERIFY(!uids.contains(QStringLiteral("mon-after")));
}

// The date strip's badges in one go: each range counts as it does alone,
// repeating items with an occurrence in it included once, whether or not
// they are listed there anyway.
void TestActionModelLists::nextStepsCountsOfManyRangesAtOnce()
{
    using Range = ActionModel::ReviewRange;
    const QDateTime todayStart = local(2024, 3, 13, 0, 0);
    const QDateTime todayEnd = local(2024, 3, 13, 23, 59);
    // Chosen so that the ranges overlap, lack a start, an end or both, or contain nothing but
    // repeats. If one range's items leaked into another's count, the numbers would no longer fit.
    const QList<Range> ranges {
        { todayStart, todayEnd },
        { local(2024, 3, 10, 0, 0), local(2024, 3, 17, 23, 59) }, // the week
        { local(2024, 3, 15, 0, 0), local(2024, 3, 15, 23, 59) },
        { local(2024, 3, 1, 0, 0), local(2024, 3, 31, 23, 59) }, // the month
        { QDateTime(), todayEnd },                                // no start: no occurrences
        { todayStart, local(9999, 12, 31, 0, 0) },                // today onwards, undated too
        { local(2030, 1, 1, 0, 0), local(2030, 1, 1, 23, 59) },   // only the repeats
        { QDateTime(), QDateTime() },                             // everything
    };
    ActionModel model(BWDBHelper::masterDatabase(), QString(), 0, QString(), QDateTime(), QDateTime(), 7, 1, 0,
                      QString(), QString(), 0, 0);
    // The same ranges counted one at a time give the reference values for the single call.
    QList<int> alone;
    for (const Range &range : ranges)
        alone << model.getItemCountForListUID(QString(), kNextSteps, 0, 0, QString(), range.from, range.to, 7);
    QCOMPARE(model.getNextStepsCountsForRanges(ranges), alone);
    // The fixed numbers guard against both ways being wrong alike. On the 15th, for example,
    // a-sub1 is planned and b-repeat and b-reprev have an occurrence, which makes 3. In 2030 just
    // the two repeats are left, which makes 2.
    QCOMPARE(alone, (QList<int>{ 3, 6, 3, 8, 3, 12, 2, 13 }));
    QVERIFY(model.getNextStepsCountsForRanges({}).isEmpty());
}

// The badges are counted again at every list switch; the counts given
// must follow every write, whoever made it, and a new database.
void TestActionModelLists::nextStepsCountsFollowEveryWrite()
{
    QFETCH_GLOBAL(int, backend);
    const QList<ActionModel::ReviewRange> today { { local(2024, 3, 13, 0, 0), local(2024, 3, 13, 23, 59) } };
    // Takes today's count through a new model each time, so an answer given without reading cannot
    // come from the model object itself. The trace starts after the model is built, which keeps
    // its own loading out of the number of statements. A missing result gives -1, which matches no
    // expected count.
    const auto counted = [&today](int *statements) {
        ActionModel model(BWDBHelper::masterDatabase(), QString(), 0, QString(), QDateTime(), QDateTime(), 7, 1, 0,
                          QString(), QString(), 0, 0);
        StatementTrace trace;
        LogCapture log;
        const int count = model.getNextStepsCountsForRanges(today).value(0, -1);
        *statements = log.count(QStringLiteral("SQL: "));
        return count;
    };
    int statements = 0;
    // a-call, b-reprev and the occurrence of b-repeat.
    QCOMPARE(counted(&statements), 3);
    QVERIFY(statements > 0);
    // Nothing written: on SQLite the counts are not read again.
    QCOMPARE(counted(&statements), 3);
    // The second call must send no statement on SQLite, while on PostgreSQL it is expected to read
    // again.
    QCOMPARE(statements > 0, backend == TestDatabase::PostgreSQL);

    // A write through the same connection.
    QVERIFY(ItemFixture::item("new-today", { { "tlprojects_uid", P1 }, { "name", "new" },
                                             { "review_dt", at(3, 13, 15) }, { "priority", 1 } }));
    // new-today is planned for 15:00 and raises the count from 3 to 4; a remembered count would
    // still say 3.
    QCOMPARE(counted(&statements), 4);

    // A write committed by another connection.
    const auto writeElsewhere = [](const QString &statement) {
        {
            // The inner block ends the life of the query and of both database handles before the
            // connection is removed. Qt warns about a connection still in use when it is removed,
            // and its queries stop working.
            const QSqlDatabase master = BWDBHelper::masterDatabase();
            QSqlDatabase other = QSqlDatabase::addDatabase(master.driverName(), QStringLiteral("OTHER"));
            other.setHostName(master.hostName());
            other.setPort(master.port());
            other.setDatabaseName(master.databaseName());
            other.setUserName(master.userName());
            other.setPassword(master.password());
            QSqlQuery query(other);
            if (!other.open() || !query.exec(statement))
                return false;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("OTHER"));
        return true;
    };
    // Takes a-call out of today. This connection has written nothing itself, so the change has to
    // be noticed in the database.
    QVERIFY(writeElsewhere(QStringLiteral("update tlitems set review_dt=null where uid='a-call'")));
    QCOMPARE(counted(&statements), 3);

    // Opened again after another program changed the database: the same
    // connection name, and nothing written through it yet.
    DBHandler handler;
    QVERIFY(handler.openConnection());
    QCOMPARE(counted(&statements), 3);
    QVERIFY(writeElsewhere(QStringLiteral("update tlitems set review_dt=null where uid='new-today'")));
    QVERIFY(handler.openConnection());
    // Now new-today has gone as well, and b-reprev and b-repeat remain.
    QCOMPARE(counted(&statements), 2);

    // Another database under the same connection name.
    QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
    // The new database is still empty, so any other number would be left over from the previous
    // one. Filling it brings the 3 back.
    QCOMPARE(counted(&statements), 0);
    QVERIFY(buildFixture());
    QCOMPARE(counted(&statements), 3);
}

TESSALY_TEST_MAIN(TestActionModelLists)
void TestActionModelLists::splitReadMatchesOneStatement_data()
{
    // The statement is split at its order clause: the key statement needs the order, while the
    // data statement is built without it and relies on the keys for the sequence.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("a project")
        << " from tlitems where (deleted_flag=0 or deleted_flag is null) and tlprojects_uid=?"
        << " order by priority desc nulls last, name" << QVariantList { P1 } << "";
    // Both c-top rows must be kept apart, which works because the keys are row ids and not uids.
    QTest::newRow("two rows with one uid") << " from tlitems where tlprojects_uid=?" << " order by name desc"
                                            << QVariantList { P3 } << "";
    // The join returns a-call once for each of its links, so the same id occurs twice among the
    // keys and its row has to be given twice. The prefix names the item table, since both tables
    // have columns such as uid and type.
    QTest::newRow("a context, one item linked twice")
        << " from tlitems tl, tlitemcontext ac where ac.itemuid=tl.uid and ac.contextuid=?"
        << " order by tl.name, ac.type nulls first" << QVariantList { C1 } << "tl.";
    QTest::newRow("nothing") << " from tlitems where name=?" << " order by name" << QVariantList { "no such" } << "";
}

// Reads the same rows in one ordered statement and in two steps, first the ids in order and then
// the data, and requires equal results. The two-step way is tried both below and above its limit
// for fetching by id.
void TestActionModelLists::splitReadMatchesOneStatement()
{
    QFETCH(QString, from);
    QFETCH(QString, order);
    QFETCH(QVariantList, values);
    QFETCH(QString, prefix);
    // Gives a-call its second link to C1, which the case of the item linked twice depends on.
    QVERIFY(ItemFixture::link("a-call", C1, QStringLiteral("A")));
    const QSqlDatabase db = BWDBHelper::masterDatabase();
    // A note of its own in every row, so that each row's is told apart.
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("update tlitems set comment = uid || ' note'")));
    // Just the ids, with the full order clause: this statement alone decides which rows come and
    // in what sequence.
    const QString keys = QStringLiteral("select ") + prefix + QStringLiteral("id") + from + order;
    bool ok = false;
    qsizetype rows = 0;
    // Whole notes, and the beginnings a list reads.
    for (const ItemColumn::Note note : { ItemColumn::Note::Whole, ItemColumn::shownNote(db) }) {
        const QString columns = ItemColumn::selectList(prefix, note);
        // The single ordered statement is the reference for the comparisons below.
        const QList<ItemRowReader::Row> whole =
            ItemRowReader::readAll(db, QStringLiteral("select ") + columns + from + order, values, &ok);
        QVERIFY(ok);
        rows = whole.size();
        // The id comes in front of the columns so that each data row can be matched to its key.
        // There is no order clause, so the rows may arrive in any sequence.
        const QString data = QStringLiteral("select ") + prefix + QStringLiteral("id, ") + columns + from;
        // Fetched by id, and read through the data statement.
        for (int fetchByIdLimit : { 1000, 0 }) {
            // Reset before the call, so a true afterwards was set by this call and not left over
            // from the one before. A limit of 1000 is above the number of rows here, and 0 rules
            // out fetching by id.
            ok = false;
            const QList<ItemRowReader::Row> split =
                ItemRowReader::readAllInKeyOrder(db, keys, data, values, &ok, fetchByIdLimit, note);
            QVERIFY(ok);
            QCOMPARE(split, whole);
        }
        // Two links of a-call and one of i-inbox. Without this number the comparison would also
        // pass if both ways had dropped the repeated row.
        if (QByteArray(QTest::currentDataTag()) == "a context, one item linked twice")
            QCOMPARE(whole.size(), 3);
    }
    // Built again because the one in the loop is gone; the failure cases below need a valid data
    // statement next to a broken key statement.
    const QString data =
        QStringLiteral("select ") + prefix + QStringLiteral("id, ") + ItemColumn::selectList(prefix) + from;

    // A statement that fails gives no rows.
    const QString broken = QStringLiteral("select no_such_column") + from;
    // Set to true beforehand, so that the call has to turn it to false itself.
    ok = true;
    QVERIFY(ItemRowReader::readAllInKeyOrder(db, broken + order, data, values, &ok).isEmpty());
    QVERIFY(!ok);
    // Breaks the second step instead, with limit 0 so that the data statement is really used.
    // Where no row matches there are no keys to fetch data for, so the case is tried just with
    // rows present.
    if (rows > 0) {
        ok = true;
        QVERIFY(ItemRowReader::readAllInKeyOrder(db, keys, broken, values, &ok, 0).isEmpty());
        QVERIFY(!ok);
    }
}

#include "tst_actionmodellists.moc"
