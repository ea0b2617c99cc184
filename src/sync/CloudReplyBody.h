#pragma once

#include <QByteArray>
#include <QObject>

class QNetworkReply;

// Takes a cloud reply's body in while it arrives and gives up on a reply
// that announces or brings more than the cap: the reply is aborted at once,
// so no more than about the cap is ever held for it, however much the
// other side sends.
class CloudReplyBody : public QObject
{
    Q_OBJECT
public:
    // Watches the reply as its child.
    static void watch(QNetworkReply *reply, qint64 maxBytes);
    // The watcher of a reply; null when it has none.
    static CloudReplyBody *of(QNetworkReply *reply);

    bool isTooLarge() const { return m_tooLarge; }
    qint64 maxBytes() const { return m_maxBytes; }
    // The body taken in, with whatever the reply still holds.
    QByteArray take();

private:
    CloudReplyBody(QNetworkReply *reply, qint64 maxBytes);
    void checkAnnouncedLength();
    void takeArrived();
    void giveUp();

    QNetworkReply *m_reply;
    qint64 m_maxBytes;
    QByteArray m_body;
    bool m_tooLarge = false;
};
