// Builds the item model of the largest lists on a database of 100,000
// items (2,000 projects, families three levels deep, 500 contexts), one of
// the projects holding 5,000 items.
#include "ActionModel.h"
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BenchTimer.h"
#include "BWDBHelper.h"
#include "Clock.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTextStream>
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
};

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
    BenchDatabaseContents contents;
    if (!environment.isValid() || !BenchDatabase::openAndFill(QStringLiteral("bench_actionmodel"), spec, &contents))
        return 1;

    // The generator spreads its dates around this Wednesday.
    Clock::pin(QDateTime(QDate(2024, 1, 3), QTime(12, 0), QTimeZone::utc()));
    const QDate today = Clock::today();
    const QDateTime weekFrom(today.addDays(-today.dayOfWeek()), QTime(0, 0));
    const QDateTime weekTo(today.addDays(7 - today.dayOfWeek()), QTime(23, 59));
    const QSqlDatabase db = BWDBHelper::masterDatabase();
    const QList<ListCase> cases {
        { "Everything", QStringLiteral("INTERNAL REVIEW EVERYTHING"), {}, {}, {} },
        { "This Week", QStringLiteral("INTERNAL REVIEW THIS WEEK"), {}, {}, {} },
        { "Next Steps, this week", QStringLiteral("INTERNAL REVIEW NEXT STEPS"), weekFrom, weekTo, {} },
        { "project of 5,000 items with subtasks", contents.projectUids.first(), {}, {}, {} },
        { "search \"item 123\"", QString(), {}, {}, QStringLiteral("item 123") },
    };
    for (const ListCase &c : cases) {
        const auto build = [&] {
            return new ActionModel(db, c.listUID, 0, c.search, c.from, c.to, 7, 1, 0, QString(), QString(), 0, 0);
        };
        ActionModel *sample = build();
        out << QString::fromLatin1(c.name) << ": " << sample->rowCount() << " top-level rows, " << shownRows(*sample)
            << " in all\n";
        out.flush();
        delete sample;
        // Only the building is timed; the previous model goes in prepare.
        std::unique_ptr<ActionModel> model;
        BenchTimer::measure(
            QStringLiteral("  build ActionModel"), 7, [&] { model.reset(build()); }, [&] { model.reset(); });
    }

    ActionModel model(db, QString(), 0, QString(), QDateTime(), QDateTime(), 7, 1, 0, QString(), QString(), 0, 0);
    const QDateTime dayFrom(today, QTime(0, 0)), dayTo(today, QTime(23, 59));
    int count = 0;
    BenchTimer::measure(QStringLiteral("count Next Steps today"), 7, [&] {
        count = model.getItemCountForListUID(QString(), QStringLiteral("INTERNAL REVIEW NEXT STEPS"), 0, 0,
                                             QString(), dayFrom, dayTo, 7);
    });
    out << "  (" << count << " items)\n";
    return 0;
}
