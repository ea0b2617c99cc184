#include "CloudAccount.h"

#include "CloudEndpoint.h"
#include "SecretStore.h"

#include <QSettings>

namespace {
const int kShortestToken = 10;
}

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

bool CloudAccount::isLoggedIn()
{
    return token().size() >= kShortestToken;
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
