/*
 * Runs the action tree against a small database that is filled afresh for each test row, on each
 * backend the global data lists. Most tests show the plan, act on the tree with mouse events,
 * keys, menu entries or an open row editor, and then compare the stored row, the row as the list
 * shows it and the signals sent. Changes by another program are played by writing to the database
 * behind the model's back, so that the list holds an old copy. Tests that count signals set up
 * their spies before the action they watch, and popup handlers are armed before the call that
 * opens the popup.
 */
#include "ActionTreeFixture.h"
#include "BWActionBarButton.h"
#include "BWDBHelper.h"
#include "BWTokenizedLineEdit.h"
#include "ContextModel.h"
#include "DialogDriver.h"
#include "ItemFixture.h"
#include "ItemListNotice.h"
#include "MessageBoxWatch.h"
#include "OpenItemCounts.h"
#include "PickerTestSupport.h"
#include "ProjectFixture.h"
#include "TLActionDetailsViewDelegate.h"
#include "TLActionTreeWidget.h"
#include "TLCalendarInspector.h"
#include "TLContextInspector.h"
#include "TLProtectionLevelInspector.h"
#include "TLRepeatInspector.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TreeExpansion.h"
#include "WidgetTestSupport.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTextEdit>

using namespace ActionTreeFixture;

namespace {

// Plan (p): Alpha (a, priority 3, an Action) with the subtask Charlie (c),
// and Bravo (b, flagged, an Information); the Inbox holds Ivy (i). The
// context Kitchen (k) has no items.
bool fillItems()
{
    // The chain stops at the first insert that fails, and init() turns that into a failed test.
    // Alpha comes before Charlie, who names it as the row above. Several tests rest on these
    // values: Alpha's priority 3 and Bravo's flag are what the presses step away from.
    return ItemFixture::project(QStringLiteral("p"), QStringLiteral("Plan"))
        && ItemFixture::item(QStringLiteral("a"),
                             { { "name", "Alpha" }, { "tlprojects_uid", "p" }, { "priority", 3 },
                               { "flagged", 0 }, { "task_type", 0 } })
        && ItemFixture::item(QStringLiteral("c"),
                             { { "name", "Charlie" }, { "tlprojects_uid", "p" }, { "super_uid", "a" },
                               { "priority", 0 }, { "flagged", 0 }, { "task_type", 0 } })
        && ItemFixture::item(QStringLiteral("b"),
                             { { "name", "Bravo" }, { "tlprojects_uid", "p" }, { "priority", 0 }, { "flagged", 1 },
                               { "task_type", 1 } })
        && ItemFixture::item(QStringLiteral("i"), { { "name", "Ivy" }, { "tlprojects_uid", "GLOBAL INBOX" } })
        && ItemFixture::context(QStringLiteral("k"), QStringLiteral("Kitchen"));
}

// Finds a line edit of the row editor by its object name, at whatever depth it sits. The name has
// to be one the editor has: the callers use the result without a check for null.
QLineEdit *editorField(const QWidget *editor, const char *name)
{
    return editor->findChild<QLineEdit *>(QLatin1String(name));
}

// What a clicked() argument was: "-" for an invalid index, else the uid.
QStringList clickedUids(const QSignalSpy &spy)
{
    // The spy holds plain model indexes, so this has to be called before the model resets or drops
    // rows. Column 2 is where the model keeps the uid.
    QStringList uids;
    for (const QList<QVariant> &args : spy) {
        const QModelIndex index = args.at(0).value<QModelIndex>();
        uids << (index.isValid() ? index.siblingAtColumn(2).data().toString() : QStringLiteral("-"));
    }
    return uids;
}

// The declarative views that exist, pickers included (each has an engine
// of its own).
int declarativeViews()
{
    // Takes in hidden and nested widgets of the whole process, so a picker counts from the moment
    // it is built, shown or not. The number is therefore right only while no earlier test has left
    // a view behind.
    const QList<QWidget *> widgets = QApplication::allWidgets();
    return int(std::count_if(widgets.cbegin(), widgets.cend(),
                             [](QWidget *w) { return qobject_cast<QQuickWidget *>(w) != nullptr; }));
}

// Hands the key press straight to the tree, with no release after it. It arrives before the call
// returns and needs neither focus nor an active window, so it reaches the tree even while a field
// of an open editor has the focus.
void sendKey(TLActionTreeWidget *tree, int key, const QString &text = QString())
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(tree, &event);
}

} // namespace

// Qt Test calls init() before and cleanup() after each data row, so no row sees the tree or the
// stored items of another. A slot ending in _data fills the table for the slot of the same name.
class TestTLActionTreeWidget : public QObject
{
    Q_OBJECT
    TLActionTreeWidget *tree = nullptr;
    // Owned here, not by the tree, which only shows it. Tests also ask it directly for rows,
    // counts and context links.
    std::unique_ptr<TreeModel> model;

    // The braces make list options from the list's uid alone. Tests that need a search text, a
    // mask or another mode build the options themselves and call showList directly.
    bool showPlan() { return showList(tree, model, { QStringLiteral("p") }); }

private Q_SLOTS:
    // Global data: each test runs once for each row added here, on top of its own table, and
    // init() fetches the row's backend.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { useQmlBesideTests(); }
    void init()
    {
        // The database has to be open and filled before a test shows a list, since the model reads
        // its rows from it.
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillItems());
        tree = new TLActionTreeWidget;
    }
    void cleanup()
    {
        // The view goes before the model, so an editor still open at the end of a test is torn
        // down while the rows it belongs to exist. With the pointer null, both steps do nothing
        // after a test that has already deleted the tree itself.
        delete tree;
        tree = nullptr;
        model.reset();
    }

    void constructionAndDisplayStyles()
    {
        // The state a new tree has before a list is shown. Rows must not be taken as equally high,
        // because the edited row is laid out taller than the others.
        QVERIFY(tree->acceptDrops());
        QVERIFY(tree->dragEnabled());
        QVERIFY(tree->showDropIndicator());
        QVERIFY(tree->header()->isHidden());
        QVERIFY(!tree->rootIsDecorated());
        QCOMPARE(tree->indentation(), 14);
        QVERIFY(!tree->uniformRowHeights());
        QVERIFY(tree->wordWrap());
        QCOMPARE(tree->editTriggers(), QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                           | QAbstractItemView::EditKeyPressed);
        QCOMPARE(tree->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(tree->itemDelegate(), tree->rowDelegate());
        QCOMPARE(tree->rowDelegate()->displayStyle(), int(TLActionDetailsViewDelegate::ListRowStyle));

        // The tile style switches off all three parts of drag and drop and gives the delegate its
        // own row style. Going back to the list style has to bring them back, not leave the tree
        // as the tile had it.
        tree->setDisplayStyle(TLActionTreeWidget::TLActionTreeDashboardStyle);
        QCOMPARE(tree->rowDelegate()->displayStyle(), int(TLActionDetailsViewDelegate::DashboardRowStyle));
        QVERIFY(!tree->acceptDrops());
        QVERIFY(!tree->dragEnabled());
        QVERIFY(!tree->showDropIndicator());
        tree->setDisplayStyle(TLActionTreeWidget::TLActionTreeListStyle);
        QCOMPARE(tree->rowDelegate()->displayStyle(), int(TLActionDetailsViewDelegate::ListRowStyle));
        QVERIFY(tree->acceptDrops());

        // No project has the uid x here: the tree is expected to keep the uid and the flag as
        // given, without looking them up.
        tree->setCurrentProjectUID(QStringLiteral("x"), 1);
        QCOMPARE(tree->currentProjectUID(), QStringLiteral("x"));
        QCOMPARE(tree->currentProjectLoadFlag(), 1);

        // The delegate has to know the new width as soon as resize() returns, with no event loop
        // run in between.
        tree->resize(QSize(321, 200));
        QCOMPARE(tree->size(), QSize(321, 200));
        QCOMPARE(tree->rowDelegate()->width(), 321.0f);
    }

    // Each row is one press at one point. The columns current and clicked are separate on purpose:
    // a press can make a row current and still announce an invalid index, or act on a row and
    // announce nothing.
    void pressRegions_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("startCurrent");
        QTest::addColumn<int>("dx"); // from the row's left edge, from its right edge when negative
        QTest::addColumn<int>("dy"); // from the row's top, from its bottom when negative
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("field");    // the field the press writes, or ""
        QTest::addColumn<QString>("expected"); // its stored value; "*" for any moment
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("clicked");
        QTest::addColumn<QString>("goTo");
        // The button column is an int, so the enumerators are turned into ints once here and back
        // into a Qt::MouseButton at the press.
        const int left = Qt::LeftButton;
        const int middle = Qt::MiddleButton;
        const QStringList none;
        const QStringList invalid { QStringLiteral("-") };
        // clang-format off
        QTest::newRow("check box") << "b" << "" << 13 << 10 << left << "completed_dt" << "*" << "b" << QStringList { "b" } << "";
        // With the row before, this spans the box: (13, 10) and (32, 27) both complete the item.
        QTest::newRow("check box, far corner") << "b" << "" << 32 << 27 << left << "completed_dt" << "*" << "b" << QStringList { "b" } << "";
        // The left button steps the priority up and wraps round at the end: Alpha's 3 becomes 0.
        QTest::newRow("priority 3 steps up to 0") << "a" << "" << 17 << 29 << left << "priority" << "0" << "a" << QStringList { "a" } << "";
        // The middle button steps down and wraps the other way: Bravo's 0 becomes 3. It writes
        // like a left press but announces no click. With -1 the point is on the row's last line,
        // so the mark reaches down to the edge.
        QTest::newRow("priority 0 steps down to 3") << "b" << "b" << 32 << -1 << middle << "priority" << "3" << "b" << none << "";
        // The three letters write 0, 1 and 2. Each case starts from an item of another kind, so
        // that the press has something to change: Bravo is 1 and becomes 0, Alpha is 0 and becomes
        // 1 or 2.
        QTest::newRow("kind A") << "b" << "" << 12 << -10 << left << "task_type" << "0" << "b" << QStringList { "b" } << "";
        QTest::newRow("kind I") << "a" << "" << 21 << -14 << left << "task_type" << "1" << "a" << QStringList { "a" } << "";
        QTest::newRow("kind D") << "a" << "" << 34 << -5 << left << "task_type" << "2" << "a" << QStringList { "a" } << "";
        QTest::newRow("between A and I") << "a" << "" << 20 << -14 << left << "task_type" << "0" << "a" << QStringList { "a" } << "";
        // Setting the flag makes the row current but announces an invalid index, unlike the other
        // marks, which announce their row.
        QTest::newRow("unflagged ribbon") << "a" << "" << -39 << 3 << left << "flagged" << "1" << "a" << invalid << "";
        // The ribbon is longer on a flagged row. At 13 from the top an unflagged row is missed and
        // stays 0, while the next case still hits Bravo's ribbon at 24 and clears it.
        QTest::newRow("below the unflagged ribbon") << "a" << "" << -30 << 13 << left << "flagged" << "0" << "a" << QStringList { "a" } << "";
        QTest::newRow("lower part of a flagged ribbon") << "b" << "" << -18 << 24 << left << "flagged" << "0" << "b" << QStringList { "b" } << "";
        // The label asks for the project and leaves the selection alone: Bravo stays current
        // although the press is on Alpha's row, and no click is announced. The next case shows the
        // same with no current row.
        QTest::newRow("project label") << "a" << "b" << -155 << 3 << left << "" << "" << "b" << none << "p";
        QTest::newRow("project label, far corner") << "a" << "" << -46 << 20 << left << "" << "" << "" << none << "p";
        // Inside the check column but beside its marks: the row becomes current and nothing is
        // written. One pixel further left, at 8 in the next case, the press counts as the border.
        QTest::newRow("check column") << "a" << "" << 9 << 5 << left << "" << "" << "a" << QStringList { "a" } << "";
        // A press on a border acts like one beside the rows: Alpha was current, afterwards no row
        // is, and the click carries an invalid index. The right border in the next case does the
        // same.
        QTest::newRow("left border of a subtask") << "c" << "a" << 8 << 5 << left << "" << "" << "" << invalid << "";
        QTest::newRow("right border") << "a" << "a" << -7 << 20 << left << "" << "" << "" << invalid << "";
        QTest::newRow("middle of a row") << "a" << "b" << 200 << 20 << left << "" << "" << "a" << QStringList { "a" } << "";
        // At the point where the left button completes the item, the right button writes nothing:
        // the moment stays null, and the row does not become current by the press.
        QTest::newRow("right button") << "a" << "" << 13 << 10 << int(Qt::RightButton) << "completed_dt" << "<null>" << "" << none << "";
        // clang-format on
    }
    void pressRegions()
    {
        QFETCH(QString, uid);
        QFETCH(QString, startCurrent);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(int, button);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QFETCH(QString, current);
        QFETCH(QStringList, clicked);
        QFETCH(QString, goTo);
        QVERIFY(showPlan());
        if (!startCurrent.isEmpty())
            tree->setCurrentIndex(row(*tree, startCurrent));
        // The log and the field are read before the press, so the checks at the end can tell a
        // real change from a press that left the value as it was.
        const int logBefore = ItemFixture::syncLogRows(uid);
        const QString before = field.isEmpty() ? QString() : ItemFixture::stored(uid, field);
        QSignalSpy clicks(tree, &QAbstractItemView::clicked);
        QSignalSpy goToProject(tree, &TLActionTreeWidget::goToProjectRequested);

        // A press without a release: the marks, the label and the borders all have to act on the
        // press itself.
        press(tree, at(*tree, uid, dx, dy), Qt::MouseButton(button));

        QCOMPARE(currentUid(*tree), current);
        QCOMPARE(clickedUids(clicks), clicked);
        QCOMPARE(goToProject.size(), goTo.isEmpty() ? 0 : 1);
        if (!goTo.isEmpty())
            QCOMPARE(goToProject.first().first().toString(), goTo);
        // Cases that write no field end here, once the selection and the signals are checked.
        if (field.isEmpty())
            return;
        const QString stored = ItemFixture::stored(uid, field);
        // The moment cannot be foretold, so its length stands for its form: a text like
        // "2024-01-02 08:00:00 +0000" has 10 + 1 + 8 + 1 + 5 = 25 characters.
        if (expected == QLatin1String("*"))
            QVERIFY2(stored.size() == 25, qPrintable(stored));
        else
            QCOMPARE(stored, expected);
        // A write leaves a sync-log row, and the row shows the new value.
        QCOMPARE(ItemFixture::syncLogRows(uid) > logBefore, stored != before);
        // "<null>" is how stored() spells a missing value, not a text to look for in the row, so
        // that case is left out.
        if (stored != QLatin1String("<null>"))
            QCOMPARE(row(*tree, uid).siblingAtColumn(ActionModel::columnForFieldName(field)).data().toString(),
                     stored);
    }

    // The plan's three rows end above y 390, so this press meets no row. The current row is
    // cleared and the click is still announced, with an invalid index.
    void pressBelowTheRowsDeselects()
    {
        QVERIFY(showPlan());
        tree->setCurrentIndex(row(*tree, QStringLiteral("b")));
        QSignalSpy clicks(tree, &QAbstractItemView::clicked);
        press(tree, QPoint(100, 390));
        QCOMPARE(currentUid(*tree), QString());
        QCOMPARE(clickedUids(clicks), QStringList { QStringLiteral("-") });
    }

    // The first click only makes the row current. A second one opens the editor when the button is
    // released, and only if the release is outside the check box band too.
    void secondClickOnTheCurrentRowOpensTheEditor()
    {
        QVERIFY(showPlan());
        QSignalSpy doubleClicks(tree, &QAbstractItemView::doubleClicked);
        // Looks the row up again at each call, so it gives null as soon as the row has no editor,
        // whatever has been laid out since.
        const auto editorOnA = [this] { return tree->indexWidget(row(*tree, QStringLiteral("a"))); };
        const QPoint middle = at(*tree, QStringLiteral("a"), 200, 20);
        click(tree, middle);
        QCOMPARE(currentUid(*tree), QStringLiteral("a"));
        QCOMPARE(doubleClicks.size(), 0);
        QVERIFY(!editorOnA());

        // Released in the check box band: nothing.
        press(tree, middle);
        release(tree, QPoint(20, middle.y()));
        QCOMPARE(doubleClicks.size(), 0);
        QVERIFY(!editorOnA());

        // Alpha is current by now, so press and release together open the editor. The tree
        // announces this as one double click, though the test sent none.
        click(tree, middle);
        QCOMPARE(doubleClicks.size(), 1);
        QCOMPARE(doubleClicks.first().first().value<QModelIndex>(), row(*tree, QStringLiteral("a")));
        QWidget *editor = editorOnA();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(editorField(editor, "titleLineEdit")->text(), QStringLiteral("Alpha"));

        // A dashboard tile announces every release as a click and edits nothing.
        Q_EMIT tree->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        tree->setDisplayStyle(TLActionTreeWidget::TLActionTreeDashboardStyle);
        QTRY_VERIFY(!editorOnA());
        // Made after the editor is closed, so it holds the tile's clicks alone. A click and a
        // double click give at least two, while the count of double clicks stays at the 1 from the
        // list style.
        QSignalSpy clicks(tree, &QAbstractItemView::clicked);
        click(tree, middle);
        doubleClick(tree, middle);
        QCOMPARE(doubleClicks.size(), 1);
        QVERIFY(clicks.size() >= 2);
        QVERIFY(!editorOnA());
    }

    // Several fields of one editor, committed the ways a user ends an edit:
    // Return, a click on another row, another list. The view refills an
    // editor when the cell it stands on changes: the title's write comes
    // first and must not cost the fields after it.
    void editorKeepsEveryField_data()
    {
        // Three sets of fields and three ways to commit give nine rows. The test picks the fields
        // by the words in the edit text, so a word changed here without its test in the function
        // would leave a field out.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("commit");
        for (const char *edit : { "title + comment", "title + location + duration", "title + contexts" }) {
            for (const char *commit : { "Return", "click", "list switch" })
                QTest::addRow("%s, %s", edit, commit) << QString::fromLatin1(edit) << QString::fromLatin1(commit);
        }
    }
    void editorKeepsEveryField()
    {
        QFETCH(QString, edit);
        QFETCH(QString, commit);
        QVERIFY(showPlan());
        tree->edit(row(*tree, QStringLiteral("b")));
        QWidget *editor = tree->indexWidget(row(*tree, QStringLiteral("b")));
        QVERIFY(editor);
        // Maps each column of the item to the text that must be stored at the end, which is not
        // always the text typed.
        QMap<QString, QString> expected;
        if (edit.contains(QLatin1String("title"))) {
            editorField(editor, "titleLineEdit")->setText(QStringLiteral("Bravo renamed"));
            expected.insert(QStringLiteral("name"), QStringLiteral("Bravo renamed"));
        }
        if (edit.contains(QLatin1String("comment"))) {
            editor->findChild<QTextEdit *>(QStringLiteral("commentTextEdit"))->setPlainText(QStringLiteral("Ask\nfirst"));
            expected.insert(QStringLiteral("comment"), QStringLiteral("Ask\nfirst"));
        }
        if (edit.contains(QLatin1String("location"))) {
            editorField(editor, "locationLineEdit")->setText(QStringLiteral("Garage"));
            expected.insert(QStringLiteral("location"), QStringLiteral("Garage"));
        }
        if (edit.contains(QLatin1String("duration"))) {
            // The stored form differs from the typed one: "2:15h" is kept as "0:2:15".
            editorField(editor, "durationLineEdit")->setText(QStringLiteral("2:15h"));
            expected.insert(QStringLiteral("duration"), QStringLiteral("0:2:15"));
        }
        // Contexts are rows of a link table and not a column of the item, so they stay out of the
        // map and are checked on their own at the end.
        if (edit.contains(QLatin1String("contexts")))
            QVERIFY(editor->findChild<BWTokenizedLineEdit *>(QStringLiteral("contextLineEdit"))->addToken(QStringLiteral("k")));

        if (commit == QLatin1String("Return")) {
            QTest::keyClick(editorField(editor, "titleLineEdit"), Qt::Key_Return);
            QTRY_VERIFY(!tree->indexWidget(row(*tree, QStringLiteral("b"))));
        } else if (commit == QLatin1String("click")) {
            // The click has two jobs here: it ends the edit of Bravo, and it must still make Alpha
            // current.
            click(tree, at(*tree, QStringLiteral("a"), 200, 20));
            QCOMPARE(currentUid(*tree), QStringLiteral("a"));
        } else {
            // The open editor has to be written before the list is replaced, and this call is what
            // does it. Afterwards the tree shows the Inbox, where Bravo has no row.
            tree->prepareModelChange();
            QVERIFY(showList(tree, model, { QStringLiteral("GLOBAL INBOX") }));
        }
        // Read from the database and not from the list, since after the list switch there is no
        // row of Bravo to look at.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(ItemFixture::stored(QStringLiteral("b"), it.key()), it.value());
        // Without a context in the edit, the commit must not leave a link behind either.
        QCOMPARE(TestDatabase::column(QStringLiteral("select contextuid from tlitemcontext where itemuid=?"),
                                      { QStringLiteral("b") }),
                 edit.contains(QLatin1String("contexts")) ? QStringList { QStringLiteral("k") } : QStringList());
    }

    // A commit the database refuses shows the stored row, neither the typed
    // texts nor the copy the list read before another program changed it,
    // in the row and in an editor that stays open; the user is told once.
    void refusedCommitShowsTheStoredRow_data()
    {
        // With true, the save comes from the context field asking for its picker, which keeps the
        // editor; with false, Return ends the edit.
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("Return") << false;
        QTest::newRow("save when the picker opens") << true;
    }
    void refusedCommitShowsTheStoredRow()
    {
        QFETCH(bool, staysOpen);
        const QString b = QStringLiteral("b");
        QVERIFY(showPlan());
        tree->edit(row(*tree, b));
        QWidget *editor = tree->indexWidget(row(*tree, b));
        QVERIFY(editor);
        editorField(editor, "titleLineEdit")->setText(QStringLiteral("Bravo renamed"));
        editorField(editor, "locationLineEdit")->setText(QStringLiteral("Garage"));
        // Now there are three names for one item: "Bravo renamed" in the editor, "Bravo synced" in
        // the database and "Bravo" in the list's copy, which this direct write passes by. The
        // middle one is what has to show.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("update tlitems set name=?, location=? where uid=?"),
                                       { QStringLiteral("Bravo synced"), QStringLiteral("Attic"), b }));
        // This has to follow the write above, which changes the same row and would be refused as
        // well.
        QVERIFY(ItemFixture::refuseUpdatesOf(b));
        // One box is expected, yet two answers are ready: a second box would be answered and
        // counted, and the last check would report it.
        MessageBoxWatch notices({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });

        if (staysOpen) {
            // Sent by hand, the signal starts the save that goes with opening a picker, without a
            // click on a role button.
            emit editor->findChild<BWTokenizedLineEdit *>(QStringLiteral("contextLineEdit"))->pickerTriggered(nullptr);
            // The very same widget must still stand on the row: its fields are filled again, it is
            // not replaced by a new editor.
            QCOMPARE(tree->indexWidget(row(*tree, b)), editor);
            QCOMPARE(editorField(editor, "titleLineEdit")->text(), QStringLiteral("Bravo synced"));
            QCOMPARE(editorField(editor, "locationLineEdit")->text(), QStringLiteral("Attic"));
        } else {
            QTest::keyClick(editorField(editor, "titleLineEdit"), Qt::Key_Return);
            QTRY_VERIFY(!tree->indexWidget(row(*tree, b)));
        }
        QCOMPARE(ItemFixture::stored(b, QStringLiteral("name")), QStringLiteral("Bravo synced"));
        QCOMPARE(ItemFixture::shownRow(row(*tree, b)), ItemFixture::storedRow(b));
        QVERIFY(notices.waitForBoxes(1));
        // Waits a further 300 ms for a second box, so one that comes late from the event loop is
        // noticed too.
        QVERIFY(!notices.waitForBoxes(2, 300));
    }

    // A sync deleted the item while its editor was open: the typed title
    // and context are refused, the list shows what is stored (the item is
    // gone), nothing is logged and the user is told once.
    void commitOfAGoneItemIsRefused_data()
    {
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("Return") << false;
        QTest::newRow("save when the picker opens") << true;
    }
    void commitOfAGoneItemIsRefused()
    {
        QFETCH(bool, staysOpen);
        const QString b = QStringLiteral("b");
        QVERIFY(showPlan());
        tree->edit(row(*tree, b));
        // Held by a QPointer, which turns null when the widget is destroyed: that is how the test
        // sees the editor go with its row.
        QPointer<QWidget> editor = tree->indexWidget(row(*tree, b));
        QVERIFY(editor);
        editorField(editor, "titleLineEdit")->setText(QStringLiteral("Bravo renamed"));
        auto *contexts = editor->findChild<BWTokenizedLineEdit *>(QStringLiteral("contextLineEdit"));
        QVERIFY(contexts->addToken(QStringLiteral("k")));
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("delete from tlitems where uid=?"), { b }));
        MessageBoxWatch notices({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });

        // Both ways end alike here. Even the save that would leave the editor open loses it,
        // because the list drops the row it stands on.
        if (staysOpen)
            emit contexts->pickerTriggered(nullptr);
        else
            QTest::keyClick(editorField(editor, "titleLineEdit"), Qt::Key_Return);
        QTRY_VERIFY(!editor);
        QTRY_VERIFY(!row(*tree, b).isValid());
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid=?"), { b }), 0);
        // Counted over the whole table: no item had a context before, so one row would be a link
        // to an item that is gone. The log is counted the same way, as neither the filling nor the
        // direct delete leaves a row in it.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext")), 0);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsynclog")), 0);
        for (const QString &uid : { QStringLiteral("a"), QStringLiteral("c") })
            QCOMPARE(ItemFixture::shownRow(row(*tree, uid)), ItemFixture::storedRow(uid));
        QVERIFY(notices.waitForBoxes(1));
        QVERIFY(!notices.waitForBoxes(2, 300));
    }

    // A click on a row's marks that the database refuses shows the stored
    // row and tells the user.
    void refusedPressShowsTheStoredRow_data()
    {
        // The offsets are those of pressRegions_data, so each press is known to write when it is
        // not refused. The last case uses the key, and its 0 tells the test to send no press.
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::newRow("check box") << "b" << 13 << 10;
        QTest::newRow("priority") << "a" << 17 << 29;
        QTest::newRow("kind") << "b" << 12 << -10;
        QTest::newRow("flag") << "a" << -39 << 3;
        QTest::newRow("unflag") << "b" << -18 << 24;
        QTest::newRow("Delete key") << "b" << 0 << 0;
    }
    void refusedPressShowsTheStoredRow()
    {
        QFETCH(QString, uid);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QVERIFY(showPlan());
        // Changes the name, which none of the presses touch. A list that only put the pressed
        // field back would still show the old name and fail the comparison at the end.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("update tlitems set name=? where uid=?"),
                                       { QStringLiteral("Synced meanwhile"), uid }));
        // Taken after the name has changed and before the press, so it is what both the database
        // and the list have to show afterwards.
        const QStringList stored = ItemFixture::storedRow(uid);
        QVERIFY(ItemFixture::refuseUpdatesOf(uid));
        MessageBoxWatch notices({ MessageBoxWatch::Accept });

        if (dx == 0) {
            tree->setCurrentIndex(row(*tree, uid));
            sendKey(tree, Qt::Key_Delete);
        } else {
            press(tree, at(*tree, uid, dx, dy));
        }
        QVERIFY(notices.waitForBoxes(1));
        QCOMPARE(ItemFixture::storedRow(uid), stored);
        QCOMPARE(ItemFixture::shownRow(row(*tree, uid)), stored);
    }

    // Opening the context picker saves the editor, which stays as it was:
    // no refill, and the focus stays where the user typed.
    void pickerSaveLeavesTheEditorAlone()
    {
        QVERIFY(showPlan());
        // Only a field in an active window gets the keyboard focus, so without this the checks of
        // hasFocus() could not hold.
        QVERIFY(QTest::qWaitForWindowActive(tree));
        tree->edit(row(*tree, QStringLiteral("b")));
        QWidget *editor = tree->indexWidget(row(*tree, QStringLiteral("b")));
        QVERIFY(editor);
        auto *comment = editor->findChild<QTextEdit *>(QStringLiteral("commentTextEdit"));
        editorField(editor, "titleLineEdit")->setText(QStringLiteral("Bravo renamed"));
        editorField(editor, "locationLineEdit")->setText(QStringLiteral("Garage"));
        comment->setFocus(Qt::OtherFocusReason);
        comment->setPlainText(QStringLiteral("Half a thou"));
        QTRY_VERIFY(comment->hasFocus());

        // The save happens within this call, so the three fields can be read from the database in
        // the next lines without waiting.
        emit editor->findChild<BWTokenizedLineEdit *>(QStringLiteral("contextLineEdit"))->pickerTriggered(nullptr);
        QCOMPARE(ItemFixture::stored(QStringLiteral("b"), QStringLiteral("name")), QStringLiteral("Bravo renamed"));
        QCOMPARE(ItemFixture::stored(QStringLiteral("b"), QStringLiteral("comment")), QStringLiteral("Half a thou"));
        QCOMPARE(ItemFixture::stored(QStringLiteral("b"), QStringLiteral("location")), QStringLiteral("Garage"));
        // The view lays the taller row out from the event loop, which runs
        // what was put off; the editor is as it was after that.
        QCoreApplication::processEvents();
        // The second pass runs what the first one posted.
        QCoreApplication::processEvents();
        QCOMPARE(tree->indexWidget(row(*tree, QStringLiteral("b"))), editor);
        QVERIFY(comment->hasFocus());
        QCOMPARE(editorField(editor, "titleLineEdit")->selectedText(), QString());
        QCOMPARE(comment->toPlainText(), QStringLiteral("Half a thou"));
    }

    // "Ki" and Return in the row editor's contexts field link Bravo to
    // Kitchen plainly; its R button saves that and opens the picker, where
    // Kitchen is ticked. Bravo then has one link to Kitchen, in role R,
    // whether the editor is left with Escape or Return, and Kitchen's list
    // shows it once and counts it once.
    void aRoleTickedForAPlainContextChangesTheLink_data()
    {
        QTest::addColumn<int>("leaveBy");
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Return") << int(Qt::Key_Return);
    }
    // Goes through the real steps in order: type, complete, open the picker, tick, leave. The link
    // is read from the database after each step that may change it.
    void aRoleTickedForAPlainContextChangesTheLink()
    {
        QFETCH(int, leaveBy);
        const QString b = QStringLiteral("b");
        const QString kitchen = QStringLiteral("k");
        QVERIFY(showPlan());
        QVERIFY(QTest::qWaitForWindowActive(tree));
        tree->setCurrentIndex(row(*tree, b));
        tree->edit(row(*tree, b));
        QWidget *editor = tree->indexWidget(row(*tree, b));
        QVERIFY(editor);
        auto *contexts = editor->findChild<BWTokenizedLineEdit *>(QStringLiteral("contextLineEdit"));
        contexts->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(contexts->hasFocus());
        QTest::keyClicks(contexts, QStringLiteral("Ki"));
        QAbstractItemView *completions = contexts->contextCompleter()->popup();
        QTRY_VERIFY(completions->isVisible());
        // The completer's list is a widget of its own. Return goes there to take the entry; sent
        // to the title field, it would end the edit.
        QTest::keyClick(completions, Qt::Key_Return);
        // A token is uid, role and name. The empty role is the plain link.
        QCOMPARE(contexts->tokenList(), (QList<QStringList> { { kitchen, QString(), QStringLiteral("Kitchen") } }));

        // Gives one text for each link between Bravo and Kitchen. A role added beside the plain
        // link would give two entries, so comparing the whole list also proves that there is one.
        // A null type reads as the empty text.
        const auto links = [&] {
            return TestDatabase::column(QStringLiteral("select coalesce(type, '') from tlitemcontext where itemuid=? "
                                                       "and contextuid=?"),
                                        { b, kitchen });
        };
        QTest::mouseClick(contexts->roleButton(QStringLiteral("R")), Qt::LeftButton);
        TLContextInspector *picker = contexts->contextPicker();
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->contextType(), QStringLiteral("R"));
        // Opening the picker saved the editor: the plain link is in.
        QCOMPARE(links(), QStringList { QString() });
        // The picker's rows have to be laid out before one can be clicked by its name.
        PickerTestSupport::showAndLayOut(picker);
        // The clickable rows are named by their number, so the number of Kitchen's row is looked
        // up in the picker's model. -1 stays if it is not there.
        int kitchenRow = -1;
        for (int r = 0; r < picker->contextModel()->rowCount(); ++r) {
            if (picker->contextModel()->index(r, ContextModel::Uid).data(Qt::EditRole).toString() == kitchen)
                kitchenRow = r;
        }
        QVERIFY(kitchenRow >= 0);
        QVERIFY(PickerTestSupport::clickItem(picker, QStringLiteral("contextRow%1").arg(kitchenRow)));
        QTRY_COMPARE(links(), QStringList { QStringLiteral("R") });
        // The open editor shows the link as it now is.
        QCOMPARE(contexts->tokenList(),
                 (QList<QStringList> { { kitchen, QStringLiteral("R"), QStringLiteral("Kitchen") } }));

        // The picker has to go first, so that the key that follows is meant for the editor. Escape
        // is sent to the tree and Return to the title field.
        contexts->closePicker();
        if (leaveBy == Qt::Key_Escape)
            sendKey(tree, Qt::Key_Escape);
        else
            QTest::keyClick(editorField(editor, "titleLineEdit"), Qt::Key_Return);
        // Escape drops what the editor holds, but the link was written when it was ticked, so it
        // must outlast both ways out.
        QTRY_VERIFY(!tree->indexWidget(row(*tree, b)));
        QCOMPARE(links(), QStringList { QStringLiteral("R") });
        // The row paints the link in its role.
        QCOMPARE(model->getContextTokenListForUID(b),
                 (QList<QStringList> { { kitchen, QStringLiteral("R"), QStringLiteral("Kitchen") } }));

        // The lambda runs on the spot to set the mode: with the default one, the uid would not be
        // taken as a context's.
        QVERIFY(showList(tree, model, [&] {
            ListOptions kitchenList(kitchen);
            kitchenList.mode = ActionModelContextMode;
            return kitchenList;
        }()));
        // The text holds Bravo's uid once and nothing else. The three counts that follow come by
        // different ways, from the model, for one context and from a load of all contexts, and
        // have to agree on 1.
        QCOMPARE(ItemFixture::treeText(*model), b);
        QCOMPARE(model->getItemCountForListUID(QString(), kitchen, ActionModelContextMode, 0, QString(), QDateTime(),
                                               QDateTime(), 7),
                 1);
        QCOMPARE(OpenItemCounts::forContext(kitchen, 0), QStringLiteral("1"));
        QCOMPARE(OpenItemCounts::load(OpenItemCounts::Contexts, 0).countFor(kitchen), QStringLiteral("1"));
    }

    // F2 opens the editor as Return does: the row is laid out at its edit
    // height at once; a dashboard tile opens none.
    void editKeyOpensTheEditorAtItsHeight()
    {
        QVERIFY(showPlan());
        tree->setCurrentIndex(row(*tree, QStringLiteral("b")));
        // No event loop runs between the key and the checks, so the taller row has to be laid out
        // while the key is handled.
        sendKey(tree, Qt::Key_F2);
        const QModelIndex bravo = row(*tree, QStringLiteral("b"));
        QVERIFY(tree->indexWidget(bravo));
        QVERIFY(tree->rowDelegate()->isEditedRow(bravo));
        QVERIFY(tree->visualRect(bravo).height() > TLActionDetailsViewDelegate::kRowHeight);
        QCOMPARE(tree->indexWidget(bravo)->height(), tree->visualRect(bravo).height());

        // Closes Bravo's editor before the style changes, so the tile starts with none and the
        // last check speaks for the second F2 alone.
        tree->prepareModelChange();
        tree->setDisplayStyle(TLActionTreeWidget::TLActionTreeDashboardStyle);
        tree->setCurrentIndex(row(*tree, QStringLiteral("a")));
        sendKey(tree, Qt::Key_F2);
        QVERIFY(!tree->indexWidget(row(*tree, QStringLiteral("a"))));
    }

    // A shown list builds no picker (each is a declarative view with an
    // engine of its own): the date, repeat and level pickers come with the
    // first editor, the contexts field's with the click on a role button.
    // They work there, and the level picker's choice has the list counted
    // again.
    void pickersComeWhenNeeded()
    {
        QVERIFY(showPlan());
        // The starting point for the counts below: 0 for the list, 3 with the first editor, 4 with
        // the contexts field's picker.
        QCOMPARE(declarativeViews(), 0);
        QVERIFY(!tree->rowDelegate()->hasPickers());

        tree->setCurrentIndex(row(*tree, QStringLiteral("b")));
        tree->edit(row(*tree, QStringLiteral("b")));
        QWidget *editor = tree->indexWidget(row(*tree, QStringLiteral("b")));
        QVERIFY(editor);
        TLActionDetailsViewDelegate *delegate = tree->rowDelegate();
        QVERIFY(delegate->hasPickers());
        QCOMPARE(declarativeViews(), 3);
        // The buttons point to the delegate's own pickers, so they are not part of the editor and
        // need not be built for each one.
        QCOMPARE(editor->findChild<BWActionBarButton *>(QStringLiteral("dateLineCalendarButton"))->picker(),
                 delegate->calendarPicker());
        QCOMPARE(editor->findChild<BWActionBarButton *>(QStringLiteral("repeatPopUpButton"))->picker(),
                 delegate->repeatPicker());
        QCOMPARE(editor->findChild<BWActionBarButton *>(QStringLiteral("protectionLevelPopUpButton"))->picker(),
                 delegate->protectionLevelPicker());

        auto *contexts = editor->findChild<BWTokenizedLineEdit *>(QStringLiteral("contextLineEdit"));
        QVERIFY(!contexts->hasContextPicker());
        QSignalSpy triggered(contexts, &BWTokenizedLineEdit::pickerTriggered);
        QTest::mouseClick(contexts->roleButton(QStringLiteral("A")), Qt::LeftButton);
        QVERIFY(contexts->hasContextPicker());
        QCOMPARE(declarativeViews(), 4);
        TLContextInspector *picker = contexts->contextPicker();
        QCOMPARE(triggered.size(), 1);
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->contextType(), QStringLiteral("A"));
        QCOMPARE(picker->model(), model.get());
        // All five buttons lead to the one picker, so clicking another role builds no further
        // view. The empty text is the button for a link without a role.
        for (const char *role : { "", "R", "A", "C", "I" })
            QCOMPARE(contexts->roleButton(QLatin1String(role))->picker(), picker);
        contexts->closePicker();
        QVERIFY(!picker->isVisible());

        // The level is written, and the lists counted again, when the
        // editor commits: counted at the pick, they read the old level.
        QSignalSpy recount(tree, &TLActionTreeWidget::itemCountInListChanged);
        // Calls the signal as a picked level would, without a click in the picker. The choice goes
        // into the editor's field and no further yet.
        delegate->protectionLevelPicker()->protectionLevelSelected(4);
        QCOMPARE(editorField(editor, "protectionLevelEdit")->text(), QStringLiteral("4"));
        QCOMPARE(recount.size(), 0);
        // Commits the editor, which writes level 4. After that, one recount is announced, with the
        // uid of the changed item.
        tree->prepareModelChange();
        QTRY_COMPARE(TestDatabase::column(QStringLiteral("select protectionlevel from tlitems where uid=?"),
                                          { QStringLiteral("b") }),
                     QStringList { QStringLiteral("4") });
        QTRY_COMPARE(recount.size(), 1);
        QCOMPARE(recount.first().first().toString(), QStringLiteral("b"));
    }

    // Rows with subtasks show expanded; a row without any is not held as
    // expanded (each such row cost the model a persistent index to keep at
    // every change, Everything's 68,000 of them).
    void onlyRowsWithSubtasksAreHeldExpanded()
    {
        QVERIFY(showPlan());
        const QModelIndex alpha = row(*tree, QStringLiteral("a"));
        const QModelIndex charlie = row(*tree, QStringLiteral("c"));
        const QModelIndex bravo = row(*tree, QStringLiteral("b"));
        QVERIFY(alpha.isValid() && charlie.isValid() && bravo.isValid());
        QCOMPARE(charlie.parent(), alpha);
        QVERIFY(tree->isExpanded(alpha));
        // Expanded has to mean shown: Charlie is the next row below Alpha and has a height.
        QCOMPARE(tree->indexBelow(alpha), charlie);
        QVERIFY(tree->visualRect(charlie).height() > 0);
        QVERIFY(!tree->isExpanded(charlie));
        QVERIFY(!tree->isExpanded(bravo));
        // A row that gains its first subtask shows it at once.
        QVERIFY(model->appendRowAsChild(1, bravo));
        QVERIFY(tree->isExpanded(bravo));
        const QModelIndex added = model->index(0, 0, bravo);
        QVERIFY(added.isValid());
        QCOMPARE(tree->indexBelow(bravo), added);
    }

    // A hundred thousand items nested one in another: the list loads, shows
    // expanded, makes its deepest row current and closes without running
    // out of stack.
    void deepNestingLoadsShowsAndCloses()
    {
        const int depth = 100000;
        // Makes n0 to n99999, each under the one before, with n0 at the top of the plan.
        QVERIFY(ProjectFixture::chain(QStringLiteral("tlitems"), QStringLiteral("name"), QStringLiteral("n"), depth,
                                      { { QStringLiteral("tlprojects_uid"), QStringLiteral("p") } }));
        QVERIFY(showPlan());
        const QModelIndex deepest = row(*tree, QStringLiteral("n%1").arg(depth - 1));
        QVERIFY(deepest.isValid());
        // Walks up one parent at a time, so the depth is counted without recursion. The deepest
        // row, n99999, has 99,999 rows above it.
        int above = 0;
        for (QModelIndex up = deepest.parent(); up.isValid(); up = up.parent())
            ++above;
        QCOMPARE(above, depth - 1);

        // The view would expand every row above it to show it; it shows the
        // deepest row it expands down to instead (n<k> has k ancestors).
        tree->setCurrentIndex(deepest);
        // The current row is the one asked for, although the view does not lay it out. What
        // scrolls into view is the last row on the way that it does.
        QCOMPARE(tree->currentIndex(), deepest);
        const QModelIndex lastShown = row(*tree, QStringLiteral("n%1").arg(TreeExpansion::kDeepestExpandedLevel));
        QVERIFY(tree->isExpanded(lastShown.parent()));
        QVERIFY(!tree->isExpanded(lastShown));
        const QRect shown = tree->visualRect(lastShown);
        QVERIFY(shown.height() > 0);
        // The whole row lies in the viewport: bottom() is the row's last pixel line, so it has to
        // be less than the height.
        QVERIFY(shown.top() >= 0 && shown.bottom() < tree->viewport()->height());
        // Keys on a row half way down open nothing deeper either.
        const auto shownRows = [this] {
            // Follows the rows from top to bottom as they are laid out. Rows under a closed one
            // are passed over, so the count grows if anything more is opened.
            int rows = 0;
            for (QModelIndex at = tree->model()->index(0, 0); at.isValid(); at = tree->indexBelow(at))
                ++rows;
            return rows;
        };
        // The chain down to n<limit> and the plan's own rows.
        const int shownAtFirst = shownRows();
        // The next row of the chain must not follow below: the limit really ends what is shown.
        QVERIFY(tree->indexBelow(lastShown) != row(*tree, QStringLiteral("n%1").arg(TreeExpansion::kDeepestExpandedLevel + 1)));
        tree->setCurrentIndex(row(*tree, QStringLiteral("n500")));
        // In a Qt tree view the asterisk opens everything under the current row and Right opens
        // the row itself. Either could pass the limit, so both have to leave the count as it was.
        for (const int key : { int(Qt::Key_Asterisk), int(Qt::Key_Right) }) {
            sendKey(tree, key);
            QCOMPARE(shownRows(), shownAtFirst);
        }
        // Deleted here and not in cleanup(), so that closing such a deep list belongs to the test.
        // The null pointer keeps cleanup() from deleting it again.
        delete tree;
        tree = nullptr;
        model.reset();
    }

    void doubleClickInTheCheckBandActsLikeAPress()
    {
        QVERIFY(showPlan());
        // Priority of b steps 0 -> 1 at the press, 1 -> 2 at the double click.
        doubleClick(tree, at(*tree, QStringLiteral("b"), 20, 32));
        QCOMPARE(ItemFixture::stored(QStringLiteral("b"), QStringLiteral("priority")), QStringLiteral("2"));

        // Outside the band: once, for a row that was not current.
        tree->setCurrentIndex(QModelIndex());
        // With no current row, the first press only makes Bravo current and its release opens
        // nothing. The double click itself is the one that is announced; 2 would mean the release
        // had counted as well.
        QSignalSpy doubleClicks(tree, &QAbstractItemView::doubleClicked);
        doubleClick(tree, at(*tree, QStringLiteral("b"), 200, 20));
        QCOMPARE(doubleClicks.size(), 1);
    }

    void keys()
    {
        QVERIFY(showPlan());
        QSignalSpy clicks(tree, &QAbstractItemView::clicked);
        QSignalSpy quicklook(tree, &TLActionTreeWidget::toggleQuicklook);
        QSignalSpy escape(tree, &TLActionTreeWidget::escapePressed);

        const QModelIndex first = tree->model()->index(0, 0);
        // Setting the current row from code is not a click, and neither is Up on the first row,
        // which has nowhere to go: the count is still 0. Down moves on and announces the new row.
        tree->setCurrentIndex(first);
        sendKey(tree, Qt::Key_Up);
        QCOMPARE(clicks.size(), 0);
        sendKey(tree, Qt::Key_Down);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.first().first().value<QModelIndex>(), tree->currentIndex());
        QVERIFY(tree->currentIndex() != first);

        sendKey(tree, Qt::Key_Space, QStringLiteral(" "));
        QCOMPARE(quicklook.size(), 1);
        sendKey(tree, Qt::Key_Escape);
        QCOMPARE(escape.size(), 1);

        // Built by hand because sendKey() keeps its event to itself, and here it matters whether
        // the tree accepted it. The list uses Return; a tile leaves it for the widgets around it.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(tree, &enter);
        QVERIFY(enter.isAccepted());
        tree->setDisplayStyle(TLActionTreeWidget::TLActionTreeDashboardStyle);
        QKeyEvent ignored(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(tree, &ignored);
        QVERIFY(!ignored.isAccepted());

        // Delete still deletes in a tile.
        tree->setCurrentIndex(row(*tree, QStringLiteral("b")));
        sendKey(tree, Qt::Key_Delete);
        // Deleting sets a flag and keeps the stored row, so the value can still be read, while the
        // list drops the row at once.
        QCOMPARE(ItemFixture::stored(QStringLiteral("b"), QStringLiteral("deleted_flag")), QStringLiteral("1"));
        QVERIFY(!row(*tree, QStringLiteral("b")).isValid());
    }

    // The entries are written as describe() gives them, with "-" for a separator. The Inbox counts
    // as a project here: its items lead to its own uid.
    void contextMenu_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("uid"); // "" for below the rows
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("goTo");
        const QStringList full { "Edit", "-", "Go to Project", "-", "Add Action", "Add Information",
                                 "Add Decision", "-", "Delete" };
        QTest::newRow("on a row") << "p" << "b" << full << "p";
        QTest::newRow("Inbox item") << "GLOBAL INBOX" << "i" << full << "GLOBAL INBOX";
        QTest::newRow("below the rows") << "p" << ""
                                        << QStringList { "Add Action", "Add Information", "Add Decision" } << "";
    }
    void contextMenu()
    {
        QFETCH(QString, list);
        QFETCH(QString, uid);
        QFETCH(QStringList, entries);
        QFETCH(QString, goTo);
        QVERIFY(showList(tree, model, { list }));
        const QPoint point = uid.isEmpty() ? QPoint(100, 390) : at(*tree, uid, 200, 20);
        // The right button's press clears the current row below the rows.
        press(tree, point, Qt::RightButton);
        QSignalSpy activated(tree, &QAbstractItemView::activated);
        QSignalSpy goToProject(tree, &TLActionTreeWidget::goToProjectRequested);
        QStringList shown;
        // Has to be armed before the menu is asked for, because the menu runs a loop of its own.
        // The handler notes the entries, triggers the one for the project where there is one, and
        // closes the menu so that the call can return.
        auto answered = DialogDriver::answerNextPopup([&](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            QVERIFY(menu);
            shown = describe(menu);
            for (QAction *action : menu->actions()) {
                if (action->text() == QLatin1String("Go to Project"))
                    action->trigger();
            }
            menu->close();
        });
        tree->showContextMenu(point);
        QTRY_VERIFY(*answered);
        QCOMPARE(shown, entries);
        QCOMPARE(currentUid(*tree), uid);
        // On a row the menu announces it as activated once; below the rows there is none to
        // announce.
        QCOMPARE(activated.size(), uid.isEmpty() ? 0 : 1);
        QCOMPARE(goToProject.size(), goTo.isEmpty() ? 0 : 1);
        if (!goTo.isEmpty())
            QCOMPARE(goToProject.first().first().toString(), goTo);
    }

    void contextMenuEntriesEmitTheirSignals()
    {
        QVERIFY(showPlan());
        QSignalSpy action(tree, &TLActionTreeWidget::newItemAsAction);
        QSignalSpy information(tree, &TLActionTreeWidget::newItemAsInformation);
        QSignalSpy decision(tree, &TLActionTreeWidget::newItemAsDecision);
        // Delete comes last, because it takes away the row on which the menu is opened each time.
        for (const char *entry : { "Add Action", "Add Information", "Add Decision", "Delete" }) {
            auto answered = DialogDriver::answerNextPopup([&](QWidget *popup) {
                auto *menu = qobject_cast<QMenu *>(popup);
                QVERIFY(menu);
                for (QAction *a : menu->actions()) {
                    if (a->text() == entry)
                        a->trigger();
                }
                menu->close();
            });
            tree->showContextMenu(at(*tree, QStringLiteral("b"), 200, 20));
            QTRY_VERIFY(*answered);
        }
        QCOMPARE(action.size(), 1);
        QCOMPARE(information.size(), 1);
        QCOMPARE(decision.size(), 1);
        QCOMPARE(ItemFixture::stored(QStringLiteral("b"), QStringLiteral("deleted_flag")), QStringLiteral("1"));

        // A dashboard tile shows no menu.
        tree->setDisplayStyle(TLActionTreeWidget::TLActionTreeDashboardStyle);
        bool popped = false;
        // Watches for 200 ms for a menu that must not come. If one does, it is noted and closed,
        // so the test fails instead of hanging in the menu's loop.
        auto watcher = DialogDriver::answerNextPopup(
            [&](QWidget *popup) {
                popped = true;
                popup->close();
            },
            200);
        // The menu runs its own loop: once the call returns, a menu shown
        // has been answered, or still shows.
        tree->showContextMenu(at(*tree, QStringLiteral("a"), 200, 20));
        QVERIFY(!popped);
        QVERIFY(!QApplication::activePopupWidget());
    }

    // The title is compared whole, the text by its beginning. The project q is not among the
    // stored ones, so its list is empty. Mask 4 empties the plan because its items have the kinds
    // 0 and 1, and mask 7 is used wherever the notice has another reason.
    void noticeChoice_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("kindMask");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("textStart");
        QTest::newRow("search") << "p" << "abc" << 7 << "No search results"
                                << "There are no items containing 'abc'.\n\nHint:";
        QTest::newRow("next steps") << "INTERNAL REVIEW NEXT STEPS" << "" << 7 << "No review items"
                                    << "There are no more items for review";
        QTest::newRow("empty project") << "q" << "" << 7 << "Empty List" << "This list contains no entries.";
        QTest::newRow("today") << "INTERNAL REVIEW TODAY" << "" << 7 << "Empty List"
                               << "This list contains no entries.";
        QTest::newRow("filtered") << "p" << "" << 4 << "All items filtered"
                                  << "This list contains items that are not shown";
    }
    void noticeChoice()
    {
        QFETCH(QString, list);
        QFETCH(QString, search);
        QFETCH(int, kindMask);
        QFETCH(QString, title);
        QFETCH(QString, textStart);
        // Completing every item is what empties these two lists, since the items made for the test
        // have no review date and would show.
        if (list.startsWith(QLatin1String("INTERNAL REVIEW"))) {
            // Review lists show every open item without a review date.
            QSqlQuery query(BWDBHelper::masterDatabase());
            QVERIFY(BWDBHelper::exec(query, QStringLiteral("update tlitems set completed_dt=?"),
                                     { QStringLiteral("2024-01-02 08:00:00 +0000") }));
        }
        ListOptions options { list };
        options.searchText = search;
        options.kindMask = kindMask;
        options.completionFilter = 1;
        QVERIFY(showList(tree, model, options));
        // The notices are for empty lists, so this makes sure that the case really is one before
        // the text is judged.
        QCOMPARE(model->rowCount(), 0);
        const ItemListNotice notice = ItemListNotice::forList(model.get(), list);
        QCOMPARE(notice.title, title);
        QVERIFY2(notice.text.startsWith(textStart), qPrintable(notice.text));
    }

    void noticeBox_data()
    {
        QTest::addColumn<QSize>("viewport");
        QTest::addColumn<QRect>("box");
        // The box keeps its 380 x 180 pixels and, at the same width, its left edge at 109, which
        // leaves 111 on the right. Only the height of the viewport moves it: 400 gives a top of
        // 43, 300 gives 10.
        QTest::newRow("600 x 400") << QSize(600, 400) << QRect(109, 43, 380, 180);
        QTest::newRow("300 high: clamped to the top") << QSize(600, 300) << QRect(109, 10, 380, 180);
    }
    void noticeBox()
    {
        QFETCH(QSize, viewport);
        QFETCH(QRect, box);
        QCOMPARE(ItemListNotice::boxRect(viewport), box);
    }

    void noticeIsPaintedOnlyInTheList()
    {
        // The project q has no items, so the tree has a notice to paint. The box is worked out
        // from the real viewport, and all points below are taken relative to it.
        QVERIFY(showList(tree, model, { QStringLiteral("q") }));
        const QRect box = ItemListNotice::boxRect(tree->viewport()->size());
        const QImage image = TestEnvironment::grab(tree->viewport(), QStringLiteral("actiontree-empty-notice.png"));
        // Near the lower left corner, well away from the box, so this is the plain background.
        const QColor background = image.pixelColor(5, image.height() - 5);
        // The box's translucent fill lies over the background, framed in white.
        const QColor fill = image.pixelColor(box.left() + 200, box.bottom() - 10);
        QVERIFY2(!ImageCompare::colourNear(fill, background), qPrintable(fill.name()));
        QVERIFY(fill.blue() > fill.red());
        // Three pixels outside the left edge is background, three inside is fill: this ties the
        // painted box to boxRect() and skips the frame between them.
        QCOMPARE_PIXEL(image, box.left() - 3, box.top() + 100, background, 3);
        QCOMPARE_PIXEL(image, box.left() + 3, box.top() + 100, fill, 3);
        // White title text left of the box's middle.
        const int whiteTitle = WidgetTestSupport::countPixels(
            image, QRect(box.left() + 80, box.top() + 25, 200, 22),
            [](QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; });
        // The strip has 200 x 22 pixels. More than 20 nearly white ones are enough to show that
        // there is text, without tying the test to one font.
        QVERIFY(whiteTitle > 20);

        tree->setDisplayStyle(TLActionTreeWidget::TLActionTreeDashboardStyle);
        const QImage tile = TestEnvironment::grab(tree->viewport());
        // The point that showed the fill in the list shows the background in a tile, so no box is
        // painted there.
        QCOMPARE_PIXEL(tile, box.left() + 200, box.bottom() - 10, background, 3);
    }

    void listScreenshot()
    {
        QVERIFY(showPlan());
        tree->setCurrentIndex(row(*tree, QStringLiteral("a")));
        // The picture itself is only checked for being there. What is measured is the indentation,
        // 14 pixels for one level as in constructionAndDisplayStyles().
        const QImage image = TestEnvironment::grab(tree, QStringLiteral("actiontree-list.png"));
        QVERIFY(!image.isNull());
        // The subtask's row starts one indentation further right.
        QCOMPARE(tree->visualRect(row(*tree, QStringLiteral("c"))).left(),
                 tree->visualRect(row(*tree, QStringLiteral("a"))).left() + 14);
    }
};

TESSALY_TEST_MAIN(TestTLActionTreeWidget)
#include "tst_tlactiontreewidget.moc"
