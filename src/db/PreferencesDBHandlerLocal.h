#pragma once

#include <QObject>

// Creates a new SQLite database file on the connection "SETUP"; "MASTER"
// is left alone. "SETUP" is closed and removed again before each call returns.
class PreferencesDBHandlerLocal : public QObject
{
    Q_OBJECT
public:
    explicit PreferencesDBHandlerLocal(QObject *parent = nullptr);
    ~PreferencesDBHandlerLocal() override;

    void createDatabaseWithPath(const QString &path);

    // True when the file opens as an SQLite database that holds the items
    // table. Opens it read-only: a missing file is not created and nothing
    // in the file changes.
    static bool holdsItemsTable(const QString &path);
};
