#pragma once

#include "CloudEndpoint.h"
#include "CloudEndpointFailure.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;
class QTemporaryFile;

// One request to the cloud service and the reading of its answer. Query
// and form values are percent-encoded (a "+" in base64 stays a "+"); only
// the path of a request is ever logged, never its query, body or token.
// No request follows a redirect, and each has an overall deadline.
namespace CloudRequest {

using Fields = QList<QPair<QString, QByteArray>>;

// Values as UTF-8, each percent-encoded.
QUrlQuery query(const Fields &items);
// "name=value&…" in the given order, values percent-encoded.
QByteArray formBody(const Fields &fields);

// What comes back: a short tag answer, held in memory and given up past
// CloudEndpoint::kLargestAnswer, or a sync document, given up past the
// document cap ("syncMaxDocumentBytes") and written into a private
// temporary file as it arrives.
enum class Expect { Answer, Document };

// Sends through a fresh access manager owned by `owner`; the caller
// connects the manager's finished signal.
QNetworkAccessManager *get(QObject *owner, const QString &path, const Fields &queryItems, Expect expect,
                           CloudEndpoint::Deadline deadline);
QNetworkAccessManager *post(QObject *owner, const QString &path, const Fields &queryItems, const Fields &form,
                            Expect expect, CloudEndpoint::Deadline deadline);

struct Answer
{
    bool ok = false;   // a 2xx answer that was taken in whole
    int status = 0;    // the HTTP status; 0 when no answer came at all
    QByteArray body;   // Expect::Answer: the whole body, when ok
    QTemporaryFile *file = nullptr; // Expect::Document: the body, when ok; belongs to the owner given to take
    CloudEndpointFailure failure; // why not
};
// Reads a finished reply whole; a document's file goes to `fileOwner`
// (by default the owner the request was sent for).
Answer read(QNetworkReply *reply, QObject *fileOwner = nullptr);
// Reads a finished reply and lets go of it and of its access manager.
Answer take(QNetworkReply *reply, QObject *fileOwner = nullptr);

} // namespace CloudRequest
