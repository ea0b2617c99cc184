/*
 * Feeds made-up drag data to the action panel and checks four results: what is stored, what the
 * tree shows, which signals are emitted, and how the drop event is answered. Before each test,
 * init() pins the clock, opens a fresh database, fills it with a small fixed set of items and
 * builds a recording panel; cleanup() deletes the panel and unpins the clock. A typical test calls
 * showList() to load a list, hands the panel an event through drop(), and compares short strings
 * made by rows(), links(), names() and field(). The data tables are written in those same string
 * forms, so a change to a helper's output changes what the tables must say. Signals collect in
 * signalsSeen in order of arrival, and it has to be cleared after set-up steps that may emit.
 */
#include "ActionDockFixture.h"
#include "ActionModel.h"
#include "BWDBHelper.h"
#include "BWDateSegmentControl.h"
#include "BWHelper.h"
#include "Clock.h"
#include "BWSegmentControl.h"
#include "ItemFixture.h"
#include "MessageBoxWatch.h"
#include "ProjectFixture.h"
#include "TLActionTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

using namespace ActionDockFixture;

namespace {

// Passed to showList() as list uids, in the place where a project's uid would stand.
const QString kFlagged = QStringLiteral("INTERNAL REVIEW FLAGGED");
const QString kEverything = QStringLiteral("INTERNAL REVIEW EVERYTHING");

// Plan (p, new items are Decisions of priority 3 with the context Desk as
// "C"): Alpha (a) > Charlie (c) > Echo (e), Bravo (b, linked to Home as
// "A"), Hidden (h, level 3); the Inbox: Ivy (i). Contexts Home (x), Desk (y).
bool fillItems()
{
    using ProjectFixture::insert;
    // The chain stops at the first insert that reports failure, and init() then fails instead of
    // running a test on half the data. Rows come before the rows that name them: project and
    // contexts first, a before its subtask c, c before e, and the link of b to x last.
    return ProjectFixture::project(QStringLiteral("p"), QStringLiteral("Plan"), ProjectFixture::null(),
                                   { { QStringLiteral("task_type"), 2 }, { QStringLiteral("task_priority"), 3 } })
        && ItemFixture::context(QStringLiteral("x"), QStringLiteral("Home"))
        && ItemFixture::context(QStringLiteral("y"), QStringLiteral("Desk"))
        && insert(QStringLiteral("tlprojectcontext"), { { QStringLiteral("uid"), QStringLiteral("py") },
                                                        { QStringLiteral("projectuid"), QStringLiteral("p") },
                                                        { QStringLiteral("contextuid"), QStringLiteral("y") },
                                                        { QStringLiteral("type"), QStringLiteral("C") } })
        && ItemFixture::item(QStringLiteral("a"), { { "name", "Alpha" }, { "tlprojects_uid", "p" } })
        && ItemFixture::item(QStringLiteral("c"), { { "name", "Charlie" }, { "tlprojects_uid", "p" }, { "super_uid", "a" } })
        && ItemFixture::item(QStringLiteral("e"), { { "name", "Echo" }, { "tlprojects_uid", "p" }, { "super_uid", "c" } })
        && ItemFixture::item(QStringLiteral("b"), { { "name", "Bravo" }, { "tlprojects_uid", "p" } })
        && ItemFixture::item(QStringLiteral("h"), { { "name", "Hidden" }, { "tlprojects_uid", "p" }, { "protectionlevel", 3 } })
        && ItemFixture::item(QStringLiteral("i"), { { "name", "Ivy" }, { "tlprojects_uid", kInbox } })
        && ItemFixture::link(QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("A"));
}

// Renders each record as its columns joined by "|", with null written as "<null>" so that it
// differs from an empty string. A statement that fails gives the single row "<failed>", which
// cannot be mistaken for a result without rows.
QStringList rows(const QString &statement, const QVariantList &values = {})
{
    // The values are bound by position, one for each "?" in the statement.
    QSqlQuery query(BWDBHelper::masterDatabase());
    QStringList out;
    if (!BWDBHelper::exec(query, statement, values))
        return { QStringLiteral("<failed>") };
    while (query.next()) {
        QStringList columns;
        for (int c = 0; c < query.record().count(); ++c)
            columns << (query.isNull(c) ? QStringLiteral("<null>") : query.value(c).toString());
        out << columns.join(QLatin1Char('|'));
    }
    return out;
}

// "name|context|type" of every item-context link.
QStringList links()
{
    // The join drops a link whose item or context does not exist, so such rows never show here;
    // unlinkedContextRows() counts those made for no item. A type stored as an empty string leaves
    // nothing after the last bar, as in "Alpha|Home|".
    return rows(QStringLiteral("select i.name, c.subject, ic.type from tlitemcontext ic, tlitems i, tlcontexts c "
                               "where ic.itemuid = i.uid and ic.contextuid = c.uid order by i.name, c.subject"));
}

QStringList attachments()
{
    // Ordering by name and then link keeps the joined text the same whatever order the rows were
    // stored in.
    return rows(QStringLiteral("select i.name, a.link from tlattachments a, tlitems i where a.itemuid = i.uid "
                               "order by i.name, a.link"));
}

// A field of an item named by uid, or by its name after "@".
QString field(const QString &ref, const QString &name)
{
    // A plain uid is used as it stands. New items get a uid the tests cannot know beforehand, so
    // those are found by name: "@Through" looks up the item named Through.
    QString uid = ref;
    if (ref.startsWith(QLatin1Char('@'))) {
        const QStringList found = rows(QStringLiteral("select uid from tlitems where name=?"), { ref.mid(1) });
        // The name must match exactly one item. None gives "<0 items>" and a duplicate "<2
        // items>", so an item made twice fails the comparison instead of being read at random.
        if (found.size() != 1)
            return QStringLiteral("<%1 items>").arg(found.size());
        uid = found.first();
    }
    return ItemFixture::stored(uid, name);
}

// Names of the shown tree as "Alpha(Charlie),Bravo".
QString names(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    // Walks column 0 from the parent down and puts brackets only after a row that has children.
    // For Alpha with the subtask Charlie and the plain row Bravo this gives
    // "Alpha(Charlie),Bravo"; an empty list gives an empty string.
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString text = index.data().toString();
        if (model.rowCount(index) > 0)
            text += QLatin1Char('(') + names(model, index) + QLatin1Char(')');
        parts << text;
    }
    return parts.join(QLatin1Char(','));
}

// Drag data: "contexts:x", "items:b", "urls:u1 u2", "text:...", "projects:p"
// joined by "+"; "other" for data of no handled kind.
QMimeData *dragData(const QString &spec)
{
    // The caller owns the result. The tests hold it in a unique_ptr that outlives the event,
    // because a drop event only points to its data.
    auto *data = new QMimeData;
    // Every "+" starts a new part, so no value may contain one. Parts of different kinds end up
    // side by side in the same data, which is how the tables test which kind wins.
    for (const QString &part : spec.split(QLatin1Char('+'))) {
        const QString kind = part.section(QLatin1Char(':'), 0, 0);
        const QString value = part.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("contexts"))
            data->setData(QStringLiteral("fernlight/tlcontexts_uid"), value.toLatin1());
        else if (kind == QLatin1String("items"))
            data->setData(QStringLiteral("fernlight/tlitems_id"), value.toLatin1());
        else if (kind == QLatin1String("projects"))
            data->setData(QStringLiteral("fernlight/tlprojects_uid"), value.toLatin1());
        else if (kind == QLatin1String("text"))
            data->setText(value);
        else if (kind == QLatin1String("urls")) {
            QList<QUrl> urls;
            for (const QString &url : value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                urls << QUrl(url);
            // With no address given, the URL format is still set, but with empty content. The
            // panel then sees data that has the format and yet holds no URL.
            if (urls.isEmpty())
                data->setData(QStringLiteral("text/uri-list"), QByteArray());
            else
                data->setUrls(urls);
        } else if (kind == QLatin1String("other"))
            data->setData(QStringLiteral("application/x-other"), "x");
    }
    return data;
}

// Context links made for no item at all.
int unlinkedContextRows()
{
    // These rows cannot appear in links(), since no item matches them. They would come from code
    // that goes on to link a context after its item could not be made.
    return TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("itemuid=? or itemuid is null"),
                               { QString::fromLatin1("") });
}

// How the panel left the event. The values are copied out because the event itself lives only
// inside drop().
struct Dropped
{
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

} // namespace

// Each test slot runs once for every backend row that initTestCase_data() adds, and within that
// once for every row of its own _data() slot.
class TestTLActionDockWidgetDrops : public QObject
{
    Q_OBJECT
    RecordingPanel *panel = nullptr;
    // Entries read "kind:value", such as "context:x" or "selection:Alpha", except the bare
    // "firstrun". The lambdas connected in makePanel() append to it, and tests compare the whole
    // list, order and repeats included.
    QStringList signalsSeen;

    ActionModel *items() const { return panel->itemModel(); }
    QModelIndex rowOf(const QString &uid) const { return items()->indexForUID(uid); }

    // Loads a list and brings the panel to a known start: all rows open, no current row, no
    // signals recorded.
    void showList(const QString &uid, int isContext = 0)
    {
        panel->reloadItemsBySelection(uid, 0, isContext, 7, 0);
        // pointAt() can only aim at a row that is laid out, so subtasks such as Charlie and Echo
        // have to be open.
        panel->actionTree()->expandAll();
        // The current row influences where a copied item is placed, so a test that needs one sets
        // it afterwards.
        panel->actionTree()->setCurrentIndex(QModelIndex());
        // Comes last, because loading the list and changing the current row may emit signals that
        // are not part of the test.
        signalsSeen.clear();
    }
    // A point on the row of the uid at that x, or below every row for "".
    QPoint pointAt(const QString &uid, int x) const
    {
        // Three pixels above the lower edge of the viewport. This is below every row only as long
        // as the list is short enough to leave the bottom of the tree empty.
        if (uid.isEmpty())
            return QPoint(x, panel->actionTree()->viewport()->height() - 3);
        // Only the height comes from the row. The x is the caller's and is measured from the left
        // edge of the viewport, not from the indented text, which is what the indentation tests
        // rely on.
        const QRect rect = panel->actionTree()->visualRect(rowOf(uid));
        return QPoint(x, rect.center().y());
    }
    // Calls the panel's handler directly, without the tree and without a drag before it;
    // dropThroughTheTree() covers that way in.
    Dropped drop(const QMimeData *data, const QPoint &at, Qt::DropAction proposed,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton, modifiers);
        // The proposed action stays on the event if the panel does not set another. An expected
        // action equal to the proposed one can therefore mean that the panel left it alone.
        event.setDropAction(proposed);
        // Starts as refused, so an accepted result can only come from the panel.
        event.setAccepted(false);
        panel->addNewDropItem(&event);
        return { event.isAccepted(), event.dropAction() };
    }

    // A new panel on the settings as they are, its signals recorded.
    bool makePanel()
    {
        // Also called in the middle of a test to rebuild the panel after a setting has changed.
        // Connections to the old panel end with it, so nothing is recorded twice.
        delete panel;
        panel = new RecordingPanel;
        // The signals are connected only after this, so whatever the panel emits while it is first
        // shown is not recorded.
        if (!show(panel))
            return false;
        // Reads the title from column 0 whichever column the index is in. An invalid index, as
        // when nothing is selected, gives an empty title.
        const auto index = [](const QModelIndex &i) { return i.siblingAtColumn(0).data().toString(); };
        // The name is looked up as the signal arrives, not when the test compares. A signal with
        // an empty uid is recorded as plain "count:".
        connect(panel, &TLActionDockWidget::itemCountInListChanged, this,
                [this](const QString &uid) {
                    // An item by its name: a new item's uid is made anew each time.
                    signalsSeen << QStringLiteral("count:") + (uid.isEmpty() ? uid : field(uid, QStringLiteral("name")));
                });
        connect(panel, &TLActionDockWidget::itemCountForContextUIDChanged, this,
                [this](const QString &uid) { signalsSeen << QStringLiteral("context:") + uid; });
        connect(panel, &TLActionDockWidget::itemSelectionChanged, this,
                [this, index](const QModelIndex &i) { signalsSeen << QStringLiteral("selection:") + index(i); });
        connect(panel, &TLActionDockWidget::deactivateFirstRun, this,
                [this] { signalsSeen << QStringLiteral("firstrun"); });
        return true;
    }

private Q_SLOTS:
    // Global data: the whole set of tests is repeated for each row added here, and init() reads
    // the row's backend number.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { useQmlBesideTests(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        // A Wednesday afternoon.
        Clock::pin(QDateTime(QDate(2026, 12, 16), QTime(14, 37)));
        // The database has to be open and filled before makePanel(), since the panel reads from
        // it.
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillItems());
        // Set again for every test, because urlsMakeItemsByList() stores other values and settings
        // outlive a test. It must come before makePanel(), as the date strip takes its layout from
        // the setting when the panel is built.
        QSettings().setValue(QStringLiteral("reviewTimeSelection"), 2);
        QVERIFY(makePanel());
    }
    void cleanup()
    {
        delete panel;
        // makePanel() deletes whatever the pointer holds, so a pointer left standing here would be
        // deleted a second time in the next init().
        panel = nullptr;
        releaseReplacedModels();
        Clock::unpin();
    }

    // Drops on the Plan list, shown as Alpha(Charlie(Echo)),Bravo.
    void decisionTable_data()
    {
        // The rows follow the order in which the kinds of data are tried: contexts, items, URLs,
        // text. Rows that combine two kinds fix that order: "contexts:x+items:b" links the context
        // and leaves the parent of b as it was.
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("target"); // row uid, "" below every row
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("current"); // current row before, "" none
        QTest::addColumn<int>("proposed");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("writes"); // sync-log rows added
        QTest::addColumn<QStringList>("checks"); // "ref.field=value", "links=..", "attachments=..", "tree=.."
        QTest::addColumn<QStringList>("emitted");

        const int copy = Qt::CopyAction, move = Qt::MoveAction, link = Qt::LinkAction, ignore = Qt::IgnoreAction;
        const int none = Qt::NoModifier;
        // The links after Home has been dropped on Alpha without a special type. Alpha's type is
        // an empty string; a null would read "<null>".
        const QString plain = QStringLiteral("links=Alpha|Home|,Bravo|Home|A");
        const QString tree = QStringLiteral("tree=Alpha(Charlie(Echo)),Bravo");

        // Contexts first.
        QTest::newRow("context on a row") << "contexts:x" << "a" << 40 << "" << link << none << true << copy << 1
                                          << QStringList { plain } << QStringList { "context:x" };
        // Shift by itself stores the type R. The next row adds Control and gets the plain empty
        // type again, so the test is for Shift alone, not for Shift among others.
        QTest::newRow("context with Shift alone")
            << "contexts:x" << "a" << 40 << "" << link << int(Qt::ShiftModifier) << true << copy << 1
            << QStringList { "links=Alpha|Home|R,Bravo|Home|A" } << QStringList { "context:x" };
        QTest::newRow("context with Shift and Control")
            << "contexts:x" << "a" << 40 << "" << link << int(Qt::ShiftModifier | Qt::ControlModifier) << true << copy
            << 1 << QStringList { plain } << QStringList { "context:x" };
        // Bravo already has Home as "A". The drop is accepted and announced but writes nothing,
        // and the type A is not overwritten by the empty one.
        QTest::newRow("context the item carries already")
            << "contexts:x" << "b" << 40 << "" << link << none << true << copy << 0
            << QStringList { "links=Bravo|Home|A" } << QStringList { "context:x" };
        // A context needs a row to go to. Without one the event stays as it came in: not accepted,
        // with the proposed link action.
        QTest::newRow("context below the last row") << "contexts:x" << "" << 40 << "" << link << none << false << link
                                                    << 0 << QStringList { "links=Bravo|Home|A" } << QStringList();
        QTest::newRow("context together with an item")
            << "contexts:x+items:b" << "a" << 40 << "" << move << none << true << copy << 1
            << QStringList { plain, "b.super_uid=<null>" } << QStringList { "context:x" };

        // Then items: a copy through a template, a move by the indentation.
        QTest::newRow("item copied without a current row")
            << "items:b" << "a" << 40 << "" << copy << int(Qt::AltModifier) << true << copy << 2
            << QStringList { "tree=Alpha(Charlie(Echo)),Bravo,Bravo", "current=",
                             "links=Bravo|Home|A,Bravo|Home|A" }
            << QStringList { "count:Bravo" };
        // The copy becomes a sibling of the current row: with Charlie current it lands under
        // Alpha, while without a current row it lands at the top level. The current row does not
        // move to the copy. As the row above shows, the copy gets its own link to Home.
        QTest::newRow("item copied beside a current subtask")
            << "items:b" << "" << 40 << "c" << copy << int(Qt::AltModifier) << true << copy << 2
            << QStringList { "tree=Alpha(Charlie(Echo),Bravo),Bravo", "current=Charlie" }
            << QStringList { "count:Bravo" };
        // The x of the drop decides the level. On a top row the border lies between 5 and 6: at 5
        // the item goes to the top level, at 6 it becomes a subtask of the row. An accepted move
        // is answered with the link action although a move was proposed.
        QTest::newRow("item moved at x 5 on a top row") << "items:c" << "b" << 5 << "" << move << none << true << link
                                                        << 1 << QStringList { "c.super_uid=<null>" } << QStringList();
        QTest::newRow("item moved at x 6 on a top row") << "items:b" << "a" << 6 << "" << move << none << true << link
                                                        << 1 << QStringList { "b.super_uid=a" } << QStringList();
        // Echo sits two levels down, and here the border lies between 33 and 34. That is 28 pixels
        // further right than on a top row, so it moves with the row's indentation. Left of it
        // Bravo stays at the top level, yet the move is still accepted and counts as one write.
        QTest::newRow("item moved at x 33 on a depth 2 row")
            << "items:b" << "e" << 33 << "" << move << none << true << link << 1 << QStringList { "b.super_uid=<null>" }
            << QStringList();
        QTest::newRow("item moved at x 34 on a depth 2 row")
            << "items:b" << "e" << 34 << "" << move << none << true << link << 1
            << QStringList { "b.super_uid=e", "tree=Alpha(Charlie(Echo(Bravo)))" } << QStringList();
        // An item cannot be its own parent. The drop is refused without a write, but the action
        // has already become link, unlike the hidden and unknown items below, which end with
        // ignore.
        QTest::newRow("item moved onto its own row")
            << "items:b" << "b" << 40 << "" << move << none << false << link << 0
            << QStringList { "b.super_uid=<null>", tree } << QStringList();
        // Taking Echo as parent would close a circle, since Echo is below Charlie and Charlie
        // below Alpha. Neither end of the chain may change.
        QTest::newRow("item moved onto its own subtask")
            << "items:a" << "e" << 40 << "" << move << none << false << link << 0
            << QStringList { "a.super_uid=<null>", "e.super_uid=c", tree } << QStringList();
        // No row means no parent: Charlie leaves Alpha and goes to the top level, whatever the x.
        QTest::newRow("item moved below the last row") << "items:c" << "" << 40 << "" << move << none << true << link
                                                       << 1 << QStringList { "c.super_uid=<null>" } << QStringList();
        // Only copy and move are carried out for items. A proposed link changes nothing.
        QTest::newRow("item with the link action") << "items:b" << "a" << 40 << "" << link << none << false << link
                                                   << 0 << QStringList { "b.super_uid=<null>" } << QStringList();
        // Hidden has protection level 3 and is not in the shown tree. Neither a copy nor a move
        // may reach it through its uid, and the action is set to ignore, the same answer as for a
        // uid that does not exist.
        QTest::newRow("item hidden at the level copied")
            << "items:h" << "" << 40 << "" << copy << int(Qt::AltModifier) << false << ignore << 0
            << QStringList { tree } << QStringList();
        QTest::newRow("item hidden at the level moved")
            << "items:h" << "a" << 40 << "" << move << none << false << ignore << 0 << QStringList { "h.super_uid=<null>" }
            << QStringList();
        QTest::newRow("unknown item") << "items:nowhere" << "a" << 40 << "" << move << none << false << ignore << 0
                                      << QStringList { tree } << QStringList();
        // Items are tried before URLs, so Bravo moves under Alpha and the address is not attached
        // to anything.
        QTest::newRow("item together with URLs")
            << "items:b+urls:https://example.org/u" << "a" << 40 << "" << move << none << true << link << 1
            << QStringList { "b.super_uid=a", "attachments=" } << QStringList();

        // Then URLs: attachments of the row, or new items.
        QTest::newRow("URLs on a row")
            << "urls:https://example.org/one https://example.org/two" << "a" << 40 << "" << copy << none << false
            << copy << 2 << QStringList { "attachments=Alpha|https://example.org/one,Alpha|https://example.org/two", tree }
            << QStringList { "selection:Alpha", "selection:Alpha", "count:", "firstrun" };
        // Three writes: the item, its attachment and its link to Desk. The link comes from the
        // context that the Plan project gives to new items, hence the type C. Unlike dropped text,
        // the new item becomes the current row.
        QTest::newRow("URL below the last row")
            << "urls:https://example.org/one" << "" << 40 << "" << copy << none << true << copy << 3
            << QStringList { "tree=Alpha(Charlie(Echo)),Bravo,https://example.org/one",
                             "current=https://example.org/one", "@https://example.org/one.tlprojects_uid=p",
                             "attachments=https://example.org/one|https://example.org/one",
                             "links=Bravo|Home|A,https://example.org/one|Desk|C" }
            << QStringList { "selection:https://example.org/one", "count:https://example.org/one", "firstrun" };
        // The URL format is present but empty. No item is made and nothing is announced.
        QTest::newRow("empty URL list") << "urls:" << "" << 40 << "" << copy << none << false << copy << 0
                                        << QStringList { tree } << QStringList();

        // Then text: an Information item.
        QTest::newRow("text") << "text:Call\nthe bank" << "a" << 40 << "" << copy << none << true << copy << 2
                              << QStringList { "@Call\nthe bank.task_type=1", "@Call\nthe bank.super_uid=<null>",
                                               "current=" }
                              << QStringList { "count:", "firstrun" };
        // A drag from the project tree carries the project's uid as well as its name as text. The
        // uid is not used, so the name becomes an item like any other text. It gets task_type 1
        // although the project's own setting for new items is 2.
        QTest::newRow("project dragged from the project tree")
            << "projects:p+text:Plan" << "" << 40 << "" << copy << none << true << copy << 2
            << QStringList { "tree=Alpha(Charlie(Echo)),Bravo,Plan", "@Plan.task_type=1" }
            << QStringList { "count:", "firstrun" };
        QTest::newRow("nothing usable") << "other" << "a" << 40 << "" << copy << none << false << copy << 0
                                        << QStringList { tree } << QStringList();
    }
    void decisionTable()
    {
        QFETCH(QString, data);
        QFETCH(QString, target);
        QFETCH(int, x);
        QFETCH(QString, current);
        QFETCH(int, proposed);
        QFETCH(int, modifiers);
        showList(QStringLiteral("p"));
        // Set after showList(), which clears the current row.
        if (!current.isEmpty())
            panel->actionTree()->setCurrentIndex(rowOf(current));
        // Cleared a second time, because making a row current may itself emit a selection signal.
        signalsSeen.clear();
        // Only the difference counts, as filling the database may have logged rows of its own.
        const int before = ItemFixture::syncLogRows();
        std::unique_ptr<QMimeData> mime(dragData(data));

        const Dropped result = drop(mime.get(), pointAt(target, x), Qt::DropAction(proposed),
                                    Qt::KeyboardModifiers(modifiers));

        QTEST(result.accepted, "accepted");
        QTEST(int(result.action), "action");
        QTEST(ItemFixture::syncLogRows() - before, "writes");
        QTEST(signalsSeen, "emitted");
        QFETCH(QStringList, checks);
        for (const QString &check : checks) {
            const QString key = check.section(QLatin1Char('='), 0, 0);
            const QString expected = check.section(QLatin1Char('='), 1);
            QString actual;
            if (key == QLatin1String("links"))
                actual = links().join(QLatin1Char(','));
            else if (key == QLatin1String("attachments"))
                actual = attachments().join(QLatin1Char(','));
            else if (key == QLatin1String("tree"))
                actual = names(*panel->actionTree()->model());
            else if (key == QLatin1String("current"))
                actual = panel->actionTree()->currentIndex().siblingAtColumn(0).data().toString();
            else
                actual = field(key.section(QLatin1Char('.'), 0, -2), key.section(QLatin1Char('.'), -1));
            // Names the check and the value found, since one row of the table may hold several
            // checks.
            QVERIFY2(actual == expected, qPrintable(check + QStringLiteral(" but was ") + actual));
        }
    }

    // The tree hands its drops to the panel.
    void dropThroughTheTree()
    {
        showList(QStringLiteral("p"));
        std::unique_ptr<QMimeData> mime(dragData(QStringLiteral("text:Through")));
        QWidget *viewport = panel->actionTree()->viewport();
        const QPoint at = pointAt(QString(), 40);
        // The events go to the viewport, which is where an item view receives its drags. Enter
        // must come first and be accepted: Qt passes the move and the drop on to the widget that
        // accepted the enter event.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent over(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &over);
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
        QVERIFY(event.isAccepted());
        QCOMPARE(event.dropAction(), Qt::CopyAction);
        // The item is stored in the shown project, so the drop went the whole way from the tree
        // through the panel to the database.
        QCOMPARE(field(QStringLiteral("@Through"), QStringLiteral("tlprojects_uid")), QStringLiteral("p"));
    }

    // A link dropped outside every row becomes an item of the shown list,
    // or an Inbox item tied to the review list or context.
    void urlsMakeItemsByList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("isContext");
        QTest::addColumn<int>("strip"); // "reviewTimeSelection"
        QTest::addColumn<int>("segment"); // -1: as the list selects
        QTest::addColumn<QString>("project");
        // Days from now, "month" for this month's first day, "" for none: the
        // date strip's table, as for dropped text and new items.
        QTest::addColumn<QString>("review");
        QTest::addColumn<QString>("flagged");
        QTest::addColumn<QStringList>("contexts");
        QTest::addColumn<QStringList>("emitted");

        const QString link = QStringLiteral("https://example.org/x");
        // What a drop emits for most lists. The new item is selected before it is counted, and
        // only then is the first-run signal sent. The context list puts "context:x" in front of
        // these.
        const QStringList plain { "selection:" + link, "count:" + link, "firstrun" };
        QTest::newRow("project") << "p" << 0 << 2 << -1 << "p" << "" << "0" << QStringList { "Desk|C" } << plain;
        QTest::newRow("Inbox") << kInbox << 0 << 2 << -1 << kInbox << "" << "0" << QStringList() << plain;
        QTest::newRow("Flagged") << kFlagged << 0 << 2 << -1 << kInbox << "" << "1" << QStringList() << plain;
        QTest::newRow("Everything") << kEverything << 0 << 2 << -1 << kInbox << "" << "0" << QStringList() << plain;
        // The new item is filed in the Inbox and linked to the shown context with an empty type,
        // hence "Home|" with nothing after the bar.
        QTest::newRow("context") << "x" << 1 << 2 << -1 << kInbox << "" << "0" << QStringList { "Home|" }
                                 << QStringList { "context:x", "selection:" + link, "count:" + link, "firstrun" };
        QTest::newRow("Trash") << kTrash << 0 << 2 << -1 << kInbox << "" << "0" << QStringList() << plain;
        QTest::newRow("Completed") << kCompleted << 0 << 2 << -1 << kInbox << "" << "0" << QStringList() << plain;
        QTest::newRow("next steps, segment 0") << kNextSteps << 0 << 2 << 0 << kInbox << "" << "0" << QStringList()
                                               << plain;
        // From here on the segment decides the review date. What a segment number stands for
        // depends on the strip's layout, so each number has to be read together with the strip
        // column.
        QTest::newRow("next steps, long strip, 9") << kNextSteps << 0 << 2 << 9 << kInbox << "3" << "0"
                                                   << QStringList() << plain;
        QTest::newRow("next steps, long strip, 1") << kNextSteps << 0 << 2 << 1 << kInbox << "month" << "0"
                                                   << QStringList() << plain;
        QTest::newRow("next steps, long strip, 3") << kNextSteps << 0 << 2 << 3 << kInbox << "-1" << "0"
                                                   << QStringList() << plain;
        QTest::newRow("next steps, long strip, 4") << kNextSteps << 0 << 2 << 4 << kInbox << "5" << "0"
                                                   << QStringList() << plain;
        QTest::newRow("next steps, long strip, 5") << kNextSteps << 0 << 2 << 5 << kInbox << "-1" << "0"
                                                   << QStringList() << plain;
        QTest::newRow("next steps, long strip, 11") << kNextSteps << 0 << 2 << 11 << kInbox << "" << "0"
                                                    << QStringList() << plain;
        // Shares segment 4 and the result of 5 days with the long strip. The layouts part further
        // on: the last segment tested, the one without a date, is 11 in the long strip and 7 in
        // the short one.
        QTest::newRow("next steps, short strip, 4") << kNextSteps << 0 << 1 << 4 << kInbox << "5" << "0"
                                                    << QStringList() << plain;
        QTest::newRow("next steps, short strip, 6") << kNextSteps << 0 << 1 << 6 << kInbox << "1" << "0"
                                                    << QStringList() << plain;
        QTest::newRow("next steps, short strip, 7") << kNextSteps << 0 << 1 << 7 << kInbox << "" << "0"
                                                    << QStringList() << plain;
    }
    void urlsMakeItemsByList()
    {
        QFETCH(QString, list);
        QFETCH(int, isContext);
        QFETCH(int, strip);
        QFETCH(int, segment);
        QFETCH(QString, review);
        QSettings().setValue(QStringLiteral("reviewTimeSelection"), strip);
        // The strip is laid out when the panel is made.
        QVERIFY(makePanel());
        showList(list, isContext);
        // Comes after showList(), because loading a list selects a segment of its own. Signals
        // from this click are dropped so that only those of the drop are compared.
        if (segment >= 0) {
            part<BWDateSegmentControl>(*panel, "dateStrip")->setSegmentSelected(segment, true, true);
            signalsSeen.clear();
        }
        std::unique_ptr<QMimeData> mime(dragData(QStringLiteral("urls:https://example.org/x")));

        const Dropped result = drop(mime.get(), pointAt(QString(), 40), Qt::CopyAction);

        QVERIFY(result.accepted);
        QCOMPARE(result.action, Qt::CopyAction);
        const QString made = QStringLiteral("@https://example.org/x");
        QTEST(field(made, QStringLiteral("tlprojects_uid")), "project");
        QTEST(field(made, QStringLiteral("flagged")), "flagged");
        // With the clock pinned to the 16th, "month" gives 1 - 16 = -15 days, which is the 1st of
        // December at the pinned time of day. An empty text converts to 0, but the next step turns
        // it into "<null>" before the number is used.
        const int days = review == QLatin1String("month") ? 1 - Clock::now().date().day() : review.toInt();
        const QString expectedReview = review.isEmpty()
            ? QStringLiteral("<null>")
            : BWHelper::dateTimeToStoredString(Clock::now().addDays(days));
        QCOMPARE(field(made, QStringLiteral("review_dt")), expectedReview);
        QCOMPARE(field(made, QStringLiteral("url")), QStringLiteral("https://example.org/x"));
        // The address is kept twice, as the item's own url and as an attachment. Exactly one
        // attachment is expected.
        QCOMPARE(rows(QStringLiteral("select a.link from tlattachments a, tlitems i where a.itemuid = i.uid and i.name=?"),
                      { QStringLiteral("https://example.org/x") }),
                 QStringList { QStringLiteral("https://example.org/x") });
        QStringList contexts;
        for (const QString &l : links()) {
            if (l.startsWith(QLatin1String("https://example.org/x|")))
                contexts << l.section(QLatin1Char('|'), 1);
        }
        QTEST(contexts, "contexts");
        QTEST(signalsSeen, "emitted");
        QCOMPARE(panel->actionTree()->currentIndex().siblingAtColumn(0).data().toString(),
                 QStringLiteral("https://example.org/x"));
    }

    // Text dropped where a list holds no items of its own is filed in the
    // Inbox with what ties it to the shown list, and shows there after a
    // reload (in the Inbox for Trash and Completed).
    void textIsFiledByList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("isContext");
        QTest::addColumn<int>("segment"); // -1: as the list selects
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("review"); // days from now, "" for none
        QTest::addColumn<QString>("flagged");
        QTest::addColumn<QStringList>("contexts");
        QTest::addColumn<QString>("shownIn");

        // Desk comes from the project's own context for new items, as it does for a dropped URL.
        // The contexts column holds only the subject here, without the type.
        QTest::newRow("project") << "p" << 0 << -1 << "p" << "" << "0" << QStringList { "Desk" } << "p";
        QTest::newRow("Flagged") << kFlagged << 0 << -1 << kInbox << "" << "1" << QStringList() << kFlagged;
        QTest::newRow("context") << "x" << 1 << -1 << kInbox << "" << "0" << QStringList { "Home" } << "x";
        QTest::newRow("next steps, segment 9") << kNextSteps << 0 << 9 << kInbox << "3" << "0" << QStringList()
                                               << kNextSteps;
        // New text is not put in the Trash or among the completed items. It goes to the Inbox, so
        // that is the list searched for it afterwards.
        QTest::newRow("Trash") << kTrash << 0 << -1 << kInbox << "" << "0" << QStringList() << kInbox;
        QTest::newRow("Completed") << kCompleted << 0 << -1 << kInbox << "" << "0" << QStringList() << kInbox;
    }
    void textIsFiledByList()
    {
        QFETCH(QString, list);
        QFETCH(int, isContext);
        QFETCH(int, segment);
        QFETCH(QString, review);
        QFETCH(QString, shownIn);
        showList(list, isContext);
        // Signals are not compared in this test, so those of the click need not be cleared.
        if (segment >= 0)
            part<BWDateSegmentControl>(*panel, "dateStrip")->setSegmentSelected(segment, true, true);
        std::unique_ptr<QMimeData> mime(dragData(QStringLiteral("text:Dropped note")));

        const Dropped result = drop(mime.get(), pointAt(QString(), 40), Qt::CopyAction);

        QVERIFY(result.accepted);
        const QString made = QStringLiteral("@Dropped note");
        QTEST(field(made, QStringLiteral("tlprojects_uid")), "project");
        QTEST(field(made, QStringLiteral("flagged")), "flagged");
        // The value 1 is expected in every list, also in the Plan project, whose setting for new
        // items is 2.
        QCOMPARE(field(made, QStringLiteral("task_type")), QStringLiteral("1"));
        const QString expectedReview = review.isEmpty()
            ? QStringLiteral("<null>")
            : BWHelper::dateTimeToStoredString(Clock::now().addDays(review.toInt()));
        QCOMPARE(field(made, QStringLiteral("review_dt")), expectedReview);
        QStringList contexts;
        for (const QString &l : links()) {
            if (l.startsWith(QLatin1String("Dropped note|")))
                contexts << l.section(QLatin1Char('|'), 1, 1);
        }
        QTEST(contexts, "contexts");

        // Loads the list afresh, so the item must come from the database and not from what the
        // drop left in the tree. Of the lists named in shownIn only "x" is a context.
        showList(shownIn, shownIn == QLatin1String("x") ? 1 : 0);
        // The reload selects the list's own segment again. The chosen one has to be set once more,
        // as the item's review date belongs to that segment.
        if (segment >= 0)
            part<BWDateSegmentControl>(*panel, "dateStrip")->setSegmentSelected(segment, true, true);
        QVERIFY2(names(*panel->actionTree()->model()).contains(QLatin1String("Dropped note")),
                 qPrintable(names(*panel->actionTree()->model())));
    }

    // Text is titled whole, line breaks inside included, but without the
    // line breaks and spaces around it; text of nothing else makes nothing.
    void droppedTextTitles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles"); // of the items made

        QTest::newRow("line feed at the end") << "Call the bank\n" << QStringList { "Call the bank" };
        QTest::newRow("CR LF inside and at the end") << "Call\r\nthe bank\r\n" << QStringList { "Call\r\nthe bank" };
        // U+2029 is the Unicode paragraph separator, which counts as white space at the end just
        // like a line feed.
        QTest::newRow("Unicode line end") << QStringLiteral("Pay rent\u2029") << QStringList { "Pay rent" };
        QTest::newRow("spaces and breaks around") << "  \n Pay rent \t\n\n" << QStringList { "Pay rent" };
        QTest::newRow("line breaks only") << "\n\r\n \n" << QStringList();
    }
    void droppedTextTitles()
    {
        QFETCH(QString, text);
        showList(QStringLiteral("p"));
        // New items are found by leaving out the uids of fillItems(). An item added to the fixture
        // must be added here too, or it would be taken for a dropped one.
        const QString made = QStringLiteral("select name from tlitems where uid not in ('a', 'b', 'c', 'e', 'h', 'i')");
        QMimeData mime;
        mime.setText(text);

        const Dropped result = drop(&mime, pointAt(QString(), 40), Qt::CopyAction);

        QFETCH(QStringList, titles);
        QCOMPARE(rows(made), titles);
        // Both answers follow from whether an item was made: text of line breaks only is neither
        // accepted nor announced.
        QCOMPARE(result.accepted, !titles.isEmpty());
        QCOMPARE(signalsSeen.isEmpty(), titles.isEmpty());
    }

    // When the database refuses the new item, nothing acts on another row:
    // no row is flagged, linked, selected or reported, nothing is stored,
    // and the drop that made nothing announces nothing but the notice.
    void refusedInsertsTouchNoOtherRow_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("isContext");
        QTest::addColumn<QString>("data");

        QTest::newRow("URL on Flagged") << kFlagged << 0 << "urls:https://example.org/x";
        QTest::newRow("URL on a context") << "x" << 1 << "urls:https://example.org/x";
        QTest::newRow("URL on a project") << "p" << 0 << "urls:https://example.org/x";
        QTest::newRow("text on a project") << "p" << 0 << "text:Dropped note";
        QTest::newRow("text on a context") << "x" << 1 << "text:Dropped note";
    }
    void refusedInsertsTouchNoOtherRow()
    {
        QFETCH(QString, list);
        QFETCH(int, isContext);
        QFETCH(QString, data);
        // Set up before the drop, so that it is already watching when the notice appears.
        MessageBoxWatch notices({ MessageBoxWatch::Accept });
        showList(list, isContext);
        // The shown list's last row is current, as after an earlier drop.
        const QAbstractItemModel *shown = panel->actionTree()->model();
        // In an empty list this asks for row -1 and gets an invalid index. No row is then current,
        // the title is empty, and the comparison at the end still holds.
        const QModelIndex last = shown->index(shown->rowCount() - 1, 0);
        panel->actionTree()->setCurrentIndex(last);
        // Kept as text, because the index may no longer be valid after the drop.
        const QString current = last.data().toString();
        const QString tree = names(*shown);
        const QStringList linksBefore = links();
        const QStringList flaggedBefore = rows(QStringLiteral("select uid from tlitems where flagged=1 order by uid"));
        const int logBefore = ItemFixture::syncLogRows();
        // Refusal starts only now, after the list has been loaded and the stored state noted.
        QVERIFY(ItemFixture::refuseInserts(QStringLiteral("tlitems")));
        signalsSeen.clear();
        std::unique_ptr<QMimeData> mime(dragData(data));

        const Dropped result = drop(mime.get(), pointAt(QString(), 40), Qt::CopyAction);

        QVERIFY(!result.accepted);
        QCOMPARE(signalsSeen, QStringList());
        // The notice may appear after the drop has returned, so the test waits for it before it
        // compares the stored state.
        QVERIFY(notices.waitForBoxes(1));
        QCOMPARE(ItemFixture::syncLogRows(), logBefore);
        QCOMPARE(links(), linksBefore);
        // links() would not show a row made with an empty item uid, so the comparison above cannot
        // catch it.
        QCOMPARE(unlinkedContextRows(), 0);
        QCOMPARE(rows(QStringLiteral("select uid from tlitems where flagged=1 order by uid")), flaggedBefore);
        QCOMPARE(names(*panel->actionTree()->model()), tree);
        QCOMPARE(panel->actionTree()->currentIndex().siblingAtColumn(0).data().toString(), current);
    }

    // Every panel command the database refuses leaves what is stored as it
    // was, shows the stored row, announces nothing and tells the user once.
    void refusedCommandsShowTheStoredRow_data()
    {
        // Either a single word or words separated by spaces: "drop <data> on <uid>", "copy <data>"
        // or "flagged <data>". The data itself may hold no space, so only one URL fits.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("refused"); // "updates:<uid>" or "<operation>:<table>"
        QTest::addColumn<QString>("watched"); // the row compared with the stored one, "" for none

        QTest::newRow("context dropped on a row") << "drop contexts:y on a" << "insert:tlitemcontext" << "a";
        QTest::newRow("item dropped as a subtask") << "drop items:b on a" << "updates:b" << "b";
        QTest::newRow("item copied") << "copy items:b" << "insert:tlitems" << "b";
        // Here the insert is allowed and the later update is refused. As the stored state must
        // equal the one before, the item already inserted may not be left behind.
        QTest::newRow("link dropped on Flagged") << "flagged urls:https://example.org/f" << "update:tlitems" << "";
        QTest::newRow("link dropped on a row") << "drop urls:https://example.org/a on a" << "insert:tlattachments"
                                               << "a";
        QTest::newRow("item dropped on the date strip") << "strip" << "updates:b" << "b";
        QTest::newRow("rescheduled") << "reschedule" << "updates:b" << "b";
        QTest::newRow("restored from the Trash") << "restore" << "updates:b" << "b";
    }
    void refusedCommandsShowTheStoredRow()
    {
        QFETCH(QString, command);
        QFETCH(QString, refused);
        QFETCH(QString, watched);
        if (command == QLatin1String("restore")) {
            // Bravo has to be in the Trash before the Trash is shown. It is put there by a direct
            // statement, so that no panel command is involved yet.
            QVERIFY(BWDBHelper::runCommand(QStringLiteral("update tlitems set deleted_flag=1 where uid='b'")));
            showList(kTrash);
        } else if (command.startsWith(QLatin1String("flagged"))) {
            showList(kFlagged);
        } else {
            showList(QStringLiteral("p"));
        }
        // The reschedule and restore commands name no item, so Bravo is made the current row for
        // them to work on.
        panel->actionTree()->setCurrentIndex(rowOf(QStringLiteral("b")));
        signalsSeen.clear();
        // Items come in uid order, and the links and attachments in the order of their own
        // statements, so two snapshots can be compared as plain lists.
        const auto state = [] {
            return rows(QStringLiteral("select uid, name, tlprojects_uid, super_uid, flagged, review_dt, "
                                       "deleted_flag from tlitems order by uid"))
                + links() + attachments();
        };
        // Taken after the update that puts Bravo in the Trash, so that change is part of the
        // expected state.
        const QStringList before = state();
        const QString table = refused.section(QLatin1Char(':'), 1);
        // "updates:b" refuses changes to the item b only, while "insert:tlitems" refuses one
        // operation on a whole table. In the first form the part after the colon is a uid, in
        // spite of the variable's name.
        QVERIFY(refused.startsWith(QLatin1String("updates:"))
                    ? ItemFixture::refuseUpdatesOf(table)
                    : TestDatabase::refuse(refused.section(QLatin1Char(':'), 0, 0), table));
        // Two answers are prepared although one box is expected; the last check of the test is
        // that the second never comes.
        MessageBoxWatch notices({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });

        const QString data = command.section(QLatin1Char(' '), 1, 1);
        if (command.startsWith(QLatin1String("drop "))) {
            std::unique_ptr<QMimeData> mime(dragData(data));
            // "drop items:b on a" yields the data "items:b" and the row a. An x of 200 lies well
            // to the right of the border for a top row, so the item is moved to become a subtask.
            drop(mime.get(), pointAt(command.section(QLatin1Char(' '), 3, 3), 200), Qt::MoveAction);
        } else if (command.startsWith(QLatin1String("copy ")) || command.startsWith(QLatin1String("flagged "))) {
            std::unique_ptr<QMimeData> mime(dragData(data));
            drop(mime.get(), pointAt(QString(), 40), Qt::CopyAction);
        } else if (command == QLatin1String("strip")) {
            std::unique_ptr<QMimeData> mime(dragData(QStringLiteral("items:b")));
            QDropEvent event(QPointF(5, 5), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            // Calls the strip's handler directly with a segment number, so the position in the
            // event does not choose the segment.
            panel->moveDropItemToDateSegment(&event, 1);
        } else if (command == QLatin1String("reschedule")) {
            part<BWSegmentControl>(*panel, "rescheduleSegments")->setSegmentSelected(7, true);
        } else {
            part<BWSegmentControl>(*panel, "trashSegments")->setSegmentSelected(0, true);
        }

        QVERIFY(notices.waitForBoxes(1));
        QCOMPARE(state(), before);
        QCOMPARE(signalsSeen, QStringList());
        // The tree must not go on showing the change that was refused. Rows without a watched uid
        // skip this comparison.
        if (!watched.isEmpty())
            QCOMPARE(ItemFixture::shownRow(rowOf(watched)), ItemFixture::storedRow(watched));
        // Stands last, because a box that does not come can only be confirmed by waiting the time
        // out.
        QVERIFY(!notices.waitForBoxes(2, 300));
    }

    // Text that comes along with URLs gives the titles. Its first line is used for every URL, and
    // an address without usable text becomes its own title.
    void urlTitles_data()
    {
        QTest::addColumn<QString>("urls");
        QTest::addColumn<QString>("text"); // "<none>" for no text
        QTest::addColumn<QStringList>("titles"); // "title|url" of the new items

        QTest::newRow("three URLs with three lines")
            << "https://e.org/1 https://e.org/2 https://e.org/3" << "First\nSecond\nThird"
            << QStringList { "First|https://e.org/1", "First|https://e.org/2", "First|https://e.org/3" };
        // The carriage return belongs to the line end and must not stay in the title.
        QTest::newRow("text with CR LF line ends") << "https://e.org/1 https://e.org/2" << "A page\r\nabout it\r\n"
                                                   << QStringList { "A page|https://e.org/1", "A page|https://e.org/2" };
        QTest::newRow("text of line feeds only") << "https://e.org/1" << "\n\n\n"
                                                 << QStringList { "https://e.org/1|https://e.org/1" };
        QTest::newRow("no text") << "https://e.org/1" << "<none>" << QStringList { "https://e.org/1|https://e.org/1" };
    }
    void urlTitles()
    {
        QFETCH(QString, urls);
        QFETCH(QString, text);
        showList(kInbox);
        QString spec = QStringLiteral("urls:") + urls;
        if (text != QLatin1String("<none>"))
            spec += QStringLiteral("+text:") + text;
        std::unique_ptr<QMimeData> mime(dragData(spec));
        drop(mime.get(), pointAt(QString(), 40), Qt::CopyAction);
        // Ordering by url puts the rows in the order of the table, whatever order the items were
        // made in.
        QTEST(rows(QStringLiteral("select name, url from tlitems where url like 'https://e.org/%' order by url")),
              "titles");
    }

    // URLs dropped on a list's entry go to that list, which need not be the one shown. The rows
    // cover both cases.
    void urlsFiledIntoANamedList_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("review");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("tree"); // shown tree after
        QTest::addColumn<QStringList>("emitted");
        QTest::addColumn<QStringList>("links");

        const QString one = QStringLiteral("https://e.org/1");
        const QString two = QStringLiteral("https://e.org/2");
        // Already in the form in which dates are stored, so the same text is expected back from
        // the database.
        const QString review = QStringLiteral("2026-12-17 13:37:00 +0000");
        // The new items appear in the shown tree, but Ivy stays the current row. Its selection
        // signal is recorded twice, once for each URL.
        QTest::newRow("shown list") << kInbox << review << "" << "Ivy," + one + "," + two
                                    << QStringList { "selection:Ivy", "selection:Ivy", "count:", "firstrun" }
                                    << QStringList { "Bravo|Home|A" };
        // The shown tree stays as it is. For each URL the Inbox is announced first and then the
        // context, and both items are linked to Home with an empty type. The count and first-run
        // signals come once, at the end.
        QTest::newRow("other list with a context")
            << "p" << review << "x" << "Alpha(Charlie(Echo)),Bravo"
            << QStringList { "context:" + kInbox, "context:x", "context:" + kInbox, "context:x", "count:", "firstrun" }
            << QStringList { "Bravo|Home|A", one + "|Home|", two + "|Home|" };
        QTest::newRow("other list without a context")
            << "p" << "" << "" << "Alpha(Charlie(Echo)),Bravo"
            << QStringList { "context:" + kInbox, "context:" + kInbox, "count:", "firstrun" }
            << QStringList { "Bravo|Home|A" };
    }
    void urlsFiledIntoANamedList()
    {
        QFETCH(QString, shown);
        QFETCH(QString, review);
        QFETCH(QString, context);
        showList(shown);
        // Gives the drop a current row to leave alone; the last comparison checks that it is still
        // Ivy.
        if (shown == kInbox)
            panel->actionTree()->setCurrentIndex(rowOf(QStringLiteral("i")));
        signalsSeen.clear();
        std::unique_ptr<QMimeData> mime(dragData(QStringLiteral("urls:https://e.org/1 https://e.org/2")));
        QDropEvent event(QPoint(1, 1), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // Starts with a move that is not accepted, so both the copy action and the acceptance
        // checked below must come from the panel.
        event.setDropAction(Qt::MoveAction);
        event.setAccepted(false);

        panel->addURLsDroppedOnProject(&event, kInbox, review, context);

        QVERIFY(event.isAccepted());
        QCOMPARE(event.dropAction(), Qt::CopyAction);
        for (const QString &made : { QStringLiteral("@https://e.org/1"), QStringLiteral("@https://e.org/2") }) {
            QCOMPARE(field(made, QStringLiteral("tlprojects_uid")), kInbox);
            QCOMPARE(field(made, QStringLiteral("review_dt")), review.isEmpty() ? QStringLiteral("<null>") : review);
        }
        QTEST(links(), "links");
        QTEST(signalsSeen, "emitted");
        QTEST(names(*panel->actionTree()->model()), "tree");
        if (shown == kInbox)
            QCOMPARE(panel->actionTree()->currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("Ivy"));
    }

    // A refused insert makes no item to count or to link to the context.
    void urlsFiledIntoANamedListWhenInsertsAreRefused()
    {
        showList(QStringLiteral("p"));
        const QStringList linksBefore = links();
        const int logBefore = ItemFixture::syncLogRows();
        QVERIFY(ItemFixture::refuseInserts(QStringLiteral("tlitems")));
        std::unique_ptr<QMimeData> mime(dragData(QStringLiteral("urls:https://e.org/1 https://e.org/2")));
        QDropEvent event(QPoint(1, 1), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);

        // A context is passed on purpose: if the panel went on after the refused insert, it would
        // show as a link or as a "context:" signal.
        panel->addURLsDroppedOnProject(&event, kInbox, QString(), QStringLiteral("x"));

        QCOMPARE(ItemFixture::syncLogRows(), logBefore);
        QCOMPARE(links(), linksBefore);
        QCOMPARE(unlinkedContextRows(), 0);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("url like 'https://e.org/%'")), 0);
        // Only the "context:" signals are ruled out; others may still be emitted. The message
        // lists all that were seen.
        QVERIFY2(std::none_of(signalsSeen.cbegin(), signalsSeen.cend(),
                              [](const QString &s) { return s.startsWith(QLatin1String("context:")); }),
                 qPrintable(signalsSeen.join(QLatin1Char(','))));
    }

    void urlsFiledIntoANamedListNeedURLs()
    {
        showList(kInbox);
        const int before = ItemFixture::syncLogRows();
        std::unique_ptr<QMimeData> mime(dragData(QStringLiteral("text:No link")));
        QDropEvent event(QPoint(1, 1), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        event.setDropAction(Qt::MoveAction);
        // The event starts as accepted, the reverse of the other tests, so the panel has to refuse
        // it itself. The action becomes copy even though nothing is done.
        event.setAccepted(true);
        panel->addURLsDroppedOnProject(&event, kInbox);
        QVERIFY(!event.isAccepted());
        QCOMPARE(event.dropAction(), Qt::CopyAction);
        QCOMPARE(ItemFixture::syncLogRows(), before);
        QVERIFY(signalsSeen.isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the code that moc generates for it has
// to be included here. Without it the program would not link.
TESSALY_TEST_MAIN(TestTLActionDockWidgetDrops)
#include "tst_tlactiondockwidgetdrops.moc"
