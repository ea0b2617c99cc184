#pragma once

#include <functional>

// A filled database per backend for a run of cases, made again only when a
// case changed it: a model wrote a sync-log row, or the case said so
// (markChanged, for rows written without one). Fresh PostgreSQL databases
// are slow to make.
//
//     void init() { QFETCH_GLOBAL(int, backend); QVERIFY(database.prepare(backend, fillRows)); }
class ReusedDatabase
{
public:
    // Opens "MASTER" on the database of the backend, filled by fill.
    bool prepare(int backend, const std::function<bool()> &fill);
    void markChanged() { m_changed = true; }

private:
    int m_backend = -1;
    int m_logRows = -1;
    bool m_changed = false;
};
