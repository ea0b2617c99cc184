/*
 * Runs the account side of the cloud page: it opens the maker's web pages, logs in, signs up and
 * logs out. A login or sign-up first passes the service address check and the field length check,
 * then goes out through sendForm, and the access manager's finished signal brings the reply to its
 * handler. The handler turns transport and HTTP failures into a label text with whyNoAnswer and
 * only then looks at the tag the answer starts with. A successful sign-up goes straight on to a
 * login, which stores the token first and the e-mail after it. Logout stops a sync before it
 * clears the token.
 */
#include "CloudPage.h"

#include "BWCloudSyncController.h"
#include "CloudAccount.h"
#include "CloudEndpoint.h"
#include "CloudRequest.h"
#include "Logging.h"
#include "MakerSite.h"
#include "UnopenedUrlNotice.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace {

const QString kLoginPath = QStringLiteral("/cloud/loginuser.php");
const QString kSignUpPath = QStringLiteral("/cloud/createuser.php");
// The e-mail a login request was sent for and the service it went to,
// kept on its access manager: the token belongs to that service.
const char kSentEmail[] = "tessalySentEmail";
const char kSentService[] = "tessalySentService";

// An answer is recognised by the tag it starts with; the value, if there is one, runs from the end
// of the tag to the next '>'.
const QLatin1String kTokenTag("<token=");
const QLatin1String kErrorTag("<error=");
const QLatin1String kSuccessTag("<success>");

// The reply of an account request, released with its manager once read.
CloudRequest::Answer takeAnswer(QNetworkReply *reply)
{
    const CloudRequest::Answer answer = CloudRequest::take(reply);
    // Only a failed request is logged here. An answer with an HTTP status other than 200 is left
    // to whyNoAnswer, which the handlers call next.
    if (!answer.ok)
        qCInfo(lcPreferences).noquote() << "cloud account request failed:" << answer.failure.logText();
    return answer;
}

// The caller has to connect the returned manager's finished signal itself, or the reply is not
// handled.
QNetworkAccessManager *sendForm(CloudPage *page, const QString &path, const CloudRequest::Fields &form)
{
    return CloudRequest::post(page, path, {}, form, CloudRequest::Expect::Answer, CloudEndpoint::Deadline::Short);
}

CloudRequest::Fields credentials(const QString &email, const QString &password)
{
    return { { QStringLiteral("EMAIL"), email.toUtf8() }, { QStringLiteral("PASSWORD"), password.toUtf8() } };
}

QUrl withEmail(QUrl url, const QString &email)
{
    // An address that is too short leaves the URL as it is, so an empty e-mail field still opens
    // the plain page.
    if (email.size() >= CloudAccount::kShortestEmail)
        url.setQuery(CloudRequest::query({ { QStringLiteral("EMAIL"), email.toUtf8() } }));
    return url;
}

} // namespace

QUrl CloudPage::supportPageUrl()
{
    return MakerSite::page(QStringLiteral("/support/"));
}

QUrl CloudPage::accountPageUrl(const QString &email)
{
    return withEmail(MakerSite::page(QStringLiteral("/account/")), email);
}

QUrl CloudPage::forgotPageUrl(const QString &email)
{
    return withEmail(MakerSite::page(QStringLiteral("/account/manageforgot.php")), email);
}

void CloudPage::advancedSettingsPressed()
{
    qCDebug(lcPreferences) << "void CloudPage::advancedSettingsPressed()";
}

void CloudPage::infoPressed()
{
    qCDebug(lcPreferences) << "void CloudPage::infoPressed()";
    UnopenedUrlNotice::openOrTell(this, supportPageUrl());
}

void CloudPage::manageAccountPressed()
{
    qCDebug(lcPreferences) << "void CloudPage::manageAccountPressed()";
    UnopenedUrlNotice::openOrTell(this, accountPageUrl(m_emailEdit->text()));
}

void CloudPage::forgotPressed()
{
    qCDebug(lcPreferences) << "void CloudPage::forgotPressed()";
    UnopenedUrlNotice::openOrTell(this, forgotPageUrl(m_emailEdit->text()));
}

// An empty result means the body may be read. The failure is tested before the status, so a
// request that did not get through is told by its own reason and not by a status.
QString CloudPage::whyNoAnswer(const CloudRequest::Answer &answer)
{
    if (!answer.ok)
        return answer.failure.text();
    if (answer.status != 200)
        return tr("The cloud service answered with HTTP status %1 instead of an answer.").arg(answer.status);
    return QString();
}

// True means the reason is already on the label and the caller just returns. Callers test this
// before the fields, and || stops there, so one press shows one problem.
bool CloudPage::serviceAddressRefused()
{
    const QString why = CloudEndpoint::refusal();
    if (why.isEmpty())
        return false;
    showAccountProblem(why);
    return true;
}

bool CloudPage::credentialsAreAcceptable()
{
    // Only the lengths are compared; the form of the address is left to the service. The message
    // below spells out its number, so a change of kShortestPassword needs a change there too.
    if (m_emailEdit->text().size() >= CloudAccount::kShortestEmail
        && m_passwordEdit->text().size() >= CloudAccount::kShortestPassword)
        return true;
    showAccountProblem(QStringLiteral("Enter valid email address and a password with at least 6 characters."));
    return false;
}

// Uses the label and no message box, so no nested event loop runs and the reply handlers can call
// it directly.
void CloudPage::showAccountProblem(const QString &text)
{
    m_accountStatusLabel->setText(text);
    m_accountStatusLabel->setStyleSheet(QStringLiteral("color: red"));
}

// The e-mail is stored with the token when the login succeeds, so that a
// failed login never pairs another address with the old token.
void CloudPage::logInPressed()
{
    qCDebug(lcPreferences) << "void CloudPage::logInPressed()";
    if (serviceAddressRefused() || !credentialsAreAcceptable())
        return;
    // Copied once, so that the address sent and the one remembered are the same even if the field
    // is edited while the service answers.
    const QString email = m_emailEdit->text();
    m_loginManager = sendForm(this, kLoginPath, credentials(email, m_passwordEdit->text()));
    m_loginManager->setProperty(kSentEmail, email);
    // Read at sending time: the service in force may be another one by the time the token arrives.
    m_loginManager->setProperty(kSentService, CloudEndpoint::serviceInForce());
    connect(m_loginManager.data(), &QNetworkAccessManager::finished, this, &CloudPage::replyLoginRequestFinished);
}

void CloudPage::replyLoginRequestFinished(QNetworkReply *reply)
{
    qCDebug(lcPreferences) << "void CloudPage::replyLoginRequestFinished(QNetworkReply *reply)";
    // Both properties are read before takeAnswer, which releases the manager they are kept on.
    const QString email = reply->manager()->property(kSentEmail).toString();
    const QString service = reply->manager()->property(kSentService).toString();
    const CloudRequest::Answer answer = takeAnswer(reply);
    if (const QString why = whyNoAnswer(answer); !why.isEmpty()) {
        showAccountProblem(why);
        return;
    }
    const QString text = CloudEndpoint::answerText(answer.body);
    if (text.size() >= CloudEndpoint::kShortestAnswer && text.startsWith(kTokenTag)) {
        // For "<token=abc>" the tag takes 7 characters and "abc>" is passed on. An empty result is
        // logged and falls through to the unreadable answer message at the end.
        const QString token = CloudAccount::tokenFromReply(text.mid(kTokenTag.size()));
        if (token.isEmpty()) {
            qCWarning(lcPreferences) << "login reply: the token is not usable";
        } else if (!CloudAccount::setToken(token, service)) {
            qCWarning(lcPreferences) << "login reply: the token could not be stored";
            showAccountProblem(tr("Your login could not be saved on this computer: the credentials cannot be "
                                  "stored. Please try again."));
            return;
        } else {
            // Reached only once the token is stored; refreshLoginState comes last so that it finds
            // both values in place.
            CloudAccount::setEmail(email);
            refreshLoginState();
            return;
        }
    } else if (text.size() >= CloudEndpoint::kShortestAnswer && text.startsWith(kErrorTag)) {
        // "<error=12>" gives "12"; without a '>' the whole rest is taken. The code goes to the log
        // only, and the user sees the same text for any code.
        const QString code = text.mid(kErrorTag.size()).section(QLatin1Char('>'), 0, 0);
        qCDebug(lcPreferences) << "login refused with code" << code;
        showAccountProblem(tr("Login failed. Please verify your login credentials."));
        return;
    }
    // Ends here for a short answer, an unknown tag or an unusable token.
    showAccountProblem(tr("The cloud service sent an answer that could not be read."));
}

void CloudPage::signUpPressed()
{
    qCDebug(lcPreferences) << "void CloudPage::signUpPressed()";
    if (serviceAddressRefused() || !credentialsAreAcceptable())
        return;
    // Unlike a login, this needs no properties on the manager: the reply handler stores nothing.
    m_signUpManager = sendForm(this, kSignUpPath, credentials(m_emailEdit->text(), m_passwordEdit->text()));
    connect(m_signUpManager.data(), &QNetworkAccessManager::finished, this, &CloudPage::replySignUpRequestFinished);
}

void CloudPage::replySignUpRequestFinished(QNetworkReply *reply)
{
    qCDebug(lcPreferences) << "void CloudPage::replySignUpRequestFinished(QNetworkReply *reply)";
    const CloudRequest::Answer answer = takeAnswer(reply);
    if (const QString why = whyNoAnswer(answer); !why.isEmpty()) {
        showAccountProblem(why);
        return;
    }
    const QString text = CloudEndpoint::answerText(answer.body);
    if (text.size() >= CloudEndpoint::kShortestAnswer && text.startsWith(kSuccessTag)) {
        // The new account logs in at once with what the fields hold now.
        logInPressed();
        return;
    }
    // Any answer without the success tag ends here, one with an error tag included; its code is
    // not read.
    showAccountProblem(QStringLiteral("Error signing up. Please check your credentials."));
}

// A sync that is running ends at once: nothing more is sent, what it
// fetched is not applied, and no sync is recorded. Only the token goes;
// the e-mail and the fields stay.
void CloudPage::logoutPressed()
{
    qCDebug(lcPreferences) << "void CloudPage::logoutPressed()";
    // The box runs its own event loop, in which the page may be deleted, so self is tested before
    // any member is used.
    QPointer<CloudPage> self(this);
    const int result = runMessageBox(QStringLiteral("Logout from Cloud"),
                                     QStringLiteral("This will stop background Cloud sync and manual Cloud sync "
                                                    "until you login again."),
                                     QStringLiteral("Logout"), QStringLiteral("Cancel"));
    if (!self || result != 1)
        return;
    // The sync is stopped before pushSettled, which does nothing as long as the controller reports
    // a sync in progress or a queued push.
    if (m_cloudSyncController)
        m_cloudSyncController->stopRun(BWCloudSyncController::StopCause::LoggedOut);
    // A full push waiting for its turn went with the login.
    pushSettled();
    // A token of another service goes too: logging out means no token.
    if (CloudAccount::token().isEmpty()) {
        qCDebug(lcPreferences) << "logout: no token stored";
        return;
    }
    CloudAccount::clearToken();
    refreshLoginState();
}
