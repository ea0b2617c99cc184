#pragma once

#include "ConnectionSettings.h"
#include "DatabaseStandstill.h"

#include <QObject>
#include <QSqlDatabase>

#include <memory>

class BackgroundJob;

// A full reset as the window runs it: first every sync ends and the changes
// the window queued before are written (DatabaseStandstill), then the
// tables are emptied and the fixed lists put back (DBHandler::resetAllTables)
// on a connection of its own on the thread pool, to the database the reset
// was asked for even when the window has switched since. The window waits
// neither for a sync to end, nor for its queue, nor for the tables to empty,
// and no sync starts until the reset is done.
class DatabaseReset : public QObject
{
    Q_OBJECT
public:
    // Starts at once on the database of that connection; waitForWindow as
    // DatabaseStandstill's.
    explicit DatabaseReset(const QSqlDatabase &db, QObject *parent = nullptr,
                           const DatabaseStandstill::WindowWait &waitForWindow = {});
    ~DatabaseReset() override;

    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    // Every sync has stopped; the window's queued changes are being written.
    void savingChanges();
    // Every sync has stopped and the window's changes are in; the tables
    // are being emptied.
    void emptying();
    // false: the database refused, and nothing was changed.
    void finished(bool emptied);

private:
    void empty();
    void emptied(bool ok);

    QSqlDatabase m_db;
    ConnectionSettings m_database;
    std::unique_ptr<DatabaseStandstill> m_stop;
    std::shared_ptr<BackgroundJob> m_job;
    bool m_finished = false;
};
