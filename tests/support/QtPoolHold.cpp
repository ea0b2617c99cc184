#include "QtPoolHold.h"

#include <QThreadPool>

QtPoolHold::QtPoolHold()
    : m_goOn(std::make_shared<QSemaphore>())
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->waitForDone();
    m_threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    const auto started = std::make_shared<QSemaphore>();
    pool->start([goOn = m_goOn, started] {
        started->release();
        // Bounded, so that a test that fails before release() still ends.
        goOn->tryAcquire(1, 120000);
    });
    m_holding = started->tryAcquire(1, 20000);
}

QtPoolHold::~QtPoolHold()
{
    release();
}

bool QtPoolHold::isHolding() const
{
    return m_holding;
}

void QtPoolHold::release()
{
    if (!m_threads)
        return;
    m_goOn->release();
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    m_threads = 0;
    m_holding = false;
}
