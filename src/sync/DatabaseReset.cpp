#include "DatabaseReset.h"

#include "BackgroundJob.h"
#include "ClonedConnection.h"
#include "DBHandler.h"
#include "Logging.h"
#include "SqliteConnection.h"
#include "SyncPartnerApprovals.h"

#include <QPointer>

namespace {

// Empties the tables on a connection of its own to that database.
bool emptyTables(const ConnectionSettings &like)
{
    ClonedConnection connection(like, QStringLiteral("RESET"));
    if (!connection.isOpen()) {
        qCWarning(lcSync) << "the reset cannot reach the database:" << connection.error();
        return false;
    }
    // Waits for the window's short writes as a sync apply does.
    SqliteConnection::useForBackgroundWriter(connection.database());
    return DBHandler().emptyAllTables(connection.database());
}

} // namespace

DatabaseReset::DatabaseReset(const QSqlDatabase &db, QObject *parent,
                             const DatabaseStandstill::WindowWait &waitForWindow)
    : QObject(parent)
    , m_db(db)
    , m_database(ConnectionSettings::of(db))
    , m_stop(std::make_unique<DatabaseStandstill>(waitForWindow))
{
    connect(m_stop.get(), &DatabaseStandstill::savingChanges, this, &DatabaseReset::savingChanges);
    connect(m_stop.get(), &DatabaseStandstill::reached, this, &DatabaseReset::empty);
}

DatabaseReset::~DatabaseReset() = default;

void DatabaseReset::empty()
{
    Q_EMIT emptying();
    // A database in memory is reached by this connection alone.
    if (!SqliteConnection::reachableFromElsewhere(m_db)) {
        emptied(DBHandler().emptyAllTables(m_db));
        return;
    }
    const ConnectionSettings database = m_database;
    m_job = BackgroundJob::start(BackgroundPools::SyncWork, this,
                                 [this, database](const std::atomic<bool> &) -> BackgroundJob::Outcome {
        const bool ok = emptyTables(database);
        return [this, ok] { emptied(ok); };
    });
}

void DatabaseReset::emptied(bool ok)
{
    m_job.reset();
    m_finished = true;
    // With every sync state gone, every partner is asked about again.
    if (ok)
        SyncPartnerApprovals::withdrawAll();
    qCInfo(lcSync) << (ok ? "every table was emptied" : "the database refused the reset; nothing was changed");
    // Syncs may start again once the receivers have seen the result.
    const QPointer<DatabaseReset> self(this);
    Q_EMIT finished(ok);
    if (self)
        m_stop.reset();
}
