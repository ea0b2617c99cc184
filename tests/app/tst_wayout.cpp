#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <csignal>

// The program ends in many ways besides Exit: its display goes away (a
// logout without a session manager ends the X server), or a signal asks
// it to end. Each way, a change the window showed and queued is written
// before the program is gone. The program here is the real one with a hook
// (HeldWriteHook.cpp) that holds the window's write queue once the window
// shows and adds a task behind the held write, as the user does.

namespace {

const QString kName = QStringLiteral("Added before the end");

// An X server of its own; its display number comes once it is ready.
bool startXServer(QProcess &server, QString *display)
{
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(QStringLiteral("Xvfb"), { QStringLiteral("-displayfd"), QStringLiteral("1"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                           QStringLiteral("-screen"), QStringLiteral("0"),
                                           QStringLiteral("1280x1024x24") });
    if (!server.waitForStarted(10000))
        return false;
    QByteArray number;
    const bool told = QTest::qWaitFor(
        [&] {
            number += server.readAllStandardOutput();
            return number.contains('\n') || server.state() != QProcess::Running;
        },
        20000);
    *display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return told && server.state() == QProcess::Running && display->size() > 1;
}

// A Wayland compositor of its own, without screen or input (as on a
// machine without a display), listening on a socket in runtimeDir.
bool startCompositor(QProcess &compositor, const QString &runtimeDir, const QString &socket)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    compositor.setProcessEnvironment(env);
    compositor.setProcessChannelMode(QProcess::MergedChannels);
    compositor.start(QStringLiteral("weston"), { QStringLiteral("--backend=headless-backend.so"),
                                                 QStringLiteral("--socket=") + socket,
                                                 QStringLiteral("--idle-time=0") });
    return compositor.waitForStarted(10000)
        && QTest::qWaitFor([&] { return QFile::exists(runtimeDir + QLatin1Char('/') + socket)
                                     || compositor.state() != QProcess::Running; },
                           20000)
        && compositor.state() == QProcess::Running;
}

// With note, only those whose note is like it.
int storedTasksNamed(const QString &file, const QString &name, int *logged, const QString &note = QStringLiteral("%"))
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("CHECK"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("select count(*) from tlitems where name=? and coalesce(comment, '') like ?"));
            query.addBindValue(name);
            query.addBindValue(note);
            if (query.exec() && query.next())
                count = query.value(0).toInt();
            query.prepare(QStringLiteral("select count(*) from tlsynclog where changetype='INSERT' and "
                                         "tablename='tlitems' and uid in (select uid from tlitems where name=?)"));
            query.addBindValue(name);
            *logged = query.exec() && query.next() ? query.value(0).toInt() : -1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("CHECK"));
    return count;
}

} // namespace

class TestWayOut : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void queuedChangesAreWrittenOnTheWayOut_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("signal");
        // A text window on the task's note, as HeldWriteHook.cpp opens it.
        QTest::addColumn<QString>("textWindow");
        // Without a signal the display goes away.
        QTest::newRow("X server gone") << QStringLiteral("xcb") << 0 << QString();
        QTest::newRow("Wayland compositor gone") << QStringLiteral("wayland") << 0 << QString();
        QTest::newRow("SIGTERM") << QStringLiteral("offscreen") << int(SIGTERM) << QString();
        QTest::newRow("SIGHUP") << QStringLiteral("offscreen") << int(SIGHUP) << QString();
        QTest::newRow("SIGINT") << QStringLiteral("offscreen") << int(SIGINT) << QString();
        // Nobody is asked: the unsaved text does not keep the program.
        QTest::newRow("SIGTERM, a text not saved") << QStringLiteral("offscreen") << int(SIGTERM)
                                                   << QStringLiteral("unsaved");
        // The save had only begun to read the text back.
        QTest::newRow("X server gone during a text's save") << QStringLiteral("xcb") << 0 << QStringLiteral("saving");
    }

    void queuedChangesAreWrittenOnTheWayOut()
    {
        QFETCH(QString, display);
        QFETCH(int, signal);
        QFETCH(QString, textWindow);
        const QString root = QDir::tempPath() + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag());
        QDir(root).removeRecursively();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/home")) && QDir().mkpath(root + QStringLiteral("/config")));
        const QString release = root + QStringLiteral("/release");
        const QString killed = root + QStringLiteral("/killed");

        QProcess server;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        env.insert(QStringLiteral("TESSALY_TEST_RELEASE_FILE"), release);
        env.insert(QStringLiteral("TESSALY_TEST_KILLED_FILE"), killed);
        env.insert(QStringLiteral("TESSALY_TEST_TEXT_WINDOW"), textWindow);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), display);
        if (display == QLatin1String("xcb")) {
            QString number;
            QVERIFY2(startXServer(server, &number), "Xvfb did not start");
            env.insert(QStringLiteral("DISPLAY"), number);
        } else if (display == QLatin1String("wayland")) {
            const QString runtime = root + QStringLiteral("/runtime");
            QVERIFY(QDir().mkpath(runtime));
            QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            const QString socket = QStringLiteral("tessaly-%1").arg(QCoreApplication::applicationPid());
            QVERIFY2(startCompositor(server, runtime, socket), qPrintable(QString::fromLocal8Bit(server.readAll())));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
            // Qt's Wayland input context reads a keyboard that a compositor
            // without input does not have.
            env.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("none"));
        }
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(HELD_WRITE_EXECUTABLE), {});
        QVERIFY(program.waitForStarted(20000));
        QString log;
        const auto readLog = [&] { log += QString::fromLocal8Bit(program.readAll()); };
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         readLog();
                         return log.contains(QLatin1String("HELD")) || program.state() != QProcess::Running;
                     },
                     90000),
                 "the program did not show its window");
        QVERIFY2(log.contains(QLatin1String("HELD")), qPrintable(log.right(3000)));

        if (signal == 0) {
            server.kill();
            QVERIFY(server.waitForFinished(10000));
            QFile(killed).open(QIODevice::WriteOnly);
        } else {
            QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        }
        // It waits for the held write rather than ending without it: once
        // it says that it writes what it queued first, it is still there
        // (and the task queued behind the held write is stored below).
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         readLog();
                         return log.contains(QLatin1String("the program ends once the changes on their way are written"))
                             || log.contains(QLatin1String("the program ends: the window's queued changes are written first"))
                             || program.state() != QProcess::Running;
                     },
                     60000),
                 qPrintable(log.right(3000)));
        QVERIFY2(program.state() == QProcess::Running, qPrintable(log.right(3000)));
        QFile(release).open(QIODevice::WriteOnly);
        QVERIFY(program.waitForFinished(60000));
        readLog();
        if (signal != 0)
            QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                     qPrintable(log.right(3000)));

        const QString file = root + QStringLiteral("/home/Documents/Tessaly/tessaly.tdb");
        int logged = -1;
        QCOMPARE(storedTasksNamed(file, kName, &logged), 1);
        QCOMPARE(logged, 1);
        // The window's connection, closed on the thread pool, closed whole
        // before the program ended: its log went with it.
        if (signal != 0)
            QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
        const int savedNotes = storedTasksNamed(file, kName, &logged, QStringLiteral("Saved %"));
        QCOMPARE(savedNotes, textWindow == QLatin1String("saving") ? 1 : 0);
    }
};

TESSALY_TEST_MAIN(TestWayOut)
#include "tst_wayout.moc"
