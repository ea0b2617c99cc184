#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QTcpSocket>

// Plays the mobile partner app on 127.0.0.1: sends command lines and
// documents exactly as the app does (or broken ones, as a test asks) and
// collects the server's replies byte for byte. Every wait runs the event
// loop, so a server in the same thread keeps working, and is bounded.
class PartnerAppDouble : public QObject
{
    Q_OBJECT
public:
    explicit PartnerAppDouble(QObject *parent = nullptr);

    bool connectTo(quint16 port, int timeoutMs = 5000);
    void send(const QByteArray &bytes);
    void sendLine(const QByteArray &line) { send(line + '\n'); }
    // A document line by line, as the app sends it.
    void sendDocument(const QByteArray &document);
    void abort() { m_socket.abort(); }
    // Bytes written but not yet taken by the server (nor by the sockets
    // between).
    qint64 unsent() const { return m_socket.bytesToWrite(); }

    // While held, the replies are not read: the double's socket takes a
    // few KiB and its receive window stays small, so that TCP holds the
    // server's replies back as a phone that stopped reading would.
    // Released, everything that waited is read.
    void holdReplies(bool hold);
    // Reply bytes that wait unread while held.
    qint64 heldBytes() const { return m_socket.bytesAvailable(); }

    // Waits until the unread replies end with the marker and returns them.
    // Empty when the time-out passes (the replies stay unread).
    QByteArray takeUntil(const QByteArray &marker, int timeoutMs = 5000);
    // The same wait, the replies left unread.
    bool waitUntil(const QByteArray &marker, int timeoutMs = 5000);
    // Waits until the unread replies hold that many line feeds and returns
    // them ("\n-FIRST SYNC 1234\n" is two). Empty when the time-out passes.
    QByteArray takeLines(int lineFeeds, int timeoutMs = 5000);
    // The replies not taken yet (after the event loop has run once).
    QByteArray takeAll();
    // Whether the server closed the connection within the time.
    bool waitForClosed(int timeoutMs = 5000);
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    // The server's replies to one whole exchange, in the app's order.
    struct Exchange
    {
        QByteArray firstSync; // empty unless asked for
        QByteArray changes;   // the document and "\n-GET SYNC\n"
        QByteArray pushed;    // "-REQUEST ATTACHMENTS\n"
        QList<QByteArray> attachments; // each with "-GETNEXT ATTACHMENT\n"
        QByteArray attachmentsDone;    // "-GET ATTACHMENTS\n+PUSH ATTACHMENTS\n"
        QList<QByteArray> uploaded;    // "+PUSH ATTACHMENTS\n" per upload
        bool closed = false;
        bool complete = false; // every reply came
    };
    // Runs the exchange the app drives: optionally "+FIRST SYNC", then
    // "+GET SYNC <id>", the push, the desktop's attachments until the
    // list is empty, the app's attachments and "-PUSH ATTACHMENTS".
    Exchange runExchange(const QByteArray &partnerId, const QByteArray &pushDocument,
                         const QList<QByteArray> &attachmentDocuments = {}, bool firstSync = false);

private:
    void readReplies();
    bool receivedEndsWith(const QByteArray &marker) const;
    QByteArray takeReceived();

    QTcpSocket m_socket;
    // Replies read and not yet taken, in the pieces they came in: a large
    // one then grows no block that would be copied as it grows.
    QByteArrayList m_received;
    bool m_holding = false;
};
