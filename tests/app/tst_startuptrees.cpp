/*
 * Fills a fresh database with extreme trees, then runs the built program on it until its first
 * paint, once for each backend. fillTrees() writes through this process's connection, which is
 * closed before the program starts; writeSettings() then points the program at that same database.
 * The result is read from three things: the exit status, the row counts in the log and the picture
 * the program saves. The counts expected there follow from kDepth, kWidth and the extra rows of
 * fillTrees(), so a row added in one place has to be counted in the other.
 */
#include "BWDBHelper.h"
#include "ProjectFixture.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "TestPaths.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>

namespace {

// Levels of each chain: every project, context and Inbox item is the child
// of the one before.
constexpr int kDepth = 100000;
// Children of one project.
constexpr int kWidth = 20000;

// The chains, a wide project, loops of two and orphans (parents that name
// no stored row) in each tree table.
bool fillTrees()
{
    using namespace ProjectFixture;
    // Items belong to a project by its uid, so each item below names this one; the log line
    // checked at the end counts the items of this list alone.
    const QString inbox = QStringLiteral("GLOBAL INBOX");
    // The steps are joined by &&, so the first failure skips the rest and returns false. The wide
    // project's children come from one statement: n runs from 0 to kWidth - 1, giving 20000 rows
    // with ids 3000000 to 3019999 and uids w0 to w19999. In a loop each row names the other as its
    // parent, so neither can be reached from a top-level row, and following parents without a
    // check would never end.
    return chain(QStringLiteral("tlprojects"), QStringLiteral("name"), QStringLiteral("Deep"), kDepth)
        && chain(QStringLiteral("tlcontexts"), QStringLiteral("subject"), QStringLiteral("Deep"), kDepth)
        && chain(QStringLiteral("tlitems"), QStringLiteral("name"), QStringLiteral("Deep"), kDepth,
                 { { QStringLiteral("tlprojects_uid"), inbox } })
        && project(QStringLiteral("wide"), QStringLiteral("Wide"))
        && BWDBHelper::runCommand(
            QStringLiteral("insert into tlprojects (id, uid, name, super_uid) with recursive n(i) as "
                           "(select 0 union all select i + 1 from n where i < ?) "
                           "select 3000000 + n.i, 'w' || cast(n.i as varchar(12)), "
                           "'Wide ' || cast(n.i as varchar(12)), 'wide' from n"),
            { kWidth - 1 })
        && project(QStringLiteral("la"), QStringLiteral("Loop A"), QStringLiteral("lb"))
        && project(QStringLiteral("lb"), QStringLiteral("Loop B"), QStringLiteral("la"))
        && project(QStringLiteral("po"), QStringLiteral("Orphan"), QStringLiteral("no such project"))
        && context(QStringLiteral("ka"), QStringLiteral("Loop A"), QStringLiteral("kb"))
        && context(QStringLiteral("kb"), QStringLiteral("Loop B"), QStringLiteral("ka"))
        && context(QStringLiteral("ko"), QStringLiteral("Orphan"), QStringLiteral("no such context"))
        && item(QStringLiteral("ia"), inbox, { { QStringLiteral("super_uid"), QStringLiteral("ib") } })
        && item(QStringLiteral("ib"), inbox, { { QStringLiteral("super_uid"), QStringLiteral("ia") } })
        && item(QStringLiteral("io"), inbox, { { QStringLiteral("super_uid"), QStringLiteral("no such item") } });
}

// The program's settings: the database just filled, no welcome window.
void writeSettings(const QString &configFolder, int backend)
{
    // Call this after openFresh(), since the database name is that of the last one TestDatabase
    // made.
    QDir().mkpath(configFolder + QStringLiteral("/brindleworks"));
    QSettings s(configFolder + QStringLiteral("/brindleworks/Tessaly.conf"), QSettings::IniFormat);
    s.setValue(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("0"));
    s.setValue(QStringLiteral("firstRunDialogDisabled"), 1);
    s.setValue(QStringLiteral("prefDBDatabaseSelection"), backend == TestDatabase::PostgreSQL ? 1 : 0);
    // Address and login are needed only for the server; the database name below is stored for both
    // backends.
    if (backend == TestDatabase::PostgreSQL) {
        s.setValue(QStringLiteral("prefDBServerAddress"),
                   QStringLiteral("%1:%2").arg(TestDatabase::pgHost()).arg(TestDatabase::pgPort()));
        s.setValue(QStringLiteral("prefDBLoginUser"), TestDatabase::pgUser());
        s.setValue(QStringLiteral("prefDBLoginPassword"), TestDatabase::pgPassword());
    }
    s.setValue(QStringLiteral("prefDBDatabaseName"), TestDatabase::lastDatabaseName());
}

} // namespace

// The built program, started as a user starts it, on a database whose trees
// are very deep, wide or looped: it paints its window and ends normally.
class TestStartupTrees : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Global data: the test runs once for each backend row, and QFETCH_GLOBAL reads the row's
    // value.
    void initTestCase_data() { TestDatabase::addBackendData(); }

    void paintsOnAnyTree()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        // Projects come to 100000 in the chain, 1 wide parent, 20000 children, 2 in the loop and 1
        // orphan: 120004. Contexts and Inbox items come to 100000 + 2 + 1 = 100003 each.
        QVERIFY(fillTrees());
        // Ends this process's use of the database before the program opens it.
        QSqlDatabase::database(QStringLiteral("MASTER")).close();

        // A root for each backend keeps the settings of one run out of the other.
        const QString root = QDir::tempPath() + QLatin1Char('/') + TestDatabase::backendName(backend);
        writeSettings(root + QStringLiteral("/config"), backend);
        QDir().mkpath(root + QStringLiteral("/home"));
        const QString picture = QStringLiteral(TESSALY_TEST_ARTIFACTS_DIR "/startup-trees-%1.png")
                                    .arg(TestDatabase::backendName(backend));
        QDir().mkpath(QStringLiteral(TESSALY_TEST_ARTIFACTS_DIR));
        // A picture from an earlier run would otherwise satisfy the check at the end even if this
        // run saved none.
        QFile::remove(picture);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        // The program ends by itself after painting, so the wait below covers the start, the
        // loading of the trees and the first paint.
        env.insert(QStringLiteral("TESSALY_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        env.insert(QStringLiteral("TESSALY_FIRST_PAINT_PICTURE"), picture);
        // The "Loaded" lines are looked for in the log, so debug output of the models has to be
        // on.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tessaly.models.debug=true"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(TESSALY_EXECUTABLE), {});
        // After a timeout the killed program reports CrashExit, and the check below fails with the
        // end of its log.
        if (!program.waitForFinished(TestEnvironment::scaledMs(240000))) {
            program.kill();
            program.waitForFinished();
        }
        const QString log = QString::fromUtf8(program.readAll());
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 qPrintable(QStringLiteral("status %1, exit code %2\n%3")
                                .arg(program.exitStatus())
                                .arg(program.exitCode())
                                .arg(log.right(3000))));
        // Every row was read: the chain, the wide project, the loop and the
        // orphan (the fixed lists are no projects of the tree).
        for (const QString &loaded : { QStringLiteral("Loaded %1 projects").arg(kDepth + 1 + kWidth + 3),
                                       QStringLiteral("Loaded %1 contexts").arg(kDepth + 3),
                                       QStringLiteral("Loaded %1 items of \"GLOBAL INBOX\"").arg(kDepth + 3),
                                       QStringLiteral("First paint.") })
            QVERIFY2(log.contains(loaded), qPrintable(loaded + QStringLiteral(" missing:\n") + log.right(3000)));
        // A missing or unreadable file gives a null image. Only that is checked, not what the
        // picture shows.
        const QImage painted(picture);
        QVERIFY2(!painted.isNull(), qPrintable(picture));
    }
};

TESSALY_TEST_MAIN(TestStartupTrees)
#include "tst_startuptrees.moc"
