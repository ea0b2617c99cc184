#pragma once

#include "SyncApplyResult.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QTcpServer>

#include <memory>
#include <vector>

class QTcpSocket;
class TLAlertViewer;
struct SyncChangeDocument;

// The TCP server through which the mobile partner app syncs: it speaks the
// partner's line protocol, driven by the sockets' signals (nothing blocks
// the GUI thread). A partner gets data only after the user approved its id
// on this computer, or when its id has a sync record that an earlier
// partner exchange wrote; the pairing code it asks for is shown in the
// alert window and never logged.
//
// Several connections may be open while they name themselves; one partner
// exchanges at a time and one is asked about at a time. Every device that
// asks for a code gets one at once (the alert shows the newest), so a
// device that asked and went silent keeps no other from pairing. A
// connection that has not named an approved id yet gives way to newer ones,
// so strangers cannot keep an approved partner out.
//
// A connection has one request in hand at a time: while its change
// document is built (off the GUI thread), while its pushed document is
// written, and while more than a small part of its last reply waits to be
// sent, nothing more is read from it; the partner's further bytes wait in
// its socket.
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
    // and ends every connection.
    bool start(const QHostAddress &address = QHostAddress::Any, quint16 port = 0);
    void stop();

    bool hasActiveConnection() const { return !m_sessions.empty(); }
    int connectionCount() const { return int(m_sessions.size()); }
    // A document a partner pushed is being written.
    bool isApplyingPush() const;
    // An exchange in which the partner sends nothing for this long ends (ms).
    void setIdleTimeout(int ms) { m_idleTimeoutMs = ms; }
    // How long a new connection has to name an approved id or ask for a
    // code (ms).
    void setIdentifyTimeout(int ms) { m_identifyTimeoutMs = ms; }
    // How long a new partner has for its code and the user's answer (ms).
    void setPairingTimeout(int ms) { m_pairingTimeoutMs = ms; }
    // The longest a connection stays open, however busy it is (ms).
    void setSessionLimit(int ms) { m_sessionLimitMs = ms; }
    // The longest line, and the longest document, taken from an approved
    // partner. Before its approval a partner's lines are held to a few KiB.
    void setMaxLineBytes(qint64 bytes) { m_maxLineBytes = bytes; }

    // Partner ids the user allowed (SyncPartnerApprovals).
    static QStringList approvedPartners();
    // An id the server takes at all: 1 to 200 characters (the width of
    // tlsync's column, counted in characters, not UTF-16 units), no control
    // or format characters nor line or paragraph separators, and not of the
    // cloud key's form (CloudAccount::hasPartnerKeyForm), which is refused
    // before anything is read or written.
    static bool isAcceptablePartnerId(const QString &partnerId);
    // Approved by the user, or with a successful sync record written by an
    // earlier partner exchange; a record of the cloud client never counts.
    bool isApprovedPartner(const QString &partnerId) const;

    // A partner this computer serves without asking, and its last
    // successful sync (null when there is none).
    struct ServedPartner
    {
        QString id;
        QDateTime lastSync;
    };
    // Approved here, or let in by an earlier exchange's record in db.
    static QList<ServedPartner> servedPartners(const QSqlDatabase &db);

    // The window that shows the pairing code; null until first needed.
    TLAlertViewer *alertViewer() const { return m_alert.get(); }

public Q_SLOTS:
    // The user's answer to pairingApprovalRequested (may come at any time
    // later; an answer for an id no longer waiting is ignored).
    void answerPairing(const QString &partnerId, bool allow);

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

    // SyncServer.cpp: connections, turns and time-outs
    Session *session(quint64 serial) const;
    bool makeRoom();
    void startSession(QTcpSocket *socket);
    void endSession(quint64 serial, const char *reason, bool graceful = false);
    void endEverySession(const char *reason);
    void releaseEngine(Session &s);
    void giveTurns();
    void scheduleTurns();
    void socketDisconnected(quint64 serial);
    void endIfGone(quint64 serial);
    void timedOut(quint64 serial);
    void withdrawAccess(const QString &partnerId);
    void stopForReset();
    void resumeAfterReset();
    void send(Session &s, const QByteArray &bytes);

    // SyncServerInput.cpp: bytes to lines, and the received document
    void readProtocolLines(quint64 serial);
    bool isReading(const Session &s) const;
    bool processLines(quint64 serial);
    void continueLater(Session &s);
    void replyMoved(quint64 serial);
    bool holdPartialLine(Session &s);
    bool endIfTooMuchWaits(Session &s);
    // The longest line this partner may send now.
    qint64 lineCap(const Session &s) const;
    void startDocument(Session &s);
    bool appendToDocument(Session &s, QByteArrayView bytes);

    // SyncServerProtocol.cpp: lines
    void handleLine(Session &s, QByteArrayView line, bool continued, qint64 length);
    void handleGetSync(Session &s, const QByteArray &line);
    void beginExchange(Session &s);
    void sendNextAttachment(Session &s);
    void attachmentBuilt(quint64 serial, const QByteArray &document);
    bool requireApproved(Session &s, QByteArrayView command);
    void serveChanges(Session &s);
    void changesBuilt(quint64 serial, const SyncChangeDocument &document, const QStringList &attachments);
    void applyReceived(Session &s, const QByteArray &reply);
    void receivedApplied(quint64 serial, const SyncApplyResult &result);
    void finishExchange(Session &s);

    // SyncServerPairing.cpp: pairing
    void firstSync(Session &s);
    void showConfirmationCode(Session &s);
    void withdrawCode(Session &s);
    void hideAlert();
    void queueQuestion(Session &s, const QString &partnerId);
    void ask(Session &s);
    void settlePairing(quint64 serial, const QString &partnerId, bool allow);

    QSqlDatabase m_db;
    // Every open connection, oldest first.
    std::vector<std::unique_ptr<Session>> m_sessions;
    quint64 m_serial = 0;
    quint64 m_exchanging = 0; // the connection that exchanges, if any
    quint64 m_asking = 0;     // the connection the user is asked about
    quint64 m_codeShown = 0;  // the connection whose code the alert shows
    bool m_turnsScheduled = false;
    int m_idleTimeoutMs;
    int m_identifyTimeoutMs;
    int m_pairingTimeoutMs;
    int m_sessionLimitMs;
    qint64 m_maxLineBytes;
    std::unique_ptr<TLAlertViewer> m_alert;
};
