// Empties a Trash of 10,000 items, each with two context links and one
// attachment: once where the Trash is the whole database, once where it is
// every fourth item of a database of 40,000 such items.
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BenchTimer.h"
#include "BWDBHelper.h"
#include "ProjectModel.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <memory>

namespace {

BenchDatabaseSpec databaseOf(int items)
{
    BenchDatabaseSpec s;
    s.projects = 500;
    s.contexts = 200;
    s.items = items;
    s.minLinksPerItem = 2;
    s.maxLinksPerItem = 2;
    s.attachmentsPerItem = 1;
    s.attachmentBytes = 1024;
    s.deletedPercent = 0;
    return s;
}

// A fresh database of items whose Trash holds exactly every nth item.
bool prepareTrash(int items, int nth)
{
    if (!BenchDatabase::openAndFill(QStringLiteral("bench_emptytrash"), databaseOf(items))
        || !BWDBHelper::runCommand(QStringLiteral("update tlitems set deleted_flag=1 where id % ? = 0"), { nth }))
        return false;
    const QVariant trash = BWDBHelper::selectValue(
        QStringLiteral("select count(*) from tlitems where super_uid='GLOBAL DELETED' or deleted_flag=1"));
    QTextStream(stdout) << "  " << trash.toInt() << " of them in the Trash\n";
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false"));
    if (!environment.isValid()) {
        QTextStream(stderr) << "bench_emptytrash: no private environment\n";
        return 1;
    }

    bool prepared = true;
    std::unique_ptr<ProjectModel> model;
    const auto run = [&prepared, &model](const QString &name, int items, int nth) {
        BenchTimer::measure(
            name, 3, [&model] { model->emptyTrash(); },
            [&prepared, &model, items, nth] {
                model.reset();
                prepared = prepareTrash(items, nth) && prepared;
                model = std::make_unique<ProjectModel>(BWDBHelper::masterDatabase(), QString(), QString(), 0);
            });
        QTextStream(stdout) << "after the last run: " << BenchDatabase::summary() << ", "
                            << BWDBHelper::selectValue(QStringLiteral("select count(*) from tlsynclog")).toInt()
                            << " sync-log rows\n";
    };
    run(QStringLiteral("emptyTrash, the whole database (10,000 items, 20,000 links, 10,000 attachments)"), 10000, 1);
    run(QStringLiteral("emptyTrash, a quarter of 40,000 items (10,000 items, 20,000 links, 10,000 attachments)"),
        40000, 4);
    return prepared ? 0 : 1;
}
