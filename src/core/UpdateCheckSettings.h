#pragma once

#include <QString>

// The settings keys of the update check: how often the program looks at
// start, and when it last got an answer.
namespace UpdateCheckSettings {
enum Frequency { Manually = 0, Daily = 1, Weekly = 2, Monthly = 3 };

inline QString frequencyKey() { return QStringLiteral("updateCheckFrequency"); }
inline QString lastCheckKey() { return QStringLiteral("lastUpdateCheck"); }
inline QString lastCheckDateKey() { return QStringLiteral("lastUpdateCheckDate"); }

int frequency();
// Stores now (local time, text date form) and today's date, and flushes.
void recordCheck();
// The last check's time as stored, or "Never".
QString lastCheckText();
}
