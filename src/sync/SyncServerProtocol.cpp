#include "SyncServer.h"

#include "Logging.h"
#include "SyncServerSession.h"

#include <utility>

namespace {
const QByteArray kPushNext = QByteArrayLiteral("-PUSHNEXT ATTACHMENT");
const QByteArray kPushAttachmentsEnd = QByteArrayLiteral("-PUSH ATTACHMENTS");
// Before its approval a partner has nothing long to say: its commands and
// its id fit in a few KiB, so nothing more is held for it.
constexpr qint64 kUnapprovedLineBytes = 4096;
} // namespace

void SyncServer::readFortune()
{
    if (!m_session || !m_session->socket)
        return;
    m_session->input += m_session->socket->readAll();
    if (!m_session->awaiting.isEmpty() || m_session->applying) {
        endIfTooMuchWaits();
        return;
    }
    m_idleTimer.start();
    processLines();
}

// Lines wait for the user's answer or for the pushed document, but not
// without bound.
void SyncServer::endIfTooMuchWaits()
{
    if (m_session && (!m_session->awaiting.isEmpty() || m_session->applying)
        && m_session->input.size() - m_session->consumed > lineCap())
        endSession("too much data while the partner's lines wait");
}

// Lines are cut from the stream only at their line feed, so a command or
// document line the network splits is handled whole when its end arrives.
void SyncServer::processLines()
{
    const quint64 serial = m_session ? m_session->serial : 0;
    const auto same = [this, serial] { return m_session && m_session->serial == serial; };
    while (same() && m_session->awaiting.isEmpty() && !m_session->applying) {
        Session &s = *m_session;
        const qsizetype end = s.input.indexOf('\n', s.consumed);
        const qsizetype length = (end < 0 ? s.input.size() : end) - s.consumed;
        if (length > lineCap()) {
            endSession("a line is longer than allowed");
            return;
        }
        if (end < 0)
            break;
        QByteArray line = s.input.mid(s.consumed, length);
        s.consumed = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        handleLine(line);
    }
    if (same() && m_session->consumed > 0) {
        m_session->input.remove(0, m_session->consumed);
        m_session->consumed = 0;
    }
    if (same())
        endIfTooMuchWaits();
}

qint64 SyncServer::lineCap() const
{
    return m_session && m_session->approved ? m_maxLineBytes : qMin(m_maxLineBytes, kUnapprovedLineBytes);
}

void SyncServer::handleLine(const QByteArray &line)
{
    Session &s = *m_session;
    if (line == "+FIRST SYNC") {
        showConfirmationCode();
    } else if (line.size() > 8 && line.startsWith("+GET SYNC")) {
        handleGetSync(line);
    } else if (line == "+PUSH SYNC") {
        if (!requireApproved(line))
            return;
        s.receiving = true;
        s.received.clear();
    } else if (line == "-PUSH SYNC") {
        if (!requireApproved(line))
            return;
        s.receiving = false;
        applyReceived("-REQUEST ATTACHMENTS\n");
    } else if (line == "+GET ATTACHMENTS") {
        if (!requireApproved(line))
            return;
        if (s.attachments.isEmpty()) {
            s.received.clear();
            s.receiving = true;
            send("-GET ATTACHMENTS\n+PUSH ATTACHMENTS\n");
        } else {
            sendNextAttachment();
        }
    } else if (line.endsWith(kPushNext)) {
        if (!requireApproved(line))
            return;
        if (!s.receiving) {
            qCDebug(lcSync) << "An attachment end outside the attachment upload is ignored";
            return;
        }
        // Document text before the marker on the same line belongs to it.
        s.received += line.left(line.size() - kPushNext.size());
        applyReceived("+PUSH ATTACHMENTS\n");
    } else if (line.size() > 16 && line.endsWith(kPushAttachmentsEnd)) {
        if (!requireApproved(kPushAttachmentsEnd))
            return;
        finishExchange();
    } else if (s.receiving) {
        if (s.received.size() + line.size() > m_maxLineBytes) {
            endSession("a document is longer than allowed");
            return;
        }
        s.received += line;
    }
}

void SyncServer::handleGetSync(const QByteArray &line)
{
    Session &s = *m_session;
    hideAlert();
    // The command, one separator, the id; the command alone keeps the id.
    const QString id = line.size() > 10 ? QString::fromUtf8(line.mid(10)) : s.partnerId;
    // Refused before anything is read or written: an id in the cloud key's
    // form would read and move the cloud's own sync record.
    if (!isAcceptablePartnerId(id)) {
        endSession("the partner id is not acceptable");
        return;
    }
    if ((s.approved && id == s.partnerId) || isApprovedPartner(id))
        serveChanges(id);
    else if (s.codeShown)
        askForApproval(id);
    else
        endSession("a partner that is not paired asked for data");
}

// A row that cannot be read leaves the partner with the protocol's reply
// for a uid that has no row; the attachment is offered again at the next
// exchange, which lists the attachments anew.
void SyncServer::sendNextAttachment()
{
    Session &s = *m_session;
    const QString uid = s.attachments.takeFirst();
    QByteArray document = s.engine->getChangedAttachment(uid);
    if (document.isEmpty()) {
        qCWarning(lcSync) << "An attachment could not be read for the partner; it is sent at the next exchange";
        document = s.engine->attachmentDocumentWithoutRow();
    }
    send(document + "-GETNEXT ATTACHMENT\n");
}

bool SyncServer::requireApproved(const QByteArray &command)
{
    if (m_session->approved)
        return true;
    qCDebug(lcSync).noquote() << "Refused" << QString::fromUtf8(command.left(20))
                              << "before an approved +GET SYNC";
    endSession("a command came before the partner was approved");
    return false;
}

void SyncServer::serveChanges(const QString &partnerId)
{
    Session &s = *m_session;
    const SyncChangeDocument doc = s.engine->getChangesForSyncPartner(partnerId);
    if (!doc.isValid()) {
        qCWarning(lcSync) << "No change document for the partner:" << doc.error;
        endSession("the change document could not be built");
        return;
    }
    s.partnerId = partnerId;
    s.approved = true;
    s.syncStartedAt = doc.syncStartedAt;
    s.attachments = s.engine->getAttachmentListForSyncPartner(partnerId);
    send(doc.text + "\n-GET SYNC\n");
}

// The document is written off the GUI thread; the partner's next lines
// wait until it is in, then the reply goes out.
void SyncServer::applyReceived(const QByteArray &reply)
{
    Session &s = *m_session;
    s.applying = true;
    s.afterApply = reply;
    m_idleTimer.stop();
    connect(s.engine.get(), &FL1SyncController::changesApplied, this, &SyncServer::receivedApplied,
            Qt::UniqueConnection);
    s.engine->applyChangesInBackground(std::exchange(s.received, {}), s.partnerId, s.syncStartedAt);
}

void SyncServer::receivedApplied(const SyncApplyResult &result)
{
    if (!m_session || !m_session->applying)
        return;
    Session &s = *m_session;
    s.applying = false;
    if (!result.isApplied()) {
        qCWarning(lcSync) << "A pushed document was not applied:" << result.error;
    } else {
        // The partner has these already.
        for (const QString &uid : result.attachmentUids)
            s.attachments.removeAll(uid);
        // The record lets this partner in again later, on any computer that
        // shares the database.
        if (result.syncRecorded && !s.engine->notePartnerExchange(s.partnerId, s.syncStartedAt))
            qCWarning(lcSync) << "The partner exchange could not be noted with its sync record";
    }
    send(std::exchange(s.afterApply, {}));
    m_idleTimer.start();
    processLines();
}

void SyncServer::finishExchange()
{
    m_session->receiving = false;
    endSession("the partner ended the exchange", true);
    Q_EMIT closeConnection();
}
