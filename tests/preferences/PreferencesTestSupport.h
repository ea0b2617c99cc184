#pragma once

#include <QString>
#include <QVariant>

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
// Writes "key=rawValue" into the settings file as a user would with a text
// editor (in place of any line of that key), and makes the settings read
// the file again. The raw value is taken as it stands: "a,b" is a list,
// "@Variant(…)" a typed value, quotes are quotes.
void writeSettingsLine(const QString &key, const QString &rawValue);
// How the settings file writes a value of a type of its own ("@Variant(…)").
QString settingsFileForm(const QVariant &value);
// An empty folder of that name in the test's temporary folder.
QString freshFolder(const QString &name);
QPushButton *pushButton(QWidget *parent, const QString &text);
}
