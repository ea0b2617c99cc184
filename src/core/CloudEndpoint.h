#pragma once

#include <QCoreApplication>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

class QByteArray;
class QNetworkReply;
class QNetworkRequest;

// Where the cloud service lives. The base address comes from the settings
// key "cloudServiceUrl"; without that key the maker's https service is used.
// A stored address is used only when it is one text (not a list, which a
// comma outside quotes makes, nor a typed "@Variant(...)" value) and a
// plain https address, or plain http to this computer (the tests' double),
// so no request or token ever crosses a network unencrypted. Any other
// stored value, an empty one too, is refused: no cloud request goes
// anywhere (not to the default service either), and the callers tell the
// user why.
class CloudEndpoint
{
    Q_DECLARE_TR_FUNCTIONS(CloudEndpoint)
public:
    static QString settingsKey();
    static QUrl defaultBaseUrl();
    // The address requests go to: the stored one, or the default when none
    // is stored. Invalid when the stored address is refused.
    static QUrl baseUrl();
    // Why the stored address is refused, naming the setting, for the user;
    // empty when it is used.
    static QString refusal();
    static bool isAcceptable(const QUrl &url);
    // The host of the configured service, as the cloud's sync partner key
    // needs it (also when the address is refused, so the key stays put;
    // empty for a value that is not one text).
    static QString hostName();

    // A service address as one text, so that two spellings of one service
    // compare equal: scheme and host in small letters, the port (the
    // scheme's own when none is given) and the path without a trailing "/".
    // Empty for an address that is refused.
    static QString serviceId(const QUrl &base);
    // The id of the address in force; empty when it is refused.
    static QString serviceInForce();
    static bool isDefaultService(const QString &serviceId);

    // The base address with `path` (starting with "/") appended to its own
    // path, and the query; empty when the stored address is refused.
    static QUrl url(const QString &path, const QUrlQuery &query = QUrlQuery());
    // A request for that address with the transfer time-out set, which
    // follows no redirect: an answer that points elsewhere is a failure of
    // the request, and nothing is sent to the address it names. With a
    // refused address the request has no address at all, so that the access
    // manager fails it without sending anything.
    static QNetworkRequest request(const QString &path, const QUrlQuery &query = QUrlQuery());

    // A request that neither finishes nor fails is given up after this long.
    static int transferTimeoutMs();
    static void setTransferTimeoutMs(int msecs);

    // How long a request may take from sending to its last byte, whatever
    // trickles in meanwhile. Pulls, posts and attachments may take minutes;
    // the token check, the account requests and the update check far less.
    enum class Deadline { Short, Data };
    static QString deadlineKey(Deadline kind);
    // The setting when it is a whole number of milliseconds within the
    // range (Short: 1 s to 1 hour, Data: 1 s to 24 hours); else the default
    // (45 s, 5 minutes), with a log line.
    static int deadlineMs(Deadline kind);
    static int defaultDeadlineMs(Deadline kind);
    static int shortestDeadlineMs(Deadline kind);
    static int longestDeadlineMs(Deadline kind);
    // Arms the deadline on a reply just sent: when it passes, the reply is
    // aborted and counts as timed out (CloudEndpointFailure).
    static void startDeadline(QNetworkReply *reply, Deadline kind);
    // Whether a deadline ended the reply, and which.
    static bool deadlinePassed(const QNetworkReply *reply, Deadline *kind = nullptr);

    // A body as the service's tags are read from it: Latin-1 text up to its
    // first zero byte.
    static QString answerText(const QByteArray &body);
    // Shorter answer texts are what a failed request leaves behind.
    static constexpr int kShortestAnswer = 9;
    // The most a tag answer (token, login, reset, post, update check) may
    // bring; sync documents have a cap of their own.
    static constexpr qint64 kLargestAnswer = 64 * 1024;
    // Lets go of a finished reply and of the access manager that sent it
    // (every request has a manager of its own).
    static void release(QNetworkReply *reply);
};
