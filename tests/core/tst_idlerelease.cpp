#include "IdleRelease.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

// What each step saw: the hand-over it belongs to and the thread it ran on.
struct Steps
{
    QMutex mutex;
    QList<QPair<char, QThread *>> taken;

    int count()
    {
        QMutexLocker locker(&mutex);
        return int(taken.size());
    }
};

class TestIdleRelease : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Steps run on the pool while the thread that handed them over waits,
    // none while it works; hand-overs one after the other.
    void stepsRunOffTheThreadWhileItWaits()
    {
        Steps steps;
        const auto handOver = [&steps](char name, int count) {
            IdleRelease::start([&steps, name, left = count]() mutable {
                QMutexLocker locker(&steps.mutex);
                steps.taken.append({ name, QThread::currentThread() });
                return --left > 0;
            });
        };
        handOver('a', 3);
        handOver('b', 2);
        QElapsedTimer working;
        working.start();
        while (working.elapsed() < 250) {
        }
        QCOMPARE(steps.count(), 0);
        QTRY_COMPARE(steps.count(), 5);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        QString order;
        for (const auto &[name, thread] : std::as_const(steps.taken)) {
            order += QLatin1Char(name);
            QVERIFY(thread != QThread::currentThread());
        }
        QCOMPARE(order, QStringLiteral("aaabb"));
    }
};

TESSALY_TEST_MAIN(TestIdleRelease)
#include "tst_idlerelease.moc"
