/*
 * Drives the project panel against a prepared database and compares what its tree shows with the
 * rows and the sync log stored. Before each case a fresh panel is built on the filled database,
 * with a model tester and a spy on its refresh signal, and taken down afterwards, while one item
 * tree serves the whole run. Questions are raised during the panel call, so a case arms the
 * answer, or a watch for questions, before it calls the panel. Queue cases hold the write queue,
 * look at the state in between, then release it and poll until the writes are in.
 */
#include "ActionTreeFixture.h"
#include "BWDBHelper.h"
#include "HeldWriteQueue.h"
#include "ItemFixture.h"
#include "MessageBoxWatch.h"
#include "ModelWriteChecks.h"
#include "ProjectPanelFixture.h"
#include "ProjectTreeFixture.h"
#include "RefusedWriteNotice.h"
#include "ReusedDatabase.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WindowWriteQueue.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QSignalSpy>

using namespace ProjectPanelFixture;
using ModelWriteChecks::stored;

namespace {

// Beside the tree fixture (Plan > Part > Piece, Quest, Work > Desk, Yard):
// Quest > Stopped (cancelled) > Sleeper, Zone with only a completed item,
// open items in Plan, Part and Piece, Piece's first item linked to Yard and
// its second to Desk, a trashed item.
bool fillRows()
{
    using namespace ProjectFixture;
    // Any completion date makes zc a completed item, the kind that a project can hold and still be
    // deleted without a question.
    const QVariant done = QStringLiteral("2024-03-01 10:00:00 +0000");
    // The tree fixture's rows go first, since the ones below hang on its q, p, p1, p11, y and x1.
    // The chain stops at the first row that cannot be written, and init() then reports the
    // database's last error.
    return ProjectTreeFixture::fillRows()
        && project(QStringLiteral("s"), QStringLiteral("Stopped"), QStringLiteral("q"),
                   { { QStringLiteral("runstatus"), 2 } })
        && project(QStringLiteral("s1"), QStringLiteral("Sleeper"), QStringLiteral("s"))
        && project(QStringLiteral("z"), QStringLiteral("Zone"))
        && item(QStringLiteral("zc"), QStringLiteral("z"), { { QStringLiteral("completed_dt"), done } })
        && item(QStringLiteral("pi"), QStringLiteral("p")) && item(QStringLiteral("p1i"), QStringLiteral("p1"))
        && item(QStringLiteral("o1"), QStringLiteral("p11")) && item(QStringLiteral("o2"), QStringLiteral("p11"))
        && item(QStringLiteral("o3"), QStringLiteral("p11")) && link(QStringLiteral("o1"), QStringLiteral("y"))
        && link(QStringLiteral("o2"), QStringLiteral("x1"))
        && item(QStringLiteral("tr"), QStringLiteral("q"), { { QStringLiteral("deleted_flag"), 1 } });
}

// The flag as text: "1" once the row is deleted, "<null>" while it was never touched. The tests
// compare with these two strings, so a stored 0 would not pass for untouched.
QString deletedFlag(const QString &table, const QString &uid)
{
    return stored(table, QStringLiteral("deleted_flag"), uid);
}

// A deletion asks unless the node holds nothing (Zone): the question is
// answered with "Delete"; for Zone, any question is noticed.
class DeletionPrompt
{
public:
    // Has to be built before the deletion starts, because the question is answered while that call
    // runs. The helpers keep pointers to m_seen and m_prompted, so the object must stay where it
    // is until the deletion is over.
    explicit DeletionPrompt(const QString &node)
        : m_asks(node != QLatin1String("z"))
    {
        // Exactly one of the two shared flags is set here, and the other stays null. asExpected()
        // relies on that to know which way the prompt was armed.
        if (m_asks)
            m_answered = answerPrompt(true, &m_seen);
        else
            m_watching = watchForPrompts(&m_prompted);
    }
    // Once the deletion ran: whether it asked exactly when it should.
    bool asExpected()
    {
        // Ends the watch first, so that a box shown later, such as the notice of a refused write,
        // is not taken for a question.
        if (m_watching)
            *m_watching = false;
        // m_answered is null for Zone, so it may only be read when m_asks is true.
        return m_asks ? *m_answered : !m_prompted;
    }

private:
    // False just for Zone, whose single item is completed.
    bool m_asks;
    // Receives the text of the question. It is not compared here, since deleting() checks the
    // wording.
    QString m_seen;
    // Set from the watch and only meaningful for Zone.
    bool m_prompted = false;
    // Shared with the answering helper, which sets it when the question came up and was answered.
    std::shared_ptr<bool> m_answered;
    // Shared with the watching helper; clearing it ends the watch.
    std::shared_ptr<bool> m_watching;
};

} // namespace

// Each private slot is a case that runs once per backend and, where a _data slot of the same name
// exists, once per row of that table. Cases share nothing but the database helper and the item
// tree, as init() and cleanup() renew the rest.
class TestTLProjectDockWidget : public QObject
{
    Q_OBJECT
    TLProjectDockWidget *panel = nullptr;
    // Bound to the model it was made for, so it must be dropped before that model goes or is
    // replaced.
    std::unique_ptr<QAbstractItemModelTester> tester;
    // Counts from the end of the panel's construction, so a signal sent by the constructor is not
    // in it. Cases can therefore expect exact numbers such as 0 or 1.
    std::unique_ptr<QSignalSpy> refreshes;
    // Used again from case to case. A case that writes past the panel, closes the connection or
    // opens another database calls markChanged() first, so that the helper knows even if the case
    // fails halfway.
    ReusedDatabase database;
    // The item panel's tree, for the cases that need one.
    TLActionTreeWidget *items = nullptr;

    // Needs the prepared database, since the panel reads its tree while it is constructed.
    void makePanel()
    {
        // Made without a parent, so cleanup() has to delete it.
        panel = new TLProjectDockWidget(BWDBHelper::masterDatabase());
        // In this mode a model that breaks the item model rules, say by a wrong row count during
        // an insert, fails the running case rather than only logging it.
        tester = std::make_unique<QAbstractItemModelTester>(panel->projectModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        refreshes = std::make_unique<QSignalSpy>(panel, &TLProjectDockWidget::selectionNeedsRefresh);
    }
    QString refreshedUid(int at = 0) const
    {
        // The signal's first argument is an index in some column, so the uid is taken from the
        // same row. The spy keeps a plain index, which is only good while the model has not
        // changed since the signal; read it before doing anything else to the tree.
        return refreshes->at(at).at(0).toModelIndex().siblingAtColumn(ProjectColumn::Uid).data().toString();
    }
    bool editorOpenOn(const QString &uid) const
    {
        // Null when the row has no editor and also when the uid is not in the tree, so both give
        // false. An editor that was closed but not yet destroyed is ruled out by the visibility
        // test.
        QWidget *editor = panel->projectTree()->indexWidget(row(*panel, uid));
        return editor && editor->isVisible();
    }
    bool anyEditorOpen() const
    {
        // Item editors are children of the viewport. Looking there finds one on any row, including
        // a wrong one that editorOpenOn() would miss.
        const QList<QLineEdit *> editors = panel->projectTree()->viewport()->findChildren<QLineEdit *>();
        return std::any_of(editors.begin(), editors.end(), [](const QLineEdit *e) { return e->isVisible(); });
    }

    // The item panel shows Quest's list and the node is selected; the
    // sync-log row of failing (unless empty) will be refused. log: the
    // sync log before.
    bool prepareDeletion(const QString &node, const QString &failing,
                         std::unique_ptr<ActionTreeFixture::TreeModel> &itemModel, QStringList *log)
    {
        // The caller owns the model through itemModel and has to take it off the item tree before
        // it goes out of scope.
        if (!ActionTreeFixture::showList(items, itemModel, ActionTreeFixture::ListOptions(QStringLiteral("q"))))
            return false;
        panel->setActionTree(items);
        select(*panel, node);
        *log = ModelWriteChecks::syncLog();
        // Marked before the refusal is put in the database, so that it counts as changed even if
        // refuseInserts() fails.
        database.markChanged();
        // The refusal comes last, after the log was read and the node selected, so only the
        // deletion can run into it.
        return failing.isEmpty() || ItemFixture::refuseInserts(QStringLiteral("tlsynclog"), failing);
    }

private Q_SLOTS:
    // Global data: every case below is repeated for each backend added here, and reads its number
    // with QFETCH_GLOBAL.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase()
    {
        ActionTreeFixture::useQmlBesideTests();
        // One widget for all cases, while each model shown in it is local to its case. That is why
        // the cases call setModel(nullptr) before their checks.
        items = new TLActionTreeWidget;
    }
    void cleanupTestCase() { delete items; }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        // Fills the rows through fillRows() if need be; a failure stops the case here, before a
        // panel is built on a half-filled database.
        QVERIFY2(database.prepare(backend, fillRows), qPrintable(TestDatabase::lastError()));
        makePanel();
        // The panel has to be on screen, because the editor checks ask for isVisible(), which is
        // false for all children of a hidden window.
        QVERIFY(show(panel));
    }
    void cleanup()
    {
        // The tester and the spy refer to the panel and its model, so they go before it does.
        tester.reset();
        refreshes.reset();
        delete panel;
        // Leaves no stale pointer behind should the next init() stop before makePanel().
        panel = nullptr;
    }

    void construction()
    {
        QCOMPARE(panel->minimumSizeHint(), QSize(20, 300));
        TLProjectTreeWidget *tree = panel->projectTree();
        QCOMPARE(tree->parentWidget(), panel);
        QCOMPARE(tree->model(), panel->projectModel());
        // Just column 0 is for the user. The tests reach the uid, kind and count through
        // siblingAtColumn(), which works for hidden columns too.
        for (int column = 1; column <= 9; ++column)
            QVERIFY(tree->isColumnHidden(column));
        QVERIFY(!tree->isColumnHidden(0));
        QVERIFY(tree->isHeaderHidden());
        QVERIFY(!tree->rootIsDecorated());
        QCOMPARE(tree->indentation(), 14);
        QVERIFY(tree->acceptDrops());
        QCOMPARE(tree->styleSheet(), QStringLiteral("QTreeView {background: rgb(252,252,252)}"));
        // The FOCUS section is current from the start, the reload in the
        // constructor notwithstanding.
        QCOMPARE(currentUid(*panel), QStringLiteral("INTERNAL FOCUS"));
        // FOCUS is the first top-level row, so the current index must be row 0 of the model itself
        // and not merely a row with the same uid.
        QCOMPARE(panel->currentIndex(), panel->projectModel()->index(0, 0));
        // Everything open but the inactive project.
        for (const char *uid : { "INTERNAL FOCUS", "INTERNAL PROJECTS", "p", "p1", "q", "INTERNAL CONTEXTS", "x" })
            QVERIFY2(tree->isExpanded(row(*panel, QString::fromLatin1(uid))), uid);
        // Stopped has a child, Sleeper, so there is something to unfold; it stays shut because of
        // its runstatus of 2.
        QVERIFY(!tree->isExpanded(row(*panel, QStringLiteral("s"))));
    }

    // Each row names the command, the node that is current when it runs, the parent the new node
    // must get and its kind, "P" for a project or "C" for a context.
    void addCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("parent"); // "" when nothing is added
        QTest::addColumn<QString>("kind");
        // A current node that cannot hold a project sends the new one to the PROJECTS section, as
        // here and with the context x below.
        QTest::newRow("project with the Inbox current") << "addCollection" << "GLOBAL INBOX" << "INTERNAL PROJECTS"
                                                        << "P";
        QTest::newRow("sub-project") << "addCollection" << "p1" << "p1" << "P";
        QTest::newRow("project on PROJECTS") << "addCollection" << "INTERNAL PROJECTS" << "INTERNAL PROJECTS" << "P";
        QTest::newRow("project with a context current") << "addCollection" << "x" << "INTERNAL PROJECTS" << "P";
        // Stopped starts folded, so this row also shows that the panel opens the parent; the new
        // node could not show its editor otherwise.
        QTest::newRow("sub-project of a folded project") << "addCollection" << "s" << "s" << "P";
        QTest::newRow("sub-context") << "addContext" << "x" << "x" << "C";
        QTest::newRow("context on CONTEXTS") << "addContext" << "INTERNAL CONTEXTS" << "INTERNAL CONTEXTS" << "C";
        QTest::newRow("context with a project current") << "addContext" << "p" << "INTERNAL CONTEXTS" << "C";
        // On a section this command adds below it, but on a project or context it adds beside: x1
        // lies in x, so the new context goes to x and not to x1.
        QTest::newRow("either on CONTEXTS") << "addCollectionOrContext" << "INTERNAL CONTEXTS" << "INTERNAL CONTEXTS"
                                            << "C";
        QTest::newRow("either on PROJECTS") << "addCollectionOrContext" << "INTERNAL PROJECTS" << "INTERNAL PROJECTS"
                                            << "P";
        QTest::newRow("either beside a sub-context") << "addCollectionOrContext" << "x1" << "x" << "C";
        QTest::newRow("either beside a top context") << "addCollectionOrContext" << "y" << "INTERNAL CONTEXTS"
                                                     << "C";
        QTest::newRow("either beside a sub-project") << "addCollectionOrContext" << "p11" << "p1" << "P";
        QTest::newRow("either beside a top project") << "addCollectionOrContext" << "q" << "INTERNAL PROJECTS"
                                                     << "P";
        // An empty parent switches addCommands() to its other branch, where neither the tables nor
        // the selection may change.
        QTest::newRow("either on the Trash") << "addCollectionOrContext" << "GLOBAL DELETED" << "" << "";
        QTest::newRow("either on the Inbox") << "addCollectionOrContext" << "GLOBAL INBOX" << "" << "";
        QTest::newRow("either on a review list") << "addCollectionOrContext" << "INTERNAL REVIEW FLAGGED" << ""
                                                 << "";
    }
    // Runs the command by name, then follows the new node from the tree to its stored row. The new
    // node's uid is not known beforehand, so it is taken from the end of the parent's children.
    void addCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, current);
        QFETCH(QString, parent);
        QFETCH(QString, kind);
        select(*panel, current);
        const QStringList before = parent.isEmpty() ? QStringList() : childUids(*panel, parent);
        // Both tables are summed, so that a row added to either of them is noticed when nothing
        // should be added.
        const int rows = TestDatabase::count(QStringLiteral("tlprojects"))
            + TestDatabase::count(QStringLiteral("tlcontexts"));
        // Returns false if no slot or invokable method has this name, so a misspelled command in
        // the table fails here.
        QVERIFY(QMetaObject::invokeMethod(panel, command.toLatin1().constData()));

        if (parent.isEmpty()) {
            QCOMPARE(TestDatabase::count(QStringLiteral("tlprojects")) + TestDatabase::count(QStringLiteral("tlcontexts")),
                     rows);
            QCOMPARE(currentUid(*panel), current);
            QCOMPARE(refreshes->size(), 0);
            QVERIFY(!anyEditorOpen());
            return;
        }
        const QStringList after = childUids(*panel, parent);
        QCOMPARE(after.size(), before.size() + 1);
        // The earlier children must keep their order with the new one behind them; only then is
        // the last child the created node.
        QCOMPARE(after.mid(0, before.size()), before);
        const QString created = after.last();
        const QModelIndex node = row(*panel, created);
        QCOMPARE(node.data().toString(), QStringLiteral("untitled"));
        QCOMPARE(node.siblingAtColumn(ProjectColumn::Type).data().toString(), kind);
        const QString table = kind == QLatin1String("P") ? QStringLiteral("tlprojects") : QStringLiteral("tlcontexts");
        // The sections are not stored rows, so a node directly below one has no parent in the
        // table. For example "INTERNAL PROJECTS" gives "<null>", while "p1" gives "p1".
        const QString storedParent = parent.startsWith(QLatin1String("INTERNAL")) ? QStringLiteral("<null>") : parent;
        QCOMPARE(stored(table, QStringLiteral("super_uid"), created), storedParent);
        // Current, reported and open for its name.
        QCOMPARE(currentUid(*panel), created);
        // One report per command; the steps of inserting, selecting and opening the editor must
        // not each send their own.
        QCOMPARE(refreshes->size(), 1);
        QCOMPARE(refreshedUid(), created);
        QVERIFY(editorOpenOn(created));
        QVERIFY(panel->projectTree()->isExpanded(row(*panel, parent)));
    }

    // Emits the tree's signals as its menu would, so it checks the connection to the panel and not
    // only the panel's methods.
    void theTreeMenuAddsThroughThePanel()
    {
        select(*panel, QStringLiteral("q"));
        emit panel->projectTree()->addProject();
        // Quest already holds Stopped, so one more makes 2. Yard below starts empty and ends with
        // 1.
        QCOMPARE(childUids(*panel, QStringLiteral("q")).size(), 2);
        select(*panel, QStringLiteral("y"));
        emit panel->projectTree()->addContext();
        QCOMPARE(childUids(*panel, QStringLiteral("y")).size(), 1);
        // One refresh for each of the two additions.
        QCOMPARE(refreshes->size(), 2);
    }

    void newNodeTakesTheTypedName()
    {
        select(*panel, QStringLiteral("GLOBAL INBOX"));
        panel->addCollection();
        const QString created = currentUid(*panel);
        // The cast gives null if there is no editor or it is not a line edit, and the next check
        // stops the case before the pointer is used.
        auto *editor = qobject_cast<QLineEdit *>(panel->projectTree()->indexWidget(row(*panel, created)));
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("untitled"));
        editor->setText(QStringLiteral("Garden"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Polls, because the name typed may only be committed once the event loop has run after
        // the key press.
        QTRY_COMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("name"), created), QStringLiteral("Garden"));
        QCOMPARE(row(*panel, created).data().toString(), QStringLiteral("Garden"));
    }

    // With the connection closed neither kind of node can be stored, so the tree, the selection
    // and the refresh count must stay as they were.
    void failedAddOpensNoEditor()
    {
        select(*panel, QStringLiteral("GLOBAL INBOX"));
        // Every statement fails from here on.
        database.markChanged();
        // The false argument fetches the connection without opening it, so nothing is opened just
        // to be closed.
        QSqlDatabase::database(QStringLiteral("MASTER"), false).close();
        const QStringList before = childUids(*panel, QStringLiteral("INTERNAL PROJECTS"));
        panel->addCollection();
        panel->addContext();
        QCOMPARE(childUids(*panel, QStringLiteral("INTERNAL PROJECTS")), before);
        QCOMPARE(currentUid(*panel), QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(refreshes->size(), 0);
        QVERIFY(!anyEditorOpen());
    }

    // The counterpart of addCommands(): these two methods work around the current project but
    // neither select the new node nor open an editor nor report a refresh.
    void addingBesideOrBelowLeavesTheSelection()
    {
        select(*panel, QStringLiteral("p1"));
        panel->addNewProject();
        panel->addNewSubproject();
        const QStringList siblings = childUids(*panel, QStringLiteral("p"));
        // Plan held only Part, and Part only Piece. Each gains one child, which makes 2: the first
        // call adds beside Part, the second inside it.
        QCOMPARE(siblings.size(), 2);
        QCOMPARE(row(*panel, siblings.last()).data().toString(), QStringLiteral("untitled"));
        const QStringList children = childUids(*panel, QStringLiteral("p1"));
        QCOMPARE(children.size(), 2);
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("super_uid"), children.last()),
                 QStringLiteral("p1"));
        QCOMPARE(currentUid(*panel), QStringLiteral("p1"));
        QCOMPARE(refreshes->size(), 0);
        QVERIFY(!anyEditorOpen());
    }

    // Only stored projects and contexts take a new name; lists and sections have a fixed one, so
    // no editor may open on them.
    void renaming_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("opens");
        QTest::newRow("project") << "p11" << true;
        QTest::newRow("context") << "x1" << true;
        QTest::newRow("Inbox") << "GLOBAL INBOX" << false;
        QTest::newRow("review list") << "INTERNAL REVIEW NEXT STEPS" << false;
        QTest::newRow("section") << "INTERNAL PROJECTS" << false;
    }
    void renaming()
    {
        QFETCH(QString, node);
        QFETCH(bool, opens);
        select(*panel, node);
        // The tree's menu command reaches the panel.
        emit panel->projectTree()->editCurrentItem();
        // Both checks are needed: the first notices an editor on any row, the second that it is on
        // the right one.
        QCOMPARE(anyEditorOpen(), opens);
        QCOMPARE(editorOpenOn(node), opens);
        QCOMPARE(currentUid(*panel), node);
        QCOMPARE(refreshes->size(), 0);
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<int>("answer"); // -1: no question, 0 Cancel, 1 Delete
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("deletedNodes"); // "table:uid"
        QTest::addColumn<QStringList>("trashedItems");
        QTest::addColumn<QStringList>("removedLinks"); // "item>context"

        // The question is compared word for word as title, text and buttons joined by "|". A
        // change of the wording in the panel has to be made here as well.
        const QString project = QStringLiteral("Delete Project|Do you really want to permanently delete the selected "
                                               "Project? This action cannot be undone.<br><br>");
        const QString context = QStringLiteral("Delete Context|Do you really want to permanently delete the selected "
                                               "Context? This action cannot be undone.<br><br>");
        const QString buttons = QStringLiteral("|Delete|Cancel");
        const QString items = project
            + QStringLiteral("This Project still has items. All items in this project will also be deleted.") + buttons;
        const QStringList none;

        // Zone does hold zc, but a completed item does not count for the question.
        QTest::newRow("project without open items or sub-projects")
            << "z" << -1 << "" << QStringList { "tlprojects:z" } << none << none;
        QTest::newRow("project with open items") << "p11" << 1 << items << QStringList { "tlprojects:p11" }
                                                 << QStringList { "o1", "o2", "o3" } << none;
        QTest::newRow("project with open items, cancelled") << "p11" << 0 << items << none << none << none;
        // Everything below goes too: the sub-projects at both levels, and the items of all three
        // projects.
        QTest::newRow("project with items and sub-projects")
            << "p" << 1
            << project
                + "This Project still has items and Sub-Projects. All items in this project and all Sub-Projects will "
                  "also be deleted."
                + buttons
            << QStringList { "tlprojects:p", "tlprojects:p1", "tlprojects:p11" }
            << QStringList { "pi", "p1i", "o1", "o2", "o3" } << none;
        QTest::newRow("project with sub-projects only")
            << "s" << 1 << project + "This Project contains Sub-Projects that wil also be deleted." + buttons
            << QStringList { "tlprojects:s", "tlprojects:s1" } << none << none;
        // Desk is linked to o2, yet the question speaks of sub-contexts only, since x itself has
        // no item. The link is removed all the same, along with Desk.
        QTest::newRow("context with sub-contexts only")
            << "x" << 1 << context + "This Context contains Sub-Contexts that wil also be deleted." + buttons
            << QStringList { "tlcontexts:x", "tlcontexts:x1" } << none << QStringList { "o2>x1" };
        QTest::newRow("context with items")
            << "y" << 1
            << context
                + "This Context is still assigned to Items. The context assignments will also be removed. The items "
                  "can still be accessed through their Project."
                + buttons
            << QStringList { "tlcontexts:y" } << none << QStringList { "o1>y" };
        // Answered with Cancel, so no node, item or link is listed.
        QTest::newRow("context with items and sub-contexts")
            << "x" << 0 << "" << none << none << none; // filled in the test: x1's item is linked to x as well
        // Sections and lists cannot be deleted: no question comes up and nothing is written.
        QTest::newRow("section") << "INTERNAL PROJECTS" << -1 << "" << none << none << none;
        QTest::newRow("fixed list") << "GLOBAL INBOX" << -1 << "" << none << none << none;
        QTest::newRow("review list") << "INTERNAL REVIEW FLAGGED" << -1 << "" << none << none << none;
    }
    // Covers three outcomes with one body: deleted after a question, deleted without one, and
    // nothing done. An empty deletedNodes stands for the last, be it through Cancel or a node that
    // cannot be deleted.
    void deleting()
    {
        QFETCH(QString, node);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, deletedNodes);
        QFETCH(QStringList, trashedItems);
        QFETCH(QStringList, removedLinks);
        if (QByteArray(QTest::currentDataTag()) == "context with items and sub-contexts") {
            // Both parts at once: a linked open item and a sub-context.
            database.markChanged();
            // The link is written straight to the database, so the model has to recount before the
            // panel can tell that x has an item.
            QVERIFY(ProjectFixture::link(QStringLiteral("o3"), QStringLiteral("x")));
            panel->projectModel()->recountItemsForAllContexts();
            question = QStringLiteral("Delete Context|Do you really want to permanently delete the selected Context? "
                                      "This action cannot be undone.<br><br>This Context is still assigned to Items and "
                                      "has Sub-Contexts. The context assignments will be removed and Sub-Contexts "
                                      "deleted. The items can still be accessed through their Project.|Delete|Cancel");
        }
        // The item panel shows some list; its model deletes the items.
        std::unique_ptr<ActionTreeFixture::TreeModel> itemModel;
        QVERIFY(ActionTreeFixture::showList(items, itemModel, ActionTreeFixture::ListOptions(QStringLiteral("q"))));
        panel->setActionTree(items);

        select(*panel, node);
        const QStringList log = ModelWriteChecks::syncLog();
        QString seen;
        bool prompted = false;
        std::shared_ptr<bool> watching;
        std::shared_ptr<bool> answered;
        // A negative answer means that no question may come, so one is watched for; 1 presses
        // Delete and 0 presses Cancel.
        if (answer < 0)
            watching = watchForPrompts(&prompted);
        else
            answered = answerPrompt(answer == 1, &seen);
        panel->delSelectedProject();
        if (watching)
            *watching = false;
        // itemModel is destroyed on return, also when a check fails, so the item tree lets go of
        // it before the first check.
        items->setModel(nullptr);
        QCOMPARE(prompted, false);
        if (answered)
            QVERIFY(*answered);
        // Without a question seen stays empty, which matches the empty text in the table.
        QCOMPARE(seen, question);

        const bool changed = !deletedNodes.isEmpty();
        // An entry such as "tlprojects:p1" splits into the table and the uid. The node must be
        // flagged in the table and gone from the tree.
        for (const QString &entry : deletedNodes) {
            const QString table = entry.section(QLatin1Char(':'), 0, 0);
            const QString uid = entry.section(QLatin1Char(':'), 1);
            QCOMPARE(deletedFlag(table, uid), QStringLiteral("1"));
            QVERIFY2(!row(*panel, uid).isValid(), qPrintable(uid));
        }
        for (const QString &uid : trashedItems)
            QCOMPARE(deletedFlag(QStringLiteral("tlitems"), uid), QStringLiteral("1"));
        for (const QString &entry : removedLinks) {
            // Links are removed as rows, not flagged like nodes and items, so the count must be 0.
            QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("itemuid=? and contextuid=?"),
                                         { entry.section(QLatin1Char('>'), 0, 0), entry.section(QLatin1Char('>'), 1) }),
                     0);
            // The item itself stays.
            QCOMPARE(deletedFlag(QStringLiteral("tlitems"), entry.section(QLatin1Char('>'), 0, 0)),
                     QStringLiteral("<null>"));
        }
        // Nothing may have been written, not even a sync-log entry, and the node is still in the
        // tree.
        if (!changed) {
            QCOMPARE(ModelWriteChecks::syncLog(), log);
            QVERIFY(row(*panel, node).isValid());
            QCOMPARE(refreshes->size(), 0);
            return;
        }
        // Items elsewhere are left alone: the completed item of a project
        // deleted without a question keeps pointing to it.
        QCOMPARE(deletedFlag(QStringLiteral("tlitems"), QStringLiteral("zc")), QStringLiteral("<null>"));
        QCOMPARE(stored(QStringLiteral("tlitems"), QStringLiteral("tlprojects_uid"), QStringLiteral("zc")),
                 QStringLiteral("z"));
        // However many nodes and items went, there is one report, and it carries the node that
        // became current.
        QCOMPARE(refreshes->size(), 1);
        QCOMPARE(refreshes->at(0).at(0).toModelIndex(), panel->currentIndex());
        // The contexts were recounted after a confirmed delete.
        const QModelIndex yard = row(*panel, QStringLiteral("y"));
        // Yard's count comes from o1 alone: deleting p or p11 trashes o1 and leaves 0, deleting x
        // leaves it at 1. Yard has no row to look at when it was itself deleted.
        if (answer == 1 && yard.isValid())
            QCOMPARE(yard.siblingAtColumn(ProjectColumn::Count).data().toString(),
                     trashedItems.contains(QStringLiteral("o1")) ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // A step that fails undoes the whole deletion, and a deletion whose
    // transaction cannot begin (the file stays busy) runs no step: the
    // stored rows, the sync log and the tree are as they were, and the
    // user is told.
    void deletingIsUndoneWhenAStepFails_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("beginRefused");
        QTest::addColumn<QString>("failing"); // the uid whose sync-log row is refused
        QTest::addColumn<QStringList>("keptNodes"); // "table:uid"
        QTest::addColumn<QStringList>("keptItems");
        QTest::addColumn<QStringList>("keptLinks"); // "item>context"
        const QStringList project { "tlprojects:p", "tlprojects:p1", "tlprojects:p11" };
        const QStringList projectItems { "pi", "p1i", "o1", "o2", "o3" };
        const QStringList context { "tlcontexts:x", "tlcontexts:x1" };
        // The refusal hits the third project of the branch, so the rows written before it have to
        // be taken back.
        QTest::newRow("project, failing at its last sub-project")
            << "p" << false << "p11" << project << projectItems << QStringList();
        QTest::newRow("project without items, failing at once")
            << "z" << false << "z" << QStringList { "tlprojects:z" } << QStringList() << QStringList();
        QTest::newRow("context, failing at its sub-context")
            << "x" << false << "x1" << context << QStringList() << QStringList { "o2>x1" };
        QTest::newRow("project, no transaction") << "p" << true << "" << project << projectItems << QStringList();
        // Steps that ran in spite of the missing transaction would write part of the branch and
        // then stop at p11 with nothing to roll back. The kept rows show that none ran.
        QTest::newRow("project, no transaction, failing later")
            << "p" << true << "p11" << project << projectItems << QStringList();
        QTest::newRow("project without items, no transaction")
            << "z" << true << "" << QStringList { "tlprojects:z" } << QStringList() << QStringList();
        QTest::newRow("context, no transaction")
            << "x" << true << "" << context << QStringList() << QStringList { "o2>x1" };
    }
    void deletingIsUndoneWhenAStepFails()
    {
        QFETCH(QString, node);
        QFETCH(bool, beginRefused);
        QFETCH(QString, failing);
        QFETCH(QStringList, keptNodes);
        QFETCH(QStringList, keptItems);
        QFETCH(QStringList, keptLinks);
        std::unique_ptr<ActionTreeFixture::TreeModel> itemModel;
        QStringList log;
        QVERIFY(prepareDeletion(node, failing, itemModel, &log));
        // Armed after prepareDeletion() and right before the call, so it can only meet the
        // deletion's own question.
        DeletionPrompt prompt(node);
        // Set last, so that the transaction refused is the deletion's and not one needed by the
        // preparation.
        if (beginRefused)
            TestDatabase::refuseNextTransaction();
        panel->delSelectedProject();
        // Kept in a variable and checked two lines on, because a failing QVERIFY returns at once
        // and would leave the item tree with a model that is being destroyed.
        const bool asked = prompt.asExpected();
        items->setModel(nullptr);
        QVERIFY(asked);
        QVERIFY(RefusedWriteNotice::shownOver(panel));
        // The log is written along with the rows, so an entry left over would mean a step was not
        // undone.
        QCOMPARE(ModelWriteChecks::syncLog(), log);
        for (const QString &entry : keptNodes) {
            const QString uid = entry.section(QLatin1Char(':'), 1);
            QCOMPARE(deletedFlag(entry.section(QLatin1Char(':'), 0, 0), uid), QStringLiteral("<null>"));
            QVERIFY2(row(*panel, uid).isValid(), qPrintable(uid));
        }
        for (const QString &uid : keptItems)
            QCOMPARE(deletedFlag(QStringLiteral("tlitems"), uid), QStringLiteral("<null>"));
        // A removed link leaves no flag to look at; it is intact only if its row is still counted.
        for (const QString &entry : keptLinks)
            QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("itemuid=? and contextuid=?"),
                                         { entry.section(QLatin1Char('>'), 0, 0), entry.section(QLatin1Char('>'), 1) }),
                     1);
    }

    // A deletion while the window's queue writes: the row goes at once, the
    // whole deletion is written after what is queued, and a refusal there
    // brings the row back.
    void deletingWhileTheQueueWrites_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("failing"); // the uid whose sync-log row is refused
        // An empty uid refuses nothing, so the deletion must go through once the queue is
        // released.
        QTest::newRow("project with items") << "p11" << "tlprojects" << "";
        QTest::newRow("project, refused") << "p11" << "tlprojects" << "o3";
        QTest::newRow("project without items") << "z" << "tlprojects" << "";
        QTest::newRow("context with a sub-context, refused") << "x" << "tlcontexts" << "x1";
    }
    void deletingWhileTheQueueWrites()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(QString, node);
        QFETCH(QString, table);
        QFETCH(QString, failing);
        // The rest needs a queue that can be held, which only the SQLite backend uses.
        if (TestDatabase::backendName(backend) != QLatin1String("sqlite"))
            QSKIP("PostgreSQL writes at once");
        std::unique_ptr<ActionTreeFixture::TreeModel> itemModel;
        QStringList log;
        QVERIFY(prepareDeletion(node, failing, itemModel, &log));
        DeletionPrompt prompt(node);
        HeldWriteQueue queue;
        // Held before the deletion, so its writes must wait behind the hold and the state between
        // tree and database can be looked at.
        queue.hold(BWDBHelper::masterDatabase());
        panel->delSelectedProject();
        const bool asked = prompt.asExpected();
        items->setModel(nullptr);
        QVERIFY(asked);
        // The three checks together show the state in between: work is waiting, the tree has
        // already dropped the row, and the stored row is still untouched.
        QVERIFY(WindowWriteQueue::isBusy());
        QVERIFY(!row(*panel, node).isValid());
        QCOMPARE(deletedFlag(table, node), QStringLiteral("<null>"));

        queue.release();
        // Polls, as the queue's end is only noticed while the event loop runs.
        QTRY_VERIFY(!WindowWriteQueue::isBusy());
        if (failing.isEmpty()) {
            QCOMPARE(deletedFlag(table, node), QStringLiteral("1"));
            QVERIFY(!row(*panel, node).isValid());
            if (node == QLatin1String("p11")) {
                for (const char *uid : { "o1", "o2", "o3" })
                    QCOMPARE(deletedFlag(QStringLiteral("tlitems"), QString::fromLatin1(uid)), QStringLiteral("1"));
            }
            return;
        }
        // The write was refused in the queue, long after delSelectedProject() returned, and must
        // still have been undone as a whole.
        QCOMPARE(ModelWriteChecks::syncLog(), log);
        QCOMPARE(deletedFlag(table, node), QStringLiteral("<null>"));
        // The tree is read again once the refusal is told.
        QTRY_VERIFY(row(*panel, node).isValid());
        // Item o1 belongs to the refused project and the link of o2 to the refused context. Both
        // are checked in either case, as neither deletion may leave a trace.
        QCOMPARE(deletedFlag(QStringLiteral("tlitems"), QStringLiteral("o1")), QStringLiteral("<null>"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("itemuid='o2' and contextuid='x1'")), 1);
    }

    // A project filed under another while the queue writes, then a
    // deletion queued behind it: the tree is read again only once both are
    // in, so the deleted row does not come back meanwhile.
    void aMoveReadsTheTreeOnceLaterChangesAreIn()
    {
        QFETCH_GLOBAL(int, backend);
        if (TestDatabase::backendName(backend) != QLatin1String("sqlite"))
            QSKIP("PostgreSQL writes at once");
        ProjectModel *projects = panel->projectModel();
        // Two holds make the order testable: the queue is held, then the move is queued, then the
        // second hold, then the deletion. Releasing the first lets only the move through.
        HeldWriteQueue first;
        first.hold(BWDBHelper::masterDatabase());
        QVERIFY(projects->setSuperUIDForProjectUID(QModelIndex(), QString(), QStringLiteral("s"), QStringLiteral("z")));
        HeldWriteQueue second;
        second.hold(BWDBHelper::masterDatabase());
        select(*panel, QStringLiteral("p11"));
        DeletionPrompt prompt(QStringLiteral("p11"));
        panel->delSelectedProject();
        QVERIFY(prompt.asExpected());
        QVERIFY(!row(*panel, QStringLiteral("p11")).isValid());

        // The move is in and told, the deletion is not.
        QSignalSpy written(WindowWriteQueue::notifier(), &WindowWriteQueue::written);
        first.release();
        // The signal carries the uid that was written, so this waits for the move of s and for no
        // other write.
        QTRY_VERIFY(written.contains(QVariantList { QStringLiteral("s") }));
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("super_uid"), QStringLiteral("s")),
                 QStringLiteral("z"));
        // A tree read at this point would still find p11 undeleted in the database and show it
        // again.
        QVERIFY(!row(*panel, QStringLiteral("p11")).isValid());
        second.release();
        // Both in and told: the tree is read again, without the deleted row.
        QTRY_VERIFY(WindowWriteQueue::isIdle());
        QCOMPARE(deletedFlag(QStringLiteral("tlprojects"), QStringLiteral("p11")), QStringLiteral("1"));
        QVERIFY(!row(*panel, QStringLiteral("p11")).isValid());
        // Both rows are looked up anew at each try, because reading the tree again makes older
        // indexes invalid.
        QTRY_COMPARE(row(*panel, QStringLiteral("s")).parent(), row(*panel, QStringLiteral("z")));
    }

    // setActionTree() is never called here, so there is no item model to delete the items and the
    // panel has to manage without it.
    void deletingWithoutAnItemPanelStillTrashesTheItems()
    {
        select(*panel, QStringLiteral("p11"));
        QString seen;
        auto answered = answerPrompt(true, &seen);
        panel->delSelectedProject();
        QVERIFY(*answered);
        for (const char *uid : { "o1", "o2", "o3" })
            QCOMPARE(deletedFlag(QStringLiteral("tlitems"), QString::fromLatin1(uid)), QStringLiteral("1"));
        QCOMPARE(deletedFlag(QStringLiteral("tlprojects"), QStringLiteral("p11")), QStringLiteral("1"));
    }

    void trashCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("refresh");
        const QString move = QStringLiteral("moveAllCompletedToTrash");
        const QString empty = QStringLiteral("emptyTrash");
        // The refresh follows the list shown, not the answer: Completed is reported again after a
        // move even when the move was cancelled, and another list is not.
        QTest::newRow("move, Completed shown") << move << "GLOBAL COMPLETED" << true << true;
        QTest::newRow("move cancelled, Completed shown") << move << "GLOBAL COMPLETED" << false << true;
        QTest::newRow("move cancelled, a project shown") << move << "p" << false << false;
        // The move does not report the Trash, although items arrive there.
        QTest::newRow("move, the Trash shown") << move << "GLOBAL DELETED" << true << false;
        QTest::newRow("empty, the Trash shown") << empty << "GLOBAL DELETED" << true << true;
        QTest::newRow("empty cancelled, the Trash shown") << empty << "GLOBAL DELETED" << false << true;
        QTest::newRow("empty, the Inbox shown") << empty << "GLOBAL INBOX" << true << false;
    }
    void trashCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        QFETCH(bool, accept);
        QFETCH(bool, refresh);
        QFETCH_GLOBAL(int, backend);
        // Only the SQLite backend queues the work, so only there can the state before the write be
        // seen.
        const bool sqlite = TestDatabase::backendName(backend) == QLatin1String("sqlite");
        select(*panel, shown);
        QString seen;
        auto answered = answerPrompt(accept, &seen);
        // On SQLite the command leaves the work to the window's queue and
        // never waits for it.
        HeldWriteQueue queue;
        if (sqlite)
            queue.hold(BWDBHelper::masterDatabase());
        QVERIFY(QMetaObject::invokeMethod(panel, command.toLatin1().constData()));
        QVERIFY(*answered);
        const bool moving = command == QLatin1String("moveAllCompletedToTrash");
        // Each command has one item to tell by: a move would flag zc, emptying the Trash would
        // remove the row of tr. Read afresh at each call, so it serves both before and after the
        // write.
        const auto unchanged = [moving] {
            return moving ? deletedFlag(QStringLiteral("tlitems"), QStringLiteral("zc")) == QLatin1String("<null>")
                          : TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid=?"), { QStringLiteral("tr") })
                    == 1;
        };
        if (sqlite) {
            // The command has returned, yet the item is untouched, so the work is waiting in the
            // held queue. With a cancelled command this holds trivially.
            QVERIFY(unchanged());
            queue.release();
        }
        QCOMPARE(seen, moving ? QStringLiteral("Move all Completed items to Trash|Do you really want to move all "
                                               "Completed items to the Trash? This action cannot be undone.|Move to "
                                               "Trash|Cancel")
                              : QStringLiteral("Empty Trash|Do you really want to permanently delete all items from "
                                               "the Trash? This action cannot be undone.|Empty Trash|Cancel"));
        QTRY_VERIFY(!WindowWriteQueue::isBusy());
        // After the queue is through, the item must have changed exactly when the question was
        // accepted.
        QCOMPARE(unchanged(), !accept);
        QCOMPARE(refreshes->size(), refresh ? 1 : 0);
        if (refresh)
            QCOMPARE(refreshedUid(), shown);
        QCOMPARE(currentUid(*panel), shown);
    }

    // A trash command the database refuses changes nothing and says so.
    void refusedTrashCommandsAreTold_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("operation");
        // Moving to the Trash updates the items' flag, emptying it deletes their rows; each case
        // refuses the statement its command needs.
        QTest::newRow("move") << QStringLiteral("moveAllCompletedToTrash") << QStringLiteral("update");
        QTest::newRow("empty") << QStringLiteral("emptyTrash") << QStringLiteral("delete");
    }
    void refusedTrashCommandsAreTold()
    {
        QFETCH(QString, command);
        QFETCH(QString, operation);
        QVERIFY(TestDatabase::refuse(operation, QStringLiteral("tlitems")));
        // Two boxes are expected, first the question and then the message, so box 1 is the one
        // whose text is checked.
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        QVERIFY(QMetaObject::invokeMethod(panel, command.toLatin1().constData()));
        QVERIFY(boxes.waitForBoxes(2));
        QCOMPARE(boxes.seen().at(1).text, QStringLiteral("The items could not be changed."));
        // Lifted before the remaining checks, so that a failing one does not leave the refusal in
        // a database that is used again.
        QVERIFY(TestDatabase::stopRefusing(operation, QStringLiteral("tlitems")));
        QCOMPARE(deletedFlag(QStringLiteral("tlitems"), QStringLiteral("zc")), QStringLiteral("<null>"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid=?"), { QStringLiteral("tr") }), 1);
    }

    // A new project or context the database refuses is not shown and the
    // user is told.
    void refusedNewRowIsTold_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("selected");
        QTest::newRow("project") << QStringLiteral("tlprojects") << QStringLiteral("p");
        QTest::newRow("context") << QStringLiteral("tlcontexts") << QStringLiteral("INTERNAL CONTEXTS");
    }
    void refusedNewRowIsTold()
    {
        QFETCH(QString, table);
        QFETCH(QString, selected);
        select(*panel, selected);
        // Counted before the refusal is set up, to be compared once the message was shown.
        const int stored = TestDatabase::count(table);
        const int shown = panel->projectModel()->rowCount(row(*panel, selected).parent());
        QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), table));
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        // With a project current the new row goes beside it. With the CONTEXTS section current,
        // the sub-project command adds a context, so it meets the refusal on tlcontexts.
        if (table == QLatin1String("tlprojects"))
            panel->addNewProject();
        else
            panel->addNewSubproject();
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.seen().at(0).text, QStringLiteral("The new project or context could not be added."));
        // As above, lifted before the checks that may end the case.
        QVERIFY(TestDatabase::stopRefusing(QStringLiteral("insert"), table));
        QCOMPARE(TestDatabase::count(table), stored);
        QCOMPARE(panel->projectModel()->rowCount(row(*panel, selected).parent()), shown);
    }

    void databaseChangeRebuildsTheTree()
    {
        QFETCH_GLOBAL(int, backend);
        // A guarded pointer turns null when the model is destroyed, which lets the case wait for
        // that further down.
        QPointer<ProjectModel> first = panel->projectModel();
        database.markChanged();
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        using ProjectFixture::project;
        QVERIFY(project(QStringLiteral("n"), QStringLiteral("New")));
        QVERIFY(project(QStringLiteral("n1"), QStringLiteral("Newer"), QStringLiteral("n")));
        // Held is inactive through runstatus 1, where Stopped has 2, and has a child, so its
        // folding can be told.
        QVERIFY(project(QStringLiteral("h"), QStringLiteral("Held"), ProjectFixture::null(),
                        { { QStringLiteral("runstatus"), 1 } }));
        QVERIFY(project(QStringLiteral("h1"), QStringLiteral("Inside"), QStringLiteral("h")));
        // Dropped before the switch, since it watches the old model, and made again afterwards for
        // the new one.
        tester.reset();
        panel->dbConnectionDidChange();
        tester = std::make_unique<QAbstractItemModelTester>(panel->projectModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(panel->projectModel() != first);
        QCOMPARE(panel->projectTree()->model(), panel->projectModel());
        // Held comes before New although New was written first, so the tree does not follow the
        // order of writing.
        QCOMPARE(childUids(*panel, QStringLiteral("INTERNAL PROJECTS")), QStringList({ "h", "n" }));
        QVERIFY(childUids(*panel, QStringLiteral("INTERNAL CONTEXTS")).isEmpty());
        QVERIFY(panel->projectTree()->isExpanded(row(*panel, QStringLiteral("n"))));
        QVERIFY(panel->projectTree()->isExpanded(row(*panel, QStringLiteral("INTERNAL CONTEXTS"))));
        QVERIFY(!panel->projectTree()->isExpanded(row(*panel, QStringLiteral("h"))));
        // No current node until the main window picks one.
        QCOMPARE(currentUid(*panel), QString());
        // The replaced model goes once nothing shows it.
        QTRY_VERIFY(first.isNull());

        // The new model's own reloads re-expand the tree as well.
        select(*panel, QStringLiteral("n1"));
        // Called on the new model directly: the tree would fold up or lose its current node if the
        // panel still listened only to the old one.
        panel->projectModel()->reloadProjects();
        QVERIFY(panel->projectTree()->isExpanded(row(*panel, QStringLiteral("n"))));
        QVERIFY(!panel->projectTree()->isExpanded(row(*panel, QStringLiteral("h"))));
        QCOMPARE(currentUid(*panel), QStringLiteral("n1"));
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it; without that the meta-object would be missing when linking.
TESSALY_TEST_MAIN(TestTLProjectDockWidget)
#include "tst_tlprojectdockwidget.moc"
