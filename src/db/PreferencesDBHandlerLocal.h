#pragma once

#include <QObject>

// Creates a new SQLite database file on the connection "SETUP"; "MASTER"
// is left alone.
class PreferencesDBHandlerLocal : public QObject
{
    Q_OBJECT
public:
    explicit PreferencesDBHandlerLocal(QObject *parent = nullptr);
    ~PreferencesDBHandlerLocal() override;

    void createDatabaseWithPath(const QString &path);
};
