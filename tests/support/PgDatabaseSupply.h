#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

// This process's PostgreSQL test databases, made from the cluster's
// template one case ahead on a thread of their own: making one takes the
// server 0.1 s on a quiet machine and over a second on a busy one, and a
// run of cases on both backends asks for hundreds. At the end they are
// dropped by a process of their own (a drop makes the server checkpoint,
// again over a second each on a busy machine), so the test does not wait
// for it.
class PgDatabaseSupply
{
public:
    static PgDatabaseSupply &instance();

    // A new database copied from templ (its name made from digits and
    // letters), or an empty name with *error set.
    QString take(const QString &templ, QString *error);

private:
    PgDatabaseSupply() = default;
    ~PgDatabaseSupply() = default;
    static void finish();
    void run();
    void stopWorker();
    void dropAll();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_worker;
    bool m_started = false;
    bool m_stopping = false;
    bool m_wanted = false;   // the worker should make the next spare
    QString m_spare;         // made and not handed out yet
    QString m_spareError;    // why the last spare could not be made
    QStringList m_created;   // every database made, for the drop at the end
};
