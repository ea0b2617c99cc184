/*
 * Tests both halves of drag and drop in TLActionTreeWidget against a small set of stored items.
 * For outgoing drags, mouse events are sent to the viewport and an override of execDrag records
 * the payload, then returns an outcome chosen by the test. For incoming drags, hand-built enter,
 * move, leave and drop events go straight to the handlers, and the tests read back acceptance,
 * action, target row and painted highlight. Each test gets a freshly opened database, refilled
 * items and a new tree from init, and must call show before it can address rows. The tree and its
 * model are shared through members and torn down in cleanup.
 */
#include "ActionTreeFixture.h"
#include "ItemFixture.h"
#include "TLActionTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QDrag>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include <functional>

using namespace ActionTreeFixture;

namespace {

// Colour that countHighlight looks for in screenshots, within a tolerance of 30, to tell whether
// the drop outline was painted.
const QColor highlightPen(88, 107, 218);
const QString kItems = QStringLiteral("fernlight/tlitems_id");
const QString kSource = QStringLiteral("fernlight/drag/source/tlprojects_uid");

// Keeps what a drag carried instead of running it; the drop's outcome is
// played by the test.
class CapturingTree : public TLActionTreeWidget
{
public:
    struct Drag
    {
        // Copies of the data by format, taken because the QDrag and its mime data do not outlive
        // the drag.
        QHash<QString, QByteArray> payloads;
        QString text;
        QPixmap pixmap;
        QPoint hotSpot;
        Qt::DropActions supported;
        Qt::DropAction defaultAction = Qt::IgnoreAction;
    };
    QList<Drag> drags;
    // What execDrag reports back to the tree. It is set before the drag starts; left alone, the
    // drag ends as if nothing took it.
    Qt::DropAction result = Qt::IgnoreAction;
    // Runs inside execDrag, so the tree sees its effects as things that happened before the drag
    // returned. Empty means nothing happens meanwhile.
    std::function<void()> whileDragging;

    // Straight to the handlers: outside a real drag, the application's
    // delivery of an ignored drag event has no drag manager to report to.
    void enter(QDragEnterEvent *event) { dragEnterEvent(event); }
    void move(QDragMoveEvent *event) { dragMoveEvent(event); }
    void leave(QDragLeaveEvent *event) { dragLeaveEvent(event); }
    void drop(QDropEvent *event) { dropEvent(event); }

protected:
    // Replaces the blocking platform drag. It first copies everything the tests look at, then
    // plays the receiver, then hands back the chosen outcome.
    Qt::DropAction execDrag(QDrag *drag, Qt::DropActions supportedActions, Qt::DropAction defaultAction) override
    {
        Drag seen;
        for (const QString &format : drag->mimeData()->formats())
            seen.payloads.insert(format, drag->mimeData()->data(format));
        seen.text = drag->mimeData()->text();
        seen.pixmap = drag->pixmap();
        seen.hotSpot = drag->hotSpot();
        seen.supported = supportedActions;
        seen.defaultAction = defaultAction;
        // Recorded before the callback runs, so the drag is counted whatever the callback does to
        // the tree or its model.
        drags.append(seen);
        // Deferred deletion keeps the pointer valid for the caller until control is back in the
        // event loop.
        drag->deleteLater();
        if (whileDragging)
            whileDragging();
        return result;
    }
};

// Plan (p): Alpha (a) with the subtask Charlie (c), and Bravo (b, flagged,
// completed); Quest (q) holds an item without a name (n) and one above the
// shown level (s); Alpha is linked to the context Work (w).
bool fillItems()
{
    // The chain stops at the first failed insert and returns false, which init turns into a test
    // failure. Rows come after those they refer to: projects and contexts first, and Alpha before
    // the subtask that names it as parent.
    return ItemFixture::project(QStringLiteral("p"), QStringLiteral("Plan"))
        && ItemFixture::project(QStringLiteral("q"), QStringLiteral("Quest"))
        && ItemFixture::context(QStringLiteral("w"), QStringLiteral("Work"))
        && ItemFixture::item(QStringLiteral("a"), { { "name", "Alpha" }, { "tlprojects_uid", "p" } })
        && ItemFixture::item(QStringLiteral("c"),
                             { { "name", "Charlie" }, { "tlprojects_uid", "p" }, { "super_uid", "a" } })
        && ItemFixture::item(QStringLiteral("b"), { { "name", "Bravo" }, { "tlprojects_uid", "p" }, { "flagged", 1 },
                                                    { "completed_dt", "2024-01-02 08:00:00 +0000" } })
        && ItemFixture::link(QStringLiteral("a"), QStringLiteral("w"), QString())
        && ItemFixture::item(QStringLiteral("n"), { { "tlprojects_uid", "q" } })
        && ItemFixture::item(QStringLiteral("s"), { { "name", "Secret" }, { "tlprojects_uid", "q" },
                                                    { "protectionlevel", 5 } });
}

// Builds the data for one kind of drag. The caller owns the result; the events only point to it,
// so it has to outlive them. A kind that matches no branch ends up as a foreign format, so a
// misspelt kind tests that case instead of failing.
QMimeData *mimeData(const QString &kind, const QByteArray &payload)
{
    auto *data = new QMimeData;
    if (kind == QLatin1String("items")) {
        data->setData(kItems, payload);
        // The source project is p for every item payload, even for n and s, which are stored under
        // q.
        data->setData(kSource, "p");
        data->setText(QStringLiteral("An item"));
    } else if (kind == QLatin1String("projects")) {
        data->setData(QStringLiteral("fernlight/tlprojects_uid"), payload);
    } else if (kind == QLatin1String("contexts")) {
        data->setData(QStringLiteral("fernlight/tlcontexts_uid"), payload);
    } else if (kind == QLatin1String("urls")) {
        // The payload is split at spaces and empty pieces are skipped, so an empty payload gives
        // an empty list of URLs.
        QList<QUrl> urls;
        for (const QByteArray &url : payload.split(' ')) {
            if (!url.isEmpty())
                urls << QUrl(QString::fromUtf8(url));
        }
        data->setUrls(urls);
    } else if (kind == QLatin1String("empty uri-list")) {
        // The format is announced but holds no URL, which differs from a drag without the format.
        // A payload, if given, travels beside it as plain text.
        data->setData(QStringLiteral("text/uri-list"), QByteArray());
        if (!payload.isEmpty())
            data->setText(QString::fromUtf8(payload));
    } else if (kind == QLatin1String("text")) {
        data->setText(QString::fromUtf8(payload));
    } else {
        data->setData(QStringLiteral("application/x-other"), payload);
    }
    return data;
}

// What the move event held after the tree handled it. Both parts are kept because a refusal is
// expected to reset the action as well.
struct Verdict
{
    bool accepted;
    Qt::DropAction action;
};

// Plays an enter and then a move at the same point and reports only the move's answer, since an
// enter may be accepted where the move is refused. No leave follows, so the tree keeps its drag
// state for the caller to inspect.
Verdict dragTo(CapturingTree &tree, const QMimeData *data, const QPoint &at,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, modifiers);
    tree.enter(&enter);
    QDragMoveEvent move(at, offered, data, Qt::LeftButton, modifiers);
    tree.move(&move);
    return { move.isAccepted(), move.dropAction() };
}

// Counts pixels close to the highlight colour instead of equal to it, which leaves room for
// blending at the edges of a line.
int countHighlight(const QImage &image, const QRect &area)
{
    return WidgetTestSupport::countPixels(image, area, [](QRgb c) {
        return WidgetTestSupport::colourNear(QColor::fromRgb(c), highlightPen, 30);
    });
}

} // namespace

class TestTLActionTreeDragDrop : public QObject
{
    Q_OBJECT
    CapturingTree *tree = nullptr;
    // Belongs to the test, not to the tree. It has to stay alive as long as the tree shows it.
    std::unique_ptr<TreeModel> model;

    // Builds the model for the list and puts it into the tree. The result must be checked, as the
    // row lookups that follow depend on it.
    bool show(const QString &list, int mode = ActionModelListMode)
    {
        ListOptions options { list };
        options.mode = mode;
        return showList(tree, model, options);
    }
    // Press on the row and move by the platform's drag distance times factor.
    void dragRow(const QString &uid, double factor = 1.0)
    {
        // The press lands 200 pixels from the left and 20 below the row's top.
        const QPoint start = at(*tree, uid, 200, 20);
        // The cast drops the fraction: with a platform distance of 10, a factor of 0.4 moves 4
        // pixels, too few for a drag, while 1.0 moves exactly 10, which has to be enough.
        const QPoint end = start + QPoint(int(QApplication::startDragDistance() * factor), 0);
        press(tree, start);
        // A move has no button that caused it, so the first button is none, while the held left
        // button is passed in the state. The tree needs the latter to see a drag.
        WidgetTestSupport::sendMouse(tree->viewport(), QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        release(tree, end);
    }

private Q_SLOTS:
    // Makes the whole suite run once for each backend row; init fetches the current one.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { useQmlBesideTests(); }
    void init()
    {
        // The order matters: the items can be stored only once the database is open, and the tree
        // is created last, over a filled database.
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillItems());
        tree = new CapturingTree;
    }
    void cleanup()
    {
        // The tree goes before the model it shows, so the view never outlives the data behind it.
        delete tree;
        tree = nullptr;
        model.reset();
    }

    void dragCarriesTheItem()
    {
        QVERIFY(show(QStringLiteral("p")));
        // Below the drag distance, so press, move and release stay a plain click.
        dragRow(QStringLiteral("b"), 0.4);
        QCOMPARE(tree->drags.size(), 0);

        dragRow(QStringLiteral("b"));
        QCOMPARE(tree->drags.size(), 1);
        const CapturingTree::Drag &drag = tree->drags.first();
        QCOMPARE(drag.payloads.value(kItems), QByteArray("b"));
        QCOMPARE(drag.payloads.value(kSource), QByteArray("p"));
        QCOMPARE(drag.text, QStringLiteral("Bravo"));
        // The hot spot is not the pressed spot, which was at 200, 20 in the row.
        QCOMPARE(drag.hotSpot, QPoint(80, 10));
        QCOMPARE(drag.supported, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        QCOMPARE(drag.defaultAction, Qt::MoveAction);
        QCOMPARE(drag.pixmap.size(), QSize(tree->width(), 22));

        // A tile starts no drag.
        tree->setDisplayStyle(TLActionTreeWidget::TLActionTreeDashboardStyle);
        // Twice the drag distance, so the distance cannot be what holds the drag back. The count
        // stays at the one drag recorded earlier.
        dragRow(QStringLiteral("a"), 2.0);
        QCOMPARE(tree->drags.size(), 1);
    }

    // The drag carries the row the button went down on, wherever the first
    // move takes the pointer: pressed near its lower edge, a move down
    // would otherwise hand the next row to another project.
    void dragCarriesThePressedRow_data()
    {
        QTest::addColumn<QString>("pressed"); // "" presses below the last row
        QTest::addColumn<int>("pressDy");     // from the row's top, from its bottom when negative
        QTest::addColumn<QPoint>("motion");
        QTest::addColumn<bool>("vanishes");   // the pressed row leaves the list before the move
        QTest::addColumn<QString>("carried"); // "" when no drag starts
        // Rows of Plan: a, its subtask c, then b.
        QTest::newRow("23 down and 40 left, onto the next row") << "c" << -3 << QPoint(-40, 23) << false << "c";
        // With the press 3 pixels above Alpha's lower edge, 23 down ends about 20 pixels into
        // Charlie. The drag must still carry Alpha.
        QTest::newRow("from a parent onto its subtask") << "a" << -3 << QPoint(-40, 23) << false << "a";
        QTest::newRow("up onto the row above") << "b" << 3 << QPoint(0, -20) << false << "b";
        QTest::newRow("off the rows") << "b" << -3 << QPoint(0, 60) << false << "b";
        // The press is 29 pixels below Bravo's lower edge, and 40 up ends about 11 above it.
        // Reaching a row later must not start a drag that began on empty space.
        QTest::newRow("pressed below the rows, moved onto one") << "" << 0 << QPoint(0, -40) << false << "";
        QTest::newRow("pressed row gone before the move") << "c" << -3 << QPoint(-40, 23) << true << "";
    }
    void dragCarriesThePressedRow()
    {
        QFETCH(QString, pressed);
        QFETCH(int, pressDy);
        QFETCH(QPoint, motion);
        QFETCH(bool, vanishes);
        QFETCH(QString, carried);
        QVERIFY(show(QStringLiteral("p")));
        // The motions in the table rely on this order of rows; parentheses enclose the subtasks of
        // the row before them.
        QCOMPARE(ItemFixture::treeText(*model), QStringLiteral("a(c),b"));
        const QPoint start = pressed.isEmpty() ? at(*tree, QStringLiteral("b"), 200, -1) + QPoint(0, 30)
                                               : at(*tree, pressed, 200, pressDy);
        // Confirms that the press hits a row exactly when the case names one. Otherwise the empty
        // case could pass or fail for the wrong reason.
        QCOMPARE(tree->indexAt(start).isValid(), !pressed.isEmpty());
        const QPoint end = start + motion;
        // The end must stay within the viewport, so that "off the rows" means empty space in the
        // list and not a point outside it.
        QVERIFY(end.y() >= 0 && end.y() < tree->viewport()->height());
        press(tree, start);
        // The removal falls between press and move, so the row remembered from the press no longer
        // exists when the drag would start.
        if (vanishes) {
            const QModelIndex gone = row(*tree, pressed);
            // The row number counts within the parent: Charlie is row 0 below Alpha, so the parent
            // has to be passed too.
            QVERIFY(model->removeRowFromView(gone.row(), gone.parent()));
        }
        WidgetTestSupport::sendMouse(tree->viewport(), QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        release(tree, end);
        if (carried.isEmpty()) {
            QCOMPARE(tree->drags.size(), 0);
            return;
        }
        QCOMPARE(tree->drags.size(), 1);
        QCOMPARE(tree->drags.first().payloads.value(kItems), carried.toUtf8());
        QCOMPARE(tree->drags.first().text, row(*tree, carried).data().toString());
    }

    void dragPictureShowsTheCheckBoxAtHalfOpacity()
    {
        QVERIFY(show(QStringLiteral("p")));
        // The picture is composed directly, so no drag is needed to look at it.
        const QImage open = tree->composeDragIconForIndex(row(*tree, QStringLiteral("a"))).toImage();
        const QImage done = tree->composeDragIconForIndex(row(*tree, QStringLiteral("b"))).toImage();
        TestEnvironment::saveArtifact(done, QStringLiteral("actiontree-drag-picture.png"));
        const QImage ticked(QStringLiteral(":icons2/ActionCheckboxOn.png"));
        // A missing icon would leave the search below without a pixel, and the opacity check would
        // compare nothing.
        QVERIFY(!ticked.isNull());
        // The picture's most opaque pixel comes out at half its alpha.
        int x = 0, y = 0, alpha = 0;
        for (int i = 0; i < ticked.width(); ++i)
            for (int j = 0; j < ticked.height(); ++j)
                if (qAlpha(ticked.pixel(i, j)) > alpha) {
                    alpha = qAlpha(ticked.pixel(i, j));
                    x = i;
                    y = j;
                }
        // The icon is drawn one pixel in from the picture's corner, hence the offset. For a fully
        // opaque pixel, 255 / 2 is 127, so 125 to 129 pass.
        QVERIFY(qAbs(qAlpha(done.pixel(x + 1, y + 1)) - alpha / 2) <= 2);
        QVERIFY(open != done);
        // The name in black, at half opacity too.
        const int text = WidgetTestSupport::countPixels(done, QRect(26, 2, 100, 20), [](QRgb c) {
            // Black text at half opacity has an alpha near 127. The range takes in the denser part
            // of the smoothed glyph edges but leaves out fully opaque text at 255.
            return qAlpha(c) > 60 && qAlpha(c) <= 130 && qRed(c) < 40;
        });
        QVERIFY(text > 10);
    }

    void movedDragTidiesTheList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("rowsAfter");
        // Bravo now belongs to q, so a reload of p finds only Alpha and its subtask.
        QTest::newRow("own project: reloaded without it") << "p" << 0 << "b" << "a(c)";
        // Alpha keeps its link to the context when it changes project, yet its row is expected to
        // go.
        QTest::newRow("context list: row taken out") << "w" << 1 << "a" << "";
        // Bravo is still flagged after the move, so it still belongs in this list.
        QTest::newRow("flagged review list: row kept") << "INTERNAL REVIEW FLAGGED" << 0 << "b" << "b";
    }
    void movedDragTidiesTheList()
    {
        QFETCH(QString, list);
        QFETCH(int, mode);
        QFETCH(QString, dragged);
        QFETCH(QString, rowsAfter);
        QVERIFY(show(list, mode));
        // The row has to be there at first, or its absence afterwards would prove nothing.
        QVERIFY(row(*tree, dragged).isValid());
        tree->result = Qt::MoveAction;
        // The receiver files the item under Quest while the drag runs.
        bool moved = false;
        // The item is stored under its new project before execDrag returns the move, the order in
        // which a real receiver and the source would act.
        tree->whileDragging = [&] { moved = model->moveTLItemToTLProject(dragged, QStringLiteral("q")); };
        // Makes the row current so that the cleared current index at the end is an effect of the
        // drag. The spies are set up afterwards and do not record this step.
        tree->setCurrentIndex(row(*tree, dragged));
        QSignalSpy recount(tree, &TLActionTreeWidget::itemCountInListChanged);
        QSignalSpy clicks(tree, &QAbstractItemView::clicked);
        dragRow(dragged);
        QCOMPARE(tree->drags.size(), 1);
        QVERIFY(moved);
        QCOMPARE(ItemFixture::treeText(*model), rowsAfter);
        // Applies to the flagged list alone. The kept row must show the new project in column 3,
        // so keeping it is not enough: it has to be refreshed.
        if (rowsAfter.contains(dragged))
            QCOMPARE(row(*tree, dragged).siblingAtColumn(3).data().toString(), QStringLiteral("q"));
        // Taking a row out of a list deletes nothing.
        QCOMPARE(ItemFixture::stored(dragged, QStringLiteral("deleted_flag")), QStringLiteral("<null>"));
        // One drag announces one recount, and its first argument is an empty string.
        QCOMPARE(recount.size(), 1);
        QCOMPARE(recount.first().first().toString(), QString());
        QVERIFY(!clicks.isEmpty());
        // The press and release may add clicks of their own, so just the last one is checked. Its
        // invalid index tells listeners that no row is chosen any more.
        QVERIFY(!clicks.last().first().value<QModelIndex>().isValid());
        QVERIFY(!tree->currentIndex().isValid());
    }

    void dragEndingOtherwiseLeavesTheList_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("copy") << int(Qt::CopyAction);
        QTest::newRow("link") << int(Qt::LinkAction);
        QTest::newRow("no drop") << int(Qt::IgnoreAction);
    }
    void dragEndingOtherwiseLeavesTheList()
    {
        QFETCH(int, result);
        // The context list is used because a move takes the row out of it, as the previous test
        // shows. A row that stays is thus due to the outcome alone.
        QVERIFY(show(QStringLiteral("w"), ActionModelContextMode));
        tree->result = Qt::DropAction(result);
        tree->setCurrentIndex(row(*tree, QStringLiteral("a")));
        QSignalSpy recount(tree, &TLActionTreeWidget::itemCountInListChanged);
        dragRow(QStringLiteral("a"));
        QCOMPARE(tree->drags.size(), 1);
        QCOMPARE(recount.size(), 0);
        QCOMPARE(ItemFixture::treeText(*model), QStringLiteral("a"));
        QCOMPARE(currentUid(*tree), QStringLiteral("a"));
    }

    void listRebuiltDuringTheDragIsLeftAlone()
    {
        QVERIFY(show(QStringLiteral("w"), ActionModelContextMode));
        tree->result = Qt::MoveAction;
        // Outlives the callback, since the tree goes on showing this model after the drag returns.
        std::unique_ptr<TreeModel> replaced;
        QString shown;
        // The owner shows another list while the drag runs.
        tree->whileDragging = [&] {
            // The new model is attached before the old one is destroyed, still inside the drag.
            // Whatever the tree noted about the dragged row at the start now refers to a model
            // that is gone, while the outcome is a move that would normally tidy the list.
            replaced = std::make_unique<TreeModel>(ListOptions { QStringLiteral("p") });
            shown = ItemFixture::treeText(*replaced);
            tree->setModel(replaced.get());
            tree->setCurrentProjectUID(QStringLiteral("p"), 0);
            tree->expandAll();
            model.reset();
        };
        dragRow(QStringLiteral("a"));
        QCOMPARE(tree->drags.size(), 1);
        QVERIFY(replaced);
        // Checked here and not in the callback, where a failed check would leave just the lambda
        // and let the test go on.
        QCOMPARE(shown, QStringLiteral("a(c),b"));
        QCOMPARE(ItemFixture::treeText(*replaced), shown);
        // The replacement is a local and dies when this function returns, before cleanup deletes
        // the tree, so the tree has to let go of it first.
        tree->setModel(nullptr);
    }

    void dropRules_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("over"); // uid of the row under the pointer, "" for empty space
        QTest::addColumn<int>("dx");       // pointer x from the viewport's left
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("target"); // dragTarget's uid, "" when invalid
        QTest::addColumn<bool>("highlight"); // inDragOperation afterwards
        // Plain ints, because test data must match the column's type exactly: an enum value
        // streamed into an int column is rejected at run time.
        const int none = Qt::NoModifier;
        const int alt = Qt::AltModifier;
        const int move = Qt::MoveAction;
        const int copy = Qt::CopyAction;
        const int link = Qt::LinkAction;
        const int ignore = Qt::IgnoreAction;
        // clang-format off
        QTest::newRow("item onto a row: subtask") << "p" << 0 << "items" << QByteArray("b") << none << "a" << 20 << true << move << "a" << true;
        // Accepted with an invalid target: the item is filed in the list itself, not below the row
        // under the pointer.
        QTest::newRow("item at x 5: into the list") << "p" << 0 << "items" << QByteArray("b") << none << "a" << 5 << true << move << "" << true;
        // This case and the next pin the border for a subtask row: x 19 still means the list, x 20
        // means the row.
        QTest::newRow("item over a subtask at x 19") << "p" << 0 << "items" << QByteArray("b") << none << "c" << 19 << true << move << "" << true;
        QTest::newRow("item over a subtask at x 20") << "p" << 0 << "items" << QByteArray("b") << none << "c" << 20 << true << move << "c" << true;
        QTest::newRow("item over empty space") << "p" << 0 << "items" << QByteArray("b") << none << "" << 100 << true << move << "" << true;
        // This list and the four after it refuse plain item drags. They also leave no highlight,
        // unlike the refused projects and foreign formats further down.
        QTest::newRow("Completed list") << "GLOBAL COMPLETED" << 0 << "items" << QByteArray("b") << none << "" << 100 << false << ignore << "" << false;
        QTest::newRow("Trash") << "GLOBAL DELETED" << 0 << "items" << QByteArray("b") << none << "" << 100 << false << ignore << "" << false;
        QTest::newRow("Next Steps") << "INTERNAL REVIEW NEXT STEPS" << 0 << "items" << QByteArray("b") << none << "" << 100 << false << ignore << "" << false;
        QTest::newRow("Flagged") << "INTERNAL REVIEW FLAGGED" << 0 << "items" << QByteArray("a") << none << "" << 100 << false << ignore << "" << false;
        QTest::newRow("Everything") << "INTERNAL REVIEW EVERYTHING" << 0 << "items" << QByteArray("b") << none << "" << 100 << false << ignore << "" << false;
        // Alt turns the refusal into an accepted copy. The target stays invalid, in the context
        // list even with a row under the pointer.
        QTest::newRow("Completed list with Alt") << "GLOBAL COMPLETED" << 0 << "items" << QByteArray("b") << alt << "" << 100 << true << copy << "" << true;
        QTest::newRow("context list") << "w" << 1 << "items" << QByteArray("b") << none << "a" << 100 << false << ignore << "" << false;
        QTest::newRow("context list with Alt") << "w" << 1 << "items" << QByteArray("b") << alt << "a" << 100 << true << copy << "" << true;
        // Alt counts only when it is the sole modifier. With Shift added, the context list refuses
        // as it does without Alt, and with Control added a project still moves.
        QTest::newRow("Alt and Shift") << "w" << 1 << "items" << QByteArray("b") << int(Qt::AltModifier | Qt::ShiftModifier) << "a" << 100 << false << ignore << "" << false;
        QTest::newRow("Alt and Control in a project") << "p" << 0 << "items" << QByteArray("b") << int(Qt::AltModifier | Qt::ControlModifier) << "a" << 100 << true << move << "a" << true;
        // An item cannot become its own parent, nor go below its own subtask, since the chain of
        // parents would then form a loop.
        QTest::newRow("item onto itself") << "p" << 0 << "items" << QByteArray("a") << none << "a" << 100 << false << ignore << "" << false;
        QTest::newRow("item onto its own subtask") << "p" << 0 << "items" << QByteArray("a") << none << "c" << 100 << false << ignore << "" << false;
        QTest::newRow("unknown item") << "p" << 0 << "items" << QByteArray("nobody") << none << "a" << 100 << false << ignore << "" << false;
        // A missing name must not be taken for a missing item: n is accepted, while the unknown
        // uid before it is refused.
        QTest::newRow("item without a name") << "p" << 0 << "items" << QByteArray("n") << none << "a" << 20 << true << move << "a" << true;
        QTest::newRow("item above the level") << "p" << 0 << "items" << QByteArray("s") << none << "a" << 20 << false << ignore << "" << false;
        // Two spaces count as an empty uid once trimmed.
        QTest::newRow("empty item uid") << "p" << 0 << "items" << QByteArray("  ") << none << "a" << 100 << false << ignore << "" << false;
        // The length is given because the text holds a NUL, at which the constructor would
        // otherwise stop. Of the 7 bytes, what precedes the NUL is " b", which trims to the uid b.
        QTest::newRow("payload padded, up to a NUL") << "p" << 0 << "items" << QByteArray(" b\0junk", 7) << none << "a" << 100 << true << move << "a" << true;
        // Refused, yet the tree still counts as being in a drag operation, so acceptance and
        // highlight have to be checked separately.
        QTest::newRow("project") << "p" << 0 << "projects" << QByteArray("q") << none << "a" << 100 << false << ignore << "" << true;
        QTest::newRow("context") << "p" << 0 << "contexts" << QByteArray("w") << none << "a" << 100 << true << link << "a" << true;
        QTest::newRow("context over the Trash") << "GLOBAL DELETED" << 0 << "contexts" << QByteArray("w") << none << "" << 100 << true << link << "" << true;
        QTest::newRow("urls") << "p" << 0 << "urls" << QByteArray("https://example.org/x") << none << "b" << 100 << true << copy << "b" << true;
        // The format alone is not enough for a copy. The next case adds text to the same empty
        // list and is accepted on the strength of it.
        QTest::newRow("uri-list without urls") << "p" << 0 << "empty uri-list" << QByteArray() << none << "b" << 100 << false << ignore << "" << true;
        QTest::newRow("uri-list without urls, with text") << "p" << 0 << "empty uri-list" << QByteArray("note") << none << "b" << 100 << true << copy << "b" << true;
        QTest::newRow("text") << "p" << 0 << "text" << QByteArray("buy milk") << none << "" << 100 << true << copy << "" << true;
        QTest::newRow("anything else") << "p" << 0 << "other" << QByteArray("x") << none << "a" << 100 << false << ignore << "" << true;
        // clang-format on
    }
    void dropRules()
    {
        QFETCH(QString, list);
        QFETCH(int, mode);
        QFETCH(QString, kind);
        QFETCH(QByteArray, payload);
        QFETCH(int, modifiers);
        QFETCH(QString, over);
        QFETCH(int, dx);
        QFETCH(bool, accepted);
        QFETCH(int, action);
        QFETCH(QString, target);
        QFETCH(bool, highlight);
        QVERIFY(show(list, mode));
        // Height 390 stands for empty space, which holds as long as the rows of the list end above
        // it.
        QPoint point(dx, 390);
        if (!over.isEmpty()) {
            // An invalid index has an empty rectangle, whose centre would send the pointer
            // somewhere unrelated.
            QVERIFY(row(*tree, over).isValid());
            point.setY(tree->visualRect(row(*tree, over)).center().y());
        }
        std::unique_ptr<QMimeData> data(mimeData(kind, payload));
        const Verdict verdict = dragTo(*tree, data.get(), point, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(verdict.accepted, accepted);
        QCOMPARE(int(verdict.action), action);
        const QModelIndex dragTarget = tree->currentDragTarget();
        // Column 2 holds the uid. An invalid target becomes an empty string, matching the table.
        QCOMPARE(dragTarget.isValid() ? dragTarget.siblingAtColumn(2).data().toString() : QString(), target);
        QCOMPARE(tree->isInDragOperation(), highlight);
    }

    // Qt sends no moves to a list that refused the enter, and a drag started
    // on a row enters over that very row: the rows around must still take it.
    void dragStartedOnARowReachesTheOtherRows()
    {
        QVERIFY(show(QStringLiteral("p")));
        std::unique_ptr<QMimeData> data(mimeData(QStringLiteral("items"), "a"));
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        const QPoint own(100, tree->visualRect(row(*tree, QStringLiteral("a"))).center().y());
        QDragEnterEvent enter(own, offered, data.get(), Qt::LeftButton, Qt::NoModifier);
        tree->enter(&enter);
        QVERIFY(enter.isAccepted());
        // Not onto itself, though.
        QDragMoveEvent stay(own, offered, data.get(), Qt::LeftButton, Qt::NoModifier);
        // This refusal must not end the drag: the following move over Bravo is judged afresh.
        tree->move(&stay);
        QVERIFY(!stay.isAccepted());
        const QPoint other(100, tree->visualRect(row(*tree, QStringLiteral("b"))).center().y());
        QDragMoveEvent onto(other, offered, data.get(), Qt::LeftButton, Qt::NoModifier);
        tree->move(&onto);
        QVERIFY(onto.isAccepted());
        QCOMPARE(onto.dropAction(), Qt::MoveAction);
        QCOMPARE(tree->currentDragTarget().siblingAtColumn(2).data().toString(), QStringLiteral("b"));
    }

    void dashboardTakesNoDrops()
    {
        QVERIFY(show(QStringLiteral("p")));
        tree->setDisplayStyle(TLActionTreeWidget::TLActionTreeDashboardStyle);
        std::unique_ptr<QMimeData> data(mimeData(QStringLiteral("text"), "note"));
        QDragMoveEvent move(QPoint(50, 20), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                            Qt::NoModifier);
        // Accepted beforehand, so the final check passes only if the tree itself turns the event
        // down.
        move.accept();
        tree->checkEvent(&move);
        QVERIFY(!move.isAccepted());
    }

    void highlightFollowsTheTarget()
    {
        QVERIFY(show(QStringLiteral("p")));
        // Rows have highlight-blue pixels of their own (a ticked check box).
        const int unmarked = countHighlight(TestEnvironment::grab(tree->viewport()), tree->viewport()->rect());
        std::unique_ptr<QMimeData> item(mimeData(QStringLiteral("items"), "b"));
        const QRect c = tree->visualRect(row(*tree, QStringLiteral("c")));

        // Over the subtask row, right of its indentation: that row is outlined.
        dragTo(*tree, item.get(), QPoint(40, c.center().y()));
        QImage image = TestEnvironment::grab(tree->viewport(), QStringLiteral("actiontree-drop-row.png"));
        // The outline of a subtask row starts at x 19, matching the border between list and row in
        // dropRules.
        const int left = 14 + 5;
        // Looks at a strip 3 pixels high along the row's upper edge. In a viewport 400 wide it is
        // 378 wide and runs from x 19 to 396, so most of the line must be there to pass 50.
        QVERIFY(countHighlight(image, QRect(left, c.top() + 1, tree->viewport()->width() - 8 - 14, 3)) > 50);
        // The corner would be coloured if the frame around the whole list were drawn as well.
        QVERIFY(countHighlight(image, QRect(0, 0, 4, 4)) == 0);
        // Covers x 0 to 16, just short of the outline, so the indentation must stay unmarked.
        QVERIFY(countHighlight(image, QRect(0, c.top() + 5, left - 2, 10)) == 0);

        // Left of every row's indentation: the whole list.
        dragTo(*tree, item.get(), QPoint(3, c.center().y()));
        image = TestEnvironment::grab(tree->viewport(), QStringLiteral("actiontree-drop-list.png"));
        QVERIFY(countHighlight(image, QRect(0, 0, image.width(), 3)) > 100);
        QVERIFY(countHighlight(image, QRect(0, 0, 3, image.height())) > 100);

        // A refused item drag draws none.
        tree->setCurrentProjectUID(QStringLiteral("GLOBAL COMPLETED"), 0);
        dragTo(*tree, item.get(), QPoint(40, c.center().y()));
        image = TestEnvironment::grab(tree->viewport());
        // Compared with the count from before the drag and not with zero, because of the ticked
        // box.
        QCOMPARE(countHighlight(image, image.rect()), unmarked);
    }

    void dropEndsTheHighlightAndIsHandedOn()
    {
        QVERIFY(show(QStringLiteral("p")));
        const int unmarked = countHighlight(TestEnvironment::grab(tree->viewport()), tree->viewport()->rect());
        std::unique_ptr<QMimeData> item(mimeData(QStringLiteral("items"), "b"));
        const QPoint point = at(*tree, QStringLiteral("a"), 100, 20);
        // The drop needs a drag in progress, so enter and move come first, as they would from the
        // platform.
        dragTo(*tree, item.get(), point);
        QVERIFY(tree->isInDragOperation());
        QSignalSpy dropped(tree, &TLActionTreeWidget::newItemDropped);
        // Filled while the signal is being delivered, so it holds the action the receiver finds,
        // not what the event holds afterwards.
        Qt::DropAction seen = Qt::IgnoreAction;
        connect(tree, &TLActionTreeWidget::newItemDropped, this,
                [&](QDropEvent *event) { seen = event->dropAction(); });
        // The platform proposes a copy; the receiver starts from the check's move.
        QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, item.get(), Qt::LeftButton,
                        Qt::NoModifier);
        // Starts from an action other than the expected one, so that the move seen by the receiver
        // must have been set by the tree.
        drop.setDropAction(Qt::CopyAction);
        tree->drop(&drop);
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(seen, Qt::MoveAction);
        QVERIFY(!tree->isInDragOperation());
        const QImage image = TestEnvironment::grab(tree->viewport());
        QCOMPARE(countHighlight(image, image.rect()), unmarked);

        // Leaving ends it too.
        dragTo(*tree, item.get(), point);
        // The earlier drop ended the drag state, so it was entered again above; otherwise this
        // leave would have nothing to end.
        QDragLeaveEvent leave;
        tree->leave(&leave);
        QVERIFY(!tree->isInDragOperation());
    }
};

// Supplies the program's entry point. The moc output is included after it because a Q_OBJECT class
// defined in a source file needs its generated code in the same translation unit.
TESSALY_TEST_MAIN(TestTLActionTreeDragDrop)
#include "tst_tlactiontreedragdrop.moc"
