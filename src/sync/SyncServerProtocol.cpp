#include "SyncServer.h"

#include "Logging.h"
#include "SyncServerSession.h"

#include <QSet>

#include <utility>

namespace {
const QByteArray kPushNext = QByteArrayLiteral("-PUSHNEXT ATTACHMENT");
const QByteArray kPushAttachmentsEnd = QByteArrayLiteral("-PUSH ATTACHMENTS");

// Takes out of the desktop's list what the partner says it has: one pass
// over each list, however long the partner's is.
void removeListed(QStringList &attachments, const QStringList &listed)
{
    if (attachments.isEmpty() || listed.isEmpty())
        return;
    QSet<QString> missing(attachments.cbegin(), attachments.cend());
    for (const QString &uid : listed) {
        missing.remove(uid);
        if (missing.isEmpty())
            break;
    }
    attachments.removeIf([&missing](const QString &uid) { return !missing.contains(uid); });
}
} // namespace

// A line longer than 64 KiB comes in pieces (continued): only its end
// can still be a command.
void SyncServer::handleLine(Session &s, QByteArrayView line, bool continued, qint64 length)
{
    if (!continued) {
        if (line == "+FIRST SYNC") {
            firstSync(s);
            return;
        }
        if (line.size() > 8 && line.startsWith(QByteArrayView("+GET SYNC"))) {
            handleGetSync(s, line.toByteArray());
            return;
        }
        if (line == "+PUSH SYNC") {
            if (!requireApproved(s, line))
                return;
            s.receiving = true;
            startDocument(s);
            return;
        }
        if (line == "-PUSH SYNC") {
            if (!requireApproved(s, line))
                return;
            s.receiving = false;
            applyReceived(s, "-REQUEST ATTACHMENTS\n");
            return;
        }
        if (line == "+GET ATTACHMENTS") {
            if (!requireApproved(s, line))
                return;
            if (s.attachments.isEmpty()) {
                startDocument(s);
                s.receiving = true;
                send(s, "-GET ATTACHMENTS\n+PUSH ATTACHMENTS\n");
            } else {
                sendNextAttachment(s);
            }
            return;
        }
    }
    if (line.endsWith(kPushNext)) {
        if (!requireApproved(s, kPushNext))
            return;
        if (!s.receiving) {
            qCDebug(lcSync) << "An attachment end outside the attachment upload is ignored";
            return;
        }
        // Document text before the marker on the same line belongs to it.
        if (appendToDocument(s, line.chopped(kPushNext.size())))
            applyReceived(s, "+PUSH ATTACHMENTS\n");
        return;
    }
    if (length > 16 && line.endsWith(kPushAttachmentsEnd)) {
        if (!requireApproved(s, kPushAttachmentsEnd))
            return;
        finishExchange(s);
        return;
    }
    if (s.receiving)
        appendToDocument(s, line);
}

void SyncServer::handleGetSync(Session &s, const QByteArray &line)
{
    // The command, one separator, the id; the command alone keeps the id.
    const QString id = line.size() > 10 ? QString::fromUtf8(line.mid(10)) : s.partnerId;
    // Refused before anything is read or written: an id in the cloud key's
    // form would read and move the cloud's own sync record.
    if (!isAcceptablePartnerId(id)) {
        endSession(s.serial, "the partner id is not acceptable");
        return;
    }
    if ((s.stage == Session::Stage::Exchanging && id == s.partnerId) || isApprovedPartner(id)) {
        withdrawCode(s);
        s.partnerId = id;
        beginExchange(s);
    } else if (s.stage == Session::Stage::Pairing) {
        queueQuestion(s, id);
    } else {
        endSession(s.serial, "a partner that is not paired asked for data");
    }
}

// One partner exchanges at a time; another approved one waits for its turn
// with its lines unread.
void SyncServer::beginExchange(Session &s)
{
    if (m_exchanging != 0 && m_exchanging != s.serial) {
        qCInfo(lcSync) << "An approved partner waits: another partner is exchanging";
        s.stage = Session::Stage::WaitingForTurn;
        s.deadline.stop();
        return;
    }
    m_exchanging = s.serial;
    s.stage = Session::Stage::Exchanging;
    s.deadline.start(m_idleTimeoutMs);
    serveChanges(s);
}

// An attachment's document (tens of MB) is built off the GUI thread as the
// change document is; nothing more is read from the partner meanwhile.
void SyncServer::sendNextAttachment(Session &s)
{
    s.building = true;
    s.deadline.stop();
    s.engine->getAttachmentInBackground(s.attachments.takeFirst());
}

// A row that cannot be read leaves the partner with the protocol's reply
// for a uid that has no row; the attachment is offered again at the next
// exchange, which lists the attachments anew.
void SyncServer::attachmentBuilt(quint64 serial, const QByteArray &document)
{
    Session *s = session(serial);
    if (!s || !s->building)
        return;
    s->building = false;
    if (document.isEmpty()) {
        qCWarning(lcSync) << "An attachment could not be read for the partner; it is sent at the next exchange";
        send(*s, s->engine->attachmentDocumentWithoutRow());
    } else {
        // The socket keeps the document's own bytes, no copy.
        send(*s, document);
    }
    send(*s, "-GETNEXT ATTACHMENT\n");
    s->deadline.start(m_idleTimeoutMs);
    readProtocolLines(serial);
}

bool SyncServer::requireApproved(Session &s, QByteArrayView command)
{
    if (s.stage == Session::Stage::Exchanging)
        return true;
    qCDebug(lcSync).noquote() << "Refused" << QString::fromUtf8(command.first(std::min<qsizetype>(command.size(), 20)))
                              << "before an approved +GET SYNC";
    endSession(s.serial, "a command came before the partner was approved");
    return false;
}

// The document and the attachment list are built off the GUI thread;
// nothing more is read from the partner until they are in and sent. A
// request repeated later in the exchange is answered the same way, once
// the reply before it has gone out.
void SyncServer::serveChanges(Session &s)
{
    s.building = true;
    s.deadline.stop();
    s.engine->getChangesInBackground(s.partnerId);
}

void SyncServer::changesBuilt(quint64 serial, const SyncChangeDocument &document, const QStringList &attachments)
{
    Session *s = session(serial);
    if (!s || !s->building)
        return;
    s->building = false;
    if (!document.isValid()) {
        qCWarning(lcSync) << "No change document for the partner:" << document.error;
        endSession(serial, "the change document could not be built");
        return;
    }
    s->syncStartedAt = document.syncStartedAt;
    s->attachments = attachments;
    // Two writes: the socket keeps the document's own bytes, no copy.
    send(*s, document.text);
    send(*s, "\n-GET SYNC\n");
    s->deadline.start(m_idleTimeoutMs);
    readProtocolLines(serial);
}

// The document is written off the GUI thread; the partner's next lines
// wait until it is in, then the reply goes out.
void SyncServer::applyReceived(Session &s, const QByteArray &reply)
{
    QList<SyncDocumentSource> documents;
    if (s.document) {
        if (!s.document->flush()) {
            qCWarning(lcSync) << "A received document cannot be kept:" << s.document->errorString();
            endSession(s.serial, "the received document could not be kept");
            return;
        }
        documents << SyncDocumentSource::fromFile(s.document->fileName());
        s.applied = std::move(s.document);
    } else {
        documents << SyncDocumentSource::fromBytes(QByteArray());
    }
    s.documentBytes = 0;
    s.applying = true;
    s.afterApply = reply;
    s.deadline.stop();
    s.engine->applyDocumentsInBackground(documents, s.partnerId, s.syncStartedAt);
}

// A refused document ends the exchange as a broken connection would: the
// partner gets no reply that says it arrived, so it keeps its changes for
// the next attempt, and nothing of it was written or recorded.
void SyncServer::receivedApplied(quint64 serial, const SyncApplyResult &result)
{
    Session *s = session(serial);
    if (!s || !s->applying)
        return;
    s->applying = false;
    s->applied.reset();
    if (!result.isApplied()) {
        qCWarning(lcSync).noquote() << "A pushed document was refused, the exchange ends without its reply:"
                                    << result.error;
        endSession(serial, "the pushed document was not applied");
        return;
    }
    // The partner has these already.
    removeListed(s->attachments, result.attachmentUids);
    // The record lets this partner in again later, on any computer that
    // shares the database.
    if (result.syncRecorded && !s->engine->notePartnerExchange(s->partnerId, s->syncStartedAt))
        qCWarning(lcSync) << "The partner exchange could not be noted with its sync record";
    send(*s, std::exchange(s->afterApply, {}));
    s->deadline.start(m_idleTimeoutMs);
    readProtocolLines(serial);
}

void SyncServer::finishExchange(Session &s)
{
    s.receiving = false;
    endSession(s.serial, "the partner ended the exchange", true);
    Q_EMIT closeConnection();
}
