/*
 * Takes the body of a network reply in as it arrives, into memory or a temporary file, and aborts
 * the reply once the cap is passed or a write fails. watch() ties the object to the reply's
 * signals; readyRead drains the reply through takeArrived() and append(), and take() or takeFile()
 * drains the rest before handing the body over. m_tooLarge and m_fileError are end states: once
 * either is set, nothing more is read.
 */
#include "CloudReplyBody.h"

#include "Logging.h"
#include "SpoolFolder.h"

#include <QNetworkReply>
#include <QTemporaryFile>

#include <utility>

namespace {
// What the access manager may hold unread for us; the rest waits in the
// network until it is taken in.
constexpr qint64 kReadBufferBytes = 256 * 1024;
}

CloudReplyBody::CloudReplyBody(QNetworkReply *reply, qint64 maxBytes, Keep keep)
    : QObject(reply)
    , m_reply(reply)
    , m_maxBytes(maxBytes)
    , m_keep(keep)
{
    if (keep == Keep::InFile)
        m_file = SpoolFolder::newFile(QStringLiteral("TL_cloud_XXXXXX.xml"), this);
}

void CloudReplyBody::watch(QNetworkReply *reply, qint64 maxBytes, Keep keep)
{
    auto *body = new CloudReplyBody(reply, maxBytes, keep);
    reply->setReadBufferSize(kReadBufferBytes);
    connect(reply, &QNetworkReply::metaDataChanged, body, &CloudReplyBody::checkAnnouncedLength);
    connect(reply, &QIODevice::readyRead, body, &CloudReplyBody::takeArrived);
}

CloudReplyBody *CloudReplyBody::of(const QNetworkReply *reply)
{
    return reply->findChild<CloudReplyBody *>(QString(), Qt::FindDirectChildrenOnly);
}

QByteArray CloudReplyBody::take()
{
    takeArrived();
    QByteArray out;
    out.swap(m_body);
    return out;
}

QTemporaryFile *CloudReplyBody::takeFile(QObject *owner)
{
    // Draining comes first because it can itself set m_tooLarge or m_fileError, which the next
    // check then catches.
    takeArrived();
    if (!m_file || m_tooLarge || isNotKept())
        return nullptr;
    // An empty body still makes a file: every pulled table is one document.
    if (!m_file->isOpen() && !m_file->open()) {
        m_fileError = m_file->errorString();
        return nullptr;
    }
    if (!m_file->flush()) {
        m_fileError = m_file->errorString();
        return nullptr;
    }
    // m_file becomes null here, so a second call returns null.
    QTemporaryFile *file = std::exchange(m_file, nullptr);
    file->setParent(owner);
    return file;
}

void CloudReplyBody::checkAnnouncedLength()
{
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A length equal to the cap passes. A missing or understated length is caught by the byte
    // count in takeArrived().
    if (length.isValid() && length.toLongLong() > m_maxBytes)
        giveUp();
}

void CloudReplyBody::takeArrived()
{
    if (m_tooLarge || isNotKept())
        return;
    const QByteArray arrived = m_reply->readAll();
    if (arrived.isEmpty())
        return;
    m_received += arrived.size();
    // Counted before storing: with a cap of 100 and 60 bytes taken in, a chunk of 50 makes 110 and
    // is not appended.
    if (m_received > m_maxBytes) {
        giveUp();
        return;
    }
    if (!append(arrived)) {
        qCWarning(lcCore) << "cloud reply could not be kept:" << m_fileError << m_reply->url().path();
        m_reply->abort();
    }
}

bool CloudReplyBody::append(const QByteArray &bytes)
{
    if (!m_file) {
        m_body += bytes;
        return true;
    }
    if (!m_file->isOpen() && !m_file->open()) {
        m_fileError = m_file->errorString();
        return false;
    }
    // A write cut short by a full disk sets no error; the next one tells
    // why.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = m_file->write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            m_fileError = m_file->errorString();
            return false;
        }
        written += n;
    }
    return true;
}

void CloudReplyBody::giveUp()
{
    if (m_tooLarge)
        return;
    // Set before abort(), which emits finished(), so a handler of that signal already finds
    // isTooLarge() true.
    m_tooLarge = true;
    m_body = QByteArray();
    delete std::exchange(m_file, nullptr);
    qCWarning(lcCore) << "cloud reply larger than" << m_maxBytes << "bytes given up:" << m_reply->url().path();
    m_reply->abort();
}
