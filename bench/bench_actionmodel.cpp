// Builds the item model of the largest lists on a database of 100,000
// items (2,000 projects, families three levels deep, 500 contexts), one of
// the projects holding 5,000 items, and the run's peak memory.
// `--keep-database FILE` writes a copy of the filled database to FILE
// (which must not exist), so that the lists' statements can be timed with
// the sqlite3 shell on the same rows.
#include "ActionModel.h"
#include "BackgroundPools.h"
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BenchMemory.h"
#include "BenchTimer.h"
#include "BWDBHelper.h"
#include "Clock.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTextStream>
#include <QThreadPool>
#include <QTimeZone>

#include <memory>

namespace {

struct ListCase
{
    const char *name;
    QString listUID;
    QDateTime from;
    QDateTime to;
    QString search;
    int mode = ActionModelListMode;
};

// The context with the most links, whose list is the longest.
QString busiestContext(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select contextuid from tlitemcontext group by contextuid "
                                   "order by count(*) desc, contextuid limit 1"))
        || !query.next())
        return QString();
    return query.value(0).toString();
}

// What the row painter reads of the first rows of a list: their context
// tokens and attachment counts.
int paintRows(ActionModel &model, int rows)
{
    int values = 0;
    for (int r = 0; r < std::min(rows, model.rowCount()); ++r) {
        const QString uid = model.index(r, 2).data().toString();
        values += int(model.getContextTokenListForUID(uid).size()) + model.getAttachmentCountForUID(uid);
    }
    return values;
}

// A copy of the database, written before the benchmark's folder goes.
bool keepDatabase(const QSqlDatabase &db, const QString &file)
{
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("vacuum into ?")))
        return false;
    query.addBindValue(file);
    return query.exec();
}

int shownRows(const ActionModel &model, const QModelIndex &parent = QModelIndex())
{
    int rows = model.rowCount(parent);
    for (int r = 0, n = rows; r < n; ++r)
        rows += shownRows(model, model.index(r, 0, parent));
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false"));
    QTextStream out(stdout);
    BenchDatabaseSpec spec;
    spec.projects = 2000;
    spec.projectLevels = 3;
    spec.contexts = 500;
    spec.items = 100000;
    spec.itemLevels = 3;
    spec.largeProjectItems = 5000;
    spec.attachedPercent = 10;
    BenchDatabaseContents contents;
    if (!environment.isValid() || !BenchDatabase::openAndFill(QStringLiteral("bench_actionmodel"), spec, &contents))
        return 1;

    // The generator spreads its dates around this Wednesday.
    Clock::pin(QDateTime(QDate(2024, 1, 3), QTime(12, 0), QTimeZone::utc()));
    const QDate today = Clock::today();
    const QDateTime weekFrom(today.addDays(-today.dayOfWeek()), QTime(0, 0));
    const QDateTime weekTo(today.addDays(7 - today.dayOfWeek()), QTime(23, 59));
    const QSqlDatabase db = BWDBHelper::masterDatabase();
    const QStringList args = app.arguments();
    if (const qsizetype keep = args.indexOf(QStringLiteral("--keep-database")); keep >= 0) {
        const QString file = args.value(keep + 1);
        if (file.isEmpty() || !keepDatabase(db, file)) {
            QTextStream(stderr) << "bench_actionmodel: the database could not be copied to \"" << file << "\"\n";
            return 1;
        }
        out << "database kept as " << file << "\n";
    }
    const QList<ListCase> cases {
        { "Everything", QStringLiteral("INTERNAL REVIEW EVERYTHING"), {}, {}, {} },
        { "This Week", QStringLiteral("INTERNAL REVIEW THIS WEEK"), {}, {}, {} },
        { "Next Steps, this week", QStringLiteral("INTERNAL REVIEW NEXT STEPS"), weekFrom, weekTo, {} },
        { "project of 5,000 items with subtasks", contents.projectUids.first(), {}, {}, {} },
        { "search \"item 123\"", QString(), {}, {}, QStringLiteral("item 123") },
        { "context with the most links", busiestContext(db), {}, {}, {}, ActionModelContextMode },
    };
    for (const ListCase &c : cases) {
        const auto build = [&] {
            return new ActionModel(db, c.listUID, c.mode, c.search, c.from, c.to, 7, 1, 0, QString(), QString(), 0, 0);
        };
        ActionModel *sample = build();
        out << QString::fromLatin1(c.name) << ": " << sample->rowCount() << " top-level rows, " << shownRows(*sample)
            << " in all\n";
        out.flush();
        delete sample;
        // Only the building is timed; the previous model goes in prepare,
        // and the background work (the program's pools and whatever still
        // runs on Qt's) is done before the next build starts.
        std::unique_ptr<ActionModel> model;
        BenchTimer::measure(
            QStringLiteral("  build ActionModel"), 7, [&] { model.reset(build()); },
            [&] {
                model.reset();
                BackgroundPools::waitForIdle();
                QThreadPool::globalInstance()->waitForDone();
            });
        // Lists in a row, as the window reads them when the user clicks
        // through them: each built right after the previous one was let go
        // of.
        BenchTimer::measure(
            QStringLiteral("  build ActionModel right after the previous one"), 7, [&] { model.reset(build()); },
            [&] { model.reset(); });
        // A window of 40 rows painted on a new model, then painted again.
        BenchTimer::measure(
            QStringLiteral("  first paint of 40 rows"), 7, [&] { paintRows(*model, 40); },
            [&] { model.reset(build()); });
        BenchTimer::measure(QStringLiteral("  repaint of 40 rows"), 7, [&] { paintRows(*model, 40); });
        // Scrolling through the whole list once.
        BenchTimer::measure(
            QStringLiteral("  paint every top-level row once"), 3, [&] { paintRows(*model, model->rowCount()); },
            [&] { model.reset(build()); });
    }

    ActionModel model(db, QString(), 0, QString(), QDateTime(), QDateTime(), 7, 1, 0, QString(), QString(), 0, 0);
    const QDateTime dayFrom(today, QTime(0, 0)), dayTo(today, QTime(23, 59));
    int count = 0;
    BenchTimer::measure(QStringLiteral("count Next Steps today"), 7, [&] {
        count = model.getItemCountForListUID(QString(), QStringLiteral("INTERNAL REVIEW NEXT STEPS"), 0, 0,
                                             QString(), dayFrom, dayTo, 7);
    });
    out << "  (" << count << " items)\n";
    BenchTimer::measure(QStringLiteral("count the context with the most links"), 7, [&] {
        count = model.getItemCountForListUID(QString(), cases.last().listUID, ActionModelContextMode, 0, QString(),
                                             QDateTime(), QDateTime(), 7);
    });
    out << "  (" << count << " items)\n";
    // The whole run's, the filling of the database included.
    out << "peak memory: " << BenchMemory::statusMb("VmHWM:") << " MB\n";
    return 0;
}
