/*
 * Builds the cloud page and keeps its status lines, buttons and progress bar in step with three
 * sources: the login state in CloudAccount, the stored settings, and the signals of the sync
 * controller. The constructor creates the groups first and fills in the state afterwards, because
 * the refresh methods write to widgets the builders make. Button presses leave as signals or go to
 * slots, and results come back through the cloudSync slots. Both ways a sync can end, failure and
 * completion, finish in pushSettled(), so that a reset waiting for its push can let the database
 * go.
 */
#include "CloudPage.h"

#include "ApprovedPartnersList.h"
#include "BWCloudSyncController.h"
#include "BWMessageBox.h"
#include "CloudAccount.h"
#include "CloudEndpoint.h"
#include "FontWeight.h"
#include "Logging.h"
#include "SyncActivity.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>

namespace {

const QString kGray = QStringLiteral("color: rgb(100,100,100)");
const QString kRed = QStringLiteral("color: red");
// Holds the index of the combo box entry: 0 is Manually, 1 is Auto-Sync on Startup. Reordering the
// entries in buildSyncGroup() would change the meaning of settings already stored.
const QString kAutoSyncKey = QStringLiteral("cloudAutoSyncType");
const QString kLastSyncKey = QStringLiteral("lastCloudSync");

QFont smallFont()
{
    return FontWeight::arial(8, 50);
}

QPushButton *fixedWidthButton(const QString &text, int width)
{
    auto *button = new QPushButton(text);
    // Equal minimum and maximum pin the width whatever the text or its translation needs; the
    // height is left to the layout.
    button->setMinimumWidth(width);
    button->setMaximumWidth(width);
    return button;
}

QWidget *groupWith(const QString &title, QLayout *content)
{
    auto *group = new QGroupBox(title);
    auto *box = new QVBoxLayout;
    // The group takes ownership of the content through this box, so the layout passed in must not
    // belong to another one yet.
    box->addLayout(content);
    group->setLayout(box);
    return group;
}

} // namespace

CloudPage::CloudPage(QWidget *parent)
    : QWidget(parent)
{
    auto *main = new QVBoxLayout(this);
    main->addWidget(buildAccountGroup());
    main->addWidget(buildSyncGroup());
    main->addWidget(buildAccessGroup());
    main->addWidget(buildResyncGroup());
    // Local-network partners: forgetting one is its partner reset.
    auto *partners = new ApprovedPartnersList;
    // The list has already asked the user, so no widget is passed for a confirm dialog. With the
    // page as context object, the connection ends when the page is destroyed.
    connect(partners, &ApprovedPartnersList::forgetRequested, this,
            [this](const QString &id) { emit resetSyncWithPartnerRequested(id, nullptr); });
    auto *partnersBox = new QVBoxLayout;
    partnersBox->addWidget(partners);
    main->addWidget(groupWith(tr("Phones and Tablets Syncing over the Local Network"), partnersBox));
    main->addStretch(1);

    // Both need the finished widgets: refreshLoginState() also reaches the re-sync buttons through
    // refreshSyncControls().
    refreshLastSyncLabel();
    refreshLoginState();
}

CloudPage::~CloudPage() = default;

QWidget *CloudPage::buildAccountGroup()
{
    // Only the email is filled in from the account; the password field starts empty.
    m_emailEdit = new QLineEdit(CloudAccount::email());
    m_passwordEdit = new QLineEdit;
    m_passwordEdit->setEchoMode(QLineEdit::Password);

    auto *wheel = new QPushButton;
    wheel->setObjectName(QStringLiteral("advancedSettingsButton"));
    wheel->setFlat(true);
    wheel->setIcon(QIcon(QStringLiteral(":/Pictorium Desktop/build/StatusbarButtonWheel.png")));
    wheel->setFixedSize(22, 22);
    connect(wheel, &QPushButton::clicked, this, &CloudPage::advancedSettingsPressed);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Email:")), 0, 0, Qt::AlignRight);
    grid->addWidget(m_emailEdit, 0, 1);
    grid->addWidget(wheel, 0, 2, Qt::AlignRight);
    grid->addWidget(new QLabel(tr("Password:")), 1, 0, Qt::AlignRight);
    grid->addWidget(m_passwordEdit, 1, 1);
    // The same minimum as in buildSyncGroup(), so that the second columns of both groups line up
    // as long as no label is wider.
    grid->setColumnMinimumWidth(0, 100);
    grid->setColumnStretch(1, 100);
    grid->setColumnMinimumWidth(2, 22);

    m_accountStatusLabel = new QLabel(tr("Enter Email and Password to Login or Sign Up."));
    m_accountStatusLabel->setFont(smallFont());
    // Failures name an address and a cause: they wrap rather than widen the dialog.
    m_accountStatusLabel->setWordWrap(true);
    grid->addWidget(m_accountStatusLabel, 2, 1);

    auto *info = new QPushButton(tr("Info..."));
    auto *signUp = new QPushButton(tr("Instant Sign Up"));
    auto *login = new QPushButton(tr("Login"));
    auto *forgot = new QPushButton(tr("Forgot..."));
    connect(info, &QPushButton::clicked, this, &CloudPage::infoPressed);
    connect(signUp, &QPushButton::clicked, this, &CloudPage::signUpPressed);
    connect(login, &QPushButton::clicked, this, &CloudPage::logInPressed);
    connect(forgot, &QPushButton::clicked, this, &CloudPage::forgotPressed);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(info);
    buttons->addSpacing(12);
    buttons->addWidget(signUp);
    buttons->addSpacing(12);
    buttons->addWidget(login);
    buttons->addSpacing(12);
    buttons->addWidget(forgot);
    buttons->addStretch(1);
    grid->addLayout(buttons, 3, 1);

    return groupWith(tr("Cloud Sync Account Setup"), grid);
}

QWidget *CloudPage::buildSyncGroup()
{
    m_autoSyncComboBox = new QComboBox;
    m_autoSyncComboBox->addItem(tr("Manually"));
    m_autoSyncComboBox->addItem(tr("Auto-Sync on Startup"));
    m_autoSyncComboBox->setEnabled(true);
    // Connected only after the stored choice is shown: building the page
    // writes nothing.
    m_autoSyncComboBox->setCurrentIndex(QSettings().value(kAutoSyncKey, 0).toInt());
    connect(m_autoSyncComboBox, &QComboBox::currentIndexChanged, this, &CloudPage::updateCloudAutoSync);
    auto *comboRow = new QHBoxLayout;
    comboRow->addWidget(m_autoSyncComboBox);
    comboRow->addStretch(1);

    m_lastSyncLabel = new QLabel(tr("Last Sync with Cloud:"));
    m_lastSyncLabel->setFont(smallFont());
    m_lastSyncLabel->setWordWrap(true);
    // Room for the longest status (a push after Replace Cloud sent
    // elsewhere names the address and the file: six lines and a little):
    // the dialog is no taller than its pages' minimum, and a wrapped
    // label's minimum counts two lines.
    m_lastSyncLabel->setMinimumHeight(QFontMetrics(smallFont()).lineSpacing() * 7);
    // A one-line status stays at the top of the reserved height instead of floating in its middle.
    m_lastSyncLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_syncNowButton = fixedWidthButton(tr("Synchronize now"), 160);
    connect(m_syncNowButton, &QPushButton::clicked, this, &CloudPage::syncNowPressed);
    m_syncProgressBar = new QProgressBar;
    m_syncProgressBar->setMinimumWidth(160);
    m_syncProgressBar->setMaximumWidth(160);
    // Hidden explicitly, so showing the page does not bring the bar up; it appears with a running
    // sync.
    m_syncProgressBar->hide();
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_syncNowButton);
    buttonRow->addSpacing(21);
    buttonRow->addWidget(m_syncProgressBar);
    buttonRow->addStretch(1);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Sync with Cloud:")), 0, 0, Qt::AlignRight);
    grid->addLayout(comboRow, 0, 1);
    grid->addWidget(m_lastSyncLabel, 1, 1);
    grid->addLayout(buttonRow, 2, 1);
    grid->setColumnMinimumWidth(0, 100);
    grid->setColumnStretch(1, 100);
    return groupWith(tr("Synchronize"), grid);
}

QWidget *CloudPage::buildAccessGroup()
{
    m_logoutButton = fixedWidthButton(tr("Logout from Cloud"), 160);
    connect(m_logoutButton, &QPushButton::clicked, this, &CloudPage::logoutPressed);
    m_manageAccountButton = fixedWidthButton(tr("Manage Cloud Account"), 160);
    connect(m_manageAccountButton, &QPushButton::clicked, this, &CloudPage::manageAccountPressed);

    auto *grid = new QGridLayout;
    grid->addWidget(m_logoutButton, 0, 0, Qt::AlignRight);
    grid->addWidget(
        new QLabel(tr("This will stop background cloud sync and manual\ncloud sync until you login again.")), 0, 1);
    grid->addWidget(m_manageAccountButton, 1, 0, Qt::AlignRight);
    grid->addWidget(new QLabel(tr("Change your password, delete data stored in the Cloud\nor close your account "
                                  "(Opens Web Page)")),
                    1, 1);
    grid->setColumnMinimumWidth(0, 170);
    grid->setColumnStretch(1, 100);
    return groupWith(tr("Manage Cloud Access"), grid);
}

QWidget *CloudPage::buildResyncGroup()
{
    m_pullEverythingButton = fixedWidthButton(tr("Pull Everything"), 130);
    m_replaceLocalButton = fixedWidthButton(tr("Replace Local"), 130);
    m_pushModifiedButton = fixedWidthButton(tr("Push Modified"), 130);
    m_replaceCloudButton = fixedWidthButton(tr("Replace Cloud"), 130);
    connect(m_pullEverythingButton, &QPushButton::clicked, this, &CloudPage::cloudPullEverythingPressed);
    connect(m_replaceLocalButton, &QPushButton::clicked, this,
            &CloudPage::cloudReplaceEverythingOnLocalDevicePressed);
    connect(m_pushModifiedButton, &QPushButton::clicked, this, &CloudPage::cloudPushModifiedPressed);
    connect(m_replaceCloudButton, &QPushButton::clicked, this, &CloudPage::cloudReplaceEverythingInCloudPressed);

    auto *group = new QGroupBox(tr("Re-Sync with Cloud"));
    auto *row = new QHBoxLayout;
    row->addStretch(10);
    for (QPushButton *button : { m_pullEverythingButton, m_replaceLocalButton, m_pushModifiedButton,
                                 m_replaceCloudButton })
        row->addWidget(button);
    row->addStretch(10);
    group->setLayout(row);
    return group;
}

QString CloudPage::otherServiceText()
{
    // A refusal of the address now set goes first, since asking the user to log in there would
    // lead nowhere. Only an acceptable address is named as the new service.
    const QString refused = CloudEndpoint::refusal();
    if (!refused.isEmpty())
        return refused;
    return tr("The cloud service address has changed since you logged in (it is now %1). Nothing was sent; log in "
              "to the new service.")
        .arg(CloudEndpoint::baseUrl().toString());
}

// Call this whenever the login, m_resetStop or m_holdsDatabase changes, as nothing here watches
// them. The two conditions differ while the push of Replace Cloud runs: with no reset stop left
// but the database still held, Synchronize now is enabled and the four re-sync buttons stay off.
void CloudPage::refreshSyncControls()
{
    const bool loggedIn = CloudAccount::state() == CloudAccount::State::LoggedIn;
    // No sync while a reset is under way, and no second reset until the
    // database is let go (Replace Cloud: once its push has ended).
    m_syncNowButton->setEnabled(loggedIn && !isResetting());
    for (QWidget *control : std::initializer_list<QWidget *>{ m_pullEverythingButton, m_replaceLocalButton,
                                                               m_pushModifiedButton, m_replaceCloudButton })
        control->setEnabled(loggedIn && !isResetting() && !m_holdsDatabase);
}

// A login that belongs to another service counts as logged out for every control, and only the
// status line tells the two apart. The line is rewritten each time, so a problem shown there
// earlier disappears.
void CloudPage::refreshLoginState()
{
    const CloudAccount::State state = CloudAccount::state();
    const bool loggedIn = state == CloudAccount::State::LoggedIn;
    // The list type is spelled out because a combo box and a button have only a base class in
    // common, and bare braces would not compile.
    for (QWidget *control : std::initializer_list<QWidget *>{ m_autoSyncComboBox, m_logoutButton })
        control->setEnabled(loggedIn);
    refreshSyncControls();
    if (loggedIn)
        m_accountStatusLabel->setText(CloudAccount::email() + tr(" logged in."));
    else if (state == CloudAccount::State::OtherService)
        m_accountStatusLabel->setText(otherServiceText());
    else
        m_accountStatusLabel->setText(tr("Enter Email and Password to Login or Sign Up."));
    // Also takes back any other color the line was given before.
    m_accountStatusLabel->setStyleSheet(kGray);
}

// Shows the stored text as it is. When a sync completes, the new time must already be in the
// settings, or the line repeats the earlier one.
void CloudPage::refreshLastSyncLabel()
{
    m_lastSyncLabel->setText(tr("Last Sync with Cloud: ")
                             + QSettings().value(kLastSyncKey, QStringLiteral("Never")).toString());
    // Brings the gray back after cloudSyncFailed() turned the line red.
    m_lastSyncLabel->setStyleSheet(kGray);
}

int CloudPage::runMessageBox(const QString &title, const QString &text, const QString &acceptText,
                             const QString &rejectText)
{
    // The box is a child of the page; should the page go while the box
    // runs, the box goes with it and exec() returns 0.
    QPointer<BWMessageBox> box = new BWMessageBox(this);
    box->setText(title);
    box->setInformativeText(text);
    box->setAcceptButtonText(acceptText);
    if (!rejectText.isEmpty())
        box->setRejectButtonText(rejectText);
    // From here on only locals are used, because the page itself may be gone when exec() returns.
    const int result = box->exec();
    // If the box went with the page, the QPointer is null and the delete does nothing.
    delete box.data();
    return result;
}

void CloudPage::setCloudSyncController(BWCloudSyncController *controller)
{
    qCDebug(lcPreferences) << "void CloudPage::setCloudSyncController(BWCloudSyncController *controller)";
    // Cutting the old connections first means that setting the same controller twice does not
    // deliver its signals twice. Only connections to this page are cut. A controller destroyed
    // meanwhile has left the QPointer null and took its connections along.
    if (m_cloudSyncController)
        disconnect(m_cloudSyncController, nullptr, this, nullptr);
    m_cloudSyncController = controller;
    if (!controller) {
        m_syncProgressBar->hide();
        return;
    }
    connect(controller, &BWCloudSyncController::cloudSyncStarted, this, &CloudPage::cloudSyncStarted);
    connect(controller, &BWCloudSyncController::cloudSyncStatusUpdate, this, &CloudPage::cloudSyncStatusUpdate);
    connect(controller, &BWCloudSyncController::cloudSyncFailed, this, &CloudPage::cloudSyncFailed);
    connect(controller, &BWCloudSyncController::cloudSyncCompleted, this, &CloudPage::cloudSyncCompleted);
    // A sync may have begun before the page was connected. Its start signal is then missed, so the
    // bar is set from the controller's present state.
    if (controller->isSyncInProgress()) {
        m_syncProgressBar->setValue(controller->syncProgress());
        m_syncProgressBar->show();
    } else {
        m_syncProgressBar->hide();
    }
}

void CloudPage::updateCloudAutoSync(int index)
{
    qCDebug(lcPreferences) << "void CloudPage::updateCloudAutoSync(int index)" << index;
    // Read at the next start of the program; nothing starts now.
    QSettings settings;
    settings.setValue(kAutoSyncKey, index);
    // Writes the choice out at once instead of leaving it to a later flush.
    settings.sync();
}

void CloudPage::syncNowPressed()
{
    qCDebug(lcPreferences) << "void CloudPage::syncNowPressed()";
    // Nothing on the page changes yet; the bar appears once the controller reports the start.
    emit syncNowWithCloudRequested();
}

void CloudPage::cloudSyncStarted()
{
    qCDebug(lcPreferences) << "void CloudPage::cloudSyncStarted()";
    m_syncProgressBar->show();
}

// The bar follows the controller's own figure; the argument is only logged.
void CloudPage::cloudSyncStatusUpdate(int progress)
{
    qCDebug(lcPreferences) << "void CloudPage::cloudSyncStatusUpdate(int progress)" << progress;
    // Without a controller the argument is the only figure left, and it is shown instead.
    m_syncProgressBar->setValue(m_cloudSyncController ? m_cloudSyncController->syncProgress() : progress);
    m_syncProgressBar->show();
}

void CloudPage::cloudSyncFailed(int code)
{
    qCDebug(lcPreferences) << "void CloudPage::cloudSyncFailed(int code)" << code;
    m_syncProgressBar->hide();
    // failureReason() is static and so still explains the code when the controller no longer
    // exists.
    m_lastSyncLabel->setText(tr("Cloud Sync Error: ")
                             + (m_cloudSyncController ? m_cloudSyncController->failureText(code)
                                                      : BWCloudSyncController::failureReason(code)));
    m_lastSyncLabel->setStyleSheet(kRed);
    // Assigned at each failure, so a later one with another cause clears it. It becomes true only
    // if the sync was stopped while a database switch holds syncs back: Stopped without that hold
    // gives false, and so does another code during a switch.
    m_lastSyncToldSwitch = code == BWCloudSyncController::Stopped && SyncActivity::isHeldFor(SyncActivity::Cause::Switch);
    // The address changed under the stored login: the page shows it.
    if (code == BWCloudSyncController::OtherService)
        refreshLoginState();
    // Runs after any failed sync, not just the push of Replace Cloud. It comes last because it may
    // tell the user about an unfinished push, and the status line should be up to date by then.
    pushSettled();
}

void CloudPage::cloudSyncCompleted()
{
    qCDebug(lcPreferences) << "void CloudPage::cloudSyncCompleted()";
    m_syncProgressBar->hide();
    // Replaces an error left by an earlier failure with the stored time.
    refreshLastSyncLabel();
    pushSettled();
}
