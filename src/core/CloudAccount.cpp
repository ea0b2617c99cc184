#include "CloudAccount.h"

#include "CloudEndpoint.h"
#include "SecretStore.h"

#include "Logging.h"

#include <QSettings>

QString CloudAccount::emailKey()
{
    return QStringLiteral("prefCloudEmail");
}

QString CloudAccount::tokenKey()
{
    return QStringLiteral("prefCloudToken");
}

QString CloudAccount::tokenServiceKey()
{
    return QStringLiteral("prefCloudTokenService");
}

QString CloudAccount::email()
{
    return QSettings().value(emailKey()).toString();
}

void CloudAccount::setEmail(const QString &email)
{
    QSettings settings;
    settings.setValue(emailKey(), email);
    settings.sync();
}

QString CloudAccount::token()
{
    QSettings settings;
    SecretStore::migrateFromSettings(settings, tokenKey());
    return SecretStore::read(tokenKey());
}

QString CloudAccount::tokenService()
{
    const QString stored = SecretStore::read(tokenServiceKey());
    if (!stored.isEmpty() || token().isEmpty())
        return stored;
    // A token of an older version: it can only be taken for the default
    // service's; a token for any other service must not move with a
    // changed address, so the user logs in again there.
    const QString inForce = CloudEndpoint::serviceInForce();
    if (!CloudEndpoint::isDefaultService(inForce) || !SecretStore::write(tokenServiceKey(), inForce))
        return QString();
    qCInfo(lcCore) << "Cloud token of an older version bound to the default service";
    return inForce;
}

bool CloudAccount::setToken(const QString &token, const QString &serviceId)
{
    // The old pair goes first: a token must never stand with another
    // service's address.
    SecretStore::remove(tokenServiceKey());
    if (SecretStore::write(tokenKey(), token) && SecretStore::write(tokenServiceKey(), serviceId))
        return true;
    clearToken();
    return false;
}

void CloudAccount::clearToken()
{
    SecretStore::remove(tokenKey());
    SecretStore::remove(tokenServiceKey());
}

bool CloudAccount::isValidToken(const QString &token)
{
    if (token.size() < kShortestToken)
        return false;
    for (const QChar c : token) {
        if (c.isSpace())
            return false;
    }
    return true;
}

QString CloudAccount::tokenFromReply(const QString &afterTag)
{
    const qsizetype end = afterTag.indexOf(QLatin1Char('>'));
    const QString token = (end < 0 ? afterTag : afterTag.left(end)).trimmed();
    return isValidToken(token) ? token : QString();
}

CloudAccount::State CloudAccount::state()
{
    const QString stored = token();
    return state(stored, stored.isEmpty() ? QString() : tokenService(), email());
}

CloudAccount::State CloudAccount::state(const QString &token, const QString &tokenService, const QString &email)
{
    if (!isValidToken(token) || email.size() < kShortestEmail)
        return State::LoggedOut;
    if (tokenService.isEmpty() || tokenService != CloudEndpoint::serviceInForce())
        return State::OtherService;
    return State::LoggedIn;
}

QString CloudAccount::installationId()
{
    return QSettings().value(QStringLiteral("UUID")).toString();
}

QString CloudAccount::partnerKey(const QString &email)
{
    return CloudEndpoint::hostName().toUpper() + QLatin1Char(':') + email.toUpper();
}

QString CloudAccount::partnerKey()
{
    return partnerKey(email());
}

bool CloudAccount::hasPartnerKeyForm(const QString &key)
{
    // The host may be an IPv6 address: any ":" with an e-mail after it will
    // do. The "@" keeps ids such as a device's hardware address out.
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    return colon >= 0 && key.size() - colon - 1 >= kShortestEmail && key.indexOf(QLatin1Char('@'), colon) > colon
        && key == key.toUpper();
}
