#pragma once

#include <QByteArray>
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

    // Waits until the unread replies end with the marker and returns them.
    // Empty when the time-out passes (the replies stay unread).
    QByteArray takeUntil(const QByteArray &marker, int timeoutMs = 5000);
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
    QTcpSocket m_socket;
    QByteArray m_received;
};
