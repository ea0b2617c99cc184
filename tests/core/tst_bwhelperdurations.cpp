/*
 * Checks BWHelper's durations from typed text to the normal form "days:hours:minutes", and from
 * there to single parts and display text. The normal form has no padding and no carry, and the
 * readers also take shorter and decimal forms. Nothing here depends on the clock or the time zone,
 * so there is no setup.
 */
#include "BWHelper.h"
#include "TestMain.h"

class TestBWHelperDurations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void normalizesTypedDuration_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("duration");
        // After a word of days, a bare number means hours.
        QTest::newRow("days and hours") << "2d 3" << "2:3:0";
        QTest::newRow("hours and minutes with h") << "1:30h" << "0:1:30";
        QTest::newRow("three parts") << "1:2:3" << "1:2:3";
        QTest::newRow("days alone") << "2d" << "2:0:0";
        QTest::newRow("hours with h") << "5h" << "0:5:0";
        QTest::newRow("days then hours and minutes") << "1d 2:15" << "1:2:15";
        // Words are applied from left to right: 1:2:3 sets all parts, then 4 replaces the hours
        // and leaves day 1 and minute 3.
        QTest::newRow("later word overwrites") << "1:2:3 4" << "1:4:3";
        // The empty word after the blank is applied as hours too, and its zero replaces the 3.
        QTest::newRow("trailing blank zeroes the hours") << "3 " << "0:0:0";
        QTest::newRow("empty") << "" << "0:0:0";
        QTest::newRow("2days reads 2day") << "2days" << "0:0:0";
        QTest::newRow("four parts change nothing") << "1:2:3:4" << "0:0:0";
        // 90 minutes stay 90 instead of becoming 1:30.
        QTest::newRow("no carry") << "0:0:90" << "0:0:90";
    }
    void normalizesTypedDuration()
    {
        QFETCH(QString, typed);
        QFETCH(QString, duration);
        QCOMPARE(BWHelper::normalizeDurationInput(typed), duration);
    }

    void readsDurationParts_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::newRow("three parts") << "1:2:3" << 1 << 2 << 3;
        QTest::newRow("two parts") << "2:45" << 0 << 2 << 45;
        QTest::newRow("decimal dot") << "1.5" << 0 << 1 << 30;
        // The part after the comma is a fraction of an hour: 0.25 times 60 is 15 minutes.
        QTest::newRow("decimal comma") << "1,25" << 0 << 1 << 15;
        QTest::newRow("decimal two places") << "2.75" << 0 << 2 << 45;
        QTest::newRow("fraction only") << ".5" << 0 << 0 << 30;
        QTest::newRow("bare number is hours") << "5" << 0 << 5 << 0;
        // With a second dot the fraction is dropped and only the leading 1 hour is kept.
        QTest::newRow("two dots") << "1.5.3" << 0 << 1 << 0;
        QTest::newRow("no carry") << "0:0:90" << 0 << 0 << 90;
        QTest::newRow("empty") << "" << 0 << 0 << 0;
    }
    void readsDurationParts()
    {
        QFETCH(QString, duration);
        QFETCH(int, days);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        // Each part is read from the same text by its own call, so the three calls have to agree
        // on its form.
        QCOMPARE(BWHelper::durationDays(duration), days);
        QCOMPARE(BWHelper::durationHours(duration), hours);
        QCOMPARE(BWHelper::durationMinutes(duration), minutes);
    }

    void displaysDuration_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("longText");
        QTest::newRow("all parts") << "1:2:30" << "1d 02:30h" << "1 days, 2 hours, 30 minutes";
        QTest::newRow("minutes") << "0:0:45" << "00:45h" << "45 minutes";
        // The blank that separates days from the time stays when no time follows; comparisons have
        // to include it.
        QTest::newRow("days keep their blank") << "2:0:0" << "2d " << "2 days";
        QTest::newRow("nothing") << "0:0:0" << "" << "";
        // The long text does not switch to the singular, hence "1 hours".
        QTest::newRow("decimal hours") << "1.5" << "01:30h" << "1 hours, 30 minutes";
        QTest::newRow("days and minutes") << "3:0:5" << "3d 00:05h" << "3 days, 5 minutes";
        QTest::newRow("empty") << "" << "" << "";
    }
    void displaysDuration()
    {
        QFETCH(QString, duration);
        QFETCH(QString, compact);
        QFETCH(QString, longText);
        QCOMPARE(BWHelper::durationDisplayText(duration, true), compact);
        QCOMPARE(BWHelper::durationDisplayText(duration, false), longText);
    }

    void typedDurationDisplaysAsEntered()
    {
        // The typed text passes through the normal form "1:2:30" before it is displayed.
        QCOMPARE(BWHelper::durationDisplayText(BWHelper::normalizeDurationInput(QStringLiteral("1d 2:30")), true),
                 QStringLiteral("1d 02:30h"));
    }
};

TESSALY_TEST_MAIN(TestBWHelperDurations)
#include "tst_bwhelperdurations.moc"
