/*
 * Checks how rows are dragged out of a project tree widget and how data dragged over its rows is
 * judged. For outgoing drags, synthetic mouse events go to the viewport, and a subclass records
 * the drag at the point where it would run, so that payload, picture and actions can be compared.
 * For incoming drags, hand-built enter, move, leave and drop events go to the viewport; the cases
 * then read back the event's state and count highlight pixels in a grabbed image. Qt Test runs
 * init before a test row and cleanup after it, so the tree and its record start new while the
 * database rows carry over.
 */
#include "BWDBHelper.h"
#include "ProjectRowText.h"
#include "ProjectTreeFixture.h"
#include "TLProjectTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QDrag>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

using namespace ProjectTreeFixture;

namespace {

// Compared with a tolerance of 25 through colourNear, so slightly blended pixels of the line still
// count.
const QColor highlightPen(88, 107, 218);

// Keeps what a drag would have carried instead of running it.
class CapturingTree : public TLProjectTreeWidget
{
public:
    // Holds copies, not pointers: the QDrag and its mime data are gone by the time a later check
    // might look at them.
    struct Drag
    {
        QStringList formats;
        QHash<QString, QByteArray> payloads;
        QString text;
        QPixmap pixmap;
        QPoint hotSpot;
        Qt::DropActions supported;
        Qt::DropAction defaultAction = Qt::IgnoreAction;
    };
    // In the order the drags started. The cases check its size first, so a drag that never started
    // or started twice shows up as a wrong count.
    QList<Drag> drags;

protected:
    // Stands in for running the drag, which would block in its own event loop until a real pointer
    // let go. The tree's code up to this call runs unchanged, so what arrives here is what the
    // platform would have been given.
    Qt::DropAction execDrag(QDrag *drag, Qt::DropActions supportedActions, Qt::DropAction defaultAction) override
    {
        Drag seen;
        seen.formats = drag->mimeData()->formats();
        // Copies the bytes of whatever formats are present, so a case can also notice a format it
        // did not expect.
        for (const QString &format : seen.formats)
            seen.payloads.insert(format, drag->mimeData()->data(format));
        seen.text = drag->mimeData()->text();
        seen.pixmap = drag->pixmap();
        seen.hotSpot = drag->hotSpot();
        seen.supported = supportedActions;
        seen.defaultAction = defaultAction;
        drags.append(seen);
        // Deletion waits for the event loop because the caller still holds the pointer when this
        // returns.
        drag->deleteLater();
        // The result of a drag that no target took, so the tree has no move or copy to follow up.
        return Qt::IgnoreAction;
    }
};

// The state of the move event after the tree has handled it: whether the row takes the data, and
// with which action.
struct Verdict
{
    bool accepted;
    Qt::DropAction action;
};

// Enters the tree and moves to the point, as a drag from outside would.
Verdict dragTo(TLProjectTreeWidget &tree, const QMimeData *data, const QPoint &at)
{
    // All three actions are on offer, so the action read back is the tree's choice and not forced
    // by a narrow offer.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // The enter has to come first, since a drag reaches a widget that way and the view prepares
    // its drag state there. The events do not own the data; the caller keeps it alive.
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &enter);
    QDragMoveEvent move(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &move);
    return { move.isAccepted(), move.dropAction() };
}

// How many pixels of the highlight's pen lie on the row's top edge.
int highlightPixels(TLProjectTreeWidget &tree, const QString &uid, const QString &artifact)
{
    // The viewport is grabbed, not the whole tree, because visualRect below answers in viewport
    // coordinates.
    const QImage image = TestEnvironment::grab(tree.viewport(), artifact);
    const QRect rect = tree.visualRect(row(tree, uid));
    // Scans a strip two pixels high over the full width, so a line one pixel thick is found on
    // either of them. For a viewport 300 wide, a full line of one pixel gives about 300.
    return WidgetTestSupport::countPixels(image, QRect(0, rect.top(), image.width(), 2), [](QRgb c) {
        return WidgetTestSupport::colourNear(QColor::fromRgb(c), highlightPen, 25);
    });
}

} // namespace

// A case gets its tree and model from init and gives them up in cleanup. The database outlives the
// cases, so one that writes to it must set databaseChanged.
class TestTLProjectTreeDragDrop : public QObject
{
    Q_OBJECT
    CapturingTree *tree = nullptr;
    // Shown by the tree, so it has to outlive it: cleanup deletes the tree before resetting this.
    std::unique_ptr<ProjectFixture::TestedProjectModel> model;
    // Dragging writes nothing: the cases share one database per backend
    // until a case changes it.
    int filledBackend = -1;
    // Set by a case before it writes, and cleared in init once the rows have been filled again.
    bool databaseChanged = false;

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    // Opens and fills the database if the backend differs from the last one filled or a case has
    // written to it; otherwise the rows are reused. Two rows on backend 0 followed by one on
    // backend 1 thus fill twice, not three times.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        if (backend != filledBackend || databaseChanged) {
            // QVERIFY returns from this function on failure. With -1 stored first, a failed fill
            // is not mistaken for a finished one, and the next init tries again.
            filledBackend = -1;
            QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
            QVERIFY(fillRows());
            // An extra project beside the shared rows, for the picture case: its run status makes
            // the tree draw the mark that q lacks.
            QVERIFY(ProjectFixture::project(QStringLiteral("s"), QStringLiteral("Stopped"), QStringLiteral("q"),
                                            { { QStringLiteral("runstatus"), 2 } }));
            // Reached only when the checks above have passed, so the backend number stands for a
            // complete set of rows.
            filledBackend = backend;
            databaseChanged = false;
        }
        // A new tree has an empty drags list and no current row left over from the case before.
        tree = new CapturingTree;
        QVERIFY(showTree(tree, model));
    }
    // Runs after a failed case too. If init stopped before creating the tree, the pointer is still
    // null from the last cleanup and the delete does nothing.
    void cleanup()
    {
        delete tree;
        tree = nullptr;
        model.reset();
    }

    // The drag carries the row the button went down on, wherever the move
    // that starts it takes the pointer.
    void dragCarriesThePressedRow_data()
    {
        QTest::addColumn<QString>("pressed"); // "" presses below the rows
        QTest::addColumn<QString>("under");  // row under the pointer when the move starts the drag
        QTest::addColumn<int>("distance");   // in units of the platform's drag distance
        QTest::addColumn<QString>("format"); // empty: no drag
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("name");
        const QString projects = QStringLiteral("fernlight/tlprojects_uid");
        const QString contexts = QStringLiteral("fernlight/tlcontexts_uid");
        QTest::newRow("project") << "p1" << "p1" << 1 << projects << "p1" << "Part";
        QTest::newRow("context") << "x1" << "x1" << 1 << contexts << "x1" << "Desk";
        QTest::newRow("too short a move") << "p1" << "p1" << 0 << "" << "" << "";
        QTest::newRow("fixed list") << "GLOBAL INBOX" << "GLOBAL INBOX" << 1 << "" << "" << "";
        QTest::newRow("review list") << "INTERNAL REVIEW FLAGGED" << "INTERNAL REVIEW FLAGGED" << 1 << "" << ""
                                     << "";
        QTest::newRow("section header") << "INTERNAL PROJECTS" << "INTERNAL PROJECTS" << 1 << "" << "" << "";
        // Press on p, first motion already on p1: the payload must be p. A tree that looked up the
        // row under the pointer at the start of the drag would carry p1.
        QTest::newRow("pointer already on the next row") << "p" << "p1" << 1 << projects << "p" << "Plan";
        QTest::newRow("from a context onto a project") << "y" << "q" << 1 << contexts << "y" << "Yard";
        QTest::newRow("from a list onto a context") << "INTERNAL CONTEXTS" << "x" << 1 << "" << "" << "";
        QTest::newRow("from below the rows onto a context") << "" << "y" << 1 << "" << "" << "";
    }
    // Presses on one row, moves once and releases, then compares the recorded drag with the
    // expected one. A single move both passes the drag distance and lands on the other row, which
    // is the situation where pressed and hovered row can be confused.
    void dragCarriesThePressedRow()
    {
        QFETCH(QString, pressed);
        QFETCH(QString, under);
        QFETCH(int, distance);
        QFETCH(QString, format);
        QFETCH(QString, uid);
        QFETCH(QString, name);
        // A point near the bottom edge of the viewport, used when no row is to be pressed. It
        // shares its x with the target row, so the move goes straight up.
        QPoint start = QPoint(centreOf(*tree, under).x(), tree->viewport()->height() - 5);
        if (!pressed.isEmpty())
            start = centreOf(*tree, pressed);
        // Guards the set-up: the point below the rows must really be empty, which needs a viewport
        // taller than its rows.
        QCOMPARE(tree->indexAt(start).isValid(), !pressed.isEmpty());
        const QRect target = tree->visualRect(row(*tree, under));
        // Straight up or down from the press to the row, at least the distance away.
        QPoint end(start.x(), target.center().y());
        // With a drag distance of 10, the short move is 10 / 2 - 1 = 4 pixels sideways and must
        // start nothing. Pressed and target on the same row give a length of 0, below 10, so the
        // end shifts right by 10. If the target is another row far enough away, the end stays at
        // that row's centre.
        const int needed = QApplication::startDragDistance();
        if (distance == 0)
            end = start + QPoint(needed / 2 - 1, 0);
        else if ((end - start).manhattanLength() < needed)
            end = QPoint(start.x() + needed, end.y());
        // The shifted point must still be on the intended row. Model indexes differ by column,
        // hence the comparison in column 0.
        QCOMPARE(tree->indexAt(end).siblingAtColumn(0), row(*tree, under));
        WidgetTestSupport::sendMouse(tree->viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton,
                                     Qt::LeftButton);
        // A move has no button of its own, but the left one is held; without it among the held
        // buttons the view would see a plain hover and no drag.
        WidgetTestSupport::sendMouse(tree->viewport(), QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        WidgetTestSupport::sendMouse(tree->viewport(), QEvent::MouseButtonRelease, end, Qt::LeftButton,
                                     Qt::NoButton);
        if (format.isEmpty()) {
            QCOMPARE(tree->drags.size(), 0);
            return;
        }
        QCOMPARE(tree->drags.size(), 1);
        const CapturingTree::Drag &drag = tree->drags.first();
        // Compares the whole payload, so a terminating zero byte or other padding would fail here.
        QCOMPARE(drag.payloads.value(format), uid.toUtf8());
        QCOMPARE(drag.text, name);
        // Exactly one uid format besides the text.
        QStringList formats = drag.formats;
        formats.removeAll(QStringLiteral("text/plain"));
        QCOMPARE(formats, QStringList { format });
        // The picture starts over the dragged row, 4 pixels right of its left edge.
        const QRect dragged = tree->visualRect(row(*tree, uid));
        // Measured from where the pointer is at the start of the drag, not from the press. With a
        // row at left 20, top 44 and the pointer at (60, 55), the hot spot is (36, 11). If the
        // pointer is already on the row below, y lies beneath the 22 pixel picture.
        QCOMPARE(drag.hotSpot, QPoint(end.x() - 4 - dragged.left(), end.y() - dragged.top()));
        QCOMPARE(drag.supported, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        QCOMPARE(drag.defaultAction, Qt::MoveAction);
        QCOMPARE(drag.pixmap.size(), QSize(tree->width(), 22));
    }

    // A drag is no click: the row current before the press is current and
    // selected again, whatever row the drag's first motion touched; the
    // release that ends the drag clicks nothing, and the next click selects.
    void dragLeavesTheCurrentRowAsItWas_data()
    {
        QTest::addColumn<QString>("shown"); // current before the press
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("touched"); // under the first motion
        QTest::addColumn<QString>("released");
        QTest::newRow("project, released on another row") << "GLOBAL INBOX" << "p1" << "p11" << "q";
        QTest::newRow("context, released where it started") << "GLOBAL INBOX" << "x1" << "y" << "x1";
        QTest::newRow("the current row itself") << "p" << "p" << "p1" << "p1";
    }
    // Makes one row current, drags another with the first motion over a third, and expects current
    // row, selection and click count untouched. An ordinary click follows, to show that the tree
    // still reacts to the mouse.
    void dragLeavesTheCurrentRowAsItWas()
    {
        QFETCH(QString, shown);
        QFETCH(QString, dragged);
        QFETCH(QString, touched);
        QFETCH(QString, released);
        tree->setCurrentIndex(row(*tree, shown));
        // Lists the current row first, then the selected rows. A selected row yields an index for
        // each of its columns, so counting column 0 alone names it once.
        const auto highlighted = [this] {
            QStringList uids { QStringLiteral("current:") + ProjectRowText::uid(tree->currentIndex()) };
            for (const QModelIndex &index : tree->selectionModel()->selectedIndexes()) {
                if (index.column() == 0)
                    uids << ProjectRowText::uid(index);
            }
            return uids;
        };
        // Confirms the state before the press; without this, the same comparison after the drag
        // could hold for the wrong reason.
        QCOMPARE(highlighted(), QStringList({ "current:" + shown, shown }));
        QSignalSpy clicks(tree, &QAbstractItemView::clicked);
        QWidget *viewport = tree->viewport();
        const QPoint motion = centreOf(*tree, touched);
        WidgetTestSupport::sendMouse(viewport, QEvent::MouseButtonPress, centreOf(*tree, dragged), Qt::LeftButton,
                                     Qt::LeftButton);
        WidgetTestSupport::sendMouse(viewport, QEvent::MouseMove, motion, Qt::NoButton, Qt::LeftButton);
        WidgetTestSupport::sendMouse(viewport, QEvent::MouseButtonRelease, centreOf(*tree, released), Qt::LeftButton,
                                     Qt::NoButton);
        QCOMPARE(tree->drags.size(), 1);
        QCOMPARE(highlighted(), QStringList({ "current:" + shown, shown }));
        // Matters most where the release is on the pressed row: press and release on the same
        // index would otherwise make a click.
        QCOMPARE(clicks.count(), 0);

        // A press and release on q without a move between them. It fails if the tree still
        // believes a drag is going on or swallows one release too many.
        const QPoint other = centreOf(*tree, QStringLiteral("q"));
        WidgetTestSupport::sendMouse(viewport, QEvent::MouseButtonPress, other, Qt::LeftButton, Qt::LeftButton);
        WidgetTestSupport::sendMouse(viewport, QEvent::MouseButtonRelease, other, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(ProjectRowText::uid(clicks.first().first().value<QModelIndex>()), QStringLiteral("q"));
        QCOMPARE(highlighted(), QStringList({ QStringLiteral("current:q"), QStringLiteral("q") }));
    }

    // The tree stays scrolled where the drag ended, though the row made
    // current again is out of view.
    void dragLeavesTheTreeScrolledAsItWas()
    {
        tree->setCurrentIndex(row(*tree, QStringLiteral("GLOBAL INBOX")));
        // Low enough that the rows no longer fit, which gives the scroll bar a range.
        tree->resize(tree->width(), 120);
        tree->scrollTo(row(*tree, QStringLiteral("y")), QAbstractItemView::PositionAtBottom);
        // Waits with the event loop running, since an item view may lay out its rows and update
        // its scroll bar later.
        QTRY_VERIFY(tree->verticalScrollBar()->value() > 0);
        const int scrolled = tree->verticalScrollBar()->value();
        // Making a row current can scroll it into view. The case proves something only if that row
        // is out of sight beforehand.
        QVERIFY(!tree->visualRect(row(*tree, QStringLiteral("GLOBAL INBOX"))).intersects(tree->viewport()->rect()));
        QWidget *viewport = tree->viewport();
        const QPoint start = centreOf(*tree, QStringLiteral("y"));
        // Upwards, because y sits at the bottom edge and a move down would leave the viewport. A
        // drag distance of 10 gives 12 pixels, just enough to start the drag.
        const QPoint motion = start - QPoint(0, QApplication::startDragDistance() + 2);
        WidgetTestSupport::sendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        WidgetTestSupport::sendMouse(viewport, QEvent::MouseMove, motion, Qt::NoButton, Qt::LeftButton);
        WidgetTestSupport::sendMouse(viewport, QEvent::MouseButtonRelease, motion, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(tree->drags.size(), 1);
        QCOMPARE(ProjectRowText::uid(tree->currentIndex()), QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(tree->verticalScrollBar()->value(), scrolled);
    }

    // Samples the composed picture directly, without a drag. Alpha is checked apart from colour:
    // half of 255 is about 128, and the allowed 3 either way lets 125 to 131 pass.
    void dragPictureShowsIconNameAndRunMarkAtHalfOpacity()
    {
        const QImage picture = tree->composeDragIconForIndex(row(*tree, QStringLiteral("s"))).toImage();
        TestEnvironment::saveArtifact(picture, QStringLiteral("projecttree-drag-picture.png"));
        QCOMPARE(picture.size(), QSize(tree->width(), 22));
        // The stop mark at (14, 11), half transparent.
        const QColor mark = picture.pixelColor(19, 12);
        QVERIFY2(qAbs(mark.alpha() - 128) <= 3, qPrintable(QString::number(mark.alpha())));
        QVERIFY2(WidgetTestSupport::colourNear(QColor(mark.red(), mark.green(), mark.blue()), QColor(200, 40, 40), 8),
                 qPrintable(mark.name()));
        // The name in black from x 26 on, at no more than half opacity, and
        // the icon on the left.
        const int text = WidgetTestSupport::countPixels(picture, QRect(26, 0, 100, 22), [](QRgb c) {
            return qAlpha(c) > 100 && qGray(c) < 40;
        });
        QVERIFY(text > 20);
        QVERIFY(WidgetTestSupport::countPixels(picture, QRect(0, 0, 12, 22), [](QRgb c) { return qAlpha(c) > 0; })
                > 10);
        // 131 is the upper end of the tolerance used for the mark, so no pixel from the name on
        // may be more than half opaque.
        QCOMPARE(WidgetTestSupport::countPixels(picture, QRect(26, 0, picture.width() - 26, 22),
                                                [](QRgb c) { return qAlpha(c) > 131; }),
                 0);

        // No mark for an active project.
        const QImage active = tree->composeDragIconForIndex(row(*tree, QStringLiteral("q"))).toImage();
        // Takes the same pixel as above and expects it to differ from the mark's colour, which
        // rules out a mark drawn for any project whatever its status.
        QVERIFY(!WidgetTestSupport::colourNear(active.pixelColor(19, 12), picture.pixelColor(19, 12), 8));
    }

    // One row per combination of dragged data and target. The kind and payload go to dragData, the
    // target is the uid of a row, and the action is what the tree must answer.
    void dropRules_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("action"); // IgnoreAction: refused

        const int move = Qt::MoveAction;
        const int copy = Qt::CopyAction;
        const int no = Qt::IgnoreAction;
        QTest::newRow("item on a project") << "items" << QByteArray("i1") << "p11" << move;
        QTest::newRow("item on the Inbox") << "items" << QByteArray("i1") << "GLOBAL INBOX" << move;
        QTest::newRow("item on Completed") << "items" << QByteArray("i1") << "GLOBAL COMPLETED" << move;
        QTest::newRow("item on the Trash") << "items" << QByteArray("i1") << "GLOBAL DELETED" << move;
        QTest::newRow("item on a review list") << "items" << QByteArray("i1") << "INTERNAL REVIEW NEXT STEPS" << no;
        QTest::newRow("item on a section header") << "items" << QByteArray("i1") << "INTERNAL PROJECTS" << no;
        QTest::newRow("item on a context") << "items" << QByteArray("i1") << "x" << no;
        // The length is given because a QByteArray built from a plain literal would end at the
        // zero. Read up to that zero, the uid is empty and the item is refused.
        QTest::newRow("item without a uid") << "items" << QByteArray("\0i1", 3) << "p" << no;

        // Accepted though the project is already there: the rule asks whether the place is
        // possible, not whether anything would change.
        QTest::newRow("project on its parent") << "projects" << QByteArray("p11") << "p1" << move;
        QTest::newRow("project on another project") << "projects" << QByteArray("p1") << "q" << move;
        QTest::newRow("project on PROJECTS") << "projects" << QByteArray("p") << "INTERNAL PROJECTS" << move;
        QTest::newRow("project on itself") << "projects" << QByteArray("p1") << "p1" << no;
        // A project below its own descendant would cut that branch off in a loop, so the children
        // and deeper rows are refused along with the project itself.
        QTest::newRow("project on its child") << "projects" << QByteArray("p") << "p1" << no;
        QTest::newRow("project on a deeper descendant") << "projects" << QByteArray("p") << "p11" << no;
        QTest::newRow("project on a context") << "projects" << QByteArray("p") << "x" << no;
        QTest::newRow("project on CONTEXTS") << "projects" << QByteArray("p") << "INTERNAL CONTEXTS" << no;
        QTest::newRow("project on the Inbox") << "projects" << QByteArray("p") << "GLOBAL INBOX" << no;
        // Read as q, which may go below p11. The p after the zero must not count, since p is an
        // ancestor of p11 and would be refused.
        QTest::newRow("payload ends at a zero byte") << "projects" << QByteArray("q\0p", 3) << "p11" << move;
        QTest::newRow("self after a zero byte") << "projects" << QByteArray("p1\0zz", 5) << "p1" << no;
        QTest::newRow("unknown project") << "projects" << QByteArray("nowhere") << "q" << no;
        QTest::newRow("unknown project to the top") << "projects" << QByteArray("nowhere") << "INTERNAL PROJECTS"
                                                    << no;
        // The uid exists, but as a context. It has to be looked up among the projects, so a
        // payload under the wrong format is refused.
        QTest::newRow("context uid as a project") << "projects" << QByteArray("x") << "q" << no;
        QTest::newRow("empty project payload") << "projects" << QByteArray() << "q" << no;
        // Dropping the two invalid bytes would leave p, which q would take. The payload must be
        // refused as it stands.
        QTest::newRow("bytes that are no text") << "projects" << QByteArray("p\xff\xfe") << "q" << no;

        QTest::newRow("context on another context") << "contexts" << QByteArray("x1") << "y" << move;
        QTest::newRow("context on CONTEXTS") << "contexts" << QByteArray("x1") << "INTERNAL CONTEXTS" << move;
        QTest::newRow("context on itself") << "contexts" << QByteArray("x") << "x" << no;
        QTest::newRow("context on its sub-context") << "contexts" << QByteArray("x") << "x1" << no;
        QTest::newRow("context on a project") << "contexts" << QByteArray("x") << "p" << no;
        QTest::newRow("context on PROJECTS") << "contexts" << QByteArray("x") << "INTERNAL PROJECTS" << no;
        QTest::newRow("project uid as a context") << "contexts" << QByteArray("q") << "y" << no;

        const QByteArray urls("https://example.org/a file:///tmp/notes.txt");
        QTest::newRow("URLs on a project") << "urls" << urls << "p1" << copy;
        QTest::newRow("URLs on a context") << "urls" << urls << "x1" << copy;
        QTest::newRow("URLs on the Inbox") << "urls" << urls << "GLOBAL INBOX" << copy;
        // Items may go to Completed and the Trash, but URLs may not; of the fixed lists tried
        // here, the Inbox alone takes them.
        QTest::newRow("URLs on Completed") << "urls" << urls << "GLOBAL COMPLETED" << no;
        QTest::newRow("URLs on the Trash") << "urls" << urls << "GLOBAL DELETED" << no;
        QTest::newRow("URLs on a review list") << "urls" << urls << "INTERNAL REVIEW EVERYTHING" << no;
        QTest::newRow("URLs on a section header") << "urls" << urls << "INTERNAL CONTEXTS" << no;
        QTest::newRow("an empty URL list") << "urls" << QByteArray() << "p1" << no;

        const QByteArray card("BEGIN:VCARD\nVERSION:3.0\nFN:Jo Doe\nEND:VCARD\n");
        QTest::newRow("vCard on a context") << "text" << card << "y" << copy;
        QTest::newRow("vCard on a project") << "text" << card << "p" << no;
        // 12 characters for the first line and 10 for the second, line ends included, make 22 and
        // are refused. One more letter in the name makes 23 and is accepted, which pins the limit
        // between the two.
        QTest::newRow("vCard of 22 characters") << "text" << QByteArray("BEGIN:VCARD\nFN:Jo Doe\n") << "y" << no;
        QTest::newRow("vCard of 23 characters") << "text" << QByteArray("BEGIN:VCARD\nFN:Jo Does\n") << "y"
                                                << copy;
        QTest::newRow("vCard in lower case") << "text" << card.toLower() << "y" << no;
        QTest::newRow("other text") << "text" << QByteArray("Just a line of text, long enough") << "y" << no;
        QTest::newRow("nothing known") << "none" << QByteArray() << "p" << no;
    }
    // Checks the answer in the event and the painted highlight together, so that what the user
    // sees agrees with what a drop would do.
    void dropRules()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, payload);
        QFETCH(QString, target);
        QFETCH(int, action);
        std::unique_ptr<QMimeData> data(dragData(kind, payload));
        const Verdict verdict = dragTo(*tree, data.get(), centreOf(*tree, target));
        QCOMPARE(verdict.accepted, action != Qt::IgnoreAction);
        QCOMPARE(int(verdict.action), action);
        // The highlight marks an accepted row only.
        const int pen = highlightPixels(*tree, target, QString());
        // On a viewport 300 wide an accepted row needs more than 150 matching pixels, while a
        // refused one may have up to 150. A few stray pixels of a similar colour therefore do not
        // decide the result.
        QCOMPARE(pen > tree->viewport()->width() / 2, action != Qt::IgnoreAction);
    }

    void ancestorTestEndsInACycle()
    {
        // Synced data closes a loop above a shown row: p > p1 > p11 > p.
        databaseChanged = true;
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("update tlprojects set super_uid=? where uid=?"),
                                       { QStringLiteral("p11"), QStringLiteral("p") }));
        // From p11 the parents run p1, p, p11 and round again without meeting q. The search has to
        // notice that it is going in circles and then accept the drop; otherwise this case would
        // hang.
        std::unique_ptr<QMimeData> other(dragData(QStringLiteral("projects"), "q"));
        Verdict verdict = dragTo(*tree, other.get(), centreOf(*tree, QStringLiteral("p11")));
        QVERIFY(verdict.accepted);
        // Here p1 is the first parent above p11, so the loop makes no difference and the drop is
        // refused as one onto a descendant.
        std::unique_ptr<QMimeData> inLoop(dragData(QStringLiteral("projects"), "p1"));
        verdict = dragTo(*tree, inLoop.get(), centreOf(*tree, QStringLiteral("p11")));
        QVERIFY(!verdict.accepted);
    }

    void emptySpaceLeavesTheEventAsDelivered()
    {
        std::unique_ptr<QMimeData> data(dragData(QStringLiteral("projects"), "p1"));
        // Three pixels above the bottom edge, below the last row, so no index lies under the
        // pointer.
        const QPoint below(20, tree->viewport()->height() - 3);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(below, offered, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::MoveAction);

        QDragMoveEvent move(below, offered, data.get(), Qt::LeftButton, Qt::NoModifier);
        // A state that the tree's own answers in the drop rules do not produce: a link, not
        // accepted. Finding it unchanged shows that the tree left the event alone instead of
        // refusing it with an ignored action.
        move.setDropAction(Qt::LinkAction);
        move.setAccepted(false);
        QApplication::sendEvent(tree->viewport(), &move);
        QVERIFY(!move.isAccepted());
        QCOMPARE(move.dropAction(), Qt::LinkAction);
        // Scans the whole viewport, since without a row under the pointer a highlight could be
        // painted at any place.
        const QImage image = TestEnvironment::grab(tree->viewport());
        QCOMPARE(WidgetTestSupport::countPixels(image, image.rect(), [](QRgb c) {
                     return WidgetTestSupport::colourNear(QColor::fromRgb(c), highlightPen, 25);
                 }),
                 0);
    }

    // Drops x1 on y after a proper enter and move, and expects the signal to pass on the same
    // event with its action intact, the highlight gone and the rows unmoved.
    void dropEndsTheHighlightAndHandsTheEventOn()
    {
        std::unique_ptr<QMimeData> data(dragData(QStringLiteral("contexts"), "x1"));
        const QPoint at = centreOf(*tree, QStringLiteral("y"));
        QVERIFY(dragTo(*tree, data.get(), at).accepted);
        QVERIFY(highlightPixels(*tree, QStringLiteral("y"), QStringLiteral("projecttree-drop-highlight.png")) > 0);

        // Addresses are enough, as the event lives on this function's stack and is compared here.
        // The connection lasts until cleanup deletes the tree, longer than this list, so no drop
        // may be sent after the function ends.
        QList<QDropEvent *> dropped;
        connect(tree, &TLProjectTreeWidget::newItemDropped, this, [&](QDropEvent *event) { dropped << event; });
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(Qt::MoveAction);
        QApplication::sendEvent(tree->viewport(), &drop);
        // Both the count and the identity matter: one signal, carrying the event that was sent and
        // not a copy.
        QCOMPARE(dropped, QList<QDropEvent *> { &drop });
        QCOMPARE(drop.dropAction(), Qt::MoveAction);
        QCOMPARE(highlightPixels(*tree, QStringLiteral("y"), QStringLiteral("projecttree-after-drop.png")), 0);
        // The model takes no dropped data: the tree is as before.
        QCOMPARE(row(*tree, QStringLiteral("x1")).parent(), row(*tree, QStringLiteral("x")));
    }

    // Covers two ways a highlight ends without a drop: the drag leaves the viewport, or a mouse
    // press arrives while the drag state is still set.
    void leavingEndsTheHighlight()
    {
        std::unique_ptr<QMimeData> data(dragData(QStringLiteral("items"), "i1"));
        QVERIFY(dragTo(*tree, data.get(), centreOf(*tree, QStringLiteral("GLOBAL INBOX"))).accepted);
        QVERIFY(highlightPixels(*tree, QStringLiteral("GLOBAL INBOX"), QString()) > 0);
        QDragLeaveEvent leave;
        QApplication::sendEvent(tree->viewport(), &leave);
        QCOMPARE(highlightPixels(*tree, QStringLiteral("GLOBAL INBOX"), QString()), 0);

        // A mouse press clears the drag state as well.
        QVERIFY(dragTo(*tree, data.get(), centreOf(*tree, QStringLiteral("p"))).accepted);
        // No leave event comes before this press, so the press alone must clear the highlight. It
        // lands on q while the highlight was on p, which keeps the newly pressed row out of the
        // strip being counted.
        WidgetTestSupport::sendMouse(tree->viewport(), QEvent::MouseButtonPress, centreOf(*tree, QStringLiteral("q")),
                                     Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(highlightPixels(*tree, QStringLiteral("p"), QString()), 0);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code is included after it,
// where the full definition is known.
TESSALY_TEST_MAIN(TestTLProjectTreeDragDrop)
#include "tst_tlprojecttreedragdrop.moc"
