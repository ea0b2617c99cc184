/*
 * Runs update checks against a service double at a fixed moment and verifies their outcome. Call
 * reset() before building a Run: it empties the settings and pins the clock, while Run then sets
 * the served reply and its own transfer timeout. Afterwards the mismatch functions compare the
 * message box and the stored keys with what was expected, returning an empty string on agreement.
 */
#include "UpdateCheckFixture.h"

#include "BWHelper.h"
#include "BWMessageBox.h"
#include "Clock.h"
#include "CloudEndpoint.h"
#include "TestEnvironment.h"
#include "UpdateCheckReply.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>

// Half an hour before midnight UTC, so the local date can differ from the UTC date. At UTC+1 it is
// already 00:30 on 11 March, and code that stored the UTC date would be caught there.
QDateTime UpdateCheckFixture::pinnedMoment()
{
    return QDateTime(QDate(2024, 3, 10), QTime(23, 30), Qt::UTC);
}

QDate UpdateCheckFixture::localToday()
{
    return pinnedMoment().toLocalTime().date();
}

QString UpdateCheckFixture::localNowText()
{
    return BWHelper::textDateInSystemLanguage(pinnedMoment());
}

void UpdateCheckFixture::reset()
{
    QSettings settings;
    settings.clear();
    settings.sync();
    Clock::pin(pinnedMoment());
    CloudEndpoint::setTransferTimeoutMs(0);
}

void UpdateCheckFixture::serve(CloudServiceDouble &cloud, const CloudServiceDouble::Reply &reply)
{
    cloud.useAsCloudService();
    cloud.setReply(UpdateCheckReply::path(), reply);
}

bool UpdateCheckFixture::waitForAnswer(QNetworkAccessManager *manager, int timeoutMs)
{
    if (!manager)
        return false;
    // Only answers arriving after the spy exists are counted, so start waiting before the event
    // loop runs again.
    QSignalSpy finished(manager, &QNetworkAccessManager::finished);
    return finished.wait(timeoutMs);
}

QString UpdateCheckFixture::storedLastCheck()
{
    return QSettings(QSettings().fileName(), QSettings::IniFormat).value(QStringLiteral("lastUpdateCheck")).toString();
}

// A missing key gives an invalid date, which the callers use to tell that no check was recorded.
QDate UpdateCheckFixture::storedLastCheckDate()
{
    return QSettings(QSettings().fileName(), QSettings::IniFormat)
        .value(QStringLiteral("lastUpdateCheckDate"))
        .toDate();
}

QString UpdateCheckFixture::productPage()
{
    return QStringLiteral("https://www.brindleworks.com/tessaly/download");
}

UpdateCheckFixture::Run::Run(const CloudServiceDouble::Reply &reply, MessageBoxWatch::Answer answer)
    : boxes({ answer })
{
    serve(cloud, reply);
    CloudEndpoint::setTransferTimeoutMs(TestEnvironment::scaledMs(400));
    boxes.setOnShown([this](BWMessageBox *box) {
        // Sampled while the box is being shown, this tells whether the date was stored before the
        // user answered. A date left from an earlier run would make it true as well, hence the
        // need for empty settings.
        recordedBeforeBox = storedLastCheckDate().isValid();
        const bool newer = box->text() == QLatin1String("Newer release available");
        TestEnvironment::grab(box, newer ? QStringLiteral("update-check-newer") : QStringLiteral("update-check-latest"));
    });
}

// The title is compared with the main text of the box, not its window title. It also selects the
// expected form: any title other than the newer-release one expects a lone Close button and
// ignores the release argument.
QString UpdateCheckFixture::boxMismatch(const MessageBoxWatch::Seen &box, const QString &title,
                                         const QString &release)
{
    QString informative;
    QStringList buttons;
    if (title == QLatin1String("Newer release available")) {
        informative = QStringLiteral("You are using release 1.0.0. The current release available is ") + release
            + QStringLiteral(".<br><br>Click 'Download' to download the current release using your web browser. "
                             "For more information on changes introduced with the new release, click 'Info'.");
        buttons = QStringList({ "Close", "Info", "Download" });
    } else {
        informative =
            QStringLiteral("You are already using the latest release of Tessaly. There is no update available.");
        buttons = QStringList({ "Close" });
    }
    // Joining the captions makes their order count: "Close|Info|Download" differs from
    // "Close|Download|Info".
    const QStringList seen = { box.windowTitle, box.text, box.informativeText, box.buttons.join(QLatin1Char('|')) };
    const QStringList expected = { QStringLiteral("Tessaly Update Check"), title, informative,
                                   buttons.join(QLatin1Char('|')) };
    for (int i = 0; i < seen.size(); ++i) {
        if (seen.at(i) != expected.at(i))
            return QStringLiteral("box shows \"%1\", expected \"%2\"").arg(seen.at(i), expected.at(i));
    }
    return QString();
}

QString UpdateCheckFixture::keysMismatch(bool recorded)
{
    const QString when = storedLastCheck();
    const QDate date = storedLastCheckDate();
    // Both keys must agree with the expectation. With recorded false, a stored text without a date
    // is still a mismatch; with recorded true, both must equal the pinned moment in local form.
    const bool ok = recorded ? when == localNowText() && date == localToday() : when.isEmpty() && !date.isValid();
    return ok ? QString() : QStringLiteral("stored \"%1\" and %2").arg(when, date.toString(Qt::ISODate));
}
