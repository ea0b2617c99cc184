// The real program from process start to its first painted main window, on
// a database of 100,000 items (2,000 projects, 500 contexts): the Inbox
// selected and the project tree counted. Each run starts bin/tessaly anew
// with TESSALY_EXIT_AFTER_FIRST_PAINT=1 and stops the clock when the
// program reports its first paint.
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BenchTimer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QTextStream>

namespace {

// Milliseconds from starting the program to its report; -1 when it failed.
double startOnce(const QString &program)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    // BENCH_STARTUP_TRACE=1 shows the program's own log with times.
    const bool trace = qEnvironmentVariable("BENCH_STARTUP_TRACE") == QLatin1String("1");
    env.insert(QStringLiteral("QT_LOGGING_RULES"), trace ? QStringLiteral("tessaly.*.debug=true;tessaly.sql.debug=false")
                                                         : QStringLiteral("tessaly.*.debug=false"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time process} %{category}: %{message}"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray out;
    const QDeadlineTimer deadline(60000);
    while (!out.contains("First paint.") && !deadline.hasExpired()) {
        if (!process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        out += process.readAllStandardOutput();
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    process.waitForFinished(30000);
    if (trace)
        QTextStream(stderr) << process.readAllStandardError();
    if (!out.contains("First paint.")) {
        QTextStream(stderr) << "bench_startup: no first paint: " << process.readAllStandardError().right(2000) << '\n';
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QCoreApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    if (!environment.isValid())
        return 1;
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tessaly");
    if (!QFile::exists(program)) {
        QTextStream(stderr) << "bench_startup: build the program first (" << program << ")\n";
        return 1;
    }
    if (!BenchDatabase::openAndFill(QStringLiteral("bench_startup"), BenchDatabaseSpec()))
        return 1;
    {
        QSettings settings;
        // A later start: no first-run window size, hints or welcome window.
        settings.setValue(QStringLiteral("firstRunDialogDisabled"), 1);
        settings.setValue(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("0"));
        settings.setValue(QStringLiteral("UUID"), QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    }
    QSqlDatabase::database(QStringLiteral("MASTER")).close();

    bool failed = false;
    BenchTimer::measure(QStringLiteral("start to first painted window"), 7, [&] {
        failed = startOnce(program) < 0 || failed;
    });
    return failed ? 1 : 0;
}
