#include "CloudRequest.h"

#include "CloudEndpoint.h"
#include "CloudReplyBody.h"
#include "FL1SyncController.h"
#include "Logging.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace CloudRequest {

QUrlQuery query(const Fields &items)
{
    QStringList parts;
    for (const auto &item : items)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(item.first) + '=' + item.second.toPercentEncoding());
    // QUrlQuery keeps "%2B" and "%26" as they are, so a server reads them
    // back as "+" and "&", not as a space or a separator.
    return QUrlQuery(parts.join(QLatin1Char('&')));
}

QByteArray formBody(const Fields &fields)
{
    QByteArray body;
    for (const auto &field : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(field.first) + '=' + field.second.toPercentEncoding();
    }
    return body;
}

QNetworkAccessManager *get(QObject *owner, const QString &path, const Fields &queryItems)
{
    auto *manager = new QNetworkAccessManager(owner);
    qCDebug(lcSync) << "cloud request GET" << path;
    CloudReplyBody::watch(manager->get(CloudEndpoint::request(path, query(queryItems))),
                          FL1SyncController::maxDocumentBytes());
    return manager;
}

QNetworkAccessManager *post(QObject *owner, const QString &path, const Fields &queryItems, const Fields &form)
{
    auto *manager = new QNetworkAccessManager(owner);
    QNetworkRequest request = CloudEndpoint::request(path, query(queryItems));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    qCDebug(lcSync) << "cloud request POST" << path;
    CloudReplyBody::watch(manager->post(request, formBody(form)), FL1SyncController::maxDocumentBytes());
    return manager;
}

Answer read(QNetworkReply *reply)
{
    Answer answer;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.status = status;
    const QString path = reply->url().path();
    CloudReplyBody *body = CloudReplyBody::of(reply);
    if (reply->url().isEmpty()) {
        answer.error = QStringLiteral("not sent: the cloud service address is refused");
    } else if (body && body->isTooLarge()) {
        answer.error = QStringLiteral("%1: the reply is larger than %2 bytes").arg(path).arg(body->maxBytes());
    } else if (reply->error() != QNetworkReply::NoError) {
        answer.error = QStringLiteral("%1: network error %2 (HTTP status %3)").arg(path).arg(reply->error()).arg(status);
    } else if (status < 200 || status > 299) {
        answer.error = QStringLiteral("%1: HTTP status %2").arg(path).arg(status);
    } else {
        answer.ok = true;
        answer.body = body ? body->take() : reply->readAll();
    }
    return answer;
}

Answer take(QNetworkReply *reply)
{
    const Answer answer = read(reply);
    CloudEndpoint::release(reply);
    return answer;
}

} // namespace CloudRequest
