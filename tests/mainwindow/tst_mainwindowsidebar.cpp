#include "MainWindowFixture.h"
#include "ProjectColumn.h"
#include "ProjectFixture.h"
#include "ProjectModel.h"
#include "ProjectPanelFixture.h"
#include "TLActionDockWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>

using namespace MainWindowFixture;

// The sidebar after drags in it: the highlighted row is the list the
// window shows.

namespace {

const QString kInbox = QStringLiteral("GLOBAL INBOX");
const Qt::DropActions kOffered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

bool fill()
{
    using namespace ProjectFixture;
    bool ok = project(QStringLiteral("work"), QStringLiteral("Work")) && project(QStringLiteral("home"), QStringLiteral("Home"))
        && project(QStringLiteral("away"), QStringLiteral("Away")) && project(QStringLiteral("desk"), QStringLiteral("Desk"))
        && project(QStringLiteral("yard"), QStringLiteral("Yard")) && context(QStringLiteral("ctx"), QStringLiteral("Calls"))
        && context(QStringLiteral("other"), QStringLiteral("Errands"));
    for (int i = 0; ok && i < 3; ++i)
        ok = item(QStringLiteral("inbox-%1").arg(i), kInbox);
    return ok;
}

QModelIndex sidebarRow(MainWindow &window, const QString &uid)
{
    return ProjectPanelFixture::row(*window.projectSidePanel(), uid);
}

// The uids of the sidebar's current row and of its selected rows.
QStringList highlighted(MainWindow &window)
{
    TLProjectTreeWidget *tree = window.projectSidePanel()->projectTree();
    QStringList uids { QStringLiteral("current:") + window.projectSidePanel()->currentIndexDBID() };
    for (const QModelIndex &index : tree->selectionModel()->selectedIndexes()) {
        if (index.column() == 0)
            uids << index.siblingAtColumn(ProjectColumn::Uid).data().toString();
    }
    return uids;
}

// A click on the sidebar's row, as the mouse gives it.
void clickRow(MainWindow &window, const QString &uid)
{
    QWidget *viewport = window.projectSidePanel()->projectTree()->viewport();
    const QPoint at = ProjectPanelFixture::centreOf(*window.projectSidePanel(), uid);
    WidgetTestSupport::sendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    WidgetTestSupport::sendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Delivers a drag to the widget as the window system does: it enters, moves
// to the point and is dropped there if the widget takes it. The drop's
// action, or IgnoreAction.
Qt::DropAction dragOnto(QWidget *viewport, const QMimeData *data, const QPoint &at,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QDragEnterEvent enter(at, kOffered, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, kOffered, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(at, kOffered, data, Qt::LeftButton, modifiers);
    drop.setDropAction(move.dropAction());
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

} // namespace

class tst_MainWindowSidebar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { MainWindowFixture::addBackendData(); }
    void init();
    void cleanupTestCase() { m_window.reset(); }

    void dragInTheSidebarLeavesTheShownListHighlighted_data();
    void dragInTheSidebarLeavesTheShownListHighlighted();

private:
    MainWindow &window() { return *m_window; }

    SharedWindow m_window;
};

void tst_MainWindowSidebar::init()
{
    QFETCH_GLOBAL(int, backend);
    QString error;
    QVERIFY2(m_window.prepare(backend, fill, true, &error), qPrintable(error));
}

void tst_MainWindowSidebar::dragInTheSidebarLeavesTheShownListHighlighted_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target"); // "" : let go where nothing takes it
    QTest::addColumn<QString>("parent"); // the dragged project's parent afterwards
    QTest::addColumn<QString>("clicked"); // the row clicked after the drag
    QTest::newRow("dropped on another project") << "work" << "home" << "home" << "away";
    QTest::newRow("let go over no row") << "desk" << "" << "<null>" << "yard";
    QTest::newRow("dropped on itself") << "yard" << "yard" << "<null>" << "desk";
}

// The press makes the dragged row current; the drag is no click, and the
// row of the list shown is highlighted again, whatever the first motion
// touched; the next click selects and shows its row.
void tst_MainWindowSidebar::dragInTheSidebarLeavesTheShownListHighlighted()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(QString, parent);
    QFETCH(QString, clicked);
    window().goToInbox();
    TLProjectDockWidget &panel = *window().projectSidePanel();
    TLProjectTreeWidget *tree = panel.projectTree();
    QWidget *viewport = tree->viewport();
    tree->scrollTo(sidebarRow(window(), dragged));
    QCOMPARE(highlighted(window()), QStringList({ "current:" + kInbox, kInbox }));

    const QPoint press = ProjectPanelFixture::centreOf(panel, dragged);
    // The first motion already touches the row below.
    const QPoint motion = press + QPoint(0, tree->visualRect(sidebarRow(window(), dragged)).height());
    QVERIFY((motion - press).manhattanLength() >= QApplication::startDragDistance());
    QVERIFY(tree->indexAt(motion).isValid());
    QPoint released = motion;
    int drags = 0;
    tree->setDragRunner([&](QDrag *drag) {
        ++drags;
        if (target.isEmpty())
            return Qt::IgnoreAction;
        released = ProjectPanelFixture::centreOf(panel, target);
        return dragOnto(viewport, drag->mimeData(), released);
    });
    WidgetTestSupport::sendMouse(viewport, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    WidgetTestSupport::sendMouse(viewport, QEvent::MouseMove, motion, Qt::NoButton, Qt::LeftButton);
    // Qt hands the release on to the tree once the drag is over.
    WidgetTestSupport::sendMouse(viewport, QEvent::MouseButtonRelease, released, Qt::LeftButton, Qt::NoButton);
    tree->setDragRunner({});
    QCOMPARE(drags, 1);
    QTRY_COMPARE(TestDatabase::column(QStringLiteral("select coalesce(super_uid, '<null>') from tlprojects where uid=?"),
                                      { dragged }),
                 QStringList { parent });

    QCOMPARE(window().actionPanel()->currentListUID(), kInbox);
    QCOMPARE(highlighted(window()), QStringList({ "current:" + kInbox, kInbox }));

    clickRow(window(), clicked);
    QCOMPARE(window().actionPanel()->currentListUID(), clicked);
    QCOMPARE(highlighted(window()), QStringList({ "current:" + clicked, clicked }));
    window().goToInbox();
}

TESSALY_TEST_MAIN(tst_MainWindowSidebar)
#include "tst_mainwindowsidebar.moc"
