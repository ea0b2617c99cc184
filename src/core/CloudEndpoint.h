#pragma once

#include <QString>
#include <QUrl>
#include <QUrlQuery>

class QNetworkRequest;

// Where the cloud service lives. The base address comes from the settings
// key "cloudServiceUrl" and falls back to the maker's https service; plain
// http is taken only for a host on this machine (the tests' double), so no
// request or token ever crosses a network unencrypted.
class CloudEndpoint
{
public:
    static QString settingsKey();
    static QUrl defaultBaseUrl();
    // The stored address when it is acceptable, else the default.
    static QUrl baseUrl();
    static bool isAcceptable(const QUrl &url);
    // The service's host name, as the cloud's sync partner key needs it.
    static QString hostName();

    // The base address with `path` (starting with "/") appended to its own
    // path, and the query.
    static QUrl url(const QString &path, const QUrlQuery &query = QUrlQuery());
    // A request for that address with the transfer time-out set.
    static QNetworkRequest request(const QString &path, const QUrlQuery &query = QUrlQuery());

    // A request that neither finishes nor fails is given up after this long.
    static int transferTimeoutMs();
    static void setTransferTimeoutMs(int msecs);
};
