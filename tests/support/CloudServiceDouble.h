#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpServer;
class QTcpSocket;

// Plays the cloud service for tests: an HTTP/1.1 server on 127.0.0.1 that
// records every request and answers each path as the test scripted it,
// also with errors, a dropped connection, silence or garbage.
class CloudServiceDouble : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers;
        qint64 length = 0;         // Stream: the body's size
        bool announced = true;     // Stream: with Content-Length, else up to the close
        QByteArray body;

        // The first header of that name (names compare case-blind).
        QByteArray header(const QByteArray &name) const;
        // The body read as a form ("a=1&b=2", percent-decoded).
        QUrlQuery form() const;
    };

    struct Reply
    {
        enum Kind {
            Respond, // status line, headers and body
            Close, // the connection is closed without a reply
            Stall, // nothing is sent; the connection stays open
            Garbage, // raw bytes instead of HTTP, then the connection closes
            Stream, // a body of `length` bytes made while it is sent, as fast as it is read
            Trickle, // the head at once, then the body one byte every `intervalMs`
            Held, // nothing until releaseHeld(), then status line, headers and body
        };
        Kind kind = Respond;
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        qint64 length = 0;         // Stream: the body's size
        bool announced = true;     // Stream: with Content-Length, else up to the close
        // Stream: what the body is made of; a body of "x" when all are empty.
        QByteArray prefix;
        QByteArray piece;
        QByteArray suffix;
        // Stream: makes piece number i instead (every one as long as piece 0).
        std::function<QByteArray(qint64)> pieceAt;
        int intervalMs = 0;        // Trickle

        static Reply ok(const QByteArray &body);
        static Reply withStatus(int code, const QByteArray &body = QByteArray());
        static Reply closeConnection();
        static Reply stall();
        static Reply garbage(const QByteArray &bytes);
        // A body far larger than a test wants to hold: made piece by piece
        // while the client reads it.
        static Reply stream(qint64 length, bool announced);
        // The same, of `prefix`, `count` times `piece` and `suffix` (a large
        // document made while it is read); its length is announced.
        static Reply stream(const QByteArray &prefix, const QByteArray &piece, qint64 count,
                            const QByteArray &suffix);
        static Reply stream(const QByteArray &prefix, const std::function<QByteArray(qint64)> &pieceAt,
                            qint64 count, const QByteArray &suffix);
        // A redirection to `location` (301, 302, 307, 308).
        static Reply redirect(int status, const QByteArray &location);
        // `body`, announced whole, one byte every `intervalMs`.
        static Reply trickle(const QByteArray &body, int intervalMs);
        // `body` with status 200, sent once the test has called
        // releaseHeld(): the client surely acts while it waits for it.
        static Reply held(const QByteArray &body);
    };

    explicit CloudServiceDouble(QObject *parent = nullptr);
    ~CloudServiceDouble() override;

    // Listening on 127.0.0.1 at a port the system chose.
    bool isListening() const;
    quint16 port() const;
    QUrl baseUrl() const;
    // Points the program's cloud address setting at this double.
    void useAsCloudService() const;

    // Where a redirection of this double points, by `target`: "http" and
    // "https" name the listener `other` as another host
    // (http://localhost:<port>, https://127.0.0.1:<port>), "same" a path of
    // this double (a relative address). It carries a query that must not
    // be shown.
    QByteArray redirectLocation(const QString &target, const CloudServiceDouble &other) const;
    // That address as the user is told of it: whole, without the query.
    QString shownRedirect(const QString &target, const CloudServiceDouble &other) const;
    static QString redirectPath() { return QStringLiteral("/cloud/elsewhere.php"); }

    // Every request to `path` gets this reply (unknown paths get 404).
    void setReply(const QString &path, const Reply &reply);
    // The next request to `path` gets this one; queued replies go first.
    void queueReply(const QString &path, const Reply &reply);
    // Every request to `path` whose query item `key` is `value` gets this
    // reply (before any other for the path): requests sent together arrive
    // in any order.
    void setReply(const QString &path, const QString &key, const QString &value, const Reply &reply);

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    // Waits until `count` requests in all have arrived.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // Replies of the access managers below `client` that are not finished:
    // with none, the client has nothing out that Qt could send again (as it
    // does when a connection closes unanswered) or take further.
    static int repliesUnderWay(const QObject *client);

    // Closes the connections kept open by stalls.
    void releaseStalled();
    // Sends the held replies of the requests that came so far, and those
    // of later ones at once.
    void releaseHeld();
    // Body bytes of stream replies that went out, over all connections.
    qint64 streamedBytes() const { return m_streamed; }
    // Connections accepted so far, answered or not (also ones that never
    // sent a request, such as a TLS handshake).
    int connectionCount() const { return m_connectionCount; }

Q_SIGNALS:
    void requestReceived(const CloudServiceDouble::Request &request);

private:
    struct Connection
    {
        QByteArray buffer;
    };

    void acceptConnections();
    void readFrom(QTcpSocket *socket);
    // Takes one whole request off the buffer; false while it is incomplete.
    bool takeRequest(QByteArray &buffer, Request &request, bool &malformed, bool &keepAlive);
    void answer(QTcpSocket *socket, const Request &request, bool keepAlive);
    void startStream(QTcpSocket *socket, const Reply &reply, bool keepAlive);
    void startTrickle(QTcpSocket *socket, const Reply &reply);
    void respond(QTcpSocket *socket, const Request &request, const Reply &reply, bool keepAlive);
    Reply replyFor(const Request &request);

    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, Connection> m_connections;
    QSet<QTcpSocket *> m_stalled;
    struct HeldReply
    {
        QPointer<QTcpSocket> socket;
        Request request;
        Reply reply;
        bool keepAlive;
    };
    QList<HeldReply> m_held;
    bool m_heldReleased = false;
    QHash<QString, Reply> m_replies;
    QHash<QString, QList<Reply>> m_queued;
    struct QueryReply
    {
        QString path;
        QString key;
        QString value;
        Reply reply;
    };
    QList<QueryReply> m_queryReplies;
    QList<Request> m_requests;
    qint64 m_streamed = 0;
    int m_connectionCount = 0;
};

Q_DECLARE_METATYPE(CloudServiceDouble::Request)
