#include "SyncServer.h"

#include "Logging.h"
#include "SpoolFolder.h"
#include "SyncServerSession.h"

#include <QDir>
#include <QElapsedTimer>

namespace {
// A line longer than this is not kept whole: all but its last bytes go on
// to the received document (or are passed over outside one) as they come.
constexpr qsizetype kPassOnBytes = 64 * 1024;
// Kept back of such a line: the longest marker a line can end with.
constexpr qsizetype kKeptTail = 20;
const QByteArray kGetSync = QByteArrayLiteral("+GET SYNC");
// How much of a reply may wait to be sent before nothing more is read.
constexpr qint64 kReplyWindow = 64 * 1024;
// The longest a turn of the event loop handles one connection's lines.
constexpr qint64 kTurnMs = 8;
} // namespace

// What is in hand goes first: more is taken from the socket only once every
// whole line of it has been handled, so that no more than one piece waits
// here. While the connection is not read, its bytes stay in the socket,
// which takes no more than one piece either (then TCP holds the partner).
void SyncServer::readProtocolLines(quint64 serial)
{
    if (!processLines(serial))
        return;
    Session *s = session(serial);
    if (!s || !s->socket || s->socket->bytesAvailable() <= 0)
        return;
    // Only an exchange is kept open by what the partner sends; the other
    // stages have a time of their own.
    if (s->stage == Session::Stage::Exchanging)
        s->deadline.start(m_idleTimeoutMs);
    // Only the start of a line is left before what comes now.
    s->input.remove(0, s->consumed);
    s->scanned -= s->consumed;
    s->consumed = 0;
    s->input += s->socket->read(Session::kReadPieceBytes);
    processLines(serial);
}

// One request at a time: nothing more is read while the last one is
// answered (its document built, the pushed document written, or more than
// a small part of its reply still to be sent), nor while the partner waits
// for the user or for its turn.
bool SyncServer::isReading(const Session &s) const
{
    if (s.applying || s.building || (s.socket && s.socket->bytesToWrite() > kReplyWindow))
        return false;
    switch (s.stage) {
    case Session::Stage::Unidentified:
    case Session::Stage::Pairing:
    case Session::Stage::Exchanging:
        return true;
    case Session::Stage::WaitingToAsk:
    case Session::Stage::Asking:
    case Session::Stage::WaitingForTurn:
        return false;
    }
    return false;
}

// The partner takes its reply: lines that waited for it go on.
void SyncServer::replyMoved(quint64 serial)
{
    Session *s = session(serial);
    if (!s || !s->socket)
        return;
    if (s->stage == Session::Stage::Exchanging && !s->applying && !s->building)
        s->deadline.start(m_idleTimeoutMs);
    if (s->socket->bytesToWrite() <= kReplyWindow
        && (s->input.size() > s->scanned || s->socket->bytesAvailable() > 0))
        readProtocolLines(serial);
}

// Only an approved partner's bytes wait: the others have nothing long to
// say while they wait for the user or their turn.
bool SyncServer::endIfTooMuchWaits(Session &s)
{
    if (s.stage == Session::Stage::Exchanging)
        return false;
    const qint64 waiting = s.input.size() - s.consumed + (s.socket ? s.socket->bytesAvailable() : 0);
    if (waiting <= Session::kUnapprovedBytes)
        return false;
    endSession(s.serial, "too much data while the partner's lines wait");
    return true;
}

void SyncServer::continueLater(Session &s)
{
    if (s.continuing)
        return;
    s.continuing = true;
    const quint64 serial = s.serial;
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            if (Session *s = session(serial)) {
                s->continuing = false;
                readProtocolLines(serial);
                endIfGone(serial);
            }
        },
        Qt::QueuedConnection);
}

// Lines are cut from the stream only at their line feed, so a command or
// document line the network splits is handled whole when its end arrives.
// Each byte is looked at once: the search for a line feed starts where the
// last one stopped, and a long line is passed on as it comes. A turn of the
// event loop handles lines for a few milliseconds at most; the rest go on
// in the next. True when every whole line in hand was handled and the
// connection is still read.
bool SyncServer::processLines(quint64 serial)
{
    QElapsedTimer turn;
    turn.start();
    bool allHandled = false;
    for (int handled = 0;; ++handled) {
        Session *s = session(serial);
        if (!s || !isReading(*s))
            break;
        if (handled > 0 && turn.elapsed() >= kTurnMs) {
            continueLater(*s);
            break;
        }
        const qsizetype end = s->input.indexOf('\n', s->scanned);
        if (end < 0) {
            s->scanned = s->input.size();
            if (!holdPartialLine(*s))
                return false;
            allHandled = true;
            break;
        }
        QByteArrayView line(s->input.constData() + s->consumed, end - s->consumed);
        if (line.endsWith('\r'))
            line.chop(1);
        const bool continued = s->passedOn > 0;
        const qint64 length = s->passedOn + line.size();
        s->passedOn = 0;
        s->consumed = s->scanned = end + 1;
        if (length > lineCap(*s)) {
            endSession(serial, "a line is longer than allowed");
            return false;
        }
        handleLine(*s, line, continued, length);
    }
    Session *s = session(serial);
    if (!s)
        return false;
    // Lines still to handle stay where they are (moving them for each one
    // handled would cost the whole piece each time).
    if (s->consumed == s->input.size()) {
        s->input.truncate(0);
        s->scanned = s->consumed = 0;
    }
    if (!isReading(*s)) {
        endIfTooMuchWaits(*s);
        return false;
    }
    return allHandled;
}

// The start of a line whose end has not come yet. False when the
// connection was ended for it.
bool SyncServer::holdPartialLine(Session &s)
{
    const QByteArrayView pending(s.input.constData() + s.consumed, s.input.size() - s.consumed);
    if (s.passedOn + pending.size() > lineCap(s)) {
        endSession(s.serial, "a line is longer than allowed");
        return false;
    }
    if (s.passedOn == 0 && pending.startsWith(kGetSync)) {
        // Its id is read whole; no id is that long.
        if (pending.size() > Session::kUnapprovedBytes) {
            endSession(s.serial, "a line is longer than allowed");
            return false;
        }
        return true;
    }
    if (pending.size() <= kPassOnBytes)
        return true;
    const qsizetype passing = pending.size() - kKeptTail;
    if (s.receiving && !appendToDocument(s, pending.first(passing)))
        return false;
    s.consumed += passing;
    s.passedOn += passing;
    return true;
}

qint64 SyncServer::lineCap(const Session &s) const
{
    return s.stage == Session::Stage::Exchanging ? m_maxLineBytes : qMin(m_maxLineBytes, Session::kUnapprovedBytes);
}

void SyncServer::startDocument(Session &s)
{
    s.document.reset();
    s.documentBytes = 0;
}

// The received document goes to a private file as it comes, so that the
// window holds no copy of it and never grows a large block.
bool SyncServer::appendToDocument(Session &s, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    if (s.documentBytes + bytes.size() > m_maxLineBytes) {
        endSession(s.serial, "a document is longer than allowed");
        return false;
    }
    if (!s.document) {
        s.document.reset(SpoolFolder::newFile(QStringLiteral("TL_sync_XXXXXX")));
        if (!s.document->open()) {
            qCWarning(lcSync) << "A received document cannot be kept:" << s.document->errorString();
            endSession(s.serial, "the received document could not be kept");
            return false;
        }
    }
    if (s.document->write(bytes.data(), bytes.size()) != bytes.size()) {
        qCWarning(lcSync) << "A received document cannot be kept:" << s.document->errorString();
        endSession(s.serial, "the received document could not be kept");
        return false;
    }
    s.documentBytes += bytes.size();
    return true;
}
