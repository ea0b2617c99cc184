#pragma once

#include <QList>
#include <QString>

// The passwords of the protection levels 0 to 5 and the universal password
// (level 99), kept as digests (PasswordDigest) under the settings keys
// "PWLevel<level>". An absent key means the level has no password; an empty
// password is never stored. Nothing here ever logs a password or a digest.
class LevelPasswords
{
public:
    static constexpr int UniversalLevel = 99;

    // Every level that can have a password, in the order a typed password is
    // looked up: the universal one, then from the highest level down.
    static QList<int> lookupOrder();
    static bool isLevel(int level);
    static QString key(int level);

    static bool hasPassword(int level);
    // Stores the digest of `password`; an empty password removes the key.
    static void setPassword(int level, const QString &password);
    // True when the level has a password and `password` is it. A correct
    // password kept in the old unsalted form is stored again in the new one.
    static bool matches(int level, const QString &password);
    // The first level in lookup order whose password this is, or -1.
    static int levelOf(const QString &password);

    // After a refused password the next attempt, in any password dialog,
    // waits a moment, which makes guessing on screen slow.
    static void noteRefusal();
    static int msUntilNextAttempt();
    static int refusalDelay();
    // The pause after a refusal (1000 ms); tests shorten it.
    static void setRefusalDelay(int ms);
};
