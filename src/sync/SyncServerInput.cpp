#include "SyncServer.h"

#include "Logging.h"
#include "SpoolFolder.h"
#include "SyncServerSession.h"

namespace {
// A line longer than this is not kept whole: all but its last bytes go on
// to the received document (or are passed over outside one) as they come.
constexpr qsizetype kPassOnBytes = 64 * 1024;
// Kept back of such a line: the longest marker a line can end with.
constexpr qsizetype kKeptTail = 20;
const QByteArray kGetSync = QByteArrayLiteral("+GET SYNC");
} // namespace

void SyncServer::readProtocolLines(quint64 serial)
{
    Session *s = session(serial);
    if (!s || !s->socket)
        return;
    s->input += s->socket->readAll();
    if (!isReading(*s)) {
        endIfTooMuchWaits(*s);
        return;
    }
    // Only an exchange is kept open by what the partner sends; the other
    // stages have a time of their own.
    if (s->stage == Session::Stage::Exchanging)
        s->deadline.start(m_idleTimeoutMs);
    processLines(serial);
}

bool SyncServer::isReading(const Session &s) const
{
    switch (s.stage) {
    case Session::Stage::Unidentified:
    case Session::Stage::Pairing:
    case Session::Stage::Exchanging:
        return s.awaiting.isEmpty() && !s.applying;
    case Session::Stage::WaitingForPairing:
    case Session::Stage::WaitingForTurn:
        return false;
    }
    return false;
}

// Lines wait for the user's answer, for the pushed document or for their
// turn, but not without bound.
bool SyncServer::endIfTooMuchWaits(Session &s)
{
    if (s.input.size() - s.consumed <= lineCap(s))
        return false;
    endSession(s.serial, "too much data while the partner's lines wait");
    return true;
}

// Lines are cut from the stream only at their line feed, so a command or
// document line the network splits is handled whole when its end arrives.
// Each byte is looked at once: the search for a line feed starts where the
// last one stopped, and a long line is passed on as it comes.
void SyncServer::processLines(quint64 serial)
{
    for (;;) {
        Session *s = session(serial);
        if (!s || !isReading(*s))
            break;
        const qsizetype end = s->input.indexOf('\n', s->scanned);
        if (end < 0) {
            s->scanned = s->input.size();
            if (!holdPartialLine(*s))
                return;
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
            return;
        }
        handleLine(*s, line, continued, length);
    }
    Session *s = session(serial);
    if (!s)
        return;
    if (s->consumed > 0) {
        s->input.remove(0, s->consumed);
        s->scanned -= s->consumed;
        s->consumed = 0;
    }
    if (!isReading(*s))
        endIfTooMuchWaits(*s);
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
