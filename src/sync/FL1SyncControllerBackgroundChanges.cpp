#include "FL1SyncController.h"

#include "BackgroundPools.h"
#include "Clock.h"
#include "Logging.h"
#include "SqliteConnection.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

#include <utility>

namespace {

// One build, shared with the thread that runs it.
struct Build
{
    std::atomic<bool> stop { false };
    QMutex mutex;
    QObject *receiver = nullptr; // null once nobody waits for the result
};

// One reading of the database for the document and the attachment list:
// a snapshot on PostgreSQL, a read transaction on SQLite (which, with its
// write-ahead log, keeps no writer waiting).
void beginReading(QSqlDatabase &db)
{
    if (!db.transaction())
        return;
    if (db.driverName() == QLatin1String("QPSQL")) {
        QSqlQuery query(db);
        query.exec(QStringLiteral("set transaction isolation level repeatable read, read only"));
    }
}

} // namespace

// One build: what to build, and how the thread reaches the engine's
// database on a connection of its own (taken when the build is asked for).
struct FL1SyncController::BackgroundRequest
{
    QString attachmentUid; // set: one attachment's document, not the changes
    QString partnerKey;
    bool withAttachmentList = false;
    QDateTime startedAt;
    DatabaseSettings database;
};

// Lives as a child of its engine: whatever the engine's fate, a result
// reaches it only while it waits for that very build.
class FL1SyncController::ChangesBuilder : public QObject
{
public:
    explicit ChangesBuilder(FL1SyncController *engine)
        : QObject(engine)
        , m_engine(engine)
    {
    }
    ~ChangesBuilder() override { stop(); }

    bool isBuilding() const { return bool(m_build); }

    std::shared_ptr<Build> start()
    {
        stop();
        m_build = std::make_shared<Build>();
        m_build->receiver = this;
        return m_build;
    }

    void stop()
    {
        if (!m_build)
            return;
        QMutexLocker locker(&m_build->mutex);
        m_build->receiver = nullptr;
        m_build->stop.store(true);
        locker.unlock();
        m_build.reset();
    }

    void deliver(const std::shared_ptr<Build> &build, const SyncChangeDocument &document,
                 const QStringList &attachments)
    {
        if (build != m_build)
            return;
        m_build.reset();
        Q_EMIT m_engine->changesReady(document, attachments);
    }

    void deliverAttachment(const std::shared_ptr<Build> &build, const QByteArray &document)
    {
        if (build != m_build)
            return;
        m_build.reset();
        Q_EMIT m_engine->attachmentReady(document);
    }

private:
    FL1SyncController *m_engine;
    std::shared_ptr<Build> m_build;
};

void FL1SyncController::getChangesInBackground(const QString &partnerKey, bool withAttachmentList)
{
    BackgroundRequest request;
    request.partnerKey = partnerKey;
    request.withAttachmentList = withAttachmentList;
    // Taken here, before anything is read: whatever the window logs from
    // now on is newer than the moment the partner's sync record carries.
    request.startedAt = Clock::nowUtc();
    startBuild(std::move(request));
}

void FL1SyncController::getAttachmentInBackground(const QString &attachmentUid)
{
    BackgroundRequest request;
    request.attachmentUid = attachmentUid;
    startBuild(std::move(request));
}

void FL1SyncController::startBuild(BackgroundRequest request)
{
    if (!m_changesBuilder)
        m_changesBuilder = new ChangesBuilder(this);
    const std::shared_ptr<Build> build = m_changesBuilder->start();
    ChangesBuilder *builder = m_changesBuilder;

    if (!SqliteConnection::reachableFromElsewhere(m_db)) {
        if (!request.attachmentUid.isEmpty()) {
            const QByteArray document = getChangedAttachment(request.attachmentUid);
            QMetaObject::invokeMethod(
                builder, [builder, build, document] { builder->deliverAttachment(build, document); },
                Qt::QueuedConnection);
            return;
        }
        const SyncChangeDocument document =
            changeDocument(request.partnerKey, request.withAttachmentList, request.startedAt, nullptr);
        const QStringList attachments =
            document.isValid() ? getAttachmentListForSyncPartner(request.partnerKey) : QStringList();
        QMetaObject::invokeMethod(
            builder, [builder, build, document, attachments] { builder->deliver(build, document, attachments); },
            Qt::QueuedConnection);
        return;
    }

    request.database = DatabaseSettings::of(m_db);
    const SyncPolicy policy = m_policy;
    // A build nobody waits for stops within a row; the application waits
    // for what is left of them after its event loop has returned.
    BackgroundPools::start(BackgroundPools::SyncDocuments, [build, request, policy] {
        static std::atomic<int> serial { 0 };
        const QString name = QStringLiteral("SYNC-CHANGES-%1").arg(++serial);
        SyncChangeDocument document;
        QStringList attachments;
        QByteArray attachment;
        {
            QSqlDatabase db = request.database.addAs(name);
            if (build->stop.load()) {
                document.error = QStringLiteral("the sync document was no longer wanted");
            } else if (!db.open()) {
                document.error = QStringLiteral("the database could not be read: %1").arg(db.lastError().text());
                qCWarning(lcSync) << "no change document for" << request.partnerKey << ":" << document.error;
            } else {
                beginReading(db);
                FL1SyncController engine(policy);
                engine.setDatabase(db);
                if (!request.attachmentUid.isEmpty()) {
                    attachment = engine.getChangedAttachment(request.attachmentUid);
                } else {
                    document = engine.changeDocument(request.partnerKey, request.withAttachmentList,
                                                     request.startedAt, &build->stop);
                    if (document.isValid())
                        attachments = engine.getAttachmentListForSyncPartner(request.partnerKey);
                }
                db.rollback();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        QMutexLocker locker(&build->mutex);
        auto *builder = static_cast<ChangesBuilder *>(build->receiver);
        if (builder && !request.attachmentUid.isEmpty()) {
            QMetaObject::invokeMethod(
                builder, [builder, build, attachment = std::move(attachment)] { builder->deliverAttachment(build, attachment); },
                Qt::QueuedConnection);
        } else if (builder) {
            QMetaObject::invokeMethod(
                builder,
                [builder, build, document = std::move(document), attachments = std::move(attachments)] {
                    builder->deliver(build, document, attachments);
                },
                Qt::QueuedConnection);
        }
    });
}

void FL1SyncController::cancelBackgroundChanges()
{
    if (m_changesBuilder)
        m_changesBuilder->stop();
}

bool FL1SyncController::isBuildingChanges() const
{
    return m_changesBuilder && m_changesBuilder->isBuilding();
}
