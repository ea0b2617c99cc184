#include "SyncServer.h"

#include "Logging.h"
#include "SyncPartnerApprovals.h"
#include "SyncServerSession.h"
#include "TLAlertViewer.h"

#include <QRandomGenerator>

// One partner pairs at a time: its code is the one shown. Another that
// asks for a code meanwhile waits (one does; any more are let go) and gets
// its code once the first is settled. A partner already exchanging keeps
// its place and is given a code only when nobody pairs.
void SyncServer::firstSync(Session &s)
{
    if (m_pairing == 0 || m_pairing == s.serial) {
        if (s.stage == Session::Stage::Unidentified) {
            s.stage = Session::Stage::Pairing;
            m_pairing = s.serial;
            // Time for the user to type the code on the device.
            s.deadline.start(m_idleTimeoutMs);
        }
        showConfirmationCode(s);
        return;
    }
    if (s.stage == Session::Stage::Exchanging) {
        qCDebug(lcSync) << "A code asked for during an exchange waits for nobody: another partner pairs";
        return;
    }
    for (const std::unique_ptr<Session> &other : m_sessions) {
        if (other->stage == Session::Stage::WaitingForPairing) {
            endSession(s.serial, "another partner is pairing and one waits");
            return;
        }
    }
    qCInfo(lcSync) << "A partner connection waits: another partner is pairing";
    s.stage = Session::Stage::WaitingForPairing;
    // As long as the partner before it may take.
    s.deadline.start(m_idleTimeoutMs + m_pairingTimeoutMs);
}

void SyncServer::showConfirmationCode(Session &s)
{
    const QString code = QString::asprintf("%04d", int(QRandomGenerator::system()->bounded(9999)));
    if (!m_alert)
        m_alert = std::make_unique<TLAlertViewer>();
    // The message carries the code: it is shown, never logged.
    m_alert->showAlertWithMessage(tr("New Sync Partner"),
                                  QStringLiteral("To authorize the new sync partner enter the confirmation code: ")
                                      + code);
    send(s, "\n-FIRST SYNC " + code.toLatin1() + "\n");
}

void SyncServer::hideAlert()
{
    if (m_alert)
        m_alert->hide();
}

// A pairing partner named an approved id after all.
void SyncServer::releasePairing(Session &s)
{
    if (m_pairing != s.serial)
        return;
    m_pairing = 0;
    hideAlert();
    s.stage = Session::Stage::Unidentified;
    scheduleTurns();
}

void SyncServer::askForApproval(Session &s, const QString &partnerId)
{
    qCDebug(lcSync) << "A new sync partner waits for the user's approval";
    s.awaiting = partnerId;
    // The partner waits for the user, so its silence is no idle time.
    s.deadline.start(m_pairingTimeoutMs);
    Q_EMIT pairingApprovalRequested(partnerId, s.peerAddress);
}

void SyncServer::answerPairing(const QString &partnerId, bool allow)
{
    Session *s = session(m_pairing);
    if (!s || s->awaiting != partnerId)
        return;
    // Settled from the event loop, never inside the caller's own emission.
    const quint64 serial = s->serial;
    QMetaObject::invokeMethod(
        this, [this, serial, partnerId, allow] { settlePairing(serial, partnerId, allow); }, Qt::QueuedConnection);
}

void SyncServer::settlePairing(quint64 serial, const QString &partnerId, bool allow)
{
    Session *s = session(serial);
    if (!s || s->awaiting != partnerId)
        return;
    if (!allow) {
        endSession(serial, "the user refused the partner");
        return;
    }
    s->awaiting.clear();
    releasePairing(*s);
    SyncPartnerApprovals::approve(partnerId);
    Q_EMIT pairingFinished(partnerId, true);
    if (!(s = session(serial)))
        return;
    s->partnerId = partnerId;
    beginExchange(*s);
    processLines(serial);
}
