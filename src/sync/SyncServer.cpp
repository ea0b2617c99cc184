#include "SyncServer.h"

#include "CloudAccount.h"
#include "Logging.h"
#include "SyncActivity.h"
#include "SyncPartnerApprovals.h"
#include "SyncServerSession.h"
#include "TLAlertViewer.h"

#include <algorithm>
#include <utility>

namespace {
// A partner in the middle of an exchange answers within seconds; one that
// stays silent this long has gone away.
constexpr int kIdleTimeoutMs = 120 * 1000;
// The app names itself (or asks for a code) as soon as it is connected.
constexpr int kIdentifyTimeoutMs = 20 * 1000;
// Time for the user to type the code on the phone and to answer.
constexpr int kPairingTimeoutMs = 180 * 1000;
// However busy: room for the largest documents and many attachments over a
// slow network, but no connection that a chatty client keeps for ever.
constexpr int kSessionLimitMs = 60 * 60 * 1000;
// Open connections; one that has not named an approved id gives way to a
// newer one when they are all taken.
constexpr size_t kMaxConnections = 8;
// The width of tlsync's partner column.
constexpr int kLongestPartnerId = 200;

// An IPv4 peer reached through a dual-stack socket reads as ::ffff:a.b.c.d.
QString readableAddress(const QHostAddress &address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
}

bool isInvisibleOrBreaking(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}
} // namespace

SyncServer::SyncServer(QObject *parent)
    : QTcpServer(parent)
    , m_idleTimeoutMs(kIdleTimeoutMs)
    , m_identifyTimeoutMs(kIdentifyTimeoutMs)
    , m_pairingTimeoutMs(kPairingTimeoutMs)
    , m_sessionLimitMs(kSessionLimitMs)
    , m_maxLineBytes(FL1SyncController::maxDocumentBytes())
{
    SyncPartnerApprovals *approvals = SyncPartnerApprovals::notifier();
    connect(approvals, &SyncPartnerApprovals::accessEnded, this, &SyncServer::withdrawAccess);
    SyncActivity *activity = SyncActivity::notifier();
    connect(activity, &SyncActivity::stopRequested, this, &SyncServer::stopForReset);
    connect(activity, &SyncActivity::resumed, this, &SyncServer::resumeAfterReset);
}

SyncServer::~SyncServer()
{
    for (const std::unique_ptr<Session> &s : m_sessions) {
        if (QTcpSocket *socket = s->socket) {
            socket->disconnect(this);
            socket->abort();
            delete socket;
        }
        releaseEngine(*s);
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
    if (SyncActivity::isHeld())
        pauseAccepting();
    return true;
}

void SyncServer::stop()
{
    close();
    endEverySession("the server stopped");
}

QStringList SyncServer::approvedPartners()
{
    return SyncPartnerApprovals::approved();
}

bool SyncServer::isAcceptablePartnerId(const QString &partnerId)
{
    if (partnerId.isEmpty())
        return false;
    int characters = 0;
    for (const char32_t c : partnerId.toUcs4()) {
        if (++characters > kLongestPartnerId || isInvisibleOrBreaking(c))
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

QList<SyncServer::ServedPartner> SyncServer::servedPartners(const QSqlDatabase &db)
{
    FL1SyncController engine(SyncPolicy::partnerApp());
    engine.setDatabase(db);
    QStringList ids = SyncPartnerApprovals::approved();
    for (const QString &id : engine.partnersWithExchangeRecord()) {
        if (!ids.contains(id))
            ids << id;
    }
    QList<ServedPartner> partners;
    for (const QString &id : std::as_const(ids)) {
        if (isAcceptablePartnerId(id))
            partners.append({ id, engine.getLastSyncDateForSyncPartner(id) });
    }
    return partners;
}

bool SyncServer::isApplyingPush() const
{
    return std::any_of(m_sessions.cbegin(), m_sessions.cend(),
                       [](const std::unique_ptr<Session> &s) { return s->applying; });
}

SyncServer::Session *SyncServer::session(quint64 serial) const
{
    for (const std::unique_ptr<Session> &s : m_sessions) {
        if (s->serial == serial)
            return s.get();
    }
    return nullptr;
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
    if (!makeRoom()) {
        qCInfo(lcSync) << "A partner connection was refused: every place is taken by a partner that named itself";
        socket->abort();
        socket->deleteLater();
        return;
    }
    startSession(socket);
}

// When every place is taken, the oldest connection that has not named an
// approved id goes (one that has not asked for a code before one that has,
// and that before one waiting to be asked about): each new one gets its
// chance, and an approved partner, once named, is never pushed out by
// strangers. The one the user is asked about stays.
bool SyncServer::makeRoom()
{
    if (m_sessions.size() < kMaxConnections)
        return true;
    for (const Session::Stage stage :
         { Session::Stage::Unidentified, Session::Stage::Pairing, Session::Stage::WaitingToAsk }) {
        for (const std::unique_ptr<Session> &s : m_sessions) {
            if (s->stage == stage) {
                endSession(s->serial, "a newer connection took its place");
                return true;
            }
        }
    }
    return false;
}

void SyncServer::startSession(QTcpSocket *socket)
{
    auto owned = std::make_unique<Session>();
    Session &s = *owned;
    const quint64 serial = s.serial = ++m_serial;
    s.socket = socket;
    s.peerAddress = readableAddress(socket->peerAddress());
    s.engine = std::make_unique<FL1SyncController>(SyncPolicy::partnerApp());
    s.engine->setDatabase(m_db);
    connect(s.engine.get(), &FL1SyncController::changesApplied, this,
            [this, serial](const SyncApplyResult &result) { receivedApplied(serial, result); });
    connect(s.engine.get(), &FL1SyncController::changesReady, this,
            [this, serial](const SyncChangeDocument &document, const QStringList &attachments) {
                changesBuilt(serial, document, attachments);
            });
    connect(s.engine.get(), &FL1SyncController::attachmentReady, this,
            [this, serial](const QByteArray &document) { attachmentBuilt(serial, document); });
    s.deadline.setSingleShot(true);
    connect(&s.deadline, &QTimer::timeout, this, [this, serial] { timedOut(serial); });
    s.deadline.start(m_identifyTimeoutMs);
    s.limit.setSingleShot(true);
    connect(&s.limit, &QTimer::timeout, this, [this, serial] {
        endSession(serial, "the connection was open longer than any exchange takes");
    });
    s.limit.start(m_sessionLimitMs);
    m_sessions.push_back(std::move(owned));

    // What the partner sends is taken in pieces, so that no one turn of the
    // event loop reads (or allocates) much at once.
    socket->setReadBufferSize(Session::kReadPieceBytes);
    connect(socket, &QTcpSocket::readyRead, this, [this, serial] { readProtocolLines(serial); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, serial] { replyMoved(serial); });
    connect(socket, &QTcpSocket::errorOccurred, this, &SyncServer::displayError);
    connect(socket, &QTcpSocket::disconnected, this, [this, serial] { socketDisconnected(serial); });
    if (socket->bytesAvailable() > 0)
        readProtocolLines(serial);
}

void SyncServer::send(Session &s, const QByteArray &bytes)
{
    if (s.socket)
        s.socket->write(bytes);
}

void SyncServer::endSession(quint64 serial, const char *reason, bool graceful)
{
    const auto it = std::find_if(m_sessions.begin(), m_sessions.end(),
                                 [serial](const std::unique_ptr<Session> &s) { return s->serial == serial; });
    if (it == m_sessions.end())
        return;
    qCDebug(lcSync) << "Sync connection ended:" << reason;
    const std::unique_ptr<Session> s = std::move(*it);
    m_sessions.erase(it);
    s->deadline.stop();
    s->limit.stop();
    releaseEngine(*s);
    if (m_exchanging == serial) {
        m_exchanging = 0;
        scheduleTurns();
    }
    if (m_codeShown == serial) {
        m_codeShown = 0;
        hideAlert();
    }
    if (m_asking == serial) {
        m_asking = 0;
        scheduleTurns();
        Q_EMIT pairingFinished(s->awaiting, false);
    }
    QTcpSocket *socket = s->socket;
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

// An apply under way is cancelled, and its engine lives on until the
// worker has stopped: the window never waits for it, and the file it reads
// goes with it.
void SyncServer::releaseEngine(Session &s)
{
    if (!s.engine)
        return;
    s.engine->disconnect(this);
    s.engine->cancelBackgroundChanges();
    if (!s.applying)
        return;
    FL1SyncController *engine = s.engine.release();
    engine->setParent(this);
    if (s.applied)
        s.applied.release()->setParent(engine);
    connect(engine, &FL1SyncController::changesApplied, engine, &QObject::deleteLater);
    engine->cancelBackgroundApply();
}

void SyncServer::scheduleTurns()
{
    if (m_turnsScheduled)
        return;
    m_turnsScheduled = true;
    QMetaObject::invokeMethod(this, &SyncServer::giveTurns, Qt::QueuedConnection);
}

// The oldest connection that waits for the pairing or for the exchange
// gets it once the one before has finished.
void SyncServer::giveTurns()
{
    m_turnsScheduled = false;
    const auto oldest = [this](Session::Stage stage) -> quint64 {
        for (const std::unique_ptr<Session> &s : m_sessions) {
            if (s->stage == stage)
                return s->serial;
        }
        return 0;
    };
    if (m_asking == 0) {
        if (Session *s = session(oldest(Session::Stage::WaitingToAsk))) {
            const quint64 serial = s->serial;
            // Allowed meanwhile, through another connection.
            if (isApprovedPartner(s->awaiting)) {
                s->partnerId = std::exchange(s->awaiting, QString());
                beginExchange(*s);
                scheduleTurns();
                readProtocolLines(serial);
            } else {
                ask(*s);
            }
        }
    }
    if (m_exchanging == 0) {
        if (Session *s = session(oldest(Session::Stage::WaitingForTurn))) {
            const quint64 serial = s->serial;
            // The approval may have gone meanwhile.
            if (isApprovedPartner(s->partnerId)) {
                beginExchange(*s);
                readProtocolLines(serial);
            } else {
                endSession(serial, "the partner's approval was withdrawn while it waited");
            }
        }
    }
}

// Lines that arrived with the close are still handled, in turns as any
// others, as far as the connection is read; then it ends.
void SyncServer::socketDisconnected(quint64 serial)
{
    Session *s = session(serial);
    if (!s)
        return;
    s->partnerGone = true;
    readProtocolLines(serial);
    endIfGone(serial);
}

void SyncServer::endIfGone(quint64 serial)
{
    const Session *s = session(serial);
    if (s && s->partnerGone && !s->continuing)
        endSession(serial, "the partner disconnected");
}

void SyncServer::timedOut(quint64 serial)
{
    Session *s = session(serial);
    if (!s)
        return;
    switch (s->stage) {
    case Session::Stage::Asking:
        endSession(serial, "the user did not answer in time");
        break;
    case Session::Stage::Exchanging:
        endSession(serial, "the partner was silent too long");
        break;
    case Session::Stage::Pairing:
        endSession(serial, "the partner did not name itself after its code");
        break;
    default:
        endSession(serial, "the partner did not name itself in time");
    }
}

// A reset of the partner: whatever it is doing ends now, and what it
// pushed and is not yet written never will be.
void SyncServer::withdrawAccess(const QString &partnerId)
{
    QList<quint64> ended;
    for (const std::unique_ptr<Session> &s : m_sessions) {
        if (s->partnerId == partnerId || s->awaiting == partnerId)
            ended << s->serial;
    }
    for (const quint64 serial : std::as_const(ended))
        endSession(serial, "the partner's approval was withdrawn");
}

// Every exchange ends and its apply is cancelled; the reset waits for the
// applies through the event loop (SyncStop), never here. New connections
// wait in the system's queue until the reset is done.
void SyncServer::stopForReset()
{
    if (isListening())
        pauseAccepting();
    endEverySession("every sync was stopped for a reset");
}

void SyncServer::resumeAfterReset()
{
    if (isListening())
        resumeAccepting();
}

void SyncServer::endEverySession(const char *reason)
{
    QList<quint64> ended;
    for (const std::unique_ptr<Session> &s : m_sessions)
        ended << s->serial;
    for (const quint64 serial : std::as_const(ended))
        endSession(serial, reason);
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
