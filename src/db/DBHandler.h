#pragma once

#include <QObject>
#include <QSqlDatabase>

class QWidget;

// Opens the connection "MASTER" from the settings, makes the schema and the
// fixed rows of a new SQLite database, and runs the two resets.
class DBHandler : public QObject
{
    Q_OBJECT
public:
    explicit DBHandler(QObject *parent = nullptr);
    ~DBHandler() override;

    bool openConnection();

    static QString defaultDatabasePath(bool createFolder);
    static QString escapeSQLQuotes(QString text);

    void resetSyncWithPartner(QSqlDatabase db, const QString &syncPartnerUID,
                              QWidget *confirmDialogAttachedTo);
    void resetAllTables(QSqlDatabase db);

    void createSQLiteTablesOnConnection(QSqlDatabase db);
    void preloadTablesOnConnection(QSqlDatabase db);

    // Looks for the items table. Returns false when the look-up itself fails
    // (for example on a file that is not a database); *found tells the rest.
    static bool findItemsTable(QSqlDatabase db, bool *found);
};
