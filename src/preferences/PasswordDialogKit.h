#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// What the change-password and the authenticate dialog share: the red
// message line, masked fields, the button box, the window's fixed shape and
// the pause after a refused password.
namespace PasswordDialogKit {

QLabel *messageLabel(qreal pointSize);
QLineEdit *passwordField(const QString &objectName);
// A grid with column 1 at least 270 pixels wide and a spacing of 4.
QGridLayout *fieldGrid();
// "Cancel" in the reject role and the accept button, which becomes the
// default button; `accept` receives the latter.
QDialogButtonBox *buttonBox(const QString &cancelText, const QString &acceptText, QPushButton **accept);
// Lays out the grid over the buttons, then: window-modal, 450 pixels wide,
// as tall as its size hint now.
void finish(QDialog *dialog, QGridLayout *grid, QDialogButtonBox *buttons, const QString &title);

// Keeps `accept` disabled while the pause after a refused password lasts,
// then enables it again, also when the pause was shortened meanwhile.
void holdUntilNextAttempt(QPushButton *accept);

// The wait cursor while passwords are being checked (each check takes a
// noticeable fraction of a second by design).
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

}
