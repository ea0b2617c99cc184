/*
 * Drives the cloud page, alone or inside the preferences dialog, against a local service double
 * and checks what is sent, shown and stored. A typical test puts the double in force, sets the
 * reply for a path, types credentials, presses a button and waits for that button's access
 * manager; then it reads the labels, CloudAccount and the recorded requests. The e-mail lives in
 * QSettings and the token in a separate store, tied to the service in force when it was saved, so
 * the order of choosing a service and storing an account matters. Watches for message boxes and
 * opened pages must exist before the press that causes them.
 */
#include "BWCloudSyncController.h"
#include "BWDBHelper.h"
#include "BWMessageBox.h"
#include "CloudAccount.h"
#include "CloudEndpoint.h"
#include "CloudPage.h"
#include "CloudPageFixture.h"
#include "CloudServiceDouble.h"
#include "CloudSyncRun.h"
#include "ConnectionSettings.h"
#include "LogCapture.h"
#include "MessageBoxWatch.h"
#include "PreferencesDialog.h"
#include "PreferencesTestSupport.h"
#include "RefusedAddressTrap.h"
#include "SecretStore.h"
#include "SyncActivity.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "UrlCatcher.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QUrlQuery>

using namespace CloudPageFixture;
using Reply = CloudServiceDouble::Reply;
// Lets QVariant carry the type, which addColumn() and QFETCH need for a column of replies or
// answers.
Q_DECLARE_METATYPE(CloudServiceDouble::Reply)
Q_DECLARE_METATYPE(MessageBoxWatch::Answer)

namespace {

// Characters a form or a URL must carry encoded.
const QString kEmail = QStringLiteral("ann+lee&co@example.org");
// Left unencoded, & would end the form field, + would be read as a space, # would start a fragment
// and % an escape; ü takes two bytes in UTF-8.
const QString kPassword = QStringLiteral("p+ss&w#rd=1 ü%");
// Eleven characters, above the ten that the login rows show to be the minimum. It contains an =,
// the same sign that parts the tag's name from its value.
const QString kToken = QStringLiteral("T0k3n+/=abc");

const QString kWelcome = QStringLiteral("Enter Email and Password to Login or Sign Up.");
// Shown before anything is sent, when either the e-mail or the password has fewer than six
// characters.
const QString kTooShort = QStringLiteral("Enter valid email address and a password with at least 6 characters.");
const QString kLoginFailed = QStringLiteral("Login failed. Please verify your login credentials.");
const QString kSignUpFailed = QStringLiteral("Error signing up. Please check your credentials.");
// Expected both for a connection closed without a reply and for bytes that are not HTTP.
const QString kClosed =
    QStringLiteral("Could not reach the cloud service: the service closed the connection without an answer.");

// Meant for error statuses such as 403, 500 and 502. A 204 has a wording of its own in the login
// rows.
QString httpError(int status)
{
    return QStringLiteral("The cloud service answered with an error (HTTP status %1).").arg(status);
}

// The transfer time-out of these tests (see init).
int transferTimeout()
{
    // Used for the limit that init() sets and for the seconds in the expected message, so the two
    // agree on a scaled run as well.
    return TestEnvironment::scaledMs(400);
}

// What a stalled request shows once the transfer time-out gave it up.
QString stalled()
{
    // Milliseconds become seconds with at most three significant digits and no trailing zeros: 400
    // gives "0.4" and 1000 gives "1".
    return QStringLiteral("The cloud service stopped answering: nothing came for %1 s, the longest this "
                                                "program waits in silence (a fixed limit).")
        .arg(QString::number(transferTimeout() / 1000.0, 'g', 3));
}
const QString kUnreadable = QStringLiteral("The cloud service sent an answer that could not be read.");
// Tells a failure of this computer's store apart from a login that the service refused.
const QString kNotSaved = QStringLiteral(
    "Your login could not be saved on this computer: the credentials cannot be stored. Please try again.");
const QString kGray = QStringLiteral("color: rgb(100,100,100)");
const QString kRed = QStringLiteral("color: red");

// A login to the service in force.
void storeAccount(const QString &email, const QString &token)
{
    QSettings settings;
    settings.setValue(QStringLiteral("prefCloudEmail"), email);
    settings.setValue(QStringLiteral("UUID"), CloudSyncRun::kDevice);
    settings.sync();
    // The token is saved for the service in force at this moment. Put the double in force first,
    // or the account will not count as logged in to it.
    CloudAccount::setToken(token, CloudEndpoint::serviceInForce());
}

void type(CloudPage &page, const QString &email, const QString &password)
{
    page.emailEdit()->setText(email);
    page.passwordEdit()->setText(password);
}

} // namespace

class TestCloudPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows change the account, the address and the time-out, which outlive a page, so all of
    // it is set anew before each row.
    void init()
    {
        PreferencesTestSupport::clearSettings();
        // The token is not part of the settings file, so clearing the settings alone would leave
        // it behind for the next row.
        CloudAccount::clearToken();
        CloudEndpoint::setTransferTimeoutMs(transferTimeout());
    }

    void firstOpeningIsLoggedOutAndWritesNothing()
    {
        CloudPage page;
        QCOMPARE(page.emailEdit()->text(), QString());
        QCOMPARE(page.passwordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(page.accountStatusLabel()->text(), kWelcome);
        QCOMPARE(page.accountStatusLabel()->styleSheet(), kGray);
        QCOMPARE(page.lastSyncLabel()->text(), QStringLiteral("Last Sync with Cloud: Never"));
        QCOMPARE(page.lastSyncLabel()->styleSheet(), kGray);
        QCOMPARE(page.lastSyncLabel()->font().family(), QStringLiteral("Arial"));
        QCOMPARE(page.lastSyncLabel()->font().pointSizeF(), 8.0);
        // An empty list means that none of the controls that need an account can be used; the
        // button checked next works without one.
        QCOMPARE(enabledAccountControls(page), QStringList());
        QVERIFY(page.manageAccountButton()->isEnabled());
        // The page is never shown here, so isVisible() would be false for every child. isHidden()
        // tells that the bar itself was hidden.
        QVERIFY(page.syncProgressBar()->isHidden());
        QCOMPARE(page.autoSyncComboBox()->currentIndex(), 0);
        QCOMPARE(page.autoSyncComboBox()->itemText(1), QStringLiteral("Auto-Sync on Startup"));

        QStringList groups;
        for (QGroupBox *group : page.findChildren<QGroupBox *>())
            groups << group->title();
        // Compared in the order in which the groups are found, so moving or adding a group changes
        // this list.
        QCOMPARE(groups, QStringList({ "Cloud Sync Account Setup", "Synchronize", "Manage Cloud Access",
                                       "Re-Sync with Cloud", "Phones and Tablets Syncing over the Local Network" }));
        for (const char *text : { "Info...", "Instant Sign Up", "Login", "Forgot..." })
            QVERIFY2(PreferencesTestSupport::pushButton(&page, text)->isEnabled(), text);
        QCOMPARE(page.replaceCloudButton()->minimumWidth(), 130);
        QCOMPARE(page.syncNowButton()->maximumWidth(), 160);

        // Index 0 is displayed as the default, but filling the box must not save it as if the user
        // had chosen it.
        QVERIFY(!QSettings().contains(QStringLiteral("cloudAutoSyncType")));
        QVERIFY(PreferencesTestSupport::settingsFileLine(QStringLiteral("prefCloudEmail")).isEmpty());

        // Without a window to lay it out, the page has to be given its preferred size before the
        // picture is taken.
        page.resize(page.sizeHint());
        TestEnvironment::grab(&page, QStringLiteral("cloud-page-logged-out"));
    }

    void shortCredentialsSendNothing_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("sent");
        QTest::newRow("e-mail of 5") << QStringLiteral("a@b.c") << kPassword << false;
        QTest::newRow("password of 5") << kEmail << QStringLiteral("12345") << false;
        QTest::newRow("both empty") << QString() << QString() << false;
        QTest::newRow("both of 6") << QStringLiteral("a@b.cd") << QStringLiteral("123456") << true;
    }
    void shortCredentialsSendNothing()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, sent);
        CloudServiceDouble cloud;
        cloud.useAsCloudService();
        // Both paths answer with an error, so the requests that do go out leave no account behind
        // for the checks at the end.
        cloud.setReply(kLoginPath, Reply::ok("<error=1>"));
        cloud.setReply(kSignUpPath, Reply::ok("<error=1>"));
        CloudPage page;
        type(page, email, password);
        // The same page serves both buttons in turn, so the second press also shows that the first
        // one left it usable.
        for (const QString button : { "Login", "Instant Sign Up" }) {
            PreferencesTestSupport::pushButton(&page, button)->click();
            if (sent) {
                // Login and sign-up have separate access managers, so the wait has to name the one
                // the button used.
                QVERIFY(waitForReply(button == QLatin1String("Login") ? page.loginManager() : page.signUpManager()));
                continue;
            }
            QCOMPARE(page.accountStatusLabel()->text(), kTooShort);
            QCOMPARE(page.accountStatusLabel()->styleSheet(), kRed);
        }
        // One request for each button. A sign-up that succeeded would bring a login of its own and
        // make it three.
        QCOMPARE(cloud.requests().size(), sent ? 2 : 0);
        QVERIFY(!QSettings().contains(QStringLiteral("prefCloudEmail")));
    }

    // An empty `token` marks a reply that must not log in; `status` is then the text shown in red.
    void loginReplies_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("status");

        const QString in = kEmail + QStringLiteral(" logged in.");
        QTest::newRow("token") << Reply::ok("<token=" + kToken.toUtf8() + ">") << kToken << in;
        QTest::newRow("token and line break") << Reply::ok("<token=" + kToken.toUtf8() + ">\r\n") << kToken << in;
        // Only the part up to the first closing bracket is the token; tags after it are ignored.
        QTest::newRow("token and more tags") << Reply::ok("<token=" + kToken.toUtf8() + "><status=ok>") << kToken
                                             << in;
        // Blanks around the token are cut off before it is measured and stored.
        QTest::newRow("padded token") << Reply::ok("<token=  " + kToken.toUtf8() + " >") << kToken << in;
        // The boundary: ten characters are taken, and nine in the next row are not.
        QTest::newRow("token of 10") << Reply::ok("<token=0123456789>") << QStringLiteral("0123456789") << in;
        QTest::newRow("token of 9") << Reply::ok("<token=012345678>") << QString() << kUnreadable;
        // White space inside the token cannot be trimmed away and makes the whole answer
        // unreadable, even though the rest is long enough.
        QTest::newRow("token with a space") << Reply::ok("<token=01234 56789>") << QString() << kUnreadable;
        QTest::newRow("token with a tab") << Reply::ok("<token=01234\t56789>") << QString() << kUnreadable;
        // Eleven bytes in all, so the reply is no shorter than others that count; it fails because
        // nothing is left inside the tag.
        QTest::newRow("empty token") << Reply::ok("<token=>   ") << QString() << kUnreadable;
        QTest::newRow("error") << Reply::ok("<error=17>") << QString() << kLoginFailed;
        // An error tag is a refused login even without a code, unlike an answer that has neither
        // tag.
        QTest::newRow("error without code") << Reply::ok("<error=>\n\n") << QString() << kLoginFailed;
        // Tags are compared with regard to case.
        QTest::newRow("capital tag") << Reply::ok("<TOKEN=" + kToken.toUtf8() + ">") << QString() << kUnreadable;
        QTest::newRow("short") << Reply::ok("<token=>") << QString() << kUnreadable;
        QTest::newRow("web page") << Reply::ok("<html>Maintenance</html>") << QString() << kUnreadable;
        // The length is given because the literal holds a zero byte: seven characters for the
        // opening of the tag and the zero make eight. Without it the array would end before the
        // zero.
        QTest::newRow("zero byte") << Reply::ok(QByteArray("<token=\0", 8) + kToken.toUtf8() + ">") << QString()
                                   << kUnreadable;
        // The status is judged before the body, so a well-formed token on an error page does not
        // log in.
        QTest::newRow("token on an error page") << Reply::withStatus(500, "<token=" + kToken.toUtf8() + ">")
                                                << QString() << httpError(500);
        QTest::newRow("forbidden") << Reply::withStatus(403, "<error=17>") << QString() << httpError(403);
        // 204 belongs to the success statuses but brings no body, so it gets neither the error
        // text nor the one for an unreadable answer.
        QTest::newRow("no content") << Reply::withStatus(204) << QString()
                                    << "The cloud service answered with HTTP status 204 instead of an answer.";
        QTest::newRow("connection closed") << Reply::closeConnection() << QString() << kClosed;
        // Qt cannot find an HTTP reply in these bytes, and the page reports that like a closed
        // connection.
        QTest::newRow("garbage") << Reply::garbage("\x01\x02 not http") << QString() << kClosed;
        QTest::newRow("stalled") << Reply::stall() << QString() << stalled();
    }
    void loginReplies()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, token);
        QFETCH(QString, status);
        CloudServiceDouble cloud;
        cloud.useAsCloudService();
        cloud.setReply(kLoginPath, reply);
        CloudPage page;
        type(page, kEmail, kPassword);
        // Starts before the press, so that the sending of the form is covered as well as the
        // handling of the answer.
        LogCapture log;
        PreferencesTestSupport::pushButton(&page, "Login")->click();
        QVERIFY(waitForReply(page.loginManager()));
        // Comes after the wait: the request must first be given up by the time-out, and only then
        // may the double let go of what it held back.
        cloud.releaseStalled();

        // Qt's access manager sends a request again when the connection closes unanswered.
        QVERIFY(!cloud.requests().isEmpty());
        // Every request is checked, not just the first, because one that Qt repeats has to carry
        // the same form.
        for (const CloudServiceDouble::Request &request : cloud.requests()) {
            QVERIFY2(postMismatch(request, kLoginPath).isEmpty(), qPrintable(postMismatch(request, kLoginPath)));
            QCOMPARE(formLines(request), QStringList({ "EMAIL=" + kEmail, "PASSWORD=" + kPassword }));
        }

        // The row's expected token decides about all that follows: text colour, enabled controls,
        // stored e-mail and login state change together.
        const bool loggedIn = !token.isEmpty();
        QCOMPARE(CloudAccount::token(), token);
        QCOMPARE(page.accountStatusLabel()->text(), status);
        QCOMPARE(page.accountStatusLabel()->styleSheet(), loggedIn ? kGray : kRed);
        QCOMPARE(enabledAccountControls(page), loggedIn ? allAccountControls() : QStringList());
        // The e-mail is kept only with a token.
        QCOMPARE(QSettings().value(QStringLiteral("prefCloudEmail")).toString(), loggedIn ? kEmail : QString());
        QCOMPARE(CloudAccount::isLoggedIn(), loggedIn);

        // Neither the secrets nor the address reach a log; the secrets stay
        // out of the settings file.
        const QString logText = log.lines().join(QLatin1Char('\n'));
        // The form carries the password percent-encoded, so a logged request body would show this
        // spelling and not the typed one.
        const QString passwordSent = QString::fromLatin1(QUrl::toPercentEncoding(kPassword));
        for (const QString &secret : { kPassword, passwordSent, kToken, cloud.baseUrl().toString(), kEmail })
            QVERIFY2(!logText.contains(secret), qPrintable(secret));
        // The e-mail is missing from this list because a successful login does write it to the
        // settings.
        for (const QString &secret : { kPassword, passwordSent, kToken })
            QVERIFY2(!PreferencesTestSupport::settingsFileText().contains(secret), qPrintable(secret));
    }

    // E-mail and token are replaced as a pair or not at all. The page reports the failed attempt,
    // while the stored account stays as it was.
    void aFailedLoginKeepsTheAccountThatWasThere()
    {
        const QString earlier = QStringLiteral("earlier@example.org");
        CloudServiceDouble cloud;
        cloud.useAsCloudService();
        storeAccount(earlier, kToken);
        cloud.setReply(kLoginPath, Reply::ok("<error=3>"));
        CloudPage page;
        QCOMPARE(page.emailEdit()->text(), earlier);
        QCOMPARE(page.accountStatusLabel()->text(), earlier + QStringLiteral(" logged in."));
        type(page, kEmail, kPassword);
        PreferencesTestSupport::pushButton(&page, "Login")->click();
        QVERIFY(waitForReply(page.loginManager()));
        QCOMPARE(page.accountStatusLabel()->text(), kLoginFailed);
        QCOMPARE(CloudAccount::email(), earlier);
        QCOMPARE(CloudAccount::token(), kToken);
        // A page built now reads the stored account and not the failed attempt, which only the
        // first page still shows.
        QCOMPARE(CloudPage().accountStatusLabel()->text(), earlier + QStringLiteral(" logged in."));

        // A good login replaces both together.
        cloud.setReply(kLoginPath, Reply::ok("<token=second-token-0001>"));
        PreferencesTestSupport::pushButton(&page, "Login")->click();
        QVERIFY(waitForReply(page.loginManager()));
        QCOMPARE(CloudAccount::email(), kEmail);
        QCOMPARE(CloudAccount::token(), QStringLiteral("second-token-0001"));
        // The key joins the service's host and the e-mail in capitals. The port is not part of it,
        // so the double's port does not show up here.
        QCOMPARE(CloudAccount::partnerKey(), QStringLiteral("127.0.0.1:ANN+LEE&CO@EXAMPLE.ORG"));
    }

    // A reply counts as success when it begins with the tag in small letters; text after it is
    // ignored.
    void signUp_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("status");
        QTest::newRow("created") << Reply::ok("<success>") << kEmail + QStringLiteral(" logged in.");
        QTest::newRow("created, more text") << Reply::ok("<success> welcome") << kEmail + QStringLiteral(" logged in.");
        QTest::newRow("refused") << Reply::ok("<error=exists>") << kSignUpFailed;
        // Not an error tag either: whatever is not the success tag counts as a refused sign-up.
        QTest::newRow("short") << Reply::ok("<ok>") << kSignUpFailed;
        QTest::newRow("capitals") << Reply::ok("<SUCCESS>") << kSignUpFailed;
        // As with the login, the status goes before the body.
        QTest::newRow("success on an error page") << Reply::withStatus(502, "<success>") << httpError(502);
        QTest::newRow("connection closed") << Reply::closeConnection() << kClosed;
        QTest::newRow("stalled") << Reply::stall() << stalled();
    }
    void signUp()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, status);
        CloudServiceDouble cloud;
        cloud.useAsCloudService();
        cloud.setReply(kSignUpPath, reply);
        // Set in every row, so a login sent after a failed sign-up would succeed and be noticed.
        cloud.setReply(kLoginPath, Reply::ok("<token=" + kToken.toUtf8() + ">"));
        CloudPage page;
        type(page, kEmail, kPassword);
        PreferencesTestSupport::pushButton(&page, "Instant Sign Up")->click();
        QVERIFY(waitForReply(page.signUpManager()));
        cloud.releaseStalled();

        // Read off the expected text: only the rows that end logged in go on to the second
        // request.
        const bool created = status.endsWith(QLatin1String("logged in."));
        // A successful sign-up returns no token. The page logs in by itself afterwards, through
        // the other access manager, so there is a second reply to wait for.
        if (created)
            QVERIFY(waitForReply(page.loginManager()));
        QCOMPARE(page.accountStatusLabel()->text(), status);
        QCOMPARE(CloudAccount::isLoggedIn(), created);

        const QList<CloudServiceDouble::Request> signUps = cloud.requestsTo(kSignUpPath);
        QVERIFY(!signUps.isEmpty());
        // The first is enough here; with a closed connection Qt may have sent the same request
        // more than once.
        QVERIFY2(postMismatch(signUps.first(), kSignUpPath).isEmpty(),
                 qPrintable(postMismatch(signUps.first(), kSignUpPath)));
        QCOMPARE(formLines(signUps.first()), QStringList({ "EMAIL=" + kEmail, "PASSWORD=" + kPassword }));
        const QList<CloudServiceDouble::Request> logins = cloud.requestsTo(kLoginPath);
        // One login after a created account, none after a failure.
        QCOMPARE(logins.size(), created ? 1 : 0);
        // The login that follows uses the credentials that were just signed up.
        if (created)
            QCOMPARE(formLines(logins.first()), formLines(signUps.first()));
    }

    // Both ways to a token are covered, since a sign-up ends in the same login and can fail at the
    // same point.
    void aTokenThatCannotBeStoredIsSaidSo_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("login") << "Login";
        QTest::newRow("sign up") << "Instant Sign Up";
    }
    // The service answered well; it is this computer that cannot keep the
    // token, and the page says so.
    void aTokenThatCannotBeStoredIsSaidSo()
    {
        QFETCH(QString, button);
        CloudServiceDouble cloud;
        cloud.useAsCloudService();
        cloud.setReply(kSignUpPath, Reply::ok("<success>"));
        cloud.setReply(kLoginPath, Reply::ok("<token=" + kToken.toUtf8() + ">"));
        // A folder where the store's file would go: nothing can be written.
        const QString store = SecretStore::fallbackFilePath();
        // A folder cannot be created where a file of that name exists, so a store left by an
        // earlier test has to go first.
        QFile::remove(store);
        QVERIFY(QDir().mkpath(store));
        // Runs on an early return from a failed check as well; a folder left in place would keep
        // later tests from storing a token.
        const auto removeFolder = qScopeGuard([&] { QDir(store).removeRecursively(); });
        CloudPage page;
        type(page, kEmail, kPassword);
        PreferencesTestSupport::pushButton(&page, button)->click();
        // The sign-up itself succeeds, and the failure shows only once the login after it has
        // delivered the token.
        if (button == QLatin1String("Instant Sign Up"))
            QVERIFY(waitForReply(page.signUpManager()));
        QVERIFY(waitForReply(page.loginManager()));
        QCOMPARE(page.accountStatusLabel()->text(), kNotSaved);
        QCOMPARE(page.accountStatusLabel()->styleSheet(), kRed);
        QVERIFY(!CloudAccount::isLoggedIn());
        // The e-mail is not kept without its token, so the page does not look half logged in at
        // the next start.
        QCOMPARE(CloudAccount::email(), QString());
        QCOMPARE(enabledAccountControls(page), QStringList());
    }

    // Two buttons that send the password and three that send the token, so each kind of account
    // request is tried.
    void aRefusedServiceAddressStopsEveryRequest_data()
    {
        QTest::addColumn<QString>("button");
        for (const char *button : { "Login", "Instant Sign Up", "Pull Everything", "Replace Local", "Replace Cloud" })
            QTest::newRow(button) << QString::fromLatin1(button);
    }
    // Nothing goes to the default service instead: the page says why the
    // stored address is refused, and nothing is sent or reset.
    void aRefusedServiceAddressStopsEveryRequest()
    {
        QFETCH(QString, button);
        // Stored before the address is changed, so the login belongs to the earlier service and is
        // not in force under the refused one.
        storeAccount(kEmail, kToken);
        RefusedAddressTrap trap;
        trap.useAddress(QStringLiteral("http://sync.example.org"));
        // Taken from the endpoint, which words the reason; the test then checks that the page
        // passes it on unchanged.
        const QString refusal = CloudEndpoint::refusal();
        QVERIFY2(refusal.contains(QLatin1String("\"cloudServiceUrl\"")), qPrintable(refusal));
        PreferencesDialog dialog;
        CloudPage *page = dialog.cloudPage();
        QSignalSpy tables(&dialog, &PreferencesDialog::resetAllTablesRequested);
        QSignalSpy push(&dialog, &PreferencesDialog::fullPushSyncWithCloudRequested);
        type(*page, kEmail, kPassword);
        // Two answers for the re-sync buttons: one for the question and one for the notice of
        // failure. Login and sign-up must use neither.
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        QPushButton *pressed = PreferencesTestSupport::pushButton(page, button);
        if (button == QLatin1String("Login") || button == QLatin1String("Instant Sign Up")) {
            pressed->click();
            QCOMPARE(page->accountStatusLabel()->text(), refusal);
            QCOMPARE(page->accountStatusLabel()->styleSheet(), kRed);
            QCOMPARE(boxes.count(), 0);
        } else {
            // The login is not in force: the page says why, and a press
            // that came anyway is told the same.
            QVERIFY(!pressed->isEnabled());
            QCOMPARE(page->accountStatusLabel()->text(), refusal);
            // Enabled by hand because a click on a disabled button is ignored, and the handler has
            // to refuse by itself too.
            pressed->setEnabled(true);
            pressed->click();
            QVERIFY(boxes.waitForBoxes(2));
            // Box 0 is the question that was accepted; box 1 tells the outcome.
            QCOMPARE(boxes.seen().at(1).text, QStringLiteral("Application Sync Reset Failed"));
            QCOMPARE(boxes.seen().at(1).informativeText, refusal);
        }
        const QString arrived = trap.arrivals();
        QVERIFY2(arrived.isEmpty(), qPrintable(arrived));
        // Neither signal may come, as each would start work on the data after a reset that never
        // took place.
        QCOMPARE(tables.count() + push.count(), 0);
        // The refused address does not cost the user the login, which is still there for the
        // service it belongs to.
        QCOMPARE(CloudAccount::token(), kToken);
        QCOMPARE(CloudAccount::email(), kEmail);
    }

    // Five buttons with three answers each make fifteen rows.
    void accountRequestsFollowNoRedirect_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("target"); // http, https (another host) or same (this one)
        // A 307 asks for the same method and body at the new address, so following it would send
        // the credentials there. A 301 commonly turns a POST into a GET.
        const struct
        {
            int status;
            const char *target;
        } answers[] = { { 307, "http" }, { 301, "https" }, { 307, "same" } };
        for (const char *button : { "Login", "Instant Sign Up", "Pull Everything", "Replace Local", "Replace Cloud" }) {
            for (const auto &answer : answers)
                QTest::addRow("%s, %d to %s", button, answer.status, answer.target)
                    << QString::fromLatin1(button) << answer.status << QString::fromLatin1(answer.target);
        }
    }
    // The password and the token go nowhere but to the service in force:
    // the page names the address the answer pointed to, and nothing is
    // stored, reset or started.
    void accountRequestsFollowNoRedirect()
    {
        QFETCH(QString, button);
        QFETCH(int, status);
        QFETCH(QString, target);
        // Replace Cloud records in the file what the cloud is owed before
        // its request goes.
        const bool wipe = button == QLatin1String("Replace Cloud");
        if (wipe)
            QVERIFY2(TestDatabase::openFresh(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
        // Declared ahead of the dialog and so destroyed after it: the database is closed only when
        // nothing of the page can still use it.
        const auto closeDatabase = qScopeGuard([wipe] {
            if (wipe)
                BWDBHelper::masterDatabase().close();
        });
        CloudServiceDouble cloud;
        CloudServiceDouble other; // stands for another host
        cloud.useAsCloudService();
        storeAccount(QStringLiteral("earlier@example.org"), kToken);
        const bool account = button == QLatin1String("Login") || button == QLatin1String("Instant Sign Up");
        // Login and sign-up have their own paths; the three re-sync buttons share the reset path.
        const QString path = button == QLatin1String("Login") ? kLoginPath
            : button == QLatin1String("Instant Sign Up")      ? kSignUpPath
                                                              : kResetPath;
        // `other` is handed over so that a redirection to another host names an address where an
        // arrival would be counted.
        cloud.setReply(path, Reply::redirect(status, cloud.redirectLocation(target, other)));
        // Taken after the account is stored, so its keys are not mistaken for something the answer
        // caused.
        const QStringList settingsBefore = QSettings().allKeys();
        PreferencesDialog dialog;
        CloudPage *page = dialog.cloudPage();
        QSignalSpy tables(&dialog, &PreferencesDialog::resetAllTablesRequested);
        QSignalSpy push(&dialog, &PreferencesDialog::fullPushSyncWithCloudRequested);
        type(*page, kEmail, kPassword);
        // The first answer confirms the re-sync question and the second closes the notice. For the
        // account buttons no box is needed.
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        PreferencesTestSupport::pushButton(page, button)->click();
        // Another path of the same service is no other service to enter.
        QString told = (target == QLatin1String("same")
                                  ? QStringLiteral("The cloud service answered with a redirection to another of its "
                                                   "own addresses, %1 (HTTP status %2), instead of an answer. "
                                                   "Redirections are not followed; nothing was sent there.")
                                  : QStringLiteral("The cloud service sent the request on to another address, %1 (HTTP "
                                                   "status %2). Nothing was sent there; if you trust that address, "
                                                   "enter it in the setting \"cloudServiceUrl\" and log in to it."))
                                 .arg(cloud.shownRedirect(target, other))
                                 .arg(status);
        // The service did not act on it: the file owes the cloud its items
        // all the same.
        if (wipe)
            told += QStringLiteral(" The next sync with %1 sends all of its items.")
                        .arg(ConnectionSettings::of(BWDBHelper::masterDatabase()).shownName());
        // Login and sign-up report in the status line, the re-sync buttons in a second message
        // box, but the text is the same.
        if (account) {
            QVERIFY(waitForReply(button == QLatin1String("Login") ? page->loginManager() : page->signUpManager()));
            QCOMPARE(page->accountStatusLabel()->text(), told);
            QCOMPARE(page->accountStatusLabel()->styleSheet(), kRed);
        } else {
            QVERIFY(boxes.waitForBoxes(2));
            QCOMPARE(boxes.seen().at(1).text, QStringLiteral("Application Sync Reset Failed"));
            QCOMPARE(boxes.seen().at(1).informativeText, told);
        }
        // Nothing of the page is out: an answer is never taken further to
        // the address it names.
        QCOMPARE(CloudServiceDouble::repliesUnderWay(&dialog), 0);
        // Counts connections and not requests, so even reaching out to the other host without
        // sending anything would show.
        QCOMPARE(other.connectionCount(), 0);
        QCOMPARE(cloud.requestsTo(CloudServiceDouble::redirectPath()).size(), 0);
        // Exactly one: the redirection is neither followed nor taken as a reason to try again.
        QCOMPARE(cloud.requestsTo(path).size(), 1);
        QCOMPARE(tables.count() + push.count(), 0);
        QCOMPARE(CloudAccount::token(), kToken);
        QCOMPARE(CloudAccount::email(), QStringLiteral("earlier@example.org"));
        // Compares key names, so a login or reset that left a new setting behind would be noticed.
        QCOMPARE(QSettings().allKeys(), settingsBefore);
    }

    void loggedInStateSurvivesARestart()
    {
        CloudServiceDouble cloud;
        cloud.useAsCloudService();
        cloud.setReply(kLoginPath, Reply::ok("<token=" + kToken.toUtf8() + ">"));
        {
            // The block stands for one run of the program: the dialog is gone before the disk is
            // read and a second one is built.
            PreferencesDialog dialog;
            type(*dialog.cloudPage(), kEmail, kPassword);
            PreferencesTestSupport::pushButton(dialog.cloudPage(), "Login")->click();
            QVERIFY(waitForReply(dialog.cloudPage()->loginManager()));
            QVERIFY(CloudAccount::isLoggedIn());
        }
        // What is on the disk: the e-mail in the settings, the token only in the store.
        QCOMPARE(PreferencesTestSupport::settingsFileLine(QStringLiteral("prefCloudEmail")),
                 QStringLiteral("prefCloudEmail=") + kEmail);
        // Reads the file itself, since QSettings could answer from what it holds in memory.
        QVERIFY(!PreferencesTestSupport::settingsFileText().contains(kToken));
        QVERIFY(!PreferencesTestSupport::settingsFileText().contains(kPassword));

        PreferencesDialog again;
        CloudPage *page = again.cloudPage();
        QCOMPARE(again.pageStack()->widget(PreferencesDialog::CloudSyncPageIndex), page);
        QCOMPARE(page->emailEdit()->text(), kEmail);
        // The password is never restored, and the page is logged in without it because the token
        // is enough.
        QCOMPARE(page->passwordEdit()->text(), QString());
        QCOMPARE(page->accountStatusLabel()->text(), kEmail + QStringLiteral(" logged in."));
        QCOMPARE(enabledAccountControls(*page), allAccountControls());
        // Still the one login from before: building a page from a stored account does not ask the
        // service.
        QCOMPARE(cloud.requests().size(), 1);

        // Written behind the page's back, so the label has to be refreshed by hand before the
        // picture is taken.
        QSettings().setValue(QStringLiteral("lastCloudSync"), QStringLiteral("Sun Dec 13 05:52:44 2026"));
        page->refreshLastSyncLabel();
        again.showPage(PreferencesDialog::CloudSyncPageIndex);
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        again.resize(again.sizeHint());
        TestEnvironment::grab(&again, QStringLiteral("cloud-page-logged-in"));
    }

    // Escape has to count as Cancel, so that closing the box by key leaves the login alone.
    void logout_data()
    {
        QTest::addColumn<MessageBoxWatch::Answer>("answer");
        QTest::addColumn<bool>("loggedOut");
        QTest::newRow("Logout") << MessageBoxWatch::Accept << true;
        QTest::newRow("Cancel") << MessageBoxWatch::Reject << false;
        QTest::newRow("Escape") << MessageBoxWatch::Escape << false;
    }
    void logout()
    {
        QFETCH(MessageBoxWatch::Answer, answer);
        QFETCH(bool, loggedOut);
        CloudServiceDouble cloud;
        cloud.useAsCloudService();
        storeAccount(kEmail, kToken);
        CloudPage page;
        page.passwordEdit()->setText(kPassword);
        MessageBoxWatch boxes({ answer });
        page.logoutButton()->click();
        // The press returns only once the box has been answered, so the outcome can be read
        // without waiting.
        QCOMPARE(boxes.count(), 1);
        const MessageBoxWatch::Seen box = boxes.seen().first();
        QCOMPARE(box.parent.data(), &page);
        QCOMPARE(box.text, QStringLiteral("Logout from Cloud"));
        QCOMPARE(box.informativeText,
                 QStringLiteral("This will stop background Cloud sync and manual Cloud sync until you login again."));
        QCOMPARE(box.buttons, QStringList({ "Cancel", "Logout" }));

        // Only the token decides about being logged in; removing it is the whole logout, and the
        // e-mail remains as a convenience for the next login.
        QCOMPARE(CloudAccount::token(), loggedOut ? QString() : kToken);
        QCOMPARE(CloudAccount::isLoggedIn(), !loggedOut);
        QCOMPARE(page.accountStatusLabel()->text(), loggedOut ? kWelcome : kEmail + QStringLiteral(" logged in."));
        QCOMPARE(enabledAccountControls(page), loggedOut ? QStringList() : allAccountControls());
        // The e-mail and the fields stay; the service is not asked.
        QCOMPARE(CloudAccount::email(), kEmail);
        QCOMPARE(page.emailEdit()->text(), kEmail);
        QCOMPARE(page.passwordEdit()->text(), kPassword);
        QVERIFY(cloud.requests().isEmpty());
        // The box is a child of the page, so one that was merely hidden would stay until the page
        // goes and add up with each press.
        QVERIFY(page.findChildren<BWMessageBox *>().isEmpty());
    }

    // `opened` is the expected address in its encoded form; empty means that no page is opened.
    void webPages_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("opened");
        const QString site = QStringLiteral("https://www.brindleworks.com");
        QTest::newRow("info") << "Info..." << kEmail << site + "/support/";
        QTest::newRow("manage, no e-mail") << "Manage Cloud Account" << QString() << site + "/account/";
        // An e-mail of fewer than six characters is left out of the address, by the same limit as
        // for the login.
        QTest::newRow("manage, e-mail of 5") << "Manage Cloud Account" << "a@b.c" << site + "/account/";
        // The + has to become %2B, as it would otherwise be read as a space, and the & becomes %26
        // so that it does not begin another parameter.
        QTest::newRow("manage") << "Manage Cloud Account" << kEmail
                                << site + "/account/?EMAIL=ann%2Blee%26co%40example.org";
        QTest::newRow("forgot") << "Forgot..." << QStringLiteral("x#y@example.org")
                                << site + "/account/manageforgot.php?EMAIL=x%23y%40example.org";
        QTest::newRow("forgot, no e-mail") << "Forgot..." << QString() << site + "/account/manageforgot.php";
        // An empty button name selects the button that has no text to be found by; it opens
        // nothing.
        QTest::newRow("wheel") << "" << kEmail << QString();
    }
    void webPages()
    {
        QFETCH(QString, button);
        QFETCH(QString, email);
        QFETCH(QString, opened);
        CloudServiceDouble cloud;
        cloud.useAsCloudService();
        UrlCatcher urls;
        CloudPage page;
        page.emailEdit()->setText(email);
        if (button.isEmpty())
            page.findChild<QPushButton *>(QStringLiteral("advancedSettingsButton"))->click();
        else
            PreferencesTestSupport::pushButton(&page, button)->click();
        QCOMPARE(urls.urls().size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty()) {
            // Compared fully encoded, because the default text form of a QUrl decodes some
            // characters and would hide a missing escape.
            QCOMPARE(urls.urls().first().toString(QUrl::FullyEncoded), opened);
            if (opened.contains(QLatin1String("?EMAIL=")))
                QCOMPARE(QUrlQuery(urls.urls().first()).queryItemValue(QStringLiteral("EMAIL"), QUrl::FullyDecoded),
                         email);
        }
        QVERIFY(cloud.requests().isEmpty());
        // Typing an e-mail and opening a page does not save it: "prefCloudEmail" would be caught
        // by this filter.
        QVERIFY(QSettings().allKeys().filter(QStringLiteral("Cloud")).isEmpty());
    }

    // No catcher: the offscreen platform opens no page, as a desktop
    // without a browser; the page says so instead of doing nothing.
    void webPagesWithoutABrowser_data()
    {
        // The expected addresses come from the page's own functions; their exact form is checked
        // in webPages().
        QTest::addColumn<QString>("button");
        QTest::addColumn<QUrl>("page");
        QTest::newRow("info") << "Info..." << CloudPage::supportPageUrl();
        QTest::newRow("manage") << "Manage Cloud Account" << CloudPage::accountPageUrl(kEmail);
        QTest::newRow("forgot") << "Forgot..." << CloudPage::forgotPageUrl(kEmail);
    }
    void webPagesWithoutABrowser()
    {
        QFETCH(QString, button);
        QFETCH(QUrl, page);
        CloudServiceDouble cloud;
        cloud.useAsCloudService();
        PreferencesDialog dialog;
        dialog.showPage(PreferencesDialog::CloudSyncPageIndex);
        dialog.cloudPage()->emailEdit()->setText(kEmail);
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        PreferencesTestSupport::pushButton(dialog.cloudPage(), button)->click();
        // Waits because the notice need not be up yet when the press returns, unlike the question
        // asked by Logout.
        QVERIFY(boxes.waitForBoxes(1, 3000));
        const MessageBoxWatch::Seen notice = boxes.seen().first();
        QCOMPARE(notice.windowTitle, QStringLiteral("No Web Browser"));
        QVERIFY2(notice.shownInformativeText.contains(page.toDisplayString()), qPrintable(notice.shownInformativeText));
        // This notice belongs to the dialog around the page, whereas the questions of the page
        // have the page itself as parent.
        QCOMPARE(notice.parent.data(), &dialog);
        QVERIFY(cloud.requests().isEmpty());
    }

    void autoSyncChoiceIsStoredAtOnceAndStartsNothing()
    {
        CloudServiceDouble cloud;
        cloud.useAsCloudService();
        storeAccount(kEmail, kToken);
        PreferencesDialog dialog;
        BWCloudSyncController controller;
        // A controller is connected so that a sync wrongly started by the choice could be seen
        // through its signal.
        dialog.cloudPage()->setCloudSyncController(&controller);
        QSignalSpy syncNow(&dialog, &PreferencesDialog::syncNowWithCloudRequested);
        QSignalSpy started(&controller, &BWCloudSyncController::cloudSyncStarted);
        QComboBox *box = dialog.cloudPage()->autoSyncComboBox();
        box->setCurrentIndex(1);
        // Read from the file right after the change: the choice is saved without waiting for the
        // dialog to close.
        QCOMPARE(PreferencesTestSupport::settingsFileLine(QStringLiteral("cloudAutoSyncType")),
                 QStringLiteral("cloudAutoSyncType=1"));
        // A second dialog, built while the first is open, shows that the stored index is also read
        // back.
        QCOMPARE(PreferencesDialog().cloudPage()->autoSyncComboBox()->currentText(),
                 QStringLiteral("Auto-Sync on Startup"));
        box->setCurrentIndex(0);
        QCOMPARE(PreferencesTestSupport::settingsFileLine(QStringLiteral("cloudAutoSyncType")),
                 QStringLiteral("cloudAutoSyncType=0"));
        // An absence check: the choice is only stored, and nothing tells
        // when a start it wrongly asked for would come.
        QTest::qWait(50);
        QCOMPARE(syncNow.count(), 0);
        QCOMPARE(started.count(), 0);
        QVERIFY(cloud.requests().isEmpty());
    }

    // For -3 and -7 the wording comes from the controller, so those rows check only that the page
    // shows it. The first two spell it out.
    void syncFailuresAreShown_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("-1") << -1 << QStringLiteral("User not logged in.");
        QTest::newRow("-2") << -2 << QStringLiteral("Token invalid. Logout and Login again.");
        QTest::newRow("-3") << -3 << BWCloudSyncController::failureReason(-3);
        QTest::newRow("-7") << -7 << BWCloudSyncController::failureReason(-7);
        // A code without a known reason leaves the line ending after the colon, but it still turns
        // red.
        QTest::newRow("unknown") << -42 << QString();
    }
    void syncFailuresAreShown()
    {
        QFETCH(int, code);
        QFETCH(QString, reason);
        QSettings().setValue(QStringLiteral("lastCloudSync"), QStringLiteral("Sat Dec 12 10:00:00 2026"));
        CloudPage page;
        BWCloudSyncController controller;
        page.setCloudSyncController(&controller);
        // Needed for the check of the progress bar, as isVisible() is false for every child of a
        // window that is not shown.
        page.show();
        // The signals are emitted by hand, so the page's reaction is tested without a sync taking
        // place.
        emit controller.cloudSyncStarted();
        QVERIFY(page.syncProgressBar()->isVisible());
        emit controller.cloudSyncFailed(code);
        QVERIFY(page.syncProgressBar()->isHidden());
        QCOMPARE(page.lastSyncLabel()->text(), QStringLiteral("Cloud Sync Error: ") + reason);
        QCOMPARE(page.lastSyncLabel()->styleSheet(), kRed);

        // The next completed sync brings the gray line back.
        QSettings().setValue(QStringLiteral("lastCloudSync"), QStringLiteral("Sun Dec 13 05:52:44 2026"));
        // The time is stored before this signal because the page reads the setting when it
        // arrives.
        emit controller.cloudSyncCompleted();
        QCOMPARE(page.lastSyncLabel()->text(), QStringLiteral("Last Sync with Cloud: Sun Dec 13 05:52:44 2026"));
        QCOMPARE(page.lastSyncLabel()->styleSheet(), kGray);
    }

    // No service is needed for this failure: the controller finds no login and reports it before a
    // request is made.
    void syncNowWhileLoggedOutTellsWhy()
    {
        CloudServiceDouble cloud;
        cloud.useAsCloudService();
        PreferencesDialog dialog;
        BWCloudSyncController controller;
        // The dialog only announces the wish to sync. The test connects it to the controller, or
        // the press would have no effect.
        connect(&dialog, &PreferencesDialog::syncNowWithCloudRequested, &controller,
                &BWCloudSyncController::requestSyncWithCloud);
        dialog.cloudPage()->setCloudSyncController(&controller);
        QVERIFY(!dialog.cloudPage()->syncNowButton()->isEnabled());
        // Called directly because the button is disabled while logged out; the slot has to cope
        // with such a call as well.
        dialog.cloudPage()->syncNowPressed();
        QCOMPARE(dialog.cloudPage()->lastSyncLabel()->text(), QStringLiteral("Cloud Sync Error: User not logged in."));
        QVERIFY(cloud.requests().isEmpty());
    }

    // The texts are compared word for word, as each warning tells the user which side loses data.
    // Both ways out of the box are used.
    void cancelledResyncDoesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<MessageBoxWatch::Answer>("answer");
        QTest::newRow("pull") << "Pull Everything"
                              << "This will cause all data to be re-transmitted from the Cloud to your device. \n\n"
                                 "Data on your device and in the Cloud will be replaced with data from the Cloud. "
                                 "Data on your device and not in the Cloud will not be deleted. \n\nThis cannot be "
                                 "undone. Are you sure you want to do this?"
                              << MessageBoxWatch::Reject;
        QTest::newRow("replace local") << "Replace Local"
                                       << "This will cause all data on your device to be deleted and replaced with "
                                          "the data stored in the Cloud. \n\nThis action cannot be undone. Are you "
                                          "sure you want to do this?"
                                       << MessageBoxWatch::Escape;
        QTest::newRow("push modified")
            << "Push Modified"
            << "This will cause all data that has been created or modified on your device to be re-transmitted to "
               "the Cloud.\n\nData on your device and in the Cloud will be replaced in the Cloud with the version "
               "stored on your device and pushed on to all other devices. Data from the Cloud that has not been "
               "modified on your device will remain unmodified on your device. \n\nThis action cannot be undone. "
               "Are you sure you want to do this?"
            << MessageBoxWatch::Reject;
        QTest::newRow("replace cloud")
            << "Replace Cloud"
            << "This will cause all data from the cloud to be deleted and replaced with the data stored on this "
               "device. \n\nThe data will be pushed from the cloud to all other devices syncing with this account "
               "(existing items will be overwritten). Items created on other devices, that have not been synced to "
               "this device, are not modified. \n\nThis action cannot be undone. Are you sure you want to do this?"
            << MessageBoxWatch::Reject;
    }
    // Covers the four buttons with one body, since title, accept button and side effects follow
    // one pattern.
    void cancelledResyncDoesNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(MessageBoxWatch::Answer, answer);
        CloudServiceDouble cloud;
        cloud.useAsCloudService();
        // A reset would succeed if it were sent, so a request made in spite of the cancel would
        // not be hidden by a failure.
        cloud.setReply(kResetPath, Reply::ok("<status=reset>"));
        storeAccount(kEmail, kToken);
        PreferencesDialog dialog;
        QSignalSpy tables(&dialog, &PreferencesDialog::resetAllTablesRequested);
        QSignalSpy partner(&dialog, &PreferencesDialog::resetSyncWithPartnerRequested);
        QSignalSpy push(&dialog, &PreferencesDialog::fullPushSyncWithCloudRequested);
        MessageBoxWatch boxes({ answer });
        // The question is answered within the press, so whatever a confirmed one would begin could
        // be seen right after it.
        PreferencesTestSupport::pushButton(dialog.cloudPage(), button)->click();
        QCOMPARE(boxes.count(), 1);
        const MessageBoxWatch::Seen box = boxes.seen().first();
        QCOMPARE(box.parent.data(), dialog.cloudPage());
        QCOMPARE(box.text, QStringLiteral("Re-Sync with Cloud: ") + button);
        QCOMPARE(box.informativeText, text);
        // The accept button repeats the name of the action instead of a plain OK, so the list
        // depends on the row.
        QCOMPARE(box.buttons, QStringList({ "Cancel", button }));
        // Nothing began: no reset holds the database or the syncs, and no
        // request is out.
        QVERIFY(!dialog.cloudPage()->holdsDatabase());
        QVERIFY(!SyncActivity::isHeld());
        QCOMPARE(CloudServiceDouble::repliesUnderWay(&dialog), 0);
        QVERIFY(cloud.requests().isEmpty());
        // The sum is zero only if none of the three signals came, whichever of them the button
        // would have led to.
        QCOMPARE(tables.count() + partner.count() + push.count(), 0);
    }
};

TESSALY_TEST_MAIN(TestCloudPage)
#include "tst_cloudpage.moc"
