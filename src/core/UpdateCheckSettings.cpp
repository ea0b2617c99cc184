#include "UpdateCheckSettings.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QSettings>

int UpdateCheckSettings::frequency()
{
    return QSettings().value(frequencyKey(), Daily).toInt();
}

void UpdateCheckSettings::recordCheck()
{
    QSettings settings;
    settings.setValue(lastCheckKey(), Clock::now().toString(Qt::TextDate));
    settings.setValue(lastCheckDateKey(), Clock::today());
    settings.sync();
}

QString UpdateCheckSettings::lastCheckText()
{
    return QSettings()
        .value(lastCheckKey(), QCoreApplication::translate("UpdateCheckSettings", "Never"))
        .toString();
}
