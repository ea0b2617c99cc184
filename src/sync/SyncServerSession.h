#pragma once

#include "FL1SyncController.h"
#include "SyncServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>

// What one partner connection knows; made new at each accept, so nothing
// of an earlier exchange leaks into the next.
struct SyncServer::Session
{
    // Before its approval a partner has nothing long to say: its commands
    // and its id fit in a few KiB, so nothing more is held for it.
    static constexpr qint64 kUnapprovedBytes = 4096;
    // The most read from a connection in one turn of the event loop, and
    // the most its socket holds while it is not read.
    static constexpr qint64 kReadPieceBytes = 1024 * 1024;

    enum class Stage {
        Unidentified,   // has not named an approved id nor asked for a code
        Pairing,        // was given a code; its id comes next
        WaitingToAsk,   // named a new id while the user is asked about another
        Asking,         // the user is asked about its id
        WaitingForTurn, // approved, while another partner exchanges
        Exchanging,     // approved and served
    };

    quint64 serial = 0;
    QPointer<QTcpSocket> socket;
    Stage stage = Stage::Unidentified;
    QString peerAddress; // where the connection came from, for the user
    QString partnerId;   // the approved id it named
    QString awaiting;    // the new id the user is, or is to be, asked about

    QByteArray input;       // bytes read but not yet handled
    qsizetype consumed = 0; // handled bytes at the front of input
    qsizetype scanned = 0;  // input before this holds no line feed
    qint64 passedOn = 0;    // bytes of the current line already passed on
    bool continuing = false;  // the handling of its lines goes on in the next turn
    bool partnerGone = false; // ends once the lines that came with the close are handled

    bool receiving = false; // document lines are being collected
    // The document being received, lines joined without their ends, kept
    // in a private file as it comes, and the one the engine applies.
    std::unique_ptr<QTemporaryFile> document;
    qint64 documentBytes = 0;
    std::unique_ptr<QTemporaryFile> applied;
    bool applying = false;
    QByteArray afterApply; // the reply that waits for it
    bool building = false; // the change document or attachment it asked for is being built

    QDateTime syncStartedAt; // of the document sent in this exchange
    QStringList attachments; // desktop attachments still to send
    std::unique_ptr<FL1SyncController> engine;
    QTimer deadline; // the stage's: naming itself, pairing, silence
    QTimer limit;    // the whole connection's
};
