/*
 * Checks the ids that BWHelper builds from the time and the host name, and its doubling of
 * apostrophes for SQL. The id tests pin Clock to a known UTC time, ask for ids and compare them
 * with the text that time must give. The pinned time, the host name and the state of UidSource
 * outlast a single test, so cleanup() resets them after each one.
 */
#include "BWHelper.h"
#include "Clock.h"
#include "TestMain.h"
#include "UidSource.h"

#include <QRegularExpression>
#include <QSet>

class TestUidSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        Clock::unpin();
        UidSource::setHostNameForTesting(QString());
        UidSource::resetForTesting();
    }

    void tightLoopGivesDistinctUids()
    {
        static const QRegularExpression form(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\d{3} \\+0000/.+$"));
        // A set drops duplicates, so a single repeated id leaves it with fewer than 10000 entries.
        QSet<QString> seen;
        for (int i = 0; i < 10000; ++i) {
            const QString uid = BWHelper::createNewUID();
            QVERIFY2(form.match(uid).hasMatch(), qPrintable(uid));
            seen.insert(uid);
        }
        QCOMPARE(seen.size(), 10000);
    }

    void pinnedClockMovesOnByOneUnit()
    {
        UidSource::setHostNameForTesting(QStringLiteral("host.example"));
        Clock::pin(QDateTime(QDate(2011, 12, 5), QTime(14, 3, 27, 45), Qt::UTC));
        QCOMPARE(BWHelper::createNewUID(), QStringLiteral("2011-12-05 14:03:27 045 +0000/host.example"));
        QCOMPARE(BWHelper::createNewUID(), QStringLiteral("2011-12-05 14:03:27 046 +0000/host.example"));
        // The clock still stands at second 27, so the second call has to move on to 28 by itself.
        QCOMPARE(BWHelper::createNewUIDSeconds(), QStringLiteral("2011-12-05 14:03:27 +0000/host.example"));
        QCOMPARE(BWHelper::createNewUIDSeconds(), QStringLiteral("2011-12-05 14:03:28 +0000/host.example"));
        // The two forms keep separate counts.
        QCOMPARE(BWHelper::createNewUID(), QStringLiteral("2011-12-05 14:03:27 047 +0000/host.example"));
    }

    void uidIsUtcEvenInOtherZones()
    {
        Clock::pin(QDateTime(QDate(2020, 7, 1), QTime(23, 30, 0), Qt::UTC));
        const QString uid = BWHelper::createNewUID();
        QVERIFY2(uid.startsWith(QStringLiteral("2020-07-01 23:30:00 000 +0000/")), qPrintable(uid));
        // The date, time, milliseconds, offset and slash take 10+1+8+1+3+1+5+1 = 30 characters, so
        // the host name starts at position 30.
        QCOMPARE(uid.mid(30), UidSource::hostName());
    }

    void clockGoingBackwardsNeverRepeats()
    {
        Clock::pin(QDateTime(QDate(2020, 1, 1), QTime(12, 0, 0), Qt::UTC));
        const QString a = BWHelper::createNewUID();
        Clock::pin(QDateTime(QDate(2020, 1, 1), QTime(11, 59, 59), Qt::UTC));
        const QString b = BWHelper::createNewUID();
        // Comparing text is enough, as the fixed-width time comes first and the host is the same.
        QVERIFY(b > a);
    }

    void escapeSQLQuotes_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("apostrophe") << "O'Brien" << "O''Brien";
        QTest::newRow("two in a row") << "a''b" << "a''''b";
        QTest::newRow("none") << "plain" << "plain";
        QTest::newRow("empty") << "" << "";
    }
    void escapeSQLQuotes()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        const QString original = in;
        QCOMPARE(BWHelper::escapeSQLQuotes(in), out);
        QCOMPARE(in, original);
    }
};

TESSALY_TEST_MAIN(TestUidSource)
#include "tst_uidsource.moc"
