#include "SyncServer.h"

#include "Logging.h"
#include "SyncPartnerApprovals.h"
#include "SyncServerSession.h"
#include "TLAlertViewer.h"

#include <QRandomGenerator>

void SyncServer::showConfirmationCode()
{
    const QString code = QString::asprintf("%04d", int(QRandomGenerator::system()->bounded(9999)));
    m_session->codeShown = true;
    if (!m_alert)
        m_alert = std::make_unique<TLAlertViewer>();
    // The message carries the code: it is shown, never logged.
    m_alert->showAlertWithMessage(tr("New Sync Partner"),
                                  QStringLiteral("To authorize the new sync partner enter the confirmation code: ")
                                      + code);
    send("\n-FIRST SYNC " + code.toLatin1() + "\n");
}

void SyncServer::hideAlert()
{
    if (m_alert)
        m_alert->hide();
}

void SyncServer::askForApproval(const QString &partnerId)
{
    qCDebug(lcSync) << "A new sync partner waits for the user's approval";
    m_session->awaiting = partnerId;
    // The partner waits for the user, so its silence is no idle time.
    m_idleTimer.stop();
    m_pairingTimer.start();
    Q_EMIT pairingApprovalRequested(partnerId, m_session->peerAddress);
}

void SyncServer::answerPairing(const QString &partnerId, bool allow)
{
    if (!m_session || m_session->awaiting != partnerId)
        return;
    // Settled from the event loop, never inside the caller's own emission.
    const quint64 serial = m_session->serial;
    QMetaObject::invokeMethod(
        this, [this, serial, partnerId, allow] { settlePairing(serial, partnerId, allow); }, Qt::QueuedConnection);
}

void SyncServer::settlePairing(quint64 serial, const QString &partnerId, bool allow)
{
    if (!m_session || m_session->serial != serial || m_session->awaiting != partnerId)
        return;
    m_pairingTimer.stop();
    if (!allow) {
        endSession("the user refused the partner");
        return;
    }
    m_session->awaiting.clear();
    SyncPartnerApprovals::approve(partnerId);
    Q_EMIT pairingFinished(partnerId, true);
    if (!m_session || m_session->serial != serial)
        return;
    m_idleTimer.start();
    serveChanges(partnerId);
    processLines();
}

void SyncServer::pairingTimedOut()
{
    endSession("the user did not answer in time");
}
