/*
 * Checks a bar that lays out a caption, scopes, a separator and filters from left to right, and
 * moves filters that do not fit into an overflow menu. One helper builds the same bar at a chosen
 * width and another recomputes a label's rectangle from font metrics, so layout is compared
 * without asking the bar twice. Mouse input is sent as single events, since the outcome of a press
 * depends on whether the pointer moved since the last one. After a resize the bar is painted
 * through grab before its visible filters are read.
 */
#include "BWScopeBar.h"
#include "DialogDriver.h"
#include "FontWeight.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QAction>
#include <QMenu>

using WidgetTestSupport::sendMouse;

namespace {
// The position in this list matters: fill derives the key "uid-2" from index 2, and tests address
// Household as 2, Garden shed as 3, Quarterly report as 4 and Tax return as 6. Inserting a name in
// the middle shifts them.
const QStringList filterNames = { "All", "None", "Household", "Garden shed", "Quarterly report", "Conference",
                                   "Tax return", "Holiday planning" };

// Gives the tests an identical bar that differs only in width: 2000 has room for the whole list,
// while 480 hides part of it.
void fill(BWScopeBar &bar, int width)
{
    bar.resize(width, 23);
    bar.setCaption(QStringLiteral("Scope:"));
    bar.addScope(QStringLiteral("Projects"), QStringLiteral("INTERNAL PROJECTS"));
    bar.addScope(QStringLiteral("Contexts"), QStringLiteral("INTERNAL CONTEXTS"));
    for (int i = 0; i < filterNames.size(); ++i)
        bar.addFilter(filterNames.at(i), QStringLiteral("uid-%1").arg(i));
    bar.resize(width, 23);
    bar.show();
}

// Recomputes the rectangle of a label whose text starts at x. Only the vertical edges are
// adjusted: a text spanning rows 0 to 12 becomes 6 to 17.
QRect measured(int x, const QString &text)
{
    // The zero height does no harm, because boundingRect reports the extent of the text and does
    // not clip it to the rectangle.
    QRect r = QFontMetrics(FontWeight::arial(8, 75)).boundingRect(QRect(x, 0, 320, 0), Qt::TextSingleLine, text);
    r.setTop(6);
    r.setBottom(r.bottom() + 5);
    return r;
}

// Records both signals in the order they come.
struct SignalLog
{
    // One list for both signals keeps their relative order, which two separate signal spies would
    // lose.
    QStringList names;
    // The lambdas hold a pointer to this object, so it has to stay alive and in place while the
    // bar emits. Create it after the setup to leave setup signals out of the log.
    explicit SignalLog(BWScopeBar *bar)
    {
        QObject::connect(bar, &BWScopeBar::filterChanged, [this] { names << QStringLiteral("filter"); });
        QObject::connect(bar, &BWScopeBar::selectionChanged, [this] { names << QStringLiteral("scope"); });
    }
};

// A press without a release, enough to open the overflow menu.
void press(BWScopeBar *bar, const QPoint &at)
{
    sendMouse(bar, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}

// No move is sent between press and release or before them, so two clicks at one spot count as the
// pointer resting there.
void click(BWScopeBar *bar, const QPoint &at)
{
    press(bar, at);
    sendMouse(bar, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

// A point inside the label's pill, left of its text.
QPoint pillPoint(const QRect &label)
{
    // Text pixels would spoil a colour comparison, so the point stays two columns left of the
    // text, at about half the bar's height of 23.
    return QPoint(label.left() - 2, 11);
}
}

class TestBWScopeBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void labelsAreLaidOutFromTheLeft()
    {
        BWScopeBar bar(nullptr);
        QCOMPARE(bar.minimumSizeHint(), QSize(200, 23));
        // A new bar reports scope 0 as selected even before a scope exists, whereas for filters -1
        // means none.
        QCOMPARE(bar.selectedScopeSegment(), 0);
        QCOMPARE(bar.selectedFilterSegment(), -1);
        // Wide enough that no filter overflows, so the complete chain of rectangles can be
        // compared.
        fill(bar, 2000);

        const QRect caption = measured(10, QStringLiteral("Scope:"));
        QCOMPARE(bar.captionRect(), caption);
        // The 15 is added to right(), which is the last column inside the rectangle. A caption
        // ending at column 45 puts the first scope at 60, with 14 empty columns between them.
        QCOMPARE(bar.scopeRects().at(0), measured(caption.right() + 15, QStringLiteral("Projects")));
        QCOMPARE(bar.scopeRects().at(1).left(), bar.scopeRects().at(0).right() + 15);
        // The separator position is a qreal, so the integer sum is converted for QCOMPARE, which
        // wants matching types.
        QCOMPARE(bar.separatorX(), qreal(bar.scopeRects().at(1).right() + 15));
        QCOMPARE(bar.filterRects().at(0).left(), int(bar.separatorX()) + 15);
        for (int i = 1; i < filterNames.size(); ++i)
            QCOMPARE(bar.filterRects().at(i).left(), bar.filterRects().at(i - 1).right() + 15);
        QCOMPARE(bar.lastVisibleFilter(), int(filterNames.size()) - 1);
        QCOMPARE(bar.filterRects().at(0).top(), 6);

        // Without scopes the separator stands 15 pixels after the caption.
        bar.clearScopes();
        QCOMPARE(bar.separatorX(), qreal(caption.right() + 15));
        // Twice 15: once from the caption to the separator and once from there to the first
        // filter.
        QCOMPARE(bar.filterRects().at(0).left(), caption.right() + 30);
    }

    void pressesEmitOnlyChanges()
    {
        BWScopeBar bar(nullptr);
        fill(bar, 2000);
        SignalLog log(&bar);
        // The centres are taken once up front, so the repeated clicks below hit exactly the same
        // pixel.
        const QPoint projects = bar.scopeRects().at(0).center();
        const QPoint contexts = bar.scopeRects().at(1).center();
        const QPoint household = bar.filterRects().at(2).center();

        click(&bar, projects); // already selected
        QCOMPARE(log.names, QStringList());
        click(&bar, contexts);
        QCOMPARE(log.names, QStringList({ "scope" }));
        QCOMPARE(bar.selectedScopeSegment(), 1);
        click(&bar, household);
        QCOMPARE(log.names, QStringList({ "scope", "filter" }));
        QCOMPARE(bar.selectedFilterSegment(), 2);
        QCOMPARE(bar.selectedFilterKey(), QStringLiteral("uid-2"));

        // The same spot again without a move between: nothing changes, so
        // not even the filter the owner selected meanwhile is replaced.
        bar.setSelectedFilterSegment(0);
        click(&bar, household);
        QCOMPARE(bar.selectedFilterSegment(), 0);
        // Still two entries, so neither the repeated click nor setSelectedFilterSegment in the
        // code before it emitted a signal.
        QCOMPARE(log.names.size(), 2);

        // After a move the press counts again; a right button never selects.
        sendMouse(&bar, QEvent::MouseMove, QPoint(2, 2));
        // The move before it would make a left press count, so it is the button alone that keeps
        // the selection at 0.
        sendMouse(&bar, QEvent::MouseButtonPress, household, Qt::RightButton, Qt::RightButton);
        QCOMPARE(bar.selectedFilterSegment(), 0);
        // The right press in between has not used up the move: this left click selects again.
        click(&bar, household);
        QCOMPARE(bar.selectedFilterSegment(), 2);
        QCOMPARE(log.names, QStringList({ "scope", "filter", "filter" }));
    }

    void filterKeys()
    {
        BWScopeBar bar(nullptr);
        fill(bar, 600);
        QCOMPARE(bar.selectedFilterKey(), QString());
        QCOMPARE(bar.indexOfFilterKey(QStringLiteral("uid-3")), 3);
        QCOMPARE(bar.indexOfFilterKey(QStringLiteral("nothing")), -1);
        bar.setSelectedFilterSegment(3);
        QCOMPARE(bar.selectedFilterKey(), QStringLiteral("uid-3"));

        // The index survives clearFilters; no filter stands there any more.
        bar.clearFilters();
        QCOMPARE(bar.selectedFilterSegment(), 3);
        QCOMPARE(bar.selectedFilterKey(), QString());
        bar.addFilter(QStringLiteral("All"), QStringLiteral("INTERNAL DISPLAY ALL"));
        // The selected index is still 3 while the bar holds a single filter, so there is no key to
        // return until a valid index is set.
        QCOMPARE(bar.selectedFilterKey(), QString());
        bar.setSelectedFilterSegment(0);
        QCOMPARE(bar.selectedFilterKey(), QStringLiteral("INTERNAL DISPLAY ALL"));
    }

    // Adding filters in bulk must give the same rectangles, cut-off and keys as adding them
    // singly, so one bar is filled each way and the two are compared.
    void manyFiltersAtOnceLayOutAsOneByOne()
    {
        BWScopeBar one(nullptr);
        fill(one, 600);
        BWScopeBar many(nullptr);
        many.resize(600, 23);
        many.setCaption(QStringLiteral("Scope:"));
        many.addScope(QStringLiteral("Projects"), QStringLiteral("INTERNAL PROJECTS"));
        many.addScope(QStringLiteral("Contexts"), QStringLiteral("INTERNAL CONTEXTS"));
        // The first filter is added singly so that the bulk call has to continue after an existing
        // one.
        many.addFilter(filterNames.first(), QStringLiteral("uid-0"));
        QStringList keys;
        for (int i = 1; i < filterNames.size(); ++i)
            keys << QStringLiteral("uid-%1").arg(i);
        // A label without a key is left out.
        many.addFilters(filterNames.mid(1) << QStringLiteral("Stray"), keys);
        QCOMPARE(many.filterRects(), one.filterRects());
        QCOMPARE(many.lastVisibleFilter(), one.lastVisibleFilter());
        // Seven keys meet eight labels in the call above. The pairs have to stay aligned behind
        // the existing filter, which puts uid-7 at index 7.
        QCOMPARE(many.indexOfFilterKey(QStringLiteral("uid-7")), 7);
        many.setSelectedFilterSegment(7);
        QCOMPARE(many.selectedFilterKey(), QStringLiteral("uid-7"));
    }

    void overflowMenuListsTheHiddenFilters()
    {
        BWScopeBar bar(nullptr);
        fill(bar, 480);
        // Selects a filter that will be hidden, so that the menu has an entry to show as checked.
        bar.setSelectedFilterSegment(int(filterNames.size()) - 1);
        TestEnvironment::grab(&bar, QStringLiteral("scopebar-overflow"));
        const int last = bar.lastVisibleFilter();
        // At least two filters are visible and two hidden. The test clicks the first menu entry
        // and expects the check on the last one, so these have to be different entries.
        QVERIFY(last >= 1 && last < filterNames.size() - 2);
        // The rightmost 21 pixels belong to the overflow button. At width 480 a filter is drawn
        // only if it ends before column 459, and the first hidden one reaches that column or
        // passes it.
        QVERIFY(bar.filterRects().at(last).right() < bar.width() - 21);
        QVERIFY(bar.filterRects().at(last + 1).right() >= bar.width() - 21);

        SignalLog log(&bar);
        QStringList listed;
        QList<bool> checked;
        QImage whileOpen;
        const int chosen = last + 1;
        // Set up before the press, because the menu opens and is answered while the press is being
        // handled.
        auto answered = DialogDriver::answerNextPopup([&](QWidget *w) {
            auto *menu = qobject_cast<QMenu *>(w);
            if (!menu)
                return;
            // The pressed look exists only while the menu is open, so the picture has to be taken
            // in here.
            whileOpen = TestEnvironment::grab(&bar, QStringLiteral("scopebar-overflow-pressed"));
            for (QAction *a : menu->actions()) {
                listed << a->text();
                checked << a->isChecked();
            }
            // The first entry is the first hidden filter, which is index last + 1 in the bar and
            // not index 0.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(0)).center());
        });
        press(&bar, bar.overflowButtonRect().center());
        QVERIFY(*answered);
        QCOMPARE(listed, filterNames.mid(last + 1));
        // With last = 3 the menu lists filters 4 to 7, only the fourth entry is checked, and the
        // click selects filter 4.
        QList<bool> expectedChecks(listed.size(), false);
        expectedChecks.last() = true;
        QCOMPARE(checked, expectedChecks);
        QCOMPARE(bar.selectedFilterSegment(), chosen);
        QCOMPARE(log.names, QStringList({ "filter" }));

        // While the menu was up the chevrons were blue.
        const QPoint o = bar.overflowButtonRect().topLeft();
        const QColor pressed = whileOpen.pixelColor(o.x() + 8, o.y() + 10);
        // Compares the channels instead of one exact colour, since smoothed edges mix the chevron
        // with the background.
        QVERIFY2(pressed.blue() > pressed.red() + 60, qPrintable(pressed.name()));
        const QImage after = TestEnvironment::grab(&bar, QStringLiteral("scopebar-overflow-chosen"));
        const QColor normal = after.pixelColor(o.x() + 8, o.y() + 10);
        QVERIFY2(qGray(normal.rgb()) < 120 && normal.blue() < normal.red() + 40, qPrintable(normal.name()));
    }

    void widthDecidesWhatIsHidden()
    {
        BWScopeBar bar(nullptr);
        fill(bar, 2000);
        QImage image = TestEnvironment::grab(&bar, QStringLiteral("scopebar-wide"));
        QCOMPARE(bar.lastVisibleFilter(), int(filterNames.size()) - 1);
        const QPoint o = bar.overflowButtonRect().topLeft();
        // The same spot is dark in the overflow test when chevrons are drawn, so a bright pixel
        // here means the button is not painted.
        QVERIFY(qGray(image.pixel(o.x() + 8, o.y() + 10)) > 200); // no chevrons

        // Too narrow for any filter: none drawn, the menu lists them all.
        bar.resize(200, 23);
        image = TestEnvironment::grab(&bar, QStringLiteral("scopebar-narrow"));
        QCOMPARE(bar.lastVisibleFilter(), -1);
        QStringList listed;
        auto answered = DialogDriver::answerNextPopup([&](QWidget *w) {
            // Reads the actions through QWidget, which is enough for listing them and needs no
            // cast to a menu.
            for (QAction *a : w->actions())
                listed << a->text();
            // Closes the menu without choosing, which is why the selection is still -1 afterwards.
            w->close();
        });
        press(&bar, bar.overflowButtonRect().center());
        QVERIFY(*answered);
        QCOMPARE(listed, filterNames);
        QCOMPARE(bar.selectedFilterSegment(), -1);

        // Wider again: the filters come back at the next paint.
        bar.resize(2000, 23);
        TestEnvironment::grab(&bar, QStringLiteral("scopebar-wide-again"));
        QCOMPARE(bar.lastVisibleFilter(), int(filterNames.size()) - 1);
    }

    void hiddenFilterCannotBeHit()
    {
        BWScopeBar bar(nullptr);
        fill(bar, 2000);
        // Cut the bar so that "Quarterly report" starts before the chevrons
        // but does not fit.
        const QRect report = bar.filterRects().at(4);
        // Leaves the label 9 columns before the 21 reserved ones. With left = 400 the bar is 430
        // wide and the limit is 409, which the text clearly passes.
        bar.resize(report.left() + 30, 23);
        TestEnvironment::grab(&bar, QStringLiteral("scopebar-cut"));
        QCOMPARE(bar.lastVisibleFilter(), 3);
        SignalLog log(&bar);
        // Three columns into the label is still left of the overflow button, so the click lands
        // where the hidden filter would be and must find nothing.
        click(&bar, QPoint(report.left() + 3, 12));
        QCOMPARE(bar.selectedFilterSegment(), -1);
        QCOMPARE(log.names, QStringList());
    }

    void labelLooks()
    {
        BWScopeBar bar(nullptr);
        fill(bar, 900);
        const QRect projects = bar.scopeRects().at(0);
        const QRect garden = bar.filterRects().at(3);
        const QRect tax = bar.filterRects().at(6);
        // Shared by the selected and the hovered label, while a pressed one is darker.
        const QColor pill(153, 153, 153);

        QImage image = TestEnvironment::grab(&bar, QStringLiteral("scopebar"));
        // Background gradient near the top, the selected scope's pill, the
        // white pill one pixel below it, and a plain filter without a pill.
        QCOMPARE_PIXEL(image, 4, 2, QColor(244, 248, 251), 3);
        QCOMPARE_PIXEL(image, pillPoint(projects).x(), pillPoint(projects).y(), pill, 2);
        QCOMPARE_PIXEL(image, projects.center().x(), projects.bottom(), QColor(Qt::white), 2);
        QVERIFY(qGray(image.pixel(pillPoint(garden))) > 215);
        // The caption in its grey.
        int best = 1000;
        for (int x = bar.captionRect().left(); x <= bar.captionRect().right(); ++x)
            for (int y = 4; y < 18; ++y) {
                const QColor c = image.pixelColor(x, y);
                // Smoothed text reaches its full colour in a few pixels only, so the scan keeps
                // the smallest distance found. The start value of 1000 is larger than three
                // channels can add up to.
                best = qMin(best, qAbs(c.red() - 133) + qAbs(c.green() - 129) + qAbs(c.blue() - 127));
            }
        QVERIFY2(best < 20, qPrintable(QString::number(best)));
        // The separator is a dark line at mid height.
        const int sx = int(bar.separatorX());
        // The separator can fall on the border of two columns, so the darker of the two neighbours
        // is taken.
        QVERIFY(qMin(qGray(image.pixel(sx - 1, 12)), qGray(image.pixel(sx, 12))) < 200);

        // Hover shows a pill; leaving the bar takes it away.
        sendMouse(&bar, QEvent::MouseMove, garden.center());
        image = TestEnvironment::grab(&bar, QStringLiteral("scopebar-hover"));
        QCOMPARE_PIXEL(image, pillPoint(garden).x(), pillPoint(garden).y(), pill, 2);
        // Sent by hand, so the test does not depend on where the real pointer is.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&bar, &leave);
        image = TestEnvironment::grab(&bar, QStringLiteral("scopebar-left"));
        QVERIFY(qGray(image.pixel(pillPoint(garden))) > 215);

        // A press leaves the darker pressed pill until the pointer moves; leaving keeps it.
        click(&bar, tax.center());
        QApplication::sendEvent(&bar, &leave);
        image = TestEnvironment::grab(&bar, QStringLiteral("scopebar-pressed"));
        QCOMPARE_PIXEL(image, pillPoint(tax).x(), pillPoint(tax).y(), QColor(112, 112, 112), 2);
        sendMouse(&bar, QEvent::MouseMove, QPoint(2, 2));
        image = TestEnvironment::grab(&bar, QStringLiteral("scopebar-moved-away"));
        // The click also selected this filter, so moving away brings back the normal selected pill
        // and not the bare background.
        QCOMPARE_PIXEL(image, pillPoint(tax).x(), pillPoint(tax).y(), pill, 2);
    }
};

TESSALY_TEST_MAIN(TestBWScopeBar)
#include "tst_bwscopebar.moc"
