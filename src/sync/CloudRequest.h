#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

// One request to the cloud service and the reading of its answer. Query
// and form values are percent-encoded (a "+" in base64 stays a "+"); only
// the path of a request is ever logged, never its query, body or token.
namespace CloudRequest {

using Fields = QList<QPair<QString, QByteArray>>;

// Values as UTF-8, each percent-encoded.
QUrlQuery query(const Fields &items);
// "name=value&…" in the given order, values percent-encoded.
QByteArray formBody(const Fields &fields);

// Sends through a fresh access manager owned by `owner`; the caller
// connects the manager's finished signal. A reply over the size cap of
// documents ("syncMaxDocumentBytes") is aborted while it arrives.
QNetworkAccessManager *get(QObject *owner, const QString &path, const Fields &queryItems);
QNetworkAccessManager *post(QObject *owner, const QString &path, const Fields &queryItems, const Fields &form);

struct Answer
{
    bool ok = false;   // no network error and a 2xx status
    int status = 0;    // the HTTP status; 0 when no answer came at all
    QByteArray body;   // the whole body, when ok
    QString error;     // why not, for the log (no address, no query)
};
// Reads a finished reply whole; one given up over the cap has failed.
Answer read(QNetworkReply *reply);
// Reads a finished reply and lets go of it and of its access manager.
Answer take(QNetworkReply *reply);

} // namespace CloudRequest
