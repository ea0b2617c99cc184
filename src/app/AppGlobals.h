#pragma once

#include <QString>

class QWidget;

// The folder of the executable; empty until start-up has set it.
QString appDirPath();
void setAppDirPath(const QString &path);

// Shows the first-run welcome window (non-modal) and raises it, when there is one.
void showFirstRunWelcomeDialog();
void setFirstRunWelcomeWindow(QWidget *window);
QWidget *firstRunWelcomeWindow();

// A new random UUID in its braced, lower-case text form.
QString newUuidText();
