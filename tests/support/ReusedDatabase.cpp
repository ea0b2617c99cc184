#include "ReusedDatabase.h"

#include "TestDatabase.h"

bool ReusedDatabase::prepare(int backend, const std::function<bool()> &fill)
{
    if (backend == m_backend && !m_changed && TestDatabase::count(QStringLiteral("tlsynclog")) == m_logRows)
        return true;
    m_backend = -1;
    m_changed = false;
    if (!TestDatabase::openFresh(backend) || !fill())
        return false;
    m_backend = backend;
    m_logRows = TestDatabase::count(QStringLiteral("tlsynclog"));
    return true;
}
