// Imports a task list of 10,000 CSV rows (400 project rows, 9,600 actions
// in three levels, 60 projects, 24 contexts, dates, durations, flags and
// notes with commas, quotes and line breaks) into a fresh SQLite database;
// then one of 100,000 action rows whose projects and contexts all have
// names of their own, read alone and imported whole.
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BenchTimer.h"
#include "BWDBHelper.h"
#include "BWImportManager.h"
#include "CsvTaskList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>

namespace {

// The result is quoted even when the text needs none, with each inner quote doubled, so commas and
// line breaks stay inside one field: a "b" becomes "a ""b""".
QString csvField(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Builds the header plus exactly the asked number of rows. A project takes 25 rows, its own and 24
// actions, so 10,000 rows end evenly after p = 400; for other numbers the check of written in each
// loop cuts the last project short.
QByteArray taskList(int rows)
{
    QString out = QStringLiteral(
        "Task ID,Type,Task,Project,Context,Start Date,Due Date,Completion Date,Duration,Flagged,Notes\r\n");
    // The empty entry leaves the rows with n % 4 == 3 without a duration.
    const QStringList units = { QStringLiteral("30m"), QStringLiteral("2h"), QStringLiteral("1d"), QString() };
    int written = 0;
    for (int p = 1; written < rows; ++p) {
        // The 400 project rows share 60 names: p = 61 has the name of p = 1 again, though its Task
        // ID differs.
        const QString project = QStringLiteral("Projekt %1 \u00e9t\u00e9").arg(p % 60);
        out += QStringLiteral("%1,Project,%2,%2,,,,,,0,\r\n").arg(p).arg(project);
        ++written;
        // 24 actions per project: 6 top-level, each with 3 subtasks.
        for (int a = 1; a <= 6 && written < rows; ++a) {
            for (int s = 0; s <= 3 && written < rows; ++s) {
                // The pass with s = 0 writes the parent, such as 3.2, ahead of its subtasks 3.2.1
                // to 3.2.3.
                const QString id = s == 0 ? QStringLiteral("%1.%2").arg(p).arg(a)
                                          : QStringLiteral("%1.%2.%3").arg(p).arg(a).arg(s);
                // The row's index, project rows included, decides which optional fields it gets,
                // so the list is the same on every run.
                const int n = written;
                // Days stop at 28, so the date exists in any month. With n a multiple of 3 the
                // months are 1, 4, 7 and 10: n = 27 gives 2024-04-28 09:30.
                const QString start = n % 3 == 0 ? QStringLiteral("2024-%1-%2 09:30")
                                                       .arg(n % 12 + 1, 2, 10, QLatin1Char('0'))
                                                       .arg(n % 28 + 1, 2, 10, QLatin1Char('0'))
                                                 : QString();
                // Due dates all lie in December, after the latest possible start in October, so no
                // row is due before it starts.
                const QString due = n % 4 == 0 ? QStringLiteral("2024-12-%1").arg(n % 28 + 1, 2, 10, QLatin1Char('0'))
                                               : QString();
                const QString notes = n % 5 == 0 ? csvField(QStringLiteral("Note %1, with \"quotes\"\nand a second line").arg(n))
                                                 : QString();
                // A single arg() fills the lowest marker left, so the order of the calls must
                // follow the columns. The task text holds a comma and needs csvField. Project rows
                // take the multiples of 25, so n % 25 runs from 1 to 24 here and gives 24
                // contexts.
                out += QStringLiteral("%1,Action,%2,%3,Context %4,%5,%6,,%7,%8,%9\r\n")
                           .arg(id, csvField(QStringLiteral("Task %1, part %2").arg(n).arg(s)), project)
                           .arg(n % 25)
                           .arg(start, due, units.at(n % units.size()))
                           .arg(n % 7 == 0 ? 1 : 0)
                           .arg(notes);
                ++written;
            }
        }
    }
    return out.toUtf8();
}

// Every row an action with a project and a context named only there.
QByteArray distinctNames(int rows)
{
    QString out = QStringLiteral(
        "Task ID,Type,Task,Project,Context,Start Date,Due Date,Completion Date,Duration,Flagged,Notes\r\n");
    // One arg() replaces every %1, so the row's number makes its ID, task, project and context
    // unique.
    for (int n = 1; n <= rows; ++n)
        out += QStringLiteral("%1,Action,Task %1,Project %1,Context %1,,,,30m,0,\r\n").arg(n);
    return out.toUtf8();
}

// True only if the file opened and write() took all the bytes; an existing file is replaced.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false"));
    if (!environment.isValid()) {
        QTextStream(stderr) << "bench_csvimport: no private environment\n";
        return 1;
    }
    const QString path = QDir::tempPath() + QStringLiteral("/tasklist.csv");
    const QByteArray bytes = taskList(10000);
    if (!writeFile(path, bytes)) {
        QTextStream(stderr) << "bench_csvimport: could not write " << path << "\n";
        return 1;
    }
    QTextStream(stdout) << "task list of 10,000 rows, " << bytes.size() / 1024 << " KiB\n";

    // Once false it stays false and becomes the exit code, but a failed import does not stop the
    // later measurements.
    bool ok = true;
    BWImportManager manager;
    // Imports the file `runs` times, each into a fresh database, and tells
    // what the last run left.
    const auto timeImport = [&](const QString &what, const QString &file, int runs) {
        // The second function opens the fresh database outside the timed import. It calls
        // openFreshSQLite() before looking at ok, since the other order would skip the reopening
        // after a failure and import into rows already there.
        BenchTimer::measure(
            what, runs,
            [&] {
                if (!manager.importCsvFile(file)) {
                    QTextStream(stderr) << "bench_csvimport: " << manager.errorString() << "\n";
                    ok = false;
                }
            },
            [&ok] { ok = BenchDatabase::openFreshSQLite() && ok; });
        QTextStream(stdout) << "after the last run: " << BenchDatabase::summary() << ", "
                            << BWDBHelper::selectValue(QStringLiteral("select count(*) from tlsynclog")).toInt()
                            << " sync-log rows\n";
    };
    timeImport(QStringLiteral("importCsvFile, 10,000 rows into a fresh database"), path, 5);

    const QString distinctPath = QDir::tempPath() + QStringLiteral("/distinct.csv");
    const QByteArray distinct = distinctNames(100000);
    if (!writeFile(distinctPath, distinct)) {
        QTextStream(stderr) << "bench_csvimport: could not write " << distinctPath << "\n";
        return 1;
    }
    QTextStream(stdout) << "task list of 100,000 rows with distinct names, " << distinct.size() / 1024 << " KiB\n";
    // Reads from the bytes in memory, so neither file nor database access is timed. The two size
    // checks fail the run if any of the distinct names were merged or lost.
    BenchTimer::measure(QStringLiteral("CsvTaskList::read, 100,000 rows, 100,000 projects and contexts"), 5, [&] {
        CsvTaskList list;
        if (!list.read(distinct) || list.projectNames().size() != 100000 || list.contextNames().size() != 100000) {
            QTextStream(stderr) << "bench_csvimport: " << list.errorString() << "\n";
            ok = false;
        }
    });
    timeImport(QStringLiteral("importCsvFile, 100,000 rows with distinct names into a fresh database"),
               distinctPath, 3);
    return ok ? 0 : 1;
}
