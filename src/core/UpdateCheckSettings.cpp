/*
 * Reads and writes the update check's settings, with Daily standing in for a frequency not yet
 * stored. A check is recorded twice, as text ready for display and as a date value.
 */
#include "UpdateCheckSettings.h"

#include "BWHelper.h"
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
    settings.setValue(lastCheckKey(), BWHelper::textDateInSystemLanguage(Clock::now()));
    settings.setValue(lastCheckDateKey(), Clock::today());
    settings.sync();
}

QString UpdateCheckSettings::lastCheckText()
{
    return QSettings()
        .value(lastCheckKey(), QCoreApplication::translate("UpdateCheckSettings", "Never"))
        .toString();
}
