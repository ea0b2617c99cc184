#include "CloudAccount.h"

#include "CloudEndpoint.h"
#include "SecretStore.h"

#include <QSettings>

QString CloudAccount::emailKey()
{
    return QStringLiteral("prefCloudEmail");
}

QString CloudAccount::tokenKey()
{
    return QStringLiteral("prefCloudToken");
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

bool CloudAccount::setToken(const QString &token)
{
    return SecretStore::write(tokenKey(), token);
}

void CloudAccount::clearToken()
{
    SecretStore::remove(tokenKey());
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

bool CloudAccount::isLoggedIn()
{
    return isLoggedIn(token(), email());
}

bool CloudAccount::isLoggedIn(const QString &token, const QString &email)
{
    return isValidToken(token) && email.size() >= kShortestEmail;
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
