#include "BWDBHelper.h"
#include "DetailsTestSupport.h"
#include "HeldWriteQueue.h"
#include "ModelWriteChecks.h"
#include "RefusedWriteNotice.h"
#include "TLCollectionDetailsInspector.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WindowWriteQueue.h"

#include <QSignalSpy>

using namespace DetailsTestSupport;
using namespace ModelWriteChecks;

// The details window's writes to a project or context that a partner's
// sync deleted while it was on show.
class TestTLCollectionDetailsGone : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(bool, queued);
        // The queue holds writes on SQLite only: no database for a case
        // skipped on PostgreSQL.
        if (queued && TestDatabase::backendName(backend) != QLatin1String("sqlite"))
            QSKIP("PostgreSQL writes at once");
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillEditedRows());
    }

    // A partner's sync deleted the project or context on show: every field
    // the window writes is refused, at once or from the queue, logs
    // nothing for partners, is told once, and the window shows what is
    // stored (nothing) again.
    void aFieldOfARowThatIsGoneIsRefused_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("treeCopy"); // the tree's copy is written with it
        QTest::addColumn<bool>("queued");

        struct Case
        {
            const char *uid;
            const char *field;
            const char *value;
            bool treeCopy;
        };
        const Case cases[] = {
            { "p1", "name", "Yard", true },
            { "p1", "category", "2", true },
            { "p1", "flagged", "0", true },
            { "p1", "status", "1", true },
            { "p1", "runstatus", "3", true },
            { "p1", "task_priority", "1", true },
            { "p1", "task_type", "1", true },
            { "p1", "protectionlevel", "5", false },
            { "p1", "start_dt", "2024-06-01 07:00:00 +0000", false },
            { "p1", "end_dt", "2024-06-01 07:00:00 +0000", false },
            { "c3", "subject", "Jo", true },
            { "c3", "adr_acronym", "JB", false },
            { "c3", "adr_email", "x@y.z", false },
            { "c3", "adr_phone", "555", false },
            { "c3", "adr_company", "Acme", false },
            { "c3", "adr_division", "Sales", false },
            { "c3", "location_name", "Desk", false },
            { "c3", "location_street", "Main St", false },
            { "c3", "location_city", "Bern", false },
            { "c3", "location_zip", "3000", false },
            { "c3", "location_country", "CH", false },
        };
        for (bool queued : { false, true }) {
            for (const Case &c : cases) {
                QTest::addRow("%s, %s", c.field, queued ? "queued" : "at once")
                    << c.uid << c.field << c.value << c.treeCopy << queued;
            }
        }
    }
    // A field of a project or context deleted behind the window's back (a
    // partner's sync): refused, told once, nothing logged for the partners,
    // and the window shows no row any more, so that nothing more is typed
    // into it.
    void aFieldOfARowThatIsGoneIsRefused()
    {
        QFETCH(QString, uid);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, treeCopy);
        QFETCH(bool, queued);
        EditedWindow window(uid);
        const QString table = uid.startsWith(QLatin1Char('p')) ? QStringLiteral("tlprojects") : QStringLiteral("tlcontexts");
        // The main window tells of a queued write the database refused.
        QWidget mainWindow;
        QObject::connect(WindowWriteQueue::notifier(), &WindowWriteQueue::refused, &mainWindow,
                         [&mainWindow] { RefusedWriteNotice::tell(&mainWindow); });
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("delete from %1 where uid=?").arg(table), { uid }));
        QCOMPARE(syncLog(), QStringList());
        window.takeEvents();

        HeldWriteQueue queue;
        QSignalSpy written(WindowWriteQueue::notifier(), &WindowWriteQueue::written);
        QSignalSpy refused(WindowWriteQueue::notifier(), &WindowWriteQueue::refused);
        if (queued)
            queue.hold(BWDBHelper::masterDatabase());
        window.window.ReviewDataChangedForField(field, value);
        if (queued) {
            QVERIFY(WindowWriteQueue::isBusy());
            queue.release();
            // The holding write, the tree's copy and the field.
            QTRY_COMPARE(written.count() + refused.count(), treeCopy ? 3 : 2);
            // Every done has been called, the refusal told.
            QTRY_VERIFY(WindowWriteQueue::isIdle());
        }

        QCOMPARE(syncLog(), QStringList());
        QCOMPARE(TestDatabase::count(table, "uid=?", { uid }), 0);
        QCOMPARE(noticesOver(&window.window) + noticesOver(&mainWindow), 1);
        const QStringList events = window.takeEvents();
        QVERIFY2(!events.contains(QStringLiteral("projectStatusChanged")) || queued, qPrintable(events.join(", ")));
        QCOMPARE(lastOf(events, QStringLiteral("qtItemType")), QStringLiteral("qtItemType=string:"));
        // The tree no longer lists what is not stored.
        QVERIFY(!window.model.indexForUID(uid).isValid());
        // Nothing more is taken for it.
        window.window.ReviewDataChangedForField(field, value);
        // Taken at once or not at all; what it posted runs with this turn.
        QCoreApplication::processEvents();
        QVERIFY(!WindowWriteQueue::isBusy());
        QCOMPARE(syncLog(), QStringList());
        QCOMPARE(noticesOver(&window.window) + noticesOver(&mainWindow), 1);
        // The other rows are left alone.
        QCOMPARE(ModelWriteChecks::stored("tlprojects", "name", "p2"), QStringLiteral("Bare"));
        QCOMPARE(ModelWriteChecks::stored("tlcontexts", "subject", "c4"), QStringLiteral("Bob"));
    }
};

TESSALY_TEST_MAIN(TestTLCollectionDetailsGone)
#include "tst_tlcollectiondetailsgone.moc"
