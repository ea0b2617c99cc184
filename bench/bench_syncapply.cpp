// Applies a received document of 10,000 changed items (and the 73 projects
// and contexts around them), in both versions: once onto the database it
// came from (every record an update) and once onto an empty one (every
// record an insert).
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BenchTimer.h"
#include "BWDBHelper.h"
#include "FL1SyncController.h"
#include "SyncDocumentReader.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTextStream>

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false"));
    if (!environment.isValid()) {
        QTextStream(stderr) << "bench_syncapply: no private environment\n";
        return 1;
    }

    BenchDatabaseSpec spec;
    spec.projects = 50;
    spec.contexts = 20;
    spec.items = 10000;
    spec.maxLinksPerItem = 0;
    if (!BenchDatabase::openAndFill(QStringLiteral("bench_syncapply"), spec))
        return 1;
    const QDateTime started = QDateTime::currentDateTimeUtc();
    QList<SyncChangeDocument> documents;
    for (const SyncPolicy &policy : { SyncPolicy::partnerApp(), SyncPolicy::cloudService() }) {
        FL1SyncController engine(policy);
        engine.setDatabase(BWDBHelper::masterDatabase());
        documents << engine.getChangesForSyncPartner(QString());
        QTextStream(stdout) << "Version " << policy.version() << " document: " << documents.last().text.size()
                            << " bytes, " << documents.last().text.count("<RECORD") << " records\n";
    }

    bool ok = true;
    const auto apply = [&ok, &started](FL1SyncController &engine, const QByteArray &document) {
        const SyncApplyResult result = engine.applyChangesFromSyncPartner(document, QStringLiteral("partner"), started);
        ok = ok && result.isApplied() && result.failed == 0 && result.refused == 0;
    };
    for (int i = 0; i < 2; ++i) {
        FL1SyncController engine(i == 0 ? SyncPolicy::partnerApp() : SyncPolicy::cloudService());
        const QByteArray &document = documents.at(i).text;
        BenchTimer::measure(QStringLiteral("Version %1, reading alone").arg(engine.policy().version()), 5, [&] {
            SyncIncomingDocument incoming;
            SyncApplyResult result;
            ok = SyncDocumentReader::read(document, FL1SyncController::maxDocumentBytes(), &incoming, &result) && ok;
        });
        BenchTimer::measure(QStringLiteral("Version %1 onto its own database (updates)").arg(engine.policy().version()),
                            5, [&] { apply(engine, document); },
                            [&] { engine.setDatabase(BWDBHelper::masterDatabase()); });
        BenchTimer::measure(QStringLiteral("Version %1 onto an empty database (inserts)").arg(engine.policy().version()),
                            5, [&] { apply(engine, document); },
                            [&] {
                                engine.setDatabase(QSqlDatabase());
                                ok = BenchDatabase::openFreshSQLite() && ok;
                                engine.setDatabase(BWDBHelper::masterDatabase());
                            });
        QTextStream(stdout) << "  " << BenchDatabase::summary() << '\n';
        // The next version starts from a full database again.
        engine.setDatabase(QSqlDatabase());
        ok = BenchDatabase::openFreshSQLite() && BenchDatabase::fill(spec) && ok;
    }
    if (!ok)
        QTextStream(stderr) << "bench_syncapply: a document was not applied whole\n";
    return ok ? 0 : 1;
}
