#include "BackgroundJob.h"
#include "BackgroundPools.h"
#include "TestMain.h"

#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

Q_DECLARE_METATYPE(BackgroundPools::Kind)

namespace {

// The name the kernel gives the calling thread, as a profile shows it.
QString kernelThreadName()
{
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(::syscall(SYS_gettid)));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

// Work that waits until the test lets it go, and tells where it ran.
struct Held
{
    QSemaphore started;
    QSemaphore goOn;
    QMutex mutex;
    QList<QThread *> threads;
    QStringList names;

    std::function<void()> work()
    {
        return [this] {
            {
                QMutexLocker locker(&mutex);
                threads << QThread::currentThread();
                names << kernelThreadName();
            }
            started.release();
            goOn.tryAcquire(1, 60000);
        };
    }
};

} // namespace

// The program's own pools: Qt's global pool is the raster paint engine's,
// which the window's thread waits for, so none of the program's work may
// sit there.
class TestBackgroundPools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kinds_data()
    {
        QTest::addColumn<BackgroundPools::Kind>("kind");
        QTest::addColumn<int>("threads");
        QTest::addColumn<QString>("name");
        QTest::newRow("index build") << BackgroundPools::IndexBuild << 1 << QStringLiteral("index build");
        QTest::newRow("log copy") << BackgroundPools::LogCopy << 1 << QStringLiteral("log copy");
        QTest::newRow("connection close") << BackgroundPools::ConnectionClose << 1 << QStringLiteral("db close");
        QTest::newRow("counts") << BackgroundPools::Counts << 4 << QStringLiteral("counts");
        QTest::newRow("long texts") << BackgroundPools::LongTexts << 2 << QStringLiteral("long texts");
        QTest::newRow("frees") << BackgroundPools::Frees << 1 << QStringLiteral("frees");
        QTest::newRow("spool files") << BackgroundPools::SpoolFiles << 1 << QStringLiteral("spool files");
        QTest::newRow("sync work") << BackgroundPools::SyncWork << 2 << QStringLiteral("sync work");
        QTest::newRow("sync documents") << BackgroundPools::SyncDocuments << 2 << QStringLiteral("sync documents");
    }

    // Each kind runs on threads of its own, named after it, as many side by
    // side as it is sized for; Qt's pool, at two threads as on two
    // processors, stays free for whatever it is given meanwhile.
    void kinds()
    {
        QFETCH(BackgroundPools::Kind, kind);
        QFETCH(int, threads);
        QFETCH(QString, name);
        QThreadPool *qtPool = QThreadPool::globalInstance();
        qtPool->setMaxThreadCount(2);
        Held held;
        const auto letGo = qScopeGuard([&held, threads, qtPool] {
            held.goOn.release(threads + 1);
            BackgroundPools::waitForIdle(60000);
            qtPool->setMaxThreadCount(QThread::idealThreadCount());
        });
        for (int i = 0; i <= threads; ++i)
            BackgroundPools::start(kind, held.work());
        QVERIFY(held.started.tryAcquire(threads, 20000));
        QCOMPARE(qtPool->activeThreadCount(), 0);
        const auto ran = std::make_shared<QSemaphore>();
        qtPool->start([ran] { ran->release(); });
        QVERIFY(ran->tryAcquire(1, 20000));
        // The one past the pool's size waits for a thread of it.
        QVERIFY(!held.started.tryAcquire(1, 100));
        held.goOn.release();
        QVERIFY(held.started.tryAcquire(1, 20000));
        QMutexLocker locker(&held.mutex);
        for (QThread *thread : std::as_const(held.threads)) {
            QVERIFY(BackgroundPools::pool(kind)->contains(thread));
            QVERIFY(!qtPool->contains(thread));
        }
        QCOMPARE(held.names, QStringList(threads + 1, name));
    }

    // A job's work runs on its kind's pool and its outcome on the owner's
    // thread; with the owner gone the outcome is dropped.
    void aJobRunsOnItsKindsPool()
    {
        QObject owner;
        QThread *ranOn = nullptr;
        QThread *outcomeOn = nullptr;
        BackgroundJob::start(BackgroundPools::Counts, &owner, [&](const std::atomic<bool> &) -> BackgroundJob::Outcome {
            ranOn = QThread::currentThread();
            return [&outcomeOn] { outcomeOn = QThread::currentThread(); };
        });
        QTRY_VERIFY(outcomeOn);
        QVERIFY(BackgroundPools::pool(BackgroundPools::Counts)->contains(ranOn));
        QCOMPARE(outcomeOn, QThread::currentThread());

        auto gone = std::make_unique<QObject>();
        const auto outcomes = std::make_shared<std::atomic<int>>(0);
        QSemaphore goOn;
        BackgroundJob::start(BackgroundPools::SyncWork, gone.get(),
                             [&goOn, outcomes](const std::atomic<bool> &) -> BackgroundJob::Outcome {
            goOn.acquire();
            return [outcomes] { ++*outcomes; };
        });
        gone.reset();
        goOn.release();
        QVERIFY(BackgroundPools::waitForIdle(60000));
        QCoreApplication::processEvents();
        QCOMPARE(outcomes->load(), 0);
    }

    // The one wait for all of them includes work that work handed over to
    // another pool.
    void waitForIdleWaitsForWorkHandedOn()
    {
        struct Step
        {
            QSemaphore goOn;
            std::atomic<bool> ran { false };
        };
        const auto handedOn = std::make_shared<Step>();
        const auto letGo = qScopeGuard([handedOn] { handedOn->goOn.release(); });
        BackgroundPools::start(BackgroundPools::Counts, [handedOn] {
            BackgroundPools::start(BackgroundPools::Frees, [handedOn] {
                handedOn->goOn.tryAcquire(1, 60000);
                handedOn->ran = true;
            });
        });
        QVERIFY(!BackgroundPools::waitForIdle(100));
        handedOn->goOn.release();
        QVERIFY(BackgroundPools::waitForIdle(60000));
        QVERIFY(handedOn->ran.load());
    }
};

TESSALY_TEST_MAIN(TestBackgroundPools)
#include "tst_backgroundpools.moc"
