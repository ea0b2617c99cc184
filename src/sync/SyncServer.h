#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include "SyncApplyResult.h"
#include <QDateTime>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>

#include <memory>

class FL1SyncController;
class QTcpSocket;
class TLAlertViewer;

// The TCP server through which the mobile partner app syncs: it speaks the
// partner's line protocol on one connection at a time, driven by the
// socket's signals (nothing blocks the GUI thread). A partner gets data
// only after the user approved its id on this computer, or when its id
// has a sync record that an earlier partner exchange wrote; the pairing
// code it asks for is shown in the alert window and never logged.
class SyncServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit SyncServer(QObject *parent = nullptr);
    ~SyncServer() override;

    // The connection the exchanges run on; a running exchange keeps the
    // one it started with, the next connection takes the new one.
    void setDatabase(const QSqlDatabase &db);
    QSqlDatabase database() const { return m_db; }

    // Listens (any address, a port the system chooses) / stops listening
    // and ends a running exchange.
    bool start(const QHostAddress &address = QHostAddress::Any, quint16 port = 0);
    void stop();

    bool hasActiveConnection() const { return bool(m_session); }
    // A connection that sends nothing for this long is closed (ms).
    void setIdleTimeout(int ms);
    // How long a new partner waits for the user's answer (ms).
    void setPairingTimeout(int ms);
    // The longest line, and the longest document, taken from an approved
    // partner. Before its approval a partner's lines are held to a few KiB.
    void setMaxLineBytes(qint64 bytes) { m_maxLineBytes = bytes; }

    // Partner ids the user allowed (SyncPartnerApprovals).
    static QStringList approvedPartners();
    // An id the server takes at all: 1 to 200 characters (the width of
    // tlsync's column), no control characters, and not of the cloud key's
    // form (CloudAccount::hasPartnerKeyForm), which is refused before
    // anything is read or written.
    static bool isAcceptablePartnerId(const QString &partnerId);
    // Approved by the user, or with a successful sync record written by an
    // earlier partner exchange; a record of the cloud client never counts.
    bool isApprovedPartner(const QString &partnerId) const;

    // The window that shows the pairing code; null until first needed.
    TLAlertViewer *alertViewer() const { return m_alert.get(); }

public Q_SLOTS:
    // The user's answer to pairingApprovalRequested (may come at any time
    // later; an answer for an id no longer waiting is ignored).
    void answerPairing(const QString &partnerId, bool allow);

    void readFortune();
    void displayError(QAbstractSocket::SocketError socketError);

Q_SIGNALS:
    // The partner ended an exchange ("-PUSH ATTACHMENTS"): reload the views.
    void closeConnection();
    // A partner that showed its code asks to sync under a new id from the
    // address given: ask the user without blocking and call answerPairing.
    void pairingApprovalRequested(const QString &partnerId, const QString &peerAddress);
    // The question is settled (answered, timed out or the partner left).
    void pairingFinished(const QString &partnerId, bool approved);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Session;

    // SyncServer.cpp: connections
    void startSession(QTcpSocket *socket);
    // Whether the current connection may not be replaced by a newer one.
    bool isSessionBusy() const;
    void queueConnection(QTcpSocket *socket);
    void takeQueuedConnection();
    void endSession(const char *reason, bool graceful = false);
    void socketDisconnected();
    void idleTimedOut();
    void send(const QByteArray &bytes);

    // SyncServerProtocol.cpp: lines
    void processLines();
    void endIfTooMuchWaits();
    // The longest line the current partner may send.
    qint64 lineCap() const;
    void handleLine(const QByteArray &line);
    void handleGetSync(const QByteArray &line);
    void sendNextAttachment();
    bool requireApproved(const QByteArray &command);
    void serveChanges(const QString &partnerId);
    void applyReceived(const QByteArray &reply);
    void receivedApplied(const SyncApplyResult &result);
    void finishExchange();

    // SyncServerPairing.cpp: pairing
    void showConfirmationCode();
    void hideAlert();
    void askForApproval(const QString &partnerId);
    void settlePairing(quint64 serial, const QString &partnerId, bool allow);
    void pairingTimedOut();

    QSqlDatabase m_db;
    std::unique_ptr<Session> m_session;
    // A connection that came while the current one was busy.
    QPointer<QTcpSocket> m_queued;
    quint64 m_serial = 0;
    QTimer m_idleTimer;
    QTimer m_pairingTimer;
    qint64 m_maxLineBytes;
    std::unique_ptr<TLAlertViewer> m_alert;
};
