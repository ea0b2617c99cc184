/*
 * Checks how BWHelper converts between stored, typed and displayed dates and times while the
 * process runs in one of four time zones. Text it writes is in UTC with the suffix +0000; reading
 * also takes other offsets. The process must start with TZ set to a zone from the table:
 * initTestCase looks it up, and later expectations come from that entry by whole-hour arithmetic
 * instead of Qt's own zone conversion. The clock is pinned before each test and released
 * afterwards, so "now" is a fixed moment. Table-driven tests take their rows from the slot of the
 * same name ending in _data.
 */
#include "BWHelper.h"
#include "Clock.h"
#include "TestMain.h"

// Offsets of the zones these tests run under, in whole hours. "December"
// also holds for January, February and November (Sydney keeps daylight
// saving then, the northern zones standard time).
struct ZoneFacts
{
    // Compared byte for byte with TZ, so the spelling has to match the zone database name exactly.
    QByteArray zone;
    // Hours to add to UTC to get local time, so zones west of Greenwich are negative.
    int december;
    int july;
    QString displayOf1330Utc; // "2011-12-05 13:30:00 +0000" in short form
    // An invalid value marks a zone whose clock never skips an hour; gapStored is then empty as
    // well.
    QDateTime gapWallClock;   // a local wall time skipped by the clock (naive)
    QString gapStored;        // what typing it stores
};

namespace {

// The gap entries are read with the offset in force before the jump. In Berlin 02:30 on 28 March
// 2021 minus 1 hour is 01:30 UTC, which the clock then shows as 03:30 summer time. New York gives
// 02:30 plus 5 hours, 07:30 UTC. In Sydney 02:30 minus 10 hours falls on the previous day, 16:30
// UTC.
const ZoneFacts kZones[] = {
    { "Europe/Berlin", 1, 2, "12/5/11 2:30 PM", QDateTime(QDate(2021, 3, 28), QTime(2, 30)),
      "2021-03-28 01:30:00 +0000" },
    { "America/New_York", -5, -4, "12/5/11 8:30 AM", QDateTime(QDate(2021, 3, 14), QTime(2, 30)),
      "2021-03-14 07:30:00 +0000" },
    { "Australia/Sydney", 11, 10, "12/6/11 12:30 AM", QDateTime(QDate(2021, 10, 3), QTime(2, 30)),
      "2021-10-02 16:30:00 +0000" },
    { "Asia/Tokyo", 9, 9, "12/5/11 10:30 PM", QDateTime(), QString() },
};

// Stays null until initTestCase finds the zone. The helpers and tests dereference it unchecked,
// which works because Qt Test runs no test function once initTestCase has failed.
const ZoneFacts *g_zone = nullptr;

// Looks at the month alone. March, April, May, September and October have no answer, so rows whose
// expectation goes through here must keep to the other months.
int offsetHours(const QDate &date)
{
    switch (date.month()) {
    case 1: case 2: case 11: case 12:
        return g_zone->december;
    case 6: case 7: case 8:
        return g_zone->july;
    default:
        // Ends the process, so a new row in an unsupported month stops the run instead of
        // comparing against a wrong offset.
        qFatal("no offset known for month %d", date.month());
    }
}

// What the program must store for a local wall-clock time.
QString storedFor(const QDate &date, const QTime &time)
{
    // The wall time is labelled UTC so that addSecs is plain arithmetic, untouched by the zone the
    // process runs in. 14:30 in December becomes 13:30 for Berlin (minus 1 hour) and 19:30 for New
    // York (plus 5 hours).
    return QDateTime(date, time, Qt::UTC)
               .addSecs(-offsetHours(date) * 3600)
               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        + QStringLiteral(" +0000");
}

// Builds an expected instant from text without an offset.
QDateTime utc(const char *text)
{
    QDateTime dt = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // fromString yields local time. Setting the spec keeps the digits and changes only what they
    // mean; toUTC() would shift them by the local offset.
    dt.setTimeSpec(Qt::UTC);
    return dt;
}

} // namespace

// Qt Test calls initTestCase once, then init and cleanup around each test function and around each
// row of a table-driven one.
class TestBWHelperDates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // An unset TZ reads as an empty array, which matches no entry and ends in the failure
        // below.
        const QByteArray tz = qgetenv("TZ");
        for (const ZoneFacts &z : kZones) {
            if (z.zone == tz)
                g_zone = &z;
        }
        QVERIFY2(g_zone, "run with TZ set to one of the zones in kZones");
    }
    // Noon UTC on 5 December is still 5 December in each zone of the table: 07:00 in New York,
    // 23:00 in Sydney.
    void init() { Clock::pin(utc("2011-12-05 12:00:00")); }
    // Runs after a failed test too, so a test may pin another time and leave the release to this
    // slot.
    void cleanup() { Clock::unpin(); }

    void readsStoredText_data()
    {
        // Each row holds a stored text and the instant it stands for; an invalid instant means the
        // text must be refused.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDateTime>("instant");
        QTest::newRow("utc") << "2011-12-05 13:30:00 +0000" << utc("2011-12-05 13:30:00");
        QTest::newRow("19 characters read as utc") << "2011-12-05 13:30:00" << utc("2011-12-05 13:30:00");
        QTest::newRow("east offset") << "2011-12-05 14:30:00 +0100" << utc("2011-12-05 13:30:00");
        QTest::newRow("west offset") << "2011-12-05 08:30:00 -0500" << utc("2011-12-05 13:30:00");
        // Only the hours of the offset count: 15:00 minus 1 hour is 14:00 UTC, where honouring the
        // minutes would give 13:30.
        QTest::newRow("offset minutes ignored") << "2011-12-05 15:00:00 +0130" << utc("2011-12-05 14:00:00");
        // 01:00 minus 11 hours goes back over midnight to 14:00 UTC on the 5th.
        QTest::newRow("offset across midnight") << "2011-12-06 01:00:00 +1100" << utc("2011-12-05 14:00:00");
        QTest::newRow("summer") << "2011-07-05 12:00:00 +0000" << utc("2011-07-05 12:00:00");
        // The text has the full 25 characters, so it is accepted, and a suffix that is no number
        // counts as offset zero.
        QTest::newRow("unreadable offset as zero") << "2011-12-05 13:30:00 UTC00" << utc("2011-12-05 13:30:00");
        // The accepted lengths are 19, without an offset, and 25, with one. One character more or
        // less makes the whole text invalid.
        QTest::newRow("24 characters") << "2011-12-05 13:30:00 +000" << QDateTime();
        QTest::newRow("26 characters") << "2011-12-05 13:30:00 +00000" << QDateTime();
        QTest::newRow("18 characters") << "2011-12-05 13:30:0" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("month 13") << "2011-13-05 13:30:00 +0000" << QDateTime();
        QTest::newRow("hour 24") << "2011-12-05 24:00:00 +0000" << QDateTime();
        QTest::newRow("slashes") << "2011/12/05 13:30:00 +0000" << QDateTime();
        // This one has the right length of 19, so it is the separator that gets it refused.
        QTest::newRow("T separator") << "2011-12-05T13:30:00" << QDateTime();
        QTest::newRow("letters") << "2011-12-0x 13:30:00 +0000" << QDateTime();
    }
    void readsStoredText()
    {
        QFETCH(QString, stored);
        QFETCH(QDateTime, instant);
        const QDateTime read = BWHelper::dateTimeFromStoredString(stored);
        // A refused text has to come out empty from both string functions as well, so that no
        // half-read date is shown.
        if (!instant.isValid()) {
            QVERIFY(!read.isValid());
            QCOMPARE(BWHelper::storedToLocalString(stored), QString());
            QCOMPARE(BWHelper::storedToDisplayString(stored), QString());
            return;
        }
        // QDateTime compares instants, so the comparison with the UTC value below would pass for
        // either spec; the local spec needs its own check.
        QCOMPARE(read.timeSpec(), Qt::LocalTime);
        QCOMPARE(read.toUTC(), instant);
        // instant is in UTC, so adding the offset gives the digits of the local clock: 13:30
        // becomes 14:30 in Berlin. The month comes from the UTC date, which is enough because no
        // row lies near the end of a month.
        const QDateTime wall = instant.addSecs(offsetHours(instant.date()) * 3600);
        QCOMPARE(BWHelper::storedToLocalString(stored), wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

    void displayStringUsesShortLocaleForm()
    {
        // The same moment with and without its offset has to give the same text. In Sydney it
        // already falls on the next day, 12/6/11.
        QCOMPARE(BWHelper::storedToDisplayString(QStringLiteral("2011-12-05 13:30:00 +0000")),
                 g_zone->displayOf1330Utc);
        QCOMPARE(BWHelper::storedToDisplayString(QStringLiteral("2011-12-05 13:30:00")),
                 g_zone->displayOf1330Utc);
    }

    void writesStoredText()
    {
        const QDateTime local(QDate(2011, 12, 5), QTime(14, 30, 5), Qt::LocalTime);
        QCOMPARE(BWHelper::dateTimeToStoredString(local), storedFor(QDate(2011, 12, 5), QTime(14, 30, 5)));
        // A value already in UTC keeps its digits; only local values are shifted.
        QCOMPARE(BWHelper::dateTimeToStoredString(utc("2011-07-05 23:59:59")),
                 QStringLiteral("2011-07-05 23:59:59 +0000"));
        // No date is stored as empty text, the counterpart of an empty text reading as an invalid
        // date.
        QCOMPARE(BWHelper::dateTimeToStoredString(QDateTime()), QString());
        QCOMPARE(BWHelper::dateTimeToStoredString(Clock::nowUtc()), QStringLiteral("2011-12-05 12:00:00 +0000"));
    }

    void normalizesTypedDateTime_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        const QDate dec5(2011, 12, 5);
        QTest::newRow("date and time") << "2011-12-05 14:30" << dec5 << QTime(14, 30);
        QTest::newRow("date alone is midnight") << "2011-12-05" << dec5 << QTime(0, 0);
        // Single digits are accepted in month, day and hour, and a lone "a" is enough for the
        // morning.
        QTest::newRow("short parts") << "2011-2-3 9a" << QDate(2011, 2, 3) << QTime(9, 0);
        QTest::newRow("pm") << "2011-12-05 3pm" << dec5 << QTime(15, 0);
        QTest::newRow("seconds") << "2011-12-05 23:59:59" << dec5 << QTime(23, 59, 59);
        QTest::newRow("12pm is noon") << "2011-12-05 12pm" << dec5 << QTime(12, 0);
        QTest::newRow("12am is midnight") << "2011-12-05 12am" << dec5 << QTime(0, 0);
        // The blank leaves an empty time word, which counts as midnight just as a missing one
        // does.
        QTest::newRow("trailing blank") << "2011-12-05 " << dec5 << QTime(0, 0);
        QTest::newRow("summer date") << "2011-07-05 14:30" << QDate(2011, 7, 5) << QTime(14, 30);
        QTest::newRow("leap day") << "2012-02-29 08:00" << QDate(2012, 2, 29) << QTime(8, 0);
    }
    void normalizesTypedDateTime()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        // Checked twice: against the text computed from the zone table, then by reading it back to
        // the typed wall time.
        const QString stored = BWHelper::normalizeDateTimeInput(typed);
        QCOMPARE(stored, storedFor(date, time));
        // Reads back as the wall-clock time that was typed.
        const QDateTime back = BWHelper::dateTimeFromStoredString(stored);
        QCOMPARE(back.date(), date);
        QCOMPARE(back.time(), time);
    }

    void typedSummerDateTakesSummerOffset()
    {
        // The clock says December; the offset is the one of the typed date.
        QVERIFY(Clock::today().month() == 12);
        // Berlin must store 12:30 (minus 2 hours), not the 13:30 that the December offset would
        // give. In Tokyo both offsets are 9, so the row cannot tell them apart there.
        const QString stored = BWHelper::normalizeDateTimeInput(QStringLiteral("2011-07-05 14:30"));
        QCOMPARE(stored, QDateTime(QDate(2011, 7, 5), QTime(14, 30), Qt::UTC)
                                 .addSecs(-g_zone->july * 3600)
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000'")));
    }

    void wallTimeSkippedByTheClockMovesForward()
    {
        if (!g_zone->gapWallClock.isValid())
            QSKIP("this zone keeps no daylight saving time");
        const QDateTime wall = g_zone->gapWallClock;
        const QString typed = wall.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        const QString stored = BWHelper::normalizeDateTimeInput(typed);
        QCOMPARE(stored, g_zone->gapStored);
        // An hour later on the wall clock, as the clock itself jumped.
        QCOMPARE(BWHelper::storedToLocalString(stored),
                 wall.addSecs(3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

    void rejectsWhatIsNoDateOrTime_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("month 13") << "2011-13-05";
        QTest::newRow("day 45") << "2011-12-45";
        QTest::newRow("29 February of a common year") << "2011-02-29 10:00";
        QTest::newRow("time 25:70") << "2011-12-05 25:70";
        // With am or pm the hour may not exceed 12.
        QTest::newRow("13 pm") << "2011-12-05 13pm";
        // At most two words are taken here, so "3 pm" must be typed as "3pm"; normalizeTimeInput
        // on its own accepts the blank.
        QTest::newRow("three words") << "2011-12-05 3 pm";
        // The date must be the first word, and the blank makes that word empty.
        QTest::newRow("leading blank") << " 2011-12-05";
        QTest::newRow("two dashes") << "2011-12";
        QTest::newRow("word") << "tomorrow";
        QTest::newRow("five-digit year") << "10000-01-01";
        QTest::newRow("four time parts") << "2011-12-05 1:2:3:4";
    }
    void rejectsWhatIsNoDateOrTime()
    {
        QFETCH(QString, typed);
        QCOMPARE(BWHelper::normalizeDateTimeInput(typed), QString());
    }

    void normalizesDateWord_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("date");
        QTest::newRow("iso") << "2011-12-05" << "2011-12-05";
        QTest::newRow("padding") << "2011-2-3" << "2011-02-03";
        // No century is added: 11 means the year 11, padded to four digits.
        QTest::newRow("two-digit year stays") << "11-12-5" << "0011-12-05";
        QTest::newRow("leap day") << "2012-02-29" << "2012-02-29";
        QTest::newRow("no 29 February") << "2011-02-29" << "";
        QTest::newRow("month 13") << "2011-13-01" << "";
        // Letters read as 0, and it is month 0 that makes the date invalid.
        QTest::newRow("month 0 from letters") << "2011-x-01" << "";
        QTest::newRow("four parts") << "2011-12-05-1" << "";
        QTest::newRow("empty") << "" << "";
    }
    void normalizesDateWord()
    {
        QFETCH(QString, word);
        QFETCH(QString, date);
        QCOMPARE(BWHelper::normalizeDateInput(word), date);
    }

    void normalizesTime_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("time");
        QTest::newRow("3pm") << "3pm" << "15:00:00";
        QTest::newRow("3 pm") << "3 pm" << "15:00:00";
        QTest::newRow("3:05 p.m.") << "3:05 p.m." << "15:05:00";
        QTest::newRow("10:30 a.m.") << "10:30 a.m." << "10:30:00";
        QTest::newRow("11PM") << "11PM" << "23:00:00";
        QTest::newRow("9a") << "9a" << "09:00:00";
        QTest::newRow("7") << "7" << "07:00:00";
        QTest::newRow("1:2:3") << "1:2:3" << "01:02:03";
        QTest::newRow("14:05") << "14:05" << "14:05:00";
        // Noon keeps its 12 and midnight becomes 0, so adding 12 for every pm would turn noon into
        // 24:00.
        QTest::newRow("12pm") << "12pm" << "12:00:00";
        QTest::newRow("12 pm") << "12 pm" << "12:00:00";
        QTest::newRow("12am") << "12am" << "00:00:00";
        QTest::newRow("12 AM") << "12 AM" << "00:00:00";
        QTest::newRow("12:30am") << "12:30am" << "00:30:00";
        // Empty input is a valid midnight, whereas refused input gives an empty result; callers
        // can tell the two apart.
        QTest::newRow("empty reads as midnight") << "" << "00:00:00";
        QTest::newRow("1:2:3:4") << "1:2:3:4" << "";
        QTest::newRow("25:70") << "25:70" << "";
        QTest::newRow("minute 60") << "10:60" << "";
        QTest::newRow("14:00 pm") << "14:00 pm" << "";
        QTest::newRow("negative") << "-1" << "";
    }
    void normalizesTime()
    {
        QFETCH(QString, typed);
        QFETCH(QString, time);
        QCOMPARE(BWHelper::normalizeTimeInput(typed), time);
    }

    void localOffsetSuffix()
    {
        // The sign is written separately from the padded hours: -5 padded to two characters would
        // stay "-5", whereas this gives "-0500".
        const auto suffix = [](int hours) {
            return QString(hours < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                + QStringLiteral("%1").arg(qAbs(hours), 2, 10, QLatin1Char('0')) + QStringLiteral("00");
        };
        QCOMPARE(BWHelper::localUTCOffsetSuffix(), suffix(g_zone->december));
        // Moving the pinned clock to July must change the suffix, in New York from -0500 to -0400.
        // cleanup releases this pin too.
        Clock::pin(utc("2011-07-05 12:00:00"));
        QCOMPARE(BWHelper::localUTCOffsetSuffix(), suffix(g_zone->july));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it or the
// program will not link.
TESSALY_TEST_MAIN(TestBWHelperDates)
#include "tst_bwhelperdates.moc"
