// Empties a Trash of 10,000 items, each with two context links and one
// attachment: once where the Trash is the whole database, once where it is
// every fourth item of a database of 40,000 such items. Then the same as
// the window runs it (SQLite: in its write queue), with the longest pause
// of the event loop until it is written.
#include "BenchDatabase.h"
#include "ActionModel.h"
#include "BenchEnvironment.h"
#include "BenchPauseProbe.h"
#include "BenchTimer.h"
#include "BWDBHelper.h"
#include "ProjectModel.h"
#include "WindowWriteQueue.h"

#include <QApplication>
#include <QElapsedTimer>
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

    // As Empty Trash in the window runs it.
    for (int round = 0; round < 3; ++round) {
        model.reset();
        prepared = prepareTrash(40000, 4) && prepared;
        ActionModel items(BWDBHelper::masterDatabase(), QString(), ActionModelListMode, QString(), QDateTime(),
                          QDateTime(), 7, 1, 0, QString(), QString(), 0, 0, nullptr);
        PauseProbe probe;
        probe.start();
        QElapsedTimer clock;
        clock.start();
        const bool asked = items.writeManyItems(ProjectModel::emptyTrashIn) != ActionModel::ItemWrite::Refused;
        const qint64 call = clock.elapsed();
        while (WindowWriteQueue::isBusy() && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QCoreApplication::processEvents();
        const qint64 pause = probe.stop();
        const int left = BWDBHelper::selectValue(QStringLiteral("select count(*) from tlitems")).toInt();
        prepared = prepared && asked && left == 30000;
        QTextStream(stdout) << "Empty Trash in the window, a quarter of 40,000 items: call " << call
                            << " ms, written in " << clock.elapsed() << " ms, longest pause " << pause << " ms ("
                            << left << " items left)\n";
    }
    return prepared ? 0 : 1;
}
