#pragma once

#include <QCoreApplication>
#include <QString>

class QNetworkReply;

// Why a finished cloud request brought no usable answer, told alike by the
// sync run, the Cloud Sync page and the update check: the service could not
// be reached (and why), it did not answer in time, it pointed elsewhere
// (the request is not sent there), it answered with an HTTP error or with
// a status that is no answer (304), its answer was more than the cap, or
// it could not be stored here. None for a 2xx answer.
class CloudEndpointFailure
{
    Q_DECLARE_TR_FUNCTIONS(CloudEndpointFailure)
public:
    enum Kind { None, NotSent, Unreachable, TimedOut, Redirected, HttpError, TooLarge, NotKept, UnexpectedStatus };

    static CloudEndpointFailure of(const QNetworkReply *reply);

    Kind kind() const { return m_kind; }
    bool isFailure() const { return m_kind != None; }
    int status() const { return m_status; }
    // Redirected: the address the answer pointed to, without user name,
    // query or fragment; empty when it named none.
    QString location() const { return m_location; }
    // Redirected: to another path of the same service (scheme, host and
    // port), not to another service.
    bool isWithinService() const { return m_withinService; }
    // One sentence for the user, ending with a full stop.
    QString text() const;
    // For the log: the kind, the path and the status, never an address.
    QString logText() const;

private:
    Kind m_kind = None;
    int m_status = 0;
    QString m_path;
    QString m_location;
    bool m_withinService = false;
    QString m_reason; // Unreachable: why; NotKept: the file's error
    int m_waitedMs = 0; // TimedOut
    QString m_deadlineKey; // TimedOut by the overall deadline, not by silence: its setting
    qint64 m_cap = 0;        // TooLarge
};
