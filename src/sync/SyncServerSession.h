#pragma once

#include "FL1SyncController.h"
#include "SyncServer.h"

#include <QPointer>
#include <QTcpSocket>

// What one partner connection knows; made new at each accept, so nothing
// of an earlier exchange leaks into the next.
struct SyncServer::Session
{
    quint64 serial = 0;
    QPointer<QTcpSocket> socket;
    QByteArray input;    // bytes read but not yet handled
    qsizetype consumed = 0; // handled bytes at the front of input
    QByteArray received; // the partner's document lines, without line ends
    bool receiving = false;
    QString peerAddress; // where the connection came from, for the user
    QString partnerId;
    bool approved = false;  // an approved "+GET SYNC" came in this connection
    bool codeShown = false; // the partner asked for a confirmation code
    QString awaiting;       // the id waiting for the user's answer
    bool applying = false;  // a pushed document is being applied
    QByteArray afterApply;  // the reply that waits for it
    QDateTime syncStartedAt; // of the document sent in this exchange
    QStringList attachments; // desktop attachments still to send
    std::unique_ptr<FL1SyncController> engine;
};
