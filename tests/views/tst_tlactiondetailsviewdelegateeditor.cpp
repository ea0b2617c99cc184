/*
 * Checks the editor that TLActionDetailsViewDelegate builds for an item row: its widgets, their
 * contents and places, and how the pickers and signals are tied to it. A test opens the editor
 * through ItemEditorFixture, then reads the widgets by object name or sends a picker signal and
 * watches the result. The pickers belong to the delegate and are shared by its editors, apart from
 * the context picker, which comes with the token field. The database, the fixture and an active
 * window are made anew for each row, because several tests depend on focus. The last test puts the
 * delegate in a real tree view and judges the picture.
 */
#include "BWActionBarButton.h"
#include "BWHelper.h"
#include "BWTokenizedLineEdit.h"
#include "ItemEditorFixture.h"
#include "PickerTestSupport.h"
#include "TLCalendarInspector.h"
#include "TLContextInspector.h"
#include "TLProtectionLevelInspector.h"
#include "TLRepeatInspector.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTreeView>

using ItemFixture::at;

namespace {

// 43 characters repeated 60 times give 2,580 without a line break, so the height of the comment
// box comes from wrapping alone. It is long enough to reach the lowest place the box may end.
const QString kLongComment = QStringLiteral("A long comment that wraps over many lines. ").repeated(60);

// Item "i" carries every field the editor shows; "bare" carries none.
bool buildFixture()
{
    // Items "i" and "one" have progress 0 and 1, the two sides of the limit from which progress is
    // shown. Item "one" also has no level or dates, so it shows what the editor displays for
    // missing values.
    return ItemFixture::project(QStringLiteral("P"), QStringLiteral("Project"))
        && ItemFixture::context(QStringLiteral("K1"), QStringLiteral("Alpha"))
        && ItemFixture::context(QStringLiteral("K2"), QStringLiteral("Beta"))
        && ItemFixture::item(QStringLiteral("i"),
                             { { "tlprojects_uid", "P" }, { "name", "Call the plumber" },
                               { "comment", "Ask about the boiler" }, { "review_dt", at(3, 5, 9, 30) },
                               { "start_dt", at(3, 1, 8) }, { "end_dt", at(3, 9, 17) }, { "duration", "1:2:30" },
                               { "repeat", "d01" }, { "protectionlevel", 3 }, { "location", "Kitchen" },
                               { "progresspercent", 0 } })
        && ItemFixture::item(QStringLiteral("one"),
                             { { "tlprojects_uid", "P" }, { "name", "one" }, { "progresspercent", 1 } })
        && ItemFixture::item(QStringLiteral("long"),
                             { { "tlprojects_uid", "P" }, { "name", "long" }, { "comment", kLongComment } })
        && ItemFixture::item(QStringLiteral("bare"), { { "tlprojects_uid", "P" }, { "name", "bare" } })
        && ItemFixture::link(QStringLiteral("i"), QStringLiteral("K1"), QString(""))
        && ItemFixture::link(QStringLiteral("i"), QStringLiteral("K2"), QStringLiteral("R"));
}

// Lists direct children in the order they were created. Children that are not widgets are skipped,
// and the inner parts of a text edit do not appear because they are not direct children of the
// frame.
QStringList widgetChildNames(const QWidget *frame)
{
    QStringList names;
    for (const QObject *child : frame->children()) {
        if (child->isWidgetType())
            names << child->objectName();
    }
    return names;
}

// Takes a different colour group for each role, so a palette that was set for the active state
// alone does not pass. The disabled text must be black, not the grey a style may choose.
bool isTransparent(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Window).alpha() == 0
        && palette.color(QPalette::Inactive, QPalette::Base).alpha() == 0
        && palette.color(QPalette::Disabled, QPalette::Text) == QColor(Qt::black);
}

} // namespace

// Tests of the open editor itself. Each one runs once for each backend in the global table.
class TestTLActionDetailsViewDelegateEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { PickerTestSupport::useBuiltQmlFolder(); }
    // Each row gets a fixture of its own, so no picker or focus is carried over. The database must
    // be filled first, since the fixture works on its items.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(buildFixture());
        m_fixture = std::make_unique<ItemEditorFixture>();
        // Qt gives keyboard focus only inside an active window. Without this check the focus tests
        // would fail later, with a less clear reason.
        QVERIFY(m_fixture->windowActive());
    }
    // Destroys the editor and its model before the next init() opens another database.
    void cleanup() { m_fixture.reset(); }

    // Opens the editor without filling it and checks what its creation alone produces: names,
    // order, look, targets and first geometry.
    void buildsNamedFieldsInOrder()
    {
        ItemEditorFixture &f = *m_fixture;
        QWidget *frame = f.open(QStringLiteral("i"), 600, false);
        QCOMPARE(frame->objectName(), QStringLiteral("editorframe"));
        QVERIFY(qobject_cast<QFrame *>(frame));
        QCOMPARE(qobject_cast<QFrame *>(frame)->frameShape(), QFrame::NoFrame);
        QVERIFY(isTransparent(frame->palette()));
        QCOMPARE(frame->geometry(), QRect(0, 0, 600, 280));
        QCOMPARE(f.delegate().editedIndex(), f.indexOf(QStringLiteral("i")));

        // The order of creation is also Qt's default tab order, so moving a widget in this list
        // can change where the Tab key leads.
        QCOMPARE(widgetChildNames(frame),
                 QStringList({ "titleLineEdit", "contextLineEdit", "commentTextEdit", "dateLineEdit", "dateLineEdit2",
                               "dateLineEdit3", "dateLineCalendarButton", "dateLineClearButton", "durationLineEdit",
                               "durationLineClearButton", "repeatEdit", "repeatPopUpButton", "repeatHRLabel",
                               "protectionLevelEdit", "protectionLevelPopUpButton", "protectionLevelHRLabel",
                               "locationLineEdit", "progressLineEdit" }));

        // Placeholders, fonts and who is shown.
        const struct
        {
            const char *name;
            const char *placeholder;
            int points;
            int weight;
        } shown[] = { { "titleLineEdit", "Title", 9, QFont::Bold },
                      { "contextLineEdit", "Contexts", 8, QFont::Normal },
                      { "dateLineEdit", "Next Review Date", 7, QFont::Normal },
                      { "durationLineEdit", "Duration (h)", 7, QFont::Normal },
                      { "locationLineEdit", "Location", 7, QFont::Normal },
                      { "progressLineEdit", "% Completed", 7, QFont::Normal } };
        // The null check comes first and gives the field's name, so a renamed widget fails with a
        // message instead of crashing on the next line.
        for (const auto &s : shown) {
            QLineEdit *edit = f.field(QLatin1String(s.name));
            QVERIFY2(edit, s.name);
            QCOMPARE(edit->placeholderText(), QLatin1String(s.placeholder));
            QCOMPARE(edit->font().family(), QStringLiteral("Arial"));
            QCOMPARE(edit->font().pointSize(), s.points);
            QCOMPARE(int(edit->font().weight()), s.weight);
            // isVisible() is true only when all parents are shown too, so this also proves that
            // the host window is open.
            QVERIFY2(!edit->hasFrame() && edit->isVisible(), s.name);
            QVERIFY2(!edit->styleSheet().isEmpty(), s.name);
        }
        QVERIFY(isTransparent(f.field(QStringLiteral("titleLineEdit"))->palette()));
        QCOMPARE(f.contexts()->contentsMargins(), QMargins(1, 0, 0, 0));
        // These fields hold values for the pickers and labels and are never shown. They are still
        // empty although "i" has dates, a repeat and a level, because this editor was opened with
        // false; fillsFieldsFromItem() finds them filled.
        for (const char *hidden : { "dateLineEdit2", "dateLineEdit3", "repeatEdit", "protectionLevelEdit" }) {
            QVERIFY2(f.field(QLatin1String(hidden))->isHidden(), hidden);
            QVERIFY2(f.field(QLatin1String(hidden))->text().isEmpty(), hidden);
        }
        // Otherwise Tab would type a tab character into the comment and never leave it.
        QVERIFY(f.comment()->tabChangesFocus());
        QCOMPARE(f.comment()->font().pointSize(), 8);
        for (const char *name : { "repeatHRLabel", "protectionLevelHRLabel" }) {
            // The labels get their text together with the data, so they are empty at this point.
            QCOMPARE(f.label(QLatin1String(name))->text(), QString());
            QCOMPARE(f.label(QLatin1String(name))->styleSheet(), QStringLiteral("color: black;"));
            QCOMPARE(f.label(QLatin1String(name))->font().pointSize(), 7);
        }

        // Buttons and their targets.
        QCOMPARE(f.button(QStringLiteral("dateLineCalendarButton"))->type(), 2);
        // A picker button points to the picker of the delegate, a clear button to the field it
        // empties. A wrong target would open or clear something that belongs to another field.
        QCOMPARE(f.button(QStringLiteral("dateLineCalendarButton"))->picker(), f.delegate().calendarPicker());
        QCOMPARE(f.button(QStringLiteral("dateLineClearButton"))->lineEdit(), f.field(QStringLiteral("dateLineEdit")));
        QCOMPARE(f.button(QStringLiteral("durationLineClearButton"))->lineEdit(),
                 f.field(QStringLiteral("durationLineEdit")));
        QCOMPARE(f.button(QStringLiteral("repeatPopUpButton"))->type(), 3);
        QCOMPARE(f.button(QStringLiteral("repeatPopUpButton"))->picker(), f.delegate().repeatPicker());
        QCOMPARE(f.button(QStringLiteral("protectionLevelPopUpButton"))->picker(),
                 f.delegate().protectionLevelPicker());
        QVERIFY(!f.button(QStringLiteral("protectionLevelPopUpButton"))->pixmap().isNull());
        QCOMPARE(f.delegate().calendarPicker()->ownerWidget(), &f.host());

        // The editor is made where the view's layout will put it.
        const int k = 35 + ItemEditorFixture::commentBoxHeight(QStringLiteral("Ask about the boiler"), 600);
        // The box begins at 37, so its height is its lower edge minus 37. With a box height of 30,
        // k is 65 and the comment is 28 high. The height follows the item's stored comment, as the
        // field has not been filled yet.
        QCOMPARE(f.comment()->geometry(), QRect(39, 37, 411, k - 37));
        // Keeps the geometry by object name, then lets the delegate place everything and compares.
        // Any difference would be seen as a jump when the editor opens. A name missing from the
        // table yields an empty rectangle and fails.
        QHash<QString, QRect> made;
        for (QWidget *child : frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            made.insert(child->objectName(), child->geometry());
        f.delegate().updateEditorGeometry(frame, f.option(), f.indexOf(QStringLiteral("i")));
        for (QWidget *child : frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            QCOMPARE(child->geometry(), made.value(child->objectName()));

        // Focus arrives through the event loop, so the check has to wait for it.
        QTRY_VERIFY(f.field(QStringLiteral("titleLineEdit"))->hasFocus());
    }

    // Opens the editor with its data and compares each widget with the item. Visible fields show a
    // readable form, hidden ones the stored form.
    void fillsFieldsFromItem()
    {
        ItemEditorFixture &f = *m_fixture;
        f.open(QStringLiteral("i"));
        QCOMPARE(f.field(QStringLiteral("titleLineEdit"))->text(), QStringLiteral("Call the plumber"));
        QCOMPARE(f.contexts()->tokenList(), f.model().getContextTokenListForUID(QStringLiteral("i")));
        QCOMPARE(f.contexts()->tokenList().size(), 2);
        QCOMPARE(f.comment()->toPlainText(), QStringLiteral("Ask about the boiler"));
        QCOMPARE(f.field(QStringLiteral("dateLineEdit"))->text(), BWHelper::storedToDisplayString(at(3, 5, 9, 30)));
        // The line above compares the field with the helper that may have produced it. This
        // literal start also catches a wrong format in the helper itself.
        QVERIFY(f.field(QStringLiteral("dateLineEdit"))->text().startsWith(QStringLiteral("3/5/24 9:30")));
        QCOMPARE(f.field(QStringLiteral("dateLineEdit2"))->text(), at(3, 1, 8));
        QCOMPARE(f.field(QStringLiteral("dateLineEdit3"))->text(), at(3, 9, 17));
        // The stored "1:2:30" means 1 day, 2 hours and 30 minutes; hours are padded to two digits.
        QCOMPARE(f.field(QStringLiteral("durationLineEdit"))->text(), QStringLiteral("1d 02:30h"));
        QCOMPARE(f.field(QStringLiteral("repeatEdit"))->text(), QStringLiteral("d01"));
        // The summary is made from three values, the start, the repeat string and the due date, so
        // a change to one of them needs a new text.
        QCOMPARE(f.label(QStringLiteral("repeatHRLabel"))->text(),
                 BWHelper::scheduleSummaryText(at(3, 1, 8), QStringLiteral("d01"), at(3, 9, 17)));
        QVERIFY(!f.label(QStringLiteral("repeatHRLabel"))->text().isEmpty());
        QCOMPARE(f.field(QStringLiteral("protectionLevelEdit"))->text(), QStringLiteral("3"));
        QCOMPARE(f.label(QStringLiteral("protectionLevelHRLabel"))->text(), QStringLiteral("L3: Confidential"));
        QCOMPARE(f.field(QStringLiteral("locationLineEdit"))->text(), QStringLiteral("Kitchen"));
        // Progress 0 is shown as an empty field, which lets the placeholder appear.
        QCOMPARE(f.field(QStringLiteral("progressLineEdit"))->text(), QString());
        // The pickers are preset for this row.
        const QModelIndex index = f.indexOf(QStringLiteral("i"));
        // For the pickers only the row is compared, for the delegate the whole index.
        QCOMPARE(f.delegate().calendarPicker()->editedIndex().row(), index.row());
        QCOMPARE(f.delegate().repeatPicker()->editedIndex().row(), index.row());
        QCOMPARE(f.delegate().protectionLevelPicker()->editedIndex().row(), index.row());
        QCOMPARE(f.delegate().editedIndex(), index);
    }

    // The value 1 is the lowest one shown as a number. The item has no level and no review date,
    // which read as level 0 and as an empty field.
    void showsProgressFromOne()
    {
        ItemEditorFixture &f = *m_fixture;
        f.open(QStringLiteral("one"));
        QCOMPARE(f.field(QStringLiteral("progressLineEdit"))->text(), QStringLiteral("1"));
        QCOMPARE(f.label(QStringLiteral("protectionLevelHRLabel"))->text(), QStringLiteral("L0: Unclassified"));
        QCOMPARE(f.field(QStringLiteral("dateLineEdit"))->text(), QString());
    }

    void placesFieldsBelowComment_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("bottom");
        // An empty comment still gets a box of about two lines. The check on the next line keeps a
        // font with odd measures from making the expected numbers below meaningless.
        const int twoLines = ItemEditorFixture::commentBoxHeight(QString(), 600);
        QVERIFY(twoLines > 20 && twoLines < 40);
        QTest::newRow("empty comment") << QStringLiteral("bare") << 35 + twoLines;
        // A long comment stops at 260. The row of fields then starts at 261 and is 16 high, ending
        // at 277, inside the frame of 280.
        QTest::newRow("long comment") << QStringLiteral("long") << 260;
    }
    // Everything under the comment is placed relative to "bottom", the lower edge of the comment
    // box. With a bottom of 65 the date field starts at 66.
    void placesFieldsBelowComment()
    {
        QFETCH(QString, uid);
        QFETCH(int, bottom);
        ItemEditorFixture &f = *m_fixture;
        QWidget *frame = f.open(uid, 600);
        const QString name = QStringLiteral("editor-%1").arg(uid);
        TestEnvironment::grab(frame, name);
        QCOMPARE(frame->geometry(), QRect(0, 0, 600, 280));
        QCOMPARE(f.field(QStringLiteral("titleLineEdit"))->geometry(), QRect(39, 5, 411, 15));
        QCOMPARE(f.contexts()->geometry(), QRect(38, 22, 411, 13));
        QCOMPARE(f.comment()->geometry(), QRect(39, 37, 411, bottom - 37));
        QCOMPARE(f.field(QStringLiteral("dateLineEdit"))->geometry(), QRect(55, bottom + 1, 125, 16));
        // The two buttons lie on top of the date field: it covers 55 to 180, they cover 151 to 165
        // and 165 to 179. The clear button of the duration lies inside its field in the same way.
        QCOMPARE(f.button(QStringLiteral("dateLineCalendarButton"))->geometry(), QRect(151, bottom + 1, 14, 15));
        QCOMPARE(f.button(QStringLiteral("dateLineClearButton"))->geometry(), QRect(165, bottom + 1, 14, 15));
        QCOMPARE(f.field(QStringLiteral("durationLineEdit"))->geometry(), QRect(185, bottom + 1, 69, 16));
        QCOMPARE(f.button(QStringLiteral("durationLineClearButton"))->geometry(), QRect(239, bottom + 1, 14, 15));
        QCOMPARE(f.button(QStringLiteral("repeatPopUpButton"))->geometry(), QRect(259, bottom + 1, 20, 16));
        QCOMPARE(f.label(QStringLiteral("repeatHRLabel"))->geometry(), QRect(282, bottom + 2, 161, 14));
        QCOMPARE(f.button(QStringLiteral("protectionLevelPopUpButton"))->geometry(), QRect(449, bottom + 1, 18, 16));
        QCOMPARE(f.label(QStringLiteral("protectionLevelHRLabel"))->geometry(), QRect(469, bottom + 2, 154, 14));
        // Location and progress stand beside the comment, one right under the other (36 + 13 =
        // 49), and do not move with its height.
        QCOMPARE(f.field(QStringLiteral("locationLineEdit"))->geometry(), QRect(468, 36, 126, 13));
        QCOMPARE(f.field(QStringLiteral("progressLineEdit"))->geometry(), QRect(468, 49, 126, 13));
        // The first placement gave the title the focus; a later one (a save
        // while the editor stays open, a scroll) leaves the user's field.
        QLineEdit *title = f.field(QStringLiteral("titleLineEdit"));
        QTRY_VERIFY(title->hasFocus());
        f.comment()->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(f.comment()->hasFocus());
        // Clears the selection, so that a second placement which selected the title again would be
        // caught by the check on selectedText().
        title->deselect();
        f.delegate().updateEditorGeometry(frame, f.option(600), f.indexOf(uid));
        QCOMPARE(title->selectedText(), QString());
        QVERIFY(f.comment()->hasFocus());
    }

    // At 600 the title is 411 wide, 189 less than the row. The same sum for 150 would give -39, so
    // the widths must stop at 0. The comment keeps a height and the date field still lies below
    // it.
    void narrowRowKeepsSizesAboveZero()
    {
        ItemEditorFixture &f = *m_fixture;
        f.open(QStringLiteral("i"), 150);
        QCOMPARE(f.field(QStringLiteral("titleLineEdit"))->width(), 0);
        QCOMPARE(f.label(QStringLiteral("repeatHRLabel"))->width(), 0);
        QVERIFY(f.comment()->height() > 0);
        QVERIFY(f.field(QStringLiteral("dateLineEdit"))->y() > f.comment()->geometry().bottom());
    }

    // Lists the fields a user can press in. The hidden ones are left out because they receive no
    // mouse presses.
    void pressInFieldClosesPickers_data()
    {
        QTest::addColumn<QString>("field");
        for (const char *name : { "titleLineEdit", "contextLineEdit", "commentTextEdit", "dateLineEdit",
                                  "durationLineEdit", "locationLineEdit", "progressLineEdit" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void pressInFieldClosesPickers()
    {
        QFETCH(QString, field);
        ItemEditorFixture &f = *m_fixture;
        QWidget *frame = f.open(QStringLiteral("i"));
        // Three pickers belong to the delegate and the fourth to the token field, and a press has
        // to close them all.
        TLPickerPopOver *pickers[] = { f.delegate().calendarPicker(), f.delegate().repeatPicker(),
                                       f.delegate().protectionLevelPicker(), f.contexts()->contextPicker() };
        for (TLPickerPopOver *picker : pickers)
            picker->show();
        QWidget *target = frame->findChild<QWidget *>(field);
        // A text edit receives mouse events on its viewport, so a press sent to the edit itself
        // would not take the path of a real one.
        if (auto *comment = qobject_cast<QTextEdit *>(target))
            target = comment->viewport();
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        // Checked before the release, because the press alone must close the pickers.
        for (TLPickerPopOver *picker : pickers)
            QVERIFY2(!picker->isVisible(), picker->metaObject()->className());
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    }

    // The counterpart of pressInFieldClosesPickers(): a press on a label is no start of editing
    // and closes nothing.
    void pressOnLabelLeavesPickersOpen()
    {
        ItemEditorFixture &f = *m_fixture;
        f.open(QStringLiteral("i"));
        f.delegate().calendarPicker()->show();
        QLabel *label = f.label(QStringLiteral("repeatHRLabel"));
        // Makes sure the delegate really sees this press. Without the filter the test would pass
        // simply because the event never reached it.
        label->installEventFilter(&f.delegate());
        QTest::mousePress(label, Qt::LeftButton);
        QVERIFY(f.delegate().calendarPicker()->isVisible());
        f.delegate().closeAllPickers();
        QVERIFY(!f.delegate().calendarPicker()->isVisible());
    }

    // Sends the pickers' signals and reads the fields. Item "bare" has no values of its own, so
    // whatever appears must come from the pickers.
    void pickingFillsItsField()
    {
        ItemEditorFixture &f = *m_fixture;
        f.open(QStringLiteral("bare"));
        TLCalendarInspector *calendar = f.delegate().calendarPicker();
        calendar->dateSelected(at(4, 2, 10));
        QCOMPARE(f.field(QStringLiteral("dateLineEdit"))->text(), BWHelper::storedToDisplayString(at(4, 2, 10)));
        // Start and due dates come before the repeat string because the summary below is made from
        // all three. It has to use the dates just picked, as the item has none stored.
        calendar->startDateSelected(at(4, 1, 9));
        calendar->dueDateSelected(at(4, 3, 18));
        QCOMPARE(f.field(QStringLiteral("dateLineEdit2"))->text(), at(4, 1, 9));
        QCOMPARE(f.field(QStringLiteral("dateLineEdit3"))->text(), at(4, 3, 18));
        f.delegate().repeatPicker()->repeatStringUpdated(QStringLiteral("w01x0100010"));
        QCOMPARE(f.field(QStringLiteral("repeatEdit"))->text(), QStringLiteral("w01x0100010"));
        QCOMPARE(f.label(QStringLiteral("repeatHRLabel"))->text(),
                 BWHelper::scheduleSummaryText(at(4, 1, 9), QStringLiteral("w01x0100010"), at(4, 3, 18)));
        f.delegate().protectionLevelPicker()->protectionLevelSelected(4);
        QCOMPARE(f.field(QStringLiteral("protectionLevelEdit"))->text(), QStringLiteral("4"));
        QCOMPARE(f.label(QStringLiteral("protectionLevelHRLabel"))->text(), QStringLiteral("L4: Secret"));
    }

    // Each change to a hidden field asks once for the labels to be worked out again. The text "x"
    // is no valid value, which shows that the request follows the change and not its meaning.
    void hiddenFieldChangeRequestsLabels()
    {
        ItemEditorFixture &f = *m_fixture;
        f.open(QStringLiteral("i"));
        QSignalSpy requests(&f.delegate(), &TLActionDetailsViewDelegate::updateCalculationsRequested);
        for (const char *name : { "dateLineEdit2", "dateLineEdit3", "repeatEdit", "protectionLevelEdit" })
            f.field(QLatin1String(name))->setText(QStringLiteral("x"));
        QCOMPARE(requests.count(), 4);
        // The count stays at four, as no label depends on the location.
        f.field(QStringLiteral("locationLineEdit"))->setText(QStringLiteral("elsewhere"));
        QCOMPARE(requests.count(), 4);
    }

    // The pickers outlive an editor, so they have to be hidden and released when the editor they
    // serve is destroyed, but only by that editor.
    void closedEditorReleasesPickers()
    {
        ItemEditorFixture &f = *m_fixture;
        QPointer<QWidget> first = f.open(QStringLiteral("i"));
        TLCalendarInspector *calendar = f.delegate().calendarPicker();
        const QList<QWidget *> pickers{ calendar, f.delegate().repeatPicker(), f.delegate().protectionLevelPicker() };
        for (QWidget *picker : pickers)
            picker->show();
        delete first;
        for (QWidget *picker : pickers)
            QVERIFY2(!picker->isVisible(), picker->metaObject()->className());

        // An older editor closing after a newer one opened leaves the pickers
        // with the newer one.
        QPointer<QWidget> older = f.open(QStringLiteral("i"));
        // Opening the second editor hands the pickers over to it while the first still exists.
        // Deleting the older one must then neither hide the calendar nor cut its tie to the newer
        // editor, which the picked date proves.
        QWidget *newer = f.open(QStringLiteral("bare"));
        calendar->show();
        delete older;
        QVERIFY(calendar->isVisible());
        calendar->dateSelected(at(4, 2, 10));
        QCOMPARE(newer->findChild<QLineEdit *>(QStringLiteral("dateLineEdit"))->text(),
                 BWHelper::storedToDisplayString(at(4, 2, 10)));
        f.delegate().closeAllPickers();
    }

    // commitAndCloseEditor() takes the widget from the signal's sender, so it has to be reached
    // through a connection. A direct call would have no sender to name.
    void commitAndCloseEditorNamesSender()
    {
        ItemEditorFixture &f = *m_fixture;
        QWidget *frame = f.open(QStringLiteral("i"));
        QSignalSpy commits(&f.delegate(), &QAbstractItemDelegate::commitData);
        QSignalSpy closes(&f.delegate(), &QAbstractItemDelegate::closeEditor);
        f.delegate().calendarPicker()->show();
        QLineEdit *title = f.field(QStringLiteral("titleLineEdit"));
        connect(title, &QLineEdit::returnPressed, &f.delegate(), &TLActionDetailsViewDelegate::commitAndCloseEditor);
        Q_EMIT title->returnPressed();
        QVERIFY(!f.delegate().calendarPicker()->isVisible());
        QCOMPARE(commits.count(), 1);
        // The widget handed on is the title field, not the editor frame around it.
        QCOMPARE(commits.at(0).at(0).value<QWidget *>(), static_cast<QWidget *>(title));
        QCOMPARE(closes.count(), 1);
        // NoHint tells the view to close the editor without opening one for the next or previous
        // item.
        QCOMPARE(closes.at(0).at(1).value<QAbstractItemDelegate::EndEditHint>(), QAbstractItemDelegate::NoHint);
        Q_UNUSED(frame)
    }

    // The delegate passes on what the token field reports: opening its picker becomes a request to
    // save, and a changed count goes through with the same context uid.
    void contextPickerAsksForSave()
    {
        ItemEditorFixture &f = *m_fixture;
        f.open(QStringLiteral("i"));
        QSignalSpy saves(&f.delegate(), &TLActionDetailsViewDelegate::updateSaveStateRequested);
        QSignalSpy counts(&f.delegate(), &TLActionDetailsViewDelegate::itemCountForContextUIDChanged);
        Q_EMIT f.contexts()->pickerTriggered(f.contexts()->contextPicker());
        QCOMPARE(saves.count(), 1);
        Q_EMIT f.contexts()->itemCountForContextUIDChanged(QStringLiteral("K1"));
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.at(0).at(0).toString(), QStringLiteral("K1"));
    }

    // The editor over its row in an item list, as a person sees it.
    void screenshotsOfOpenEditor_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::newRow("short comment") << QStringLiteral("i");
        QTest::newRow("long comment") << QStringLiteral("long");
    }
    void screenshotsOfOpenEditor()
    {
        QFETCH(QString, uid);
        ItemEditorFixture &f = *m_fixture;
        // The view does not take ownership of the delegate or the model, both of which stay with
        // the fixture.
        QTreeView tree;
        tree.setHeaderHidden(true);
        tree.setItemDelegate(&f.delegate());
        tree.setModel(&f.model());
        tree.header()->setStretchLastSection(false);
        // Leaves only column 0, which is then stretched over the whole width so that the editor
        // gets the full row.
        for (int column = 1; column < f.model().columnCount(); ++column)
            tree.setColumnHidden(column, true);
        tree.header()->setSectionResizeMode(0, QHeaderView::Stretch);
        tree.resize(620, 360);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // The viewport is narrower than the tree when a frame or a scroll bar takes space, and its
        // width is settled only once the window is shown.
        f.delegate().setWidth(tree.viewport()->width());
        const QModelIndex index = f.model().indexForUID(uid);
        tree.setCurrentIndex(index);
        tree.openPersistentEditor(index);
        // Does the layout now instead of waiting for the event loop, before the editor is looked
        // up.
        tree.doItemsLayout();
        QWidget *frame = tree.indexWidget(index);
        QVERIFY(frame);
        QCOMPARE(frame->objectName(), QStringLiteral("editorframe"));
        // The comment's pale yellow and the black text of the level label,
        // once the editor is laid out from the event loop.
        QImage image;
        QRect comment;
        int paleYellow = 0;
        int dark = 0;
        // Takes a new picture on each call and leaves its measurements in the variables outside,
        // for the saved image and the message. Child positions are relative to the frame, so they
        // are moved by the frame's own place in the viewport.
        const auto shown = [&] {
            image = TestEnvironment::grab(tree.viewport());
            const QPoint origin = frame->geometry().topLeft();
            comment = frame->findChild<QTextEdit *>(QStringLiteral("commentTextEdit"))->geometry().translated(origin);
            paleYellow = WidgetTestSupport::countPixels(image, comment, [](QRgb c) {
                return WidgetTestSupport::colourNear(QColor::fromRgba(c), QColor(255, 255, 235), 4);
            });
            const QRect level = frame->findChild<QLabel *>(QStringLiteral("protectionLevelHRLabel"))->geometry();
            dark = WidgetTestSupport::countPixels(image, level.translated(origin), [](QRgb c) { return qGray(c) < 100; });
            // Text covers part of the background, so a third is enough: a comment of 411 x 30 has
            // 12,330 pixels and needs more than 4,110 pale ones. More than ten dark pixels show
            // that the label has text.
            return paleYellow > comment.width() * comment.height() / 3 && dark > 10;
        };
        // Repeats the check for up to five seconds and stops at the first success.
        const bool asExpected = QTest::qWaitFor(shown, 5000);
        // Saved before the verdict, so the picture is there when the check fails.
        TestEnvironment::saveArtifact(image, QStringLiteral("editor-in-tree-%1").arg(uid));
        QVERIFY2(asExpected, qPrintable(QStringLiteral("%1 pale yellow pixels in the comment (%2 x %3), %4 dark ones "
                                                       "in the level label")
                                            .arg(paleYellow)
                                            .arg(comment.width())
                                            .arg(comment.height())
                                            .arg(dark)));
        // The editor is closed while the view still has the delegate that made it. The delegate is
        // then detached, as it lives on in the fixture after the tree is gone.
        tree.closePersistentEditor(index);
        tree.setItemDelegate(nullptr);
    }

private:
    // Owned by the test: made in init() and destroyed in cleanup(), so it never serves two rows.
    std::unique_ptr<ItemEditorFixture> m_fixture;
};

TESSALY_TEST_MAIN(TestTLActionDetailsViewDelegateEditor)
#include "tst_tlactiondetailsviewdelegateeditor.moc"
