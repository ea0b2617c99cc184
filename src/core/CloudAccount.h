#pragma once

#include <QString>

// The cloud account as the sync client and the account page see it: the
// e-mail lives in the settings ("prefCloudEmail"), the access token only in
// the SecretStore (key "prefCloudToken"), never in the settings file.
class CloudAccount
{
public:
    static QString emailKey();
    static QString tokenKey();

    static QString email();
    static void setEmail(const QString &email);

    // A token left in the settings by an older version is moved to the
    // store first.
    static QString token();
    static bool setToken(const QString &token);
    static void clearToken();
    // Logged in means a token of more than 9 characters.
    static bool isLoggedIn();

    // The installation id ("UUID"), the device the cloud knows us by.
    static QString installationId();

    // The cloud's sync partner key: the service's host name and the e-mail,
    // both in capitals, joined by ":".
    static QString partnerKey(const QString &email);
    static QString partnerKey();
};
