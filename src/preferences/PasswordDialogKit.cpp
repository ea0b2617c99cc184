/*
 * Builds the shared parts of the password dialogs and holds their accept button during the pause.
 * Widgets and grids are made without a parent, so the caller first fills a grid, and finish() then
 * installs everything in the dialog, which becomes the owner. The pause itself lives in
 * LevelPasswords; this code only polls it.
 */
#include "PasswordDialogKit.h"

#include "FontWeight.h"
#include "LevelPasswords.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// A pause shortened meanwhile (LevelPasswords::setRefusalDelay) is noticed
// after this long at most.
constexpr int kLookAgainMs = 100;

} // namespace

QLabel *PasswordDialogKit::messageLabel(qreal pointSize)
{
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("message"));
    label->setFont(FontWeight::arial(pointSize, 50));
    label->setStyleSheet(QStringLiteral("color: red"));
    return label;
}

QLineEdit *PasswordDialogKit::passwordField(const QString &objectName)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

QGridLayout *PasswordDialogKit::fieldGrid()
{
    auto *grid = new QGridLayout;
    grid->setColumnMinimumWidth(1, 270);
    grid->setSpacing(4);
    return grid;
}

QDialogButtonBox *PasswordDialogKit::buttonBox(const QString &cancelText, const QString &acceptText, QPushButton **accept)
{
    auto *box = new QDialogButtonBox;
    // Otherwise Enter would reach "Cancel" while the accept button is held.
    box->addButton(cancelText, QDialogButtonBox::RejectRole)->setAutoDefault(false);
    *accept = box->addButton(acceptText, QDialogButtonBox::AcceptRole);
    (*accept)->setDefault(true);
    return box;
}

void PasswordDialogKit::finish(QDialog *dialog, QGridLayout *grid, QDialogButtonBox *buttons, const QString &title)
{
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // The size hint comes from the layout, so the height can be fixed only after the grid and the
    // buttons are in. Rows added later would not enlarge the window.
    dialog->setFixedHeight(dialog->sizeHint().height());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFixedWidth(450);
    dialog->setWindowTitle(title);
}

// Calls itself through a timer until the pause is over, reading the remaining time afresh on each
// round. With 250 ms left it looks again after about 100, 200 and 250 ms.
void PasswordDialogKit::holdUntilNextAttempt(QPushButton *accept)
{
    const int wait = LevelPasswords::msUntilNextAttempt();
    if (wait > 0) {
        accept->setEnabled(false);
        // The button is the timer's context object, so a pending round is dropped when the dialog
        // and its button are destroyed.
        QTimer::singleShot(std::min(wait, kLookAgainMs), accept, [accept] { holdUntilNextAttempt(accept); });
        return;
    }
    // Disabling took the default away from it.
    accept->setEnabled(true);
    accept->setDefault(true);
}

PasswordDialogKit::BusyCursor::BusyCursor()
{
    // Qt stacks override cursors, so each one set needs exactly one restore; the destructor does
    // that on every way out of the scope.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

PasswordDialogKit::BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}
