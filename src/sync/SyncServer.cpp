#include "SyncServer.h"

#include "Logging.h"
#include "SyncServerSession.h"
#include "TLAlertViewer.h"

#include <QSettings>

namespace {
// A partner in the middle of an exchange answers within seconds; one that
// stays silent this long has gone away.
constexpr int kIdleTimeoutMs = 120 * 1000;
constexpr int kPairingTimeoutMs = 180 * 1000;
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
    return QSettings().value(QStringLiteral("syncApprovedPartners")).toStringList();
}

bool SyncServer::isApprovedPartner(const QString &partnerId) const
{
    if (partnerId.isEmpty())
        return false;
    if (approvedPartners().contains(partnerId))
        return true;
    FL1SyncController engine(SyncPolicy::partnerApp());
    engine.setDatabase(m_db);
    return engine.getLastSyncDateForSyncPartner(partnerId).isValid();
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
    // One partner at a time: a newer connection ends the older one.
    if (m_session)
        endSession("a new connection replaced it");

    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);

    m_session = std::make_unique<Session>();
    m_session->serial = ++m_serial;
    m_session->socket = socket;
    m_session->engine = std::make_unique<FL1SyncController>(SyncPolicy::partnerApp());
    m_session->engine->setDatabase(m_db);

    connect(socket, &QTcpSocket::readyRead, this, &SyncServer::readFortune);
    connect(socket, &QTcpSocket::errorOccurred, this, &SyncServer::displayError);
    connect(socket, &QTcpSocket::disconnected, this, &SyncServer::socketDisconnected);
    m_idleTimer.start();
    if (socket->bytesAvailable() > 0)
        readFortune();
}

void SyncServer::send(const QByteArray &bytes)
{
    if (m_session && m_session->socket)
        m_session->socket->write(bytes);
}

void SyncServer::endSession(const char *reason, bool graceful)
{
    if (!m_session)
        return;
    qCDebug(lcSync) << "Sync connection ended:" << reason;
    std::unique_ptr<Session> session = std::move(m_session);
    m_idleTimer.stop();
    m_pairingTimer.stop();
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
