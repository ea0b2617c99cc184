/*
 * Collects a new password for one level, together with the current one where the level has one,
 * and accepts only when both checks pass. The caller picks the level with setLevel(), which adapts
 * the heading and the fields, then runs the dialog and reads newPassword(). LevelPasswords
 * supplies the stored state and the pause between attempts, which is shared with the other
 * password dialogs.
 */
#include "BWChangePasswordDialog.h"

#include "FontWeight.h"
#include "LevelPasswords.h"
#include "Logging.h"
#include "PasswordDialogKit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

BWChangePasswordDialog::BWChangePasswordDialog(QWidget *parent)
    : QDialog(parent)
{
    m_heading = new QLabel(tr("Set new Password"));
    m_heading->setFont(FontWeight::arial(14, 100));
    m_currentPassword = PasswordDialogKit::passwordField(QStringLiteral("currentPassword"));
    m_newPassword = PasswordDialogKit::passwordField(QStringLiteral("newPassword"));
    m_confirmPassword = PasswordDialogKit::passwordField(QStringLiteral("confirmPassword"));
    m_message = PasswordDialogKit::messageLabel(11);

    QGridLayout *grid = PasswordDialogKit::fieldGrid();
    grid->addWidget(m_heading, 0, 0, 1, 2, Qt::AlignHCenter);
    grid->setRowMinimumHeight(1, 16);
    grid->addWidget(new QLabel(tr("Current Password:")), 2, 0, Qt::AlignRight);
    grid->addWidget(m_currentPassword, 2, 1);
    grid->setRowMinimumHeight(3, 12);
    grid->addWidget(new QLabel(tr("New Password:")), 4, 0, Qt::AlignRight);
    grid->addWidget(m_newPassword, 4, 1);
    grid->addWidget(new QLabel(tr("Confirm Password:")), 5, 0, Qt::AlignRight);
    grid->addWidget(m_confirmPassword, 5, 1);
    grid->addWidget(m_message, 6, 0, 1, 2, Qt::AlignHCenter);

    QDialogButtonBox *buttons = PasswordDialogKit::buttonBox(tr("&Cancel"), tr("&Set new Password"), &m_acceptButton);
    connect(buttons, &QDialogButtonBox::accepted, this, &BWChangePasswordDialog::verifyInputAndAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    PasswordDialogKit::finish(this, grid, buttons, tr("Set new Password"));
    PasswordDialogKit::holdUntilNextAttempt(m_acceptButton);
    // Comes last because setLevel() writes to the heading and the password fields made above.
    setLevel(0);
}

BWChangePasswordDialog::~BWChangePasswordDialog() = default;

void BWChangePasswordDialog::setLevel(int level)
{
    m_level = level;
    if (!LevelPasswords::isLevel(level))
        return;
    if (level == LevelPasswords::UniversalLevel)
        m_heading->setText(tr("Set new Universal Password"));
    else
        m_heading->setText(tr("Set new Password for Classification L") + QString::number(level));

    const bool hasPassword = LevelPasswords::hasPassword(level);
    // Set before the focus, since Qt gives no focus to a disabled widget. The cursor then starts
    // in the first field the user has to fill.
    m_currentPassword->setEnabled(hasPassword);
    (hasPassword ? m_currentPassword : m_newPassword)->setFocus(Qt::OtherFocusReason);
}

QString BWChangePasswordDialog::newPassword() const
{
    // Read straight from the field, so the caller must fetch it while the dialog still exists.
    return m_newPassword->text();
}

void BWChangePasswordDialog::verifyInputAndAccept()
{
    qCDebug(lcPreferences) << "void BWChangePasswordDialog::verifyInputAndAccept()";
    // Checked first because a mistyped confirmation is no password attempt: it notes no refusal
    // and starts no pause. Two empty fields are equal and pass, which is how a password gets
    // deleted.
    if (m_confirmPassword->text() != m_newPassword->text()) {
        m_message->setText(tr("New Password and Confirmation do not match. Pleasy verify."));
        return;
    }
    // A level without a password has nothing to verify, so a running pause does not stop its first
    // password from being set.
    if (LevelPasswords::hasPassword(m_level)) {
        // A refusal in another password dialog: this one shows the pause too.
        if (LevelPasswords::msUntilNextAttempt() > 0) {
            PasswordDialogKit::holdUntilNextAttempt(m_acceptButton);
            return;
        }
        bool right = false;
        {
            PasswordDialogKit::BusyCursor busy;
            right = LevelPasswords::matches(m_level, m_currentPassword->text());
        }
        if (!right) {
            m_message->setText(tr("Input for Current Password is wrong. Please verify."));
            // The refusal must be noted before the button is held, because the hold follows the
            // pause it starts.
            LevelPasswords::noteRefusal();
            PasswordDialogKit::holdUntilNextAttempt(m_acceptButton);
            return;
        }
    }
    accept();
}
