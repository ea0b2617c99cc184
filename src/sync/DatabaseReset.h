#pragma once

#include <QObject>
#include <QSqlDatabase>

#include <memory>

class BackgroundJob;
class SyncStop;

// A full reset as the window runs it: first every sync ends (SyncStop), and
// once the last background apply has stopped the tables are emptied and
// the fixed lists put back (DBHandler::resetAllTables) on a connection of
// its own on the thread pool. The window waits neither for a sync to end
// nor for the tables to empty, and no sync starts until the reset is done.
class DatabaseReset : public QObject
{
    Q_OBJECT
public:
    // Starts at once on the database of that connection.
    explicit DatabaseReset(const QSqlDatabase &db, QObject *parent = nullptr);
    ~DatabaseReset() override;

    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    // Every sync has stopped; the tables are being emptied.
    void emptying();
    // false: the database refused, and nothing was changed.
    void finished(bool emptied);

private:
    void empty();
    void emptied(bool ok);

    QSqlDatabase m_db;
    std::unique_ptr<SyncStop> m_stop;
    std::shared_ptr<BackgroundJob> m_job;
    bool m_finished = false;
};
