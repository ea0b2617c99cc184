/*
 * Asks for one password and turns it into a protection level. The constructor builds the field and
 * routes the Authorize button to verifyInputAndAccept(), which looks the text up through
 * LevelPasswords and closes the dialog only on a match. Until then m_level stays 0, so a caller
 * has to check the result of exec() before it uses authenticationLevel().
 */
#include "BWAuthenticateDialog.h"

#include "FontWeight.h"
#include "LevelPasswords.h"
#include "Logging.h"
#include "PasswordDialogKit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

BWAuthenticateDialog::BWAuthenticateDialog(QWidget *parent)
    : QDialog(parent)
{
    m_heading = new QLabel(tr("Enter Password to Authorize"));
    m_heading->setFont(FontWeight::arial(11, 100));
    m_password = PasswordDialogKit::passwordField(QStringLiteral("password"));
    m_message = PasswordDialogKit::messageLabel(8);

    QGridLayout *grid = PasswordDialogKit::fieldGrid();
    grid->addWidget(m_heading, 0, 0, 1, 2, Qt::AlignHCenter);
    grid->setRowMinimumHeight(1, 16);
    grid->addWidget(new QLabel(tr("Password:")), 2, 0, Qt::AlignRight);
    grid->addWidget(m_password, 2, 1);
    grid->addWidget(m_message, 6, 0, 1, 2, Qt::AlignHCenter);

    QDialogButtonBox *buttons = PasswordDialogKit::buttonBox(tr("&Cancel"), tr("&Authorize"), &m_acceptButton);
    connect(buttons, &QDialogButtonBox::accepted, this, &BWAuthenticateDialog::verifyInputAndAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    PasswordDialogKit::finish(this, grid, buttons, tr("Authorize"));
    // The pause is kept outside this dialog, so closing and reopening it does not end one that an
    // earlier refusal began.
    PasswordDialogKit::holdUntilNextAttempt(m_acceptButton);
}

BWAuthenticateDialog::~BWAuthenticateDialog() = default;

void BWAuthenticateDialog::verifyInputAndAccept()
{
    qCDebug(lcPreferences) << "void BWAuthenticateDialog::verifyInputAndAccept()";
    // A refusal in another password dialog: this one shows the pause too.
    if (LevelPasswords::msUntilNextAttempt() > 0) {
        PasswordDialogKit::holdUntilNextAttempt(m_acceptButton);
        return;
    }
    // Below 0 means no match; 0 already counts as a level, so it cannot serve as the failure
    // value.
    int level = -1;
    {
        PasswordDialogKit::BusyCursor busy;
        level = LevelPasswords::levelOf(m_password->text());
    }
    if (level < 0) {
        m_message->setText(tr("Password does not match any Authentication Level. Please verify."));
        // Noted before the hold below, which has to find the new pause.
        LevelPasswords::noteRefusal();
        PasswordDialogKit::holdUntilNextAttempt(m_acceptButton);
        return;
    }
    qCDebug(lcPreferences) << "Authorized for level" << level;
    m_level = level;
    accept();
}
