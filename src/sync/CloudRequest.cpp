/*
 * Builds the GET and POST requests to the cloud service and turns a finished reply into an Answer.
 * get and post make a manager per request and return it, so that the caller can connect to its
 * finished signal. On the way, watch attaches a CloudReplyBody whose mode follows from Expect, and
 * read later goes by that mode to fill either the answer's file or its body.
 */
#include "CloudRequest.h"

#include "CloudReplyBody.h"
#include "FL1SyncController.h"
#include "Logging.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QUrl>

namespace CloudRequest {

namespace {

void watch(QNetworkReply *reply, Expect expect, CloudEndpoint::Deadline deadline)
{
    // Documents are spooled to a file up to the engine's own size limit; other answers stay in
    // memory under a cap of their own.
    if (expect == Expect::Document)
        CloudReplyBody::watch(reply, FL1SyncController::maxDocumentBytes(), CloudReplyBody::Keep::InFile);
    else
        CloudReplyBody::watch(reply, CloudEndpoint::kLargestAnswer);
    CloudEndpoint::startDeadline(reply, deadline);
}

} // namespace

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
        // Every field adds at least its "=", so the body is empty only before the first one.
        // Fields a = "1+1" and b = "x&y" give "a=1%2B1&b=x%26y".
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(field.first) + '=' + field.second.toPercentEncoding();
    }
    return body;
}

QNetworkAccessManager *get(QObject *owner, const QString &path, const Fields &queryItems, Expect expect,
                           CloudEndpoint::Deadline deadline)
{
    auto *manager = new QNetworkAccessManager(owner);
    qCDebug(lcSync) << "cloud request GET" << path;
    watch(manager->get(CloudEndpoint::request(path, query(queryItems))), expect, deadline);
    return manager;
}

QNetworkAccessManager *post(QObject *owner, const QString &path, const Fields &queryItems, const Fields &form,
                            Expect expect, CloudEndpoint::Deadline deadline)
{
    auto *manager = new QNetworkAccessManager(owner);
    QNetworkRequest request = CloudEndpoint::request(path, query(queryItems));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    qCDebug(lcSync) << "cloud request POST" << path;
    watch(manager->post(request, formBody(form)), expect, deadline);
    return manager;
}

Answer read(QNetworkReply *reply, QObject *fileOwner)
{
    Answer answer;
    // Stays 0 when no HTTP response came, as for an unreachable host.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.failure = CloudEndpointFailure::of(reply);
    if (answer.failure.isFailure())
        return answer;
    CloudReplyBody *body = CloudReplyBody::of(reply);
    if (body && body->keep() == CloudReplyBody::Keep::InFile) {
        // Without a fileOwner the file goes to the manager's parent, which is the owner given to
        // get or post, so it does not depend on the reply's lifetime.
        answer.file = body->takeFile(fileOwner ? fileOwner : reply->manager()->parent());
        // A file that could not be written is a failure of its own.
        if (!answer.file) {
            answer.failure = CloudEndpointFailure::of(reply);
            return answer;
        }
    } else {
        answer.body = body ? body->take() : reply->readAll();
    }
    answer.ok = true;
    return answer;
}

Answer take(QNetworkReply *reply, QObject *fileOwner)
{
    const Answer answer = read(reply, fileOwner);
    // Only after read, which still needs the reply and the body watcher that is its child. Callers
    // of read itself keep charge of the reply.
    CloudEndpoint::release(reply);
    return answer;
}

} // namespace CloudRequest
