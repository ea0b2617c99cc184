#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkReply;
class QTemporaryFile;

// Takes a cloud reply's body in while it arrives and gives up on a reply
// that announces or brings more than the cap: the reply is aborted at once,
// so no more than about the cap is ever held for it, however much the
// other side sends. A sync document goes straight into a private temporary
// file as it arrives, so that the replies of a run are not held in memory
// together; short answers are kept in memory.
class CloudReplyBody : public QObject
{
    Q_OBJECT
public:
    enum class Keep { InMemory, InFile };

    // Watches the reply as its child.
    static void watch(QNetworkReply *reply, qint64 maxBytes, Keep keep = Keep::InMemory);
    // The watcher of a reply; null when it has none.
    static CloudReplyBody *of(const QNetworkReply *reply);

    Keep keep() const { return m_keep; }
    bool isTooLarge() const { return m_tooLarge; }
    // The file could not be written (a full disk): the reply was given up.
    bool isNotKept() const { return !m_fileError.isEmpty(); }
    QString fileError() const { return m_fileError; }
    qint64 maxBytes() const { return m_maxBytes; }
    // In memory: the body taken in, with whatever the reply still holds.
    QByteArray take();
    // In a file: the whole body, written out, in a private temporary file
    // (mode 0600) that now belongs to `owner` and goes with it; null when
    // it could not be written.
    QTemporaryFile *takeFile(QObject *owner);

private:
    CloudReplyBody(QNetworkReply *reply, qint64 maxBytes, Keep keep);
    void checkAnnouncedLength();
    void takeArrived();
    bool append(const QByteArray &bytes);
    void giveUp();

    QNetworkReply *m_reply;
    qint64 m_maxBytes;
    Keep m_keep;
    qint64 m_received = 0;
    QByteArray m_body;
    QTemporaryFile *m_file = nullptr;
    QString m_fileError;
    bool m_tooLarge = false;
};
