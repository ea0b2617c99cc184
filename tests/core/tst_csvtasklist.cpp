/*
 * Checks how CsvTaskList turns CSV text into tasks, from single values up to whole files. The
 * static helpers storedDateTime and durationString are tested alone with tables of text. The other
 * tests put rows behind kHeader, hand them to read (bytes) or readText (a string), and then look
 * at tasks(), projectNames(), contextNames() and errorString(). A refused file has to leave the
 * three lists empty and a reason in errorString(). Expected local times go through localAsStored,
 * so they follow the time zone the tests run in.
 */
#include "Clock.h"
#include "CsvTaskList.h"
#include "TestMain.h"

#include <QTimeZone>

namespace {

// Eleven names and a line break, so rows can be appended directly. A test that wants to lengthen
// the header itself has to trim the break off first.
const QString kHeader = QStringLiteral(
    "Task ID,Type,Task,Project,Context,Start Date,Due Date,Completion Date,Duration,Flagged,Notes\n");

// The expected stored form of a local time. The suffix can be fixed text because toUTC() has
// already shifted the value: one hour east of UTC, midnight on 2024-03-05 becomes "2024-03-04
// 23:00:00 +0000".
QString localAsStored(const QDate &date, const QTime &time)
{
    return QDateTime(date, time).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

} // namespace

class TestCsvTaskList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt runs this once before the first test and cleanupTestCase once after the last, so the
    // pinned time covers the whole class.
    void initTestCase() { Clock::pin(QDateTime(QDate(2024, 3, 6), QTime(10, 0), QTimeZone::utc())); }
    void cleanupTestCase() { Clock::unpin(); }

    void datesBecomeStoredUtc_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("ok");
        // Blank text means "no date": the result is empty, yet it counts as read.
        QTest::newRow("empty") << "  " << "" << true;
        QTest::newRow("date alone is local midnight")
            << "2024-03-05" << localAsStored(QDate(2024, 3, 5), QTime(0, 0)) << true;
        QTest::newRow("local date and time")
            << "2024-03-05 14:30" << localAsStored(QDate(2024, 3, 5), QTime(14, 30)) << true;
        QTest::newRow("local time in summer")
            << "2024-07-01 09:00:00" << localAsStored(QDate(2024, 7, 1), QTime(9, 0)) << true;
        QTest::newRow("afternoon with a space before PM")
            << "2024-03-05 2:30 PM" << localAsStored(QDate(2024, 3, 5), QTime(14, 30)) << true;
        QTest::newRow("ISO in UTC") << "2024-03-05T14:30:00Z" << "2024-03-05 14:30:00 +0000" << true;
        // The offset is subtracted to reach UTC: 14:30 at +02:00 is 12:30.
        QTest::newRow("ISO with its offset") << "2024-03-05T14:30:00+02:00" << "2024-03-05 12:30:00 +0000" << true;
        QTest::newRow("stored form with its offset") << "2024-03-05 14:30:00 +0100" << "2024-03-05 13:30:00 +0000"
                                                     << true;
        QTest::newRow("stored UTC form") << "2024-03-05 14:30:00 +0000" << "2024-03-05 14:30:00 +0000" << true;
        // From here on the text must be refused, with an empty result and ok false, rather than
        // rolled over to a nearby date or time.
        QTest::newRow("no real day") << "2024-02-30" << "" << false;
        QTest::newRow("a word") << "soon" << "" << false;
        QTest::newRow("offset without seconds is not guessed") << "2024-03-05 14:30 +0100" << "" << false;
        QTest::newRow("time out of range") << "2024-03-05 25:00" << "" << false;
    }
    void datesBecomeStoredUtc()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(bool, ok);
        // Starts as the opposite of what is expected, so the last comparison fails if
        // storedDateTime never writes the flag.
        bool read = !ok;
        QCOMPARE(CsvTaskList::storedDateTime(text, &read), stored);
        QCOMPARE(read, ok);
    }

    // The result reads days:hours:minutes without padding, so "0:1:30" is an hour and a half.
    void durationsHonourTheirUnit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<bool>("ok");
        QTest::newRow("empty") << "" << "" << true;
        QTest::newRow("minutes") << "30m" << "0:0:30" << true;
        QTest::newRow("minutes carry into hours") << "90m" << "0:1:30" << true;
        QTest::newRow("hours") << "2h" << "0:2:0" << true;
        // Hours given as hours do not carry into days, although minutes do carry into hours.
        QTest::newRow("many hours stay hours") << "36h" << "0:36:0" << true;
        QTest::newRow("decimal hours") << "1.5h" << "0:1:30" << true;
        // A comma works as the decimal sign too: 1.25 hours are 75 minutes, hence 0:1:15.
        QTest::newRow("decimal comma") << "1,25h" << "0:1:15" << true;
        QTest::newRow("days") << "2d" << "2:0:0" << true;
        // A fraction of a day moves down to hours: 0.5 * 24 = 12.
        QTest::newRow("half a day") << "0.5d" << "0:12:0" << true;
        QTest::newRow("bare number is minutes") << "45" << "0:0:45" << true;
        // Blanks around the number and the unit are ignored, as is a carriage return left over
        // from a CRLF line end.
        QTest::newRow("upper case and blanks") << " 15 M \r" << "0:0:15" << true;
        QTest::newRow("unit alone") << "m" << "" << false;
        QTest::newRow("unknown unit") << "5w" << "" << false;
        QTest::newRow("word") << "long" << "" << false;
    }
    void durationsHonourTheirUnit()
    {
        QFETCH(QString, text);
        QFETCH(QString, duration);
        QFETCH(bool, ok);
        bool read = !ok;
        QCOMPARE(CsvTaskList::durationString(text, &read), duration);
        QCOMPARE(read, ok);
    }

    // Each reason is a part of the expected message, since the test looks for it with contains().
    void refusesOtherFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray row = "1,Action,Do,P,C,,,,,,\n";
        QTest::newRow("empty file") << QByteArray() << "expected layout";
        QTest::newRow("ten header fields")
            << QByteArray("Task ID,Type,Task,Project,Context,Start Date,Due Date,Completion Date,Duration,Flagged\n")
            << "expected layout";
        QTest::newRow("twelve header fields") << kHeader.trimmed().toUtf8() + ",Extra\n" << "expected layout";
        // This header also has eleven fields, so the count cannot be why it is refused; the third
        // name is.
        QTest::newRow("Name for Task")
            << QByteArray("Task ID,Type,Name,Project,Context,a,b,c,d,e,f\n") + row << "expected layout";
        QTest::newRow("other letter case")
            << QByteArray("Task Id,Type,Task,Project,Context,a,b,c,d,e,f\n") + row << "expected layout";
        // The length is passed because the literal contains zero bytes, at the first of which a
        // plain C string would end.
        QTest::newRow("binary") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + kHeader.toUtf8() << "not a text file";
        // Row numbers include the header, so the first row of data is row 2.
        QTest::newRow("long row") << kHeader.toUtf8() + "1,Action,Do,P,C,,,,,,,extra\n"
                                  << "Row 2 (line 2) has 12 columns instead of 11";
        // Row 3 has five columns and is accepted; too few columns are allowed, too many are not.
        // The trimmed row has eleven columns and the two added commas make thirteen.
        QTest::newRow("long row after a short one") << kHeader.toUtf8() + row + "2,Action,Short,P,C\n" + row.trimmed()
                + ",,\n"
                                                    << "Row 4 (line 4) has 13 columns instead of 11";
        QTest::newRow("long row after a multi-line note")
            << kHeader.toUtf8() + "1,Action,Do,P,C,,,,,,\"a\nb\nc\"\n2,Action,Do,,,,,,,,,x\n"
            << "Row 3 (line 5) has 12 columns";
        // The quote swallows the rest of the file, so the message names the line where it opened
        // and not the end of the text.
        QTest::newRow("quote left open") << kHeader.toUtf8() + row + "2,Action,\"Do,P,C,,,,,,\n"
                                         << "Row 3: A quoted value that begins on line 3";
    }
    // Nothing read before the bad row may remain: in "long row after a short one" two rows were
    // fine, and the lists must still be empty.
    void refusesOtherFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        CsvTaskList list;
        QVERIFY(!list.read(bytes));
        QVERIFY2(list.errorString().contains(reason), qPrintable(list.errorString()));
        QVERIFY(list.tasks().isEmpty());
        QVERIFY(list.projectNames().isEmpty());
        QVERIFY(list.contextNames().isEmpty());
    }

    // A list without tasks is a success, unlike a file without a header, which read refuses.
    void headerAloneIsAnEmptyList()
    {
        CsvTaskList list;
        QVERIFY2(list.read(kHeader.toUtf8()), qPrintable(list.errorString()));
        QVERIFY(list.tasks().isEmpty());
        QVERIFY(list.errorString().isEmpty());
    }

    // One text with several cases per row. Values that cannot be read do not fail the file; they
    // leave their field empty and go into the notes.
    void readsRowValues()
    {
        const QString text = kHeader
            + QStringLiteral("1,Project,Garden,Garden,,,,,,,\n"
                             "1.1,Action,\"Seeds, soil\",Garden,Errands,2024-03-05 09:30,soon,,30m,1,\"  Ask\nfirst  \"\r\n"
                             "1.2,action,Plant,Garden,Home,,,2024-05-16,2h,yes,\n"
                             "1.3,ACTION,Water,Other,errands,,,,later,0,Daily\n"
                             "\n"
                             "1.4,Context,Not an item,,Home,,,,,2,\n");
        CsvTaskList list;
        QVERIFY2(list.readText(text), qPrintable(list.errorString()));
        const QList<CsvTask> &t = list.tasks();
        // Six rows follow the header and five become tasks: the blank one is dropped, while the
        // Project and Context rows stay, with isAction false.
        QCOMPARE(t.size(), 5);
        // Each name is listed once, in the order of its first appearance.
        QCOMPARE(list.projectNames(), (QStringList{ "Garden", "Other" }));
        // Compared as written: "errands" is a context of its own.
        QCOMPARE(list.contextNames(), (QStringList{ "Errands", "Home", "errands" }));

        QVERIFY(!t.at(0).isAction);
        // The header is row 1 and the Garden project row 2.
        QCOMPARE(t.at(1).row, 3);
        QVERIFY(t.at(1).isAction);
        QCOMPARE(t.at(1).name, QStringLiteral("Seeds, soil"));
        QCOMPARE(t.at(1).start, localAsStored(QDate(2024, 3, 5), QTime(9, 30)));
        QCOMPARE(t.at(1).due, QString());
        QCOMPARE(t.at(1).duration, QStringLiteral("0:0:30"));
        QVERIFY(t.at(1).flagged);
        // Trimmed, and the date that did not read is kept.
        QCOMPARE(t.at(1).notes, QStringLiteral("Ask\nfirst\nDue date: soon"));

        // The type is compared without regard to case: "action" and "ACTION" count as well.
        QVERIFY(t.at(2).isAction);
        QCOMPARE(t.at(2).completed, localAsStored(QDate(2024, 5, 16), QTime(0, 0)));
        QCOMPARE(t.at(2).duration, QStringLiteral("0:2:0"));
        // "1" sets the flag, as in the row above; "yes" does not.
        QVERIFY(!t.at(2).flagged);
        QCOMPARE(t.at(2).notes, QString());

        QVERIFY(t.at(3).isAction);
        QCOMPARE(t.at(3).duration, QString());
        // The text that did not read goes on a line of its own after the note that was already
        // there.
        QCOMPARE(t.at(3).notes, QStringLiteral("Daily\nDuration: later"));
        // The blank line still counts as a row of the file.
        QCOMPARE(t.at(4).row, 7);
        QVERIFY(!t.at(4).isAction);
    }

    // Rows as exporters write them: trailing fields left out, blank lines
    // of spaces and tabs, form feeds between pages.
    void readsRowsOfEveryShape_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("tasks"); // "row|name|project|context|duration|flagged|notes"
        QTest::addColumn<QStringList>("projects");
        // Fields left out read as empty, even the name: the row "3,Action" still becomes a task.
        QTest::newRow("short rows") << "1,Action,Only a name\n2,Action,Named,Garden,Home,,,,30m\n3,Action\n"
                                    << QStringList{ "2|Only a name|||||", "3|Named|Garden|Home|0:0:30||",
                                                    "4||||||" }
                                    << QStringList{ "Garden" };
        QTest::newRow("short rows with CRLF")
            << "1,Action,A,Garden\r\n2,Action,B,,Home,,,,,1\r\n"
            << QStringList{ "2|A|Garden||||", "3|B||Home||1|" } << QStringList{ "Garden" };
        // The three lines of blanks are rows 3 to 5 and make no tasks, so B is row 6.
        QTest::newRow("lines of blanks") << "1,Action,A,P\n \t \n\t\n   \n2,Action,B,P\n"
                                         << QStringList{ "2|A|P||||", "6|B|P||||" } << QStringList{ "P" };
        // A form feed inside quotes belongs to the value; outside them it ends the row. After Q it
        // ends row 3, and the line break behind it ends an empty row 4, which puts C in row 5.
        QTest::newRow("form feeds end rows")
            << "1,Action,A,P,,,,,,,\"page\fnote\"\f2,Action,B,Q\f\n3,Action,C,P\n"
            << QStringList{ "2|A|P||||page\fnote", "3|B|Q||||", "5|C|P||||" } << QStringList{ "P", "Q" };
    }
    void readsRowsOfEveryShape()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, tasks);
        QFETCH(QStringList, projects);
        CsvTaskList list;
        QVERIFY2(list.readText(kHeader + rows), qPrintable(list.errorString()));
        QStringList read;
        // Each task is joined into one string, so a single comparison covers the seven fields, the
        // number of tasks and their order.
        for (const CsvTask &t : list.tasks()) {
            read << QStringList{ QString::number(t.row), t.name, t.project, t.context, t.duration,
                                 t.flagged ? QStringLiteral("1") : QString(), t.notes }
                        .join(QLatin1Char('|'));
        }
        QCOMPARE(read, tasks);
        QCOMPARE(list.projectNames(), projects);
    }

    void manyDistinctNamesKeepTheirOrder()
    {
        QString text = kHeader;
        // Projects run from P0 to P1499 and then repeat P0 to P499, which must add nothing.
        // Contexts count down from C1999, so a sorted list would differ from the order of the
        // file.
        for (int i = 0; i < 2000; ++i)
            text += QStringLiteral("%1,Action,T,P%2,C%3\n").arg(i + 1).arg(i % 1500).arg(1999 - i);
        CsvTaskList list;
        QVERIFY2(list.readText(text), qPrintable(list.errorString()));
        QCOMPARE(list.projectNames().size(), 1500);
        QCOMPARE(list.projectNames().first(), QStringLiteral("P0"));
        QCOMPARE(list.projectNames().last(), QStringLiteral("P1499"));
        QCOMPARE(list.contextNames().size(), 2000);
        QCOMPARE(list.contextNames().first(), QStringLiteral("C1999"));
        QCOMPARE(list.contextNames().last(), QStringLiteral("C0"));
    }

    void nestsByTaskId_data()
    {
        QTest::addColumn<QString>("rows"); // "id type" separated by ";"
        // The position in tasks() of each task's parent, or -1 for none. Positions count the rows
        // that are not actions too.
        QTest::addColumn<QList<int>>("parents");
        // The parent's ID is the part before the last dot. For 1.1 that is a project row, which
        // cannot be a parent; for 1.1.1 it is the action at position 1.
        QTest::newRow("under a project row nothing") << "1 Project;1.1 Action;1.1.1 Action" << QList<int>{ -1, -1, 1 };
        QTest::newRow("short ids nest under actions") << "1 Action;1.1 Action;1.2 Action" << QList<int>{ -1, 0, 0 };
        // IDs are matched whole, not by their first characters: 10.1 belongs to 10 and has nothing
        // to do with 1.
        QTest::newRow("two-digit ids") << "10 Action;10.1 Action;1 Action" << QList<int>{ -1, 0, -1 };
        QTest::newRow("the later of two rows with the id")
            << "2 Action;2 Action;2.1 Action" << QList<int>{ -1, -1, 1 };
        QTest::newRow("a parent further down is not seen") << "3.1 Action;3 Action" << QList<int>{ -1, -1 };
        // The action at position 0 has the ID 4 as well, but the project row after it replaces it,
        // so 4.1 gets no parent.
        QTest::newRow("the last row with the id decides, also when it made no item")
            << "4 Action;4 Project;4.1 Action" << QList<int>{ -1, -1, -1 };
        QTest::newRow("no dot, no parent") << "5 Action;5 Action" << QList<int>{ -1, -1 };
        QTest::newRow("deep") << "1 Action;1.1 Action;1.1.1 Action;1.1.1.1 Action;1.2 Action"
                              << QList<int>{ -1, 0, 1, 2, 0 };
    }
    void nestsByTaskId()
    {
        QFETCH(QString, rows);
        QFETCH(QList<int>, parents);
        QString text = kHeader;
        for (const QString &row : rows.split(QLatin1Char(';'))) {
            const QStringList idType = row.split(QLatin1Char(' '));
            // The ID is used twice, as the ID and in the name. The ten commas make a full row of
            // eleven columns.
            text += QStringLiteral("%1,%2,Task %1,,,,,,,,\n").arg(idType.at(0), idType.at(1));
        }
        CsvTaskList list;
        QVERIFY2(list.readText(text), qPrintable(list.errorString()));
        QList<int> found;
        for (const CsvTask &task : list.tasks())
            found << task.parent;
        QCOMPARE(found, parents);
    }
};

TESSALY_TEST_MAIN(TestCsvTaskList)
#include "tst_csvtasklist.moc"
