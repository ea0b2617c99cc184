#include "DatabaseReset.h"

#include "BackgroundJob.h"
#include "DBHandler.h"
#include "Logging.h"
#include "SqliteConnection.h"
#include "SyncPartnerApprovals.h"
#include "SyncStop.h"

#include <QAtomicInt>
#include <QPointer>
#include <QSqlError>

namespace {

// Empties the tables on a connection of its own to the database of the
// named one (cloned by name: a connection is used only on its own thread).
bool emptyTables(const QString &like)
{
    static QAtomicInt serial;
    const QString name = QStringLiteral("RESET-%1").arg(serial.fetchAndAddRelaxed(1) + 1);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(like, name);
        if (!db.open()) {
            qCWarning(lcSync) << "the reset cannot reach the database:" << db.lastError().text();
        } else {
            // Waits for the window's short writes as a sync apply does.
            SqliteConnection::useForBackgroundWriter(db);
            ok = DBHandler().emptyAllTables(db);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

DatabaseReset::DatabaseReset(const QSqlDatabase &db, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_stop(std::make_unique<SyncStop>())
{
    connect(m_stop.get(), &SyncStop::complete, this, &DatabaseReset::empty);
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
    const QString connection = m_db.connectionName();
    m_job = BackgroundJob::start(this, [this, connection](const std::atomic<bool> &) -> BackgroundJob::Outcome {
        const bool ok = emptyTables(connection);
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
