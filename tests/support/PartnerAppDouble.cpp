#include "PartnerAppDouble.h"

#include <QHostAddress>
#include <QTest>

namespace {
// Replies are taken in pieces of this size, as a phone reads them: a large
// document read at once would touch tens of MiB in one turn of the event
// loop that the server shares with the double.
constexpr qint64 kReadPiece = 256 * 1024;
} // namespace

PartnerAppDouble::PartnerAppDouble(QObject *parent)
    : QObject(parent)
{
    m_socket.setReadBufferSize(kReadPiece);
    connect(&m_socket, &QTcpSocket::readyRead, this, &PartnerAppDouble::readReplies);
}

void PartnerAppDouble::readReplies()
{
    if (m_holding)
        return;
    const QByteArray piece = m_socket.readAll();
    if (!piece.isEmpty())
        m_received << piece;
}

bool PartnerAppDouble::receivedEndsWith(const QByteArray &marker) const
{
    QByteArray tail;
    for (qsizetype i = m_received.size() - 1; i >= 0 && tail.size() < marker.size(); --i)
        tail.prepend(m_received.at(i).right(marker.size() - tail.size()));
    return tail.endsWith(marker);
}

QByteArray PartnerAppDouble::takeReceived()
{
    const QByteArray out = m_received.join();
    m_received.clear();
    return out;
}

void PartnerAppDouble::holdReplies(bool hold)
{
    m_holding = hold;
    if (hold) {
        m_socket.setReadBufferSize(16 * 1024);
        m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
    } else {
        m_socket.setReadBufferSize(kReadPiece);
        readReplies();
    }
}

bool PartnerAppDouble::connectTo(quint16 port, int timeoutMs)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return QTest::qWaitFor([this] { return isConnected(); }, timeoutMs);
}

void PartnerAppDouble::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

void PartnerAppDouble::sendDocument(const QByteArray &document)
{
    for (const QByteArray &line : document.split('\n')) {
        if (!line.isEmpty())
            sendLine(line);
    }
}

bool PartnerAppDouble::waitUntil(const QByteArray &marker, int timeoutMs)
{
    return QTest::qWaitFor([&] { return receivedEndsWith(marker); }, timeoutMs);
}

QByteArray PartnerAppDouble::takeUntil(const QByteArray &marker, int timeoutMs)
{
    return waitUntil(marker, timeoutMs) ? takeReceived() : QByteArray();
}

QByteArray PartnerAppDouble::takeLines(int lineFeeds, int timeoutMs)
{
    const auto held = [this] {
        qsizetype count = 0;
        for (const QByteArray &piece : std::as_const(m_received))
            count += piece.count('\n');
        return count;
    };
    return QTest::qWaitFor([&] { return held() >= lineFeeds; }, timeoutMs) ? takeReceived() : QByteArray();
}

QByteArray PartnerAppDouble::takeAll()
{
    QCoreApplication::processEvents();
    readReplies();
    return takeReceived();
}

bool PartnerAppDouble::waitForClosed(int timeoutMs)
{
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

PartnerAppDouble::Exchange PartnerAppDouble::runExchange(const QByteArray &partnerId, const QByteArray &pushDocument,
                                                         const QList<QByteArray> &attachmentDocuments, bool firstSync)
{
    Exchange ex;
    if (firstSync) {
        sendLine("+FIRST SYNC");
        if ((ex.firstSync = takeLines(2)).isEmpty())
            return ex;
    }
    sendLine("+GET SYNC " + partnerId);
    if ((ex.changes = takeUntil("\n-GET SYNC\n")).isEmpty())
        return ex;
    sendLine("+PUSH SYNC");
    sendDocument(pushDocument);
    sendLine("-PUSH SYNC");
    if ((ex.pushed = takeUntil("-REQUEST ATTACHMENTS\n")).isEmpty())
        return ex;
    for (int guard = 0; guard < 1000; ++guard) {
        sendLine("+GET ATTACHMENTS");
        if (!QTest::qWaitFor([this] {
                return receivedEndsWith("-GETNEXT ATTACHMENT\n") || receivedEndsWith("+PUSH ATTACHMENTS\n");
            }, 5000))
            return ex;
        QByteArray reply = takeAll();
        if (reply.endsWith("+PUSH ATTACHMENTS\n")) {
            ex.attachmentsDone = reply;
            break;
        }
        ex.attachments << reply;
    }
    if (ex.attachmentsDone.isEmpty())
        return ex;
    for (const QByteArray &doc : attachmentDocuments) {
        sendDocument(doc);
        sendLine("-PUSHNEXT ATTACHMENT");
        const QByteArray reply = takeUntil("+PUSH ATTACHMENTS\n");
        if (reply.isEmpty())
            return ex;
        ex.uploaded << reply;
    }
    sendLine("-PUSH ATTACHMENTS");
    ex.closed = waitForClosed();
    ex.complete = ex.closed;
    return ex;
}
