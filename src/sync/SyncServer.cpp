#include "SyncServer.h"

#include "CloudAccount.h"
#include "Logging.h"
#include "SyncPartnerApprovals.h"
#include "SyncServerSession.h"
#include "TLAlertViewer.h"

namespace {
// A partner in the middle of an exchange answers within seconds; one that
// stays silent this long has gone away.
constexpr int kIdleTimeoutMs = 120 * 1000;
constexpr int kPairingTimeoutMs = 180 * 1000;
// The width of tlsync's partner column.
constexpr int kLongestPartnerId = 200;
constexpr qint64 kWaitingReadBufferBytes = 4096;

// An IPv4 peer reached through a dual-stack socket reads as ::ffff:a.b.c.d.
QString readableAddress(const QHostAddress &address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
}
} // namespace

SyncServer::SyncServer(QObject *parent)
    : QTcpServer(parent)
    , m_maxLineBytes(FL1SyncController::maxDocumentBytes())
{
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(kIdleTimeoutMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &SyncServer::idleTimedOut);
    m_pairingTimer.setSingleShot(true);
    m_pairingTimer.setInterval(kPairingTimeoutMs);
    connect(&m_pairingTimer, &QTimer::timeout, this, &SyncServer::pairingTimedOut);
}

SyncServer::~SyncServer()
{
    delete m_queued.data();
    if (m_session && m_session->socket) {
        m_session->socket->disconnect(this);
        m_session->socket->abort();
        delete m_session->socket;
    }
}

void SyncServer::setDatabase(const QSqlDatabase &db)
{
    m_db = db;
}

bool SyncServer::start(const QHostAddress &address, quint16 port)
{
    if (!listen(address, port)) {
        qCWarning(lcSync) << "Sync server cannot listen:" << errorString();
        return false;
    }
    return true;
}

void SyncServer::stop()
{
    close();
    if (m_queued) {
        m_queued->disconnect(this);
        m_queued->abort();
        m_queued->deleteLater();
        m_queued = nullptr;
    }
    if (m_session)
        endSession("the server stopped");
}

void SyncServer::setIdleTimeout(int ms)
{
    m_idleTimer.setInterval(ms);
}

void SyncServer::setPairingTimeout(int ms)
{
    m_pairingTimer.setInterval(ms);
}

QStringList SyncServer::approvedPartners()
{
    return SyncPartnerApprovals::approved();
}

bool SyncServer::isAcceptablePartnerId(const QString &partnerId)
{
    if (partnerId.isEmpty() || partnerId.size() > kLongestPartnerId)
        return false;
    for (const QChar c : partnerId) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return !CloudAccount::hasPartnerKeyForm(partnerId);
}

bool SyncServer::isApprovedPartner(const QString &partnerId) const
{
    if (!isAcceptablePartnerId(partnerId))
        return false;
    if (SyncPartnerApprovals::isApproved(partnerId))
        return true;
    FL1SyncController engine(SyncPolicy::partnerApp());
    engine.setDatabase(m_db);
    return engine.hasPartnerExchangeRecord(partnerId);
}

void SyncServer::incomingConnection(qintptr socketDescriptor)
{
    qCDebug(lcSync) << "void SyncServer::incomingConnection(qintptr)";
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        qCWarning(lcSync).noquote() << "Connection error: " << QStringLiteral("\"%1\"").arg(socket->errorString());
        delete socket;
        return;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    // One partner at a time. A newer connection ends an older one that has
    // not got anywhere, but never one that waits for the user's answer or
    // is exchanging: it could take over the question or the approval.
    if (isSessionBusy()) {
        queueConnection(socket);
        return;
    }
    if (m_session)
        endSession("a new connection replaced it");
    startSession(socket);
}

void SyncServer::startSession(QTcpSocket *socket)
{
    m_session = std::make_unique<Session>();
    m_session->serial = ++m_serial;
    m_session->socket = socket;
    m_session->peerAddress = readableAddress(socket->peerAddress());
    m_session->engine = std::make_unique<FL1SyncController>(SyncPolicy::partnerApp());
    m_session->engine->setDatabase(m_db);

    connect(socket, &QTcpSocket::readyRead, this, &SyncServer::readFortune);
    connect(socket, &QTcpSocket::errorOccurred, this, &SyncServer::displayError);
    connect(socket, &QTcpSocket::disconnected, this, &SyncServer::socketDisconnected);
    m_idleTimer.start();
    if (socket->bytesAvailable() > 0)
        readFortune();
}

// One connection waits for its turn (a partner that comes back at once
// after a broken connection, say); any more are refused.
void SyncServer::queueConnection(QTcpSocket *socket)
{
    if (m_queued) {
        qCInfo(lcSync) << "A partner connection was refused: another partner is exchanging and one waits";
        socket->abort();
        socket->deleteLater();
        return;
    }
    qCInfo(lcSync) << "A partner connection waits: another partner is waiting for approval or exchanging";
    // Not read until its turn: what it sends meanwhile stays with the system.
    socket->setReadBufferSize(kWaitingReadBufferBytes);
    m_queued = socket;
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (m_queued == socket)
            m_queued = nullptr;
        socket->deleteLater();
    });
}

void SyncServer::takeQueuedConnection()
{
    if (m_session || !m_queued)
        return;
    QTcpSocket *socket = m_queued;
    m_queued = nullptr;
    socket->disconnect(this);
    socket->setReadBufferSize(0);
    startSession(socket);
}

void SyncServer::send(const QByteArray &bytes)
{
    if (m_session && m_session->socket)
        m_session->socket->write(bytes);
}

bool SyncServer::isSessionBusy() const
{
    return m_session && (m_session->approved || !m_session->awaiting.isEmpty());
}

void SyncServer::endSession(const char *reason, bool graceful)
{
    if (!m_session)
        return;
    qCDebug(lcSync) << "Sync connection ended:" << reason;
    std::unique_ptr<Session> session = std::move(m_session);
    m_idleTimer.stop();
    m_pairingTimer.stop();
    // The waiting connection gets its turn once this one is wound up.
    if (m_queued)
        QMetaObject::invokeMethod(this, &SyncServer::takeQueuedConnection, Qt::QueuedConnection);
    if (!session->awaiting.isEmpty())
        Q_EMIT pairingFinished(session->awaiting, false);
    QTcpSocket *socket = session->socket;
    if (!socket)
        return;
    socket->disconnect(this);
    if (graceful && socket->state() == QAbstractSocket::ConnectedState) {
        // Let the last replies go out before the socket is released.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->flush();
        socket->disconnectFromHost();
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
        else
            QTimer::singleShot(30 * 1000, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

void SyncServer::socketDisconnected()
{
    // Lines that arrived with the close are still handled.
    readFortune();
    if (m_session)
        endSession("the partner disconnected");
}

void SyncServer::idleTimedOut()
{
    endSession("the partner was silent too long");
}

void SyncServer::displayError(QAbstractSocket::SocketError socketError)
{
    switch (socketError) {
    case QAbstractSocket::RemoteHostClosedError:
        break;
    case QAbstractSocket::HostNotFoundError:
        qCDebug(lcSync) << "The host was not found. Please check the host name and port settings.";
        break;
    case QAbstractSocket::ConnectionRefusedError:
        qCDebug(lcSync) << "The connection was refused by the peer. ";
        break;
    default: {
        auto *socket = qobject_cast<QTcpSocket *>(sender());
        qCDebug(lcSync).noquote() << QStringLiteral("The following error occurred: %1.")
                                         .arg(socket ? socket->errorString() : QString());
    }
    }
}
