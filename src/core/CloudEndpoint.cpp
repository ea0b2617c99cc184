#include "CloudEndpoint.h"

#include "Logging.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QSettings>

namespace {

const int kDefaultTransferTimeoutMs = 30000;
int transferTimeout = kDefaultTransferTimeoutMs;

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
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

bool CloudEndpoint::isAcceptable(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

QUrl CloudEndpoint::baseUrl()
{
    const QString stored = QSettings().value(settingsKey()).toString().trimmed();
    if (stored.isEmpty())
        return defaultBaseUrl();
    const QUrl url(stored, QUrl::StrictMode);
    if (isAcceptable(url))
        return url;
    qCWarning(lcCore) << "Cloud service address not used (https is required but for this machine):"
                      << url.scheme() << url.host();
    return defaultBaseUrl();
}

QString CloudEndpoint::hostName()
{
    return baseUrl().host();
}

QUrl CloudEndpoint::url(const QString &path, const QUrlQuery &query)
{
    QUrl url = baseUrl();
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
