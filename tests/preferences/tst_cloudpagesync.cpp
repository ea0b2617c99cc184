/*
 * Drives the cloud client and the Cloud Sync page of the Options dialog against service doubles on
 * this machine, and checks what a run reports, sends and leaves behind. A test prepares a double
 * with logIn and answerRun and then replaces the replies it is about. WiredDialog joins the page
 * to its controller, and a Recorder, attached before the first press, gathers the run's signals.
 * The outcome is read from the Recorder, the page's label, the double's list of requests and a
 * database dump compared with one taken before the run. Settings, stored secrets and the database
 * are shared state, so they are prepared before the dialog is made.
 */
#include "BWCloudSyncController.h"
#include "Clock.h"
#include "CloudAccount.h"
#include "CloudEndpoint.h"
#include "CloudPage.h"
#include "CloudPageFixture.h"
#include "CloudSyncRun.h"
#include "FL1SyncController.h"
#include "MessageBoxWatch.h"
#include "PreferencesTestSupport.h"
#include "RefusedAddressTrap.h"
#include "SecretStore.h"
#include "SpoolFolder.h"
#include "SyncFixture.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "WritePassHold.h"
#include "LogCapture.h"
#include "UpdatePage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include <optional>
#include <QTcpServer>
#include <QTimeZone>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

using namespace CloudPageFixture;
using namespace CloudSyncRun;
using Reply = CloudServiceDouble::Reply;
// Qt Test keeps the cells of a data row as meta types, so this is what lets failuresTellTheirCause
// carry a Reply in a column. The macro has to stand outside any namespace, hence its place above
// the anonymous one.
Q_DECLARE_METATYPE(CloudServiceDouble::Reply)

// Cloud runs as the program wires them (the cloud client behind the Cloud
// Sync page of the Options dialog) when the service points elsewhere, the
// address changes under the login, a reply never ends, the pulled data
// cannot be taken, or the service cannot be reached.
namespace {

// The redirect test counts the requests for this path on the first double and expects none.
const QString kElsewhere = CloudServiceDouble::redirectPath();
// Stands before the cause in the page's label. Most checks join it to a cause and use startsWith,
// which fixes the wording up to there and leaves the rest of the label free.
const QString kError = QStringLiteral("Cloud Sync Error: ");

// Two items logged in March and May 2024.
bool twoItems()
{
    using namespace SyncFixture;
    // The chain stops at the first row that cannot be written, and init then fails the test
    // through its QVERIFY. The two log times lie on either side of 1 April, the sync time that
    // aTokenGoesOnlyToTheServiceThatIssuedIt records, so that only the second item is newer than
    // that sync.
    return row(QStringLiteral("tlitems"), { { "uid", "i1" }, { "name", "First" }, { "priority", 1 } })
        && row(QStringLiteral("tlitems"), { { "uid", "i2" }, { "name", "Second" }, { "priority", 1 } })
        && logged(QStringLiteral("INSERT"), QStringLiteral("tlitems"), QStringLiteral("i1"), at(3, 1, 10))
        && logged(QStringLiteral("INSERT"), QStringLiteral("tlitems"), QStringLiteral("i2"), at(5, 1, 10));
}

QByteArray newItem()
{
    // The uid differs from i1 and i2 of twoItems, so counting the rows with uid cloud-item tells
    // whether a pull was applied: 1 after it, 0 before.
    return document(insertUpdate(QStringLiteral("tlitems"), { { "uid", "cloud-item" }, { "name", "From the cloud" } }));
}

// Every key of the settings with its value.
QStringList settingsNow()
{
    // Comparing two of these lists finds added, removed and changed keys alike. A value that has
    // no single text form, such as a list of several texts, comes out as the key with nothing
    // after the equals sign, so a change inside such a list would not show.
    QSettings settings;
    QStringList out;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        out << key + QLatin1Char('=') + settings.value(key).toString();
    return out;
}

// Files the cloud client spooled replies to, still in its folder or in
// the temporary folder.
QStringList spooledFiles()
{
    // Joins the matches of both folders, so a file left in either one keeps the list from being
    // empty. Callers poll it with QTRY_COMPARE, which leaves the client some time after the end of
    // the run to remove its files.
    return QDir(SpoolFolder::path()).entryList({ QStringLiteral("TL_cloud_*") }, QDir::Files)
        + QDir::temp().entryList({ QStringLiteral("TL_cloud_*") }, QDir::Files);
}

QString seconds(int ms)
{
    // Three significant digits without trailing zeros, to match the page's text: 1000 gives "1",
    // 1500 gives "1.5" and 400 gives "0.4". Dividing by 1000.0 rather than 1000 keeps the
    // fraction.
    return QString::number(ms / 1000.0, 'g', 3);
}

// While it lives, no file of this process grows past `bytes`: a write
// beyond fails as on a full disk (with "File too large" for its reason).
class FileSizeLimit
{
public:
    // The limit holds for the whole process, the database files and logs included, so an object of
    // this class should live only around the step that has to fail.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // m_set ends up true only if the old limit was read and the new one was put in force. The
        // destructor relies on that, as m_before holds nothing worth restoring when the first call
        // failed.
        m_set = getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        rlimit limit = m_before;
        // Only the soft limit is lowered. The hard limit stays as it was read, because an ordinary
        // process may raise its soft limit again up to the hard one but could not raise a lowered
        // hard limit.
        limit.rlim_cur = bytes;
        m_set = m_set && setrlimit(RLIMIT_FSIZE, &limit) == 0;
        // The signal would end the process; the write fails instead.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal's handler does. The other way round, a write
        // between the two steps could still pass the limit with the old handling in force, which
        // by default ends the process. The handler is put back even if the limit was never set,
        // since the constructor replaces it in either case.
        if (m_set)
            setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore the limit and the handler when it dies, while the first object still
    // counts on them.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    // To be checked before the step under test: without the limit the writes would succeed, and
    // the test would blame the client for a failure that never came.
    bool isSet() const { return m_set; }

private:
    rlimit m_before {};
    bool m_set = false;
    void (*m_handler)(int) = nullptr;
};

} // namespace

// Qt Test runs the private slots. One whose name ends in _data only supplies rows to the slot it
// is named after, and init and cleanup run around each row, so no row sees the database of the one
// before.
class TestCloudPageSync : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // These rows are global data: the tests run once for each of them, multiplied by their own
    // rows. init and logoutStopsTheRun read the column with QFETCH_GLOBAL.
    void initTestCase_data() { TestDatabase::addBackendData(); }

    void init()
    {
        // The database has to be open before twoItems can write to it. The pinned time is what a
        // completed sync records, so everyRunEndsByItsDeadline can expect the exact text
        // 2026-12-13 04:52:44 +0000.
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        Clock::pin(QDateTime(QDate(2026, 12, 13), QTime(4, 52, 44), QTimeZone::utc()));
        // The time-out is set through a static function and outlasts a test.
        // failuresTellTheirCause leaves 400 or 10000 ms (scaled) behind, which would otherwise
        // still be in force in the next row.
        CloudEndpoint::setTransferTimeoutMs(0);
        QVERIFY(twoItems());
    }

    // Qt Test calls this after a failed check too, where the rest of the test body is skipped, so
    // the pinned time cannot leak out of a failing row.
    void cleanup() { Clock::unpin(); }

    void noRequestFollowsARedirect_data()
    {
        // The rows mix the two statuses because a client that follows them acts differently: after
        // a 301 a POST is commonly repeated as a GET without its body, while a 307 asks for the
        // same method and body again. Neither may happen here.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("fullPush");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("target"); // http, https (another host) or same (this one)
        QTest::newRow("token, 307 to another http host") << kConfirmPath << false << 307 << "http";
        QTest::newRow("token, 301 to another https host") << kConfirmPath << false << 301 << "https";
        QTest::newRow("token, 307 to the same host") << kConfirmPath << false << 307 << "same";
        QTest::newRow("tables, 301 to another http host") << kTablePath << false << 301 << "http";
        QTest::newRow("tables, 307 to another https host") << kTablePath << false << 307 << "https";
        QTest::newRow("post, 301 to the same host") << kPostPath << false << 301 << "same";
        QTest::newRow("full push, 307 to another http host") << kPostPath << true << 307 << "http";
        QTest::newRow("full push, 301 to another https host") << kPostPath << true << 301 << "https";
        QTest::newRow("full push token, 307 to the same host") << kConfirmPath << true << 307 << "same";
    }
    // The redirected request is a failure that names where it pointed;
    // nothing reaches that address, nothing is applied or recorded.
    void noRequestFollowsARedirect()
    {
        QFETCH(QString, path);
        QFETCH(bool, fullPush);
        QFETCH(int, status);
        QFETCH(QString, target);
        CloudServiceDouble cloud;
        CloudServiceDouble other; // stands for another host
        logIn(cloud);
        answerRun(cloud, newItem());
        // Two forms of one target: location is what goes out in the reply, named is what the page
        // is expected to print for it.
        const QByteArray location = cloud.redirectLocation(target, other);
        const QString named = cloud.shownRedirect(target, other);
        // Only this path is redirected. The others keep the ordinary answers of answerRun, so the
        // run gets as far as the request the row is about.
        cloud.setReply(path, Reply::redirect(status, location));
        // Both snapshots are taken after the login and the replies are set up, whose own changes
        // must not count, and before the dialog exists, so that anything the wiring itself wrote
        // would be noticed.
        const QStringList before = SyncFixture::dump();
        const QStringList settingsBefore = settingsNow();

        WiredDialog wired;
        Recorder run(&wired.controller);
        if (fullPush)
            Q_EMIT wired.dialog.fullPushSyncWithCloudRequested();
        else
            wired.page()->syncNowButton()->click();
        QVERIFY(run.waitForEnd());

        // The whole list is compared, so a second failure reported for the same run would be
        // caught as well as a wrong code.
        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::Redirected) }));
        const QString shown = wired.page()->lastSyncLabel()->text();
        if (target == QLatin1String("same")) {
            // Not another service: nothing to enter in the setting.
            QVERIFY2(shown.startsWith(kError + QStringLiteral("The cloud service answered with a redirection to "
                                                              "another of its own addresses, ")
                                      + named + QStringLiteral(" (HTTP status ") + QString::number(status)),
                     qPrintable(shown));
            // The setting is named only when the target is another service. For a redirect within
            // the same one, a hint to change the address would send the user the wrong way.
            QVERIFY2(!shown.contains(QLatin1String("cloudServiceUrl")), qPrintable(shown));
        } else {
            QVERIFY2(shown.startsWith(kError + QStringLiteral("The cloud service sent the request on to another "
                                                              "address, ")
                                      + named + QStringLiteral(" (HTTP status ") + QString::number(status)),
                     qPrintable(shown));
            QVERIFY2(shown.contains(QLatin1String("\"cloudServiceUrl\"")), qPrintable(shown));
        }
        // The token check carries the token in a query item named TOKEN. A label that printed a
        // redirect target together with its query could put the token on the screen.
        QVERIFY2(!shown.contains(QLatin1String("TOKEN")), qPrintable(shown));
        // The run is over with nothing of it out: an answer is never taken
        // further to the address it names.
        QCOMPARE(CloudServiceDouble::repliesUnderWay(&wired.controller), 0);
        // Counts connections rather than requests, so even a connection opened and dropped with
        // nothing sent would fail the test.
        QCOMPARE(other.connectionCount(), 0);
        QCOMPARE(cloud.requestsTo(kElsewhere).size(), 0);
        // The eight tables are asked for together: some may be dropped unsent.
        if (path == kTablePath)
            QVERIFY(!cloud.requestsTo(path).isEmpty());
        else
            QCOMPARE(cloud.requestsTo(path).size(), 1);
        QCOMPARE(SyncFixture::dump(), before);
        QCOMPARE(settingsNow(), settingsBefore);
        QCOMPARE(CloudAccount::token(), kToken);
    }

    void aTokenGoesOnlyToTheServiceThatIssuedIt_data()
    {
        QTest::addColumn<QString>("address"); // "other": a second double on this machine
        QTest::addColumn<bool>("olderVersion"); // the token was stored with no service
        // This name starts with the whole name of the service and then goes on, so it belongs to a
        // different domain. A comparison of the beginnings would take the two for the same; only
        // the complete host tells them apart.
        QTest::newRow("a host name that begins like the service's")
            << "https://cloud.brindleworks.com.evil.example" << false;
        QTest::newRow("another service on this machine") << "other" << false;
        QTest::newRow("a token an older version kept, another service") << "other" << true;
    }
    // Nothing is sent anywhere (neither the token nor the database for the
    // new host's empty sync record); the page shows the login as not in
    // force. A login to the new service stores the new pair.
    void aTokenGoesOnlyToTheServiceThatIssuedIt()
    {
        QFETCH(QString, address);
        QFETCH(bool, olderVersion);
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        // The key is read while the first double is still in force. With the sync of 1 April on
        // record for it, the account is one that has already synchronised when the address
        // changes.
        const QString oldKey = CloudAccount::partnerKey();
        QVERIFY(SyncFixture::synced(oldKey, SyncFixture::at(4, 1, 10)));
        CloudServiceDouble other;
        answerRun(other, newItem());
        other.setReply(kLoginPath, Reply::ok("<token=new-service-token-1>"));
        RefusedAddressTrap trap; // catches what would leave this machine
        // Builds a token with no service beside it. clearToken comes first because writing the
        // token key alone would leave the service stored by logIn in place, and the row would then
        // repeat the one before it.
        if (olderVersion) {
            CloudAccount::clearToken();
            QVERIFY(SecretStore::write(CloudAccount::tokenKey(), kToken));
        }
        if (address == QLatin1String("other"))
            other.useAsCloudService();
        else
            trap.useAddress(address);
        // Read only after the address was changed, so it is the new address that the status label
        // and the failure text have to name.
        const QString inForce = CloudEndpoint::baseUrl().toString();
        const QStringList before = SyncFixture::dump();

        WiredDialog wired;
        CloudPage *page = wired.page();
        QCOMPARE(CloudAccount::state(), CloudAccount::State::OtherService);
        QCOMPARE(enabledAccountControls(*page), QStringList());
        QVERIFY2(page->accountStatusLabel()->text().contains(inForce), qPrintable(page->accountStatusLabel()->text()));
        Recorder run(&wired.controller);
        // Calls the handler directly: the page has its account controls switched off here, and
        // click() does nothing on a disabled button. This way the refusal by the controller is
        // tested too, not just the disabled button.
        wired.page()->syncNowPressed();
        Q_EMIT wired.dialog.fullPushSyncWithCloudRequested();
        // The watch has to exist before the call that opens the boxes. Two are expected, and the
        // second, checked below, is the one that tells of the failure.
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        page->cloudPullEverythingPressed();
        QVERIFY(boxes.waitForBoxes(2));

        // Two entries, for the sync and the full push. The third action, pulling everything, tells
        // its refusal in a message box and adds none. started() stays 0 because the refusal comes
        // before a run begins.
        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::OtherService),
                                              int(BWCloudSyncController::OtherService) }));
        QCOMPARE(run.started(), 0);
        const QString shown = page->lastSyncLabel()->text();
        QVERIFY2(shown.startsWith(kError + QStringLiteral("The cloud service address has changed since you logged in")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(inForce), qPrintable(shown));
        QCOMPARE(boxes.seen().at(1).text, QStringLiteral("Application Sync Reset Failed"));
        QCOMPARE(boxes.seen().at(1).informativeText, page->accountStatusLabel()->text());
        const QString arrived = trap.arrivals();
        QVERIFY2(arrived.isEmpty(), qPrintable(arrived));
        QVERIFY(cloud.requests().isEmpty());
        QVERIFY(other.requests().isEmpty());
        QCOMPARE(SyncFixture::dump(), before);
        // The remaining steps need a service that answers a login, which only the second double
        // does. The row with a foreign host name ends here.
        if (address != QLatin1String("other"))
            return;

        // A login to the service in force: the new pair is stored, and the
        // next run goes there with the new token.
        page->emailEdit()->setText(kEmail);
        page->passwordEdit()->setText(QStringLiteral("secret-2"));
        PreferencesTestSupport::pushButton(page, "Login")->click();
        QVERIFY(waitForReply(page->loginManager()));
        QCOMPARE(CloudAccount::token(), QStringLiteral("new-service-token-1"));
        QCOMPARE(CloudAccount::tokenService(), CloudEndpoint::serviceId(other.baseUrl()));
        QCOMPARE(enabledAccountControls(*page), allAccountControls());
        page->syncNowButton()->click();
        // The Recorder counts ends over its whole life, failed and completed ones together. Two
        // refusals came before, so this run is the third end, and the one after the switch back
        // below is the fourth.
        QVERIFY(run.waitForEnd(3));
        QCOMPARE(run.completed(), 1);
        QVERIFY(cloud.requests().isEmpty());
        QCOMPARE(other.requestsTo(kConfirmPath).first().query.queryItemValue(QStringLiteral("TOKEN")),
                 QStringLiteral("new-service-token-1"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid=?"), { QStringLiteral("cloud-item") }),
                 1);

        // And back: the new service's token does not go to the old one.
        cloud.useAsCloudService();
        // The button is still enabled from the login, as the click does lead to a refusal. The
        // address is therefore checked when a sync is asked for, not only when the page is built,
        // and the controls are off again afterwards.
        page->syncNowButton()->click();
        QVERIFY(run.waitForEnd(4));
        QCOMPARE(run.failures().last(), int(BWCloudSyncController::OtherService));
        QVERIFY(cloud.requests().isEmpty());
        QCOMPARE(enabledAccountControls(*page), QStringList());
    }

    void aStoredAddressIsReadAsWritten_data()
    {
        // Null and empty mean different things in the path column: QString() marks a refused line,
        // while "" marks an accepted address that has no path. The test tells them apart with
        // isNull, so an isEmpty there would count the plain address as refused.
        QTest::addColumn<QString>("line");   // as written after "cloudServiceUrl="; %PORT% is the double's
        QTest::addColumn<QString>("path");   // the service's path when the address is taken; null: refused
        QTest::addColumn<QString>("reason"); // why, when refused
        const QString address = QStringLiteral("http://127.0.0.1:%PORT%");
        QTest::newRow("the address alone") << address << "" << QString();
        // QSettings splits an unquoted value at its commas and returns a list, so /a,b becomes 2
        // texts and /a,b,c,d becomes 4. Quotes around the value keep the comma inside a single
        // text, which is why the quoted row is accepted with the path /a,b.
        QTest::newRow("a comma") << address + "/a,b" << QString() << "it is read as a list of 2 texts";
        QTest::newRow("several commas") << address + "/a,b,c,d" << QString() << "it is read as a list of 4 texts";
        QTest::newRow("a comma in quotes") << "\"" + address + "/a,b\"" << "/a,b" << QString();
        QTest::newRow("the address in quotes") << "\"" + address + "\"" << "" << QString();
        QTest::newRow("an address as @Variant") << "@Variant" << QString() << "it is not stored as a text";
        QTest::newRow("@Invalid()") << "@Invalid()" << QString() << "it is not stored as a text";
        QTest::newRow("an empty value") << "" << QString() << "it is empty; remove the line";
        QTest::newRow("spaces") << "   " << QString() << "it is empty; remove the line";
    }
    // The line as a user writes it into the settings file, read the way
    // QSettings reads it: a value that is not one text is refused, never
    // taken for the default service. A login an older version kept is bound
    // to no service, a sync, a login and the update check go to the
    // service named or nowhere, and nothing reaches the default service.
    void aStoredAddressIsReadAsWritten()
    {
        QFETCH(QString, line);
        QFETCH(QString, path);
        QFETCH(QString, reason);
        const bool taken = !path.isNull();
        CloudServiceDouble cloud;
        logIn(cloud);
        // The run's replies, the login and the update check are all set up below the row's path. A
        // client that dropped the path from the address would ask for something the double was not
        // given here.
        answerRun(cloud, newItem(), path);
        cloud.setReply(path + kLoginPath, Reply::ok("<token=token-of-" + path.toUtf8() + "-0123>"));
        cloud.setReply(path + QStringLiteral("/cloud/check/latestversion.php"), Reply::ok("<release=0.0.1>"));
        CloudAccount::clearToken();
        QVERIFY(SecretStore::write(CloudAccount::tokenKey(), kToken)); // kept by an older version
        RefusedAddressTrap trap; // the default service, and anywhere else, arrive there
        // The port is known only once the double is listening, so the row holds a placeholder. The
        // @Variant row likewise holds just a marker, which is replaced by the form the double's
        // QUrl takes in a settings file.
        QString raw = QString(line).replace(QLatin1String("%PORT%"), QString::number(cloud.port()));
        if (raw == QLatin1String("@Variant"))
            raw = PreferencesTestSupport::settingsFileForm(cloud.baseUrl());
        // The line is written as raw text because QSettings::setValue would add the quotes and
        // escapes itself, and the malformed forms could never be produced. It comes before the
        // dialog, so the page and the controller meet this value from the start.
        PreferencesTestSupport::writeSettingsLine(CloudEndpoint::settingsKey(), raw);
        QUrl intended = cloud.baseUrl();
        intended.setPath(path);
        // A refused address gives an empty service id. Falling back to the id of the default
        // service would let the token stored above be sent there.
        QCOMPARE(CloudEndpoint::serviceInForce(), taken ? CloudEndpoint::serviceId(intended) : QString());
        const QStringList before = SyncFixture::dump();

        WiredDialog wired;
        CloudPage *page = wired.page();
        Recorder run(&wired.controller);
        wired.page()->syncNowPressed();
        QVERIFY(run.waitForEnd());
        // The older login belongs to the default service only.
        QCOMPARE(run.failures(), QList<int>({ taken ? int(BWCloudSyncController::OtherService)
                                                    : int(BWCloudSyncController::ServiceAddressRefused) }));
        // The refused sync must not bind the token to the service now in force as a side effect;
        // otherwise the next press would send it there.
        QCOMPARE(SecretStore::read(CloudAccount::tokenServiceKey()), QString());
        const QString shown = page->lastSyncLabel()->text();
        if (!taken) {
            QVERIFY2(shown.startsWith(kError + QStringLiteral("The cloud service address in the setting "
                                                              "\"cloudServiceUrl\" is refused: ")
                                      + reason),
                     qPrintable(shown));
            QVERIFY2(page->accountStatusLabel()->text().contains(reason),
                     qPrintable(page->accountStatusLabel()->text()));
        }

        page->emailEdit()->setText(kEmail);
        page->passwordEdit()->setText(QStringLiteral("secret-1"));
        PreferencesTestSupport::pushButton(page, "Login")->click();
        // An accepted address leads to a real login, and a second run then completes with the new
        // token. A refused one is told on the page at once, so there is no reply to wait for and
        // no service gets stored.
        if (taken) {
            QVERIFY(waitForReply(page->loginManager()));
            QCOMPARE(CloudAccount::tokenService(), CloudEndpoint::serviceId(intended));
            page->syncNowButton()->click();
            QVERIFY(run.waitForEnd(2));
            QCOMPARE(run.completed(), 1);
            QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid=?"),
                                         { QStringLiteral("cloud-item") }),
                     1);
        } else {
            QVERIFY2(page->accountStatusLabel()->text().contains(reason),
                     qPrintable(page->accountStatusLabel()->text()));
            QCOMPARE(CloudAccount::tokenService(), QString());
            QCOMPARE(SyncFixture::dump(), before);
        }

        // The update check belongs to another page of the same dialog but uses the same address
        // setting, so it has to refuse the same lines for the same reason.
        auto *update = wired.dialog.findChild<UpdatePage *>();
        QVERIFY(update);
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        update->checkButton()->click();
        if (taken) {
            QVERIFY(boxes.waitForBoxes(1));
            QCOMPARE(boxes.seen().first().text, QStringLiteral("Latest release installed"));
        } else {
            QVERIFY2(update->lastCheckLabel()->text().contains(reason), qPrintable(update->lastCheckLabel()->text()));
        }

        const QString arrived = trap.arrivals();
        QVERIFY2(arrived.isEmpty(), qPrintable(arrived));
        const QList<CloudServiceDouble::Request> requests = cloud.requests();
        if (!taken)
            QCOMPARE(requests.size(), 0);
        // Covers every request of the row, those of the sync, the login and the update check: each
        // must lie below the path written in the setting, such as /a,b/cloud/ for the quoted
        // comma.
        for (const CloudServiceDouble::Request &request : requests)
            QVERIFY2(request.path.startsWith(path + QStringLiteral("/cloud/")), qPrintable(request.path));
    }

    void deadlinesAreReadAsWritten_data()
    {
        QTest::addColumn<bool>("data"); // the data deadline (a table), else the short one (the token check)
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("used"); // ms
        // The two kinds have different upper bounds, an hour for the short deadline and a day for
        // the data one. That is why 3600001 gives the default in the short rows but is taken as
        // written in the data rows.
        const int shortDefault = 45000;
        const int dataDefault = 300000;
        QTest::newRow("short, 1 s") << false << "1000" << 1000;
        QTest::newRow("short, an hour") << false << "3600000" << 3600000;
        QTest::newRow("short, under 1 s") << false << "999" << shortDefault;
        QTest::newRow("short, over an hour") << false << "3600001" << shortDefault;
        QTest::newRow("short, 2147483647") << false << "2147483647" << shortDefault;
        QTest::newRow("short, 99999999999") << false << "99999999999" << shortDefault;
        // 4294967297 is 2 to the power of 32 plus 1, and 4294971296 is the same power plus 4000.
        // Cut to 32 bits they become 1 and 4000. The second would then pass the range check as 4
        // s, so the range has to be checked before the number is narrowed to an int.
        QTest::newRow("short, 4294967297") << false << "4294967297" << shortDefault;
        QTest::newRow("short, 4294971296") << false << "4294971296" << shortDefault;
        QTest::newRow("short, negative") << false << "-5000" << shortDefault;
        QTest::newRow("short, a text") << false << "soon" << shortDefault;
        QTest::newRow("data, 1 s") << true << "1000" << 1000;
        QTest::newRow("data, over an hour") << true << "3600001" << 3600001;
        QTest::newRow("data, a day") << true << "86400000" << 86400000;
        QTest::newRow("data, over a day") << true << "86400001" << dataDefault;
        QTest::newRow("data, 2147483647") << true << "2147483647" << dataDefault;
        QTest::newRow("data, 99999999999") << true << "99999999999" << dataDefault;
        QTest::newRow("data, 4294967297") << true << "4294967297" << dataDefault;
        QTest::newRow("data, 4294971296") << true << "4294971296" << dataDefault;
        QTest::newRow("data, a list") << true << "1000,2000" << dataDefault;
    }
    // Whole numbers within the stated range are taken as written; anything
    // else gives the default and a log line, never a number wrapped into
    // another. The deadlines armed on the run's requests show it; at 1 s
    // the run really ends then.
    void deadlinesAreReadAsWritten()
    {
        QFETCH(bool, data);
        QFETCH(QString, line);
        QFETCH(int, used);
        const CloudEndpoint::Deadline kind = data ? CloudEndpoint::Deadline::Data : CloudEndpoint::Deadline::Short;
        const QString key = CloudEndpoint::deadlineKey(kind);
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        // The request whose deadline is tested never gets its answer, so its timer is still
        // running when the test looks at it.
        const QString silent = data ? kTablePath : kConfirmPath;
        cloud.setReply(silent, Reply::stall());
        PreferencesTestSupport::writeSettingsLine(key, line);
        LogCapture log;

        {
            // The inner block destroys the dialog and its controller before the stalled replies
            // are let go. Rows with long deadlines, up to a day, thus end without being waited
            // for.
            WiredDialog wired;
            Recorder run(&wired.controller);
            QElapsedTimer clock;
            clock.start();
            wired.page()->syncNowButton()->click();
            QTRY_VERIFY(!cloud.requestsTo(silent).isEmpty());
            QList<int> armed;
            // The deadline is read from the timers themselves: active, single-shot and precise
            // ones below the controller. A change of timer type or of parent in the client would
            // make this search come back empty.
            for (QTimer *timer : wired.controller.findChildren<QTimer *>()) {
                if (timer->isActive() && timer->isSingleShot() && timer->timerType() == Qt::PreciseTimer)
                    armed << timer->interval();
            }
            // Without this check two empty lists would compare equal below, and the test would
            // pass having seen no timer. Several tables may be under way at once, hence a list in
            // which every entry must be the expected interval.
            QVERIFY(!armed.isEmpty());
            QCOMPARE(armed, QList<int>(armed.size(), used));
            QCOMPARE(run.failures(), QList<int>());
            // Only the rows of 1 s are waited out. The lower bound on the elapsed time shows that
            // the deadline ended the run and nothing else did so earlier.
            if (used == 1000) {
                QVERIFY(run.waitForEnd(1, TestEnvironment::scaledMs(5000)));
                QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
                QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::TimedOut) }));
                const QString shown = wired.page()->lastSyncLabel()->text();
                QVERIFY2(shown.contains(QStringLiteral("given up after 1 s (setting \"%1\")").arg(key)),
                         qPrintable(shown));
            }
        }
        cloud.releaseStalled();
        // toInt returns 0 for a text, a list or a number too large for an int, so these differ
        // from the default and count as fallen back. For "1000" both sides are 1000. The
        // comparison after it works both ways: the log line must be there after a fallback and
        // must be missing otherwise.
        const bool fellBack = used != line.toInt();
        const QString fallback = QStringLiteral("The setting \"%1\" is not a whole number of milliseconds from 1000 "
                                                "to %2; the default, %3, is used.")
                                     .arg(key)
                                     .arg(data ? 86400000 : 3600000)
                                     .arg(used);
        QCOMPARE(log.contains(fallback), fellBack);
    }

    void everyRunEndsByItsDeadline_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::newRow("token check") << kConfirmPath << "cloudShortRequestDeadlineMs";
        QTest::newRow("a table") << kTablePath << "cloudDataRequestDeadlineMs";
        QTest::newRow("the post") << kPostPath << "cloudDataRequestDeadlineMs";
    }
    // A reply that trickles one byte at a time never meets the transfer
    // time-out: the request's own deadline ends the run, and the full push
    // asked for meanwhile follows.
    void everyRunEndsByItsDeadline()
    {
        QFETCH(QString, path);
        QFETCH(QString, key);
        const int deadline = TestEnvironment::scaledMs(1500);
        QSettings settings;
        // The deadline not under test is set to 60 s, well beyond the wait below, so only the one
        // named in the row can end the run in time.
        settings.setValue(QStringLiteral("cloudShortRequestDeadlineMs"), key.contains(QLatin1String("Short")) ? deadline : 60000);
        settings.setValue(QStringLiteral("cloudDataRequestDeadlineMs"), key.contains(QLatin1String("Data")) ? deadline : 60000);
        settings.sync();
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud, newItem());
        // Queued for one request only, since the full push that follows may ask for the same path
        // and has to get the ordinary answer. The reply has 409 bytes, which at 50 ms each take
        // about 20 s, far more than the unscaled deadline of 1.5 s.
        cloud.queueReply(path, Reply::trickle("<success>" + QByteArray(400, ' '), 50));
        const QStringList before = SyncFixture::dump();

        WiredDialog wired;
        Recorder run(&wired.controller);
        // The label has to be caught at the moment of failure, because the full push that follows
        // writes its own text there. This slot is connected after the dialog was wired, and Qt
        // calls slots in the order of their connection, so the page has already set its label.
        QString shownAtFailure;
        connect(&wired.controller, &BWCloudSyncController::cloudSyncFailed, this,
                [&] { shownAtFailure = wired.page()->lastSyncLabel()->text(); });
        QElapsedTimer clock;
        clock.start();
        wired.page()->syncNowButton()->click();
        // Waits until a request has arrived, so that the full push is surely asked for during the
        // run and has to be held back until it ends.
        QVERIFY(cloud.waitForRequests(1));
        Q_EMIT wired.dialog.fullPushSyncWithCloudRequested();
        QVERIFY(run.waitForEnd(1, deadline + TestEnvironment::scaledMs(5000)));
        const qint64 took = clock.elapsed();

        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::TimedOut) }));
        // The lower bound rules out an end for some other reason, the upper one an end that came
        // from a slower limit. The 2 s of slack are scaled for busy machines like the deadline
        // itself.
        QVERIFY2(took >= deadline && took < deadline + TestEnvironment::scaledMs(2000),
                 qPrintable(QStringLiteral("%1 ms").arg(took)));
        QCOMPARE(shownAtFailure, kError + QStringLiteral("The cloud service did not answer in time: the request was "
                                                         "given up after %1 s (setting \"%2\"). Nothing was "
                                                         "changed; please try again later.")
                                              .arg(seconds(deadline), key));
        QCOMPARE(SyncFixture::dump(), before);

        // The full push asked for during the run starts once it has ended.
        QVERIFY(run.waitForEnd(2));
        QCOMPARE(run.started(), 2);
        QCOMPARE(run.completed(), 1);
        // The Recorder holds the reports of both runs in one list. Cutting from the last 5 leaves
        // the part that belongs to the full push.
        QCOMPARE(run.reports().mid(run.reports().lastIndexOf(5)), fullPushReports());
        // Only the push recorded a sync: the run that timed out did not.
        QCOMPARE(syncRecordLines(), QStringList({ QStringLiteral("127.0.0.1:") + kEmail.toUpper()
                                                  + QStringLiteral(" 2026-12-13 04:52:44 +0000") }));
    }

    void aPullIsAppliedWholeOrNotAtAll_data()
    {
        // Each reason is only the beginning of what follows the common opening, so it may stop in
        // the middle of a name. For the project loop it stops at p-l, as either of the two records
        // may be the one that is named.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a column that does not exist")
            << "tlprojects"
            << document(insertUpdate(QStringLiteral("tlprojects"), { { "uid", "p9" }, { "nosuchcolumn", "x" } }))
            << " (its reply for \"tlprojects\"): The sync document names the column \"nosuchcolumn\", which the table "
               "\"tlprojects\" lacks.";
        QTest::newRow("a table that is not synchronised")
            << "tlitemcontext" << document(insertUpdate(QStringLiteral("tlsecrets"), { { "uid", "s1" } }))
            << " (its reply for \"tlitemcontext\"): The sync document names the table \"tlsecrets\", which is not "
               "synchronised.";
        QTest::newRow("no document") << "tlprojects" << QByteArray("<html>Service down</html>")
                                     << " (its reply for \"tlprojects\"): The document is not a sync document";
        // The comment of 20000 characters alone is longer than the cap of 16384 bytes that the
        // test sets. The message has no part about the table's reply, unlike those of the other
        // rows.
        QTest::newRow("over the size cap")
            << "tlprojects"
            << document(insertUpdate(QStringLiteral("tlprojects"), { { "uid", "p9" }, { "comment", QString(20000, 'c') } }))
            << ": The cloud service sent more than 16384 bytes.";
        // What only the engine's own check finds: the trees as the records
        // would leave them, and the widths of the columns.
        QTest::newRow("a project loop")
            << "tlprojects"
            << document(insertUpdate(QStringLiteral("tlprojects"), { { "uid", "p-l1" }, { "super_uid", "p-l2" } })
                        + insertUpdate(QStringLiteral("tlprojects"), { { "uid", "p-l2" }, { "super_uid", "p-l1" } }))
            << " (its reply for \"tlprojects\"): The sync document was refused because of the record \"p-l";
        QTest::newRow("a uid of 5,000 characters")
            << "tlprojects"
            << document(insertUpdate(QStringLiteral("tlprojects"), { { "uid", QString(5000, 'u') }, { "name", "Long" } }))
            << " (its reply for \"tlprojects\"): The sync document was refused because of the record \"uuuu";
    }
    // Contexts and items the cloud sends are fine, one table is not: no
    // table is written, no sync recorded, nothing posted (whatever refuses
    // the pull is found before the post), and the page says why and that
    // nothing was changed.
    void aPullIsAppliedWholeOrNotAtAll()
    {
        QFETCH(QString, table);
        QFETCH(QByteArray, reply);
        QFETCH(QString, reason);
        // Set before the dialog is made and the run starts. The other replies, including the one
        // with the uid of 5,000 characters, stay well below it, so the cap decides only the row
        // made for it.
        QSettings().setValue(QStringLiteral("syncMaxDocumentBytes"), 16384);
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.setReply(kTablePath, QStringLiteral("TABLE"), QStringLiteral("tlcontexts"),
                       Reply::ok(document(insertUpdate(QStringLiteral("tlcontexts"),
                                                       { { "uid", "c9" }, { "subject", "From the cloud" } }))));
        cloud.setReply(kTablePath, QStringLiteral("TABLE"), QStringLiteral("tlitems"), Reply::ok(newItem()));
        // Replies can be set for a single value of the query item TABLE. Two tables bring records
        // that could be applied on their own, so a client that wrote table by table would change
        // the dump.
        cloud.setReply(kTablePath, QStringLiteral("TABLE"), table, Reply::ok(reply));
        const QStringList before = SyncFixture::dump();

        WiredDialog wired;
        Recorder run(&wired.controller);
        wired.page()->syncNowButton()->click();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::PullRefused) }));
        QCOMPARE(SyncFixture::dump(), before);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);
        QVERIFY(cloud.requestsTo(kPostPath).isEmpty());
        const QString shown = wired.page()->lastSyncLabel()->text();
        const QString opening = kError + QStringLiteral("The cloud service sent data this program cannot take");
        QVERIFY2(shown.startsWith(opening + reason), qPrintable(shown));
        QVERIFY2(shown.endsWith(QLatin1String(" Nothing was changed.")), qPrintable(shown));
        QTRY_COMPARE(spooledFiles(), QStringList());
        // The pull was refused before anything was written, so the controller must not claim that
        // local data changed.
        QVERIFY(!wired.controller.wroteLocalChanges());
    }

    // A pulled table that cannot be written to the disk is told as that,
    // not as data the service should not have sent. Files may grow to
    // 2 MiB here while the table brings 6 MiB.
    void aFullDiskIsToldAsSuch()
    {
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        const QByteArray piece = insertUpdate(QStringLiteral("tlitems"), { { "uid", "x" }, { "name", QString(900, 'n') } });
        // Builds a document of about 6 MiB without holding it in memory: the head of an empty
        // document up to its closing tag, then the same record as often as it fits into 6 MiB,
        // then the closing tag. The run fails while storing this, so the repeated uid never
        // matters.
        cloud.setReply(kTablePath, QStringLiteral("TABLE"), QStringLiteral("tlitems"),
                       Reply::stream(document().left(document().indexOf("</SYNC>")), piece,
                                     6 * 1024 * 1024 / piece.size(), "</SYNC>\n"));
        const QStringList before = SyncFixture::dump();

        WiredDialog wired;
        Recorder run(&wired.controller);
        {
            // The block keeps the limit to the run alone. The dump and the counts below work on
            // the database again with the old limit in force.
            FileSizeLimit limit(2 * 1024 * 1024);
            QVERIFY(limit.isSet());
            wired.page()->syncNowButton()->click();
            QVERIFY(run.waitForEnd());
        }
        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::NotStored) }));
        const QString shown = wired.page()->lastSyncLabel()->text();
        QVERIFY2(shown.startsWith(kError + QStringLiteral("What the cloud service sent could not be stored on this "
                                                          "computer (File too large); the disk may be full.")),
                 qPrintable(shown));
        // The wording for refused data, checked in aPullIsAppliedWholeOrNotAtAll, must not appear:
        // it would blame the service for a problem of this computer.
        QVERIFY2(!shown.contains(QLatin1String("cannot take")), qPrintable(shown));
        QVERIFY(cloud.requestsTo(kPostPath).isEmpty());
        QCOMPARE(SyncFixture::dump(), before);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);
        QTRY_COMPARE(spooledFiles(), QStringList());
    }

    void failuresTellTheirCause_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<Reply>("reply"); // of the token check
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("cause");
        // The Reply of this row is never sent, as the test points the address at a closed port.
        QTest::newRow("nothing listens") << false << Reply() << int(BWCloudSyncController::ServiceUnreachable)
                                         << "Could not reach the cloud service: the connection was refused.";
        QTest::newRow("stalled") << true << Reply::stall() << int(BWCloudSyncController::TimedOut)
                                 << "The cloud service stopped answering: nothing came for "
                                        + seconds(TestEnvironment::scaledMs(400))
                                        + " s, the longest this program waits in silence (a fixed limit).";
        QTest::newRow("closed") << true << Reply::closeConnection() << int(BWCloudSyncController::ServiceUnreachable)
                                << "Could not reach the cloud service: the service closed the connection";
        // The body says success on purpose: the status has to be judged before the body, or an
        // error page with the right word in it would pass as a valid token.
        QTest::newRow("error page") << true << Reply::withStatus(500, "<success>")
                                    << int(BWCloudSyncController::ServiceError)
                                    << "The cloud service answered with an error (HTTP status 500).";
        QTest::newRow("not found") << true << Reply::withStatus(404) << int(BWCloudSyncController::ServiceError)
                                   << "The cloud service answered with an error (HTTP status 404).";
        const QString notUnderstood = QStringLiteral("The cloud service's answer to the token check was not understood: ");
        QTest::newRow("empty") << true << Reply::ok("") << int(BWCloudSyncController::AnswerNotUnderstood)
                               << notUnderstood + "it was empty.";
        QTest::newRow("a network's sign-in page")
            << true
            << Reply::ok("<!DOCTYPE html>\n<html><head><title>Hotel Wi-Fi</title></head><body>Sign in</body></html>")
            << int(BWCloudSyncController::AnswerNotUnderstood) << notUnderstood + "it was a web page.";
        QTest::newRow("no content") << true << Reply::withStatus(204) << int(BWCloudSyncController::AnswerNotUnderstood)
                                    << notUnderstood + "HTTP status 204 with no answer.";
        // The expected answer is compared with its case, so <SUCCESS> is not taken for <success>,
        // and the message quotes how the answer began.
        QTest::newRow("capitals") << true << Reply::ok("<SUCCESS>") << int(BWCloudSyncController::AnswerNotUnderstood)
                                  << notUnderstood + "it began \"<SUCCESS>\".";
        QTest::newRow("not modified") << true << Reply::withStatus(304)
                                      << int(BWCloudSyncController::AnswerNotUnderstood)
                                      << "The cloud service answered with HTTP status 304 (not modified) instead of "
                                         "an answer.";
        // 70000 bytes are just over the 65536 allowed, so the answer is given up for its size and
        // its content is never judged.
        QTest::newRow("over 64 KiB") << true << Reply::stream(70000, true)
                                     << int(BWCloudSyncController::AnswerNotUnderstood)
                                     << "The cloud service sent more than 65536 bytes.";
        QTest::newRow("refused") << true << Reply::ok("<error=token>") << int(BWCloudSyncController::TokenRefused)
                                 << "Token invalid. Logout and Login again.";
        QTest::newRow("unauthorised") << true << Reply::withStatus(401) << int(BWCloudSyncController::TokenRefused)
                                      << "Token invalid. Logout and Login again.";
    }
    // "Token invalid" only when the service says so; "Could not reach"
    // only when it was not reached.
    void failuresTellTheirCause()
    {
        QFETCH(bool, listening);
        QFETCH(Reply, reply);
        QFETCH(int, code);
        QFETCH(QString, cause);
        // Short only where the time-out is the cause: a busy machine must
        // not turn a prompt answer into one.
        CloudEndpoint::setTransferTimeoutMs(
            TestEnvironment::scaledMs(code == BWCloudSyncController::TimedOut ? 400 : 10000));
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.setReply(kConfirmPath, reply);
        if (!listening) {
            // A port nothing listens on any more.
            QTcpServer closed;
            // Port 0 lets the system pick a free port. The number is read before close(), because
            // a closed QTcpServer reports 0.
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            QUrl url = cloud.baseUrl();
            url.setPort(closed.serverPort());
            closed.close();
            QSettings().setValue(CloudEndpoint::settingsKey(), url.toString());
            // The token is bound again, now to the address with the closed port. Otherwise the run
            // would be refused with OtherService and would never try to connect.
            CloudAccount::setToken(kToken, CloudEndpoint::serviceId(url));
        }

        WiredDialog wired;
        Recorder run(&wired.controller);
        wired.page()->syncNowButton()->click();
        QVERIFY(run.waitForEnd());
        cloud.releaseStalled();
        QCOMPARE(run.failures(), QList<int>({ code }));
        const QString shown = wired.page()->lastSyncLabel()->text();
        QVERIFY2(shown.startsWith(kError + cause), qPrintable(shown));
        if (code != BWCloudSyncController::TokenRefused)
            QVERIFY2(!shown.contains(QLatin1String("Token invalid")), qPrintable(shown));
        // Works both ways: the words must be there for an unreachable service and must be missing
        // for every other cause.
        QCOMPARE(shown.contains(QLatin1String("Could not reach")), code == BWCloudSyncController::ServiceUnreachable);
        QVERIFY(cloud.requestsTo(kTablePath).isEmpty());
    }

    void logoutStopsTheRun_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("tables arriving") << "pull";
        QTest::newRow("changes posted") << "post";
        QTest::newRow("pulled rows being written") << "apply";
    }
    // Logging out ends the run at once: nothing more is sent, what it
    // fetched is not applied (no more of it), no sync is recorded, and the
    // page says so.
    void logoutStopsTheRun()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(QString, moment);
        // The apply row needs so many records that some are still unwritten at the logout; the
        // check of pulledAtLogout against this number proves it afterwards.
        const int items = backend == TestDatabase::SQLite ? 20000 : 6000;
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud, newItem());
        if (moment == QLatin1String("pull"))
            cloud.setReply(kTablePath, QStringLiteral("TABLE"), QStringLiteral("tlitems"), Reply::stall());
        else if (moment == QLatin1String("post"))
            cloud.setReply(kPostPath, Reply::stall());
        else
            cloud.setReply(kTablePath, QStringLiteral("TABLE"), QStringLiteral("tlitems"),
                           Reply::ok(itemsDocument(QStringLiteral("pulled"), items)));
        // The write pass holds after its first committed records until the
        // logout is done, so the logout surely comes while it writes.
        std::optional<WritePassHold> hold;
        // Held only in the apply row, and set up before the sync starts, since the write pass
        // could otherwise get past the point where it is to stop.
        if (moment == QLatin1String("apply"))
            hold.emplace();
        WiredDialog wired;
        Recorder run(&wired.controller);
        wired.page()->syncNowButton()->click();
        if (moment == QLatin1String("pull"))
            QVERIFY(QTest::qWaitFor([&] { return cloud.requestsTo(kTablePath).size() == 8; }, 15000));
        else if (moment == QLatin1String("post"))
            QVERIFY(QTest::qWaitFor([&] { return !cloud.requestsTo(kPostPath).isEmpty(); }, 15000));
        else
            QVERIFY(hold->reached());
        // Proves that the logout really meets a run under way. Had the run ended already, the
        // checks below would say nothing about stopping one.
        QVERIFY(wired.controller.isSyncInProgress());
        // Both counts are taken as a baseline instead of assuming zero, because the write pass has
        // already committed some records in the apply row.
        const int pulledAtLogout = SyncFixture::itemsNamed(QStringLiteral("pulled"));
        const int cloudItemAtLogout =
            TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid=?"), { QStringLiteral("cloud-item") });

        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        wired.page()->logoutButton()->click();
        // Nothing is waited for after the click: by the time it returns, the box was answered, the
        // run was reported as stopped and the token was gone.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::Stopped) }));
        QVERIFY(!wired.controller.isSyncInProgress());
        QCOMPARE(CloudAccount::token(), QString());
        QCOMPARE(wired.page()->lastSyncLabel()->text(),
                 kError
                     + QStringLiteral("The cloud sync was stopped because you logged out: nothing more was sent, and "
                                      "nothing of it was recorded."));
        // Counted before the stalled replies are released, so that any request the client sends in
        // answer to them shows up as a difference.
        const qsizetype sent = cloud.requests().size();

        cloud.releaseStalled();
        // Only now may the held write pass go on. It has to notice by itself that the run was
        // stopped and write no further record, which the counts below check.
        if (hold)
            hold->letGo();
        QVERIFY(QTest::qWaitFor([] { return FL1SyncController::backgroundAppliesRunning() == 0; }, 60000));
        // Nothing of the run is out any more: the stalled requests that
        // were let go are not sent again.
        QVERIFY(!wired.controller.isSyncInProgress());
        QCOMPARE(CloudServiceDouble::repliesUnderWay(&wired.controller), 0);
        QCOMPARE(cloud.requests().size(), sent);
        // The changes are posted before the pulled rows are written, so the apply row has its one
        // post behind it, just as the post row has. Only a logout during the pull comes early
        // enough to prevent it.
        QCOMPARE(cloud.requestsTo(kPostPath).size(), moment == QLatin1String("pull") ? 0 : 1);
        // Nothing is written after the logout; what the apply had committed
        // before it stays (an interrupted sync takes nothing back).
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid=?"),
                                     { QStringLiteral("cloud-item") }),
                 cloudItemAtLogout);
        if (moment != QLatin1String("apply"))
            QCOMPARE(cloudItemAtLogout, 0);
        QCOMPARE(SyncFixture::itemsNamed(QStringLiteral("pulled")), pulledAtLogout);
        // Shows that the apply was cut short: had all records been in at the logout, the equal
        // counts above would prove nothing.
        QVERIFY(pulledAtLogout < items);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);
        // Neither trace of a finished sync may exist, neither a row in tlsync nor this setting;
        // either one would pass the stopped run off as complete.
        QVERIFY(!QSettings().contains(QStringLiteral("lastCloudSync")));
        QTRY_COMPARE(spooledFiles(), QStringList());
        QCOMPARE(run.started(), 1);
    }
};

TESSALY_TEST_MAIN(TestCloudPageSync)
#include "tst_cloudpagesync.moc"
