/*
 * Checks CloudServiceDouble, the HTTP server that stands in for the cloud service, by sending it
 * real requests over a local connection. Most cases script a reply for a path, send a request
 * through fetch and compare both the outcome on the client side and the request that the double
 * recorded. exchangeRaw writes bytes by hand for what QNetworkAccessManager would not send. Client
 * and double share one thread, so each wait has to run the event loop; a blocking wait would keep
 * the double from answering.
 */
#include "CloudEndpoint.h"
#include "CloudServiceDouble.h"
#include "TestMain.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>

// Lets QTest carry a Reply in a data column. It has to stand outside any namespace and before the
// first use of the type in a column.
Q_DECLARE_METATYPE(CloudServiceDouble::Reply)

namespace {

using Reply = CloudServiceDouble::Reply;

// What the client saw. The status stays 0 when no HTTP status line could be read.
struct Outcome
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
};

Outcome fetch(QNetworkAccessManager &manager, QNetworkRequest request, const QByteArray &postBody = QByteArray(),
              bool post = false)
{
    // Zero means that no limit was set. The 5 seconds lie below the 10 seconds of the wait further
    // down, so a request that hangs is cancelled by Qt and still emits finished; a limit set by
    // the caller is kept.
    if (request.transferTimeout() == 0)
        request.setTransferTimeout(5000);
    QNetworkReply *reply = post ? manager.post(request, postBody) : manager.get(request);
    // The spy is connected before the event loop runs again, so the signal cannot slip past it.
    QSignalSpy done(reply, &QNetworkReply::finished);
    Outcome out;
    out.finished = done.wait(10000);
    out.error = reply->error();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A cancelled reply is closed, and reading from it would only print a warning.
    if (reply->isOpen())
        out.body = reply->readAll();
    reply->deleteLater();
    return out;
}

// Sends raw bytes on one connection and returns all that comes back until
// the server closes it or `replies` status lines have arrived.
QByteArray exchangeRaw(quint16 port, const QByteArray &bytes, int replies)
{
    // The double answers on this thread: wait by running the event loop.
    QTcpSocket socket;
    // Only starts connecting; the loop below lets it complete. One clock covers connecting and
    // reading, so the 5 seconds are for both together.
    socket.connectToHost(QHostAddress::LocalHost, port);
    QElapsedTimer clock;
    clock.start();
    while (socket.state() != QAbstractSocket::ConnectedState && clock.elapsed() < 5000)
        QTest::qWait(10);
    socket.write(bytes);
    QByteArray got;
    while (got.count("HTTP/1.1 ") < replies && clock.elapsed() < 5000
           && socket.state() == QAbstractSocket::ConnectedState) {
        QTest::qWait(10);
        got += socket.readAll();
    }
    // Picks up bytes that were still buffered when the loop ended because the server had closed
    // the connection.
    got += socket.readAll();
    return got;
}

} // namespace

class TestCloudServiceDouble : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before each test function and each data row, so they all start from the
    // same time-out.
    void init()
    {
        CloudEndpoint::setTransferTimeoutMs(0);
    }

    void recordsARequestAndAnswersIt()
    {
        CloudServiceDouble cloud;
        QVERIFY(cloud.isListening());
        cloud.setReply(QStringLiteral("/cloud/a b.php"), Reply::ok("<success>"));
        QSignalSpy received(&cloud, &CloudServiceDouble::requestReceived);

        QNetworkAccessManager manager;
        QUrl url = cloud.baseUrl();
        // The path is given decoded and travels with its space encoded. Reply lookup and recorded
        // path both use the decoded form, so the same literal fits in all places.
        url.setPath(QStringLiteral("/cloud/a b.php"));
        url.setQuery(QStringLiteral("EMAIL=a%40b.example&X=1"));
        QNetworkRequest request(url);
        request.setRawHeader("X-Probe", "yes");
        const Outcome out = fetch(manager, request);

        QVERIFY(out.finished);
        QCOMPARE(out.error, QNetworkReply::NoError);
        QCOMPARE(out.status, 200);
        QCOMPARE(out.body, QByteArray("<success>"));
        QCOMPARE(received.count(), 1);
        QCOMPARE(cloud.requests().size(), 1);
        const CloudServiceDouble::Request r = cloud.requests().first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, QStringLiteral("/cloud/a b.php"));
        QCOMPARE(r.query.queryItemValue(QStringLiteral("EMAIL"), QUrl::FullyDecoded), QStringLiteral("a@b.example"));
        QCOMPARE(r.query.queryItemValue(QStringLiteral("X")), QStringLiteral("1"));
        // Sent as "X-Probe" and asked for in lower case: header names must match without regard to
        // case.
        QCOMPARE(r.header("x-probe"), QByteArray("yes"));
        QVERIFY(r.body.isEmpty());
        QCOMPARE(cloud.requestsTo(QStringLiteral("/cloud/a b.php")).size(), 1);
        QVERIFY(cloud.requestsTo(QStringLiteral("/cloud/other.php")).isEmpty());
    }

    void recordsAPostedFormBody()
    {
        CloudServiceDouble cloud;
        cloud.setReply(QStringLiteral("/cloud/post.php"), Reply::ok("<success>"));
        QNetworkAccessManager manager;
        QUrl url = cloud.baseUrl();
        url.setPath(QStringLiteral("/cloud/post.php"));
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        // 28 bytes, which is also the Content-Length expected below. The recorded body must keep
        // the encoding; only form() decodes it.
        const QByteArray body("DATA=a%2Bb%3D&NOTE=two+words");
        const Outcome out = fetch(manager, request, body, true);

        QCOMPARE(out.error, QNetworkReply::NoError);
        const CloudServiceDouble::Request r = cloud.requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.body, body);
        QCOMPARE(r.header("Content-Length"), QByteArray::number(body.size()));
        // A "+" in a form is a space; an encoded one stays a plus.
        QCOMPARE(r.form().queryItemValue(QStringLiteral("DATA"), QUrl::FullyDecoded), QStringLiteral("a+b="));
        QCOMPARE(r.form().queryItemValue(QStringLiteral("NOTE"), QUrl::FullyDecoded), QStringLiteral("two words"));
    }

    // Qt reports statuses such as 404 and 500 as errors but still delivers their body. A closed
    // connection or an answer that is not HTTP gives an error with status 0 and no body.
    void scriptedReplies_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("ok") << Reply::ok("<release=1.0.1>") << false << 200 << QByteArray("<release=1.0.1>");
        QTest::newRow("server error with a page")
            << Reply::withStatus(500, "<html>Internal error</html>") << true << 500
            << QByteArray("<html>Internal error</html>");
        QTest::newRow("not found, empty") << Reply::withStatus(404) << true << 404 << QByteArray();
        QTest::newRow("connection closed") << Reply::closeConnection() << true << 0 << QByteArray();
        QTest::newRow("garbage") << Reply::garbage("\x01\x02 not http at all\r\n\r\n") << true << 0 << QByteArray();
    }
    void scriptedReplies()
    {
        QFETCH(Reply, reply);
        QFETCH(bool, failed);
        QFETCH(int, status);
        QFETCH(QByteArray, body);

        CloudServiceDouble cloud;
        cloud.setReply(QStringLiteral("/x"), reply);
        QNetworkAccessManager manager;
        QUrl url = cloud.baseUrl();
        url.setPath(QStringLiteral("/x"));
        const Outcome out = fetch(manager, QNetworkRequest(url));
        QVERIFY(out.finished);
        QCOMPARE(out.error != QNetworkReply::NoError, failed);
        QCOMPARE(out.status, status);
        QCOMPARE(out.body, body);
        // At least one and not exactly one, since Qt may send a GET again when the connection
        // drops before an answer.
        QVERIFY(cloud.requests().size() >= 1);
        QCOMPARE(cloud.requests().first().path, QStringLiteral("/x"));
    }

    // The double never answers, so it is the client's own limit of 300 ms that ends the request.
    // fetch keeps that limit because it is not zero, and the request must have been recorded all
    // the same.
    void aStalledRequestNeverFinishes()
    {
        CloudServiceDouble cloud;
        cloud.setReply(QStringLiteral("/slow"), Reply::stall());
        QNetworkAccessManager manager;
        QUrl url = cloud.baseUrl();
        url.setPath(QStringLiteral("/slow"));
        QNetworkRequest request(url);
        request.setTransferTimeout(300);
        const Outcome out = fetch(manager, request);
        QVERIFY(out.finished);
        QCOMPARE(out.error, QNetworkReply::OperationCanceledError);
        QCOMPARE(cloud.requests().size(), 1);
    }

    // A held reply goes out when the test lets it, not before.
    void aHeldReplyWaitsForItsRelease()
    {
        CloudServiceDouble cloud;
        cloud.setReply(QStringLiteral("/held"), Reply::held("answer"));
        QNetworkAccessManager manager;
        QUrl url = cloud.baseUrl();
        url.setPath(QStringLiteral("/held"));
        // Sent directly and not through fetch, which would wait for the end of a reply that is
        // still held back.
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        QSignalSpy done(reply, &QNetworkReply::finished);
        // Makes sure that the request has reached the double; otherwise the silence checked next
        // could just mean that it had not arrived yet.
        QVERIFY(cloud.waitForRequests(1));
        // An absence check: nothing tells when a reply sent at once would
        // have come.
        QVERIFY(!done.wait(300));
        cloud.releaseHeld();
        QVERIFY(done.wait(10000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->readAll(), QByteArray("answer"));
        reply->deleteLater();
        // Once let go, a later request is answered at once.
        QCOMPARE(fetch(manager, QNetworkRequest(url)).body, QByteArray("answer"));
    }

    // Queued replies are used up one per request, in order, even though the standing reply was set
    // before them. Four requests therefore give "first", the 503 with "second", and then
    // "standing" twice, as the standing reply is not used up.
    void queuedRepliesComeBeforeTheStandingOne()
    {
        CloudServiceDouble cloud;
        cloud.setReply(QStringLiteral("/q"), Reply::ok("standing"));
        cloud.queueReply(QStringLiteral("/q"), Reply::ok("first"));
        cloud.queueReply(QStringLiteral("/q"), Reply::withStatus(503, "second"));
        QNetworkAccessManager manager;
        QUrl url = cloud.baseUrl();
        url.setPath(QStringLiteral("/q"));
        QCOMPARE(fetch(manager, QNetworkRequest(url)).body, QByteArray("first"));
        const Outcome second = fetch(manager, QNetworkRequest(url));
        QCOMPARE(second.status, 503);
        QCOMPARE(second.body, QByteArray("second"));
        QCOMPARE(fetch(manager, QNetworkRequest(url)).body, QByteArray("standing"));
        QCOMPARE(fetch(manager, QNetworkRequest(url)).body, QByteArray("standing"));
        QCOMPARE(cloud.requests().size(), 4);
    }

    void oneConnectionCarriesSeveralRequestsAndChunkedBodies()
    {
        CloudServiceDouble cloud;
        cloud.setReply(QStringLiteral("/a"), Reply::ok("A"));
        cloud.setReply(QStringLiteral("/b"), Reply::ok("B"));
        // Both requests go out in one write, so the double has to find where the first ends. The
        // chunks of 5 and 6 bytes, the second with its leading space, join to "hello world", and
        // the chunk of size 0 ends the body.
        const QByteArray got = exchangeRaw(cloud.port(),
                                           "GET /a HTTP/1.1\r\nHost: x\r\n\r\n"
                                           "POST /b HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
                                           2);
        QCOMPARE(got.count("HTTP/1.1 200 OK"), 2);
        // A blank line followed by "B" at the very end shows that the answers came in the order of
        // the requests.
        QVERIFY(got.endsWith("\r\n\r\nB"));
        QCOMPARE(cloud.requests().size(), 2);
        QCOMPARE(cloud.requests().at(1).body, QByteArray("hello world"));
    }

    void aMalformedRequestGetsBadRequest()
    {
        CloudServiceDouble cloud;
        // One word without a target or a version is no request line. The double must answer it but
        // keep it out of its records.
        const QByteArray got = exchangeRaw(cloud.port(), "NONSENSE\r\n\r\n", 1);
        QVERIFY2(got.startsWith("HTTP/1.1 400 Bad Request"), got.constData());
        QVERIFY(cloud.requests().isEmpty());
    }

    void becomesTheProgramsCloudService()
    {
        CloudServiceDouble cloud;
        cloud.useAsCloudService();
        QCOMPARE(CloudEndpoint::baseUrl(), cloud.baseUrl());
        // QUrl gives its port as an int, and QCOMPARE needs both sides to have the same type.
        QCOMPARE(CloudEndpoint::url(QStringLiteral("/cloud/x.php")).port(), int(cloud.port()));
    }
};

TESSALY_TEST_MAIN(TestCloudServiceDouble)
#include "tst_cloudservicedouble.moc"
