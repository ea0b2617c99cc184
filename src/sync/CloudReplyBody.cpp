/*
 * Collects a reply's body in memory under a byte cap. readyRead drains the reply into m_body,
 * while metaDataChanged can end it on the announced length alone; both lead to giveUp, after which
 * take returns an empty array.
 */
#include "CloudReplyBody.h"

#include "Logging.h"

#include <QNetworkReply>

namespace {
// What the access manager may hold unread for us; the rest waits in the
// network until it is taken in.
constexpr qint64 kReadBufferBytes = 256 * 1024;
}

CloudReplyBody::CloudReplyBody(QNetworkReply *reply, qint64 maxBytes)
    : QObject(reply)
    , m_reply(reply)
    , m_maxBytes(maxBytes)
{
}

void CloudReplyBody::watch(QNetworkReply *reply, qint64 maxBytes)
{
    auto *body = new CloudReplyBody(reply, maxBytes);
    // With the buffer bounded, the transfer only goes on as takeArrived empties it.
    reply->setReadBufferSize(kReadBufferBytes);
    connect(reply, &QNetworkReply::metaDataChanged, body, &CloudReplyBody::checkAnnouncedLength);
    connect(reply, &QIODevice::readyRead, body, &CloudReplyBody::takeArrived);
}

CloudReplyBody *CloudReplyBody::of(QNetworkReply *reply)
{
    return reply->findChild<CloudReplyBody *>(QString(), Qt::FindDirectChildrenOnly);
}

QByteArray CloudReplyBody::take()
{
    if (!m_tooLarge)
        m_body += m_reply->readAll();
    QByteArray out;
    out.swap(m_body);
    return out;
}

void CloudReplyBody::checkAnnouncedLength()
{
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A length equal to the cap passes. A reply without the header passes too and is measured in
    // takeArrived instead.
    if (length.isValid() && length.toLongLong() > m_maxBytes)
        giveUp();
}

void CloudReplyBody::takeArrived()
{
    if (m_tooLarge)
        return;
    m_body += m_reply->readAll();
    if (m_body.size() > m_maxBytes)
        giveUp();
}

void CloudReplyBody::giveUp()
{
    if (m_tooLarge)
        return;
    // Set before abort(), which emits finished while it runs, so that handlers already see the
    // reply as too large.
    m_tooLarge = true;
    m_body = QByteArray();
    qCWarning(lcSync) << "cloud reply larger than" << m_maxBytes << "bytes given up:" << m_reply->url().path();
    m_reply->abort();
}
