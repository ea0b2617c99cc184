#pragma once

#include <QString>

// The cloud account as the sync client and the account page see it: the
// e-mail lives in the settings ("prefCloudEmail"), the access token only in
// the SecretStore (key "prefCloudToken"), never in the settings file. The
// token belongs to the service that issued it: its address is kept in the
// store beside it, and the token counts only while that service is the one
// in force, so that a changed address never receives it.
class CloudAccount
{
public:
    enum class State {
        LoggedOut,
        LoggedIn,
        // A token is stored, but it was issued by another service than the
        // one in force (or by an older version, for another service than
        // the default one): nothing may be sent until the user logs in.
        OtherService,
    };

    // The shortest values the account page, the sync client and the
    // service take.
    static constexpr int kShortestEmail = 6;
    static constexpr int kShortestPassword = 6;
    static constexpr int kShortestToken = 10;
    static constexpr int kShortestInstallationId = 10;

    static QString emailKey();
    static QString tokenKey();
    static QString tokenServiceKey();

    static QString email();
    static void setEmail(const QString &email);

    // A token left in the settings by an older version is moved to the
    // store first.
    static QString token();
    // The service the stored token was issued by (CloudEndpoint::serviceId).
    // A token stored by an older version, which kept no service, is taken
    // as the default service's while that is the one in force (and bound to
    // it then); otherwise it belongs to no service.
    static QString tokenService();
    // Stores the token with the service that issued it. False, with no
    // token left, when the store refuses either.
    static bool setToken(const QString &token, const QString &serviceId);
    static void clearToken();

    // A token the service can have issued: 10 characters or more, no
    // white space.
    static bool isValidToken(const QString &token);
    // The token of a login reply, from the text after its tag: the text up
    // to the first ">", trimmed. Empty when that is no valid token.
    static QString tokenFromReply(const QString &afterTag);
    // The one test of "logged in", for the account page and the sync client
    // alike: a valid stored token, an e-mail of 6 characters or more, and
    // the token's service in force.
    static State state();
    static State state(const QString &token, const QString &tokenService, const QString &email);
    static bool isLoggedIn() { return state() == State::LoggedIn; }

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
