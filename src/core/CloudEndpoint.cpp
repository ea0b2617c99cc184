#include "CloudEndpoint.h"

#include "Logging.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

namespace {

const int kDefaultTransferTimeoutMs = 30000;
int transferTimeout = kDefaultTransferTimeoutMs;
const int kDefaultShortDeadlineMs = 45 * 1000;
const int kDefaultDataDeadlineMs = 5 * 60 * 1000;
const char kDeadlinePassed[] = "tessalyDeadlinePassed";

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString storedAddress()
{
    return QSettings().value(CloudEndpoint::settingsKey()).toString().trimmed();
}

} // namespace

QString CloudEndpoint::settingsKey()
{
    return QStringLiteral("cloudServiceUrl");
}

QUrl CloudEndpoint::defaultBaseUrl()
{
    return QUrl(QStringLiteral("https://cloud.brindleworks.com"));
}

// Why an address is not taken; empty when it is.
static QString reasonRefused(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return CloudEndpoint::tr("it is not a complete web address");
    if (!url.userInfo().isEmpty())
        return CloudEndpoint::tr("it carries a user name or a password");
    if (url.hasQuery() || url.hasFragment())
        return CloudEndpoint::tr("it carries a query or a fragment");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return QString();
    if (scheme == QLatin1String("http")) {
        if (isLoopbackHost(url.host()))
            return QString();
        return CloudEndpoint::tr("plain http is taken only for this computer (localhost, 127.0.0.1 or ::1), "
                                 "not for %1; use https")
            .arg(url.host());
    }
    return CloudEndpoint::tr("only https addresses are taken");
}

bool CloudEndpoint::isAcceptable(const QUrl &url)
{
    return reasonRefused(url).isEmpty();
}

QString CloudEndpoint::refusal()
{
    const QString stored = storedAddress();
    if (stored.isEmpty())
        return QString();
    const QString reason = reasonRefused(QUrl(stored, QUrl::StrictMode));
    if (reason.isEmpty())
        return QString();
    return tr("The cloud service address in the setting \"%1\" is refused: %2. Nothing was sent.")
        .arg(settingsKey(), reason);
}

QUrl CloudEndpoint::baseUrl()
{
    const QString stored = storedAddress();
    if (stored.isEmpty())
        return defaultBaseUrl();
    const QUrl url(stored, QUrl::StrictMode);
    if (isAcceptable(url))
        return url;
    // Never the default instead: the user's token and e-mail would go to a
    // service the user did not choose.
    qCWarning(lcCore) << "Cloud service address refused; no cloud request is sent:" << url.scheme() << url.host();
    return QUrl();
}

QString CloudEndpoint::hostName()
{
    const QString stored = storedAddress();
    return stored.isEmpty() ? defaultBaseUrl().host() : QUrl(stored).host();
}

QString CloudEndpoint::serviceId(const QUrl &base)
{
    if (!isAcceptable(base))
        return QString();
    const QString scheme = base.scheme().toLower();
    QString path = base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const int port = base.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QLatin1String("://") + base.host().toLower() + QLatin1Char(':') + QString::number(port) + path;
}

QString CloudEndpoint::serviceInForce()
{
    return serviceId(baseUrl());
}

bool CloudEndpoint::isDefaultService(const QString &id)
{
    return !id.isEmpty() && id == serviceId(defaultBaseUrl());
}

QUrl CloudEndpoint::url(const QString &path, const QUrlQuery &query)
{
    QUrl url = baseUrl();
    if (!url.isValid())
        return QUrl();
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

QNetworkRequest CloudEndpoint::request(const QString &path, const QUrlQuery &query)
{
    QNetworkRequest request(url(path, query));
    request.setTransferTimeout(transferTimeout);
    // Qt 6 follows redirects by default: the password, the token and the
    // database would go wherever the service pointed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

int CloudEndpoint::transferTimeoutMs()
{
    return transferTimeout;
}

void CloudEndpoint::setTransferTimeoutMs(int msecs)
{
    transferTimeout = msecs > 0 ? msecs : kDefaultTransferTimeoutMs;
}

QString CloudEndpoint::deadlineKey(Deadline kind)
{
    return kind == Deadline::Short ? QStringLiteral("cloudShortRequestDeadlineMs")
                                   : QStringLiteral("cloudDataRequestDeadlineMs");
}

int CloudEndpoint::deadlineMs(Deadline kind)
{
    const int fallback = kind == Deadline::Short ? kDefaultShortDeadlineMs : kDefaultDataDeadlineMs;
    bool ok = false;
    const int ms = QSettings().value(deadlineKey(kind)).toInt(&ok);
    return ok && ms > 0 ? ms : fallback;
}

void CloudEndpoint::startDeadline(QNetworkReply *reply, Deadline kind)
{
    const int ms = deadlineMs(kind);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    // A coarse timer may fire a twentieth early.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, kind] {
        if (reply->isFinished())
            return;
        qCInfo(lcCore) << "Cloud request given up at its deadline:" << reply->url().path();
        reply->setProperty(kDeadlinePassed, int(kind));
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(ms);
}

bool CloudEndpoint::deadlinePassed(const QNetworkReply *reply, Deadline *kind)
{
    const QVariant passed = reply->property(kDeadlinePassed);
    if (!passed.isValid())
        return false;
    if (kind)
        *kind = Deadline(passed.toInt());
    return true;
}

QString CloudEndpoint::answerText(const QByteArray &body)
{
    const qsizetype zero = body.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? body : body.left(zero));
}

void CloudEndpoint::release(QNetworkReply *reply)
{
    reply->deleteLater();
    reply->manager()->deleteLater();
}
