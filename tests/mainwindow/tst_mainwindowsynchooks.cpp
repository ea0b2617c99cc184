#include "ActionModel.h"
#include "ApprovedPartnersList.h"
#include "BWAuthenticateDialog.h"
#include "BWCloudSyncController.h"
#include "BWDBHelper.h"
#include "BWMessageBox.h"
#include "CloudAccount.h"
#include "CloudPage.h"
#include "CloudServiceDouble.h"
#include "CloudSyncRun.h"
#include "DatabaseSettingsKeys.h"
#include "DialogDriver.h"
#include "HeldWriteQueue.h"
#include "ItemColumn.h"
#include "LargeTextEditor.h"
#include "LevelPasswords.h"
#include "LogCapture.h"
#include "MainWindowFixture.h"
#include "MessageBoxWatch.h"
#include "PartnerAppDouble.h"
#include "PasswordDigest.h"
#include "PreferencesDBHandlerLocal.h"
#include "PreferencesDialog.h"
#include "ProjectModel.h"
#include "QueuedWritesStatus.h"
#include "BWDeclarativeView.h"
#include "QuickViewTestSupport.h"
#include "SyncServer.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLBonjourBrowser.h"
#include "TLCollectionDetailsInspector.h"
#include "TLProjectDockWidget.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "WindowWriteQueue.h"

#include <QDir>
#include <QHostAddress>
#include <QHostInfo>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimeZone>
#include <QTimer>
#include <QTreeWidget>

using namespace MainWindowFixture;

// Runs in a private network namespace with its own dbus and avahi daemons
// (tests/support/dnssd-namespace.sh): the window's announcement never
// leaves it.
namespace {

const QString kInbox = QStringLiteral("GLOBAL INBOX");

using TestEnvironment::inDnsSdNamespace;

QByteArray phoneDocument(const QByteArray &records)
{
    return "<!DOCTYPE SYNC>\n<SYNC Sender=\"PHONE\" Version=\"1.0\">\n<INSERT_UPDATE>\n<tlitems>\n" + records
        + "</tlitems>\n</INSERT_UPDATE>\n</SYNC>\n";
}

bool addItem(const QString &uid, const QString &name, int level = 0, const QString &list = kInbox)
{
    return BWDBHelper::runCommand(
        QStringLiteral("insert into tlitems (uid, name, tlprojects_uid, protectionlevel) values (?, ?, ?, ?)"),
        { uid, name, list, level });
}

QString value(const QString &statement, const QVariantList &values = {})
{
    return BWDBHelper::selectValue(statement, values).toString();
}

// A count read from a database file on a connection of the test's own.
int countIn(const QString &file, const QString &statement)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("LOOK"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        if (db.open() && query.exec(statement) && query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("LOOK"));
    return count;
}

// Runs a statement on a database file through a connection of the test's
// own.
bool runIn(const QString &file, const QString &statement, const QVariantList &values = {})
{
    bool ran = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("WRITE"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        ran = db.open() && query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        ran = ran && query.exec();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("WRITE"));
    return ran;
}

bool addItemIn(const QString &file, const QString &uid, const QString &name)
{
    return runIn(file, QStringLiteral("insert into tlitems (uid, name, tlprojects_uid) values (?, ?, ?)"),
                 { uid, name, kInbox });
}

} // namespace

class tst_MainWindowSyncHooks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void serverStartedAndAnnounced();
    void partnerExchangeReloadsAtLevelZero();
    void newPartnerIsAskedAbout_data();
    void newPartnerIsAskedAbout();
    void cloudSyncEndsReload_data();
    void cloudSyncEndsReload();
    void authorisingALevel();
    void preferencesOpenOnceAtTheAskedPage();
    void resetPartner();
    void forgettingAPartner();
    void resetAllTables();
    void databaseChangeRebuildsAndReconnects();
    void databaseSwitchWritesQueuedChangesFirst();
    void databaseSwitchWaitsForATextWindowsSave();
    void cloudResetBeforeASwitchActsOnItsFile_data();
    void cloudResetBeforeASwitchActsOnItsFile();
    void detailsFieldTypedWhileASwitchWaits();
    void failedServerAndCloudSyncAtStart();
    // The window closes in these: the next case shows it again.
    void replaceCloudsPushHoldsItsFile_data();
    void replaceCloudsPushHoldsItsFile();
    void exitWaitsForACloudReset_data();
    void exitWaitsForACloudReset();

private:
    bool shown(const QString &uid) const;
    // Options › Storage, Select… and that file.
    void selectDatabaseFile(const QString &file);
    // The same, and waits until the window has switched.
    void switchTo(const QString &file);
    void authorise(const QString &password);
    PartnerAppDouble::Exchange syncPhone(const QByteArray &id, const QByteArray &records);

    std::unique_ptr<MainWindow> m_window;
    // What the window logged from its construction on.
    std::unique_ptr<LogCapture> m_log;
    QTemporaryDir m_folder;
};

void tst_MainWindowSyncHooks::initTestCase()
{
    qRegisterMetaType<TLBonjourRecord>();
    qRegisterMetaType<QList<TLBonjourRecord>>();
    if (inDnsSdNamespace()) {
        // Never announce anything on a real network.
        const QString realNetwork = TestEnvironment::realNetworkUp();
        QVERIFY2(realNetwork.isEmpty(), qPrintable(realNetwork));
    }
    PasswordDigest::pinIterations(1000);
    LevelPasswords::setRefusalDelay(0);
    // The tool windows show their real views (the details window's fields).
    QuickViewTestSupport::useBuiltQmlFolder();
    QVERIFY(openDatabase(TestDatabase::SQLite));
    QVERIFY(addItem(QStringLiteral("open"), QStringLiteral("Open item")));
    QVERIFY(addItem(QStringLiteral("secret"), QStringLiteral("Level three"), 3));
    LevelPasswords::setPassword(3, QStringLiteral("three"));
    m_log = std::make_unique<LogCapture>();
    m_window = build();
    QVERIFY(show(m_window.get()));
}

void tst_MainWindowSyncHooks::cleanupTestCase()
{
    m_window.reset();
}

void tst_MainWindowSyncHooks::init()
{
    if (!m_window->isVisible())
        QVERIFY(show(m_window.get()));
    // Each case starts on the Inbox at level 0.
    m_window->actionPanel()->setProtectionLevel(0, true);
    m_window->projectSidePanel()->projectModel()->setProtectionLevel(0);
    m_window->goToInbox();
}

bool tst_MainWindowSyncHooks::shown(const QString &uid) const
{
    ActionModel *model = m_window->actionPanel()->itemModel();
    return model && model->indexForUID(uid).isValid();
}

void tst_MainWindowSyncHooks::selectDatabaseFile(const QString &file)
{
    QVERIFY(MainWindowFixture::selectDatabaseFile(*m_window, file));
}

void tst_MainWindowSyncHooks::switchTo(const QString &file)
{
    selectDatabaseFile(file);
    QTRY_COMPARE_WITH_TIMEOUT(BWDBHelper::masterDatabase().databaseName(), file, 30000);
    QTRY_VERIFY(!m_window->isSwitchingDatabase());
}

void tst_MainWindowSyncHooks::authorise(const QString &password)
{
    auto answered = DialogDriver::answerNextModalWhere(
        [](QWidget *w) { return qobject_cast<BWAuthenticateDialog *>(w) != nullptr; },
        [password](QWidget *w) {
            auto *dialog = qobject_cast<BWAuthenticateDialog *>(w);
            if (password.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->findChild<QLineEdit *>(QStringLiteral("password"))->setText(password);
            dialog->acceptButton()->click();
        });
    m_window->command(QStringLiteral("&Authorize..."))->trigger();
    QVERIFY(*answered);
}

PartnerAppDouble::Exchange tst_MainWindowSyncHooks::syncPhone(const QByteArray &id, const QByteArray &records)
{
    PartnerAppDouble phone;
    if (!phone.connectTo(m_window->partnerSyncServer()->serverPort()))
        return {};
    return phone.runExchange(id, phoneDocument(records));
}

void tst_MainWindowSyncHooks::serverStartedAndAnnounced()
{
    // Captures do not nest: this one ends here.
    const std::unique_ptr<LogCapture> log = std::move(m_log);
    SyncServer *server = m_window->partnerSyncServer();
    QVERIFY(server);
    QVERIFY(server->isListening());
    QVERIFY(server->serverPort() > 0);
    QCOMPARE(server->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(server->database().connectionName(), QStringLiteral("MASTER"));
    TLBonjourBrowser *browser = m_window->partnerBrowser();
    QVERIFY(browser);
    if (!inDnsSdNamespace())
        QSKIP("the announcement needs the private namespace with its daemons");

    // The browser sees the window's own announcement, and the window logs it.
    const QString name = QStringLiteral("Tessaly:Win %1").arg(QHostInfo::localHostName());
    QTRY_VERIFY_WITH_TIMEOUT(!browser->currentRecords().isEmpty(), 10000);
    const TLBonjourRecord own = browser->currentRecords().first();
    QCOMPARE(own.serviceName, name);
    QCOMPARE(own.registeredType, QStringLiteral("_fernlight1._tcp"));
    QTRY_VERIFY_WITH_TIMEOUT(log->contains(QStringLiteral("Bonjour service: \"%1\" \"_fernlight1._tcp\"").arg(name)),
                             5000);
}

// After a partner exchange the lists are rebuilt at level 0, and the Inbox
// shows what the phone sent.
void tst_MainWindowSyncHooks::partnerExchangeReloadsAtLevelZero()
{
    QSettings().setValue(QStringLiteral("syncApprovedPartners"), QStringList { QStringLiteral("P1") });
    authorise(QStringLiteral("three"));
    QVERIFY(shown(QStringLiteral("secret")));
    m_window->goToTrash();
    const QPointer<ProjectModel> before = m_window->projectSidePanel()->projectModel();
    QCOMPARE(before->protectionLevel(), 3);

    const auto exchange = syncPhone("P1", "<RECORD uid=\"phone1\" name=\"From the phone\" tlprojects_uid=\""
                                              + kInbox.toUtf8() + "\"/>\n");
    QVERIFY(exchange.complete);
    ProjectModel *after = m_window->projectSidePanel()->projectModel();
    QVERIFY(after != before);
    QCOMPARE(after->protectionLevel(), 0);
    QCOMPARE(m_window->projectSidePanel()->currentIndexDBID(), kInbox);
    QCOMPARE(m_window->actionPanel()->currentListUID(), kInbox);
    QVERIFY(shown(QStringLiteral("phone1")));
    QVERIFY(shown(QStringLiteral("open")));
    QVERIFY(!shown(QStringLiteral("secret")));
}

void tst_MainWindowSyncHooks::newPartnerIsAskedAbout_data()
{
    QTest::addColumn<bool>("allow");
    QTest::newRow("allowed") << true;
    QTest::newRow("denied") << false;
}

// A partner that showed its code is let in only by the user's answer in
// the window's question.
void tst_MainWindowSyncHooks::newPartnerIsAskedAbout()
{
    QFETCH(bool, allow);
    // Shown as the text it is, markup and all.
    const QString id = allow ? QStringLiteral("<b>NEW1</b>") : QStringLiteral("NEW2 &amp;");
    MessageBoxWatch boxes({ allow ? MessageBoxWatch::Accept : MessageBoxWatch::Reject });
    QList<Qt::TextFormat> formats;
    boxes.setOnShown([&formats](BWMessageBox *box) {
        for (QLabel *label : box->findChildren<QLabel *>())
            formats << label->textFormat();
    });
    PartnerAppDouble phone;
    QVERIFY(phone.connectTo(m_window->partnerSyncServer()->serverPort()));
    phone.sendLine("+FIRST SYNC");
    QVERIFY(!phone.takeUntil("\n").isEmpty());
    phone.sendLine("+GET SYNC " + id.toUtf8());
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.seen().first().text, QStringLiteral("Allow the new sync partner?"));
    QCOMPARE(boxes.seen().first().parent.data(), m_window.get());
    // The box says who asks and from where, and does not make the code a
    // proof of the device.
    const QString told = boxes.seen().first().informativeText;
    QVERIFY2(told.contains(QStringLiteral("\"%1\"").arg(id)), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("127.0.0.1")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("does not show which device")), qPrintable(told));
    QVERIFY(!formats.isEmpty());
    for (const Qt::TextFormat format : std::as_const(formats))
        QCOMPARE(format, Qt::PlainText);
    if (allow) {
        QVERIFY(phone.takeUntil("\n-GET SYNC\n").contains("<SYNC"));
        QVERIFY(SyncServer::approvedPartners().contains(id));
    } else {
        QVERIFY(phone.waitForClosed());
        QVERIFY(!SyncServer::approvedPartners().contains(id));
    }
}

void tst_MainWindowSyncHooks::cloudSyncEndsReload_data()
{
    QTest::addColumn<QString>("run"); // empty: the signal alone
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("completed") << QString() << 0 << true;
    QTest::newRow("token refused") << QString() << int(BWCloudSyncController::TokenRefused) << false;
    QTest::newRow("pulled rows written, then an attachment redirected")
        << "attachment redirected" << int(BWCloudSyncController::Redirected) << true;
    QTest::newRow("pulled data refused") << "refused" << int(BWCloudSyncController::PullRefused) << false;
}

// A cloud run that wrote pulled rows rebuilds the lists at level 0, also
// when it then failed; one that wrote nothing leaves them.
void tst_MainWindowSyncHooks::cloudSyncEndsReload()
{
    QFETCH(QString, run);
    QFETCH(int, code);
    QFETCH(bool, reloads);
    authorise(QStringLiteral("three"));
    m_window->goToTrash();
    const QPointer<ProjectModel> before = m_window->projectSidePanel()->projectModel();
    BWCloudSyncController *cloud = m_window->cloudSync();
    QVERIFY(cloud);
    CloudServiceDouble service;
    const auto loggedOut = qScopeGuard([] { CloudAccount::clearToken(); });
    if (run.isEmpty()) {
        if (code == 0)
            Q_EMIT cloud->cloudSyncCompleted();
        else
            Q_EMIT cloud->cloudSyncFailed(code);
    } else {
        using namespace CloudSyncRun;
        logIn(service);
        const QString item = QStringLiteral("cloud-") + run.left(4);
        QByteArray records = insertUpdate(QStringLiteral("tlitems"), { { "uid", item }, { "name", "From the cloud" } });
        if (run == QLatin1String("refused"))
            records += insertUpdate(QStringLiteral("tlitems"), { { "uid", "x" }, { "nosuchcolumn", "x" } });
        answerRun(service, document(records + attachmentList({ QStringLiteral("att-missing") })));
        service.setReply(kPullPath, CloudServiceDouble::Reply::redirect(307, "/cloud/elsewhere.php"));
        CloudSyncRun::Recorder recorder(cloud);
        cloud->requestSyncWithCloud();
        QVERIFY(recorder.waitForEnd());
        QCOMPARE(recorder.failures(), QList<int>({ code }));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid=?"), { item }), reloads ? 1 : 0);
    }
    if (reloads) {
        QVERIFY(m_window->projectSidePanel()->projectModel() != before);
        QCOMPARE(m_window->actionPanel()->currentListUID(), kInbox);
        QVERIFY(!shown(QStringLiteral("secret")));
    } else {
        QCOMPARE(m_window->projectSidePanel()->projectModel(), before.data());
        QCOMPARE(m_window->actionPanel()->currentListUID(), QStringLiteral("GLOBAL DELETED"));
    }
}

void tst_MainWindowSyncHooks::authorisingALevel()
{
    QVERIFY(!shown(QStringLiteral("secret")));
    const int countBefore = m_window->actionPanel()->itemModel()->rowCount();

    // A rejected or wrong password changes nothing.
    authorise(QString());
    QVERIFY(!shown(QStringLiteral("secret")));
    QCOMPARE(m_window->actionPanel()->itemModel()->rowCount(), countBefore);
    QCOMPARE(m_window->projectSidePanel()->projectModel()->protectionLevel(), 0);

    LogCapture log;
    authorise(QStringLiteral("three"));
    QVERIFY(shown(QStringLiteral("secret")));
    QCOMPARE(m_window->projectSidePanel()->projectModel()->protectionLevel(), 3);
    QCOMPARE(log.count(QStringLiteral("Authenticated protection level: 3")), 1);

    // The item panel's own request opens the same dialog.
    auto answered = DialogDriver::answerNextModalWhere(
        [](QWidget *w) { return qobject_cast<BWAuthenticateDialog *>(w) != nullptr; },
        [](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    Q_EMIT m_window->actionPanel()->requestAuthenticationTriggered();
    QVERIFY(*answered);
    QVERIFY(shown(QStringLiteral("secret")));
}

void tst_MainWindowSyncHooks::preferencesOpenOnceAtTheAskedPage()
{
    QVERIFY(!m_window->preferencesWindow());
    m_window->command(QStringLiteral("&Options"))->trigger();
    PreferencesDialog *dialog = m_window->preferencesWindow();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->pageStack()->currentIndex(), int(PreferencesDialog::GenericPageIndex));

    dialog->selectPage(PreferencesDialog::SecurityPageIndex);
    dialog->hide();
    m_window->showCloudSyncPreferences();
    QCOMPARE(m_window->preferencesWindow(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->pageStack()->currentIndex(), int(PreferencesDialog::CloudSyncPageIndex));

    m_window->preferences(PreferencesDialog::StoragePageIndex);
    QCOMPARE(m_window->preferencesWindow(), dialog);
    QCOMPARE(dialog->pageStack()->currentIndex(), int(PreferencesDialog::StoragePageIndex));

    // Its sync requests reach the cloud client, once each.
    QSignalSpy started(m_window->cloudSync(), &BWCloudSyncController::cloudSyncFailed);
    Q_EMIT dialog->syncNowWithCloudRequested();
    Q_EMIT dialog->fullPushSyncWithCloudRequested();
    QCOMPARE(started.count(), 2); // not logged in: both end at once
    QCOMPARE(started.at(0).at(0).toInt(), int(BWCloudSyncController::NotLoggedIn));
    // The cloud page follows the window's client (the full push's refusal
    // says what the cloud may hold).
    QCOMPARE(dialog->cloudPage()->lastSyncLabel()->text(),
             QStringLiteral("Cloud Sync Error: ")
                 + m_window->cloudSync()->failureText(BWCloudSyncController::NotLoggedIn));
    QVERIFY(dialog->cloudPage()->lastSyncLabel()->text().contains(
        BWCloudSyncController::failureReason(BWCloudSyncController::NotLoggedIn)));
    dialog->close();
}

// The partner's sync records go; another partner's stay. With a widget the
// outcome is told on it.
void tst_MainWindowSyncHooks::resetPartner()
{
    const QString insert = QStringLiteral("insert into tlsync (syncpartner, lastsync, success) values (?, ?, ?)");
    QVERIFY(BWDBHelper::runCommand(insert, { QStringLiteral("P7"), QStringLiteral("2024-01-01 10:00:00 +0000"), 1 }));
    QVERIFY(BWDBHelper::runCommand(insert, { QStringLiteral("P8"), QStringLiteral("2024-01-01 10:00:00 +0000"), 1 }));
    const QPointer<ProjectModel> before = m_window->projectSidePanel()->projectModel();
    QSettings().setValue(QStringLiteral("syncApprovedPartners"), QStringList({ "P1", "P8" }));

    m_window->resetSyncWithPartnerRequested(QStringLiteral("P7"), nullptr);
    QCOMPARE(TestDatabase::count(QStringLiteral("tlsync"), QStringLiteral("syncpartner='P7'")), 0);
    QCOMPARE(TestDatabase::count(QStringLiteral("tlsync"), QStringLiteral("syncpartner='P8'")), 1);

    m_window->preferences(PreferencesDialog::CloudSyncPageIndex);
    PreferencesDialog *dialog = m_window->preferencesWindow();
    MessageBoxWatch boxes({ MessageBoxWatch::Accept });
    Q_EMIT dialog->resetSyncWithPartnerRequested(QStringLiteral("P8"), dialog);
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.seen().first().text, QStringLiteral("Application Sync Reset Completed"));
    QCOMPARE(boxes.seen().first().parent.data(), dialog);
    QCOMPARE(TestDatabase::count(QStringLiteral("tlsync"), QStringLiteral("syncpartner='P8'")), 0);
    // The approval goes with it: P8 is asked about again.
    QCOMPARE(SyncServer::approvedPartners(), QStringList({ "P1" }));
    // The partner of the earlier exchange keeps its record.
    QCOMPARE(TestDatabase::count(QStringLiteral("tlsync"), QStringLiteral("syncpartner='P1' and success='YES'")), 1);
    // No view is rebuilt.
    QCOMPARE(m_window->projectSidePanel()->projectModel(), before.data());
    dialog->close();
}

// The Cloud Sync page lists the phones this computer serves; forgetting
// one ends its exchange at once, and its next connection is asked about.
void tst_MainWindowSyncHooks::forgettingAPartner()
{
    const QString id = QStringLiteral("<i>Ann's phone</i>");
    QSettings().setValue(QStringLiteral("syncApprovedPartners"), QStringList { QStringLiteral("P5"), id });
    QVERIFY(BWDBHelper::runCommand(QStringLiteral("insert into tlsync (syncpartner, lastsync, success) values (?, ?, ?)"),
                                   { QStringLiteral("P5"), QStringLiteral("2024-05-01 08:00:00 +0000"),
                                     QStringLiteral("YES") }));
    SyncServer *server = m_window->partnerSyncServer();
    PartnerAppDouble phone;
    QVERIFY(phone.connectTo(server->serverPort()));
    phone.sendLine("+GET SYNC " + id.toUtf8());
    QVERIFY(!phone.takeUntil("\n-GET SYNC\n").isEmpty());

    m_window->preferences(PreferencesDialog::CloudSyncPageIndex);
    PreferencesDialog *dialog = m_window->preferencesWindow();
    auto *partners = dialog->cloudPage()->findChild<ApprovedPartnersList *>();
    QVERIFY(partners);
    QVERIFY(partners->isVisible());
    QTreeWidget *list = partners->list();
    const auto rowOf = [list](const QString &partner) -> QTreeWidgetItem * {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(0) == partner)
                return list->topLevelItem(i);
        }
        return nullptr;
    };
    QVERIFY(rowOf(QStringLiteral("P5")) && rowOf(id));
    const QDateTime lastSync(QDate(2024, 5, 1), QTime(8, 0), QTimeZone::utc());
    QCOMPARE(rowOf(QStringLiteral("P5"))->text(1), QLocale().toString(lastSync.toLocalTime(), QLocale::ShortFormat));
    QCOMPARE(rowOf(id)->text(1), QStringLiteral("Never"));
    // The tooltip shows the id as it stands, as the row does, though a
    // tooltip that looks like markup is read as markup.
    const QString tip = rowOf(id)->toolTip(0);
    QTextDocument shown;
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    QCOMPARE(shown.toPlainText(), id);
    TestEnvironment::grab(dialog, QStringLiteral("cloudpage-approved-partners"));

    list->setCurrentItem(rowOf(QStringLiteral("P5")));
    // A database that keeps the records: the device stays, and the user is
    // told.
    QVERIFY(TestDatabase::refuse(QStringLiteral("delete"), QStringLiteral("tlsync")));
    {
        MessageBoxWatch refused({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        partners->forgetButton()->click();
        QVERIFY(refused.waitForBoxes(2));
        QCOMPARE(refused.seen().at(1).text, QStringLiteral("The device could not be forgotten"));
    }
    QVERIFY(TestDatabase::stopRefusing(QStringLiteral("delete"), QStringLiteral("tlsync")));
    QVERIFY(rowOf(QStringLiteral("P5")));
    QVERIFY(SyncServer::approvedPartners().contains(QStringLiteral("P5")));
    QVERIFY(phone.isConnected());

    list->setCurrentItem(rowOf(id));
    MessageBoxWatch boxes({ MessageBoxWatch::Accept });
    partners->forgetButton()->click();
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.seen().first().text, QStringLiteral("Forget this device?"));
    QVERIFY2(boxes.seen().first().informativeText.contains(QLatin1Char('"') + id + QLatin1Char('"')),
             qPrintable(boxes.seen().first().informativeText));
    QVERIFY(phone.waitForClosed());
    QCOMPARE(SyncServer::approvedPartners(), QStringList { QStringLiteral("P5") });
    QCOMPARE(TestDatabase::count(QStringLiteral("tlsync"), QStringLiteral("syncpartner=?"), { id }), 0);
    QVERIFY(!rowOf(id));
    QVERIFY(rowOf(QStringLiteral("P5")));
    dialog->close();

    MessageBoxWatch question({ MessageBoxWatch::Reject });
    PartnerAppDouble again;
    QVERIFY(again.connectTo(server->serverPort()));
    again.sendLine("+FIRST SYNC");
    QVERIFY(!again.takeUntil("\n").isEmpty());
    again.sendLine("+GET SYNC " + id.toUtf8());
    QVERIFY(question.waitForBoxes(1));
    QCOMPARE(question.seen().first().text, QStringLiteral("Allow the new sync partner?"));
    QVERIFY(again.waitForClosed());
}

// Every table emptied, the Inbox shown at level 0 counts, while the item
// panel keeps the level the user unlocked.
void tst_MainWindowSyncHooks::resetAllTables()
{
    authorise(QStringLiteral("three"));
    m_window->goToTrash();
    m_window->preferences(PreferencesDialog::CloudSyncPageIndex);
    CloudPage *page = m_window->preferencesWindow()->cloudPage();

    // "Replace Local" on a database that refuses the wipe: the page tells
    // of the failure and nothing changed.
    CloudServiceDouble cloud;
    CloudSyncRun::logIn(cloud);
    cloud.setReply(QStringLiteral("/cloud/resetsync.php"), CloudServiceDouble::Reply::ok("<status=reset>"));
    page->refreshLoginState();
    QVERIFY(TestDatabase::refuse(QStringLiteral("delete"), QStringLiteral("tlitems")));
    const int items = TestDatabase::count(QStringLiteral("tlitems"));
    {
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        page->replaceLocalButton()->click();
        QVERIFY(boxes.waitForBoxes(2));
        QCOMPARE(boxes.seen().at(1).text, QStringLiteral("Application Sync Reset Failed"));
        QVERIFY(boxes.seen().at(1).informativeText.contains(QStringLiteral("Nothing was changed on this computer.")));
    }
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), items);
    QCOMPARE(m_window->actionPanel()->currentListUID(), QStringLiteral("GLOBAL DELETED"));
    QVERIFY(TestDatabase::stopRefusing(QStringLiteral("delete"), QStringLiteral("tlitems")));
    CloudAccount::clearToken();

    // A title typed into a new row and not entered yet goes with the
    // reset, without a word of a change refused.
    m_window->goToInbox();
    m_window->command(QLatin1String("&Add Task"))->trigger();
    auto *title = m_window->actionPanel()->actionTree()->viewport()->findChild<QLineEdit *>(
        QStringLiteral("titleLineEdit"));
    QVERIFY(title && title->isVisible());
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Typed before the reset"));
    MessageBoxWatch noBox;

    // The reset runs in the background; the window says so meanwhile.
    QStatusBar *status = m_window->statusBar();
    Q_EMIT m_window->preferencesWindow()->resetAllTablesRequested();
    QCOMPARE(status->currentMessage(), QStringLiteral("Resetting the database: stopping every sync..."));
    QTRY_COMPARE_WITH_TIMEOUT(status->currentMessage(), QStringLiteral("The database was reset."), 30000);
    m_window->preferencesWindow()->close();
    // What the reset's end left to write is written or refused, and told.
    QTRY_VERIFY(WindowWriteQueue::isIdle());
    QCOMPARE(noBox.count(), 0);
    QVERIFY(!qobject_cast<BWMessageBox *>(QApplication::activeModalWidget()));

    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), 0);
    // Every approval went with the sync state.
    QCOMPARE(SyncServer::approvedPartners(), QStringList());
    QCOMPARE(m_window->projectSidePanel()->currentIndexDBID(), kInbox);
    QCOMPARE(m_window->actionPanel()->currentListUID(), kInbox);
    QCOMPARE(m_window->projectSidePanel()->projectModel()->protectionLevel(), 0);
    QCOMPARE(m_window->actionPanel()->itemModel()->rowCount(), 0);

    // Still level 3 in the item panel: a new protected item shows.
    QVERIFY(addItem(QStringLiteral("secret2"), QStringLiteral("Level three again"), 3));
    m_window->goToInbox();
    QVERIFY(shown(QStringLiteral("secret2")));
}

// A change of database in the options opens "MASTER" anew: the lists show
// the new database and the next partner exchange writes there.
void tst_MainWindowSyncHooks::databaseChangeRebuildsAndReconnects()
{
    QVERIFY(m_folder.isValid());
    const QString path = m_folder.filePath(QStringLiteral("other.sqlite"));
    QVERIFY(addItem(QStringLiteral("old1"), QStringLiteral("In the old database")));
    m_window->goToInbox();
    QVERIFY(shown(QStringLiteral("old1")));
    const QPointer<ProjectModel> before = m_window->projectSidePanel()->projectModel();

    QSettings settings;
    settings.setValue(QLatin1String(DatabaseSettingsKeys::kSelection), 0);
    settings.setValue(QLatin1String(DatabaseSettingsKeys::kServer), path);
    settings.setValue(QLatin1String(DatabaseSettingsKeys::kName), path);
    settings.sync();
    m_window->preferences(PreferencesDialog::StoragePageIndex);
    Q_EMIT m_window->preferencesWindow()->databasePreferencesChanged();
    m_window->preferencesWindow()->close();

    // Once every sync has stopped, from the event loop; the switch is done
    // once the Inbox is shown, from the event loop after it.
    QTRY_COMPARE(BWDBHelper::masterDatabase().databaseName(), path);
    QTRY_VERIFY(!m_window->isSwitchingDatabase());
    QVERIFY(m_window->projectSidePanel()->projectModel() != before);
    QCOMPARE(m_window->actionPanel()->currentListUID(), kInbox);
    QVERIFY(!shown(QStringLiteral("old1")));
    QCOMPARE(m_window->partnerSyncServer()->database().databaseName(), path);

    QSettings().setValue(QStringLiteral("syncApprovedPartners"), QStringList { QStringLiteral("P1") });
    const auto exchange = syncPhone("P1", "<RECORD uid=\"phone2\" name=\"Into the new file\" tlprojects_uid=\""
                                              + kInbox.toUtf8() + "\"/>\n");
    QVERIFY(exchange.complete);
    QCOMPARE(value(QStringLiteral("select name from tlitems where uid=?"), { QStringLiteral("phone2") }),
             QStringLiteral("Into the new file"));
    QVERIFY(shown(QStringLiteral("phone2")));
}

// The Storage page's Select... while the window's queue still writes
// changes made in the current database: they are all written there, with
// their sync-log rows, and only then does the window switch; nothing of
// them reaches the new one. The window goes on and says so meanwhile.
void tst_MainWindowSyncHooks::databaseSwitchWritesQueuedChangesFirst()
{
    const QString first = BWDBHelper::masterDatabase().databaseName();
    const QString second = m_folder.filePath(QStringLiteral("second.tdb"));
    PreferencesDBHandlerLocal().createDatabaseWithPath(second);
    QVERIFY(addItem(QStringLiteral("renamed"), QStringLiteral("Rename me")));
    QVERIFY(addItem(QStringLiteral("deleted"), QStringLiteral("Delete me")));
    QVERIFY(BWDBHelper::runCommand(QStringLiteral("insert into tlcontexts (uid, subject) values (?, ?)"),
                                   { QStringLiteral("desk"), QStringLiteral("Desk") }));
    m_window->goToInbox();
    QTRY_VERIFY(shown(QStringLiteral("renamed")) && shown(QStringLiteral("deleted")));
    const int logRows = value(QStringLiteral("select count(*) from tlsynclog")).toInt();

    HeldWriteQueue queue;
    queue.hold(BWDBHelper::masterDatabase());
    // A new task, a rename, a context link and a deletion, as the window
    // makes them while its queue writes.
    m_window->command(QLatin1String("&Add Task"))->trigger();
    TLActionTreeWidget *tree = m_window->actionPanel()->actionTree();
    const QString added = tree->currentIndex().siblingAtColumn(ItemColumn::Uid).data().toString();
    QVERIFY(!added.isEmpty());
    auto *items = qobject_cast<ActionModel *>(tree->model());
    QVERIFY(items);
    const QModelIndex renamed = items->indexForUID(QStringLiteral("renamed"));
    QVERIFY(items->setData(renamed.siblingAtColumn(ItemColumn::Name), QStringLiteral("Renamed")));
    QVERIFY(items->addContextToItem(QStringLiteral("desk"), QStringLiteral("renamed"), QString()));
    // The Delete key on the row.
    tree->setCurrentIndex(items->indexForUID(QStringLiteral("deleted")));
    tree->delSelectedItem();
    QVERIFY(!items->indexForUID(QStringLiteral("deleted")).isValid());
    QVERIFY(WindowWriteQueue::isBusy());

    LogCapture log;
    selectDatabaseFile(second);
    // Every sync has stopped and the switch waits for the queue; nothing
    // switches while it holds changes of the first (an absence check:
    // nothing tells when a switch that did not wait would have come).
    QTRY_COMPARE(m_window->statusBar()->currentMessage(),
                 QStringLiteral("Saving your changes before the database is switched..."));
    QTest::qWait(200);
    QCOMPARE(BWDBHelper::masterDatabase().databaseName(), first);
    QVERIFY(m_window->isSwitchingDatabase());
    QVERIFY(m_window->queuedWritesStatus()->isVisible());

    queue.release();
    QTRY_COMPARE_WITH_TIMEOUT(BWDBHelper::masterDatabase().databaseName(), second, 20000);
    QTRY_VERIFY(!m_window->isSwitchingDatabase());
    QCOMPARE(m_window->partnerSyncServer()->database().databaseName(), second);
    QVERIFY(!m_window->queuedWritesStatus()->isVisible());
    // Nothing read through a connection of the first after the switch (the
    // date strip's badges are counted in the second).
    QVERIFY2(!log.contains(QStringLiteral("SQL failed")), qPrintable(log.lines().join(QLatin1Char('\n'))));

    QCOMPARE(countIn(first, QStringLiteral("select count(*) from tlitems where uid='%1'").arg(added)), 1);
    QCOMPARE(countIn(first, QStringLiteral("select count(*) from tlitems where uid='renamed' and name='Renamed'")), 1);
    QCOMPARE(countIn(first, QStringLiteral("select count(*) from tlitemcontext where itemuid='renamed' "
                                           "and contextuid='desk'")),
             1);
    QCOMPARE(countIn(first, QStringLiteral("select count(*) from tlitems where uid='deleted' and deleted_flag=1")),
             1);
    // Each change with its sync-log row: the item, its name, the link and
    // the deletion at least.
    QVERIFY(countIn(first, QStringLiteral("select count(*) from tlsynclog")) >= logRows + 4);
    QCOMPARE(countIn(second, QStringLiteral("select count(*) from tlitems")), 0);
    QCOMPARE(countIn(second, QStringLiteral("select count(*) from tlitemcontext")), 0);
    QCOMPARE(countIn(second, QStringLiteral("select count(*) from tlsynclog")), 0);
}

// A long note's save under way when the switch is asked for is written to
// the database it came from; a text window left open across the switch
// writes to neither.
void tst_MainWindowSyncHooks::databaseSwitchWaitsForATextWindowsSave()
{
    const QString first = BWDBHelper::masterDatabase().databaseName();
    const QString second = m_folder.filePath(QStringLiteral("after-note.tdb"));
    PreferencesDBHandlerLocal().createDatabaseWithPath(second);
    QVERIFY(addItem(QStringLiteral("noted"), QStringLiteral("Noted")));
    // As the window writes a long note: in its queue, on the database the
    // window names when the text is handed over.
    const auto writeNote = [](const QString &text, const LargeTextEditor::Done &done) {
        WindowWriteQueue::run(
            BWDBHelper::masterDatabase(),
            [text](QSqlDatabase &db) {
                QSqlQuery query(db);
                query.prepare(QStringLiteral("update tlitems set comment=? where uid='noted'"));
                query.addBindValue(text);
                return query.exec() && query.numRowsAffected() == 1;
            },
            QCoreApplication::instance(),
            [done](bool stored) { done(stored ? QString() : QStringLiteral("the database did not take it.")); });
    };
    QString note;
    for (int line = 0; line < 60000; ++line)
        note += QStringLiteral("line %1 of a long note\n").arg(line);
    bool awaiting = false;
    QPointer<LargeTextEditor> saving = LargeTextEditor::openAwaiting(
        m_window.get(), QStringLiteral("switch/saving"), QStringLiteral("Note"), QString(), writeNote, &awaiting);
    saving->takeText(note);
    QPointer<LargeTextEditor> left = LargeTextEditor::openAwaiting(
        m_window.get(), QStringLiteral("switch/left"), QStringLiteral("Note"), QString(), writeNote, &awaiting);
    left->takeText(QStringLiteral("short note"));
    QTRY_VERIFY_WITH_TIMEOUT(saving->isLoaded() && left->isLoaded(), 30000);
    saving->textEdit()->moveCursor(QTextCursor::Start);
    QTest::keyClicks(saving->textEdit(), QStringLiteral("Saved "));
    QTest::keyClicks(left->textEdit(), QStringLiteral("Typed "));
    QVERIFY(!saving->save());
    QVERIFY(saving->isSaving());

    selectDatabaseFile(second);
    QTRY_COMPARE_WITH_TIMEOUT(BWDBHelper::masterDatabase().databaseName(), second, 30000);
    QTRY_VERIFY(!m_window->isSwitchingDatabase());
    QTRY_VERIFY(saving.isNull());
    QCOMPARE(countIn(first, QStringLiteral("select count(*) from tlitems where uid='noted' and comment like 'Saved line 0 %'")),
             1);
    QCOMPARE(countIn(second, QStringLiteral("select count(*) from tlitems")), 0);

    QVERIFY(left && left->isVisible());
    QVERIFY(!left->save());
    QVERIFY2(left->status().contains(QStringLiteral("no longer open")), qPrintable(left->status()));
    // Anything the save had queued is in by now.
    QTRY_VERIFY(WindowWriteQueue::isIdle());
    QCOMPARE(countIn(second, QStringLiteral("select count(*) from tlitems")), 0);
    QCOMPARE(countIn(first, QStringLiteral("select count(*) from tlitems where comment like 'Typed %'")), 0);
    left->letGo();
    QTRY_VERIFY(left.isNull());
}

void tst_MainWindowSyncHooks::cloudResetBeforeASwitchActsOnItsFile_data()
{
    QTest::addColumn<bool>("replaceLocal");
    QTest::newRow("Replace Local") << true;
    QTest::newRow("Replace Cloud") << false;
}

// Replace Local or Replace Cloud confirmed with one file open, then
// another picked in the Storage page before the cloud answers: the reset
// empties, or the push sends, the file it was confirmed on, and only then
// does the window switch. The file picked is left as it was.
void tst_MainWindowSyncHooks::cloudResetBeforeASwitchActsOnItsFile()
{
    QFETCH(bool, replaceLocal);
    const QString tag = replaceLocal ? QStringLiteral("local") : QStringLiteral("cloud");
    const QString confirmed = m_folder.filePath(QStringLiteral("confirmed-%1.tdb").arg(tag));
    const QString picked = m_folder.filePath(QStringLiteral("picked-%1.tdb").arg(tag));
    PreferencesDBHandlerLocal().createDatabaseWithPath(confirmed);
    PreferencesDBHandlerLocal().createDatabaseWithPath(picked);
    QVERIFY(addItemIn(confirmed, QStringLiteral("a1"), QStringLiteral("In the confirmed file")));
    QVERIFY(addItemIn(picked, QStringLiteral("b1"), QStringLiteral("In the picked file")));
    switchTo(confirmed);

    CloudServiceDouble cloud;
    CloudSyncRun::logIn(cloud);
    CloudSyncRun::answerRun(cloud);
    // The answer comes once the switch is seen waiting for it.
    cloud.setReply(QStringLiteral("/cloud/resetsync.php"), CloudServiceDouble::Reply::held("<status=reset>"));
    m_window->preferences(PreferencesDialog::CloudSyncPageIndex);
    CloudPage *page = m_window->preferencesWindow()->cloudPage();
    page->refreshLoginState();
    MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
    (replaceLocal ? page->replaceLocalButton() : page->replaceCloudButton())->click();
    QTRY_COMPARE(cloud.requestsTo(QStringLiteral("/cloud/resetsync.php")).size(), 1);

    selectDatabaseFile(picked);
    QVERIFY(m_window->isSwitchingDatabase());
    QCOMPARE(BWDBHelper::masterDatabase().databaseName(), confirmed);
    QCOMPARE(m_window->statusBar()->currentMessage(),
             QStringLiteral("Waiting for the cloud reset to finish before the database is switched..."));
    cloud.releaseHeld();

    QTRY_COMPARE_WITH_TIMEOUT(BWDBHelper::masterDatabase().databaseName(), picked, 30000);
    QTRY_VERIFY(!m_window->isSwitchingDatabase());
    QVERIFY(boxes.waitForBoxes(2));
    QCOMPARE(boxes.seen().at(1).text, QStringLiteral("Application Sync Reset Completed"));
    QCOMPARE(cloud.requestsTo(QStringLiteral("/cloud/resetsync.php")).size(), 1);
    if (replaceLocal) {
        QCOMPARE(countIn(confirmed, QStringLiteral("select count(*) from tlitems")), 0);
        QCOMPARE(cloud.requestsTo(CloudSyncRun::kPostPath).size(), 0);
    } else {
        // The whole push went out before the switch, from the confirmed file.
        const auto posts = cloud.requestsTo(CloudSyncRun::kPostPath);
        QCOMPARE(posts.size(), 1);
        const QByteArray sent = CloudSyncRun::formValue(posts.first(), QStringLiteral("xml"));
        QVERIFY(sent.contains(QByteArray("In the confirmed file").toBase64()));
        QVERIFY(!sent.contains(QByteArray("In the picked file").toBase64()));
        QCOMPARE(countIn(confirmed, QStringLiteral("select count(*) from tlitems where uid='a1'")), 1);
    }
    QCOMPARE(countIn(picked, QStringLiteral("select count(*) from tlitems")), 1);
    QCOMPARE(countIn(picked, QStringLiteral("select count(*) from tlitems where uid='b1'")), 1);
    QVERIFY(shown(QStringLiteral("b1")));
    m_window->preferencesWindow()->close();
    CloudAccount::clearToken();
}

// A project's title typed into the details window, not entered, while a
// switch waits for the queue: it is written to the file it was typed for,
// and the file picked keeps its own.
void tst_MainWindowSyncHooks::detailsFieldTypedWhileASwitchWaits()
{
    const QString typedFor = m_folder.filePath(QStringLiteral("typed-for.tdb"));
    const QString picked = m_folder.filePath(QStringLiteral("picked-after-typing.tdb"));
    const QString addProject = QStringLiteral("insert into tlprojects (uid, name, super_uid) values ('p1', 'Plan', '0')");
    for (const QString &file : { typedFor, picked }) {
        PreferencesDBHandlerLocal().createDatabaseWithPath(file);
        QVERIFY(runIn(file, addProject));
        QVERIFY(addItemIn(file, QStringLiteral("held"), QStringLiteral("Held")));
    }
    switchTo(typedFor);
    HeldWriteQueue queue;
    queue.hold(BWDBHelper::masterDatabase());
    m_window->goToInbox();
    auto *items = m_window->actionPanel()->itemModel();
    QTRY_VERIFY(items->indexForUID(QStringLiteral("held")).isValid());
    QVERIFY(items->setData(items->indexForUID(QStringLiteral("held")).siblingAtColumn(ItemColumn::Name),
                           QStringLiteral("Renamed while held")));
    QVERIFY(WindowWriteQueue::isBusy());
    m_window->goToProject(QStringLiteral("p1"));
    if (!m_window->detailsWindow()->isVisible())
        m_window->toggleCollectionDetailsEditor();
    TLCollectionDetailsInspector *details = m_window->detailsWindow();
    QTRY_COMPARE(details->uid(), QStringLiteral("p1"));
    selectDatabaseFile(picked);
    QTRY_COMPARE(m_window->statusBar()->currentMessage(),
                 QStringLiteral("Saving your changes before the database is switched..."));
    QVERIFY(m_window->isSwitchingDatabase());
    // Re-sync is refused meanwhile, and says why.
    {
        m_window->preferences(PreferencesDialog::CloudSyncPageIndex);
        CloudServiceDouble cloud;
        CloudSyncRun::logIn(cloud);
        CloudPage *page = m_window->preferencesWindow()->cloudPage();
        page->refreshLoginState();
        MessageBoxWatch refused({ MessageBoxWatch::Accept });
        page->replaceLocalButton()->click();
        QVERIFY(refused.waitForBoxes(1));
        QVERIFY2(refused.seen().first().informativeText.contains(QStringLiteral("Another database is being opened")),
                 qPrintable(refused.seen().first().informativeText));
        // So is a sync, in the page's last-sync line until the switch is done.
        page->syncNowButton()->click();
        QTRY_VERIFY2(page->lastSyncLabel()->text().contains(QStringLiteral("The database is being switched")),
                     qPrintable(page->lastSyncLabel()->text()));
        // Refused before it began: no run is out that could send anything.
        QVERIFY(!m_window->cloudSync()->isSyncInProgress());
        QCOMPARE(cloud.requests().size(), 0);
        CloudAccount::clearToken();
        m_window->preferencesWindow()->close();
    }

    QQuickItem *title = QuickViewTestSupport::findItem(details->view(), QStringLiteral("projectTitleInput"));
    QVERIFY2(title, qPrintable(details->view()->source().toString()));
    details->activateWindow();
    title->forceActiveFocus();
    QTRY_VERIFY(title->hasActiveFocus());
    QTest::keyClick(details->view(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(details->view(), QStringLiteral("Typed during the switch"));
    QCOMPARE(title->property("text").toString(), QStringLiteral("Typed during the switch"));

    queue.release();
    QTRY_COMPARE_WITH_TIMEOUT(BWDBHelper::masterDatabase().databaseName(), picked, 30000);
    QTRY_VERIFY(!m_window->isSwitchingDatabase());
    QVERIFY2(m_window->preferencesWindow()->cloudPage()->lastSyncLabel()->text().startsWith(
                 QStringLiteral("Last Sync with Cloud: ")),
             qPrintable(m_window->preferencesWindow()->cloudPage()->lastSyncLabel()->text()));
    QTRY_VERIFY(WindowWriteQueue::isIdle());
    QCOMPARE(countIn(typedFor, QStringLiteral("select count(*) from tlprojects where uid='p1' and "
                                               "name='Typed during the switch'")),
             1);
    QCOMPARE(countIn(typedFor, QStringLiteral("select count(*) from tlitems where name='Renamed while held'")), 1);
    QCOMPARE(countIn(picked, QStringLiteral("select count(*) from tlprojects where uid='p1' and name='Plan'")), 1);
    QCOMPARE(countIn(picked, QStringLiteral("select count(*) from tlitems where name='Held'")), 1);
}

// A server that cannot listen leaves a trace and no announcement; a
// cloud sync at start runs when the options ask for it.
void tst_MainWindowSyncHooks::failedServerAndCloudSyncAtStart()
{
    CloudServiceDouble cloud;
    QVERIFY(cloud.isListening());
    cloud.useAsCloudService();
    CloudSyncRun::logIn(cloud);
    CloudSyncRun::answerRun(cloud);

    // Any other value starts nothing, logged in as the user is.
    QSettings().setValue(QStringLiteral("cloudAutoSyncType"), 2);
    {
        const int requests = int(cloud.requests().size());
        auto quiet = build();
        // A sync at start begins as the window is built: none runs, so
        // nothing goes out.
        QVERIFY(!quiet->cloudSync()->isSyncInProgress());
        QCOMPARE(int(cloud.requests().size()), requests);
    }
    QSettings().setValue(QStringLiteral("cloudAutoSyncType"), 1);

    LogCapture log;
    // An address of no interface here.
    MainWindow::setPartnerServerAddress(QHostAddress(QStringLiteral("192.0.2.1")));
    auto second = std::make_unique<MainWindow>(nullptr);
    MainWindow::setPartnerServerAddress(QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(log.count(QStringLiteral("Bonjour Server startup failed. Bailing out.")), 1);
    QVERIFY(!second->partnerBrowser());
    QVERIFY(!second->partnerSyncServer()->isListening());

    QVERIFY(second->cloudSync()->isSyncInProgress());
    QVERIFY(cloud.waitForRequests(1));
    QCOMPARE(cloud.requests().first().path, CloudSyncRun::kConfirmPath);
    QSignalSpy completed(second->cloudSync(), &BWCloudSyncController::cloudSyncCompleted);
    QTRY_VERIFY_WITH_TIMEOUT(!second->cloudSync()->isSyncInProgress(), 15000);
    QCOMPARE(completed.count(), 1);
    QCOMPARE(second->actionPanel()->currentListUID(), kInbox);
    QSettings().remove(QStringLiteral("cloudAutoSyncType"));
}

void tst_MainWindowSyncHooks::replaceCloudsPushHoldsItsFile_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<bool>("postFails");
    QTest::newRow("Select... of another file") << "select" << false;
    QTest::newRow("Exit") << "exit" << false;
    QTest::newRow("Select... of another file, post refused") << "select" << true;
    QTest::newRow("Exit, post refused") << "exit" << true;
    // SIGTERM, SIGHUP and SIGINT, as main answers them: nobody is there to
    // be told.
    QTest::newRow("termination signal, post refused") << "signal" << true;
}

// Replace Cloud confirmed on one file, and while its full push is out
// Replace Local is clicked, then another file is picked in the Storage
// page or the program is left. No second reset starts, so none reaches
// the cloud that this computer does not carry out; the switch or the Exit
// waits for the push, which sends the confirmed file, and neither file
// loses anything. A push the service refuses is told of before the switch
// or the Exit goes on (a termination signal ends the program without a
// box), and the confirmed file owes its items: the next sync with it sends
// them all.
void tst_MainWindowSyncHooks::replaceCloudsPushHoldsItsFile()
{
    QFETCH(QString, leave);
    QFETCH(bool, postFails);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")),
                                                                           QStringLiteral("-"));
    const QString confirmed = m_folder.filePath(QStringLiteral("pushed-%1.tdb").arg(tag));
    const QString picked = m_folder.filePath(QStringLiteral("picked-during-push-%1.tdb").arg(tag));
    PreferencesDBHandlerLocal().createDatabaseWithPath(confirmed);
    PreferencesDBHandlerLocal().createDatabaseWithPath(picked);
    QVERIFY(addItemIn(confirmed, QStringLiteral("a1"), QStringLiteral("In the pushed file")));
    QVERIFY(addItemIn(picked, QStringLiteral("b1"), QStringLiteral("In the file picked during the push")));
    // Synced after a1 was stored: a sync that knew of no debt would send it
    // no more.
    const QString cloudKey = QStringLiteral("127.0.0.1:") + CloudSyncRun::kEmail.toUpper();
    QVERIFY(runIn(confirmed, QStringLiteral("insert into tlsync (syncpartner, lastsync, success) values (?, ?, 'YES')"),
                  { cloudKey, QStringLiteral("2024-06-01 10:00:00 +0000") }));
    switchTo(confirmed);

    CloudServiceDouble cloud;
    CloudSyncRun::logIn(cloud);
    CloudSyncRun::answerRun(cloud);
    cloud.setReply(QStringLiteral("/cloud/resetsync.php"), CloudServiceDouble::Reply::ok("<status=reset>"));
    // The service holds the push until the test lets it go (and Qt sends it
    // again once that connection closes unanswered).
    cloud.queueReply(CloudSyncRun::kPostPath, CloudServiceDouble::Reply::stall());
    if (postFails)
        cloud.queueReply(CloudSyncRun::kPostPath, CloudServiceDouble::Reply::withStatus(500));
    m_window->preferences(PreferencesDialog::CloudSyncPageIndex);
    CloudPage *page = m_window->preferencesWindow()->cloudPage();
    page->refreshLoginState();
    // Replace Cloud's question and result, the refused push's notice; a
    // second reset would use the rest.
    MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept, MessageBoxWatch::Accept,
                            MessageBoxWatch::Accept });
    // Where the window was when the refused push was told of.
    bool toldBeforeLeaving = false;
    boxes.setOnShown([&](BWMessageBox *box) {
        if (box->text() == QLatin1String("Push to the Cloud Not Finished"))
            toldBeforeLeaving = m_window->isVisible() && BWDBHelper::masterDatabase().databaseName() == confirmed;
    });
    page->replaceCloudButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(cloud.requestsTo(CloudSyncRun::kPostPath).size(), 1, 15000);
    QCOMPARE(boxes.count(), 2);

    page->replaceLocalButton()->click();
    QCOMPARE(boxes.count(), 2);
    QVERIFY(m_window->cloudSync()->isSyncInProgress());
    if (leave == QLatin1String("signal")) {
        // The program's own event loop runs, so that the quit really ends it.
        QString waiting;
        QTimer::singleShot(0, m_window.get(), [&] {
            m_window->quitWhenWritten();
            waiting = m_window->statusBar()->currentMessage();
            cloud.releaseStalled();
        });
        bool stillRunning = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, this, [&stillRunning] {
            stillRunning = true;
            QCoreApplication::exit(1);
        });
        deadline.start(30000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!stillRunning);
        QCOMPARE(waiting, QStringLiteral("Finishing the cloud reset before Tessaly closes..."));
    } else if (leave == QLatin1String("exit")) {
        m_window->command(QStringLiteral("&Exit Tessaly"))->trigger();
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->statusBar()->currentMessage(),
                 QStringLiteral("Finishing the cloud reset before Tessaly closes..."));
        cloud.releaseHeld();
        QVERIFY(m_window->cloudSync()->isSyncInProgress());
        cloud.releaseStalled();
    } else {
        selectDatabaseFile(picked);
        QVERIFY(m_window->isSwitchingDatabase());
        QCOMPARE(BWDBHelper::masterDatabase().databaseName(), confirmed);
        QCOMPARE(m_window->statusBar()->currentMessage(),
                 QStringLiteral("Waiting for the cloud reset to finish before the database is switched..."));
        QVERIFY(m_window->cloudSync()->isSyncInProgress());
        cloud.releaseStalled();
    }
    if (leave != QLatin1String("select")) {
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 30000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(BWDBHelper::masterDatabase().databaseName(), picked, 30000);
        QTRY_VERIFY(!m_window->isSwitchingDatabase());
        QVERIFY(shown(QStringLiteral("b1")));
    }
    QVERIFY(!m_window->cloudSync()->isSyncInProgress());
    const bool told = postFails && leave != QLatin1String("signal");
    QCOMPARE(boxes.count(), told ? 3 : 2);
    QCOMPARE(toldBeforeLeaving, told);
    QCOMPARE(cloud.requestsTo(QStringLiteral("/cloud/resetsync.php")).size(), 1);
    // The push went out from the confirmed file, before the switch.
    const auto posts = cloud.requestsTo(CloudSyncRun::kPostPath);
    QVERIFY(!posts.isEmpty());
    for (const auto &post : posts) {
        const QByteArray sent = CloudSyncRun::formValue(post, QStringLiteral("xml"));
        QVERIFY(sent.contains(QByteArray("In the pushed file").toBase64()));
        QVERIFY(!sent.contains(QByteArray("In the file picked during the push").toBase64()));
    }
    QCOMPARE(countIn(confirmed, QStringLiteral("select count(*) from tlitems where uid='a1'")), 1);
    QCOMPARE(countIn(picked, QStringLiteral("select count(*) from tlitems")), 1);
    QCOMPARE(countIn(picked, QStringLiteral("select count(*) from tlitems where uid='b1'")), 1);

    // The next sync with the confirmed file sends its items if the push did
    // not, and nothing more if it did.
    if (!m_window->isVisible())
        QVERIFY(show(m_window.get()));
    if (BWDBHelper::masterDatabase().databaseName() != confirmed)
        switchTo(confirmed);
    cloud.clearRequests();
    QSignalSpy ended(m_window->cloudSync(), &BWCloudSyncController::cloudSyncCompleted);
    m_window->cloudSync()->requestSyncWithCloud();
    QVERIFY(ended.wait(15000));
    const auto next = cloud.requestsTo(CloudSyncRun::kPostPath);
    QCOMPARE(next.size(), 1);
    QCOMPARE(CloudSyncRun::formValue(next.first(), QStringLiteral("xml")).contains(QByteArray("In the pushed file").toBase64()),
             postFails);
    if (m_window->preferencesWindow())
        m_window->preferencesWindow()->close();
    CloudAccount::clearToken();
}

void tst_MainWindowSyncHooks::exitWaitsForACloudReset_data()
{
    QTest::addColumn<bool>("signal");
    QTest::newRow("Exit") << false;
    // SIGTERM, SIGHUP and SIGINT, as main answers them; a second one comes
    // while the result is told.
    QTest::newRow("termination signal") << true;
}

// Exit, or a termination signal, right after Replace Local is confirmed:
// the window stays until the cloud has answered and the file is replaced,
// then closes.
void tst_MainWindowSyncHooks::exitWaitsForACloudReset()
{
    QFETCH(bool, signal);
    const QString file =
        m_folder.filePath(signal ? QStringLiteral("replaced-at-signal.tdb") : QStringLiteral("replaced-at-exit.tdb"));
    PreferencesDBHandlerLocal().createDatabaseWithPath(file);
    QVERIFY(addItemIn(file, QStringLiteral("x1"), QStringLiteral("Replaced at exit")));
    switchTo(file);
    CloudServiceDouble cloud;
    CloudSyncRun::logIn(cloud);
    // The answer comes once the window is seen waiting for it.
    cloud.setReply(QStringLiteral("/cloud/resetsync.php"), CloudServiceDouble::Reply::held("<status=reset>"));
    m_window->preferences(PreferencesDialog::CloudSyncPageIndex);
    CloudPage *page = m_window->preferencesWindow()->cloudPage();
    page->refreshLoginState();
    MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
    // The result is told before the window goes, not closed with it.
    QStringList toldWhileOpen;
    boxes.setOnShown([this, signal, &toldWhileOpen](BWMessageBox *box) {
        if (m_window->isVisible())
            toldWhileOpen << box->text();
        if (signal && toldWhileOpen.size() == 2)
            m_window->quitWhenWritten();
    });
    page->replaceLocalButton()->click();
    QVERIFY(boxes.waitForBoxes(1));

    if (signal) {
        // The program's own event loop runs, so that the quit really ends
        // it; what the file and the page hold then is kept.
        QString shown;
        int leftAtQuit = -1;
        bool heldAtQuit = true;
        QTimer::singleShot(0, m_window.get(), [this, &shown, &cloud] {
            m_window->quitWhenWritten();
            shown = m_window->statusBar()->currentMessage();
            cloud.releaseHeld();
        });
        const QMetaObject::Connection atQuit =
            connect(qApp, &QCoreApplication::aboutToQuit, this, [&file, &leftAtQuit, &heldAtQuit, page] {
                leftAtQuit = countIn(file, QStringLiteral("select count(*) from tlitems"));
                heldAtQuit = page->holdsDatabase();
            });
        bool stillRunning = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, this, [&stillRunning] {
            stillRunning = true;
            QCoreApplication::exit(1);
        });
        deadline.start(30000);
        QCOMPARE(QCoreApplication::exec(), 0);
        disconnect(atQuit);
        QVERIFY(!stillRunning);
        QCOMPARE(leftAtQuit, 0);
        QVERIFY(!heldAtQuit);
        QCOMPARE(shown, QStringLiteral("Finishing the cloud reset before Tessaly closes..."));
    } else {
        m_window->command(QStringLiteral("&Exit Tessaly"))->trigger();
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->statusBar()->currentMessage(),
                 QStringLiteral("Finishing the cloud reset before Tessaly closes..."));
        cloud.releaseHeld();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 30000);
    QCOMPARE(countIn(file, QStringLiteral("select count(*) from tlitems")), 0);
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(toldWhileOpen.value(1), QStringLiteral("Application Sync Reset Completed"));
    CloudAccount::clearToken();
}

TESSALY_TEST_MAIN(tst_MainWindowSyncHooks)
#include "tst_mainwindowsynchooks.moc"
