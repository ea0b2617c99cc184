/*
 * Tests the item panel as a whole: its bars and buttons, the signals they send, the Trash and
 * Completed lists and its painted look. Each test runs once per database backend, with a fresh
 * database, the same few items and a new panel. A test loads a list with reloadItemsBySelection(),
 * clicks a button or segment, then compares the tree, the signals and the stored fields.
 * RecordingPanel keeps the list requests, so a test can also tell whether a click rebuilt the
 * list.
 */
#include "ActionDockFixture.h"
#include "ActionModel.h"
#include "BWActionBarButton.h"
#include "BWDateSegmentControl.h"
#include "BWSegmentControl.h"
#include "BWHelper.h"
#include "Clock.h"
#include "ItemFixture.h"
#include "TLActionTreeWidget.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace ActionDockFixture;

namespace {

// The date comes from Clock, so the clock has to be pinned before any item is made with it.
QString todayAt(int hour)
{
    return BWHelper::dateTimeToStoredString(QDateTime(Clock::today(), QTime(hour, 0)));
}

// Plan (p): Alpha (a) with the subtask Charlie (c), Bravo (b); the Inbox
// holds Ivy (i) and Juniper (j), both due for review today; the Trash
// Dora (d) and Emil (e); Kilo (k) is completed.
bool fillItems()
{
    // The chain stops at the first row that fails, and init() reports it. Ivy's review at 9:00
    // lies before the pinned 14:37 and Juniper's at 16:00 after it, so one review time has passed
    // and the other is still to come.
    return ItemFixture::project(QStringLiteral("p"), QStringLiteral("Plan"))
        && ItemFixture::item(QStringLiteral("a"), { { "name", "Alpha" }, { "tlprojects_uid", "p" } })
        && ItemFixture::item(QStringLiteral("c"),
                             { { "name", "Charlie" }, { "tlprojects_uid", "p" }, { "super_uid", "a" } })
        && ItemFixture::item(QStringLiteral("b"), { { "name", "Bravo" }, { "tlprojects_uid", "p" }, { "flagged", 1 } })
        && ItemFixture::item(QStringLiteral("i"),
                             { { "name", "Ivy" }, { "tlprojects_uid", kInbox }, { "review_dt", todayAt(9) } })
        && ItemFixture::item(QStringLiteral("j"),
                             { { "name", "Juniper" }, { "tlprojects_uid", kInbox }, { "task_type", 1 },
                               { "priority", 3 }, { "review_dt", todayAt(16) } })
        && ItemFixture::item(QStringLiteral("d"), { { "name", "Dora" }, { "tlprojects_uid", "p" }, { "deleted_flag", 1 } })
        && ItemFixture::item(QStringLiteral("e"),
                             { { "name", "Emil" }, { "tlprojects_uid", kInbox }, { "deleted_flag", 1 } })
        && ItemFixture::item(QStringLiteral("k"),
                             { { "name", "Kilo" }, { "tlprojects_uid", "p" }, { "completed_dt", todayAt(8) } });
}

} // namespace

// Holds one panel per test. init() makes it after the database is filled and cleanup() deletes it,
// so no test sees the selection or the requests of another.
class TestTLActionDockWidget : public QObject
{
    Q_OBJECT
    RecordingPanel *panel = nullptr;

private Q_SLOTS:
    // Global data: every test in the class is repeated for each backend row, and init() fetches
    // the row's value to open the matching database.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { useQmlBesideTests(); }
    // The order matters. The clock is pinned first because the items take their dates from it, the
    // database is opened before it is filled, and the panel comes last so that it starts on the
    // finished data.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        // A Wednesday afternoon.
        Clock::pin(QDateTime(QDate(2026, 12, 16), QTime(14, 37)));
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillItems());
        panel = new RecordingPanel;
    }
    // The panel goes before the models it has replaced are released, so no view is left on a
    // released model. The clock is unpinned last, as the panel may still be in use until then.
    void cleanup()
    {
        delete panel;
        panel = nullptr;
        releaseReplacedModels();
        Clock::unpin();
    }

    void constructionBuildsTheBarsAndHidesTheDetailColumns()
    {
        QVERIFY(show(panel));
        TLActionTreeWidget *tree = panel->actionTree();
        // All 25 columns exist in the model even before a list is loaded. Column 0 alone stays
        // visible; columns 1 to 24 carry details that other code reads by index.
        QCOMPARE(tree->model()->columnCount(), 25);
        QVERIFY(!tree->isColumnHidden(0));
        for (int column = 1; column < 25; ++column)
            QVERIFY2(tree->isColumnHidden(column), qPrintable(QString::number(column)));
        // Making and showing the panel asks for no list, so the tests that count requests start
        // from zero.
        QVERIFY(panel->requests.isEmpty());
        QCOMPARE(panel->currentListUID(), QString());

        // Seven buttons and five blank pieces, left to right.
        const QList<BWActionBarButton *> buttons = panel->findChildren<BWActionBarButton *>();
        QList<BWActionBarButton *> bar;
        for (BWActionBarButton *b : buttons) {
            // findChildren() searches the whole panel, so buttons of other types are sorted out
            // here. Type 0 is a blank piece, written as "|" below, and type 1 is a button with a
            // text.
            if (b->type() == 0 || b->type() == 1)
                bar.append(b);
        }
        // findChildren() returns the children in object order, not in the order on screen, so they
        // are sorted by their left edge before the texts are compared.
        std::sort(bar.begin(), bar.end(), [](auto *l, auto *r) { return l->x() < r->x(); });
        QStringList texts;
        for (BWActionBarButton *b : bar)
            texts << (b->type() == 0 ? QStringLiteral("|") : b->text());
        QCOMPARE(texts, QStringList({ "|", "Add Task", "|", "Show Completed", "Show Structure", "Authorize", "|",
                                      "Share", "Delete", "|", "Preview", "|" }));
        // Each pair names a button and the picture it has to show at the start, while completed
        // items and the structure are switched on.
        const QList<QPair<const char *, const char *>> pictures {
            { "addTaskButton", ":icons2/actionBarIconAdd21px.png" },
            { "showCompletedButton", ":icons2/actionBarIconCheckboxOn21px.png" },
            { "showStructureButton", ":icons2/actionBarIconStructureOn21px.png" },
            { "authorizeButton", ":icons2/actionBarIconLockL0_21px.png" },
            { "shareButton", ":icons2/actionBarIconShare21px.png" },
            { "deleteButton", ":icons2/actionBarIconDelete21px.png" },
            { "previewButton", ":icons2/actionBarIconPreview21px.png" },
        };
        for (const auto &[name, picture] : pictures)
            QVERIFY2(showsPixmap(part<BWActionBarButton>(*panel, name), QLatin1String(picture)), name);
        // The expanding blanks push the three groups apart.
        QVERIFY(bar.at(2)->width() > 32);
        QVERIFY(bar.at(6)->width() > 32);
        // QRect::right() is the last column inside the rectangle, so a bar that starts at 0 and
        // fills the panel ends at width() - 1.
        QCOMPARE(bar.last()->geometry().right(), panel->width() - 1);

        // The still empty list: the filter and reschedule bars, no strip,
        // no trash or completed bar, every button enabled.
        QVERIFY(shown(*panel, "filterBar"));
        QVERIFY(shown(*panel, "rescheduleBar"));
        QVERIFY(!shown(*panel, "trashBar"));
        QVERIFY(!shown(*panel, "completedBar"));
        QVERIFY(!shown(*panel, "dateStrip"));
        // The strip has its 12 segments although it is hidden, so a test may look one up before
        // any list shows it.
        QCOMPARE(part<BWDateSegmentControl>(*panel, "dateStrip")->count(), 12);
        QVERIFY(panel->filterCompletedMenuStatus());
        QVERIFY(panel->filterTaskStructureMenuStatus());
        QVERIFY(panel->filterShareMenuStatus());
        for (const char *name : { "showCompletedButton", "showStructureButton", "shareButton" })
            QVERIFY(part<BWActionBarButton>(*panel, name)->isEnabled());

        // The trash and completed bars: two push segments each.
        auto *trash = part<BWSegmentControl>(*panel, "trashSegments");
        auto *completed = part<BWSegmentControl>(*panel, "completedSegments");
        QCOMPARE(trash->count(), 2);
        QCOMPARE(trash->segmentText(0), QStringLiteral("Restore Item"));
        QCOMPARE(trash->segmentText(1), QStringLiteral("Empty Trash"));
        QCOMPARE(completed->segmentText(0), QStringLiteral("Archive completed"));
        QCOMPARE(completed->segmentText(1), QStringLiteral("Trash all completed items"));
        QCOMPARE(trash->iconSize(), QSize(30, 10));
    }

    // The spies are set up before the first click, as a spy counts only what is sent while it
    // exists. A count of exactly 1 also shows that no button is connected twice.
    void actionBarButtonsReachTheirReceivers()
    {
        QVERIFY(show(panel));
        QSignalSpy completed(panel, &TLActionDockWidget::toggleCompletedTriggered);
        QSignalSpy structure(panel, &TLActionDockWidget::toggleTaskStructureTriggered);
        QSignalSpy authorize(panel, &TLActionDockWidget::requestAuthenticationTriggered);
        QSignalSpy share(panel, &TLActionDockWidget::shareTriggered);
        QSignalSpy preview(panel, &TLActionDockWidget::previewTriggered);
        clickButton(part<BWActionBarButton>(*panel, "showCompletedButton"));
        clickButton(part<BWActionBarButton>(*panel, "showStructureButton"));
        clickButton(part<BWActionBarButton>(*panel, "authorizeButton"));
        clickButton(part<BWActionBarButton>(*panel, "shareButton"));
        clickButton(part<BWActionBarButton>(*panel, "previewButton"));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(structure.count(), 1);
        QCOMPARE(authorize.count(), 1);
        QCOMPARE(share.count(), 1);
        QCOMPARE(preview.count(), 1);
        // The buttons only ask: no list was rebuilt.
        QVERIFY(panel->requests.isEmpty());

        // "Delete" deletes the current row of the tree.
        panel->reloadItemsBySelection(QStringLiteral("p"), 0, 0, 0, 0);
        // shownTree() writes subitems in parentheses after their parent, so this reads as Bravo,
        // then Alpha with Charlie below it.
        QCOMPARE(shownTree(*panel), QStringLiteral("b,a(c)"));
        TLActionTreeWidget *tree = panel->actionTree();
        // The button has no item of its own and acts on the tree's current row, so Bravo is made
        // current first.
        tree->setCurrentIndex(panel->itemModel()->indexForUID(QStringLiteral("b")));
        clickButton(part<BWActionBarButton>(*panel, "deleteButton"));
        // Deleting marks the row as deleted and keeps it in the table, so the item can still be
        // read back here.
        QCOMPARE(ItemFixture::stored(QStringLiteral("b"), QStringLiteral("deleted_flag")), QStringLiteral("1"));
    }

    void completedBarSegmentsArePushButtons()
    {
        QVERIFY(show(panel));
        panel->reloadItemsBySelection(kCompleted, 0, 0, 0, 0);
        QVERIFY(shown(*panel, "completedBar"));
        QCOMPARE(shownTree(*panel), QStringLiteral("k"));
        auto *bar = part<BWSegmentControl>(*panel, "completedSegments");
        QSignalSpy toTrash(panel, &TLActionDockWidget::moveAllCompletedToTrash);
        QSignalSpy archive(panel, &TLActionDockWidget::archiveCompleted);
        // Taken after the reload, so the comparison further down counts only the requests that the
        // clicks cause.
        const int rebuilds = panel->requests.size();

        clickSegment(bar, 0);
        QCOMPARE(toTrash.count(), 0);
        QCOMPARE(archive.count(), 0);
        QVERIFY(!bar->isSegmentSelected(0));

        // With and without a current row.
        clickSegment(bar, 1);
        QCOMPARE(toTrash.count(), 1);
        panel->actionTree()->setCurrentIndex(panel->actionTree()->model()->index(0, 0));
        // The second click has to count again, to 2. A segment that stayed pressed after the first
        // click could swallow it, which is why both are checked as unselected afterwards.
        clickSegment(bar, 1);
        QCOMPARE(toTrash.count(), 2);
        QVERIFY(!bar->isSegmentSelected(0));
        QVERIFY(!bar->isSegmentSelected(1));
        QCOMPARE(panel->requests.size(), rebuilds);
        // Nothing was moved by the panel itself.
        QCOMPARE(ItemFixture::stored(QStringLiteral("k"), QStringLiteral("deleted_flag")), QStringLiteral("<null>"));
    }

    // The two segments work differently. Restoring is done by the panel itself, in the database
    // and in the list, while emptying is only asked for by a signal and leaves the list as it is.
    void trashBarRestoresTheCurrentItemAndAsksToEmpty()
    {
        QVERIFY(show(panel));
        panel->reloadItemsBySelection(kTrash, 0, 0, 0, 0);
        QVERIFY(shown(*panel, "trashBar"));
        QVERIFY(!shown(*panel, "rescheduleBar"));
        QCOMPARE(shownTree(*panel), QStringLiteral("d,e"));
        auto *bar = part<BWSegmentControl>(*panel, "trashSegments");
        QSignalSpy counts(panel, &TLActionDockWidget::itemCountInListChanged);
        QSignalSpy empty(panel, &TLActionDockWidget::emptyTrash);
        QSignalSpy restore(panel, &TLActionDockWidget::restoreItemFromTrash);
        const int rebuilds = panel->requests.size();

        // Without a current row "Restore Item" does nothing.
        clickSegment(bar, 0);
        QCOMPARE(counts.count(), 0);
        QCOMPARE(panel->requests.size(), rebuilds);
        QVERIFY(!bar->isSegmentSelected(0));

        TLActionTreeWidget *tree = panel->actionTree();
        // The tree reads "d,e", so row 1 is Emil. Taking the second row also shows that the
        // restore follows the current row and not simply the first one.
        tree->setCurrentIndex(tree->model()->index(1, 0));
        // Read just before the click, because creating the item may have logged rows of its own;
        // the restore has to add exactly one.
        const int syncRows = ItemFixture::syncLogRows(QStringLiteral("e"));
        clickSegment(bar, 0);
        // A restore writes 0 into the flag and does not clear it to null.
        QCOMPARE(ItemFixture::stored(QStringLiteral("e"), QStringLiteral("deleted_flag")), QStringLiteral("0"));
        QCOMPARE(ItemFixture::syncLogRows(QStringLiteral("e")), syncRows + 1);
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.first().first().toString(), QStringLiteral("e"));
        // One rebuild, and of the Trash again: the list stays where it was and only loses the
        // restored item.
        QCOMPARE(panel->requests.size(), rebuilds + 1);
        QCOMPARE(panel->requests.last().listUID, kTrash);
        QCOMPARE(shownTree(*panel), QStringLiteral("d"));
        QVERIFY(!bar->isSegmentSelected(0));
        // The signal of this name stays silent, as the panel has restored the item on its own. A
        // receiver that waits for it would not hear of this restore; itemCountInListChanged tells
        // of it, with the item's uid.
        QCOMPARE(restore.count(), 0);

        clickSegment(bar, 1);
        QCOMPARE(empty.count(), 1);
        QVERIFY(!bar->isSegmentSelected(1));
        QCOMPARE(shownTree(*panel), QStringLiteral("d"));
    }

    // Setting the type announces the change at once, but the bar on screen keeps its state until
    // the next list is loaded. So type 0 still shows the bar over the Inbox and hides it once the
    // project is shown.
    void rescheduleBarTypeWaitsForTheNextLayout()
    {
        QVERIFY(show(panel));
        panel->reloadItemsBySelection(kInbox, 0, 0, 0, 0);
        QVERIFY(shown(*panel, "rescheduleBar"));
        QSignalSpy changed(panel, &TLActionDockWidget::rescheduleDisplayBarTypeChanged);
        panel->setRescheduleDisplayBarType(0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(panel->rescheduleDisplayBarType(), 0);
        QVERIFY(shown(*panel, "rescheduleBar"));
        panel->reloadItemsBySelection(QStringLiteral("p"), 0, 0, 0, 0);
        QVERIFY(!shown(*panel, "rescheduleBar"));

        // The setting is read when the panel is made.
        QSettings().setValue(QStringLiteral("rescheduleReview"), 0);
        // The setting is written before this second panel is made. The first panel was built
        // earlier, so it could not show that the constructor reads the value.
        RecordingPanel other;
        QCOMPARE(other.rescheduleDisplayBarType(), 0);
    }

    void screenshotsOfInboxNextStepsAndTrash()
    {
        // Set before the panel is shown and the first list is loaded, so all three pictures are
        // taken with the same choice.
        QSettings().setValue(QStringLiteral("reviewTimeSelection"), 2);
        QVERIFY(show(panel, QSize(900, 600)));
        // One entry per picture: the list to load, the file to write and the tree expected in it.
        // Each tree has two rows, which the look at row 1 further down relies on.
        const struct
        {
            QString uid;
            const char *file;
            const char *tree;
        } lists[] = { { kInbox, "itempanel-inbox.png", "j,i" },
                      { kNextSteps, "itempanel-nextsteps.png", "j,i" },
                      { kTrash, "itempanel-trash.png", "d,e" } };
        for (const auto &list : lists) {
            panel->reloadItemsBySelection(list.uid, 0, 0, 0, 0);
            QCOMPARE(shownTree(*panel), QLatin1String(list.tree));
            // The layouts the reload posted are done before the grab.
            QApplication::processEvents();
            const QImage image = TestEnvironment::grab(panel, QLatin1String(list.file));
            // The image is measured in device pixels and the panel in logical ones, so the panel's
            // size is multiplied by the image's ratio: at a ratio of 1 both are 900 by 600.
            QCOMPARE(image.size(), panel->size() * image.devicePixelRatio());
            // The dark action bar along the bottom edge.
            QCOMPARE_PIXEL(image, 3, image.height() - 2, QColor(50, 55, 59), 8);
            // The tree's gradient: faint at the top, #5e7db2 at the bottom.
            QWidget *viewport = panel->actionTree()->viewport();
            // Row 1 is the last row of each list, so a point 6 pixels below it lies on the empty
            // part of the tree, where neither text nor selection covers the gradient.
            const QRect rows = panel->actionTree()->visualRect(panel->actionTree()->model()->index(1, 0));
            // The points are found in the viewport and mapped to the panel, because the picture
            // was taken of the whole panel with its bars.
            const QPoint top = viewport->mapTo(panel, QPoint(4, rows.bottom() + 6));
            const QPoint bottom = viewport->mapTo(panel, QPoint(4, viewport->height() - 2));
            QCOMPARE_PIXEL(image, bottom.x(), bottom.y(), QColor(0x5e, 0x7d, 0xb2), 12);
            // Only the difference is checked at the top, since the exact shade there depends on
            // how far down the last row ends.
            QVERIFY(image.pixelColor(top).lightness() > image.pixelColor(bottom).lightness() + 50);
        }
    }
};

TESSALY_TEST_MAIN(TestTLActionDockWidget)
#include "tst_tlactiondockwidget.moc"
