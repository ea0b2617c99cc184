/*
 * Applies received documents on a worker thread with a database connection of its own, so that the
 * engine's thread stays free. Each request becomes a job in a queue that the engine and its worker
 * share under one mutex; a single worker per engine takes the jobs in the order they were asked
 * for and ends when the queue is empty. Results come back as queued calls to the engine's thread,
 * which lowers the pending count and emits the signal. A database that no second connection can
 * reach is written at once on the caller's thread, with the result still delivered later.
 */
#include "FL1SyncController.h"

#include "Logging.h"
#include "SqliteConnection.h"
#include "SyncDocumentReader.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

// Every worker thread of the process. An engine never waits for its
// worker; the application waits for those still running when it ends,
// after its event loop has returned.
class Workers
{
public:
    static Workers &instance()
    {
        static Workers workers;
        return workers;
    }

    void start(QThread *thread)
    {
        QMutexLocker locker(&m_mutex);
        if (!m_waitsAtExit) {
            m_waitsAtExit = true;
            qAddPostRoutine([] { Workers::instance().waitForAll(); });
        }
        // Those that have ended are let go here.
        m_threads.removeIf([](QThread *t) {
            if (!t->isFinished())
                return false;
            // A thread can report itself finished just before its last cleanup is over, so it is
            // joined before it is deleted.
            t->wait();
            delete t;
            return true;
        });
        m_threads.append(thread);
        // Named, so that a profile shows it.
        thread->setObjectName(QStringLiteral("sync apply"));
        thread->start();
    }

    int running()
    {
        QMutexLocker locker(&m_mutex);
        return int(std::count_if(m_threads.cbegin(), m_threads.cend(), [](QThread *t) { return !t->isFinished(); }));
    }

    void waitForAll()
    {
        // The list is taken out under the lock and waited for without it, so a long apply does not
        // block other callers of this class.
        QList<QThread *> threads;
        {
            QMutexLocker locker(&m_mutex);
            threads.swap(m_threads);
        }
        for (QThread *t : std::as_const(threads)) {
            t->wait();
            delete t;
        }
    }

private:
    QMutex m_mutex;
    QList<QThread *> m_threads;
    bool m_waitsAtExit = false;
};

} // namespace

// Held by shared pointer from both the engine and the worker's closure, so it outlives the engine
// while the worker still empties the queue. The mutex guards every member that changes.
struct FL1SyncController::Background
{
    struct Job
    {
        QList<SyncDocumentSource> documents;
        QString partnerKey;
        QDateTime syncStartedAt;
        SyncReadLimits limits;
        FL1SyncController::DatabaseSettings connection; // taken when the apply is asked for
        // Shared rather than copied, so that the flag can still be set once the job has left the
        // queue.
        std::shared_ptr<std::atomic<bool>> cancel;
    };

    explicit Background(FL1SyncController *owner)
        : engine(owner)
        , policy(owner->policy())
    {
    }

    QMutex mutex;
    QList<Job> queue;
    std::shared_ptr<std::atomic<bool>> running; // the cancel of the job being applied
    // Cleared by the worker under the same lock in which it finds the queue empty. A job appended
    // before that is taken by the running worker, one appended after it starts a new worker; none
    // is left lying.
    bool workerRunning = false;
    FL1SyncController *engine; // null once the engine is gone
    const SyncPolicy policy;
};

FL1SyncController::~FL1SyncController()
{
    if (!m_background)
        return;
    // The worker goes on alone: it stops at its next record and ends.
    QMutexLocker locker(&m_background->mutex);
    // With this null, no further result is posted. Queued jobs are still taken, but their set
    // flags end them before a connection is opened.
    m_background->engine = nullptr;
    for (const Background::Job &job : std::as_const(m_background->queue))
        job.cancel->store(true);
    if (m_background->running)
        m_background->running->store(true);
}

int FL1SyncController::backgroundAppliesRunning()
{
    return Workers::instance().running();
}

void FL1SyncController::applyChangesInBackground(const QByteArray &document, const QString &partnerKey,
                                                 const QDateTime &syncStartedAt)
{
    applyDocumentsInBackground({ SyncDocumentSource::fromBytes(document) }, partnerKey, syncStartedAt);
}

// Cancelled jobs stay in the queue and each still delivers a result, so the pending count comes
// down as usual. A later request has a fresh flag and is not affected.
void FL1SyncController::cancelBackgroundApply()
{
    if (!m_background)
        return;
    QMutexLocker locker(&m_background->mutex);
    for (const Background::Job &job : std::as_const(m_background->queue))
        job.cancel->store(true);
    if (m_background->running)
        m_background->running->store(true);
}

void FL1SyncController::applyDocumentsInBackground(const QList<SyncDocumentSource> &documents,
                                                   const QString &partnerKey, const QDateTime &syncStartedAt)
{
    // Counted once per request and taken back in deliverBackgroundResult, on both paths below.
    ++m_pending;
    if (!SqliteConnection::reachableFromElsewhere(m_db)) {
        const SyncApplyResult result =
            applyDocuments(documents, partnerKey, syncStartedAt, SyncReadLimits::fromSettings(), nullptr);
        // Queued although the result is known, so that the signal never fires before this call has
        // returned, just as with a worker.
        QMetaObject::invokeMethod(this, [this, result] { deliverBackgroundResult(result); }, Qt::QueuedConnection);
        return;
    }
    if (!m_background)
        m_background = std::make_shared<Background>(this);
    QMutexLocker locker(&m_background->mutex);
    m_background->queue.append({ documents, partnerKey, syncStartedAt, SyncReadLimits::fromSettings(),
                                 DatabaseSettings::of(m_db), std::make_shared<std::atomic<bool>>(false) });
    if (m_background->workerRunning) {
        qCDebug(lcSync) << "a received document waits for the one before it";
        return;
    }
    m_background->workerRunning = true;
    const std::shared_ptr<Background> background = m_background;
    Workers::instance().start(QThread::create([background] { runBackgroundJobs(background); }));
}

void FL1SyncController::runBackgroundJobs(const std::shared_ptr<Background> &background)
{
    static std::atomic<int> serial { 0 };
    for (;;) {
        Background::Job job;
        {
            QMutexLocker locker(&background->mutex);
            if (background->queue.isEmpty()) {
                background->workerRunning = false;
                return;
            }
            job = background->queue.takeFirst();
            // Set under the lock that takes the job from the queue, so a cancel finds the job in
            // one place or the other.
            background->running = job.cancel;
        }
        SyncApplyResult result;
        if (job.cancel->load()) {
            result.outcome = SyncApplyResult::Cancelled;
            result.error = QStringLiteral("The sync was stopped before the received changes were written.");
        } else {
            // Connection names are global to the process and engines may have workers at the same
            // time, hence one counter for all of them.
            const QString name = QStringLiteral("SYNC-APPLY-%1").arg(++serial);
            {
                // The inner block destroys the connection and query objects before removeDatabase,
                // which needs the connection to be out of use.
                QSqlDatabase db = job.connection.addAs(name);
                if (!db.open()) {
                    result.outcome = SyncApplyResult::DatabaseFailure;
                    result.error = QStringLiteral("The received changes could not be written: %1")
                                       .arg(db.lastError().text());
                } else {
                    SqliteConnection::useForBackgroundWriter(db);
                    if (db.driverName() == QLatin1String("QSQLITE")) {
                        QSqlQuery pragma(db);
                        // A negative size counts KiB, so this allows 64 MiB of cache, for this
                        // connection only.
                        pragma.exec(QStringLiteral("pragma cache_size=-65536"));
                    }
                    // A Qt connection belongs to the thread that made it, so a second engine does
                    // the work here with the copied policy.
                    FL1SyncController engine(background->policy);
                    engine.setDatabase(db);
                    result = engine.applyDocuments(job.documents, job.partnerKey, job.syncStartedAt, job.limits,
                                                   job.cancel.get());
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        QMutexLocker locker(&background->mutex);
        background->running.reset();
        // The destructor needs this mutex to clear the pointer, so the engine exists while the
        // call is posted; a queued call to an object destroyed later is dropped by Qt.
        if (FL1SyncController *engine = background->engine) {
            QMetaObject::invokeMethod(engine, [engine, result] { engine->deliverBackgroundResult(result); },
                                      Qt::QueuedConnection);
        }
    }
}

void FL1SyncController::deliverBackgroundResult(const SyncApplyResult &result)
{
    // Lowered before the signal, so that a receiver already sees the new count.
    --m_pending;
    if (result.isApplied() && m_policy.isCloudService())
        m_serverSideAttachmentList << result.attachmentUids;
    Q_EMIT changesApplied(result);
}
