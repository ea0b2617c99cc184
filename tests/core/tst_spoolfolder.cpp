#include "BackgroundPools.h"
#include "SpoolFolder.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryFile>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QString temp(const QString &name)
{
    return QDir::tempPath() + QLatin1Char('/') + name;
}

bool plantFile(const QString &path, const QByteArray &content = "spooled")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Dates the entry back by that many seconds.
bool age(const QString &path, int seconds)
{
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

int mode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

} // namespace

class TestSpoolFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each file unique and private, in a folder only the user can enter;
    // letting go of one removes it on the program's pool for spooled files
    // (never on Qt's, which the window waits for as it paints).
    void filesArePrivateAndRemovedInTheBackground()
    {
        const QString folder = SpoolFolder::path();
        QVERIFY(!folder.isEmpty());
        QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QCOMPARE(mode(folder), 0700);
        QCOMPARE(SpoolFolder::path(), folder);

        std::unique_ptr<QTemporaryFile> first(SpoolFolder::newFile(QStringLiteral("TL_cloud_XXXXXX.xml")));
        std::unique_ptr<QTemporaryFile> second(SpoolFolder::newFile(QStringLiteral("TL_cloud_XXXXXX.xml")));
        QVERIFY(first->open());
        QVERIFY(second->open());
        QVERIFY(first->write(QByteArray(1024 * 1024, 'x')) > 0);
        QVERIFY(first->flush());
        const QString path = first->fileName();
        QVERIFY(path != second->fileName());
        QCOMPARE(QFileInfo(path).absolutePath(), folder);
        QVERIFY2(QRegularExpression(QStringLiteral("^TL_cloud_[A-Za-z0-9]{6}\\.xml$")).match(QFileInfo(path).fileName()).hasMatch(),
                 qPrintable(path));
        QCOMPARE(mode(path), 0600);

        // Its one thread is kept busy so that the removal cannot have run
        // yet when the object is gone; Qt's pool is free meanwhile.
        QSemaphore hold;
        BackgroundPools::start(BackgroundPools::SpoolFiles, [&hold] { hold.acquire(); });
        first.reset();
        QVERIFY(QThreadPool::globalInstance()->waitForDone());
        QVERIFY(QFile::exists(path));
        hold.release();
        QVERIFY(BackgroundPools::waitForIdle());
        QVERIFY(!QFile::exists(path));

        // A file never opened has nothing to remove.
        delete SpoolFolder::newFile(QStringLiteral("TL_sync_XXXXXX"));
        second.reset();
        QVERIFY(BackgroundPools::waitForIdle());
        QCOMPARE(entries(folder), QStringList({ QStringLiteral("lock") }));
    }

    // What crashed copies left goes; what a running copy holds, what
    // another copy is making right now and what is not spooled stay.
    void leftoversOfCrashedCopiesAreSwept()
    {
        const QString own = SpoolFolder::path();
        QVERIFY(plantFile(own + QStringLiteral("/TL_sync_ownXXX")));

        // A copy that died: its lock names a process that does not run.
        const QString dead = temp(QStringLiteral("tessaly-spool-dead01"));
        QVERIFY(QDir().mkpath(dead));
        QVERIFY(plantFile(dead + QStringLiteral("/lock"), "2147480000\ntessaly\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
        QVERIFY(plantFile(dead + QStringLiteral("/TL_cloud_abcdef.xml"), QByteArray(64 * 1024, 'd')));
        QVERIFY(age(dead + QStringLiteral("/lock"), 120));
        // A copy that runs (here, this process through another lock), with
        // a lock old enough to look stale: it holds the lock.
        const QString live = temp(QStringLiteral("tessaly-spool-live01"));
        QVERIFY(QDir().mkpath(live));
        QLockFile liveLock(live + QStringLiteral("/lock"));
        QVERIFY(liveLock.tryLock(0));
        QVERIFY(plantFile(live + QStringLiteral("/TL_sync_abcdef")));
        QVERIFY(age(live + QStringLiteral("/lock"), 120));
        // A folder another copy is making (no lock yet), and one that was
        // left without its lock long ago.
        const QString making = temp(QStringLiteral("tessaly-spool-new001"));
        QVERIFY(QDir().mkpath(making));
        const QString lockless = temp(QStringLiteral("tessaly-spool-old001"));
        QVERIFY(QDir().mkpath(lockless));
        QVERIFY(plantFile(lockless + QStringLiteral("/TL_sync_abcdef")));
        QVERIFY(age(lockless, 120));
        // A link that looks like a folder of ours leads elsewhere.
        QVERIFY(QDir().mkpath(temp(QStringLiteral("elsewhere"))));
        QVERIFY(plantFile(temp(QStringLiteral("elsewhere/TL_sync_abcdef"))));
        QVERIFY(QFile::link(temp(QStringLiteral("elsewhere")), temp(QStringLiteral("tessaly-spool-link01"))));
        // Files older versions spooled straight into the temporary folder.
        for (const char *name : { "TL_sync_a1B2c3", "TL_sync_undo_a1B2c3", "TL_cloud_a1B2c3.xml", "TL_sync_fresh1",
                                  "TL_20240301_a1B2c3.pdf", "TL_sync_a1B2c", "notes.txt" }) {
            QVERIFY(plantFile(temp(QLatin1String(name))));
            if (qstrcmp(name, "TL_sync_fresh1") != 0)
                QVERIFY(age(temp(QLatin1String(name)), 2 * 60 * 60));
        }
        const QStringList before = entries(QDir::tempPath());

        QCOMPARE(SpoolFolder::sweepLeftovers(), 5);
        QStringList expected = before;
        for (const char *gone : { "tessaly-spool-dead01", "tessaly-spool-old001", "TL_sync_a1B2c3",
                                  "TL_sync_undo_a1B2c3", "TL_cloud_a1B2c3.xml" })
            expected.removeOne(QLatin1String(gone));
        QCOMPARE(entries(QDir::tempPath()), expected);
        QCOMPARE(entries(live), QStringList({ "TL_sync_abcdef", "lock" }));
        QCOMPARE(entries(own), QStringList({ "TL_sync_ownXXX", "lock" }));
        QCOMPARE(entries(temp(QStringLiteral("elsewhere"))), QStringList({ "TL_sync_abcdef" }));
        QVERIFY(liveLock.isLocked());

        // Once the running copy has gone, its folder goes at the next sweep.
        liveLock.unlock();
        QVERIFY(plantFile(live + QStringLiteral("/lock"), "2147480001\ntessaly\n"));
        QCOMPARE(SpoolFolder::sweepLeftovers(), 1);
        QVERIFY(!QFileInfo::exists(live));

        // At the end of the process its own folder goes too.
        SpoolFolder::release();
        QVERIFY(!QFileInfo::exists(own));
    }
};

TESSALY_TEST_MAIN(TestSpoolFolder)
#include "tst_spoolfolder.moc"
