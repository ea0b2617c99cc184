#pragma once

#include "CloudServiceDouble.h"

#include <QByteArray>
#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

class BWCloudSyncController;

// What the cloud sync tests share: a logged-in account pointed at the
// double, the double's answers for a run that goes through, cloud
// documents, and a record of what a controller reported.
namespace CloudSyncRun {

extern const QString kToken;
extern const QString kDevice;
extern const QString kEmail;

extern const QString kConfirmPath;
extern const QString kTablePath;
extern const QString kPostPath;
extern const QString kPushPath;
extern const QString kPullPath;

// The account settings and token, issued by the double; call after the
// database is opened (which empties the settings).
void logIn(const CloudServiceDouble &cloud, const QString &email = kEmail, const QString &token = kToken);
// Token confirmed, every table answered with `tableDocument` (an empty
// cloud document by default), the post accepted, attachments accepted;
// for a service whose address has a path, under that path.
void answerRun(CloudServiceDouble &cloud, const QByteArray &tableDocument = QByteArray(),
               const QString &basePath = QString());

// A Version "1.1" document around the given sections.
QByteArray document(const QByteArray &sections = QByteArray());
// The section that lists the cloud's attachment uids.
QByteArray attachmentList(const QStringList &uids);
// One record of a table in an INSERT_UPDATE section; values are
// base64-encoded here.
QByteArray insertUpdate(const QString &table, const QList<QPair<QString, QString>> &values);
// A document of `count` new items "<prefix>0", "<prefix>1", ... named
// "<prefix> 0", ... with a note of `noteBytes`: large enough to be caught
// while it is written.
QByteArray itemsDocument(const QString &prefix, int count, int noteBytes = 200);

// A form field of a request as the bytes that were sent.
QByteArray formValue(const CloudServiceDouble::Request &request, const QString &name);
// The form's field names in order.
QStringList formNames(const CloudServiceDouble::Request &request);

class Recorder
{
public:
    explicit Recorder(BWCloudSyncController *controller);

    // Waits until the run completed or failed (`runs` of them in all).
    bool waitForEnd(int runs = 1, int timeoutMs = 15000);
    QList<int> reports() const;
    QList<int> failures() const;
    int started() const { return int(m_started.count()); }
    int completed() const { return int(m_completed.count()); }

private:
    QSignalSpy m_started;
    QSignalSpy m_status;
    QSignalSpy m_failed;
    QSignalSpy m_completed;
};

// Two local items "i1" and "i2", logged in March and May 2024.
bool twoLoggedItems();
// Every sync record as "partner lastsync", by partner.
QStringList syncRecordLines();

// The reports of a run with nothing to exchange.
QList<int> normalReports();
QList<int> fullPushReports();

} // namespace CloudSyncRun
