#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include "SyncApplyResult.h"
#include <QDateTime>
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
// only after the user approved its id (or it synced before); the pairing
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
    // The longest line, and the longest document, taken from a partner.
    void setMaxLineBytes(qint64 bytes) { m_maxLineBytes = bytes; }

    // Partner ids the user allowed (settings key "syncApprovedPartners").
    // An id with an earlier successful sync counts as approved as well.
    static QStringList approvedPartners();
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
    // A partner that showed its code asks to sync under a new id: ask the
    // user without blocking and call answerPairing.
    void pairingApprovalRequested(const QString &partnerId);
    // The question is settled (answered, timed out or the partner left).
    void pairingFinished(const QString &partnerId, bool approved);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Session;

    // SyncServer.cpp: connections
    void endSession(const char *reason, bool graceful = false);
    void socketDisconnected();
    void idleTimedOut();
    void send(const QByteArray &bytes);

    // SyncServerProtocol.cpp: lines
    void processLines();
    void handleLine(const QByteArray &line);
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
    quint64 m_serial = 0;
    QTimer m_idleTimer;
    QTimer m_pairingTimer;
    qint64 m_maxLineBytes;
    std::unique_ptr<TLAlertViewer> m_alert;
};
