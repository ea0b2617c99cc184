/*
 * Tests the project tree widget from the outside: rows go into a database, a model loads them, and
 * the widget is driven by context menu requests, key events and direct calls. Results are read
 * back from signals, model cells, stored rows, the sync log and grabbed pixels. Before a test
 * runs, init() opens a fresh database and shows a tree over it; afterwards cleanup() drops the
 * tree and then the model. A test that writes rows straight to the database has to reload the
 * model or show the tree again before it looks for them. The menu helpers arm an answer first and
 * ask for the menu second, because the menu blocks until it is closed.
 */
#include "BWDBHelper.h"
#include "BWTagLabel.h"
#include "DialogDriver.h"
#include "LargeTextEditor.h"
#include "ModelWriteChecks.h"
#include "ProjectTreeFixture.h"
#include "TLProjectTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TreeExpansion.h"
#include "WidgetTestSupport.h"

#include <QLineEdit>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPicture>
#include <QPlainTextEdit>
#include <QSignalSpy>

using namespace ProjectTreeFixture;
using ModelWriteChecks::stored;
using ModelWriteChecks::syncLog;

namespace {

// Opens the context menu as a right click at the row would, and hands the
// menu to `answer` while it runs; the menu is closed afterwards.
void runMenuAt(TLProjectTreeWidget &tree, const QPoint &point, const std::function<void(QMenu *)> &answer)
{
    // Armed before the signal goes out, since the menu's own loop blocks the emit below. Capturing
    // by reference is sound because the answer runs while this function is still on the stack.
    auto done = DialogDriver::answerNextPopup([&](QWidget *popup) {
        auto *menu = qobject_cast<QMenu *>(popup);
        // A popup that is not a menu is closed unanswered, so the caller's results stay empty and
        // its comparison fails rather than the run hanging.
        if (menu)
            answer(menu);
        popup->close();
    });
    // The menu runs modally: the answer has run when this returns.
    emit tree.customContextMenuRequested(point);
    // Catches a request that opened no popup. A failed check returns from this helper alone; the
    // calling test goes on to its next line.
    QVERIFY(*done);
}

// Reading the menu has the effects of a real right click: the row becomes current and is
// activated. Tests that count those signals must allow for it.
QStringList menuAt(TLProjectTreeWidget &tree, const QString &uid)
{
    QStringList entries;
    runMenuAt(tree, centreOf(tree, uid), [&](QMenu *menu) { entries = describe(menu); });
    return entries;
}

// Triggers the entry at a path whose parts are joined by slashes: "Status/Green" is the entry
// Green in the submenu Status, "Rename" an entry of the menu itself.
void triggerEntry(TLProjectTreeWidget &tree, const QString &uid, const QString &path)
{
    runMenuAt(tree, centreOf(tree, uid), [&](QMenu *menu) {
        QAction *action = entry(menu, path);
        // On a wrong path this leaves the lambda only; runMenuAt still closes the popup, so the
        // menu's loop ends and the test can report.
        QVERIFY2(action, qPrintable(path));
        action->trigger();
    });
}

void press(TLProjectTreeWidget &tree, int key, const QString &text = QString())
{
    // Sent straight to the tree and handled before the call returns, whichever widget has the
    // focus. The text matters for keys that feed the keyboard search or are matched by character;
    // other keys pass it empty.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&tree, &event);
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name. A test relies on nothing
// left by an earlier one, as init() and cleanup() run around each data row.
class TestTLProjectTreeWidget : public QObject
{
    Q_OBJECT
    TLProjectTreeWidget *tree = nullptr;
    // Owned here, while the tree is a plain pointer deleted by hand, so that the order of
    // destruction is explicit.
    std::unique_ptr<ProjectFixture::TestedProjectModel> model;

private Q_SLOTS:
    // Global data: the whole set of tests runs once for each backend listed here, and init()
    // fetches the current one.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        // The fixed rows the tests name by uid, such as the projects p, p1, p11 and q and the
        // contexts x, x1 and y.
        QVERIFY(fillRows());
        // Two items in p1 give that project a count above zero, which the badge test relies on.
        QVERIFY(ProjectFixture::item(QStringLiteral("i1"), QStringLiteral("p1")));
        QVERIFY(ProjectFixture::item(QStringLiteral("i2"), QStringLiteral("p1")));
        tree = new TLProjectTreeWidget;
        QVERIFY(showTree(tree, model));
    }
    void cleanup()
    {
        // The tree goes before the model it shows. Both steps accept null, so a test may already
        // have torn them down itself.
        delete tree;
        tree = nullptr;
        model.reset();
    }

    // A hundred thousand projects nested one in another, and as many
    // contexts (a sync document well under the cap makes them): loaded,
    // shown expanded and closed without running out of stack.
    void deepNestingLoadsShowsAndCloses()
    {
        // Deep enough that code recursing once per level would be likely to exhaust the stack, in
        // the model as well as in the view.
        const int depth = 100000;
        QVERIFY(ProjectFixture::chain(QStringLiteral("tlprojects"), QStringLiteral("name"), QStringLiteral("d"), depth));
        QVERIFY(ProjectFixture::chain(QStringLiteral("tlcontexts"), QStringLiteral("subject"), QStringLiteral("k"),
                                      depth));
        QVERIFY(showTree(tree, model));
        for (const char *prefix : { "d", "k" }) {
            // The names run from d0 to d99999, so the deepest row has 99,999 chain rows above it;
            // with the section row that makes 100,000, the chain's own length.
            const QModelIndex deepest = row(*tree, QString::fromLatin1(prefix) + QString::number(depth - 1));
            QVERIFY(deepest.isValid());
            int above = 0;
            for (QModelIndex up = deepest.parent(); up.isValid(); up = up.parent())
                ++above;
            // The chain above it and the section row.
            QCOMPARE(above, depth);
        }
        // Rows are expanded down to a fixed depth; deeper ones open by hand.
        const QModelIndex last = row(*tree, QStringLiteral("d%1").arg(TreeExpansion::kDeepestExpandedLevel - 2));
        // Row d<n> has n + 1 ancestors. This one therefore has one fewer than the limit and is
        // open, while its child has exactly the limit and stays closed.
        QVERIFY(tree->isExpanded(last));
        QVERIFY(!tree->isExpanded(last.model()->index(0, 0, last)));
        // Torn down inside the test, so that a failure while destroying the deep tree is charged
        // to this case. cleanup() then finds null pointers.
        delete tree;
        tree = nullptr;
        model.reset();
    }

    // However it is asked, the tree expands no row with
    // kDeepestExpandedLevel ancestors or more; the deepest row it can show
    // is brought into view instead of a deeper one.
    void deepRowsStayCollapsed_data()
    {
        // The first word of the text selects the branch in the test, so renaming a row means
        // changing the prefix checks too.
        QTest::addColumn<QString>("how");
        for (const char *how : { "scroll to the deepest row", "asterisk on the top row", "expand the deepest shown",
                                 "right arrow on the deepest shown" })
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void deepRowsStayCollapsed()
    {
        QFETCH(QString, how);
        // The chain runs from d0 to d<limit + 49>. Row d<limit - 1> has exactly the limit of
        // ancestors, so it is the deepest row that can be shown, with 50 more hidden below it.
        const int limit = TreeExpansion::kDeepestExpandedLevel;
        QVERIFY(ProjectFixture::chain(QStringLiteral("tlprojects"), QStringLiteral("name"), QStringLiteral("d"),
                                      limit + 50));
        QVERIFY(showTree(tree, model));
        // Row d<n> has n + 1 ancestors: the chain above it and the section row.
        const QModelIndex lastShown = row(*tree, QStringLiteral("d%1").arg(limit - 1));
        QVERIFY(lastShown.isValid());
        // Starts from a closed tree, so that what is open afterwards comes from the action under
        // test and not from showTree().
        tree->collapseAll();
        if (how.startsWith(QLatin1String("scroll"))) {
            // The target lies 50 levels below the deepest row that can be shown. Scrolling to an
            // item normally opens its ancestors, which is what the limit has to stop.
            tree->scrollTo(row(*tree, QStringLiteral("d%1").arg(limit + 49)));
        } else if (how.startsWith(QLatin1String("asterisk"))) {
            tree->setCurrentIndex(row(*tree, QStringLiteral("d0")));
            // In a tree view the asterisk key expands the current row and everything beneath it,
            // here the whole chain from its top.
            press(*tree, Qt::Key_Asterisk, QStringLiteral("*"));
        } else if (how.startsWith(QLatin1String("expand"))) {
            // Opens the ancestors first, so that the next call is aimed at a row on display and
            // the limit alone can refuse it.
            tree->expandAll();
            tree->expand(lastShown);
        } else {
            tree->expandAll();
            tree->setCurrentIndex(lastShown);
            press(*tree, Qt::Key_Right);
        }
        // Guards against passing for the wrong reason: a tree that expanded nothing would satisfy
        // the check below, but not this one.
        QVERIFY(tree->isExpanded(lastShown.parent()));
        QStringList expandedBelow;
        // Follows the first child downwards, which covers the whole rest of the chain as each row
        // has one child. Past the last row the index is invalid and the loop ends. Names are
        // collected so that a failure shows which rows were open.
        for (QModelIndex at = lastShown; at.isValid(); at = at.model()->index(0, 0, at)) {
            if (tree->isExpanded(at))
                expandedBelow << at.data().toString();
        }
        QCOMPARE(expandedBelow, QStringList());
        if (how.startsWith(QLatin1String("scroll"))) {
            // A row hidden under a closed parent has an empty rectangle, hence the height check.
            // The rectangle is in viewport coordinates, so the next line requires the full row to
            // be in view.
            const QRect shown = tree->visualRect(lastShown);
            QVERIFY(shown.height() > 0);
            QVERIFY(shown.top() >= 0 && shown.bottom() < tree->viewport()->height());
        }
    }

    void contextMenuPerNodeType_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QStringList>("entries");
        // Expected menus are written as one string and split at "|": "-" stands for a separator
        // and a trailing ">" for a submenu. The Inbox row thus gives three entries, "Add Project",
        // "Add Context" and a closing separator, whereas review lists and section headers end
        // without one.
        const QString add = QStringLiteral("Add Project|Add Context");
        QTest::newRow("context") << "x1" << ("Rename|-|" + add + "|-|&Delete Context").split('|');
        QTest::newRow("project") << "p1"
                                 << ("Rename|-|" + add + "|-|Folder Type>|Status>|-|&Delete Project").split('|');
        QTest::newRow("Inbox") << "GLOBAL INBOX" << (add + "|-").split('|');
        QTest::newRow("Completed") << "GLOBAL COMPLETED" << (add + "|-|&Move all Completed to Trash").split('|');
        QTest::newRow("Trash") << "GLOBAL DELETED" << (add + "|-|&Empty Trash").split('|');
        QTest::newRow("review list") << "INTERNAL REVIEW FLAGGED" << add.split('|');
        QTest::newRow("section header") << "INTERNAL PROJECTS" << add.split('|');
    }
    void contextMenuPerNodeType()
    {
        QFETCH(QString, uid);
        QFETCH(QStringList, entries);
        QCOMPARE(menuAt(*tree, uid), entries);
    }

    void rightClickMakesTheRowCurrentAndActivatesIt()
    {
        // Created before the current row is set, so the count of one below also shows that setting
        // the current row from code activates nothing.
        QSignalSpy activated(tree, &QAbstractItemView::activated);
        tree->setCurrentIndex(row(*tree, QStringLiteral("q")));
        QStringList entries = menuAt(*tree, QStringLiteral("x"));
        QCOMPARE(tree->currentIndex(), row(*tree, QStringLiteral("x")));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).toModelIndex(), row(*tree, QStringLiteral("x")));
        QCOMPARE(entries.first(), QStringLiteral("Rename"));

        // Again on the current row: activated once more.
        menuAt(*tree, QStringLiteral("x"));
        // Activation follows the right click itself, not a change of the current row.
        QCOMPARE(activated.size(), 2);

        // Below the last row: no menu, nothing changes. A menu runs its own
        // loop: once the call returns, one shown has been answered.
        bool shown = false;
        // The armed answer stays registered if no popup comes, and so can outlive this function.
        // The flag is shared by value to remain readable then; once it is false the answer is not
        // taken, and its reference to the local variable is not used.
        const auto armed = std::make_shared<bool>(true);
        DialogDriver::answerNextPopupWhere([armed](QWidget *) { return *armed; },
                                           [&shown](QWidget *popup) {
                                               shown = true;
                                               popup->close();
                                           });
        // A point just above the viewport's lower edge, which has to be clear of the last row for
        // this check to mean anything.
        emit tree->customContextMenuRequested(QPoint(20, tree->viewport()->height() - 2));
        // The next case's menu is not this one's.
        *armed = false;
        QVERIFY(!shown);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(activated.size(), 2);
        QCOMPARE(tree->currentIndex(), row(*tree, QStringLiteral("x")));
    }

    void menuForTheCurrentRowAtAGivenPlace()
    {
        tree->setCurrentIndex(row(*tree, QStringLiteral("GLOBAL DELETED")));
        // Created after the current row is set, so it records what the menu call alone emits.
        // Unlike a right click, this way in must not activate the row.
        QSignalSpy activated(tree, &QAbstractItemView::activated);
        QStringList entries;
        QPoint shownAt;
        auto done = DialogDriver::answerNextPopup([&](QWidget *popup) {
            entries = describe(qobject_cast<QMenu *>(popup));
            shownAt = popup->pos();
            popup->close();
        });
        tree->showContextMenu(QPoint(40, 50), true);
        // Polled, so the test holds whether the menu has been answered when the call returns or
        // only later in the event loop.
        QTRY_VERIFY(*done);
        QCOMPARE(entries.last(), QStringLiteral("&Empty Trash"));
        QCOMPARE(activated.size(), 0);
        // The given point comes back unchanged as the popup's own position, so it is taken as a
        // screen position and not mapped from the tree.
        QCOMPARE(shownAt, QPoint(40, 50));
    }

    void projectSubmenusCheckTheRowsValues_data()
    {
        // In the two lists that follow, "[x]" marks a checked entry, "[ ]" an unchecked one and
        // "-" a separator. The status list joins two independent groups: the colour comes from
        // status, the part after the separator from runstatus.
        QTest::addColumn<QVariantList>("values"); // category, flagged, status, runstatus
        QTest::addColumn<QStringList>("folderType");
        QTest::addColumn<QStringList>("status");
        const QVariant none = ProjectFixture::null();
        QTest::newRow("nothing set") << QVariantList { none, none, none, none }
                                     << QStringList { "Flagged[ ]", "-", "Project[x]", "Folder[ ]", "Meeting[ ]" }
                                     << QStringList { "Green[x]", "Yellow[ ]", "Red[ ]", "-", "Active[x]",
                                                      "On Hold[ ]", "Cancelled[ ]", "Completed[ ]" };
        // Reads across as category 1 for Folder, flagged 1, status 1 for Yellow and runstatus 1
        // for On Hold.
        QTest::newRow("flagged folder, yellow, on hold")
            << QVariantList { 1, 1, 1, 1 } << QStringList { "Flagged[x]", "-", "Project[ ]", "Folder[x]", "Meeting[ ]" }
            << QStringList { "Green[ ]", "Yellow[x]", "Red[ ]", "-", "Active[ ]", "On Hold[x]", "Cancelled[ ]",
                             "Completed[ ]" };
        QTest::newRow("meeting, red, cancelled")
            << QVariantList { 2, 0, 2, 2 } << QStringList { "Flagged[ ]", "-", "Project[ ]", "Folder[ ]", "Meeting[x]" }
            << QStringList { "Green[ ]", "Yellow[ ]", "Red[x]", "-", "Active[ ]", "On Hold[ ]", "Cancelled[x]",
                             "Completed[ ]" };
        // Category 7 and status 9 match no entry and show as Project and Green, just as null does;
        // flagged 5 counts as not flagged. Runstatus 3 is a known value and checks Completed.
        QTest::newRow("unknown values, completed")
            << QVariantList { 7, 5, 9, 3 } << QStringList { "Flagged[ ]", "-", "Project[x]", "Folder[ ]", "Meeting[ ]" }
            << QStringList { "Green[x]", "Yellow[ ]", "Red[ ]", "-", "Active[ ]", "On Hold[ ]", "Cancelled[ ]",
                             "Completed[x]" };
    }
    void projectSubmenusCheckTheRowsValues()
    {
        QFETCH(QVariantList, values);
        QFETCH(QStringList, folderType);
        QFETCH(QStringList, status);
        QVERIFY(ProjectFixture::project(QStringLiteral("t"), QStringLiteral("Tested"), ProjectFixture::null(),
                                        { { QStringLiteral("category"), values.at(0) },
                                          { QStringLiteral("flagged"), values.at(1) },
                                          { QStringLiteral("status"), values.at(2) },
                                          { QStringLiteral("runstatus"), values.at(3) } }));
        // The row was written after init() had loaded the model. It has to be loaded and its
        // parents opened before it has a place on screen to click.
        model->reloadProjects();
        tree->expandAll();
        QStringList shownFolderType;
        QStringList shownStatus;
        // The submenus are described inside the answer, while the menu that owns their entries is
        // still open.
        runMenuAt(*tree, centreOf(*tree, QStringLiteral("t")), [&](QMenu *menu) {
            shownFolderType = describe(entry(menu, QStringLiteral("Folder Type"))->menu());
            shownStatus = describe(entry(menu, QStringLiteral("Status"))->menu());
        });
        QCOMPARE(shownFolderType, folderType);
        QCOMPARE(shownStatus, status);
    }

    void menuEntriesEmitTheirSignals_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("path");
        // Signals are kept as SIGNAL() strings so that one test body can spy on a different signal
        // for each row. The signature has to match the declaration, or the spy is not valid.
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("rename") << "x" << "Rename" << QByteArray(SIGNAL(editCurrentItem()));
        QTest::newRow("add project") << "p" << "Add Project" << QByteArray(SIGNAL(addProject()));
        QTest::newRow("add context") << "GLOBAL INBOX" << "Add Context" << QByteArray(SIGNAL(addContext()));
        QTest::newRow("delete context") << "x1" << "&Delete Context" << QByteArray(SIGNAL(delSelectedItem()));
        QTest::newRow("delete project") << "p11" << "&Delete Project" << QByteArray(SIGNAL(delSelectedItem()));
        QTest::newRow("completed to trash") << "GLOBAL COMPLETED" << "&Move all Completed to Trash"
                                            << QByteArray(SIGNAL(moveAllCompletedToTrash()));
        QTest::newRow("empty trash") << "GLOBAL DELETED" << "&Empty Trash" << QByteArray(SIGNAL(emptyTrash()));
    }
    void menuEntriesEmitTheirSignals()
    {
        QFETCH(QString, uid);
        QFETCH(QString, path);
        QFETCH(QByteArray, signal);
        QSignalSpy spy(tree, signal.constData());
        triggerEntry(*tree, uid, path);
        QCOMPARE(spy.size(), 1);
        // The tree itself writes nothing.
        QVERIFY(syncLog().isEmpty());
    }

    void settersWriteTheCurrentProject_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("column");
        // The value in the field beforehand. Where "0" is to be written it starts at something
        // else, 1 for Project, 2 for Green and 3 for Active, so that the write can be seen.
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QString>("written");
        const QVariant none = ProjectFixture::null();
        // The flag entry toggles: null and 0 both become 1, and 1 becomes 0. The other entries
        // write a fixed value whatever was there.
        QTest::newRow("flag an unflagged") << "Folder Type/Flagged" << "flagged" << 5 << none << "1";
        QTest::newRow("flag a zero") << "Folder Type/Flagged" << "flagged" << 5 << QVariant(0) << "1";
        QTest::newRow("unflag") << "Folder Type/Flagged" << "flagged" << 5 << QVariant(1) << "0";
        QTest::newRow("project") << "Folder Type/Project" << "category" << 4 << QVariant(1) << "0";
        QTest::newRow("folder") << "Folder Type/Folder" << "category" << 4 << none << "1";
        QTest::newRow("meeting") << "Folder Type/Meeting" << "category" << 4 << none << "2";
        QTest::newRow("green") << "Status/Green" << "status" << 6 << QVariant(2) << "0";
        QTest::newRow("yellow") << "Status/Yellow" << "status" << 6 << none << "1";
        QTest::newRow("red") << "Status/Red" << "status" << 6 << none << "2";
        QTest::newRow("active") << "Status/Active" << "runstatus" << 7 << QVariant(3) << "0";
        QTest::newRow("on hold") << "Status/On Hold" << "runstatus" << 7 << none << "1";
        QTest::newRow("cancelled") << "Status/Cancelled" << "runstatus" << 7 << none << "2";
        QTest::newRow("completed") << "Status/Completed" << "runstatus" << 7 << none << "3";
    }
    void settersWriteTheCurrentProject()
    {
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(int, column);
        QFETCH(QVariant, before);
        QFETCH(QString, written);
        QVERIFY(ProjectFixture::project(QStringLiteral("t"), QStringLiteral("Tested"), QStringLiteral("q"),
                                        { { field, before } }));
        model->reloadProjects();
        tree->expandAll();
        QSignalSpy changed(tree, &TLProjectTreeWidget::projectStatusChanged);
        // The right click inside this call makes the row current, and the setter then acts on the
        // current row.
        triggerEntry(*tree, QStringLiteral("t"), path);

        const QModelIndex current = row(*tree, QStringLiteral("t"));
        QCOMPARE(tree->currentIndex(), current);
        // The change is checked in the database, then in the model's cell, which has to agree
        // without a reload.
        QCOMPARE(stored(QStringLiteral("tlprojects"), field, QStringLiteral("t")), written);
        QCOMPARE(current.siblingAtColumn(column).data().toString(), written);
        // The cell must hold a string. The comparison above would also pass for a number, because
        // toString() converts it.
        QCOMPARE(current.siblingAtColumn(column).data().metaType(), QMetaType::fromType<QString>());
        // Exactly one entry: the write is logged for syncing once, and no other row is touched.
        QCOMPARE(syncLog(), QStringList { QStringLiteral("UPDATE tlprojects t") });
        QCOMPARE(changed.size(), 1);
        // The signal carries a first and a last index; for a single changed row both are that row.
        QCOMPARE(changed.at(0).at(0).toModelIndex(), current);
        QCOMPARE(changed.at(0).at(1).toModelIndex(), current);
    }

    void settersLeaveOtherRowsAlone_data()
    {
        QTest::addColumn<QString>("uid"); // empty: no current row
        QTest::newRow("context") << "x1";
        QTest::newRow("Inbox") << "GLOBAL INBOX";
        QTest::newRow("section header") << "INTERNAL CONTEXTS";
        QTest::newRow("no current row") << "";
    }
    void settersLeaveOtherRowsAlone()
    {
        QFETCH(QString, uid);
        // With no uid the index is invalid, which clears the current row. The setters must cope
        // with that as well.
        const QModelIndex current = uid.isEmpty() ? QModelIndex() : row(*tree, uid);
        tree->setCurrentIndex(current);
        // A snapshot of the model, compared after all the setters have run, so that a change to
        // any dumped row shows up.
        const QStringList before = ProjectFixture::dump(*model);
        QSignalSpy changed(tree, &TLProjectTreeWidget::projectStatusChanged);
        // Called by name through the meta-object, which returns false for a name it does not know,
        // so a renamed slot fails the test instead of being skipped.
        const char *const setters[] = {
            "setSelectedFolderTypeToggleFlagging", "setSelectedFolderTypeProject", "setSelectedFolderTypeFolder",
            "setSelectedFolderTypeMeeting", "setSelectedFolderStatusGreen", "setSelectedFolderStatusYellow",
            "setSelectedFolderStatusRed", "setSelectedFolderStatusActive", "setSelectedFolderStatusOnHold",
            "setSelectedFolderStatusCancelled", "setSelectedFolderStatusCompleted",
        };
        for (const char *setter : setters)
            QVERIFY(QMetaObject::invokeMethod(tree, setter));
        // A context keeps its name, nothing is written, and each setter
        // still reports.
        QCOMPARE(ProjectFixture::dump(*model), before);
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("subject"), QStringLiteral("x1")),
                 QStringLiteral("Desk"));
        QVERIFY(syncLog().isEmpty());
        // One signal for each of the eleven setters. Index 10 is the last of them, and it carries
        // the current index even where that is invalid.
        QCOMPARE(changed.size(), 11);
        QCOMPARE(changed.at(10).at(0).toModelIndex(), current);
    }

    void keysBecomeSignals()
    {
        QSignalSpy quicklook(tree, &TLProjectTreeWidget::toggleQuicklook);
        QSignalSpy deleted(tree, &TLProjectTreeWidget::delSelectedItem);
        QSignalSpy clicked(tree, &QAbstractItemView::clicked);
        QSignalSpy escape(tree, &TLProjectTreeWidget::escapePressed);

        // The topmost row. Up has nowhere to go from here, so the current row stays and no click
        // is reported.
        const QModelIndex first = model->index(0, 0);
        tree->setCurrentIndex(first);
        press(*tree, Qt::Key_Up);
        QCOMPARE(tree->currentIndex(), first);
        QCOMPARE(clicked.size(), 0);

        press(*tree, Qt::Key_Down);
        QCOMPARE(tree->currentIndex(), row(*tree, QStringLiteral("GLOBAL INBOX")));
        // Moving by arrow key emits clicked for the row arrived at, as if the mouse had been used;
        // that applies in both directions.
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toModelIndex(), tree->currentIndex());
        press(*tree, Qt::Key_Up);
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(clicked.at(1).at(0).toModelIndex(), first);

        // A space does not join a keyboard search: "p", space, "a" finds
        // "Part" as "pa" would.
        tree->setCurrentIndex(row(*tree, QStringLiteral("q")));
        // The view gathers typed characters into one search text as long as they follow quickly,
        // and these are sent without a pause. If the space were gathered too, the text would be "p
        // a", which does not match "Part".
        press(*tree, Qt::Key_P, QStringLiteral("p"));
        press(*tree, Qt::Key_Space, QStringLiteral(" "));
        QCOMPARE(quicklook.size(), 1);
        press(*tree, Qt::Key_A, QStringLiteral("a"));
        QCOMPARE(tree->currentIndex(), row(*tree, QStringLiteral("p1")));

        press(*tree, Qt::Key_Delete);
        press(*tree, Qt::Key_Backspace);
        QCOMPARE(deleted.size(), 2);

        // No editor is open here, so Escape is passed on as a signal. With an open editor it
        // closes that instead, as the last test shows.
        press(*tree, Qt::Key_Escape);
        QCOMPARE(escape.size(), 1);
        QVERIFY(syncLog().isEmpty());
    }

    void returnEditsOnlyProjectsAndContexts_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("editor");
        QTest::newRow("project") << "p11" << true;
        QTest::newRow("context") << "y" << true;
        QTest::newRow("Inbox") << "GLOBAL INBOX" << false;
        QTest::newRow("review list") << "INTERNAL REVIEW NEXT STEPS" << false;
        QTest::newRow("section header") << "INTERNAL ARCHIVE" << false;
    }
    void returnEditsOnlyProjectsAndContexts()
    {
        QFETCH(QString, uid);
        QFETCH(bool, editor);
        tree->setCurrentIndex(row(*tree, uid));
        press(*tree, Qt::Key_Return);
        // indexWidget() returns the open editor of a row, or null when there is none. The next
        // line counts line edits in the whole viewport, so an editor opened over another row would
        // also be noticed.
        QCOMPARE(tree->indexWidget(tree->currentIndex()) != nullptr, editor);
        QCOMPARE(tree->viewport()->findChildren<QLineEdit *>().size(), editor ? 1 : 0);
    }

    void renamingInPlaceWritesTheName()
    {
        tree->setCurrentIndex(row(*tree, QStringLiteral("x1")));
        // The keypad's Enter key; the other editing tests use Return, so both are covered.
        press(*tree, Qt::Key_Enter);
        auto *lineEdit = qobject_cast<QLineEdit *>(tree->indexWidget(tree->currentIndex()));
        QVERIFY(lineEdit);
        QCOMPARE(lineEdit->text(), QStringLiteral("Desk"));
        lineEdit->setText(QStringLiteral("Bench"));
        QTest::keyClick(lineEdit, Qt::Key_Return);
        // The editor may commit and close by way of the event loop, so its disappearance is waited
        // for before the stored name is read.
        QTRY_VERIFY(!tree->indexWidget(tree->currentIndex()));
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("subject"), QStringLiteral("x1")),
                 QStringLiteral("Bench"));
        QCOMPARE(row(*tree, QStringLiteral("x1")).data().toString(), QStringLiteral("Bench"));
        QCOMPARE(syncLog(), QStringList { QStringLiteral("UPDATE tlcontexts x1") });
    }

    void rowsShowBadgesDotsAndRunMarks()
    {
        // Gives the Inbox a count, and the link on the next line gives one to context x1.
        QVERIFY(ProjectFixture::item(QStringLiteral("i3"), QStringLiteral("GLOBAL INBOX")));
        QVERIFY(ProjectFixture::link(QStringLiteral("i1"), QStringLiteral("x1")));
        // Writes straight to the table, past the model, which is why the tree is shown afresh
        // before the picture is taken. The field name is put into the statement because a column
        // cannot be a bound value.
        const auto set = [](const QString &uid, const QString &field, int value) {
            return BWDBHelper::runCommand(QStringLiteral("update tlprojects set %1=? where uid=?").arg(field),
                                          { value, uid });
        };
        QVERIFY(set(QStringLiteral("q"), QStringLiteral("status"), 1));
        QVERIFY(set(QStringLiteral("p11"), QStringLiteral("status"), 2));
        QVERIFY(set(QStringLiteral("p11"), QStringLiteral("runstatus"), 1));
        QVERIFY(set(QStringLiteral("q"), QStringLiteral("runstatus"), 3));
        QVERIFY(set(QStringLiteral("p"), QStringLiteral("category"), 1));
        QVERIFY(set(QStringLiteral("p"), QStringLiteral("flagged"), 1));
        QVERIFY(showTree(tree, model));
        tree->setCurrentIndex(row(*tree, QStringLiteral("p1")));
        const QImage image = TestEnvironment::grab(tree->viewport(), QStringLiteral("projecttree.png"));

        const QColor badge(156, 169, 199);
        // The top left corner of a badge 34 pixels wide and 14 high, 3 pixels from the row's right
        // end and centred. For a row with right end 299, top 40 and height 22 that is x = 262 and
        // y = 44.
        const auto badgeAt = [&](const QString &uid) {
            const QRect rect = tree->visualRect(row(*tree, uid));
            return QPoint(rect.right() - 3 - 34, rect.top() + rect.height() / 2 - 7);
        };
        // Counted rows: the Inbox, a project with two items, a context.
        for (const QString &uid : { QStringLiteral("GLOBAL INBOX"), QStringLiteral("p1"), QStringLiteral("x1") }) {
            // Sampled 6 pixels in from the left edge at half the badge's height. The status dots
            // below are sampled 1 pixel in, at the very end of the badge.
            const QPoint at = badgeAt(uid);
            QCOMPARE_PIXEL(image, at.x() + 6, at.y() + 7, badge, 6);
        }
        // Lights without items: a yellow and a red dot on the badge of "0".
        QCOMPARE_PIXEL(image, badgeAt(QStringLiteral("q")).x() + 1, badgeAt(QStringLiteral("q")).y() + 7,
                       QColor(230, 200, 0), 20);
        QCOMPARE_PIXEL(image, badgeAt(QStringLiteral("p11")).x() + 1, badgeAt(QStringLiteral("p11")).y() + 7,
                       QColor(198, 45, 55), 20);
        // No badge on uncounted or empty rows.
        for (const QString &uid : { QStringLiteral("GLOBAL COMPLETED"), QStringLiteral("INTERNAL REVIEW FLAGGED"),
                                    QStringLiteral("p"), QStringLiteral("y") }) {
            // The same spot as for the counted rows, with the test reversed. Project p has a
            // category and a flag but no light and no items of its own, so those two settings
            // alone bring no badge.
            const QPoint at = badgeAt(uid);
            QVERIFY2(!WidgetTestSupport::colourNear(image.pixelColor(at.x() + 6, at.y() + 7), badge, 10),
                     qPrintable(uid));
        }
        // Run marks over the icons of the project on hold and the completed one.
        const auto markAt = [&](const QString &uid) {
            // The row's rectangle starts after the indentation, so one offset of 19 pixels across
            // and 12 down fits rows at different depths.
            return tree->visualRect(row(*tree, uid)).topLeft() + QPoint(14 + 5, 11 + 1);
        };
        const QPoint onHold = markAt(QStringLiteral("p11"));
        QCOMPARE_PIXEL(image, onHold.x(), onHold.y(), QColor(232, 150, 30), 8);
        const QPoint completed = markAt(QStringLiteral("q"));
        QCOMPARE_PIXEL(image, completed.x(), completed.y(), QColor(50, 160, 70), 8);
        // A project without a run status has no mark: the same spot must not show the on-hold
        // colour.
        const QPoint active = markAt(QStringLiteral("p1"));
        QVERIFY(!WidgetTestSupport::colourNear(image.pixelColor(active), QColor(232, 150, 30), 20));

        // The project's menu with its status submenu, for a person to look at.
        runMenuAt(*tree, centreOf(*tree, QStringLiteral("q")), [&](QMenu *menu) {
            TestEnvironment::grab(menu, QStringLiteral("projecttree-contextmenu.png"));
            // The submenu is drawn without being opened, so no second popup has to be answered.
            QMenu *status = entry(menu, QStringLiteral("Status"))->menu();
            const QImage shown = TestEnvironment::grab(status, QStringLiteral("projecttree-contextmenu-status.png"));
            QVERIFY(!shown.isNull());
        });
    }

    // A count of six digits shows whole (a large file has 100,002 items in
    // the Inbox): the badge grows to the left to take the number, and no
    // digit is cut at its edges.
    void largeCountShowsWhole()
    {
        // The query counts from 0 up to count - 1, giving 100,002 rows with ids 1000000 to 1100001
        // and uids many-0 to many-100001. The casts give the bound values and the number a
        // definite text type. All the items go to project q.
        const int count = 100002;
        // One statement for them all; ids far above the fixed rows.
        QVERIFY(BWDBHelper::runCommand(
            QStringLiteral("insert into tlitems (id, uid, name, tlprojects_uid) with recursive n(i) as (select 0 "
                           "union all select i + 1 from n where i < ?) select 1000000 + n.i, cast(? as varchar(60)) || "
                           "cast(n.i as varchar(12)), cast(? as varchar(60)), cast(? as varchar(60)) from n"),
            { count - 1, QStringLiteral("many-"), QStringLiteral("Many"), QStringLiteral("q") }));
        QVERIFY(showTree(tree, model));
        // Keeps the current row away from the measured one, so that a selection background does
        // not disturb the colours.
        tree->setCurrentIndex(row(*tree, QStringLiteral("p")));
        const QModelIndex quest = row(*tree, QStringLiteral("q"));
        QCOMPARE(quest.siblingAtColumn(ProjectColumn::Count).data().toString(), QString::number(count));
        const QImage image = TestEnvironment::grab(tree->viewport(), QStringLiteral("projecttree-large-count.png"));

        // The badge sits at the row's right end, 14 pixels high, centred.
        const QRect rect = tree->visualRect(quest);
        const int top = rect.top() + rect.height() / 2 - 7;
        const QColor body(156, 169, 199);
        // Its ends on a line below the digits, a pixel in from the corners.
        const int low = top + 11;
        // -1 means not found yet: the first matching pixel sets the left end and each later match
        // moves the right end. If nothing matches, both stay -1 and the next check fails.
        int left = -1;
        int right = -1;
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (WidgetTestSupport::colourNear(image.pixelColor(x, low), body, 12)) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        QVERIFY2(right >= rect.right() - 6, qPrintable(QStringLiteral("badge ends at %1").arg(right)));
        // The label serves only to supply the badge's font, so the expected width is measured in
        // the same font the digits are drawn in.
        BWTagLabel label(nullptr);
        label.setTagStyle(1);
        const int advance = QFontMetrics(label.badgeFont()).horizontalAdvance(QString::number(count));
        // If a digit were 7 pixels wide, six would need 42 and the badge at least 44 on this line,
        // which a badge kept at 34 pixels would not reach.
        QVERIFY2(right - left + 1 >= advance + 2,
                 qPrintable(QStringLiteral("badge %1 px for digits of %2 px").arg(right - left + 1).arg(advance)));
        // The white digits lie inside the body, clear of both ends, all of them.
        int firstDigit = right;
        int lastDigit = left;
        for (int y = top + 4; y <= top + 9; ++y) {
            for (int x = left; x <= right; ++x) {
                // The body colour has a grey value of about 169, so 235 separates the digits from
                // it. Fainter pixels at the edges of the strokes are not counted.
                if (qGray(image.pixel(x, y)) > 235) {
                    firstDigit = qMin(firstDigit, x);
                    lastDigit = qMax(lastDigit, x);
                }
            }
        }
        QVERIFY2(firstDigit >= left + 2 && lastDigit <= right - 2,
                 qPrintable(QStringLiteral("digits %1-%2 in badge %3-%4").arg(firstDigit).arg(lastDigit).arg(left).arg(right)));
        // A fifth is allowed for the blank space beside the outer digits and for their soft edges:
        // an advance of 42 asks for 33 white pixels.
        QVERIFY2(lastDigit - firstDigit + 1 >= advance * 4 / 5,
                 qPrintable(QStringLiteral("digits %1 px of %2").arg(lastDigit - firstDigit + 1).arg(advance)));
    }

    // A name of a megabyte (a SQLite file takes any length; the server
    // keeps 255 characters): the row lays out only its beginning, and it is
    // never put into the line edit, which keeps 32,767 characters; Return
    // opens it in a window of its own, which saves it whole.
    void longNameIsEditedInItsOwnWindow()
    {
        QFETCH_GLOBAL(int, backend);
        if (backend == TestDatabase::PostgreSQL)
            QSKIP("The server keeps names to 255 characters.");
        // 1,048,576 characters, left unset at first because the loop fills each one. The repeating
        // alphabet makes lost or shifted parts show up in the comparisons below.
        QString name(1 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < name.size(); ++i)
            name[i] = QChar(u'a' + char16_t(i % 26));
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("update tlprojects set name=? where uid=?"),
                                       { name, QStringLiteral("p1") }));
        QVERIFY(showTree(tree, model));
        // A picture records the drawing commands together with their text, so its size tells how
        // much of the name was handed to the painter. Even at one byte a character the whole name
        // would be four times the limit checked below.
        QPicture recorded;
        {
            // The painter lives in a block of its own, as the recording is complete only once the
            // painter has ended.
            QPainter painter(&recorded);
            QStyleOptionViewItem option;
            option.initFrom(tree->viewport());
            option.widget = tree;
            option.rect = tree->visualRect(row(*tree, QStringLiteral("p1")));
            tree->itemDelegate()->paint(&painter, option, row(*tree, QStringLiteral("p1")));
        }
        QVERIFY2(recorded.size() < 256 * 1024, qPrintable(QStringLiteral("%1 bytes").arg(recorded.size())));
        TestEnvironment::grab(tree->viewport(), QStringLiteral("projecttree-megabyte-name.png"));

        tree->setCurrentIndex(row(*tree, QStringLiteral("p1")));
        press(*tree, Qt::Key_Return);
        // Return must not open the in-place editor for this name; the separate window is then
        // found by its field and uid.
        QVERIFY(!tree->indexWidget(tree->currentIndex()));
        QPointer<LargeTextEditor> editor = LargeTextEditor::find(QStringLiteral("name/p1"));
        QVERIFY(editor);
        // The text arrives after the window is open, and an edit or comparison before that would
        // see part of it.
        QTRY_VERIFY_WITH_TIMEOUT(editor->isLoaded(), 20000);
        QVERIFY(editor->text() == name);
        editor->textEdit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor->textEdit(), QStringLiteral("!"));
        // A megabyte is read back in steps: written once that is done.
        QSignalSpy saved(editor.data(), &LargeTextEditor::saved);
        // False means that the text has not been written yet, not that saving failed; the signal
        // reports the write. The spy is created first so that it cannot miss it.
        QVERIFY(!editor->save());
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 20000);
        QVERIFY(stored(QStringLiteral("tlprojects"), QStringLiteral("name"), QStringLiteral("p1")) == name + "!");
        QCOMPARE(syncLog(), QStringList { QStringLiteral("UPDATE tlprojects p1") });
        // The guarded pointer turns null when the window is destroyed, which shows that it closes
        // itself after saving.
        QTRY_VERIFY(editor.isNull());
    }

    void escapeClosesAnOpenEditorAndKeepsTheName()
    {
        QSignalSpy escape(tree, &TLProjectTreeWidget::escapePressed);
        tree->setCurrentIndex(row(*tree, QStringLiteral("p1")));
        press(*tree, Qt::Key_Return);
        auto *lineEdit = qobject_cast<QLineEdit *>(tree->indexWidget(tree->currentIndex()));
        QVERIFY(lineEdit);
        // Puts uncommitted text into the editor, so that a commit on closing would be seen in the
        // model, the database and the sync log.
        lineEdit->setText(QStringLiteral("Changed"));
        // Escape that reaches the tree itself.
        press(*tree, Qt::Key_Escape);
        QTRY_VERIFY(!tree->indexWidget(tree->currentIndex()));
        // This Escape was used up by closing the editor, so whoever listens for the signal is not
        // told.
        QCOMPARE(escape.size(), 0);
        QCOMPARE(row(*tree, QStringLiteral("p1")).data().toString(), QStringLiteral("Part"));
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("name"), QStringLiteral("p1")),
                 QStringLiteral("Part"));
        QVERIFY(syncLog().isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated
// meta-object code is included after it, below.
TESSALY_TEST_MAIN(TestTLProjectTreeWidget)
#include "tst_tlprojecttreewidget.moc"
