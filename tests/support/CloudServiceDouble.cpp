/*
 * Answers HTTP requests on a loopback port with replies that a test has scripted beforehand. Bytes
 * from each socket gather in a buffer per connection; readFrom() cuts whole requests off it,
 * records and announces them, and answer() looks up the reply and sends it in the way its kind
 * asks for. Everything runs on signals of the sockets and timers, so the thread's event loop has
 * to turn for anything to happen. Stalled and held connections wait in lists of their own until
 * the test releases them.
 */
#include "CloudServiceDouble.h"

#include "CloudEndpoint.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// Limit for a request head whose closing empty line has not come yet; beyond it the request counts
// as malformed instead of being waited for.
const int kLargestHead = 64 * 1024;

// A code outside the list still gets a phrase, so the status line keeps its three parts: 418 goes
// out as "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Decodes a chunked body; false while it is incomplete. `used` is the
// length taken from `data`.
bool decodeChunked(const QByteArray &data, QByteArray &body, int &used, bool &malformed)
{
    // Decoding starts from the front on each call, since the caller keeps the raw bytes until the
    // body is whole. "4\r\nWiki\r\n0\r\n\r\n" gives the body "Wiki": pos goes 0, 3, 9, 12, and
    // `used` ends as 14.
    int pos = 0;
    body.clear();
    for (;;) {
        const int lineEnd = data.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        bool ok = false;
        // The size is hexadecimal and may be followed by an extension after a semicolon, which is
        // dropped: "1a;x=y" means 26 bytes.
        const int size = data.mid(pos, lineEnd - pos).split(';').first().trimmed().toInt(&ok, 16);
        if (!ok || size < 0) {
            malformed = true;
            return false;
        }
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailers end at an empty line.
            const int end = data.indexOf("\r\n", pos);
            if (end < 0)
                return false;
            // Without trailers the empty line stands right at pos. Otherwise trailer lines come
            // first, and the body ends only after the first double line break.
            if (end != pos) {
                const int trailersEnd = data.indexOf("\r\n\r\n", pos);
                if (trailersEnd < 0)
                    return false;
                used = trailersEnd + 4;
            } else {
                used = end + 2;
            }
            return true;
        }
        // The 2 is the line break that closes each chunk; it is skipped but never added to the
        // body.
        if (data.size() < pos + size + 2)
            return false;
        body += data.mid(pos, size);
        pos += size + 2;
    }
}

} // namespace

QByteArray CloudServiceDouble::Request::header(const QByteArray &name) const
{
    // A missing header and one with an empty value both come back as an empty array.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

QUrlQuery CloudServiceDouble::Request::form() const
{
    // In a form a plus sign stands for a space, which QUrlQuery does not translate. Replacing it
    // before any percent-decoding keeps a real plus apart: "a+b%2Bc" becomes "a%20b%2Bc".
    QByteArray text = body;
    text.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(text));
}

CloudServiceDouble::Reply CloudServiceDouble::Reply::ok(const QByteArray &body)
{
    return withStatus(200, body);
}

CloudServiceDouble::Reply CloudServiceDouble::Reply::withStatus(int code, const QByteArray &body)
{
    Reply r;
    r.status = code;
    r.body = body;
    return r;
}

CloudServiceDouble::Reply CloudServiceDouble::Reply::closeConnection()
{
    Reply r;
    r.kind = Close;
    return r;
}

CloudServiceDouble::Reply CloudServiceDouble::Reply::stall()
{
    Reply r;
    r.kind = Stall;
    return r;
}

CloudServiceDouble::Reply CloudServiceDouble::Reply::held(const QByteArray &body)
{
    Reply r = ok(body);
    r.kind = Held;
    return r;
}

CloudServiceDouble::Reply CloudServiceDouble::Reply::garbage(const QByteArray &bytes)
{
    Reply r;
    r.kind = Garbage;
    r.body = bytes;
    return r;
}

CloudServiceDouble::Reply CloudServiceDouble::Reply::stream(qint64 length, bool announced)
{
    Reply r;
    r.kind = Stream;
    r.length = length;
    r.announced = announced;
    return r;
}

CloudServiceDouble::Reply CloudServiceDouble::Reply::stream(const QByteArray &prefix, const QByteArray &piece,
                                                            qint64 count, const QByteArray &suffix)
{
    // The announced length is worked out up front: a prefix of 10, 5 pieces of 100 and a suffix of
    // 4 give 514. startStream() gets the count back from this sum.
    Reply r = stream(prefix.size() + piece.size() * count + suffix.size(), true);
    r.prefix = prefix;
    r.piece = piece;
    r.suffix = suffix;
    return r;
}

CloudServiceDouble::Reply CloudServiceDouble::Reply::stream(const QByteArray &prefix,
                                                            const std::function<QByteArray(qint64)> &pieceAt,
                                                            qint64 count, const QByteArray &suffix)
{
    // Piece 0 is made here only to measure it, and is made again when the stream is sent, so
    // pieceAt has to give the same length for each index.
    Reply r = stream(prefix, pieceAt(0), count, suffix);
    r.pieceAt = pieceAt;
    return r;
}

CloudServiceDouble::Reply CloudServiceDouble::Reply::redirect(int status, const QByteArray &location)
{
    Reply r = withStatus(status, "<html>Moved</html>");
    r.headers.append({ "Location", location });
    return r;
}

CloudServiceDouble::Reply CloudServiceDouble::Reply::trickle(const QByteArray &body, int intervalMs)
{
    Reply r = ok(body);
    r.kind = Trickle;
    r.intervalMs = intervalMs;
    return r;
}

CloudServiceDouble::CloudServiceDouble(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Lets the request travel as a signal argument through QSignalSpy and queued connections.
    qRegisterMetaType<CloudServiceDouble::Request>();
    connect(m_server, &QTcpServer::newConnection, this, &CloudServiceDouble::acceptConnections);
    // Port 0 asks the system for a free port, so several doubles can run side by side.
    // isListening() tells whether this worked.
    m_server->listen(QHostAddress::LocalHost, 0);
}

CloudServiceDouble::~CloudServiceDouble()
{
    const auto sockets = m_connections.keys();
    for (QTcpSocket *socket : sockets) {
        // abort() can emit disconnected(), whose handler changes m_connections and m_stalled;
        // cutting the connection first keeps it from running during destruction. The key list is a
        // copy for the same reason.
        socket->disconnect(this);
        socket->abort();
    }
    m_server->close();
}

bool CloudServiceDouble::isListening() const
{
    return m_server->isListening();
}

quint16 CloudServiceDouble::port() const
{
    return m_server->serverPort();
}

QUrl CloudServiceDouble::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}

void CloudServiceDouble::useAsCloudService() const
{
    // Uses the settings of the running application, so its organisation and application names must
    // be set before. sync() writes the value out at once for other readers.
    QSettings settings;
    settings.setValue(CloudEndpoint::settingsKey(), baseUrl().toString());
    settings.sync();
}

QByteArray CloudServiceDouble::redirectLocation(const QString &target, const CloudServiceDouble &other) const
{
    // This double's own path is named as a relative address.
    const QString address = target == QLatin1String("same") ? redirectPath() : shownRedirect(target, other);
    // The query is added only here, so a test can compare what the user is shown with
    // shownRedirect() and notice if the query leaks into it.
    return address.toUtf8() + "?TOKEN=x";
}

QString CloudServiceDouble::shownRedirect(const QString &target, const CloudServiceDouble &other) const
{
    const QString port = QString::number(other.port());
    if (target == QLatin1String("http"))
        return QStringLiteral("http://localhost:") + port + redirectPath();
    if (target == QLatin1String("https"))
        return QStringLiteral("https://127.0.0.1:") + port + redirectPath();
    // "same" ends up here, and so does any other target: the user is told the absolute address
    // even though the Location header was relative.
    return baseUrl().toString() + redirectPath();
}

void CloudServiceDouble::setReply(const QString &path, const Reply &reply)
{
    // A later call for the same path replaces the earlier reply.
    m_replies.insert(path, reply);
}

void CloudServiceDouble::queueReply(const QString &path, const Reply &reply)
{
    m_queued[path].append(reply);
}

void CloudServiceDouble::setReply(const QString &path, const QString &key, const QString &value, const Reply &reply)
{
    // replyFor() takes the first match, so unlike the plain setReply() a later rule with the same
    // path, key and value does not replace an earlier one.
    m_queryReplies.append({ path, key, value, reply });
}

QList<CloudServiceDouble::Request> CloudServiceDouble::requestsTo(const QString &path) const
{
    QList<Request> out;
    for (const Request &r : m_requests) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

int CloudServiceDouble::repliesUnderWay(const QObject *client)
{
    int underWay = 0;
    const QList<QNetworkReply *> replies = client->findChildren<QNetworkReply *>();
    for (const QNetworkReply *reply : replies)
        underWay += reply->isFinished() ? 0 : 1;
    return underWay;
}

bool CloudServiceDouble::waitForRequests(int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The count covers requests recorded since the last clearRequests(), including those that came
    // before this call.
    while (m_requests.size() < count && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        // Wakes the loop regularly so that the deadline is checked even if no request comes; a
        // request ends the round sooner.
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        connect(this, &CloudServiceDouble::requestReceived, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_requests.size() >= count;
}

void CloudServiceDouble::releaseStalled()
{
    // Works on a copy, because disconnectFromHost() can emit disconnected() at once, and that
    // handler removes the socket from m_stalled.
    const auto stalled = m_stalled;
    m_stalled.clear();
    for (QTcpSocket *socket : stalled)
        socket->disconnectFromHost();
}

void CloudServiceDouble::releaseHeld()
{
    // Stays set for good: later Held replies are then answered like ordinary ones.
    m_heldReleased = true;
    const QList<HeldReply> held = std::exchange(m_held, {});
    for (const HeldReply &h : held) {
        // The QPointer is null if the client hung up and the socket was deleted while its reply
        // was held.
        if (h.socket)
            respond(h.socket, h.request, h.reply, h.keepAlive);
    }
}

void CloudServiceDouble::acceptConnections()
{
    // One newConnection signal can stand for several waiting connections, so all of them are
    // taken.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connectionCount;
        m_connections.insert(socket, Connection());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            m_stalled.remove(socket);
            // The socket is still emitting this signal, so it may only be deleted once control is
            // back in the event loop.
            socket->deleteLater();
        });
    }
}

void CloudServiceDouble::readFrom(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // TCP keeps no message borders: one read may bring half a request or several, so bytes are
    // gathered and the loop takes off as many whole requests as there are.
    it->buffer += socket->readAll();
    // A stalled connection hears nothing more.
    while (!m_stalled.contains(socket) && socket->state() == QAbstractSocket::ConnectedState) {
        Request request;
        bool malformed = false;
        bool keepAlive = true;
        // Looked up anew in each round, since a slot on requestReceived or the answer to the last
        // request may have closed the connection and removed its entry.
        it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        // False without `malformed` means more bytes are needed; the buffer is untouched and the
        // next readyRead tries again.
        if (!takeRequest(it->buffer, request, malformed, keepAlive)) {
            if (malformed) {
                socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            }
            return;
        }
        // Recorded before the signal, so a woken waitForRequests() already counts it. The reply is
        // looked up after the signal, so a directly connected slot can still script it.
        m_requests.append(request);
        emit requestReceived(request);
        answer(socket, request, keepAlive);
    }
}

bool CloudServiceDouble::takeRequest(QByteArray &buffer, Request &request, bool &malformed, bool &keepAlive)
{
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        malformed = buffer.size() > kLargestHead;
        return false;
    }
    // Splitting at '\n' leaves a '\r' at the end of lines, which trimmed() takes off.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
        malformed = true;
        return false;
    }
    request.method = requestLine.at(0);
    const QUrl target = QUrl::fromEncoded(requestLine.at(1));
    // Scripts are matched against the decoded path without its query: "/a%20b?x=1" is looked up as
    // "/a b".
    request.path = target.path(QUrl::FullyDecoded);
    request.query = QUrlQuery(target);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0) {
            malformed = true;
            return false;
        }
        request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }

    const QByteArray connection = request.header("Connection").toLower();
    // HTTP/1.1 keeps the connection open unless told to close it; for other 1.x versions it closes
    // unless "keep-alive" is asked for.
    keepAlive = requestLine.at(2) == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";

    const int bodyStart = headEnd + 4;
    // Checked before Content-Length, so a chunked request has its length header ignored.
    if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
        int used = 0;
        if (!decodeChunked(buffer.mid(bodyStart), request.body, used, malformed))
            return false;
        // Only this request's bytes go; what follows is the start of the next request on the same
        // connection.
        buffer.remove(0, bodyStart + used);
        return true;
    }
    bool ok = true;
    const QByteArray lengthText = request.header("Content-Length");
    // No Content-Length means no body, as with a plain GET; text that is not a number makes the
    // request malformed.
    const int length = lengthText.isEmpty() ? 0 : lengthText.toInt(&ok);
    if (!ok || length < 0) {
        malformed = true;
        return false;
    }
    if (buffer.size() < bodyStart + length)
        return false;
    request.body = buffer.mid(bodyStart, length);
    buffer.remove(0, bodyStart + length);
    return true;
}

CloudServiceDouble::Reply CloudServiceDouble::replyFor(const Request &request)
{
    const QString &path = request.path;
    // Order of choice: a reply tied to a query item, then the path's queue, then its standing
    // reply, then 404. A request caught by a query rule leaves the queue as it is.
    for (const QueryReply &r : std::as_const(m_queryReplies)) {
        if (r.path == path && request.query.queryItemValue(r.key, QUrl::FullyDecoded) == r.value)
            return r.reply;
    }
    auto queued = m_queued.find(path);
    if (queued != m_queued.end() && !queued->isEmpty())
        return queued->takeFirst();
    return m_replies.value(path, Reply::withStatus(404));
}

void CloudServiceDouble::answer(QTcpSocket *socket, const Request &request, bool keepAlive)
{
    const Reply reply = replyFor(request);
    switch (reply.kind) {
    case Reply::Stall:
        // readFrom() stops parsing for a socket in this set, so later requests on it are neither
        // recorded nor answered.
        m_stalled.insert(socket);
        return;
    case Reply::Close:
        socket->disconnectFromHost();
        return;
    case Reply::Garbage:
        socket->write(reply.body);
        socket->disconnectFromHost();
        return;
    case Reply::Stream:
        // Without an announced length the client can tell the end of the body only by the close,
        // so such a stream never keeps the connection alive.
        startStream(socket, reply, keepAlive && reply.announced);
        return;
    case Reply::Trickle:
        startTrickle(socket, reply);
        return;
    case Reply::Held:
        if (!m_heldReleased) {
            // Keeps the request and keepAlive too, since respond() needs both when the reply is
            // sent later.
            m_held.append({ socket, request, reply, keepAlive });
            return;
        }
        break;
    case Reply::Respond:
        break;
    }
    respond(socket, request, reply, keepAlive);
}

void CloudServiceDouble::respond(QTcpSocket *socket, const Request &request, const Reply &reply, bool keepAlive)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    bool typed = false;
    for (const auto &h : reply.headers) {
        out += h.first + ": " + h.second + "\r\n";
        typed = typed || h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    // A scripted Content-Type takes the place of this default, so the header is not sent twice.
    if (!typed)
        out += "Content-Type: text/html; charset=ISO-8859-1\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (!keepAlive)
        out += "Connection: close\r\n";
    out += "\r\n";
    // A HEAD request gets the headers of the full reply, Content-Length included, but no body.
    if (request.method != "HEAD")
        out += reply.body;
    socket->write(out);
    // Closes only after the pending bytes are written, so the reply still goes out whole.
    if (!keepAlive)
        socket->disconnectFromHost();
}

void CloudServiceDouble::startStream(QTcpSocket *socket, const Reply &reply, bool keepAlive)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n"
        + "Content-Type: text/xml\r\n";
    if (reply.announced)
        head += "Content-Length: " + QByteArray::number(reply.length) + "\r\n";
    if (!keepAlive)
        head += "Connection: close\r\n";
    socket->write(head + "\r\n");
    // A piece goes out whenever the last one has: only what the client
    // reads is ever made.
    const bool made = !reply.prefix.isEmpty() || !reply.piece.isEmpty() || !reply.suffix.isEmpty();
    QByteArray piece = made ? reply.piece : QByteArray(64 * 1024, 'x');
    // Pieces are sent some at a time: a small one alone would make the
    // stream crawl.
    if (!piece.isEmpty()) {
        // A piece of 100 bytes is repeated 655 times into a chunk of 65500; one above 64 KiB is
        // sent singly.
        const int times = qMax(1, int(64 * 1024 / piece.size()));
        piece = piece.repeated(times);
    }
    // Undoes the sum made in Reply::stream(): a length of 514 with prefix 10, suffix 4 and pieces
    // of 100 gives 5.
    const qint64 pieces = made && !reply.piece.isEmpty()
        ? (reply.length - reply.prefix.size() - reply.suffix.size()) / reply.piece.size()
        : 0;
    // Shared pointers, because the state must outlive this function and be the same in each copy
    // of the lambda.
    auto left = std::make_shared<qint64>(reply.length);
    auto sentPieces = std::make_shared<qint64>(0);
    auto feed = [this, socket, reply, made, piece, pieces, left, sentPieces, keepAlive] {
        // Waits until the socket's own buffer is empty, so about one chunk at most is held in
        // memory however long the stream is.
        if (*left <= 0 || socket->bytesToWrite() > 0)
            return;
        QByteArray out;
        if (!made) {
            // The last chunk is cut to fit: 100000 bytes go out as 65536 and then 34464.
            out = piece.left(qMin<qint64>(*left, piece.size()));
        } else if (*left == reply.length && !reply.prefix.isEmpty()) {
            out = reply.prefix;
        } else if (*sentPieces < pieces && reply.pieceAt) {
            // Made one by one, up to about a chunk at a time.
            while (*sentPieces < pieces && out.size() < piece.size())
                out += reply.pieceAt((*sentPieces)++);
        } else if (*sentPieces < pieces) {
            const qint64 perChunk = piece.size() / reply.piece.size();
            // The last chunk may hold fewer pieces: with 5 left and room for 655, n is 5 and 500
            // bytes are sent.
            const qint64 n = qMin(perChunk, pieces - *sentPieces);
            *sentPieces += n;
            out = piece.left(n * reply.piece.size());
        } else {
            out = reply.suffix;
        }
        *left -= out.size();
        m_streamed += out.size();
        socket->write(out);
        if (*left == 0 && !keepAlive)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, this, feed);
    // If the head is still waiting in the socket, this call returns at once and bytesWritten
    // carries on from there.
    feed();
}

void CloudServiceDouble::startTrickle(QTcpSocket *socket, const Reply &reply)
{
    socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status)
                  + "\r\nContent-Type: text/html; charset=ISO-8859-1\r\nContent-Length: "
                  + QByteArray::number(reply.body.size()) + "\r\n\r\n");
    // A child of the socket, so it ends with the connection if the client hangs up midway.
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, body = reply.body, sent] {
        // Stops one tick after the last byte: 3 bytes at 50 ms go out at about 50, 100 and 150,
        // and the timer ends at 200. The connection stays open.
        if (*sent >= body.size()) {
            timer->stop();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(reply.intervalMs);
}
