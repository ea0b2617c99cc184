/*
 * Keeps level passwords as digests in QSettings, checks typed ones and times the pause after a
 * refusal. A lookup walks the levels in order; for each one the stored value is read, classified
 * and compared through PasswordDigest. The pause is one deadline shared by the whole process.
 * Matching does not consult it, so callers have to ask for the remaining time themselves.
 */
#include "LevelPasswords.h"

#include "Logging.h"
#include "PasswordDigest.h"

#include <QDeadlineTimer>
#include <QSettings>

#include <algorithm>

namespace {

int g_refusalDelay = 1000;
// A default-constructed deadline has already expired, so the first attempt does not wait.
QDeadlineTimer g_nextAttempt;

} // namespace

QList<int> LevelPasswords::lookupOrder()
{
    return { UniversalLevel, 5, 4, 3, 2, 1, 0 };
}

bool LevelPasswords::isLevel(int level)
{
    return (level >= 0 && level <= 5) || level == UniversalLevel;
}

QString LevelPasswords::key(int level)
{
    return QStringLiteral("PWLevel") + QString::number(level);
}

bool LevelPasswords::hasPassword(int level)
{
    return QSettings().contains(key(level));
}

void LevelPasswords::setPassword(int level, const QString &password)
{
    QSettings settings;
    if (password.isEmpty()) {
        settings.remove(key(level));
        return;
    }
    settings.setValue(key(level), QString::fromLatin1(PasswordDigest::make(password)));
}

bool LevelPasswords::matches(int level, const QString &password)
{
    const QVariant value = QSettings().value(key(level));
    if (!value.isValid())
        return false;
    const QByteArray stored = value.toByteArray();
    const PasswordDigest::Kind kind = PasswordDigest::kind(stored);
    if (kind == PasswordDigest::Kind::Invalid) {
        qCWarning(lcPreferences) << "The value under" << key(level) << "is no password digest; it matches nothing";
        return false;
    }
    if (!PasswordDigest::matches(password, stored))
        return false;
    if (kind == PasswordDigest::Kind::LegacySha1) {
        // The plain password is at hand only now, right after a match, so this is the moment to
        // replace the old digest.
        setPassword(level, password);
        qCInfo(lcPreferences) << "The password under" << key(level) << "is now stored salted";
    }
    return true;
}

int LevelPasswords::levelOf(const QString &password)
{
    // Empty passwords are never stored.
    if (password.isEmpty())
        return -1;
    // The first match wins: a password shared by levels 2 and 4 yields 4.
    for (int level : lookupOrder()) {
        if (matches(level, password))
            return level;
    }
    return -1;
}

void LevelPasswords::noteRefusal()
{
    g_nextAttempt.setRemainingTime(g_refusalDelay);
}

int LevelPasswords::msUntilNextAttempt()
{
    return int(g_nextAttempt.remainingTime());
}

int LevelPasswords::refusalDelay()
{
    return g_refusalDelay;
}

void LevelPasswords::setRefusalDelay(int ms)
{
    g_refusalDelay = std::max(ms, 0);
    // Cuts a running pause but never extends it: with 900 ms left, a delay of 50 leaves 50, while
    // 2000 leaves 900.
    if (g_nextAttempt.remainingTime() > g_refusalDelay)
        g_nextAttempt.setRemainingTime(g_refusalDelay);
}
