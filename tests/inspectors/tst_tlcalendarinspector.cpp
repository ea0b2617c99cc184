/*
 * Tests the calendar picker from both sides: what it publishes to its QML view when a row's dates
 * are preset, and what it writes into an editor's three line edits when the view calls back. Tests
 * that create a ProbeFolder read a log of what the view saw, in order; the others load the built
 * calendar and work it with mouse clicks or sample its pixels. Dates travel as stored UTC text,
 * while the view is given local wall-clock text, so expected values are computed through BWHelper
 * and follow the zone of the machine.
 */
#include "BWHelper.h"
#include "ImageCompare.h"
#include "PickerTestSupport.h"
#include "TLCalendarInspector.h"
#include "TestEnvironment.h"
#include "TestMain.h"

#include <QLineEdit>
#include <QQuickItem>
#include <QStandardItemModel>

using namespace PickerTestSupport;

namespace {
// Gives the text the view should receive for a stored date: the moment in local time, without a
// zone suffix. At UTC+1 "2025-01-15 08:30:00 +0000" becomes "2025-01-15 09:30:00".
QString localText(const QString &stored)
{
    return BWHelper::dateTimeFromStoredString(stored).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The stored UTC text of a local wall-clock moment.
QString storedOfLocal(const QDate &date, const QTime &time)
{
    // The moment is built as local time first, so the conversion applies the offset valid on that
    // date, daylight saving included.
    return BWHelper::dateTimeToStoredString(QDateTime(date, time, Qt::LocalTime));
}

// Stands in for the editor whose fields the picker fills. The line edits are members, so deleting
// an Editor destroys all three at once, which the test of a closed editor relies on.
struct Editor
{
    QLineEdit review;
    QLineEdit start;
    QLineEdit due;
};
}

class TestTLCalendarInspector : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function. A test that wants the probe creates its ProbeFolder after
    // this and before the picker; as a local declared first, the folder also outlives the picker.
    void init() { useBuiltQmlFolder(); }

    void startsEmpty()
    {
        ProbeFolder folder;
        TLCalendarInspector picker;
        for (const char *name : { "qtSqlDTS1", "qtSqlDTS2", "qtSqlDTS3" }) {
            const QVariant value = contextValue(&picker, QLatin1String(name));
            // The type is checked as well as the text, because an unset QVariant would also
            // convert to an empty string.
            QCOMPARE(value.typeId(), QMetaType::QString);
            QVERIFY(value.toString().isEmpty());
        }
        QCOMPARE(picker.sizeForPopOver(), QSize(400, 255));
        QVERIFY(!picker.editedIndex().isValid());
    }

    // Pins the exact order of a preset: dummies in all three values, the focus flag, the real
    // times, the completion call, and last the selection of the next review date. Passing through
    // "-" makes each value change even when the new date equals the old one.
    void aPresetPublishesDummiesThenLocalTimes()
    {
        ProbeFolder folder;
        TLCalendarInspector picker;
        QStandardItemModel model(2, 3);
        // Empties the log of whatever was recorded while the picker was created, so the comparison
        // below sees the preset alone.
        takeProbeLog(&picker);
        const QString review = QStringLiteral("2025-01-15 08:30:00 +0000");
        // A 19-character text reads as UTC as well.
        const QString start = QStringLiteral("2025-01-10 22:15:00");
        picker.setSelectedDates(model.index(0, 0), review, start, QString());
        const QStringList expected = {
            QStringLiteral("qtSqlDTS1=string:-"),
            QStringLiteral("qtSqlDTS2=string:-"),
            QStringLiteral("qtSqlDTS3=string:-"),
            QStringLiteral("qtWindowGotFocus=number:0"),
            QStringLiteral("qtSqlDTS1=string:") + localText(review),
            QStringLiteral("qtSqlDTS2=string:") + localText(start),
            QStringLiteral("qtSqlDTS3=string:"),
            QStringLiteral("onPresetValuesCompleted"),
            QStringLiteral("selectNextReviewDate"),
        };
        // Taking the log also clears it, so the second comparison further down covers the second
        // preset only.
        QCOMPARE(takeProbeLog(&picker), expected);
        // The local time really differs from the stored UTC text here.
        QVERIFY(localText(review) != review.left(19));
        // The loading state has ended by the time setSelectedDates returns.
        QVERIFY(!picker.isLoading());

        // The same dates again: the view still sees every change.
        picker.setSelectedDates(model.index(0, 0), review, start, QString());
        QStringList again = expected;
        // The row is unchanged, so everything is published again except the closing
        // selectNextReviewDate.
        again.removeLast();
        QCOMPARE(takeProbeLog(&picker), again);
    }

    void textsOfAnotherLengthReachTheViewEmpty()
    {
        ProbeFolder folder;
        TLCalendarInspector picker;
        QStandardItemModel model(1, 1);
        // These texts have 10, 7 and 26 characters, while the accepted forms have 19 or 25. The
        // last one has a single digit too many in its offset.
        picker.setSelectedDates(model.index(0, 0), QStringLiteral("2025-01-15"), QStringLiteral("garbage"),
                                QStringLiteral("2025-01-15 08:30:00 +00000"));
        // The preset first publishes "-" in each value, so an empty text here was really published
        // and is not left over from the start.
        for (const char *name : { "qtSqlDTS1", "qtSqlDTS2", "qtSqlDTS3" })
            QCOMPARE(contextValue(&picker, QLatin1String(name)).toString(), QString());
    }

    // Each row names a way to get the second index and says whether it counts as another row. The
    // column is ignored; the parent, the model and the life of the old row are not.
    void theNextReviewDateIsSelectedOnlyForAnotherRow_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("selects");
        QTest::newRow("same row") << QStringLiteral("same") << false;
        QTest::newRow("same row, other column") << QStringLiteral("column") << false;
        QTest::newRow("other row") << QStringLiteral("row") << true;
        QTest::newRow("same row number under another parent") << QStringLiteral("parent") << true;
        QTest::newRow("same row number in a reloaded model") << QStringLiteral("model") << true;
        QTest::newRow("the row went away") << QStringLiteral("removed") << true;
        QTest::newRow("the model was reset") << QStringLiteral("reset") << true;
    }
    // Presets row 1 first and then the index named by the data row, and checks whether the view is
    // asked to select the next review date again. Completion is expected in every case.
    void theNextReviewDateIsSelectedOnlyForAnotherRow()
    {
        QFETCH(QString, second);
        QFETCH(bool, selects);
        ProbeFolder folder;
        TLCalendarInspector picker;
        QStandardItemModel model;
        for (int r = 0; r < 3; ++r) {
            // Two columns make index(1, 1) valid, and two child rows below make index(1, 0) under
            // item 0 valid.
            QList<QStandardItem *> row = { new QStandardItem(QStringLiteral("item %1").arg(r)), new QStandardItem };
            row.first()->appendRow({ new QStandardItem(QStringLiteral("sub")), new QStandardItem });
            row.first()->appendRow({ new QStandardItem(QStringLiteral("sub")), new QStandardItem });
            model.appendRow(row);
        }
        QStandardItemModel reloaded(3, 2);

        // No row was selected before, so this first preset has to select. Taking its log keeps the
        // entry out of the second check.
        picker.setSelectedDates(model.index(1, 0), QString(), QString(), QString());
        QVERIFY(takeProbeLog(&picker).contains(QStringLiteral("selectNextReviewDate")));

        QModelIndex next;
        if (second == QLatin1String("same"))
            next = model.index(1, 0);
        else if (second == QLatin1String("column"))
            next = model.index(1, 1);
        else if (second == QLatin1String("row"))
            next = model.index(2, 0);
        else if (second == QLatin1String("parent"))
            next = model.index(1, 0, model.index(0, 0));
        else if (second == QLatin1String("model"))
            next = reloaded.index(1, 0);
        else if (second == QLatin1String("removed")) {
            // The former row 2 moves up to position 1. Its index has the same numbers as the old
            // one but means another item, so comparing row and column numbers would wrongly find
            // the same row.
            model.removeRow(1);
            next = model.index(1, 0);
        } else if (second == QLatin1String("reset")) {
            // clear() also drops the dimensions, so rows and columns are set again; without them
            // index(1, 0) would be invalid.
            model.clear();
            model.setRowCount(3);
            model.setColumnCount(1);
            next = model.index(1, 0);
        }
        picker.setSelectedDates(next, QString(), QString(), QString());
        const QStringList log = takeProbeLog(&picker);
        QCOMPARE(log.contains(QStringLiteral("onPresetValuesCompleted")), true);
        QCOMPARE(log.contains(QStringLiteral("selectNextReviewDate")), selects);
    }

    // The three call-backs differ in format: the review date is written as display text, the start
    // and due dates exactly as the stored text they arrive in.
    void callBacksWriteTheirFields()
    {
        ProbeFolder folder;
        TLCalendarInspector picker;
        Editor editor;
        const QString chosen = QStringLiteral("2025-02-03 14:00:00 +0000");

        // Before the editor's fields are known nothing is written anywhere.
        picker.dateSelected(chosen);
        picker.startDateSelected(chosen);
        picker.dueDateSelected(chosen);

        picker.setLineEdits(&editor.review, &editor.start, &editor.due);
        // The dates chosen before the fields were known are dropped, not kept and delivered later.
        QVERIFY(editor.review.text().isEmpty());
        picker.dateSelected(chosen);
        QCOMPARE(editor.review.text(), BWHelper::storedToDisplayString(chosen));
        // Guards the comparison above, which two empty texts would also pass.
        QVERIFY(!editor.review.text().isEmpty());
        QVERIFY(editor.start.text().isEmpty());
        picker.startDateSelected(chosen);
        QCOMPARE(editor.start.text(), chosen);
        picker.dueDateSelected(QStringLiteral("2025-02-04 09:00:00 +0000"));
        QCOMPARE(editor.due.text(), QStringLiteral("2025-02-04 09:00:00 +0000"));
        // Clearing is an empty date.
        picker.dateSelected(QString());
        QVERIFY(editor.review.text().isEmpty());
    }

    // The view may answer a published value by calling back at once. While a preset runs such
    // answers must not reach the editor, or merely selecting a row would change its fields.
    void callBacksDuringAPresetWriteNothing()
    {
        ProbeFolder folder;
        TLCalendarInspector picker;
        Editor editor;
        picker.setLineEdits(&editor.review, &editor.start, &editor.due);
        editor.start.setText(QStringLiteral("kept"));
        QStandardItemModel model(1, 1);
        // From here the probe answers the dates it is given by calling the picker back.
        setProbeEcho(&picker, true);
        picker.setSelectedDates(model.index(0, 0), QStringLiteral("2025-01-15 08:30:00 +0000"),
                                QStringLiteral("2025-01-16 08:30:00 +0000"), QStringLiteral("2025-01-17 08:30:00 +0000"));
        const QStringList log = takeProbeLog(&picker);
        // Proves that the answers really came, for the first and the last value; without this the
        // untouched fields below would prove nothing.
        QVERIFY2(log.contains(QStringLiteral("answered qtSqlDTS1")) && log.contains(QStringLiteral("answered qtSqlDTS3")),
                 qPrintable(log.join(QLatin1Char(','))));
        QVERIFY(editor.review.text().isEmpty());
        QCOMPARE(editor.start.text(), QStringLiteral("kept"));
        QVERIFY(editor.due.text().isEmpty());
        // Afterwards the same call-backs write again.
        picker.dueDateSelected(QStringLiteral("2025-01-18 08:30:00 +0000"));
        QCOMPARE(editor.due.text(), QStringLiteral("2025-01-18 08:30:00 +0000"));
    }

    // The fields belong to the editor and can be destroyed while the picker still knows them. The
    // three calls after the delete have no result to compare; they must simply do nothing.
    void anEditorThatWentAwayIsNotWritten()
    {
        ProbeFolder folder;
        TLCalendarInspector picker;
        auto *closed = new Editor;
        picker.setLineEdits(&closed->review, &closed->start, &closed->due);
        delete closed;
        const QString chosen = QStringLiteral("2025-02-03 14:00:00 +0000");
        picker.dateSelected(chosen);
        picker.startDateSelected(chosen);
        picker.dueDateSelected(chosen);

        // The next editor's fields are written again.
        Editor next;
        picker.setLineEdits(&next.review, &next.start, &next.due);
        picker.startDateSelected(chosen);
        QCOMPARE(next.start.text(), chosen);
    }

    // The real file, worked with the mouse.
    void daysPickedInTheCalendarLandInTheEditor()
    {
        // No ProbeFolder is made here, so the view loads the built QML folder chosen in init().
        TLCalendarInspector picker;
        Editor editor;
        picker.setLineEdits(&editor.review, &editor.start, &editor.due);
        QStandardItemModel model(1, 1);
        const QString review = QStringLiteral("2025-01-15 08:30:00 +0000");
        const QString due = QStringLiteral("2025-02-20 17:00:00 +0000");
        // The start date is left empty on purpose; the pick in field1 below depends on it.
        picker.setSelectedDates(model.index(0, 0), review, QString(), due);
        showAndLayOut(&picker);
        grabPicker(&picker, QStringLiteral("calendar-picker-below"));

        // The review date's month is shown, with the review date chosen.
        QCOMPARE(findItem(&picker, QStringLiteral("monthTitle"))->property("text").toString(), QStringLiteral("January 2025"));
        // The cells are named by local day, which need not be the UTC day: at UTC-10 this moment
        // is 14 January 22:30, and the cell is date20250114.
        const QDateTime reviewLocal = BWHelper::dateTimeFromStoredString(review);
        const QString reviewCell = QStringLiteral("date") + reviewLocal.date().toString(QStringLiteral("yyyyMMdd"));
        QVERIFY(findItem(&picker, reviewCell)->property("selected").toBool());

        // Another day keeps the review time of day.
        QVERIFY(clickItem(&picker, QStringLiteral("date20250122")));
        // The local time of day is what is kept. At UTC+1 that is 09:30, so 22 January is stored
        // as "2025-01-22 08:30:00 +0000".
        const QString newReview = storedOfLocal(QDate(2025, 1, 22), reviewLocal.time());
        QCOMPARE(editor.review.text(), BWHelper::storedToDisplayString(newReview));
        QVERIFY(editor.start.text().isEmpty());
        QVERIFY(editor.due.text().isEmpty());

        // The start date had none: a picked day starts at local midnight.
        QVERIFY(clickItem(&picker, QStringLiteral("field1")));
        QVERIFY(clickItem(&picker, QStringLiteral("date20250127")));
        // Local midnight can fall on the previous UTC day: at UTC+1 the text is "2025-01-26
        // 23:00:00 +0000".
        QCOMPARE(editor.start.text(), storedOfLocal(QDate(2025, 1, 27), QTime(0, 0)));

        // The due date: its month is shown; an hour later, then cleared.
        QVERIFY(clickItem(&picker, QStringLiteral("field2")));
        QCOMPARE(findItem(&picker, QStringLiteral("monthTitle"))->property("text").toString(), QStringLiteral("February 2025"));
        QVERIFY(clickItem(&picker, QStringLiteral("hourForward")));
        const QDateTime dueLocal = BWHelper::dateTimeFromStoredString(due);
        QCOMPARE(editor.due.text(), storedOfLocal(dueLocal.date(), dueLocal.time().addSecs(3600)));
        QVERIFY(clickItem(&picker, QStringLiteral("nextMonth")));
        QVERIFY(clickItem(&picker, QStringLiteral("date20250305")));
        // The picked day takes the time as already edited, not the preset one: at UTC+1 the due
        // time went from 18:00 to 19:00, and 5 March keeps 19:00.
        QCOMPARE(editor.due.text(), storedOfLocal(QDate(2025, 3, 5), dueLocal.time().addSecs(3600)));
        QVERIFY(clickItem(&picker, QStringLiteral("clear2")));
        QCOMPARE(editor.due.text(), QString());
        grabPicker(&picker, QStringLiteral("calendar-picker-edited"));

        // A new row: the picker goes back to the review date.
        picker.setSelectedDates(model.index(0, 0).sibling(0, 0), review, QString(), due);
        QCOMPARE(findItem(&picker, QStringLiteral("field0"))->property("active").toBool(), false);
        QStandardItemModel other(1, 1);
        picker.setSelectedDates(other.index(0, 0), review, QString(), due);
        QCOMPARE(findItem(&picker, QStringLiteral("field0"))->property("active").toBool(), true);
        QCOMPARE(findItem(&picker, QStringLiteral("monthTitle"))->property("text").toString(), QStringLiteral("January 2025"));
    }

    void opensWithItsPointerTowardTheButton_data()
    {
        QTest::addColumn<int>("direction");
        QTest::newRow("below the button") << 2;
        QTest::newRow("above the button") << 1;
    }
    // Renders the picker in both directions and samples single pixels. The transparent band lies
    // at the top for direction 2 and at the bottom for direction 1.
    void opensWithItsPointerTowardTheButton()
    {
        QFETCH(int, direction);
        TLCalendarInspector picker;
        QStandardItemModel model(1, 1);
        picker.setSelectedDates(model.index(0, 0), QStringLiteral("2025-01-15 08:30:00 +0000"), QString(), QString());
        picker.setDirection(direction);
        showAndLayOut(&picker);
        const QImage image = grabPicker(&picker, QStringLiteral("calendar-picker-direction-%1").arg(direction));
        const int w = image.width();
        // Rows count from 0 to h - 1, so h - 5 mirrors row 4: with a height of 255 it is row 250.
        // Both samples lie 20 pixels from a side, away from the pointer in the middle.
        const int h = image.height();
        // The band for the button is clear but for the pointer's tip.
        const int bandRow = direction == 2 ? 4 : h - 5;
        QCOMPARE(qAlpha(image.pixel(20, bandRow)), 0);
        QCOMPARE(qAlpha(image.pixel(w - 20, bandRow)), 0);
        // Mirrored in the same way, 21 against h - 22, but in the middle column, where the pointer
        // must be fully opaque.
        const int tipRow = direction == 2 ? 21 : h - 22;
        QCOMPARE(qAlpha(image.pixel(w / 2, tipRow)), 255);
        // The panel is white inside, at the far side of the band.
        const int panelRow = direction == 2 ? h - 6 : 60;
        QCOMPARE_PIXEL(image, 20, panelRow, QColor(Qt::white), 2);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its generated moc code is included below, after
// the class definition.
TESSALY_TEST_MAIN(TestTLCalendarInspector)
#include "tst_tlcalendarinspector.moc"
