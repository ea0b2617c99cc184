/*
 * Checks the repeat rules of BWHelper: naming their parts, describing them, summarising a
 * schedule, and deciding whether a rule has an occurrence within a span. A rule is a compact text
 * of a letter, a two-digit interval and fields separated by x, and both repeatDescription and
 * repeatsInTimespan read it. Start, due date and span are QDateTime values, where an invalid one
 * means "none" or "open". The search rows are written in local wall time, so the same table holds
 * in any zone the process runs in.
 */
#include "BWHelper.h"
#include "Clock.h"
#include "LogCapture.h"
#include "TestMain.h"

#include <QLoggingCategory>

namespace {

// A local wall-clock time "yyyy-MM-dd HH:mm"; an empty text is no date.
QDateTime at(const char *text)
{
    // Gives an invalid date, which repeatsInTimespan takes as no end or no limit.
    if (!*text)
        return QDateTime();
    // The parsed value is in local time, so a row means the same wall time in every zone.
    const QDateTime dt =
        QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    // Stops a debug build on a mistyped row, which would otherwise pass as "no date" and test
    // something else.
    Q_ASSERT(dt.isValid());
    return dt;
}

// The whole local day of a date "yyyy-MM-dd", as the review lists ask.
QDateTime dayStart(const char *date)
{
    // Local midnight, the first moment of the day that counts.
    return QDateTime(QDate::fromString(QString::fromLatin1(date), Qt::ISODate), QTime(0, 0));
}

QDateTime dayEnd(const char *date)
{
    // The last whole second, so an occurrence at any minute of the day lies inside the span.
    return QDateTime(QDate::fromString(QString::fromLatin1(date), Qt::ISODate), QTime(23, 59, 59));
}

} // namespace

class TestBWHelperRepeats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The search takes its dates from the arguments; the pin keeps the result from depending on
    // the real day if the clock is read.
    void init() { Clock::pin(QDateTime(QDate(2011, 12, 5), QTime(12, 0), Qt::UTC)); }
    void cleanup() { Clock::unpin(); }

    void namesAndOrdinals()
    {
        // Pairs with ns below by position, so both lists need the same length; the loop runs over
        // this one.
        const QStringList ordinals = { "1st",  "2nd",  "3rd",  "4th",  "5th",  "11th", "12th",
                                       "13th", "21st", "22nd", "23rd", "24th", "31st", "111th" };
        // The argument counts from 0, as the day fields of a rule do: 0 gives "1st" and 20 gives
        // "21st". 10, 11, 12 and 110 cover the numbers ending in 11 to 13, which take "th" instead
        // of "st", "nd" or "rd".
        const int ns[] = { 0, 1, 2, 3, 4, 10, 11, 12, 20, 21, 22, 23, 30, 110 };
        for (int i = 0; i < ordinals.size(); ++i)
            QCOMPARE(BWHelper::ordinalText(ns[i]), ordinals.at(i));
        QCOMPARE(BWHelper::ordinalText(-1), QString());

        // Days count from Sunday as 0, unlike QDate::dayOfWeek, where Monday is 1 and Sunday 7.
        QCOMPARE(BWHelper::dayName(0), QStringLiteral("Sunday"));
        QCOMPARE(BWHelper::dayName(3), QStringLiteral("Wednesday"));
        QCOMPARE(BWHelper::dayName(6), QStringLiteral("Saturday"));
        // 7 is out of range here, although a monthly rule accepts 07 for Sunday.
        QCOMPARE(BWHelper::dayName(7), QString());
        QCOMPARE(BWHelper::dayName(-1), QString());
        // Months count from 0 as well, one less than in QDate.
        QCOMPARE(BWHelper::monthName(0), QStringLiteral("January"));
        QCOMPARE(BWHelper::monthName(8), QStringLiteral("September"));
        QCOMPARE(BWHelper::monthName(11), QStringLiteral("December"));
        QCOMPARE(BWHelper::monthName(12), QString());
    }

    void describesRule_data()
    {
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("description");
        // Daily rules need three characters: the letter and the interval. Anything after them is
        // ignored, as in "d02xyz".
        QTest::newRow("daily") << "d01" << "Every day";
        QTest::newRow("every 5 days") << "d05" << "Every 5 days";
        QTest::newRow("daily, longer text") << "d02xyz" << "Every 2 days";
        // An interval of 00 would never move on, so the rule counts as none and has no
        // description.
        QTest::newRow("interval 00") << "d00" << "";
        QTest::newRow("too short") << "d1" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("unknown letter") << "x01" << "";
        QTest::newRow("capital letter") << "D01" << "";
        // Seven flags follow the x, Sunday first. In 0100100 the second and fifth are set, which
        // gives Monday and Thursday.
        QTest::newRow("weekly") << "w01x0100100" << "Every week at Monday Thursday";
        QTest::newRow("every 2 weeks") << "w02x1000001" << "Every 2 weeks at Sunday Saturday";
        // A weekly rule needs 11 characters. With 10 the interval can still be read but the flags
        // are left out, so the text ends after "at".
        QTest::newRow("weekly, length 10") << "w01x010010" << "Every week at";
        QTest::newRow("weekly, interval 00") << "w00x0100000" << "";
        // The single digit picks the kind of day. With 0 the last field is a day of the month
        // counted from 0, so 14 is the 15th.
        QTest::newRow("monthly day") << "m01x0x14" << "Every month at the 15th";
        QTest::newRow("monthly 21st") << "m01x0x20" << "Every month at the 21st";
        // With 1 to 5 the digit is the week within the month and the last field is a weekday: 2
        // and 01 give the second Monday.
        QTest::newRow("monthly weekday") << "m01x2x01" << "Every month at the second Monday";
        QTest::newRow("every 3 months") << "m03x0x00" << "Every 3 months at the 1st";
        QTest::newRow("Sunday as 0") << "m01x5x00" << "Every month at the fifth Sunday";
        QTest::newRow("Sunday as 7") << "m01x5x07" << "Every month at the fifth Sunday";
        QTest::newRow("monthly, length 5") << "m01x0" << "";
        // The week digit is there and gets named, but the weekday field is one character short and
        // is left out.
        QTest::newRow("monthly, length 7") << "m01x2x0" << "Every month at the second";
        QTest::newRow("monthly, interval 00") << "m00x0x14" << "";
        // A yearly rule puts the month, counted from 0, between the kind and the day: 11 is
        // December and 24 the 25th.
        QTest::newRow("yearly") << "y01x0x11x24" << "Every year at the 25th of December";
        QTest::newRow("every 2 years") << "y02x1x00x01" << "Every 2 years at the first Monday of January";
        QTest::newRow("yearly weekday") << "y01x4x10x04" << "Every year at the fourth Thursday of November";
        // The cut-off text keeps the blank after "the", so the comparison includes it.
        QTest::newRow("yearly, length 10") << "y01x0x11x2" << "Every year at the ";
    }
    void describesRule()
    {
        QFETCH(QString, repeat);
        QFETCH(QString, description);
        QCOMPARE(BWHelper::repeatDescription(repeat), description);
    }

    void illegalLengthIsLoggedOnlyWhenAsked()
    {
        {
            // The block ends this capture before the next begins, so the count further down covers
            // only messages written with the category switched on.
            LogCapture log;
            // One character short, so there would be something to report; the category is off by
            // default and stays silent.
            BWHelper::repeatDescription(QStringLiteral("w01x010010"));
            BWHelper::repeatsInTimespan(at("2011-12-05 09:00"), QDateTime(), QStringLiteral("d01"),
                                        dayStart("2011-12-09"), dayEnd("2011-12-09"));
            QCOMPARE(log.lines(), QStringList());
        }
        // Switches on debug output for this category alone.
        QLoggingCategory::setFilterRules(QStringLiteral("tessaly.repeats.debug=true"));
        LogCapture log;
        BWHelper::repeatDescription(QStringLiteral("w01x010010"));
        QVERIFY(!BWHelper::repeatsInTimespan(at("2011-12-05 09:00"), QDateTime(),
                                             QStringLiteral("m01x0x1"), dayStart("2011-12-09"),
                                             dayEnd("2011-12-09")));
        // An empty rule set restores the default, so later tests run with the category off again.
        QLoggingCategory::setFilterRules(QString());
        // One message from the description and one from the search, both for texts one character
        // too short.
        QCOMPARE(log.count(QStringLiteral("not loaded - illegal string length")), 2);
    }

    void summarisesSchedule()
    {
        const QString start = QStringLiteral("2011-12-05 13:30:00 +0000");
        const QString due = QStringLiteral("2011-12-09 17:00:00 +0000");
        // The expected display texts come from BWHelper itself, which keeps this test independent
        // of zone and locale; the form of those texts is checked elsewhere.
        const QString startText = BWHelper::storedToDisplayString(start);
        const QString dueText = BWHelper::storedToDisplayString(due);
        // If both texts were empty, the comparisons below could pass without showing that a date
        // was inserted.
        QVERIFY(!startText.isEmpty() && !dueText.isEmpty());
        // Without dates the rule stands alone, with no separator before or after it.
        QCOMPARE(BWHelper::scheduleSummaryText(QString(), QStringLiteral("d01"), QString()),
                 QStringLiteral("Every day"));
        // The parts are joined by " / ", and the due part ends in a blank, which the expected text
        // has to include.
        QCOMPARE(BWHelper::scheduleSummaryText(start, QStringLiteral("d01"), due),
                 QStringLiteral("Start: %1 / Every day / Due: %2 ").arg(startText, dueText));
        QCOMPARE(BWHelper::scheduleSummaryText(start, QString(), QString()),
                 QStringLiteral("Start: %1").arg(startText));
        // An unknown rule has no description, so it is dropped together with its separator.
        QCOMPARE(BWHelper::scheduleSummaryText(QString(), QStringLiteral("x01"), due),
                 QStringLiteral("Due: %1 ").arg(dueText));
        QCOMPARE(BWHelper::scheduleSummaryText(QString(), QString(), QString()), QString());
    }

    void findsOccurrenceInSpan_data()
    {
        // The columns follow the order of arguments to repeatsInTimespan: start, due date, rule,
        // then both ends of the span.
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("till");
        QTest::addColumn<bool>("found");
        const QDateTime none;
        const QDateTime mon = at("2011-12-05 09:00"); // a Monday

        // From Monday the 5th in steps of two days the next occurrence is the 7th, so the 6th
        // stays free.
        QTest::newRow("every 2 days, Wednesday") << mon << none << "d02" << dayStart("2011-12-07") << dayEnd("2011-12-07") << true;
        QTest::newRow("every 2 days, Tuesday") << mon << none << "d02" << dayStart("2011-12-06") << dayEnd("2011-12-06") << false;
        // An open span with no due date still has to give an answer: the first Monday after the
        // start of June is enough.
        QTest::newRow("no till and no end") << mon << none << "w01x0100000" << dayStart("2012-06-01") << none << true;
        // A rule with interval 00 finds nothing, not even the start itself. The same goes for a
        // text under three characters.
        QTest::newRow("interval 00 with start in span") << mon << none << "d00" << dayStart("2011-12-05") << dayEnd("2011-12-05") << false;
        QTest::newRow("too short with start in span") << mon << none << "d" << dayStart("2011-12-05") << dayEnd("2011-12-05") << false;
        // With an unknown letter the start still counts as a single occurrence; the next row shows
        // that nothing follows it.
        QTest::newRow("start in span, no rule") << mon << none << "x01" << dayStart("2011-12-05") << dayEnd("2011-12-05") << true;
        QTest::newRow("no rule") << mon << none << "x01" << dayStart("2011-12-06") << dayEnd("2011-12-06") << false;
        // Weekly text that is too short acts the same way: the start is found, a Monday one week
        // later is not.
        QTest::newRow("start in span, weekly length 10") << mon << none << "w01x010000" << dayStart("2011-12-05") << dayEnd("2011-12-05") << true;
        QTest::newRow("weekly length 10") << mon << none << "w01x010000" << dayStart("2011-12-12") << dayEnd("2011-12-12") << false;
        QTest::newRow("invalid start") << none << none << "d01" << dayStart("2011-12-06") << dayEnd("2011-12-06") << false;
        // The whole span lies before the start, and a rule never reaches backwards.
        QTest::newRow("start after till") << mon << none << "d01" << dayStart("2011-12-01") << dayEnd("2011-12-01") << false;

        // Rules started long ago are found however far back they start.
        QTest::newRow("daily from 600 days back") << at("2010-04-14 09:00") << none << "d01" << dayStart("2011-12-05") << dayEnd("2011-12-05") << true;
        // 1200 is a multiple of 3, so the 5th is an occurrence and the next one is the 8th. A span
        // of the 6th and 7th therefore misses, and one that runs to the 8th hits.
        const QDateTime farBack = mon.addDays(-1200);
        QTest::newRow("every 3 days from 1200 days back, on") << farBack << none << "d03" << dayStart("2011-12-05") << dayEnd("2011-12-05") << true;
        QTest::newRow("every 3 days from 1200 days back, off") << farBack << none << "d03" << dayStart("2011-12-06") << dayEnd("2011-12-07") << false;
        QTest::newRow("every 3 days from 1200 days back, later") << farBack << none << "d03" << dayStart("2011-12-06") << dayEnd("2011-12-08") << true;
        // The far end must not matter: the occurrence on the first day of the span already decides
        // the answer.
        QTest::newRow("open end") << at("2008-12-05 09:00") << none << "d01" << dayStart("2011-12-05") << at("9999-12-31 00:00") << true;

        // The due date ends the series, with a day's grace for a span that
        // ends near it.
        QTest::newRow("daily on the due day") << mon << at("2011-12-09 00:00") << "d01" << dayStart("2011-12-09") << dayEnd("2011-12-09") << true;
        // The due date is midnight at the start of the 9th, yet the row above still finds 09:00
        // that day. By the 12th the grace has run out.
        QTest::newRow("daily after the due day") << mon << at("2011-12-09 00:00") << "d01" << dayStart("2011-12-12") << dayEnd("2011-12-12") << false;
        QTest::newRow("weekly before the due day") << mon << at("2011-12-16 00:00") << "w01x0100000" << dayStart("2011-12-12") << dayEnd("2011-12-12") << true;
        // The due date lies between two Mondays: the 12th comes before the 16th and counts, the
        // 19th does not.
        QTest::newRow("weekly after the due day") << mon << at("2011-12-16 00:00") << "w01x0100000" << dayStart("2011-12-19") << dayEnd("2011-12-19") << false;

        // Weekly: the start's own week counts after the start; only flagged days.
        QTest::newRow("weekly, later day of the start week") << mon << none << "w01x0101010" << dayStart("2011-12-07") << dayEnd("2011-12-07") << true;
        // The flags 0101010 stand for Monday, Wednesday and Friday, so Tuesday the 6th is free.
        QTest::newRow("weekly, unflagged day") << mon << none << "w01x0101010" << dayStart("2011-12-06") << dayEnd("2011-12-06") << false;
        QTest::newRow("weekly, unflagged Sunday") << mon << none << "w01x0100000" << dayStart("2011-12-11") << dayEnd("2011-12-11") << false;
        // The start is a Wednesday. The flagged Monday lies in the same week but before it, so it
        // is not an occurrence.
        QTest::newRow("weekly, flagged day before the start") << at("2011-12-07 09:00") << none << "w01x0100000" << dayStart("2011-12-05") << dayEnd("2011-12-05") << false;
        // Weeks are counted from that of the start: the 12th is one week on and is skipped, the
        // 19th is two weeks on and counts.
        QTest::newRow("every 2 weeks, off week") << mon << none << "w02x0100000" << dayStart("2011-12-12") << dayEnd("2011-12-12") << false;
        QTest::newRow("every 2 weeks, on week") << mon << none << "w02x0100000" << dayStart("2011-12-19") << dayEnd("2011-12-19") << true;
        QTest::newRow("weekly from 3 years back") << at("2008-12-01 09:00") << none << "w01x0100100" << dayStart("2011-12-08") << dayEnd("2011-12-08") << true;
        QTest::newRow("weekly from 3 years back, unflagged") << at("2008-12-01 09:00") << none << "w01x0100100" << dayStart("2011-12-06") << dayEnd("2011-12-06") << false;
        // From 5 December 2008 to 2 December 2011 is 1092 days or 156 weeks, a multiple of 3. The
        // 9th is week 157 and falls between occurrences.
        QTest::newRow("every 3 weeks from 3 years back, on") << at("2008-12-05 09:00") << none << "w03x0000010" << dayStart("2011-12-02") << dayEnd("2011-12-02") << true;
        QTest::newRow("every 3 weeks from 3 years back, off") << at("2008-12-05 09:00") << none << "w03x0000010" << dayStart("2011-12-09") << dayEnd("2011-12-09") << false;
        // With no day flagged, the search has to end with "not found" even over a span of a year.
        QTest::newRow("weekly without flags") << mon << none << "w01x0000000" << dayStart("2011-12-06") << dayEnd("2012-12-06") << false;

        // Monthly.
        QTest::newRow("second Monday") << at("2011-01-10 09:00") << none << "m01x2x01" << dayStart("2011-12-12") << dayEnd("2011-12-12") << true;
        // The Mondays of December 2011 are the 5th, 12th, 19th and 26th, so the second is the
        // 12th.
        QTest::newRow("second Monday, first Monday") << at("2011-01-10 09:00") << none << "m01x2x01" << dayStart("2011-12-05") << dayEnd("2011-12-05") << false;
        QTest::newRow("second Sunday as 0") << at("2011-01-09 09:00") << none << "m01x2x00" << dayStart("2011-12-11") << dayEnd("2011-12-11") << true;
        // 00 and 07 both mean Sunday, and both must find the same day.
        QTest::newRow("second Sunday as 7") << at("2011-01-09 09:00") << none << "m01x2x07" << dayStart("2011-12-11") << dayEnd("2011-12-11") << true;
        QTest::newRow("second Sunday, first Sunday") << at("2011-01-09 09:00") << none << "m01x2x07" << dayStart("2011-12-04") << dayEnd("2011-12-04") << false;
        // No weekday has the number 9, so a whole month holds no match.
        QTest::newRow("weekday 9") << at("2011-01-09 09:00") << none << "m01x2x09" << dayStart("2011-12-01") << dayEnd("2011-12-31") << false;
        // February 2011 has four Mondays, and counting on to a fifth would land on 7 March. A
        // month without a fifth one is skipped instead.
        QTest::newRow("fifth Monday, month without one") << at("2011-01-31 09:00") << none << "m01x5x01" << dayStart("2011-03-07") << dayEnd("2011-03-07") << false;
        QTest::newRow("fifth Monday") << at("2011-01-31 09:00") << none << "m01x5x01" << dayStart("2011-05-30") << dayEnd("2011-05-30") << true;
        // Day 29 of February 2011 would roll over to 1 March; the rule skips that month and goes
        // on with 29 March.
        QTest::newRow("29th, not 1 March") << at("2011-01-29 09:00") << none << "m01x0x28" << dayStart("2011-03-01") << dayEnd("2011-03-01") << false;
        QTest::newRow("29th") << at("2011-01-29 09:00") << none << "m01x0x28" << dayStart("2011-03-29") << dayEnd("2011-03-29") << true;
        QTest::newRow("29th in a leap February") << at("2011-01-29 09:00") << none << "m01x0x28" << dayStart("2012-02-29") << dayEnd("2012-02-29") << true;
        // April has 30 days, so its 31st would roll over to 1 May in the same way.
        QTest::newRow("31st, not 1 May") << at("2011-01-31 09:00") << none << "m01x0x30" << dayStart("2011-05-01") << dayEnd("2011-05-01") << false;
        QTest::newRow("31st") << at("2011-01-31 09:00") << none << "m01x0x30" << dayStart("2011-05-31") << dayEnd("2011-05-31") << true;
        // The 5th of December is before the start on the 20th. The first occurrence is 5 January,
        // as the next row shows.
        QTest::newRow("monthly, not before the start") << at("2011-12-20 09:00") << none << "m01x0x04" << dayStart("2011-12-05") << dayEnd("2011-12-05") << false;
        QTest::newRow("monthly, month after the start") << at("2011-12-20 09:00") << none << "m01x0x04" << dayStart("2012-01-05") << dayEnd("2012-01-05") << true;
        // Counted from January, October is nine months on and fits the interval of three; November
        // is ten.
        QTest::newRow("every 3 months, on") << at("2011-01-15 09:00") << none << "m03x0x14" << dayStart("2011-10-15") << dayEnd("2011-10-15") << true;
        QTest::newRow("every 3 months, off") << at("2011-01-15 09:00") << none << "m03x0x14" << dayStart("2011-11-15") << dayEnd("2011-11-15") << false;
        // Occurrences take their time of day from the start. 09:00 is before the span opens at
        // 09:30, so the right day alone is not enough.
        QTest::newRow("monthly, time of day counts") << at("2011-01-15 09:00") << none << "m01x0x14" << at("2011-11-15 09:30") << dayEnd("2011-11-15") << false;

        // Yearly.
        QTest::newRow("25 December") << at("2008-12-25 10:00") << none << "y01x0x11x24" << dayStart("2011-12-25") << dayEnd("2011-12-25") << true;
        QTest::newRow("25 December, day before") << at("2008-12-25 10:00") << none << "y01x0x11x24" << dayStart("2011-12-24") << dayEnd("2011-12-24") << false;
        // In a common year the date is neither moved back to 28 February nor on to 1 March, and
        // the span covers both days.
        QTest::newRow("29 February, common year") << at("2012-02-29 09:00") << none << "y01x0x01x28" << dayStart("2013-02-28") << dayEnd("2013-03-01") << false;
        QTest::newRow("29 February, leap year") << at("2012-02-29 09:00") << none << "y01x0x01x28" << dayStart("2016-02-29") << dayEnd("2016-02-29") << true;
        // The Thursdays of November 2011 are the 3rd, 10th, 17th and 24th.
        QTest::newRow("fourth Thursday of November") << at("2005-11-24 09:00") << none << "y01x4x10x04" << dayStart("2011-11-24") << dayEnd("2011-11-24") << true;
        QTest::newRow("fourth Thursday, day after") << at("2005-11-24 09:00") << none << "y01x4x10x04" << dayStart("2011-11-25") << dayEnd("2011-11-25") << false;
        // Counted from 2008 the rule falls in 2010 and 2012, not in 2011.
        QTest::newRow("every 2 years, off year") << at("2008-12-25 10:00") << none << "y02x0x11x24" << dayStart("2011-12-25") << dayEnd("2011-12-25") << false;
        // The month field ends at 11, so 12 names no month and the whole year stays empty.
        QTest::newRow("month 12") << at("2008-12-25 10:00") << none << "y01x0x12x00" << dayStart("2011-01-01") << dayEnd("2011-12-31") << false;

        // Occurrences keep the local wall-clock time across clock changes
        // (March, April, October and November hold the changes of every zone
        // tested).
        QTest::newRow("spring, same wall time") << at("2011-03-01 09:00") << none << "d01" << at("2011-04-10 08:59") << at("2011-04-10 09:01") << true;
        QTest::newRow("spring, not an hour off") << at("2011-03-01 09:00") << none << "d01" << at("2011-04-10 09:01") << at("2011-04-10 09:59") << false;
        // In Berlin 09:00 on 1 September is 07:00 UTC. Repeating that instant would give 08:00
        // local time on 10 November, outside this span of two minutes.
        QTest::newRow("autumn, same wall time") << at("2011-09-01 09:00") << none << "d01" << at("2011-11-10 08:59") << at("2011-11-10 09:01") << true;
        // This span holds the 08:00 that repeating by UTC would give in Berlin and New York, and
        // it must stay empty.
        QTest::newRow("autumn, not an hour off") << at("2011-09-01 09:00") << none << "d01" << at("2011-11-10 08:00") << at("2011-11-10 08:58") << false;
    }
    void findsOccurrenceInSpan()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, repeat);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, till);
        QFETCH(bool, found);
        QCOMPARE(BWHelper::repeatsInTimespan(start, end, repeat, from, till), found);
    }

    void readsStoredStartAndBounds()
    {
        // As the item list asks: stored texts read back, bounds in UTC.
        const QDateTime start = BWHelper::dateTimeFromStoredString(
            BWHelper::normalizeDateTimeInput(QStringLiteral("2011-12-05 09:00")));
        // In Sydney this local midnight is 13:00 UTC on the 6th, so taking the day from the UTC
        // value would pick the wrong weekday.
        const QDateTime from = dayStart("2011-12-07").toUTC();
        const QDateTime till = dayEnd("2011-12-07").toUTC();
        // The fourth flag is Wednesday, the weekday of 7 December 2011; the rule below flags
        // Thursday and must miss.
        QVERIFY(BWHelper::repeatsInTimespan(start, QDateTime(), QStringLiteral("w01x0001000"), from, till));
        QVERIFY(!BWHelper::repeatsInTimespan(start, QDateTime(), QStringLiteral("w01x0000100"), from, till));
        // The due day's grace is counted in local days, whatever zone the
        // bounds are given in.
        const QDateTime due = BWHelper::dateTimeFromStoredString(
            BWHelper::normalizeDateTimeInput(QStringLiteral("2011-12-07")));
        // A due date typed without a time is local midnight, and 09:00 on that day still counts.
        QVERIFY(BWHelper::repeatsInTimespan(start, due, QStringLiteral("d01"), from, till));
        // This span ends two days after the due day, so the grace no longer applies.
        QVERIFY(!BWHelper::repeatsInTimespan(start, due, QStringLiteral("d01"),
                                             dayStart("2011-12-08").toUTC(), dayEnd("2011-12-09").toUTC()));
    }
};

TESSALY_TEST_MAIN(TestBWHelperRepeats)
#include "tst_bwhelperrepeats.moc"
