/*
 * Turns the stored service address into network requests and limits how long their replies may
 * take. The setting is read anew on each call: storedAddress() records its form, reasonRefused()
 * judges it, and baseUrl() gives the stored address, the default or an invalid URL, which url()
 * and request() pass on as an empty one. Once a request is sent, startDeadline() watches its reply
 * and marks it with a property before aborting it, and deadlinePassed() reads that mark back.
 * release() comes last, when the reply is finished.
 */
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
// Shared by the whole process; a change reaches only requests built after it.
int transferTimeout = kDefaultTransferTimeoutMs;
const char kDeadlinePassed[] = "tessalyDeadlinePassed";

// Looks nothing up: apart from "localhost", the host must be a literal IP address. Any other name
// leaves the QHostAddress null and is not loopback, even if it would resolve to 127.0.0.1.
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The setting as QSettings reads it. A line such as "…/a,b" comes back as
// a list, "@Variant(…)" as whatever it holds: only one text is an address.
struct StoredAddress
{
    bool present = false;
    bool isText = false;
    QString text; // trimmed
    int listSize = 0; // a list: how many texts
};

StoredAddress storedAddress()
{
    QSettings settings;
    StoredAddress stored;
    if (!settings.contains(CloudEndpoint::settingsKey()))
        return stored;
    stored.present = true;
    const QVariant value = settings.value(CloudEndpoint::settingsKey());
    // The type is tested before any conversion, because toString() would also turn numbers and
    // other types into text. A value that is neither text nor list leaves isText false and
    // listSize 0.
    if (value.typeId() == QMetaType::QString) {
        stored.isText = true;
        stored.text = value.toString().trimmed();
    } else if (value.typeId() == QMetaType::QStringList) {
        stored.listSize = int(value.toStringList().size());
    }
    return stored;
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
    // A text without a scheme, such as "cloud", parses as a valid relative URL; only the missing
    // host gives it away.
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

// Why the stored value is refused; empty when it is taken (or none is
// stored).
static QString reasonRefused(const StoredAddress &stored)
{
    // No stored value is no refusal: baseUrl() uses the default then. A stored but empty value is
    // refused further down.
    if (!stored.present)
        return QString();
    if (stored.listSize > 0)
        return CloudEndpoint::tr("it is read as a list of %1 texts, because it holds a comma outside double quotes; "
                                 "put the address in double quotes")
            .arg(stored.listSize);
    if (!stored.isText)
        return CloudEndpoint::tr("it is not stored as a text; write the address alone, without \"@Variant(\" or "
                                 "another type");
    if (stored.text.isEmpty())
        return CloudEndpoint::tr("it is empty; remove the line to use the default service");
    // Strict parsing refuses what QUrl would otherwise repair silently. baseUrl() parses in the
    // same mode, so the address tested is the address used.
    return reasonRefused(QUrl(stored.text, QUrl::StrictMode));
}

QString CloudEndpoint::refusal()
{
    const QString reason = reasonRefused(storedAddress());
    if (reason.isEmpty())
        return QString();
    return tr("The cloud service address in the setting \"%1\" is refused: %2. Nothing was sent.")
        .arg(settingsKey(), reason);
}

QUrl CloudEndpoint::baseUrl()
{
    const StoredAddress stored = storedAddress();
    if (!stored.present)
        return defaultBaseUrl();
    // Never the default instead: the user's token and e-mail would go to a
    // service the user did not choose.
    if (!reasonRefused(stored).isEmpty()) {
        // Parsed tolerantly, for the log line only. Just scheme and host are logged, since a
        // refused address may carry a password or a query.
        const QUrl url(stored.text);
        qCWarning(lcCore) << "Cloud service address refused; no cloud request is sent:" << url.scheme() << url.host();
        return QUrl();
    }
    return QUrl(stored.text, QUrl::StrictMode);
}

QString CloudEndpoint::hostName()
{
    const StoredAddress stored = storedAddress();
    if (!stored.present)
        return defaultBaseUrl().host();
    return QUrl(stored.text).host();
}

QString CloudEndpoint::serviceId(const QUrl &base)
{
    // Covers an invalid base too, so a refused address has an empty id.
    if (!isAcceptable(base))
        return QString();
    const QString scheme = base.scheme().toLower();
    QString path = base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // port() returns its argument when the address names no port: https alone gives 443, the same
    // id as an explicit 443. The path keeps its letter case, and "/api//" becomes "/api".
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
    // Without this return, setPath() would make a relative URL that is no longer empty, and
    // CloudEndpointFailure recognises an unsent request by its empty URL.
    if (!url.isValid())
        return QUrl();
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    // The base path has lost its trailing slashes and `path` brings its own: "/api/" and "/sync"
    // give "/api/sync", a bare "/" and "/sync" give "/sync".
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
    // Zero or less restores the 30 s default; passed on to Qt, zero would switch the time-out off.
    transferTimeout = msecs > 0 ? msecs : kDefaultTransferTimeoutMs;
}

QString CloudEndpoint::deadlineKey(Deadline kind)
{
    return kind == Deadline::Short ? QStringLiteral("cloudShortRequestDeadlineMs")
                                   : QStringLiteral("cloudDataRequestDeadlineMs");
}

int CloudEndpoint::defaultDeadlineMs(Deadline kind)
{
    return kind == Deadline::Short ? 45 * 1000 : 5 * 60 * 1000;
}

int CloudEndpoint::shortestDeadlineMs(Deadline)
{
    return 1000;
}

int CloudEndpoint::longestDeadlineMs(Deadline kind)
{
    // The larger limit is 86,400,000 ms, which fits an int. deadlineMs() narrows its checked value
    // to int and relies on that.
    return kind == Deadline::Short ? 60 * 60 * 1000 : 24 * 60 * 60 * 1000;
}

int CloudEndpoint::deadlineMs(Deadline kind)
{
    QSettings settings;
    const QString key = deadlineKey(kind);
    if (!settings.contains(key))
        return defaultDeadlineMs(kind);
    const QVariant value = settings.value(key);
    // Read as a whole number without wrapping: toInt() takes 4294967297 for
    // 1 and reports success.
    bool ok = false;
    qlonglong ms = 0;
    // Text is what an INI file yields; the integer types cover values stored as numbers. Any other
    // type, such as a double, leaves ok false and ends at the default.
    switch (value.typeId()) {
    case QMetaType::QString:
        ms = value.toString().trimmed().toLongLong(&ok);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        ms = value.toLongLong(&ok);
        break;
    default:
        break;
    }
    // Out of range means the default, not the nearest limit: "500" for the short deadline gives
    // 45000, not 1000.
    if (ok && ms >= shortestDeadlineMs(kind) && ms <= longestDeadlineMs(kind))
        return int(ms);
    qCWarning(lcCore).noquote() << QStringLiteral("The setting \"%1\" is not a whole number of milliseconds from %2 "
                                                  "to %3; the default, %4, is used.")
                                       .arg(key)
                                       .arg(shortestDeadlineMs(kind))
                                       .arg(longestDeadlineMs(kind))
                                       .arg(defaultDeadlineMs(kind));
    return defaultDeadlineMs(kind);
}

void CloudEndpoint::startDeadline(QNetworkReply *reply, Deadline kind)
{
    const int ms = deadlineMs(kind);
    // A child of the reply, so it goes when the reply is deleted.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    // A coarse timer may fire a twentieth early.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, kind] {
        if (reply->isFinished())
            return;
        qCInfo(lcCore) << "Cloud request given up at its deadline:" << reply->url().path();
        // Must be set before abort(), which emits finished() before it returns: a handler of that
        // signal may already ask deadlinePassed().
        reply->setProperty(kDeadlinePassed, int(kind));
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(ms);
}

bool CloudEndpoint::deadlinePassed(const QNetworkReply *reply, Deadline *kind)
{
    const QVariant passed = reply->property(kDeadlinePassed);
    // Validity tells whether the mark was set; the number alone would not, as Deadline::Short is
    // 0. `kind` stays untouched when no deadline passed.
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
    // Both deletions wait for the event loop, so this may be called from a handler of the reply's
    // own finished(), and the reply can still be asked for its manager on the next line.
    reply->deleteLater();
    reply->manager()->deleteLater();
}
