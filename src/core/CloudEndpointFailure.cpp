/*
 * Sorts a finished reply into one kind of failure, or none, and words it for the user and for the
 * log. of() copies what it needs from the reply, its CloudReplyBody and CloudEndpoint, so text()
 * and logText() work without the reply; only the refusal text is fetched later. The order of the
 * tests in of() decides the result, because one reply can match several of them.
 */
#include "CloudEndpointFailure.h"

#include "CloudEndpoint.h"
#include "CloudReplyBody.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// Qt's own error texts name the whole address, query and token included.
QString unreachableReason(const QNetworkReply *reply)
{
    // Errors with the same meaning for the user share one text; the rest show Qt's error number,
    // which can be looked up.
    switch (reply->error()) {
    case QNetworkReply::HostNotFoundError:
        return CloudEndpointFailure::tr("the host %1 was not found").arg(reply->url().host());
    case QNetworkReply::ConnectionRefusedError:
        return CloudEndpointFailure::tr("the connection was refused");
    case QNetworkReply::RemoteHostClosedError:
        return CloudEndpointFailure::tr("the service closed the connection without an answer");
    case QNetworkReply::SslHandshakeFailedError:
        return CloudEndpointFailure::tr("no secure connection could be made (the certificate was not accepted)");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return CloudEndpointFailure::tr("the network is not available");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return CloudEndpointFailure::tr("the network proxy did not pass the request on");
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return CloudEndpointFailure::tr("its answer was not understood");
    default:
        return CloudEndpointFailure::tr("network error %1").arg(int(reply->error()));
    }
}

// At most three significant digits, without trailing zeros: 45000 gives "45", 1500 gives "1.5".
QString seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 3);
}

QString shownAddress(const QUrl &url)
{
    // User name, password, query and fragment are cut off, as they may carry secrets.
    QString text = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    // A service may name an address of any length.
    const int longest = 200;
    // An address of 250 characters becomes its first 200 and an ellipsis.
    if (text.size() > longest)
        text = text.left(longest) + QChar(0x2026);
    return text;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // Fills in the scheme's usual port, so that https without a port and https with port 443 count
    // as one origin.
    const auto port = [](const QUrl &url) {
        return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

} // namespace

CloudEndpointFailure CloudEndpointFailure::of(const QNetworkReply *reply)
{
    CloudEndpointFailure f;
    // The path alone goes into the log text; the query may hold the token.
    f.m_path = reply->url().path();
    // 0 when no HTTP status arrived, as the attribute is then an invalid variant.
    f.m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const CloudReplyBody *body = CloudReplyBody::of(reply);
    // CloudEndpoint::request() leaves the URL empty when the stored address is refused.
    if (reply->url().isEmpty()) {
        f.m_kind = NotSent;
    } else if (body && body->isTooLarge()) {
        f.m_kind = TooLarge;
        f.m_cap = body->maxBytes();
    } else if (body && body->isNotKept()) {
        f.m_kind = NotKept;
        f.m_reason = body->fileError();
    } else if (CloudEndpoint::Deadline deadline = CloudEndpoint::Deadline::Short;
               CloudEndpoint::deadlinePassed(reply, &deadline)) {
        // Asked before the status and the error: a reply cut off midway may already have status
        // 200, and its abort leaves the same OperationCanceledError as the transfer time-out. The
        // key is what makes text() name the setting.
        f.m_kind = TimedOut;
        f.m_deadlineKey = CloudEndpoint::deadlineKey(deadline);
        f.m_waitedMs = CloudEndpoint::deadlineMs(deadline);
    } else if (f.m_status == 304 || (f.m_status != 0 && f.m_status < 200)) {
        // "Not modified" answers a conditional request, which none of ours is.
        f.m_kind = UnexpectedStatus;
    } else if (f.m_status >= 300 && f.m_status < 400) {
        // 304 was taken by the branch before, so it is not reported as a redirection.
        f.m_kind = Redirected;
        QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        // Falls back to the raw header when Qt supplies no target. If that is empty too,
        // m_location stays empty and text() says that no address was named.
        if (target.isEmpty())
            target = QUrl::fromEncoded(reply->rawHeader("Location"));
        if (!target.isEmpty()) {
            // The target may be relative: "/login" is resolved against the address of the request,
            // which keeps scheme, host and port and so counts as within the service.
            const QUrl resolved = reply->url().resolved(target);
            f.m_location = shownAddress(resolved);
            f.m_withinService = sameOrigin(resolved, reply->url());
        }
    } else if (f.m_status >= 400) {
        // Tested before reply->error(), because Qt sets an error for such a status as well: a 404
        // would otherwise be reported as an unreachable service.
        f.m_kind = HttpError;
    } else if (reply->error() == QNetworkReply::OperationCanceledError
               || reply->error() == QNetworkReply::TimeoutError) {
        // Aborted by the transfer time-out: nothing came for that long.
        f.m_kind = TimedOut;
        // m_deadlineKey stays empty here, so text() speaks of the fixed limit and names no
        // setting.
        f.m_waitedMs = CloudEndpoint::transferTimeoutMs();
    } else if (reply->error() != QNetworkReply::NoError) {
        // Also reached with a status such as 200, when the connection broke while the body was
        // still coming.
        f.m_kind = Unreachable;
        f.m_reason = unreachableReason(reply);
    } else if (f.m_status == 0) {
        f.m_kind = Unreachable;
        f.m_reason = tr("no answer came");
    }
    // A status from 200 to 299 without an error matches no branch and leaves m_kind as it was
    // initialised.
    return f;
}

QString CloudEndpointFailure::text() const
{
    switch (m_kind) {
    case None:
        return QString();
    case NotSent: {
        // Read from the settings now, not when the request failed. If the address has been
        // corrected since, the refusal is empty and the general sentence stands in.
        const QString refused = CloudEndpoint::refusal();
        return refused.isEmpty() ? tr("The cloud service address in the settings is refused. Nothing was sent.")
                                 : refused;
    }
    case Unreachable:
        return tr("Could not reach the cloud service: %1.").arg(m_reason);
    case TimedOut:
        if (!m_deadlineKey.isEmpty())
            return tr("The cloud service did not answer in time: the request was given up after %1 s (setting "
                      "\"%2\").")
                .arg(seconds(m_waitedMs), m_deadlineKey);
        return tr("The cloud service stopped answering: nothing came for %1 s, the longest this program waits "
                  "in silence (a fixed limit).")
            .arg(seconds(m_waitedMs));
    case Redirected:
        if (m_location.isEmpty())
            return tr("The cloud service answered with a redirection (HTTP status %1) that names no address.")
                .arg(m_status);
        // Another path on the same scheme, host and port. The user is not told to enter such an
        // address, unlike one elsewhere, for which the last text names the setting.
        if (m_withinService)
            return tr("The cloud service answered with a redirection to another of its own addresses, %1 (HTTP "
                      "status %2), instead of an answer. Redirections are not followed; nothing was sent there.")
                .arg(m_location)
                .arg(m_status);
        return tr("The cloud service sent the request on to another address, %1 (HTTP status %2). Nothing was sent "
                  "there; if you trust that address, enter it in the setting \"%3\" and log in to it.")
            .arg(m_location)
            .arg(m_status)
            .arg(CloudEndpoint::settingsKey());
    case HttpError:
        return tr("The cloud service answered with an error (HTTP status %1).").arg(m_status);
    case UnexpectedStatus:
        if (m_status == 304)
            return tr("The cloud service answered with HTTP status 304 (not modified) instead of an answer.");
        return tr("The cloud service answered with HTTP status %1 instead of an answer.").arg(m_status);
    case TooLarge:
        return tr("The cloud service sent more than %1 bytes.").arg(m_cap);
    case NotKept:
        return tr("What the cloud service sent could not be stored on this computer (%1); the disk may be full.")
            .arg(m_reason);
    }
    // The switch has no default, so a compiler can warn when a new kind lacks its text; this
    // return covers a value outside the enum.
    return QString();
}

QString CloudEndpointFailure::logText() const
{
    // Indexed by m_kind, so the names must follow the order of the enum, and a new kind needs its
    // entry here or the lookup runs past the end.
    static const char *const kinds[] = { "none", "not sent", "unreachable", "timed out", "redirected",
                                         "HTTP error", "too large", "not kept", "unexpected status" };
    return QStringLiteral("%1: %2 (HTTP status %3)").arg(m_path, QLatin1String(kinds[m_kind])).arg(m_status);
}
