#include "PreferencesTestSupport.h"

#include <QDir>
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

QString PreferencesTestSupport::settingsFileLine(const QString &key)
{
    const QStringList lines = settingsFileText().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line;
    }
    return QString();
}

QString PreferencesTestSupport::freshFolder(const QString &name)
{
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QPushButton *PreferencesTestSupport::pushButton(QWidget *parent, const QString &text)
{
    for (QPushButton *b : parent->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}
