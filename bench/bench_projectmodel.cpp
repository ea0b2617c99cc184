// Builds the project tree and raises its protection level on a large
// database: 2,000 projects three levels deep, 500 contexts, 100,000 items.
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BenchTimer.h"
#include "BWDBHelper.h"
#include "OpenItemCounts.h"
#include "ProjectModel.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTextStream>

#include <memory>

// The environment is declared before the application object, so it is destroyed after it and stays
// alive for as long as the application does.
int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false"));
    BenchDatabaseSpec spec;
    spec.projects = 2000;
    spec.projectLevels = 3;
    spec.contexts = 500;
    spec.items = 100000;
    // The database is only opened and filled once the environment has proved valid, because the
    // left side of the || is tested first.
    if (!environment.isValid() || !BenchDatabase::openAndFill(QStringLiteral("bench_projectmodel"), spec))
        return 1;

    const QSqlDatabase db = BWDBHelper::masterDatabase();
    BenchTimer::measure(QStringLiteral("  count all projects"), 7,
                        [] { OpenItemCounts::load(OpenItemCounts::Projects, 0); });
    BenchTimer::measure(QStringLiteral("  count all contexts"), 7,
                        [] { OpenItemCounts::load(OpenItemCounts::Contexts, 0); });
    // The context with the most links, as the sidebar counts one again.
    QSqlQuery busiest(db);
    // The second sort key, contextuid, settles ties, so the same data picks the same context in
    // every run and timings stay comparable.
    if (busiest.exec(QStringLiteral("select contextuid from tlitemcontext group by contextuid "
                                    "order by count(*) desc, contextuid limit 1"))
        && busiest.next()) {
        const QString uid = busiest.value(0).toString();
        QString count;
        BenchTimer::measure(QStringLiteral("  count the context with the most links"), 7,
                            [&] { count = OpenItemCounts::forContext(uid, 0); });
        QTextStream(stdout) << "  (" << count << " items)\n";
    }
    // The model is a local of the timed function, so each time covers its destruction as well as
    // its construction.
    BenchTimer::measure(QStringLiteral("build ProjectModel"), 7, [&db] {
        ProjectModel model(db, QString(), QString(), 0);
    });

    std::unique_ptr<ProjectModel> model;
    // The pointer starts out null and is filled only by the last function, which must run before
    // the timed one. A new model per run makes each call a real change of level; a second call on
    // the same model would find 5 already set.
    BenchTimer::measure(
        QStringLiteral("setProtectionLevel(5)"), 7, [&model] { model->setProtectionLevel(5); },
        [&model, &db] { model = std::make_unique<ProjectModel>(db, QString(), QString(), 0); });
    return 0;
}
