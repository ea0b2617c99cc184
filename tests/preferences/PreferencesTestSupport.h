#pragma once

#include <QString>

class QPushButton;
class QWidget;

// What the tests of the preference pages share.
namespace PreferencesTestSupport {
// Empties the test's settings store, on the disk too.
void clearSettings();
// The settings file as it lies on the disk (what a flush wrote).
QString settingsFileText();
// The line "key=value" of the settings file, or an empty text.
QString settingsFileLine(const QString &key);
// An empty folder of that name in the test's temporary folder.
QString freshFolder(const QString &name);
QPushButton *pushButton(QWidget *parent, const QString &text);
}
