// Builds the change document for a partner whose last sync was before
// 10,000 item changes, in a database of 50,000 items, in both versions; and
// the first-sync document of the whole database for comparison.
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BenchTimer.h"
#include "BWDBHelper.h"
#include "DbTransaction.h"
#include "FL1SyncController.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTextStream>

namespace {

// Fills one database, logs changes against it, then has a sync controller for each of the two
// policies build its documents from that same data. The document for "partner" depends on the
// tlsync row and the tlsynclog lines that logChanges writes, so filling and logging must both
// succeed before anything is timed. This timestamp is the dividing line: the logged changes are
// all stamped on the following day.
const QString kLastSync = QStringLiteral("2024-06-01 12:00:00 +0000");

// The partner synced at kLastSync; afterwards the first `changed` items
// were updated (one log line each, a tenth of them twice).
bool logChanges(const QStringList &itemUids, int changed)
{
    QSqlDatabase db = BWDBHelper::masterDatabase();
    // The log lines and the partner's sync record share one transaction, and commit is reached
    // only when each insert has succeeded.
    DbTransaction transaction(db);
    QSqlQuery log(db);
    if (!log.prepare(QStringLiteral("insert into tlsynclog (changetype, tablename, uid, dts) values (?, ?, ?, ?)")))
        return false;
    for (int i = 0; i < changed && i < itemUids.size(); ++i) {
        // Items 0, 10, 20 and so on get two lines, so 10,000 changed items give 11,000 log rows
        // for 10,000 distinct uids.
        for (int n = 0; n < (i % 10 == 0 ? 2 : 1); ++n) {
            log.bindValue(0, QStringLiteral("UPDATE"));
            log.bindValue(1, QStringLiteral("tlitems"));
            log.bindValue(2, itemUids.at(i));
            // n is padded to two digits as the minute: 08:00 for the first line, 08:01 for an
            // item's second.
            log.bindValue(3, QStringLiteral("2024-06-02 08:%1:00 +0000").arg(n, 2, 10, QLatin1Char('0')));
            if (!log.exec())
                return false;
        }
    }
    QSqlQuery sync(db);
    return BWDBHelper::exec(sync,
                            QStringLiteral("insert into tlsync (syncpartner, lastsync, success) values (?, ?, 'YES')"),
                            { QStringLiteral("partner"), kLastSync })
        && transaction.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false"));
    if (!environment.isValid()) {
        QTextStream(stderr) << "bench_syncdocument: no private environment\n";
        return 1;
    }

    BenchDatabaseSpec spec;
    spec.projects = 500;
    spec.contexts = 200;
    spec.items = 50000;
    spec.attachedPercent = 20;
    BenchDatabaseContents contents;
    // The order matters: logChanges reads the uids that openAndFill puts into contents, and is
    // skipped if filling fails.
    if (!BenchDatabase::openAndFill(QStringLiteral("bench_syncdocument"), spec, &contents)
        || !logChanges(contents.itemUids, 10000)) {
        QTextStream(stderr) << "bench_syncdocument: could not prepare the database\n";
        return 1;
    }

    bool ok = true;
    for (const SyncPolicy &policy : { SyncPolicy::partnerApp(), SyncPolicy::cloudService() }) {
        FL1SyncController engine(policy);
        engine.setDatabase(BWDBHelper::masterDatabase());
        SyncChangeDocument doc;
        BenchTimer::measure(QStringLiteral("Version %1, 10,000 changed items").arg(policy.version()), 7,
                            [&] { doc = engine.getChangesForSyncPartner(QStringLiteral("partner")); });
        // A failed document leaves ok false for good, but the remaining measurements still run and
        // only the exit code tells.
        ok = ok && doc.isValid();
        QTextStream(stdout) << "  " << doc.text.size() << " bytes, " << doc.text.count("<RECORD") << " records\n";
        // No tlsync row was written here for "new", unlike "partner", so there is no last sync to
        // start from.
        BenchTimer::measure(QStringLiteral("Version %1, first sync of everything").arg(policy.version()), 3,
                            [&] { doc = engine.getChangesForSyncPartner(QStringLiteral("new")); });
        ok = ok && doc.isValid();
        QTextStream(stdout) << "  " << doc.text.size() << " bytes, " << doc.text.count("<RECORD") << " records\n";
    }
    return ok ? 0 : 1;
}
