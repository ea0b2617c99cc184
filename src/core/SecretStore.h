#pragma once

#include <QString>

class QSettings;

// Holds the program's secrets (database password, cloud token, account
// password) away from the settings file: in the desktop keyring when one
// answers on the session bus, else in a file only the user can read, in the
// settings folder. Secrets never reach a log.
class SecretStore
{
public:
    static QString read(const QString &key);
    static bool write(const QString &key, const QString &value);
    static bool remove(const QString &key);

    // Moves a secret that an older version left in the settings file into
    // the store and leaves the key there empty.
    static void migrateFromSettings(QSettings &settings, const QString &key);

    // The fallback file: "Tessaly.secrets" beside the settings file.
    static QString fallbackFilePath();
};
