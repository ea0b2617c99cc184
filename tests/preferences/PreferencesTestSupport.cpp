/*
 * Gives preference tests access to the settings both through QSettings and as raw file text.
 * Reading the text shows how a value was really written, and editing it imitates a change made
 * outside the program. Such an edit is bracketed by syncs, which keep the settings in memory and
 * the file in agreement.
 */
#include "PreferencesTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPushButton>
#include <QSettings>

void PreferencesTestSupport::clearSettings()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

QString PreferencesTestSupport::settingsFileText()
{
    QFile f(QSettings().fileName());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Matches raw text and ignores section headers, so the first such line in any section wins. A
// grouped key "a/b" is stored under [a] as "b=".
QString PreferencesTestSupport::settingsFileLine(const QString &key)
{
    const QStringList lines = settingsFileText().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line;
    }
    return QString();
}

void PreferencesTestSupport::writeSettingsLine(const QString &key, const QString &rawValue)
{
    // Pending changes must reach the file first, or the text read below would lack them.
    QSettings().sync();
    const QString path = QSettings().fileName();
    QStringList lines = settingsFileText().split(QLatin1Char('\n'));
    lines.removeIf([&](const QString &line) { return line.startsWith(key + QLatin1Char('=')); });
    // QSettings keeps ungrouped keys under [General], so the new line goes directly below that
    // header, which is added at the top if absent.
    qsizetype general = lines.indexOf(QStringLiteral("[General]"));
    if (general < 0) {
        lines.prepend(QStringLiteral("[General]"));
        general = 0;
    }
    lines.insert(general + 1, key + QLatin1Char('=') + rawValue);
    const QDateTime before = QFileInfo(path).lastModified();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("settings file %s not written", qPrintable(path));
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
    file.close();
    // The settings read a file again when its size or time changed: a line
    // of the same length written within a millisecond must count too.
    if (before.isValid())
        file.setFileTime(before.addSecs(1), QFileDevice::FileModificationTime);
    QSettings().sync();
}

QString PreferencesTestSupport::settingsFileForm(const QVariant &value)
{
    const QString scratch = QDir::tempPath() + QStringLiteral("/settings-form.ini");
    QFile::remove(scratch);
    {
        // The inner scope matters: destroying the settings object flushes the value to the file
        // before it is read.
        QSettings settings(scratch, QSettings::IniFormat);
        settings.setValue(QStringLiteral("value"), value);
    }
    QFile file(scratch);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("value=")))
            return line.mid(6);
    }
    return QString();
}

// Deletes everything already under that name, so pass a name that belongs to the test alone.
QString PreferencesTestSupport::freshFolder(const QString &name)
{
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// Searches nested children too and compares the whole caption, including any "&". Returns null
// when nothing matches.
QPushButton *PreferencesTestSupport::pushButton(QWidget *parent, const QString &text)
{
    for (QPushButton *b : parent->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}
