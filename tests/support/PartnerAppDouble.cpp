#include "PartnerAppDouble.h"

#include <QHostAddress>
#include <QTest>

PartnerAppDouble::PartnerAppDouble(QObject *parent)
    : QObject(parent)
{
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_received += m_socket.readAll(); });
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

QByteArray PartnerAppDouble::takeUntil(const QByteArray &marker, int timeoutMs)
{
    if (!QTest::qWaitFor([&] { return m_received.endsWith(marker); }, timeoutMs))
        return QByteArray();
    QByteArray out;
    out.swap(m_received);
    return out;
}

QByteArray PartnerAppDouble::takeAll()
{
    QCoreApplication::processEvents();
    m_received += m_socket.readAll();
    QByteArray out;
    out.swap(m_received);
    return out;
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
        // "\n-FIRST SYNC 1234\n": two line ends.
        if (!QTest::qWaitFor([this] { return m_received.count('\n') >= 2; }, 5000))
            return ex;
        ex.firstSync = takeAll();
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
                return m_received.endsWith("-GETNEXT ATTACHMENT\n") || m_received.endsWith("+PUSH ATTACHMENTS\n");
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
