#include "BWCloudSyncController.h"
#include "BWDBHelper.h"
#include "BWMessageBox.h"
#include "Clock.h"
#include "CloudAccount.h"
#include "CloudEndpoint.h"
#include "CloudPage.h"
#include "CloudPageFixture.h"
#include "CloudSyncRun.h"
#include "ConnectionSettings.h"
#include "DBHandler.h"
#include "FL1SyncController.h"
#include "MessageBoxWatch.h"
#include "PreferencesDialog.h"
#include "PreferencesTestSupport.h"
#include "DatabaseSettingsKeys.h"
#include "SyncActivity.h"
#include "SyncFixture.h"
#include "SyncStop.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSettings>
#include <QSignalSpy>
#include <QTimeZone>
#include <QTimer>

#include <memory>

using namespace CloudPageFixture;
using namespace CloudSyncRun;
using Reply = CloudServiceDouble::Reply;
Q_DECLARE_METATYPE(CloudServiceDouble::Reply)

namespace {

const QString kCloudKey = QStringLiteral("127.0.0.1:ANN.LEE@EXAMPLE.ORG");
const QString kCompleted = QStringLiteral("Application Sync Reset Completed");
const QString kFailed = QStringLiteral("Application Sync Reset Failed");
const QString kFromCloud = QStringLiteral(
    "Your Application's sync status has been successfully reset. Please keep in mind that the next sync with this "
    "Application will re-transfer all data from the Cloud.");
const QString kToCloud = QStringLiteral(
    "Your Application's sync status has been successfully reset. Please keep in mind that the next sync with this "
    "Application will re-transfer all data to the Cloud.");
const QString kRefused = QStringLiteral(
    "There has been an error resetting your Application's Cloud sync data. Please check your provided credentials.");
const QString kError = QStringLiteral("Cloud Sync Error: ");
const QString kUnfinished = QStringLiteral("Push to the Cloud Not Finished");
// Paths of 60 characters, for the texts that name a file.
const QString kLongPaths[] = { QStringLiteral("/home/annlee/Documents/Tessaly/Home and garden/2026-2027.tdb"),
                               QStringLiteral("/home/annlee/Documents/Tessaly/Before the move/2025-2026.tdb") };
// Where a text names the database open when the test runs.
const QString kFileMark = QStringLiteral("<file>");
const QString kClosed =
    QStringLiteral("Could not reach the cloud service: the service closed the connection without an answer.");

QString httpError(int status)
{
    return QStringLiteral("The cloud service answered with an error (HTTP status %1).").arg(status);
}

QString noAnswer(int status)
{
    return QStringLiteral("The cloud service answered with HTTP status %1 instead of an answer.").arg(status);
}
const QString kNotReplaced = QStringLiteral(
    "The cloud has reset this device's sync state, but the data on this computer could not be replaced: the "
    "database refused to delete it. Nothing was changed on this computer.");

// Two items logged in March and May 2024, and a project.
bool someRows()
{
    using namespace SyncFixture;
    return row(QStringLiteral("tlitems"), { { "uid", "i1" }, { "name", "First" }, { "priority", 1 } })
        && row(QStringLiteral("tlitems"), { { "uid", "i2" }, { "name", "Grüße" }, { "priority", 1 } })
        && row(QStringLiteral("tlprojects"), { { "uid", "p1" }, { "name", "Garden" } })
        && logged(QStringLiteral("INSERT"), QStringLiteral("tlitems"), QStringLiteral("i1"), at(3, 1, 10))
        && logged(QStringLiteral("INSERT"), QStringLiteral("tlitems"), QStringLiteral("i2"), at(5, 1, 10));
}

QStringList postedItems(const CloudServiceDouble &cloud)
{
    QStringList names;
    const auto posts = cloud.requestsTo(kPostPath);
    for (const auto &post : posts) {
        const SyncFixture::Parsed parsed = SyncFixture::parse(formValue(post, QStringLiteral("xml")), true);
        for (const auto &record : parsed.records.value(QStringLiteral("INSERT_UPDATE/tlitems")))
            names << record.value(QStringLiteral("uid"));
    }
    return names;
}

QStringList projects()
{
    return TestDatabase::column(QStringLiteral("select uid from tlprojects order by uid"));
}

QString openDatabase()
{
    return ConnectionSettings::of(BWDBHelper::masterDatabase()).shownName();
}

// What the page tells of a push of Replace Cloud that ended early.
QString owed(const QString &why, const QString &database)
{
    return why
        + QStringLiteral(" The cloud may hold none or only part of the items of %1; the next sync with it sends them "
                         "all.")
              .arg(database);
}

// What a failed wipe of Replace Cloud adds: the file owes the cloud its
// items from before the wipe was sent.
QString mayBeEmptied(const QString &database)
{
    return QStringLiteral(" The cloud may have been emptied all the same: the next sync with %1 sends all of its "
                          "items.")
        .arg(database);
}

QString sendsAll(const QString &database)
{
    return QStringLiteral(" The next sync with %1 sends all of its items.").arg(database);
}

// The settings that name the database open now.
QVariantList databaseKeys()
{
    QVariantList values;
    for (const char *key : { DatabaseSettingsKeys::kSelection, DatabaseSettingsKeys::kServer,
                             DatabaseSettingsKeys::kName, DatabaseSettingsKeys::kUser })
        values << QSettings().value(QLatin1String(key));
    return values;
}

// Opens "MASTER" again on the database those settings name, as a switch
// back to it does.
bool openAgain(const QVariantList &keys)
{
    QSettings settings;
    int i = 0;
    for (const char *key : { DatabaseSettingsKeys::kSelection, DatabaseSettingsKeys::kServer,
                             DatabaseSettingsKeys::kName, DatabaseSettingsKeys::kUser })
        settings.setValue(QLatin1String(key), keys.value(i++));
    settings.sync();
    return DBHandler().openConnection();
}

// The page's status as the dialog shows it at its own size, each database
// it names put under a path of 60 characters: empty when it shows whole,
// else what it lacks. The picture goes to the test's artifacts.
QString statusShownWhole(PreferencesDialog &dialog, const QStringList &databases, const QString &picture)
{
    QLabel *label = dialog.cloudPage()->lastSyncLabel();
    QString text = label->text();
    for (int i = 0; i < databases.size(); ++i) {
        if (!text.contains(databases.at(i)))
            return QStringLiteral("\"%1\" does not name %2").arg(text, databases.at(i));
        text.replace(databases.at(i), kLongPaths[i]);
    }
    label->setText(text);
    dialog.showPage(PreferencesDialog::CloudSyncPageIndex);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return QStringLiteral("the dialog was not shown");
    QString name = picture;
    for (QChar &c : name) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('-');
    }
    TestEnvironment::saveArtifact(dialog.grab().toImage(), name + QStringLiteral(".png"));
    const int needed = label->heightForWidth(label->width());
    if (label->height() < needed)
        return QStringLiteral("%1 px of %2 for \"%3\"").arg(label->height()).arg(needed).arg(text);
    return QString();
}

} // namespace

class TestCloudPageResync : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }

    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        Clock::pin(QDateTime(QDate(2026, 12, 13), QTime(4, 52, 44), QTimeZone::utc()));
        CloudEndpoint::setTransferTimeoutMs(TestEnvironment::scaledMs(400));
        QVERIFY(someRows());
    }

    void cleanup()
    {
        Clock::unpin();
    }

    void syncNowShowsTheRunsProgress()
    {
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud, document(insertUpdate(QStringLiteral("tlitems"),
                                               { { "uid", "cloud-item" }, { "name", "From the cloud" } })));
        WiredDialog wired;
        CloudPage *page = wired.page();
        QList<int> shown;
        QObject::connect(&wired.controller, &BWCloudSyncController::cloudSyncStatusUpdate, page, [&] {
            shown << (page->syncProgressBar()->isHidden() ? -1 : page->syncProgressBar()->value());
        });
        Recorder run(&wired.controller);
        QVERIFY(page->syncNowButton()->isEnabled());
        page->syncNowButton()->click();
        QVERIFY(!page->syncProgressBar()->isHidden());
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.completed(), 1);
        QCOMPARE(shown, normalReports());
        QVERIFY(page->syncProgressBar()->isHidden());
        const QString lastSync = QSettings().value(QStringLiteral("lastCloudSync")).toString();
        QVERIFY(!lastSync.isEmpty());
        QCOMPARE(page->lastSyncLabel()->text(), QStringLiteral("Last Sync with Cloud: ") + lastSync);

        QCOMPARE(cloud.requestsTo(kConfirmPath).size(), 1);
        QCOMPARE(cloud.requestsTo(kTablePath).size(), 8);
        QCOMPARE(postedItems(cloud), QStringList({ "i1", "i2" }));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid=?"),
                                     { QStringLiteral("cloud-item") }),
                 1);
        QCOMPARE(TestDatabase::column(QStringLiteral("select syncpartner from tlsync")), QStringList({ kCloudKey }));

        // A page that joins while a run is in progress shows it at once.
        cloud.queueReply(kConfirmPath, Reply::stall());
        page->syncNowButton()->click();
        QVERIFY(cloud.waitForRequests(cloud.requests().size() + 1));
        CloudPage late;
        late.show();
        late.setCloudSyncController(&wired.controller);
        QVERIFY(late.syncProgressBar()->isVisible());
        QCOMPARE(late.syncProgressBar()->value(), 5);
        cloud.releaseStalled();
        QVERIFY(run.waitForEnd(2));
        QVERIFY(late.syncProgressBar()->isHidden());
    }

    void resetReplies_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");

        const Reply good = Reply::ok("<status=reset>");
        QTest::newRow("pull") << "Pull Everything" << good << kCompleted << kFromCloud;
        QTest::newRow("pull, refused") << "Pull Everything" << Reply::ok("<error=token>") << kFailed << kRefused;
        QTest::newRow("local") << "Replace Local" << good << kCompleted << kFromCloud;
        QTest::newRow("local, any status") << "Replace Local" << Reply::ok("<status=>\n") << kCompleted << kFromCloud;
        QTest::newRow("local, bare tag") << "Replace Local" << Reply::ok("<status=") << kFailed << kRefused;
        QTest::newRow("local, web page") << "Replace Local" << Reply::ok("<html><body>Sorry</body></html>") << kFailed
                                         << kRefused;
        QTest::newRow("local, error page") << "Replace Local" << Reply::withStatus(500, "<status=reset>") << kFailed
                                           << httpError(500);
        QTest::newRow("local, no content") << "Replace Local" << Reply::withStatus(204) << kFailed << noAnswer(204);
        QTest::newRow("local, created") << "Replace Local" << Reply::withStatus(201, "<status=reset>") << kFailed
                                        << noAnswer(201);
        QTest::newRow("local, connection closed") << "Replace Local" << Reply::closeConnection() << kFailed
                                                  << kClosed;
        QTest::newRow("local, garbage") << "Replace Local" << Reply::garbage("<status=reset>") << kFailed << kClosed;
        QTest::newRow("local, stalled")
            << "Replace Local" << Reply::stall() << kFailed
            << QStringLiteral("The cloud service stopped answering: nothing came for %1 s, the longest this "
                                                "program waits in silence (a fixed limit).")
                   .arg(QString::number(TestEnvironment::scaledMs(400) / 1000.0, 'g', 3));
        QTest::newRow("cloud") << "Replace Cloud" << good << kCompleted << kToCloud;
        QTest::newRow("cloud, unavailable") << "Replace Cloud" << Reply::withStatus(503) << kFailed
                                            << httpError(503) + mayBeEmptied(kFileMark);
        QTest::newRow("cloud, refused") << "Replace Cloud" << Reply::ok("<error=token>") << kFailed
                                        << kRefused + sendsAll(kFileMark);
    }
    void resetReplies()
    {
        QFETCH(QString, button);
        QFETCH(Reply, reply);
        QFETCH(QString, title);
        QFETCH(QString, text);
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.setReply(kResetPath, reply);
        WiredDialog wired;
        CloudPage *page = wired.page();
        QSignalSpy emptied(&wired.dialog, &PreferencesDialog::resetAllTablesRequested);
        QSignalSpy partner(&wired.dialog, &PreferencesDialog::resetSyncWithPartnerRequested);
        Recorder run(&wired.controller);

        const QStringList before = SyncFixture::dump();
        text.replace(kFileMark, openDatabase());
        const bool succeeds = title == kCompleted;
        const bool local = button == QLatin1String("Replace Local");
        const bool wipe = button == QLatin1String("Replace Cloud");
        // What the database and the sync client were at when the result box came up.
        int itemsAtBox = -1;
        int runsAtBox = -1;
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Escape });
        boxes.setOnShown([&](BWMessageBox *box) {
            if (box->text() == title) {
                itemsAtBox = TestDatabase::count(QStringLiteral("tlitems"));
                runsAtBox = run.started();
            }
        });
        PreferencesTestSupport::pushButton(page, button)->click();
        QVERIFY(boxes.waitForBoxes(2));
        cloud.releaseStalled();

        const MessageBoxWatch::Seen result = boxes.seen().at(1);
        QCOMPARE(result.parent.data(), page);
        QCOMPARE(result.text, title);
        QCOMPARE(result.informativeText, text);
        QCOMPARE(result.buttons, QStringList({ "Close" }));

        // Qt's access manager sends a request again when the connection closes unanswered.
        QStringList form{ "TOKEN=" + kToken, "DEVICE=" + kDevice };
        if (wipe)
            form << QStringLiteral("WIPE=YES");
        const QList<CloudServiceDouble::Request> resets = cloud.requestsTo(kResetPath);
        QVERIFY(!resets.isEmpty());
        for (const CloudServiceDouble::Request &reset : resets) {
            QVERIFY2(postMismatch(reset, kResetPath).isEmpty(), qPrintable(postMismatch(reset, kResetPath)));
            QCOMPARE(formLines(reset), form);
        }

        // Only a real success empties the local database, before its box.
        QCOMPARE(emptied.count(), succeeds && local ? 1 : 0);
        if (succeeds && local) {
            QCOMPARE(itemsAtBox, 0);
            QCOMPARE(projects(), QStringList({ "GLOBAL COMPLETED", "GLOBAL DELETED", "GLOBAL INBOX" }));
            QCOMPARE(TestDatabase::count(QStringLiteral("tlsynclog")), 0);
        } else if (!succeeds || !wipe) {
            QCOMPARE(SyncFixture::dump(), before);
        }

        // The full push of "Replace Cloud" starts once its box is closed.
        if (succeeds && wipe) {
            QCOMPARE(runsAtBox, 0);
            QVERIFY(run.waitForEnd());
            QCOMPARE(run.completed(), 1);
            QCOMPARE(run.reports(), fullPushReports());
            QCOMPARE(postedItems(cloud), QStringList({ "i1", "i2" }));
            QVERIFY(cloud.requestsTo(kTablePath).isEmpty());
        } else {
            // The reset lets go of its hold with no push waiting for it.
            QTRY_VERIFY(!SyncActivity::isHeld());
            QVERIFY(!wired.controller.isFullPushQueued());
            QCOMPARE(run.started(), 0);
            QVERIFY(cloud.requestsTo(kConfirmPath).isEmpty());
        }
        QCOMPARE(partner.count(), 0);
        QVERIFY(page->findChildren<BWMessageBox *>().isEmpty());
    }

    void aResetStopsTheRunningSync_data()
    {
        QTest::addColumn<QString>("button");
        for (const char *button : { "Pull Everything", "Replace Local", "Push Modified", "Replace Cloud" })
            QTest::newRow(button) << QString::fromLatin1(button);
    }
    // A sync that went on would record, or write into the emptied tables,
    // what the reset just undid: it ends before the reset, nothing it
    // fetched is applied, and no sync starts until the reset is done. A
    // full push that follows "Replace Cloud" is not lost.
    void aResetStopsTheRunningSync()
    {
        QFETCH(QString, button);
        CloudEndpoint::setTransferTimeoutMs(0);
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud, document(insertUpdate(QStringLiteral("tlitems"),
                                               { { "uid", "cloud-item" }, { "name", "From the cloud" } })));
        cloud.setReply(kResetPath, Reply::ok("<status=reset>"));
        cloud.queueReply(kPostPath, Reply::stall());
        WiredDialog wired;
        CloudPage *page = wired.page();
        Recorder run(&wired.controller);
        page->syncNowButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return !cloud.requestsTo(kPostPath).isEmpty(); }, 15000));
        QVERIFY(wired.controller.isSyncInProgress());

        // What the page showed and did while the reset acted.
        QString during;
        const auto note = [&] {
            if (!during.isEmpty())
                return;
            during = page->lastSyncLabel()->text()
                + (page->syncNowButton()->isEnabled() ? QStringLiteral(", sync on") : QStringLiteral(", sync off"))
                + (SyncActivity::isHeld() ? QStringLiteral(", held") : QString());
            wired.controller.requestSyncWithCloud();
        };
        connect(&cloud, &CloudServiceDouble::requestReceived, this, [&](const CloudServiceDouble::Request &request) {
            if (request.path == kResetPath)
                note();
        });
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        boxes.setOnShown([&](BWMessageBox *box) {
            if (box->text() == kCompleted && button == QLatin1String("Push Modified"))
                note();
        });
        PreferencesTestSupport::pushButton(page, button)->click();
        QVERIFY(boxes.waitForBoxes(2));
        QCOMPARE(boxes.seen().at(1).text, kCompleted);
        QCOMPARE(during, QStringLiteral("Reset under way..., sync off, held"));
        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::Stopped),
                                              int(BWCloudSyncController::Stopped) }));
        QVERIFY(page->lastSyncLabel()->text().startsWith(QLatin1String("Last Sync with Cloud: ")));
        QVERIFY(page->syncNowButton()->isEnabled());

        // The post that was out gets its answer now: nothing comes of it.
        cloud.releaseStalled();
        QVERIFY(QTest::qWaitFor([] { return FL1SyncController::backgroundAppliesRunning() == 0; }, 15000));
        if (button == QLatin1String("Replace Cloud")) {
            QVERIFY(run.waitForEnd(3));
            QCOMPARE(run.completed(), 1);
            QCOMPARE(run.reports().mid(run.reports().lastIndexOf(5)), fullPushReports());
        } else {
            // No run is under way, none waits, and the stalled post met no reply.
            QVERIFY(!wired.controller.isSyncInProgress());
            QVERIFY(!wired.controller.isFullPushQueued());
            QCOMPARE(CloudServiceDouble::repliesUnderWay(&wired.controller), 0);
            QCOMPARE(run.started(), 1);
        }
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid=?"),
                                     { QStringLiteral("cloud-item") }),
                 0);
        // Only the push that followed was recorded.
        QCOMPARE(syncRecordLines(), button == QLatin1String("Replace Cloud")
                     ? QStringList({ kCloudKey + QStringLiteral(" 2026-12-13 04:52:44 +0000") })
                     : QStringList());
        QCOMPARE(cloud.requestsTo(kPostPath).size(), button == QLatin1String("Replace Cloud") ? 2 : 1);
        QCOMPARE(QSettings().contains(QStringLiteral("lastCloudSync")), button == QLatin1String("Replace Cloud"));
    }

    void noResetDuringThePushOfReplaceCloud_data()
    {
        QTest::addColumn<QString>("button");
        for (const char *button : { "Pull Everything", "Replace Local", "Push Modified", "Replace Cloud" })
            QTest::newRow(button) << QString::fromLatin1(button);
    }
    // While the full push of "Replace Cloud" runs the page holds the
    // database, and one reset at a time: another one's stop would end the
    // push with the cloud half filled, and its request would reach the
    // cloud while nothing here waits for it. Its button stays off, a press
    // that comes anyway is refused before anything is sent, and the push
    // goes on; the database is released once, when the push has ended.
    void noResetDuringThePushOfReplaceCloud()
    {
        QFETCH(QString, button);
        // The push is held until the test lets it go, however slow the machine.
        CloudEndpoint::setTransferTimeoutMs(0);
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.setReply(kResetPath, Reply::ok("<status=reset>"));
        // The service holds the push until the test lets it go.
        cloud.queueReply(kPostPath, Reply::stall());
        WiredDialog wired;
        CloudPage *page = wired.page();
        QSignalSpy released(page, &CloudPage::databaseReleased);
        QSignalSpy emptied(&wired.dialog, &PreferencesDialog::resetAllTablesRequested);
        QSignalSpy partner(&wired.dialog, &PreferencesDialog::resetSyncWithPartnerRequested);
        Recorder run(&wired.controller);
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept, MessageBoxWatch::Accept,
                                MessageBoxWatch::Accept });
        page->replaceCloudButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return !cloud.requestsTo(kPostPath).isEmpty(); }, 15000));
        QCOMPARE(boxes.count(), 2);
        QVERIFY(page->holdsDatabase());

        QPushButton *other = PreferencesTestSupport::pushButton(page, button);
        QVERIFY(!other->isEnabled());
        other->click();
        QCOMPARE(boxes.count(), 2);
        // A press that gets through all the same is told, and nothing starts.
        Q_EMIT other->clicked();
        QVERIFY(boxes.waitForBoxes(3));
        QCOMPARE(boxes.seen().at(2).text, QStringLiteral("Re-Sync with Cloud"));
        QVERIFY2(boxes.seen().at(2).informativeText.contains(QStringLiteral("Nothing was sent to the cloud")),
                 qPrintable(boxes.seen().at(2).informativeText));
        QVERIFY(wired.controller.isSyncInProgress());
        QVERIFY(page->holdsDatabase());
        QCOMPARE(released.count(), 0);

        cloud.releaseStalled();
        QVERIFY(run.waitForEnd());
        QVERIFY(!run.failures().contains(int(BWCloudSyncController::Stopped)));
        QTRY_COMPARE(released.count(), 1);
        QVERIFY(!page->holdsDatabase());
        QVERIFY(other->isEnabled());
        QCOMPARE(cloud.requestsTo(kResetPath).size(), 1);
        QCOMPARE(emptied.count(), 0);
        QCOMPARE(partner.count(), 0);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), 2);
        QCOMPARE(boxes.count(), 3);
    }

    void replaceCloudsUnfinishedPushTellsWhatTheCloudHolds_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("cause");
        QTest::newRow("post answered with an error")
            << "failure" << kPostPath << Reply::withStatus(500)
            << QStringLiteral("Your changes could not be sent to the cloud. ") + httpError(500);
        QTest::newRow("post's connection closed") << "failure" << kPostPath << Reply::closeConnection() << kClosed;
        QTest::newRow("post unanswered")
            << "failure" << kPostPath << Reply::stall()
            << QStringLiteral("The cloud service stopped answering: nothing came for %1 s, the longest this program "
                              "waits in silence (a fixed limit).")
                   .arg(QString::number(TestEnvironment::scaledMs(400) / 1000.0, 'g', 3));
        QTest::newRow("token refused") << "failure" << kConfirmPath << Reply::ok("<error=expired>")
                                       << QStringLiteral("Token invalid. Logout and Login again.");
        // Its cause names the address, known once the doubles listen.
        QTest::newRow("post sent elsewhere") << "redirect" << kPostPath << Reply() << QString();
        QTest::newRow("logout") << "logout" << QString() << Reply() << QString();
        QTest::newRow("another database opened before it") << "other database" << QString() << Reply() << QString();
    }
    // The service has emptied the cloud for Replace Cloud when its push
    // ends early: the page says what the cloud may hold and that the next
    // sync with the file sends it all (the file owes it), never that
    // nothing was changed, and it says so whole with the file's path (60
    // characters) in the line. A box tells it before a switch or an Exit
    // that waits for the push goes on.
    void replaceCloudsUnfinishedPushTellsWhatTheCloudHolds()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(QString, end);
        QFETCH(QString, path);
        QFETCH(Reply, reply);
        QFETCH(QString, cause);
        CloudServiceDouble cloud;
        CloudServiceDouble elsewhere;
        logIn(cloud);
        answerRun(cloud);
        cloud.setReply(kResetPath, Reply::ok("<status=reset>"));
        if (end == QLatin1String("redirect")) {
            cloud.setReply(path, Reply::redirect(302, cloud.redirectLocation(QStringLiteral("http"), elsewhere)));
            cause = QStringLiteral("The cloud service sent the request on to another address, %1 (HTTP status 302). "
                                   "Nothing was sent there; if you trust that address, enter it in the setting "
                                   "\"cloudServiceUrl\" and log in to it.")
                        .arg(cloud.shownRedirect(QStringLiteral("http"), elsewhere));
        } else if (end == QLatin1String("logout")) {
            // Held until the logout, however slow the machine.
            CloudEndpoint::setTransferTimeoutMs(0);
            cloud.queueReply(kPostPath, Reply::stall());
        } else if (!path.isEmpty()) {
            cloud.setReply(path, reply);
        }
        WiredDialog wired;
        CloudPage *page = wired.page();
        Recorder run(&wired.controller);
        QStringList databases{ openDatabase() };
        QString told;
        if (end == QLatin1String("other database")) {
            // Asked for while a switch holds the syncs; another database is
            // open by the time it may start.
            QVERIFY(wired.controller.recordCloudEmptied());
            auto switching = std::make_unique<SyncStop>(nullptr, SyncActivity::Cause::Switch);
            wired.controller.requestFullPushSyncWithCloud();
            QVERIFY(TestDatabase::openFresh(backend));
            logIn(cloud);
            databases << openDatabase();
            switching.reset();
            QVERIFY(run.waitForEnd());
            told = owed(QStringLiteral("The push of %1 to the cloud was not made: %2 was opened before it could start.")
                            .arg(databases.first(), databases.last()),
                        databases.first());
        } else {
            bool heldWhenTold = false;
            MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept, MessageBoxWatch::Accept,
                                    MessageBoxWatch::Accept });
            boxes.setOnShown([&](BWMessageBox *box) {
                if (box->text() == kUnfinished)
                    heldWhenTold = page->holdsDatabase();
            });
            page->replaceCloudButton()->click();
            if (end == QLatin1String("logout")) {
                QVERIFY(QTest::qWaitFor([&] { return !cloud.requestsTo(kPostPath).isEmpty(); }, 15000));
                page->logoutButton()->click();
                cause = QStringLiteral("The push to the cloud was stopped because you logged out.");
            }
            told = owed(cause, databases.first());
            QVERIFY(run.waitForEnd());
            QVERIFY(boxes.waitForBoxes(end == QLatin1String("logout") ? 4 : 3));
            QCOMPARE(boxes.seen().at(1).informativeText, kToCloud);
            QCOMPARE(boxes.seen().last().text, kUnfinished);
            QCOMPARE(boxes.seen().last().informativeText, told);
            QCOMPARE(boxes.seen().last().parent.data(), page);
            QVERIFY(heldWhenTold);
            QTRY_VERIFY(!page->holdsDatabase());
        }
        QCOMPARE(run.completed(), 0);
        QCOMPARE(cloud.requestsTo(kResetPath).size(), end == QLatin1String("other database") ? 0 : 1);
        QCOMPARE(page->lastSyncLabel()->text(), kError + told);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);
        const QString lacking =
            statusShownWhole(wired.dialog, databases,
                             QStringLiteral("cloudpage-unfinished-push-%1-%2")
                                 .arg(TestDatabase::backendName(backend), QString::fromUtf8(QTest::currentDataTag())));
        QVERIFY2(lacking.isEmpty(), qPrintable(lacking));
    }

    void anUnfinishedPushIsOwedByItsFile_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("post refused") << "refused";
        QTest::newRow("post unanswered") << "unanswered";
        QTest::newRow("logout, then login") << "logout";
        QTest::newRow("post refused, then another database") << "switch";
        QTest::newRow("program killed") << "killed";
    }
    // Once the service has emptied the cloud for Replace Cloud, the file
    // records that its items are owed until the push has posted them:
    // however the push ends, even with the program, the next sync with
    // the file sends every item, and the one after only what changed.
    void anUnfinishedPushIsOwedByItsFile()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(QString, end);
        // Synced after both items were logged: a sync that knew of no debt
        // would send neither.
        QVERIFY(SyncFixture::synced(kCloudKey, SyncFixture::at(6, 1, 10)));
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.setReply(kResetPath, Reply::ok("<status=reset>"));
        const bool refused = end == QLatin1String("refused") || end == QLatin1String("switch");
        // A stalled post is held until the logout or the kill, however slow
        // the machine; unanswered, it runs into the transfer time-out.
        if (end != QLatin1String("unanswered"))
            CloudEndpoint::setTransferTimeoutMs(0);
        cloud.queueReply(kPostPath, refused ? Reply::withStatus(500) : Reply::stall());
        auto wired = std::make_unique<WiredDialog>();
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept, MessageBoxWatch::Accept,
                                MessageBoxWatch::Accept });
        wired->page()->replaceCloudButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return !cloud.requestsTo(kPostPath).isEmpty(); }, 15000));
        if (end == QLatin1String("killed")) {
            // The window and the sync client go at once, as at a kill or a
            // power loss; the next start opens the file again.
            wired.reset();
            QVERIFY(DBHandler().openConnection());
            wired = std::make_unique<WiredDialog>();
        } else {
            if (end == QLatin1String("logout"))
                wired->page()->logoutButton()->click();
            QVERIFY(boxes.waitForBoxes(end == QLatin1String("logout") ? 4 : 3));
            QCOMPARE(boxes.seen().last().text, kUnfinished);
            QTRY_VERIFY(!wired->page()->holdsDatabase());
        }
        if (end == QLatin1String("logout"))
            logIn(cloud);
        if (end == QLatin1String("switch")) {
            // Another database's sync sends its own items only.
            const QVariantList first = databaseKeys();
            QVERIFY(TestDatabase::openFresh(backend));
            logIn(cloud);
            QVERIFY(SyncFixture::row(QStringLiteral("tlitems"), { { "uid", "b1" }, { "name", "Other file" } }));
            QVERIFY(SyncFixture::logged(QStringLiteral("INSERT"), QStringLiteral("tlitems"), QStringLiteral("b1"),
                                        SyncFixture::at(7, 1, 10)));
            cloud.clearRequests();
            Recorder other(&wired->controller);
            wired->page()->syncNowButton()->click();
            QVERIFY(other.waitForEnd());
            QCOMPARE(other.completed(), 1);
            QCOMPARE(postedItems(cloud), QStringList({ "b1" }));
            QVERIFY(openAgain(first));
        }

        // The next syncs are answered: no short deadline for them, which a
        // busy machine ran into.
        CloudEndpoint::setTransferTimeoutMs(0);
        CloudPage *page = wired->page();
        page->refreshLoginState();
        Recorder run(&wired->controller);
        cloud.clearRequests();
        page->syncNowButton()->click();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.failures(), QList<int>());
        QCOMPARE(postedItems(cloud), QStringList({ "i1", "i2" }));
        QCOMPARE(page->lastSyncLabel()->text(),
                 QStringLiteral("Last Sync with Cloud: ") + QSettings().value(QStringLiteral("lastCloudSync")).toString());
        cloud.clearRequests();
        page->syncNowButton()->click();
        QVERIFY(run.waitForEnd(2));
        QCOMPARE(run.failures(), QList<int>());
        QCOMPARE(postedItems(cloud), QStringList());
    }

    void aWipeWithoutItsAnswerIsOwedByItsFile_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("told");
        QTest::newRow("no answer until the deadline")
            << "told" << Reply::stall()
            << QStringLiteral("The cloud service stopped answering: nothing came for %1 s, the longest this program "
                              "waits in silence (a fixed limit).")
                       .arg(QString::number(TestEnvironment::scaledMs(400) / 1000.0, 'g', 3))
                + mayBeEmptied(kFileMark);
        QTest::newRow("connection closed after the wipe") << "told" << Reply::closeConnection()
                                                          << kClosed + mayBeEmptied(kFileMark);
        QTest::newRow("service unavailable") << "told" << Reply::withStatus(503)
                                             << httpError(503) + mayBeEmptied(kFileMark);
        // A clear refusal: the debt is kept, and costs one full send.
        QTest::newRow("wipe refused") << "told" << Reply::ok("<error=token>") << kRefused + sendsAll(kFileMark);
        // The window and the sync client go at once, as at a kill or a power
        // loss, while the wipe is out.
        QTest::newRow("program killed after sending it") << "killed" << Reply::stall() << QString();
    }
    // The file records that the cloud is owed its items before the wipe
    // goes out: whether the service's answer is lost, never read or a
    // refusal, the next sync with the file sends every item, once each (the
    // cloud's copy of an item meets the local one by uid), and the sync
    // after it only what changed.
    void aWipeWithoutItsAnswerIsOwedByItsFile()
    {
        QFETCH(QString, end);
        QFETCH(Reply, reply);
        QFETCH(QString, told);
        told.replace(kFileMark, openDatabase());
        // Synced after both items were logged: a sync that knew of no debt
        // would send neither.
        QVERIFY(SyncFixture::synced(kCloudKey, SyncFixture::at(6, 1, 10)));
        CloudServiceDouble cloud;
        logIn(cloud);
        // The cloud still holds one of them.
        answerRun(cloud, document(insertUpdate(QStringLiteral("tlitems"), { { "uid", "i1" }, { "name", "First" } })));
        cloud.setReply(kResetPath, reply);
        const bool killed = end == QLatin1String("killed");
        if (killed)
            CloudEndpoint::setTransferTimeoutMs(0);
        // What another connection to the file read when the wipe arrived.
        int syncStatesAtWipe = -1;
        {
            QSqlDatabase elsewhere = QSqlDatabase::cloneDatabase(BWDBHelper::masterDatabase(), QStringLiteral("ELSEWHERE"));
            QVERIFY(elsewhere.open());
        }
        const auto closeElsewhere = qScopeGuard([] { QSqlDatabase::removeDatabase(QStringLiteral("ELSEWHERE")); });
        connect(&cloud, &CloudServiceDouble::requestReceived, this, [&](const CloudServiceDouble::Request &request) {
            if (request.path != kResetPath || syncStatesAtWipe >= 0)
                return;
            QSqlQuery query(QSqlDatabase::database(QStringLiteral("ELSEWHERE")));
            if (query.exec(QStringLiteral("select count(*) from tlsync")) && query.next())
                syncStatesAtWipe = query.value(0).toInt();
        });
        auto wired = std::make_unique<WiredDialog>();
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        wired->page()->replaceCloudButton()->click();
        if (killed) {
            QVERIFY(QTest::qWaitFor([&] { return !cloud.requestsTo(kResetPath).isEmpty(); }, 15000));
            wired.reset();
            QVERIFY(DBHandler().openConnection());
            logIn(cloud);
            wired = std::make_unique<WiredDialog>();
        } else {
            QVERIFY(boxes.waitForBoxes(2));
            QTRY_VERIFY(!wired->page()->holdsDatabase());
            QTRY_VERIFY(!SyncActivity::isHeld());
        }
        QVERIFY(!wired->controller.isFullPushQueued());

        // The next syncs are answered: no short deadline for them, which a
        // busy machine ran into.
        CloudEndpoint::setTransferTimeoutMs(0);
        CloudPage *page = wired->page();
        page->refreshLoginState();
        Recorder run(&wired->controller);
        cloud.clearRequests();
        page->syncNowButton()->click();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.failures(), QList<int>());
        QCOMPARE(postedItems(cloud), QStringList({ "i1", "i2" }));
        QCOMPARE(TestDatabase::column(QStringLiteral("select uid from tlitems order by uid")),
                 QStringList({ "i1", "i2" }));
        cloud.clearRequests();
        page->syncNowButton()->click();
        QVERIFY(run.waitForEnd(2));
        QCOMPARE(run.failures(), QList<int>());
        QCOMPARE(postedItems(cloud), QStringList());
        QCOMPARE(syncStatesAtWipe, 0);
        QCOMPARE(boxes.count(), killed ? 1 : 2);
        if (!killed) {
            QCOMPARE(boxes.seen().at(1).text, kFailed);
            QCOMPARE(boxes.seen().at(1).informativeText, told);
        }
    }

    // A file that cannot record the debt is not wiped: the cloud keeps
    // what it holds, the user is told, and nothing waits or holds.
    void aFileThatCannotRecordTheDebtIsNotWiped()
    {
        QVERIFY(SyncFixture::synced(kCloudKey, SyncFixture::at(6, 1, 10)));
        QVERIFY(TestDatabase::refuse(QStringLiteral("delete"), QStringLiteral("tlsync")));
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.setReply(kResetPath, Reply::ok("<status=reset>"));
        WiredDialog wired;
        Recorder run(&wired.controller);
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        wired.page()->replaceCloudButton()->click();
        QVERIFY(boxes.waitForBoxes(2));
        QCOMPARE(boxes.seen().at(1).parent.data(), wired.page());
        QCOMPARE(boxes.seen().at(1).text, kFailed);
        QCOMPARE(boxes.seen().at(1).informativeText,
                 QStringLiteral("Replace Cloud was not sent: %1 could not record that all of its items are owed to "
                                "the cloud (the database refused). Nothing was changed.")
                     .arg(openDatabase()));
        QTRY_VERIFY(!wired.page()->holdsDatabase());
        QTRY_VERIFY(!SyncActivity::isHeld());
        QVERIFY(cloud.requests().isEmpty());
        QCOMPARE(run.started(), 0);
        QVERIFY(!wired.controller.isFullPushQueued());
        QCOMPARE(syncRecordLines(), QStringList({ kCloudKey + QStringLiteral(" 2024-06-01 10:00:00 +0000") }));
        QCOMPARE(boxes.count(), 2);
    }

    // A termination signal while the notice of an unfinished push is shown:
    // nobody is there to close it, so it closes at once and the database is
    // let go (the program's end waits for that).
    void anUnattendedEndClosesTheNotice()
    {
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.setReply(kResetPath, Reply::ok("<status=reset>"));
        cloud.setReply(kPostPath, Reply::withStatus(500));
        WiredDialog wired;
        CloudPage *page = wired.page();
        QSignalSpy released(page, &CloudPage::databaseReleased);
        // The question and the reset's result are answered; the notice is not.
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        bool heldAtNotice = false;
        bool closedAtOnce = false;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            const QList<BWMessageBox *> shown = page->findChildren<BWMessageBox *>();
            for (BWMessageBox *box : shown) {
                if (!box->isVisible() || box->text() != kUnfinished)
                    continue;
                look.stop();
                heldAtNotice = page->holdsDatabase();
                page->endUnattended();
                closedAtOnce = !box->isVisible();
                // Left open, it would hold the test as it would the program.
                if (!closedAtOnce)
                    box->reject();
                return;
            }
        });
        look.start(10);
        page->replaceCloudButton()->click();
        QTRY_COMPARE(released.count(), 1);
        QVERIFY(heldAtNotice);
        QVERIFY(closedAtOnce);
        QVERIFY(!page->holdsDatabase());
        QCOMPARE(boxes.count(), 2);
    }

    void aPostedPushLeavesTheNextSyncOnlyWhatChanged_data()
    {
        QTest::addColumn<bool>("syncedBefore");
        QTest::newRow("never synced before") << false;
        QTest::newRow("synced before") << true;
    }
    // Once the push has posted every item, the sync recorded is the
    // push's: the next sync sends what changed since it began.
    void aPostedPushLeavesTheNextSyncOnlyWhatChanged()
    {
        QFETCH(bool, syncedBefore);
        if (syncedBefore)
            QVERIFY(SyncFixture::synced(kCloudKey, SyncFixture::at(6, 1, 10)));
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.setReply(kResetPath, Reply::ok("<status=reset>"));
        WiredDialog wired;
        Recorder run(&wired.controller);
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        wired.page()->replaceCloudButton()->click();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.completed(), 1);
        QCOMPARE(postedItems(cloud), QStringList({ "i1", "i2" }));
        QTRY_VERIFY(!wired.page()->holdsDatabase());
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(syncRecordLines(), QStringList({ kCloudKey + QStringLiteral(" 2026-12-13 04:52:44 +0000") }));

        QVERIFY(SyncFixture::row(QStringLiteral("tlitems"), { { "uid", "i3" }, { "name", "Later" } }));
        QVERIFY(SyncFixture::logged(QStringLiteral("INSERT"), QStringLiteral("tlitems"), QStringLiteral("i3"),
                                    QStringLiteral("2026-12-13 05:10:00 +0000")));
        cloud.clearRequests();
        wired.page()->syncNowButton()->click();
        QVERIFY(run.waitForEnd(2));
        QCOMPARE(run.failures(), QList<int>());
        QCOMPARE(postedItems(cloud), QStringList({ "i3" }));
    }

    // A database that refuses the wipe: the page says the local data was
    // not replaced, and every table is as it was.
    void replaceLocalOnADatabaseThatRefusesTheWipe()
    {
        CloudServiceDouble cloud;
        logIn(cloud);
        cloud.setReply(kResetPath, Reply::ok("<status=reset>"));
        QVERIFY(TestDatabase::refuse(QStringLiteral("delete"), QStringLiteral("tlitems")));
        const QStringList before = SyncFixture::dump();
        WiredDialog wired;
        QSignalSpy emptied(&wired.dialog, &PreferencesDialog::resetAllTablesRequested);
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        wired.page()->replaceLocalButton()->click();
        QVERIFY(boxes.waitForBoxes(2));
        QCOMPARE(emptied.count(), 1);
        const MessageBoxWatch::Seen result = boxes.seen().at(1);
        QCOMPARE(result.parent.data(), wired.page());
        QCOMPARE(result.text, kFailed);
        QCOMPARE(result.informativeText, kNotReplaced);
        QCOMPARE(SyncFixture::dump(), before);
        // The reset is over and has let go of the database: no box follows.
        QVERIFY(!wired.page()->holdsDatabase());
        QTRY_VERIFY(!SyncActivity::isHeld());
        QCOMPARE(boxes.count(), 2);
    }

    void resetNeedsAnAccountAndAnInstallationId_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("device");
        QTest::newRow("no token") << QString() << kDevice;
        QTest::newRow("token with a space") << QStringLiteral("0123 456789") << kDevice;
        QTest::newRow("installation id of 9") << kToken << QStringLiteral("123456789");
    }
    void resetNeedsAnAccountAndAnInstallationId()
    {
        QFETCH(QString, token);
        QFETCH(QString, device);
        CloudServiceDouble cloud;
        logIn(cloud, kEmail, token);
        QSettings().setValue(QStringLiteral("UUID"), device);
        cloud.setReply(kResetPath, Reply::ok("<status=reset>"));
        WiredDialog wired;
        QSignalSpy emptied(&wired.dialog, &PreferencesDialog::resetAllTablesRequested);
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        const QStringList before = SyncFixture::dump();
        wired.page()->cloudReplaceEverythingOnLocalDevicePressed();
        QCOMPARE(boxes.count(), 1);
        // No reset began: nothing holds the database or the syncs.
        QVERIFY(!wired.page()->holdsDatabase());
        QVERIFY(!SyncActivity::isHeld());
        QCOMPARE(CloudServiceDouble::repliesUnderWay(&wired.dialog), 0);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(cloud.requests().isEmpty());
        QCOMPARE(emptied.count(), 0);
        QCOMPARE(SyncFixture::dump(), before);
    }

    void pushModifiedResetsOnlyTheCloudsSyncState()
    {
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        using SyncFixture::at;
        QVERIFY(SyncFixture::synced(kCloudKey, at(6, 1, 10)));
        QVERIFY(SyncFixture::synced(QStringLiteral("PHONE-1"), at(6, 1, 10)));
        WiredDialog wired;
        CloudPage *page = wired.page();
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        page->pushModifiedButton()->click();
        QVERIFY(boxes.waitForBoxes(2));
        const MessageBoxWatch::Seen result = boxes.seen().at(1);
        QCOMPARE(result.parent.data(), page);
        QCOMPARE(result.text, kCompleted);
        QCOMPARE(result.informativeText, kToCloud);
        QVERIFY(cloud.requests().isEmpty());
        QCOMPARE(TestDatabase::column(QStringLiteral("select syncpartner from tlsync")),
                 QStringList({ QStringLiteral("PHONE-1") }));

        // With no sync state left for the cloud the next run sends every row.
        Recorder run(&wired.controller);
        page->syncNowButton()->click();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.completed(), 1);
        QCOMPARE(postedItems(cloud), QStringList({ "i1", "i2" }));
    }

    void pushModifiedWithoutAnEmailDoesNothing()
    {
        CloudServiceDouble cloud;
        logIn(cloud, QStringLiteral("a@b.c"));
        QVERIFY(SyncFixture::synced(QStringLiteral("127.0.0.1:A@B.C"), SyncFixture::at(6, 1, 10)));
        WiredDialog wired;
        QSignalSpy partner(&wired.dialog, &PreferencesDialog::resetSyncWithPartnerRequested);
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        wired.page()->cloudPushModifiedPressed();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(partner.count(), 0);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 1);
    }
};

TESSALY_TEST_MAIN(TestCloudPageResync)
#include "tst_cloudpageresync.moc"
