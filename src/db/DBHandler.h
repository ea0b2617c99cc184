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

    // Forgets a partner's sync state: its open exchange ends at once, its
    // tlsync rows and the user's approval of it (SyncPartnerApprovals) go,
    // so that the partner's next sync is a first one and a partner app is
    // asked about again. With a widget the outcome is told on it. False
    // when the database failed.
    bool resetSyncWithPartner(QSqlDatabase db, const QString &syncPartnerUID,
                              QWidget *confirmDialogAttachedTo);
    // Empties every table in one transaction and puts the fixed rows back;
    // every partner approval goes with the sync state. False, with the
    // database as it was, when anything failed. No sync may be writing
    // meanwhile: the window resets through DatabaseReset, which ends every
    // sync first and empties the tables off the GUI thread.
    bool resetAllTables(QSqlDatabase db);
    // The database's part of it, on any thread: the approvals stay.
    bool emptyAllTables(QSqlDatabase db);

    void createSQLiteTablesOnConnection(QSqlDatabase db);
    // Inserts the fixed rows the projects table lacks; false when one of
    // them could not be read or written.
    bool preloadTablesOnConnection(QSqlDatabase db);

    // Looks for the items table. Returns false when the look-up itself fails
    // (for example on a file that is not a database); *found tells the rest.
    static bool findItemsTable(QSqlDatabase db, bool *found);
};
