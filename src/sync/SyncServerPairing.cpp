#include "SyncServer.h"

#include "Logging.h"
#include "SyncPartnerApprovals.h"
#include "SyncServerSession.h"
#include "TLAlertViewer.h"

#include <QRandomGenerator>

// Every device that asks for a code gets one at once, and the alert shows
// the newest: a device that asked and went silent holds nothing that the
// next one needs (when every place is taken, it gives way). The user is
// asked about one new id at a time, with the address it came from; the
// others that name a new id meanwhile wait for their question, oldest
// first. Only the user's answer approves; the code proves nothing here.
void SyncServer::firstSync(Session &s)
{
    if (s.stage == Session::Stage::Unidentified) {
        s.stage = Session::Stage::Pairing;
        // Time for the user to type the code on the device.
        s.deadline.start(m_idleTimeoutMs);
    }
    showConfirmationCode(s);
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
    m_codeShown = s.serial;
    send(s, "\n-FIRST SYNC " + code.toLatin1() + "\n");
}

// The device whose code is shown has named its id: the code has served.
void SyncServer::withdrawCode(Session &s)
{
    if (m_codeShown != s.serial)
        return;
    m_codeShown = 0;
    hideAlert();
}

void SyncServer::hideAlert()
{
    if (m_alert)
        m_alert->hide();
}

// A device that was given a code names a new id.
void SyncServer::queueQuestion(Session &s, const QString &partnerId)
{
    withdrawCode(s);
    s.awaiting = partnerId;
    s.stage = Session::Stage::WaitingToAsk;
    // It waits for the user, so its silence is no idle time.
    s.deadline.stop();
    if (m_asking == 0)
        ask(s);
    else
        qCInfo(lcSync) << "A new sync partner waits: the user is asked about another one";
}

void SyncServer::ask(Session &s)
{
    qCDebug(lcSync) << "A new sync partner waits for the user's approval";
    m_asking = s.serial;
    s.stage = Session::Stage::Asking;
    s.deadline.start(m_pairingTimeoutMs);
    Q_EMIT pairingApprovalRequested(s.awaiting, s.peerAddress);
}

void SyncServer::answerPairing(const QString &partnerId, bool allow)
{
    Session *s = session(m_asking);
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
    if (!s || s->stage != Session::Stage::Asking || s->awaiting != partnerId)
        return;
    if (!allow) {
        endSession(serial, "the user refused the partner");
        return;
    }
    s->awaiting.clear();
    m_asking = 0;
    scheduleTurns();
    SyncPartnerApprovals::approve(partnerId);
    Q_EMIT pairingFinished(partnerId, true);
    if (!(s = session(serial)))
        return;
    s->partnerId = partnerId;
    beginExchange(*s);
    readProtocolLines(serial);
}
