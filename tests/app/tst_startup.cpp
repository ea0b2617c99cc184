/*
 * Starts the built program as a child process and judges it from outside: by its exit code, its
 * output and the files it leaves. runApp() is for runs that end by themselves; tests that kill or
 * terminate the program call startApp() and poll for the state they need. Each test that starts
 * the program has its own root folder under the temporary folder, so settings and database carry
 * over only between starts of the same test. Settings planted for a start are written in an inner
 * scope, because the QSettings destructor puts them on disk before the program reads them. The
 * first three tests call the program's functions in this process instead.
 */
#include "AppGlobals.h"
#include "SpoolFolder.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

namespace {

// What one finished run left behind. An exitCode of -1 means that the program did not end
// normally, so a check for 0 fails for a crash and a timeout alike.
struct Run {
    int exitCode = -1;
    QString log;
};

// Starts the real executable with its own home and settings folders (and
// this test's temporary folder); it ends once started when asked to.
void startApp(QProcess &p, const QString &root, bool exitAfterStartup = true)
{
    // The child starts from this process's environment, which is how it gets the same temporary
    // folder; the lines below replace single entries only.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    if (exitAfterStartup)
        env.insert(QStringLiteral("TESSALY_EXIT_AFTER_STARTUP"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tessaly.*.debug=true"));
    // mkpath() also succeeds for a folder that is already there, so a second start with the same
    // root finds what the first one stored.
    QDir().mkpath(root + QStringLiteral("/home"));
    QDir().mkpath(root + QStringLiteral("/config"));
    p.setProcessEnvironment(env);
    // Qt's log goes to standard error, so both channels are merged for readAll() to return it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(TESSALY_EXECUTABLE), {});
}

Run runApp(const QString &root)
{
    QProcess p;
    startApp(p, root);
    Run r;
    // Waiting also drains the child's output into QProcess's buffer, so a long log cannot block
    // the child on a full pipe. After a kill the second wait collects the process, and its exit
    // status then reads as a crash.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    // exitCode() means something only after a normal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.log = QString::fromUtf8(p.readAll());
    return r;
}

QString settingsPath(const QString &root)
{
    // Has to name the folder that startApp() passes as XDG_CONFIG_HOME, or the tests would read
    // and write a file the program does not use.
    return root + QStringLiteral("/config/brindleworks/Tessaly.conf");
}

// The folders of spooled files in the temporary folder.
QStringList spoolFolders()
{
    // Gives bare folder names, not paths, read afresh from the disk at each call.
    return QDir::temp().entryList({ QStringLiteral("tessaly-spool-*") }, QDir::Dirs | QDir::NoDotAndDotDot);
}

bool plantFile(const QString &path, qint64 bytes)
{
    // Opening for writing empties a file that exists, and resize() then sets its length without
    // any data being written. The folder must exist, otherwise the result is false.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(bytes);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appDirPathIsEmptyUntilSet()
    {
        // Needs a process in which nothing has set the path yet, so it has to run before any other
        // call of setAppDirPath().
        QCOMPARE(appDirPath(), QString());
        setAppDirPath(QStringLiteral("/opt/x"));
        QCOMPARE(appDirPath(), QStringLiteral("/opt/x"));
        QCOMPARE(appDirPath(), QStringLiteral("/opt/x"));
    }

    void welcomeWithoutWindowOnlyLogs()
    {
        // Without a window the call only has to return; with one, the same call has to make it
        // visible.
        setFirstRunWelcomeWindow(nullptr);
        showFirstRunWelcomeDialog();
        QWidget w;
        setFirstRunWelcomeWindow(&w);
        showFirstRunWelcomeDialog();
        QVERIFY(w.isVisible());
    }

    void newUuidTextForm()
    {
        // Matching is case sensitive, so upper-case hex digits fail, as does a UUID without its
        // braces.
        static const QRegularExpression form(QStringLiteral(
            "^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
        QVERIFY(form.match(newUuidText()).hasMatch());
        QVERIFY(newUuidText() != newUuidText());
    }

    void firstAndSecondStart()
    {
        const QString root = QDir::tempPath() + QStringLiteral("/first");
        const Run first = runApp(root);
        QVERIFY2(first.exitCode == 0, qPrintable(first.log));
        // The counter is logged as it was before this start and stored one higher: the first start
        // logs 0 and leaves 1, the second logs 1 and leaves 2. A failure prints the line that was
        // not found.
        for (const char *line : { "Running app from: ", "Using default Font: ", "Using libraries at: ",
                                  "DB connection created.", "appOpenCounter:  0",
                                  "void showFirstRunWelcomeDialog()", "void MainWindow::show()" })
            QVERIFY2(first.log.contains(QLatin1String(line)), line);
        // With no settings stored, the database goes to its default place below HOME.
        QVERIFY(QFile::exists(root + QStringLiteral("/home/Documents/Tessaly/tessaly.tdb")));

        // Kept outside the scope to compare with the value after the second start; the QSettings
        // object itself is gone before that start writes the same file.
        QString uuid;
        {
            QSettings s(settingsPath(root), QSettings::IniFormat);
            uuid = s.value(QStringLiteral("UUID")).toString();
            QVERIFY2(QRegularExpression(QStringLiteral(
                         "^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"))
                         .match(uuid).hasMatch(), qPrintable(uuid));
            QCOMPARE(s.value(QStringLiteral("tessalyOpenCounter")).toInt(), 1);
            QCOMPARE(s.value(QStringLiteral("showFirstRunWelcomeDialog")).toString(), QStringLiteral("1"));
        }

        const Run second = runApp(root);
        QVERIFY2(second.exitCode == 0, qPrintable(second.log));
        QVERIFY(second.log.contains(QLatin1String("appOpenCounter:  1")));
        // The second start has to find the tables of the first rather than an empty database.
        QVERIFY(second.log.contains(QLatin1String("Talliard tables found at DB connection")));
        QSettings s(settingsPath(root), QSettings::IniFormat);
        QCOMPARE(s.value(QStringLiteral("UUID")).toString(), uuid);
        QCOMPARE(s.value(QStringLiteral("tessalyOpenCounter")).toInt(), 2);
    }

    // A copy killed during a sync leaves its spooled files; the next start
    // removes them, and never the files of a copy that still runs (this
    // test process holds a folder the same way). A copy that ends removes
    // its own.
    void spooledFilesOfAKilledCopyGoAtTheNextStart()
    {
        const QString root = QDir::tempPath() + QStringLiteral("/crash");
        // The folder this process holds itself; the search below must skip it, and its file must
        // outlive the next start.
        const QString running = SpoolFolder::path();
        QVERIFY(plantFile(running + QStringLiteral("/TL_sync_keep01"), 1024));
        QProcess killed;
        // Without the exit variable the program keeps running until it is killed.
        startApp(killed, root, false);
        QString left;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList folders = spoolFolders();
                // The folder is made before its lock: a copy killed in
                // between leaves one that a start leaves alone for a while.
                for (const QString &folder : folders) {
                    const QString path = QDir::temp().absoluteFilePath(folder);
                    // Its lock written whole: a lock without its owner's
                    // process id counts as held until it is old.
                    if (path != running && QFileInfo(path + QStringLiteral("/lock")).size() > 0)
                        left = path;
                }
                return !left.isEmpty();
            },
            60000));
        QVERIFY(plantFile(left + QStringLiteral("/TL_cloud_a1B2c3.xml"), 16 * 1024 * 1024));
        // On Unix this is SIGKILL, which a process cannot handle, so none of its own cleanup runs.
        killed.kill();
        // The wait also collects the dead process; until then its id would still exist and its
        // lock could pass for a held one.
        QVERIFY(killed.waitForFinished(10000));
        // Shows that the file outlived the kill, so that its absence later is the work of the next
        // start.
        QVERIFY(QFileInfo::exists(left + QStringLiteral("/TL_cloud_a1B2c3.xml")));
        // An older version spooled straight into the temporary folder.
        const QString old = QDir::temp().absoluteFilePath(QStringLiteral("TL_sync_x1Y2z3"));
        QVERIFY(plantFile(old, 1024));
        QFile oldFile(old);
        QVERIFY(oldFile.open(QIODevice::ReadWrite));
        // Set after the resize, which would have renewed the time; a day back, the file no longer
        // looks freshly written.
        QVERIFY(oldFile.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        oldFile.close();

        const Run next = runApp(root);
        QVERIFY2(next.exitCode == 0, qPrintable(next.log));
        // The whole list is compared, so the folder of the run that just ended must be gone as
        // well as the killed copy's.
        QVERIFY2(spoolFolders() == QStringList({ QFileInfo(running).fileName() }),
                 qPrintable(spoolFolders().join(QLatin1Char(' ')) + QStringLiteral(" left; the killed copy's was ")
                            + QFileInfo(left).fileName()));
        QVERIFY(QFileInfo::exists(running + QStringLiteral("/TL_sync_keep01")));
        QVERIFY(!QFileInfo::exists(old));
    }

    void storedValuesAreRespected()
    {
        const QString root = QDir::tempPath() + QStringLiteral("/stored");
        {
            QDir().mkpath(root + QStringLiteral("/config/brindleworks"));
            QSettings s(settingsPath(root), QSettings::IniFormat);
            s.setValue(QStringLiteral("UUID"), QString());
            // Text that is no number reads as 0, so this start logs 0 and stores 1.
            s.setValue(QStringLiteral("tessalyOpenCounter"), QStringLiteral("lots"));
            s.setValue(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("0"));
        }
        const Run r = runApp(root);
        QVERIFY2(r.exitCode == 0, qPrintable(r.log));
        QVERIFY(!r.log.contains(QLatin1String("void showFirstRunWelcomeDialog()")));
        QVERIFY(r.log.contains(QLatin1String("appOpenCounter:  0")));
        QSettings s(settingsPath(root), QSettings::IniFormat);
        QVERIFY(s.contains(QStringLiteral("UUID")));
        QCOMPARE(s.value(QStringLiteral("UUID")).toString(), QString());
        QCOMPARE(s.value(QStringLiteral("tessalyOpenCounter")).toInt(), 1);
    }

    // A server password written into the settings file by hand is moved to
    // the secrets at the next start, and the server is still reached with it.
    void serverPasswordMovesOutOfTheSettingsFile()
    {
        QVERIFY2(TestDatabase::configureFresh(TestDatabase::PostgreSQL), qPrintable(TestDatabase::lastError()));
        const QString password = TestDatabase::pgPassword();
        const QString root = QDir::tempPath() + QStringLiteral("/server");
        const QString conf = settingsPath(root);
        {
            QDir().mkpath(root + QStringLiteral("/config/brindleworks"));
            QSettings s(conf, QSettings::IniFormat);
            // 1 selects the PostgreSQL server, whose address is stored as host:port.
            s.setValue(QStringLiteral("prefDBDatabaseSelection"), 1);
            s.setValue(QStringLiteral("prefDBServerAddress"),
                       QStringLiteral("%1:%2").arg(TestDatabase::pgHost()).arg(TestDatabase::pgPort()));
            s.setValue(QStringLiteral("prefDBDatabaseName"), TestDatabase::lastDatabaseName());
            s.setValue(QStringLiteral("prefDBLoginUser"), TestDatabase::pgUser());
            s.setValue(QStringLiteral("prefDBLoginPassword"), password);
        }
        const QString secrets = root + QStringLiteral("/config/brindleworks/Tessaly.secrets");
        // The first start finds the password in the settings file; the second can only take it
        // from the secrets, so it shows that the moved password is really used.
        for (int start = 1; start <= 2; ++start) {
            const Run r = runApp(root);
            QVERIFY2(r.exitCode == 0, qPrintable(r.log));
            QVERIFY2(r.log.contains(QLatin1String("DB connection created.")), qPrintable(r.log));
            QVERIFY(!r.log.contains(password));

            QFile settingsFile(conf);
            QVERIFY(settingsFile.open(QIODevice::ReadOnly));
            // Searches the raw bytes, so the password would also be found under another key.
            QVERIFY(!settingsFile.readAll().contains(password.toUtf8()));
            QCOMPARE(QSettings(conf, QSettings::IniFormat).value(QStringLiteral("prefDBLoginPassword")).toString(),
                     QString());

            QFile secretsFile(secrets);
            QVERIFY(secretsFile.open(QIODevice::ReadOnly));
            QVERIFY(secretsFile.readAll().contains(password.toUtf8()));
            // Masks out all but the read and write bits of group and others, which must leave
            // nothing: mode 0600 passes, 0640 fails on ReadGroup.
            QCOMPARE(secretsFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                                                  | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
        }
    }

    void failedDatabaseStillShowsWindow()
    {
        const QString root = QDir::tempPath() + QStringLiteral("/nodb");
        {
            QDir().mkpath(root + QStringLiteral("/config/brindleworks"));
            QSettings s(settingsPath(root), QSettings::IniFormat);
            // SQLite creates a missing file but not missing folders, so opening this path fails.
            s.setValue(QStringLiteral("prefDBDatabaseName"), root + QStringLiteral("/missing/folder/x.tdb"));
        }
        const Run r = runApp(root);
        QVERIFY2(r.exitCode == 0, qPrintable(r.log));
        QVERIFY(r.log.contains(QLatin1String("DB open error:")));
        QVERIFY(r.log.contains(QLatin1String("db connection failed.")));
        QVERIFY(r.log.contains(QLatin1String("void MainWindow::show()")));
    }

    // SIGTERM (a session that ends, kill) ends the program as a quit does:
    // normally, and with the database closed whole.
    void terminationEndsLikeAQuit()
    {
        const QString root = QDir::tempPath() + QStringLiteral("/terminated");
        QProcess p;
        startApp(p, root, false);
        QString log;
        // The signal must wait until the program is up, as SIGTERM ends a process at once while no
        // handler is installed. The log is gathered piece by piece because readAll() empties the
        // buffer and a line may arrive in parts.
        QVERIFY(QTest::qWaitFor(
            [&] {
                log += QString::fromLocal8Bit(p.readAll());
                return log.contains(QLatin1String("void MainWindow::show()"));
            },
            60000));
        const QString file = root + QStringLiteral("/home/Documents/Tessaly/tessaly.tdb");
        // The write-ahead log exists while the database is open; checking it here gives its
        // absence at the end a meaning.
        QVERIFY(QFileInfo::exists(file + QStringLiteral("-wal")));
        p.terminate();
        QVERIFY(p.waitForFinished(30000));
        log += QString::fromLocal8Bit(p.readAll());
        // A process that the signal itself ended would report CrashExit, so this holds only if the
        // program handled the signal and returned 0.
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(log.right(2000)));
        QVERIFY(log.contains(QLatin1String("asked to end")));
        QVERIFY(QFileInfo::exists(file));
        // SQLite copies the log into the database and deletes it when the last connection closes
        // properly.
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
    }
};

TESSALY_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
