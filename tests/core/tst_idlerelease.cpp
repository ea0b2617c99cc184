#include "BackgroundPools.h"
#include "IdleRelease.h"
#include "QtPoolHold.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <atomic>

// What the steps saw: the hand-over each belongs to and the thread it ran
// on, and how many ran (read without a lock, which could put the reading
// thread to sleep).
struct Steps
{
    QMutex mutex;
    QList<QPair<char, QThread *>> taken;
    // Steps that ran on a thread of the program's pool for them; Qt's is
    // the window's paints'.
    std::atomic<int> onTheirPool { 0 };
    std::atomic<int> count { 0 };
};

// The calling thread at work, never sleeping, until `until` holds or the
// time is up.
template<typename Until>
void work(qint64 ms, Until until)
{
    QElapsedTimer working;
    working.start();
    while (working.elapsed() < ms && !until()) {
    }
}

class TestIdleRelease : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Steps run on the pool while the thread that handed them over waits,
    // none while it works, unless what it handed over meanwhile weighs more
    // than the bound: then the oldest go on beside it until the rest is
    // within it. Hand-overs in the order given.
    void stepsRunOffTheThreadWhileItWaits_data()
    {
        QTest::addColumn<QString>("handedOver");
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<int>("whileWorking");
        QTest::newRow("one") << "a" << qint64(1) << 0;
        QTest::newRow("three within the bound") << "abc" << IdleRelease::heldLimit / 3 << 0;
        QTest::newRow("three over the bound") << "abc" << IdleRelease::heldLimit / 2 << 3;
        QTest::newRow("each over the bound") << "abc" << IdleRelease::heldLimit + 1 << 9;
    }
    void stepsRunOffTheThreadWhileItWaits()
    {
        QFETCH(QString, handedOver);
        QFETCH(qint64, weight);
        QFETCH(int, whileWorking);
        Steps steps;
        for (const QChar name : handedOver) {
            IdleRelease::start([&steps, name = name.toLatin1(), left = 3]() mutable {
                QMutexLocker locker(&steps.mutex);
                steps.taken.append({ name, QThread::currentThread() });
                if (BackgroundPools::pool(BackgroundPools::ListFrees)->contains(QThread::currentThread())
                    && !QThreadPool::globalInstance()->contains(QThread::currentThread()))
                    ++steps.onTheirPool;
                ++steps.count;
                return --left > 0;
            }, weight);
        }
        work(10000, [&] { return steps.count.load() >= whileWorking; });
        work(250, [] { return false; });
        QCOMPARE(steps.count.load(), whileWorking);
        QTRY_COMPARE(steps.count.load(), 3 * int(handedOver.size()));
        QVERIFY(BackgroundPools::waitForIdle(5000));
        QString order, all;
        for (const auto &[name, thread] : std::as_const(steps.taken)) {
            order += QLatin1Char(name);
            QVERIFY(thread != QThread::currentThread());
        }
        QCOMPARE(steps.onTheirPool.load(), steps.count.load());
        for (const QChar name : handedOver)
            all += QString(3, name);
        QCOMPARE(order, all);
    }

    // With Qt's pool wholly busy (as while a paint of the window waits for
    // it), what was handed over is freed all the same once the thread waits.
    void stepsRunWhileQtsPoolIsBusy()
    {
        QtPoolHold hold;
        QVERIFY(hold.isHolding());
        Steps steps;
        IdleRelease::start([&steps, left = 3]() mutable {
            ++steps.count;
            return --left > 0;
        }, 1);
        QTRY_COMPARE(steps.count.load(), 3);
        QVERIFY(BackgroundPools::waitForIdle(5000));
    }
};

TESSALY_TEST_MAIN(TestIdleRelease)
#include "tst_idlerelease.moc"
