/*
 * Asks the cloud service for the current release and turns the reply into a small value object.
 * send() starts the request, take() reads the finished reply through read() and then releases it,
 * and read() hands a successful body to parse(). A failed transfer carries its reason, while an
 * answer without a usable release carries neither reason nor version, and both offer nothing
 * newer.
 */
#include "UpdateCheckReply.h"

#include "CloudEndpoint.h"
#include "CloudReplyBody.h"
#include "Logging.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

const QLatin1String kReleaseTag("<release=");
const QLatin1String kBetaTag("<beta=");

QStringList versionParts(const QString &version)
{
    // Empty parts are kept so that they count: "1..2" has three parts, and an empty text has one.
    return version.split(QLatin1Char('.'), Qt::KeepEmptyParts);
}

bool isReleaseVersion(const QString &version)
{
    // At most nine digits a part keeps each number well inside the range of the later conversion.
    static const QRegularExpression shape(QStringLiteral("^\\d{1,9}\\.\\d{1,9}\\.\\d{1,9}$"));
    return shape.match(version).hasMatch();
}

} // namespace

QString UpdateCheckReply::path()
{
    return QStringLiteral("/cloud/check/latestversion.php");
}

QNetworkRequest UpdateCheckReply::request()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("PLATFORM"), QStringLiteral("WINDOWS"));
    return CloudEndpoint::request(path(), query);
}

QNetworkAccessManager *UpdateCheckReply::send(QObject *owner)
{
    auto *manager = new QNetworkAccessManager(owner);
    QNetworkReply *reply = manager->get(request());
    // The size cap and the deadline are attached right after the request starts, before control
    // returns to the event loop that delivers data.
    CloudReplyBody::watch(reply, CloudEndpoint::kLargestAnswer);
    CloudEndpoint::startDeadline(reply, CloudEndpoint::Deadline::Short);
    return manager;
}

UpdateCheckReply UpdateCheckReply::take(QNetworkReply *reply)
{
    // The reply has to be read before it is released; the returned value no longer depends on it.
    const UpdateCheckReply answer = read(reply);
    CloudEndpoint::release(reply);
    return answer;
}

UpdateCheckReply UpdateCheckReply::read(QNetworkReply *reply)
{
    const CloudEndpointFailure failure = CloudEndpointFailure::of(reply);
    if (failure.isFailure()) {
        qCDebug(lcCore).noquote() << "Update check failed:" << failure.logText();
        UpdateCheckReply failed;
        failed.m_failure = failure;
        return failed;
    }
    CloudReplyBody *body = CloudReplyBody::of(reply);
    // A watched reply has its bytes collected in the CloudReplyBody; one that was not sent through
    // send() may have none and is read directly.
    return parse(body ? body->take() : reply->readAll());
}

UpdateCheckReply UpdateCheckReply::parse(const QByteArray &body)
{
    UpdateCheckReply result;
    const QString text = CloudEndpoint::answerText(body);
    if (text.size() < CloudEndpoint::kShortestAnswer)
        return result;

    // A tag counts where it starts the text or follows a ">" directly.
    static const QRegularExpression separator(QStringLiteral("<*>"));
    QString release;
    // The pattern matches a ">" with any "<" directly before it, so "<release=1.2.3><beta=1.3.0>"
    // gives "<release=1.2.3", "<beta=1.3.0" and an empty piece. If a tag occurs twice, the later
    // one counts.
    const QStringList pieces = text.split(separator);
    for (const QString &piece : pieces) {
        if (piece.startsWith(kReleaseTag))
            release = piece.mid(kReleaseTag.size()).trimmed();
        else if (piece.startsWith(kBetaTag))
            result.m_beta = piece.mid(kBetaTag.size()).trimmed();
    }
    // Only the release is checked for its shape; the beta text is kept as it came.
    if (isReleaseVersion(release))
        result.m_release = release;
    return result;
}

bool UpdateCheckReply::offersNewerRelease(const QString &runningVersion) const
{
    return isNewerVersion(m_release, runningVersion);
}

bool UpdateCheckReply::isNewerVersion(const QString &candidate, const QString &running)
{
    const QStringList offered = versionParts(candidate);
    const QStringList current = versionParts(running);
    // This also turns away the empty release of a failed or unusable reply, which splits into one
    // part.
    if (offered.size() != 3 || current.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        // A part that is no number counts as 0.
        const qlonglong a = offered.at(i).toLongLong();
        const qlonglong b = current.at(i).toLongLong();
        // The first part that differs decides: 2.10.0 is newer than 2.9.5 because 10 > 9, though
        // as text it would sort lower. Equal versions fall through to false.
        if (a != b)
            return a > b;
    }
    return false;
}
