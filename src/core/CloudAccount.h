#pragma once

#include <QString>

// The cloud account as the sync client and the account page see it: the
// e-mail lives in the settings ("prefCloudEmail"), the access token only in
// the SecretStore (key "prefCloudToken"), never in the settings file.
class CloudAccount
{
public:
    // The shortest values the account page, the sync client and the
    // service take.
    static constexpr int kShortestEmail = 6;
    static constexpr int kShortestPassword = 6;
    static constexpr int kShortestToken = 10;
    static constexpr int kShortestInstallationId = 10;

    static QString emailKey();
    static QString tokenKey();

    static QString email();
    static void setEmail(const QString &email);

    // A token left in the settings by an older version is moved to the
    // store first.
    static QString token();
    static bool setToken(const QString &token);
    static void clearToken();

    // A token the service can have issued: 10 characters or more, no
    // white space.
    static bool isValidToken(const QString &token);
    // The token of a login reply, from the text after its tag: the text up
    // to the first ">", trimmed. Empty when that is no valid token.
    static QString tokenFromReply(const QString &afterTag);
    // The one test of "logged in", for the account page and the sync client
    // alike: a valid stored token and an e-mail of 6 characters or more.
    static bool isLoggedIn();
    static bool isLoggedIn(const QString &token, const QString &email);

    // The installation id ("UUID"), the device the cloud knows us by.
    static QString installationId();

    // The cloud's sync partner key: the service's host name and the e-mail,
    // both in capitals, joined by ":".
    static QString partnerKey(const QString &email);
    static QString partnerKey();
    // Whether a text has the shape of such a key, whatever its host and
    // e-mail: a ":" followed by at least as many characters as the
    // shortest e-mail, one of them "@", and no small letters. The partner server refuses
    // such ids, so that no partner can stand in for the cloud.
    static bool hasPartnerKeyForm(const QString &key);
};
