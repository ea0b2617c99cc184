#pragma once

#include "ConnectionSettings.h"
#include "SyncApplyResult.h"
#include "SyncDocumentSource.h"
#include "SyncPolicy.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>

#include <atomic>
#include <memory>

class QSqlQuery;
class SyncDocumentWriter;
struct SyncReadLimits;

// A change document for one partner and the moment just before its rows
// were selected. Record that moment (not the end of the exchange) as the
// partner's last sync, so that a change made while the exchange runs is
// sent the next time. A failed build has an empty text, an invalid moment
// and the reason in error.
struct SyncChangeDocument
{
    QByteArray text;
    QDateTime syncStartedAt; // UTC
    QString error;

    bool isValid() const { return !text.isEmpty(); }
};

// The sync engine: selects for one partner the rows changed since its last
// successful sync, writes them as a SYNC document and records syncs in
// tlsync. One engine class serves both peers through its policy: the cloud
// client's (Version "1.1", the default) and the partner server's ("1.0").
class FL1SyncController : public QObject
{
    Q_OBJECT
public:
    explicit FL1SyncController(QObject *parent = nullptr);
    explicit FL1SyncController(const SyncPolicy &policy, QObject *parent = nullptr);
    // Never waits: background applies of this engine are cancelled and end
    // by themselves (see backgroundAppliesRunning).
    ~FL1SyncController() override;

    // Every statement runs on this connection (no connection until set).
    void setDatabase(const QSqlDatabase &db);
    QSqlDatabase database() const { return m_db; }
    const SyncPolicy &policy() const { return m_policy; }

    // --- FL1SyncControllerDocuments.cpp: selection and writing

    // The rows inserted or changed since the partner's last sync (every row
    // for the policy's full keys and for a partner that never synced), the
    // uids deleted since, and the attachment uid list when the policy or the
    // caller asks for it.
    SyncChangeDocument getChangesForSyncPartner(const QString &partnerKey, bool withAttachmentList = false) const;
    // One attachment row in full (an empty table when there is no such
    // uid). Without attachment data the cloud service gets the marker
    // "#file" for the content; the partner app always gets the content.
    // Empty when the row cannot be read.
    QByteArray getChangedAttachment(const QString &attachmentUid, bool withAttachmentData = false) const;
    // The single-attachment document with no row: what a uid gets that
    // cannot be served.
    QByteArray attachmentDocumentWithoutRow() const;
    // Uids of every attachment row that holds file data, whatever the key.
    QStringList getAttachmentListForSyncPartner(const QString &partnerKey) const;
    // The stored data of an attachment (already base64 text) passed through
    // encodeSyncValue, as the cloud service takes it; empty when there is
    // no such row.
    QString getAttachmentBinary(const QString &attachmentUid) const;

    // --- FL1SyncController.cpp: the sync record

    // The newest successful sync of the key (UTC); null when there is none.
    QDateTime getLastSyncDateForSyncPartner(const QString &partnerKey) const;
    // Records a successful sync of the key at the given moment, normally
    // the syncStartedAt of the document sent in that exchange.
    bool setLastSyncForSyncPartner(const QString &partnerKey, const QDateTime &syncStartedAt);
    // Drops the key's successful syncs: its next sync is a first one and
    // sends every row and every deletion. False when the database failed.
    bool forgetLastSyncForSyncPartner(const QString &partnerKey);
    // Notes that the key's record was written by an exchange with the
    // partner app (one tlsync row with success 'PAIRED' per key, kept beside
    // the successful one): a record the cloud client wrote never lets a
    // partner in. Deleting the key's rows removes the note as well.
    bool notePartnerExchange(const QString &partnerKey, const QDateTime &at);
    // A successful record of the key that a partner exchange wrote.
    bool hasPartnerExchangeRecord(const QString &partnerKey) const;
    // Every key with such a record.
    QStringList partnersWithExchangeRecord() const;

    // Base64 of the text's UTF-8 bytes (padded, no line breaks).
    static QString encodeSyncValue(const QString &text);

    // --- FL1SyncControllerApply.cpp: a received document

    // Applies a received document row by row by uid and records the
    // partner's sync at syncStartedAt (the moment of the document sent to
    // it in this exchange; without one nothing is recorded). The document
    // is read twice: once to check every record, then to write them in
    // short transactions that let the window's writes in (see
    // SyncApplyTransaction); a refused document writes nothing. A database
    // failure keeps what was written before it and records no sync, so the
    // partner sends it again. Only one apply writes at a time in the
    // process: on the GUI thread, call it only while no background apply
    // runs. The cloud service's engine also collects the
    // attachment uids the documents list (postProcessGetAttachmentList);
    // the partner server takes them from the result.
    SyncApplyResult applyChangesFromSyncPartner(const QByteArray &document, const QString &partnerKey,
                                                const QDateTime &syncStartedAt);
    // Applies several documents as one: every one is checked before any is
    // written; a refused one writes none of them, and the sync is recorded
    // at syncStartedAt only when all of them were written.
    SyncApplyResult applyDocumentsFromSyncPartner(const QList<SyncDocumentSource> &documents,
                                                  const QString &partnerKey, const QDateTime &syncStartedAt);
    // The attachment uids of every document this engine applied, in order.
    QStringList postProcessGetAttachmentList() const;
    // Base64 text to text: characters outside the alphabet are passed over,
    // the text ends at the first zero byte.
    static QString decodeSyncValue(const QString &value);
    // The largest document that is read (setting "syncMaxDocumentBytes",
    // 256 MiB by default).
    static qint64 maxDocumentBytes();

    // --- FL1SyncControllerCheck.cpp: the checking pass alone

    // What another thread needs to open a connection of its own to an
    // engine's database; taken on the engine's thread.
    using DatabaseSettings = ConnectionSettings;
    // Whether an apply would take these documents: everything it checks
    // before it writes (the reader's limits, tables, columns, widths,
    // types, loops and depth as the records would leave the trees), read
    // against this engine's database on the calling thread. Writes nothing;
    // the outcome is Applied when the documents would be taken. On a
    // refusal, `refusedDocument` (may be null) gets the index of the
    // document refused; `cancel` (may be null) stops the check.
    SyncApplyResult checkDocumentsFromSyncPartner(const QList<SyncDocumentSource> &documents,
                                                  const std::atomic<bool> *cancel = nullptr,
                                                  int *refusedDocument = nullptr) const;
    // The same on any thread, through a connection of its own to the
    // database `database` describes, opened and closed here.
    static SyncApplyResult checkDocumentsOn(const DatabaseSettings &database, const SyncPolicy &policy,
                                            const QList<SyncDocumentSource> &documents,
                                            const std::atomic<bool> *cancel, int *refusedDocument);

    // --- FL1SyncControllerBackground.cpp: a received document off the GUI thread

    // Applies as applyChangesFromSyncPartner does, but on a thread of its
    // own with a connection of its own to the same database, so that the
    // window goes on while a large document is read and written.
    // changesApplied() brings the result back on this object's thread. A
    // second call queues behind the first and returns at once; results come
    // in order. A database no other connection can reach (SQLite in memory)
    // is written here, the result still coming through the signal.
    void applyChangesInBackground(const QByteArray &document, const QString &partnerKey,
                                  const QDateTime &syncStartedAt);

    // The same for several documents as one (applyDocumentsFromSyncPartner);
    // one changesApplied() for all of them.
    void applyDocumentsInBackground(const QList<SyncDocumentSource> &documents, const QString &partnerKey,
                                    const QDateTime &syncStartedAt);
    // Stops the background apply under way and those waiting: the one
    // under way keeps what it committed (see SyncApplyTransaction), and
    // nothing is recorded; their results come with the outcome Cancelled.
    // Returns at once.
    void cancelBackgroundApply();
    // A background apply is running or waiting, or its result has not come.
    bool isApplying() const { return m_pending > 0; }
    // Background applies still running in the process, those of engines
    // that are gone included. The application waits for them when it ends.
    static int backgroundAppliesRunning();

    // --- FL1SyncControllerBackgroundChanges.cpp: a change document off the GUI thread

    // Builds what getChangesForSyncPartner builds, and the list of
    // getAttachmentListForSyncPartner, on a thread of its own with a
    // connection of its own, both from one reading of the database;
    // syncStartedAt is taken here, before any row is read. changesReady()
    // brings them back on this object's thread. A second call stops the
    // build under way, whose result then never comes. A database no other
    // connection can reach (SQLite in memory) is read here, the result
    // still coming through the signal.
    void getChangesInBackground(const QString &partnerKey, bool withAttachmentList = false);
    // Builds what getChangedAttachment builds the same way (an attachment
    // may be tens of MB); attachmentReady() brings it back, empty when the
    // attachment could not be read. It shares the build under way with
    // getChangesInBackground: a call of either stops the other's.
    void getAttachmentInBackground(const QString &attachmentUid);
    // Stops the build under way (its result never comes); returns at once.
    // Destroying the engine does the same.
    void cancelBackgroundChanges();
    bool isBuildingChanges() const;

Q_SIGNALS:
    void changesApplied(const SyncApplyResult &result);
    // A failed build has an invalid document and no attachment uids.
    void changesReady(const SyncChangeDocument &document, const QStringList &attachmentsWithData);
    void attachmentReady(const QByteArray &document);

private:
    enum class RowFilter { EveryRow, WebLinksOnly };

    // FL1SyncControllerDocuments.cpp
    bool getUpdatesOnTableForSyncPartner(SyncDocumentWriter &writer, const QString &table,
                                         const QDateTime &changedSince, RowFilter filter, QString *error) const;
    bool getDeletesOnTableForSyncPartner(SyncDocumentWriter &writer, const QString &table,
                                         const QDateTime &deletedSince, QString *error) const;
    bool getLocalAttachmentList(SyncDocumentWriter &writer, QString *error) const;
    // The change document as of startedAt; stop (may be null) ends the
    // writing early, with no document.
    SyncChangeDocument changeDocument(const QString &partnerKey, bool withAttachmentList,
                                      const QDateTime &startedAt, const std::atomic<bool> *stop) const;
    bool run(QSqlQuery &query, const QString &statement, const QVariantList &values, QString *error) const;
    // FL1SyncControllerApply.cpp: both passes; cancel may be null.
    SyncApplyResult applyDocuments(const QList<SyncDocumentSource> &documents, const QString &partnerKey,
                                   const QDateTime &syncStartedAt, const SyncReadLimits &limits,
                                   const std::atomic<bool> *cancel);
    // FL1SyncControllerBackground.cpp
    struct Background;
    static void runBackgroundJobs(const std::shared_ptr<Background> &background);
    void deliverBackgroundResult(const SyncApplyResult &result);

    SyncPolicy m_policy;
    QSqlDatabase m_db;
    QStringList m_serverSideAttachmentList;
    std::shared_ptr<Background> m_background; // shared with its worker
    int m_pending = 0; // background results still to come
    // FL1SyncControllerBackgroundChanges.cpp: a child, made on first use
    class ChangesBuilder;
    ChangesBuilder *m_changesBuilder = nullptr;
    struct BackgroundRequest;
    void startBuild(BackgroundRequest request);
};
