#pragma once

#include "CloudServiceDouble.h"
#include "MessageBoxWatch.h"
#include "UrlRecorder.h"

#include <QByteArray>
#include <QDate>
#include <QString>

class QNetworkAccessManager;

// What the update check tests share: the cloud double as the program's
// cloud service, a pinned clock, and the keys a check writes.
namespace UpdateCheckFixture {
// 23:30 UTC on 10 March 2024: already the 11th in Berlin, where the tests run.
QDateTime pinnedMoment();
QDate localToday();
QString localNowText();

// Clears the settings, pins the clock and resets the transfer time-out.
void reset();
// Answers the latest-version request with `reply` from now on.
void serve(CloudServiceDouble &cloud, const CloudServiceDouble::Reply &reply);

// Waits until the access manager has delivered its reply and the handler
// that it reached has returned.
bool waitForAnswer(QNetworkAccessManager *manager, int timeoutMs = 15000);

// The keys as flushed to disk: empty when not written.
QString storedLastCheck();
QDate storedLastCheckDate();

QString productPage();

// One check against the double: it serves `reply`, gives up a silent
// request after 400 ms, catches opened pages and answers one box.
struct Run
{
    Run(const CloudServiceDouble::Reply &reply, MessageBoxWatch::Answer answer);
    CloudServiceDouble cloud;
    UrlRecorder urls;
    MessageBoxWatch boxes;
    // Whether the keys were written when the box came up.
    bool recordedBeforeBox = false;
};

// Empty when `box` is the update check's box with that title, offering
// `release` when it is the newer one; else what differs.
QString boxMismatch(const MessageBoxWatch::Seen &box, const QString &title, const QString &release);
// Empty when both keys hold the pinned moment (or, with `recorded` false,
// are both absent); else what differs.
QString keysMismatch(bool recorded);
}
