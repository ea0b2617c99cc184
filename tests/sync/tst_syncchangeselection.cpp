/*
 * Checks which rows and deletions FL1SyncController puts into the change document for a sync
 * partner, and how a finished sync is recorded. fillBase() writes rows together with log entries
 * dated around one fixed last-sync moment, while changedRows() and deletedRows() hold the matching
 * expected answers. The tests build an engine for a policy, ask it for a document, parse the text
 * and compare the uids found with those answers. The clock is pinned during a test because the
 * start moment in the document is compared exactly and is later fed back as the new last sync.
 * Every data row starts on a freshly opened database.
 */
#include "Clock.h"
#include "FL1SyncController.h"
#include "BWDBHelper.h"
#include "SyncFixture.h"
#include "SyncTables.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QSqlQuery>
#include <QTimeZone>

using namespace SyncFixture;

namespace {

// The expected outcome of one half of a document. It travels through the int columns of
// selection_data() and is cast back in selection(), so changes and deletions can expect different
// outcomes in one case.
enum Selection { Every, SinceLastSync };

// The partners' last sync in the cases below.
QString lastSync()
{
    // Month, day and hour: this is 2024-03-02 12:00:00 +0000. The dates in fillBase() are chosen
    // around it, so moving it changes what SinceLastSync must contain.
    return at(3, 2, 12);
}

// The same rows in every case: a bit of everything written well before the
// last sync, then changes around it.
bool fillBase()
{
    // 26 hours before lastSync(), so entries with this date belong to a full selection only.
    const QString t0 = at(3, 1, 10);
    const QString ins = QStringLiteral("INSERT");
    const QString upd = QStringLiteral("UPDATE");
    const QString del = QStringLiteral("DELETE");
    // The && chain stops at the first failed insert and carries the failure to the return value;
    // callers verify that, so a half-filled database never reaches the comparisons.
    bool ok = row(QStringLiteral("tlcontexts"), { { "uid", "c1" }, { "subject", "Home" } })
        && row(QStringLiteral("tlprojects"), { { "uid", "p1" }, { "name", "Garden" } })
        && row(QStringLiteral("tlitems"), { { "uid", "i1" }, { "name", "old" } })
        && row(QStringLiteral("tlprojectcontext"), { { "uid", "pc1" }, { "projectuid", "p1" } })
        && row(QStringLiteral("tlitemcontext"), { { "uid", "ic1" }, { "itemuid", "i1" } })
        && row(QStringLiteral("tlitempredecessors"), { { "uid", "pr1" }, { "itemuid", "i1" } })
        && row(QStringLiteral("tlitemprogress"), { { "uid", "pg1" }, { "results", "done" } })
        && row(QStringLiteral("tlattachments"), { { "uid", "a1" }, { "link", "http://a" } })
        && row(QStringLiteral("tlattachments"), { { "uid", "a2" }, { "link", "file:///b" },
                                                  { "attachment", QByteArray("Ymxv") } });
    // Each row needs a log entry of its own, dated t0, to count as old in the incremental cases.
    // Only the first pair names its type: the element type of the list is deduced from it, and the
    // braced entries convert to it.
    for (const auto &[table, uid] : { std::pair("tlcontexts", "c1"), { "tlprojects", "p1" }, { "tlitems", "i1" },
                                      { "tlprojectcontext", "pc1" }, { "tlitemcontext", "ic1" },
                                      { "tlitempredecessors", "pr1" }, { "tlitemprogress", "pg1" },
                                      { "tlattachments", "a1" }, { "tlattachments", "a2" } })
        ok = ok && logged(ins, QString::fromLatin1(table), QString::fromLatin1(uid), t0);
    // A deletion leaves no row behind, only this entry. Being older than the last sync, x0 tells a
    // full list of deletions from an incremental one.
    ok = ok && logged(del, QStringLiteral("tlitems"), QStringLiteral("x0"), t0);

    // Changed in the very second of the last sync: sent again.
    ok = ok && row(QStringLiteral("tlitems"), { { "uid", "i2" }, { "name", "boundary" } })
        && logged(ins, QStringLiteral("tlitems"), QStringLiteral("i2"), t0)
        && logged(upd, QStringLiteral("tlitems"), QStringLiteral("i2"), lastSync());
    // Changed one second before: not sent.
    ok = ok && row(QStringLiteral("tlitems"), { { "uid", "i5" }, { "name", "before" } })
        && logged(ins, QStringLiteral("tlitems"), QStringLiteral("i5"), t0)
        && logged(upd, QStringLiteral("tlitems"), QStringLiteral("i5"), at(3, 2, 11, 59, 59));
    // Inserted and changed after it: sent once.
    ok = ok && row(QStringLiteral("tlitems"), { { "uid", "i3" }, { "name", "twice" } })
        && logged(ins, QStringLiteral("tlitems"), QStringLiteral("i3"), at(3, 2, 13))
        && logged(upd, QStringLiteral("tlitems"), QStringLiteral("i3"), at(3, 2, 14));
    // A link inserted and deleted again after it: only its deletion.
    ok = ok && logged(ins, QStringLiteral("tlitemcontext"), QStringLiteral("ic2"), at(3, 2, 13))
        && logged(del, QStringLiteral("tlitemcontext"), QStringLiteral("ic2"), at(3, 2, 14));
    // Three hours after the last sync, so x1 is expected in both selections.
    ok = ok && logged(del, QStringLiteral("tlitems"), QStringLiteral("x1"), at(3, 2, 15));
    // A file attachment (never among the rows) and a web link, both new.
    ok = ok && row(QStringLiteral("tlattachments"), { { "uid", "a3" }, { "link", "file:///c" },
                                                      { "attachment", QByteArray("Yw==") } })
        && logged(ins, QStringLiteral("tlattachments"), QStringLiteral("a3"), at(3, 2, 16))
        && row(QStringLiteral("tlattachments"), { { "uid", "a4" }, { "link", "http://d" } })
        && logged(upd, QStringLiteral("tlattachments"), QStringLiteral("a4"), at(3, 2, 16));
    return ok;
}

// The expected "table:uid" strings for INSERT_UPDATE. The order counts, since the lists are
// compared element by element with what Parsed::uids() returns.
QStringList changedRows(Selection selection)
{
    // i2 is in because the second of the last sync itself counts, while i5 at 11:59:59 is out. i3
    // has two log entries but appears once. a4 has only an UPDATE entry, which is enough. a3 is
    // new too, but it carries data and so is left to the attachment list.
    if (selection == SinceLastSync)
        return { "tlattachments:a4", "tlitems:i2", "tlitems:i3" };
    // The three GLOBAL projects are not written by fillBase(); they are already in a fresh
    // database. a2 and a3 are missing on purpose, as attachments with data, and so is ic2, which
    // has log entries but no row.
    QStringList all { "tlcontexts:c1", "tlprojects:p1", "tlprojects:GLOBAL INBOX", "tlprojects:GLOBAL COMPLETED",
                      "tlprojects:GLOBAL DELETED", "tlitems:i1", "tlitems:i2", "tlitems:i3", "tlitems:i5",
                      "tlprojectcontext:pc1", "tlitemcontext:ic1", "tlitempredecessors:pr1", "tlitemprogress:pg1",
                      "tlattachments:a1", "tlattachments:a4" };
    // The list above is grouped by table for reading, so it must be sorted before it can be
    // compared.
    all.sort();
    return all;
}

// The counterpart for the DELETE section, written in sorted order already. ic2 is here although
// the partner never saw it: its insertion after the last sync does not cancel the deletion.
QStringList deletedRows(Selection selection)
{
    if (selection == SinceLastSync)
        return { "tlitemcontext:ic2", "tlitems:x1" };
    return { "tlitemcontext:ic2", "tlitems:x0", "tlitems:x1" };
}

} // namespace

// Runs against every backend that TestDatabase offers. The tests share no rows, so each one writes
// the log entries and sync records it relies on.
class TestSyncChangeSelection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Global data: Qt Test repeats the test functions for each backend row added here.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        // 09:30 in Berlin is 08:30 UTC on this winter date, later than every entry of fillBase().
        // A zone other than UTC makes a missing conversion show up in syncStartedAt.
        Clock::pin(QDateTime(QDate(2024, 3, 5), QTime(9, 30), QTimeZone("Europe/Berlin")));
    }
    // Qt Test calls this after a failed test too, so a pinned clock does not leak into the next
    // one.
    void cleanup() { Clock::unpin(); }

    void selection_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("records"); // partner|lastsync|success
        QTest::addColumn<int>("changed");
        // The columns changed and deleted hold Selection values as int, one for each half of the
        // document.
        QTest::addColumn<int>("deleted");
        const QString s = lastSync();
        for (int policy : { Partner, Cloud }) {
            const char *v = policy == Cloud ? "1.1" : "1.0";
            QTest::addRow("first sync, %s", v) << policy << "new" << QStringList() << int(Every) << int(Every);
            QTest::addRow("incremental, %s", v)
                << policy << "partner" << QStringList { "partner|" + s + "|YES" } << int(SinceLastSync)
                << int(SinceLastSync);
            // The two halves are chosen separately: with an empty key all rows are sent again, yet
            // the deletions still start at the last sync recorded under that empty key.
            QTest::addRow("empty key, %s", v)
                << policy << "" << QStringList { "|" + s + "|YES" } << int(Every) << int(SinceLastSync);
            // The full-push key is the cloud client's; to the partner app's
            // engine it is a key like any other.
            QTest::addRow("full key, %s", v)
                << policy << "BW-FULL-SYNC-REQUEST" << QStringList { "BW-FULL-SYNC-REQUEST|" + s + "|YES" }
                << int(policy == Cloud ? Every : SinceLastSync) << int(SinceLastSync);
        }
        // The two look-alike keys carry 2024-01-01, before every log entry. If the quote were
        // doubled or dropped on the way to the database, one of those dates would be used and old
        // rows such as i1 would appear.
        QTest::addRow("key with a quote")
            << int(Cloud) << "O'Neil"
            << QStringList { "O'Neil|" + s + "|YES", "O''Neil|" + at(1, 1, 0) + "|YES", "ONeil|" + at(1, 1, 0) + "|YES" }
            << int(SinceLastSync) << int(SinceLastSync);
        // Only the newest successful record of this very key may count, which is 2024-03-02 12:00.
        // Taking the failed one of 2024-03-03 or the other partner's of 2024-03-04 would leave
        // nothing to send, and taking 2024-03-01 00:00 would bring in the entries dated t0.
        QTest::addRow("newest of several records")
            << int(Partner) << "many"
            << QStringList { "many|" + at(3, 1, 0) + "|YES", "many|" + s + "|YES", "many|" + at(3, 3, 0) + "|NO",
                             "many||YES", "other|" + at(3, 4, 0) + "|YES" }
            << int(SinceLastSync) << int(SinceLastSync);
        // A failed sync counts as no sync, so the result equals that of a new partner.
        QTest::addRow("only unsuccessful records")
            << int(Cloud) << "failed" << QStringList { "failed|" + s + "|NO" } << int(Every) << int(Every);
    }
    void selection()
    {
        QFETCH(int, policy);
        QFETCH(QString, key);
        QFETCH(QStringList, records);
        QFETCH(int, changed);
        QFETCH(int, deleted);
        QVERIFY(fillBase());
        // A record splits into key, date and success, so "many||YES" gives an empty date. That one
        // is handed to synced() as a null string. A key in these cases must not contain the
        // separator.
        for (const QString &r : records) {
            const QStringList f = r.split(QLatin1Char('|'));
            QVERIFY(synced(f.at(0), f.at(1).isEmpty() ? QString() : f.at(1), f.at(2)));
        }
        const auto e = engine(policy);
        const SyncChangeDocument doc = e->getChangesForSyncPartner(key);
        QVERIFY2(doc.isValid(), qPrintable(doc.error));

        // The cloud document carries the values of its rows in base64. The second argument lets
        // the parser undo that, so both policies are compared with the same plain uids.
        const Parsed p = parse(doc.text, policy == Cloud);
        QVERIFY2(p.wellFormed, qPrintable(p.error));
        QCOMPARE(p.root, QStringLiteral("SYNC"));
        QCOMPARE(p.rootAttributes.value(QStringLiteral("Sender")), QStringLiteral("ME"));
        QCOMPARE(p.rootAttributes.value(QStringLiteral("Version")), policy == Cloud ? "1.1" : "1.0");
        // Without being asked for it, only the partner app's document ends with the attachment
        // list.
        const QStringList sections = policy == Cloud
            ? QStringList { "INSERT_UPDATE", "DELETE" }
            : QStringList { "INSERT_UPDATE", "DELETE", "ATTACHMENT_LIST" };
        QCOMPARE(p.sections, sections);
        // Every table has its element in both sections, even with no records, and in the order of
        // SyncTables::names().
        QCOMPARE(p.tables.value(QStringLiteral("INSERT_UPDATE")), SyncTables::names());
        QCOMPARE(p.tables.value(QStringLiteral("DELETE")), SyncTables::names());

        QCOMPARE(p.uids(QStringLiteral("INSERT_UPDATE")), changedRows(Selection(changed)));
        QCOMPARE(p.uids(QStringLiteral("DELETE")), deletedRows(Selection(deleted)));
        // Deletions carry nothing but the uid.
        for (const QString &table : SyncTables::names()) {
            for (const Record &r : p.records.value(QStringLiteral("DELETE/") + table))
                QCOMPARE(r.keys(), QStringList { QStringLiteral("uid") });
        }
        // Exact equality works only because the clock stands still.
        QCOMPARE(doc.syncStartedAt, Clock::nowUtc());
        // Comparing two QDateTime values compares the moment, not the zone: 09:30 in Berlin would
        // equal 08:30 UTC. The time specification therefore needs its own check.
        QCOMPARE(doc.syncStartedAt.timeSpec(), Qt::UTC);
    }

    void attachmentListIsEveryAttachmentWithData()
    {
        QVERIFY(fillBase());
        const auto partner = engine(Partner);
        const auto cloud = engine(Cloud);
        // One was logged before the last sync and one after it, since the list does not depend on
        // dates. a1 and a4 are web links without data and stay out.
        const QStringList withData { QStringLiteral("a2"), QStringLiteral("a3") };
        QCOMPARE(partner->getAttachmentListForSyncPartner(QStringLiteral("anyone")), withData);
        QCOMPARE(cloud->getAttachmentListForSyncPartner(QString()), withData);

        // Passing true asks for the list in the document itself, which makes the cloud policy
        // write the section as well. It must then hold the same uids, in the same order, as the
        // direct call.
        for (FL1SyncController *e : { partner.get(), cloud.get() }) {
            const Parsed p = parse(e->getChangesForSyncPartner(QStringLiteral("new"), true).text,
                                   e->policy().isCloudService());
            QCOMPARE(p.sections.last(), QStringLiteral("ATTACHMENT_LIST"));
            QCOMPARE(p.tables.value(QStringLiteral("ATTACHMENT_LIST")), QStringList { "ATTACHMENT_UID_LIST" });
            QStringList listed;
            for (const Record &r : p.records.value(QStringLiteral("ATTACHMENT_LIST/ATTACHMENT_UID_LIST")))
                listed << r.value(QStringLiteral("uid"));
            QCOMPARE(listed, withData);
        }
    }

    void emptyDatabase_data() { addPolicyData(); }
    void emptyDatabase()
    {
        QFETCH(int, policy);
        // A fresh database already holds the GLOBAL projects, which would otherwise be sent as
        // rows.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("delete from tlprojects")));
        const SyncChangeDocument doc = engine(policy)->getChangesForSyncPartner(QStringLiteral("new"));
        QVERIFY2(doc.isValid(), qPrintable(doc.error));
        const Parsed p = parse(doc.text, policy == Cloud);
        QVERIFY(p.wellFormed);
        QCOMPARE(p.tables.value(QStringLiteral("INSERT_UPDATE")), SyncTables::names());
        QCOMPARE(p.tables.value(QStringLiteral("DELETE")), SyncTables::names());
        QCOMPARE(p.uids(QStringLiteral("INSERT_UPDATE")), QStringList());
        QCOMPARE(p.uids(QStringLiteral("DELETE")), QStringList());
        // With nothing to list, the partner's document still has the section and its empty table,
        // while the cloud document has no such section at all.
        if (policy == Partner) {
            QCOMPARE(p.tables.value(QStringLiteral("ATTACHMENT_LIST")), QStringList { "ATTACHMENT_UID_LIST" });
            QVERIFY(p.records.value(QStringLiteral("ATTACHMENT_LIST/ATTACHMENT_UID_LIST")).isEmpty());
        } else {
            QVERIFY(!p.sections.contains(QStringLiteral("ATTACHMENT_LIST")));
        }
    }

    // The moment handed back is the one to record: a change logged while
    // the exchange runs is newer and goes out the next time.
    void changeDuringTheExchangeIsSentNextTime()
    {
        QVERIFY(fillBase());
        const auto e = engine(Cloud);
        const SyncChangeDocument first = e->getChangesForSyncPartner(QStringLiteral("partner"));
        QVERIFY(first.isValid());
        QVERIFY(parse(first.text, true).find("INSERT_UPDATE", "tlitems", "i1").size() == 1);

        // Milliseconds: the change below is made at 08:30:02 and the exchange ends at 08:30:07.
        Clock::advance(2000);
        QVERIFY(row(QStringLiteral("tlitems"), { { "uid", "during" }, { "name", "made meanwhile" } }));
        QVERIFY(BWDBHelper::writeSyncLog(QStringLiteral("INSERT"), QStringLiteral("tlitems"), QStringLiteral("during")));
        Clock::advance(5000);
        // Records 08:30:00, the start of the first document. Recording the current time instead
        // would place the change of 08:30:02 before the last sync, and it would never be sent.
        QVERIFY(e->setLastSyncForSyncPartner(QStringLiteral("partner"), first.syncStartedAt));
        QCOMPARE(TestDatabase::column(QStringLiteral("select lastsync from tlsync where syncpartner=?"),
                                      { QStringLiteral("partner") }),
                 QStringList { QStringLiteral("2024-03-05 08:30:00 +0000") });

        // The rows of fillBase() are older than the recorded moment, so only the row made during
        // the exchange is left.
        const SyncChangeDocument second = e->getChangesForSyncPartner(QStringLiteral("partner"));
        QCOMPARE(parse(second.text, true).uids(QStringLiteral("INSERT_UPDATE")), QStringList { "tlitems:during" });
        // The two advances add up: 2 + 5 seconds.
        QCOMPARE(second.syncStartedAt, first.syncStartedAt.addSecs(7));
    }

    // Uses neighbouring records to show which rows a new moment may touch: the successful ones of
    // the key, but neither its failed one nor those of a key that merely begins the same.
    void recordingMovesEverySuccessfulRowOfThePartner()
    {
        const auto e = engine(Partner);
        QVERIFY(synced(QStringLiteral("p"), at(1, 1, 0)));
        QVERIFY(synced(QStringLiteral("p"), QStringLiteral("garbled")));
        QVERIFY(synced(QStringLiteral("p"), at(1, 2, 0), QStringLiteral("NO")));
        QVERIFY(synced(QStringLiteral("p'q"), at(1, 3, 0)));
        // "garbled" sorts above every date and is unreadable: as if never synced.
        QVERIFY(!e->getLastSyncDateForSyncPartner(QStringLiteral("p")).isValid());

        // New York is four hours behind UTC on this date, so 14:00:05 must be stored as 18:00:05
        // +0000.
        const QDateTime moment(QDate(2024, 4, 1), QTime(14, 0, 5), QTimeZone("America/New_York"));
        QVERIFY(e->setLastSyncForSyncPartner(QStringLiteral("p"), moment));
        QCOMPARE(e->getLastSyncDateForSyncPartner(QStringLiteral("p")), moment.toUTC());
        // Ordered by id, the rows come back as they were inserted: the dated one and the garbled
        // one have both moved, and the failed one keeps its date.
        QCOMPARE(TestDatabase::column(QStringLiteral("select lastsync || ' ' || success from tlsync "
                                                     "where syncpartner=? order by id"),
                                      { QStringLiteral("p") }),
                 (QStringList { "2024-04-01 18:00:05 +0000 YES", "2024-04-01 18:00:05 +0000 YES",
                                "2024-01-02 00:00:00 +0000 NO" }));

        // The first record of a key inserts its row.
        QVERIFY(e->setLastSyncForSyncPartner(QStringLiteral("new'key"), moment));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync"), QStringLiteral("syncpartner=?"), { "new'key" }), 1);
        // The record of p'q was not touched by the update for p.
        QCOMPARE(e->getLastSyncDateForSyncPartner(QStringLiteral("p'q")),
                 QDateTime(QDate(2024, 1, 3), QTime(0, 0), Qt::UTC));
        // An invalid moment is refused, so the failed document tested below, which carries one,
        // cannot be recorded as a sync.
        QVERIFY(!e->setLastSyncForSyncPartner(QStringLiteral("p"), QDateTime()));
    }

    // A document that misses rows would be recorded as a complete sync and
    // the rows would never reach the partner: none is made.
    void failingSelectionGivesNoDocument()
    {
        QVERIFY(fillBase());
        // One missing table makes a single part of the selection fail while the other tables can
        // still be read.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("drop table tlitemprogress")));
        const auto e = engine(Partner);
        const SyncChangeDocument doc = e->getChangesForSyncPartner(QStringLiteral("new"));
        QVERIFY(!doc.isValid());
        QVERIFY(doc.text.isEmpty());
        QVERIFY(!doc.syncStartedAt.isValid());
        QVERIFY(!doc.error.isEmpty());

        // Built directly from a policy, without the fixture's engine(), this controller gives no
        // document, and nothing for a1 either, although that row exists.
        FL1SyncController unset(SyncPolicy::cloudService());
        QVERIFY(!unset.getChangesForSyncPartner(QStringLiteral("new")).isValid());
        QVERIFY(unset.getChangedAttachment(QStringLiteral("a1")).isEmpty());
    }
};

// The class with Q_OBJECT lives in this .cpp, so the moc file has to be included after it.
TESSALY_TEST_MAIN(TestSyncChangeSelection)
#include "tst_syncchangeselection.moc"
