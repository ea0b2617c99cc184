/*
 * Tests every way the item panel adds an item: as a default or given kind, from a link, and as a
 * subitem. What is compared is the stored fields, the place in the tree, the signals sent and
 * whether a title editor opens. An item takes its project from the shown list or its parent and
 * otherwise goes to the Inbox. A further test makes the insert fail and expects no trace of it.
 * Each test starts from a fresh database, cleared settings and a pinned clock.
 */
#include "ActionDockFixture.h"
#include "ActionModel.h"
#include "BWActionBarButton.h"
#include "BWDateSegmentControl.h"
#include "BWDBHelper.h"
#include "Clock.h"
#include "ItemFixture.h"
#include "TLActionTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>

using namespace ActionDockFixture;

namespace {

// Local time, the same kind of time the clock is pinned to; utcText() turns it into the stored
// form.
QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Gives a moment in the form the database keeps, so it can be compared with a stored field as
// text. In a zone one hour ahead of UTC, 14:37 becomes "2026-12-16 13:37:00 +0000". A null moment
// gives "<null>", the text field() returns for an empty column.
QString utcText(const QDateTime &moment)
{
    if (moment.isNull())
        return QStringLiteral("<null>");
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

// Plan (p), whose new items are Information of priority 2 by default, holds
// Alpha (a) with the subtask Charlie (c) and Bravo (b), which is flagged;
// the Inbox holds Ivy (i), linked to the context Office (ctx); Quiet (q)
// is an empty project.
bool fillItems()
{
    // The project's own kind and priority are set by a separate update right after it is made.
    // Kind 1 and priority 2 differ from the kind 0 that items get in the Inbox, so a test can tell
    // whether the project's defaults were used.
    return ItemFixture::project(QStringLiteral("p"), QStringLiteral("Plan"))
        && BWDBHelper::runCommand(QStringLiteral("update tlprojects set task_type=?, task_priority=? where uid=?"),
                                  { 1, 2, QStringLiteral("p") })
        && ItemFixture::project(QStringLiteral("q"), QStringLiteral("Quiet"))
        && ItemFixture::context(QStringLiteral("ctx"), QStringLiteral("Office"))
        && ItemFixture::item(QStringLiteral("a"), { { "name", "Alpha" }, { "tlprojects_uid", "p" } })
        && ItemFixture::item(QStringLiteral("c"),
                             { { "name", "Charlie" }, { "tlprojects_uid", "p" }, { "super_uid", "a" } })
        && ItemFixture::item(QStringLiteral("b"), { { "name", "Bravo" }, { "tlprojects_uid", "p" }, { "flagged", 1 } })
        && ItemFixture::item(QStringLiteral("i"), { { "name", "Ivy" }, { "tlprojects_uid", kInbox } })
        && ItemFixture::link(QStringLiteral("i"), QStringLiteral("ctx"), QString());
}

QString field(const QString &uid, const char *name)
{
    return ItemFixture::stored(uid, QLatin1String(name));
}

// True for exactly one link row, so an item tied to the same context twice fails as well.
bool linked(const QString &itemUid, const QString &contextUid)
{
    return BWDBHelper::selectValue(QStringLiteral("select count(*) from tlitemcontext where itemuid=? and contextuid=?"),
                                   { itemUid, contextUid })
               .toInt()
        == 1;
}

// The uid of a row the panel reported.
QString uidOf(const QSignalSpy &spy)
{
    // Reads the last report, with the uid in column 2. An empty spy or an invalid index gives "",
    // which the tests reject. The index is a plain QModelIndex, so it has to be read before the
    // model is changed or replaced.
    return spy.isEmpty() ? QString() : spy.last().at(0).value<QModelIndex>().siblingAtColumn(2).data().toString();
}

} // namespace

// The helpers above the slots keep the tests short: showList() loads a list, makeCurrent() picks a
// row, and currentUid() and openTitle() tell what is current and being edited after the item was
// added.
class TestTLActionDockWidgetAdding : public QObject
{
    Q_OBJECT
    RecordingPanel *panel = nullptr;

    void showList(const QString &uid, int isContext = 0)
    {
        panel->reloadItemsBySelection(uid, 0, isContext, 7, 0);
    }
    // An empty uid leaves the tree without a current row, which is how the data rows named "no
    // current row" get their start.
    void makeCurrent(const QString &uid)
    {
        if (!uid.isEmpty())
            panel->actionTree()->setCurrentIndex(panel->itemModel()->indexForUID(uid));
    }
    QString currentUid() const { return panel->actionTree()->currentIndex().siblingAtColumn(2).data().toString(); }
    // An item view makes its editors children of the viewport, so the search starts there. A null
    // result means that no title is being edited.
    QLineEdit *openTitle() const
    {
        return panel->actionTree()->viewport()->findChild<QLineEdit *>(QStringLiteral("titleLineEdit"));
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { useQmlBesideTests(); }
    void init()
    {
        // The tests store a strip choice in the settings, which would otherwise carry over to the
        // next data row.
        QFETCH_GLOBAL(int, backend);
        QSettings().clear();
        // A Wednesday afternoon.
        Clock::pin(local(2026, 12, 16, 14, 37));
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        // After the clock and the database, and before the panel, which is to find the finished
        // data.
        QVERIFY(fillItems());
        panel = new RecordingPanel;
    }
    void cleanup()
    {
        delete panel;
        panel = nullptr;
        releaseReplacedModels();
        Clock::unpin();
    }

    // The slot is called by its name and an empty name stands for a click on the button. The kind
    // is the stored task_type: 1 comes from project p, whose default it is, while the plain slot
    // gives 0 even there.
    void addsAnUntitledItemOfTheKind_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QString>("kind");
        QTest::newRow("Add Task takes the project's kind") << QByteArray("addNewItemAsDefault") << "1";
        QTest::newRow("Add Action") << QByteArray("addNewItemAsAction") << "0";
        QTest::newRow("Add Information") << QByteArray("addNewItemAsInformation") << "1";
        QTest::newRow("Add Decision") << QByteArray("addNewItemAsDecision") << "2";
        QTest::newRow("plain") << QByteArray("addNewItem") << "0";
        QTest::newRow("the Add Task button") << QByteArray() << "1";
    }
    void addsAnUntitledItemOfTheKind()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QString, kind);
        QVERIFY(show(panel));
        // The title editor can only get the keyboard focus in an active window, so the test waits
        // for that before it adds the item.
        panel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(panel));
        showList(QStringLiteral("p"));
        // Charlie is a subitem, so a new item placed beside or below the current row would show up
        // inside the parentheses and fail the comparison.
        makeCurrent(QStringLiteral("c"));
        QSignalSpy count(panel, &TLActionDockWidget::itemCountInListChanged);
        QSignalSpy firstRun(panel, &TLActionDockWidget::deactivateFirstRun);
        QSignalSpy selection(panel, &TLActionDockWidget::itemSelectionChanged);

        if (slot.isEmpty())
            clickButton(part<BWActionBarButton>(*panel, "addTaskButton"));
        else
            QVERIFY(QMetaObject::invokeMethod(panel, slot.constData()));

        // The last top-level row, whatever row was current.
        const QAbstractItemModel *model = panel->actionTree()->model();
        const QString uid = model->index(model->rowCount() - 1, 2).data().toString();
        QCOMPARE(shownTree(*panel), QStringLiteral("b,a(c),%1").arg(uid));
        QCOMPARE(field(uid, "name"), QStringLiteral("untitled"));
        QCOMPARE(field(uid, "task_type"), kind);
        // The priority is the project's in every row, also for the slots that fix the kind
        // themselves.
        QCOMPARE(field(uid, "priority"), QStringLiteral("2"));
        QCOMPARE(field(uid, "tlprojects_uid"), QStringLiteral("p"));
        QCOMPARE(field(uid, "super_uid"), QStringLiteral("<null>"));
        // A single entry: the item is logged once, as an insert, with no update of its fields
        // after it.
        QCOMPARE(ItemFixture::syncLog(uid), QStringList({ "INSERT tlitems" }));

        QCOMPARE(currentUid(), uid);
        QLineEdit *title = openTitle();
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("untitled"));
        // The whole text is selected, so the first key typed replaces "untitled".
        QCOMPARE(title->selectedText(), QStringLiteral("untitled"));
        // Focus may arrive only after some events have been handled, so this is retried and not
        // checked once.
        QTRY_VERIFY(title->hasFocus());

        QCOMPARE(count.count(), 1);
        // The item went into the shown project, and the report then carries an empty uid. An item
        // filed in the Inbox from another list is reported with its uid, as the next tests show.
        QCOMPARE(count.first().at(0).toString(), QString());
        QCOMPARE(firstRun.count(), 1);
        QCOMPARE(selection.count(), 1);
        QCOMPARE(uidOf(selection), uid);
    }

    // With no rows there is no last row to follow, so the new item has to become row 0 and the
    // current one. The panel is never shown here; adding doesn't depend on a visible window.
    void anEmptyListGetsRowZero()
    {
        showList(QStringLiteral("q"));
        QCOMPARE(panel->actionTree()->model()->rowCount(), 0);
        panel->addNewItemAsAction();
        QCOMPARE(panel->actionTree()->model()->rowCount(), 1);
        QCOMPARE(panel->actionTree()->currentIndex().row(), 0);
        QCOMPARE(field(currentUid(), "tlprojects_uid"), QStringLiteral("q"));
    }

    // Lists that name no project file the item in the Inbox and tie it to
    // the list: the review date of the selected date segment, the flag, the
    // link to the shown context.
    void listsWithoutProjectFileIntoTheInbox_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("isContext");
        QTest::addColumn<int>("strip");
        QTest::addColumn<int>("segment"); // selected afterwards; -1 keeps the list's own
        QTest::addColumn<QDateTime>("review");
        QTest::addColumn<QString>("flagged");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("showsAgain"); // -1: not asked

        // The same moment as the pinned clock. The review dates keep its time of day and change
        // only the day: Overdue gives the 15th, This Week Monday the 14th, and Saturday the 19th.
        const QDateTime now = local(2026, 12, 16, 14, 37);
        QTest::newRow("Next Steps, Today") << kNextSteps << 0 << 2 << -1 << now << "0" << false << 1;
        QTest::newRow("Today") << "INTERNAL REVIEW TODAY" << 0 << 2 << -1 << now << "0" << false << 1;
        QTest::newRow("Overdue") << "INTERNAL REVIEW OVERDUE" << 0 << 2 << -1 << now.addDays(-1) << "0" << false << 1;
        QTest::newRow("This Week") << "INTERNAL REVIEW THIS WEEK" << 0 << 2 << -1 << local(2026, 12, 14, 14, 37)
                                   << "0" << false << 1;
        QTest::newRow("Next Steps, Saturday") << kNextSteps << 0 << 2 << 9 << now.addDays(3) << "0" << false << 1;
        // Someday has no review date, with the long strip as with the short one, so a null moment
        // is expected and the item is still listed after a reload.
        QTest::newRow("Someday, long strip") << "INTERNAL REVIEW SOMEDAY" << 0 << 2 << -1 << QDateTime() << "0"
                                             << false << 1;
        QTest::newRow("Someday, short strip") << "INTERNAL REVIEW SOMEDAY" << 0 << 1 << -1 << QDateTime() << "0"
                                              << false << 1;
        QTest::newRow("Someday, no strip") << "INTERNAL REVIEW SOMEDAY" << 0 << 0 << -1 << now << "0" << false << -1;
        QTest::newRow("Next Steps, Everything") << kNextSteps << 0 << 2 << 0 << QDateTime() << "0" << false << 1;
        // The one list here that sets the flag. Without it the new item would drop out of the list
        // at the next reload.
        QTest::newRow("Flagged") << "INTERNAL REVIEW FLAGGED" << 0 << 2 << -1 << QDateTime() << "1" << false << 1;
        QTest::newRow("Everything") << "INTERNAL REVIEW EVERYTHING" << 0 << 2 << -1 << QDateTime() << "0" << false
                                    << 1;
        // The same call with isContext set to 1: the uid then names a context, and the item is
        // tied to the list by a link row and not by a field.
        QTest::newRow("a context") << "ctx" << 1 << 2 << -1 << QDateTime() << "0" << true << 1;
        // The new item is neither completed nor deleted, so Completed and Trash show it right
        // after adding but no longer after a reload.
        QTest::newRow("Completed") << kCompleted << 0 << 2 << -1 << QDateTime() << "0" << false << 0;
        QTest::newRow("Trash") << kTrash << 0 << 2 << -1 << QDateTime() << "0" << false << 0;
        QTest::newRow("the dashboard") << kDashboard << 0 << 2 << -1 << QDateTime() << "0" << false << -1;
    }
    void listsWithoutProjectFileIntoTheInbox()
    {
        QFETCH(QString, list);
        QFETCH(int, isContext);
        QFETCH(int, strip);
        QFETCH(int, segment);
        QFETCH(QDateTime, review);
        QFETCH(QString, flagged);
        QFETCH(bool, linked);
        QFETCH(int, showsAgain);
        // The panel already exists, so the strip choice has to be in place before the list is
        // loaded.
        QSettings().setValue(QStringLiteral("reviewTimeSelection"), strip);
        showList(list, isContext);
        // Selected after the list is shown, as loading a list picks a segment of its own. With -1
        // that choice is kept and decides the review date.
        if (segment >= 0)
            part<BWDateSegmentControl>(*panel, "dateStrip")->setSegmentSelected(segment, true, true);
        QSignalSpy count(panel, &TLActionDockWidget::itemCountInListChanged);
        QSignalSpy selection(panel, &TLActionDockWidget::itemSelectionChanged);

        panel->addNewItemAsDefault();

        // The uid is taken from the report because the place of the new row differs from list to
        // list. It is read before the reload below, which the reported index would not survive.
        const QString uid = uidOf(selection);
        QVERIFY(!uid.isEmpty());
        QCOMPARE(currentUid(), uid);
        QCOMPARE(field(uid, "name"), QStringLiteral("untitled"));
        QCOMPARE(field(uid, "tlprojects_uid"), kInbox);
        QCOMPARE(field(uid, "review_dt"), utcText(review));
        QCOMPARE(field(uid, "flagged"), flagged);
        // The leading colons are needed: the fetched bool of the same name hides the function
        // inside this slot.
        QCOMPARE(::linked(uid, QStringLiteral("ctx")), linked);
        QCOMPARE(field(uid, "task_type"), QStringLiteral("0"));
        // Only the first entry is compared, since tying the item to its list may log more after
        // the insert.
        QCOMPARE(ItemFixture::syncLog(uid).first(), QStringLiteral("INSERT tlitems"));
        // The Inbox is recounted through the uid.
        QCOMPARE(count.count(), 1);
        QCOMPARE(count.first().at(0).toString(), uid);

        // After a reload the list is read again from the database, so this tells whether the
        // stored fields really make the item a member of the list.
        if (showsAgain >= 0) {
            panel->reloadWithFilterApplied(true);
            QCOMPARE(shownTree(*panel).contains(uid), showsAgain == 1);
        }
    }

    // Each row makes an existing item current. If the panel went on after a failed insert, that
    // item would be the likely one to get the flag, date or project meant for the new one.
    void failedInsertTouchesNoItem_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("current");
        QTest::newRow("a project") << QStringLiteral("p") << QStringLiteral("c");
        QTest::newRow("Next Steps, Today") << kNextSteps << QStringLiteral("i");
        QTest::newRow("Flagged") << QStringLiteral("INTERNAL REVIEW FLAGGED") << QStringLiteral("b");
    }
    void failedInsertTouchesNoItem()
    {
        QFETCH(QString, list);
        QFETCH(QString, current);
        // Ivy has no review date at first. With one at 9:00 today it appears in Next Steps, so
        // that list has a row to make current.
        BWDBHelper::runCommand(QStringLiteral("update tlitems set review_dt=? where uid=?"),
                               { utcText(local(2026, 12, 16, 9, 0)), QStringLiteral("i") });
        showList(list);
        makeCurrent(current);
        const QString tree = shownTree(*panel);
        QVERIFY(!tree.isEmpty());
        // Refused only after the list is filled, as the items themselves had to be inserted first.
        QVERIFY(ItemFixture::refuseInserts(QStringLiteral("tlitems")));
        // The three fields that adding to a list may set are joined to one text per item, so a
        // single comparison covers all four items and shows any of them that was changed by
        // mistake.
        QStringList before;
        for (const char *uid : { "a", "b", "c", "i" })
            before << field(QLatin1String(uid), "tlprojects_uid") + field(QLatin1String(uid), "review_dt")
                    + field(QLatin1String(uid), "flagged");
        const int logRows = ItemFixture::syncLogRows();
        QSignalSpy count(panel, &TLActionDockWidget::itemCountInListChanged);
        QSignalSpy firstRun(panel, &TLActionDockWidget::deactivateFirstRun);
        QSignalSpy selection(panel, &TLActionDockWidget::itemSelectionChanged);

        // All three ways of adding run in a row, and none may leave a trace. The checks after them
        // cover the fields, the sync log, the tree, the current row, the editor and the signals.
        panel->addNewItemAsDefault();
        panel->addNewItem(QUrl(QStringLiteral("https://example.org")), QStringLiteral("Example"));
        panel->addNewSubitem();

        QStringList after;
        for (const char *uid : { "a", "b", "c", "i" })
            after << field(QLatin1String(uid), "tlprojects_uid") + field(QLatin1String(uid), "review_dt")
                    + field(QLatin1String(uid), "flagged");
        QCOMPARE(after, before);
        // Counted over all items, so an entry logged for the item that was never stored would show
        // up too.
        QCOMPARE(ItemFixture::syncLogRows(), logRows);
        QCOMPARE(shownTree(*panel), tree);
        QCOMPARE(currentUid(), current);
        QVERIFY(!openTitle());
        QCOMPARE(count.count(), 0);
        QCOMPARE(firstRun.count(), 0);
        QCOMPARE(selection.count(), 0);
    }

    // A link is added beside the current row, on the same level: next to Charlie it becomes
    // Alpha's subitem, "b,a(c,N)", and next to Alpha or without a current row it goes last at the
    // top. An empty title makes the link itself the name.
    void urlItems_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tree"); // N stands for the new item
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("flagged");
        const QString url = QStringLiteral("https://example.org/a b");
        QTest::newRow("beside a subitem") << "p" << "c" << "Example" << "Example" << "b,a(c,N)" << "p" << "0";
        QTest::newRow("beside a top-level row") << "p" << "a" << "Example" << "Example" << "b,a(c),N" << "p" << "0";
        QTest::newRow("no current row") << "p" << "" << "Example" << "Example" << "b,a(c),N" << "p" << "0";
        QTest::newRow("named by the link") << "p" << "" << "" << "https://example.org/a b" << "b,a(c),N" << "p"
                                           << "0";
        QTest::newRow("Flagged") << "INTERNAL REVIEW FLAGGED" << "b" << "Example" << "Example" << "b,N"
                                 << kInbox << "1";
    }
    void urlItems()
    {
        QFETCH(QString, list);
        QFETCH(QString, current);
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(QString, tree);
        QFETCH(QString, project);
        QFETCH(QString, flagged);
        showList(list);
        makeCurrent(current);
        QSignalSpy count(panel, &TLActionDockWidget::itemCountInListChanged);
        QSignalSpy selection(panel, &TLActionDockWidget::itemSelectionChanged);

        panel->addNewItem(QUrl(QStringLiteral("https://example.org/a b")), title);

        const QString uid = uidOf(selection);
        QVERIFY(!uid.isEmpty());
        // The replacement works on a copy of the expected tree and puts the real uid, known only
        // now, in the place of N.
        QCOMPARE(shownTree(*panel), QString(tree).replace(QLatin1Char('N'), uid));
        QCOMPARE(field(uid, "name"), name);
        // The address is stored in its readable form, with the blank kept and not written as %20.
        QCOMPARE(field(uid, "url"), QStringLiteral("https://example.org/a b"));
        QCOMPARE(field(uid, "tlprojects_uid"), project);
        QCOMPARE(field(uid, "flagged"), flagged);
        // The database is fresh and fillItems() adds no attachment, so the one row belongs to this
        // link.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments")), 1);
        QCOMPARE(count.count(), 1);
        // The uid is reported only if the item went to the Inbox; an item added to the shown
        // project is reported with an empty one.
        QCOMPARE(count.first().at(0).toString(), project == kInbox ? uid : QString());
        // Nothing becomes current and no editor opens.
        QCOMPARE(currentUid(), current);
        QVERIFY(!openTitle());
    }

    // A subitem goes below the current row, also when that row is a subitem itself: under Charlie
    // the tree becomes "b,a(c(N))". It takes the parent's project, so under Bravo in Flagged it
    // belongs to p and not to the Inbox. Without a parent it is added at the top level, by the
    // rules of the list.
    void subitems_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("superUid");
        QTest::addColumn<QString>("flagged");
        QTest::newRow("under the current row") << "p" << "a" << "b,a(c,N)" << "p" << "a" << "0";
        QTest::newRow("under a subitem") << "p" << "c" << "b,a(c(N))" << "p" << "c" << "0";
        QTest::newRow("no current row") << "p" << "" << "b,a(c),N" << "p" << "<null>" << "0";
        QTest::newRow("Flagged, under a row") << "INTERNAL REVIEW FLAGGED" << "b" << "b(N)" << "p" << "b" << "1";
        QTest::newRow("Flagged, no current row") << "INTERNAL REVIEW FLAGGED" << "" << "b,N" << kInbox << "<null>"
                                                 << "1";
    }
    void subitems()
    {
        QFETCH(QString, list);
        QFETCH(QString, current);
        QFETCH(QString, tree);
        QFETCH(QString, project);
        QFETCH(QString, superUid);
        QFETCH(QString, flagged);
        showList(list);
        makeCurrent(current);
        // Adding a subitem sends no selection signal, so the new uid can't be taken from a report.
        // It is found by comparing the uids before and after.
        const QStringList before = panel->itemModel()->getUIDList();
        QSignalSpy count(panel, &TLActionDockWidget::itemCountInListChanged);
        QSignalSpy selection(panel, &TLActionDockWidget::itemSelectionChanged);

        panel->addNewSubitem();

        QStringList added = panel->itemModel()->getUIDList();
        for (const QString &uid : before)
            added.removeOne(uid);
        // Exactly one uid may remain; none means nothing was added, and two would mean the item
        // was added twice.
        QCOMPARE(added.size(), 1);
        const QString uid = added.first();
        QCOMPARE(shownTree(*panel), QString(tree).replace(QLatin1Char('N'), uid));
        QCOMPARE(field(uid, "name"), QStringLiteral("untitled"));
        QCOMPARE(field(uid, "tlprojects_uid"), project);
        QCOMPARE(field(uid, "super_uid"), superUid);
        QCOMPARE(field(uid, "flagged"), flagged);
        QCOMPARE(count.count(), 1);
        // Here the shown list decides, not the item's project: under Bravo in Flagged the item
        // belongs to p, yet its uid is reported.
        QCOMPARE(count.first().at(0).toString(), list == QLatin1String("p") ? QString() : uid);
        QCOMPARE(selection.count(), 0);
        // The parent stays current and no editor opens, so several subitems can be added under the
        // same row one after the other.
        QCOMPARE(currentUid(), current);
        QVERIFY(!openTitle());
    }
};

TESSALY_TEST_MAIN(TestTLActionDockWidgetAdding)
#include "tst_tlactiondockwidgetadding.moc"
