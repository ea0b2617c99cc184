#pragma once

#include "CloudEndpointFailure.h"

#include <QString>

class QByteArray;
class QNetworkAccessManager;
class QNetworkReply;
class QObject;
class QNetworkRequest;

// The cloud service's answer to "which release is current?", shared by the
// scheduled check and the Update page. A reply counts only when it names a
// release of three numeric parts; anything else (no network, an error page,
// a cut-off or garbled body) carries no information.
class UpdateCheckReply
{
public:
    static QString path();
    // GET <cloud>/cloud/check/latestversion.php?PLATFORM=WINDOWS
    static QNetworkRequest request();
    // Sends the request through a new access manager owned by `owner`;
    // connect to its finished() to hear the answer. The request follows no
    // redirect, has the short deadline, and its answer is given up past
    // CloudEndpoint::kLargestAnswer while it arrives.
    static QNetworkAccessManager *send(QObject *owner);
    // Reads a finished reply and lets go of it and of its access manager.
    static UpdateCheckReply take(QNetworkReply *reply);

    // A failed transfer (network or HTTP error, time-out, redirection, an
    // answer over the cap) gives an empty reply that tells why.
    static UpdateCheckReply read(QNetworkReply *reply);
    // The body is read as Latin-1 up to its first zero byte.
    static UpdateCheckReply parse(const QByteArray &body);

    bool hasReleaseVersion() const { return !m_release.isEmpty(); }
    QString releaseVersion() const { return m_release; }
    // Read but never offered.
    QString betaVersion() const { return m_beta; }

    // Why the request failed; None when an answer came.
    const CloudEndpointFailure &failure() const { return m_failure; }

    bool offersNewerRelease(const QString &runningVersion) const;
    // Both "major.minor.patch"; compared part by part as numbers.
    static bool isNewerVersion(const QString &candidate, const QString &running);

private:
    CloudEndpointFailure m_failure;
    QString m_release;
    QString m_beta;
};
