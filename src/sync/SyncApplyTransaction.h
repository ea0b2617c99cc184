#pragma once

#include "SyncApplyValue.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>

class SyncApplyLargeStatement;

// The write pass of an apply. Records are written in short transactions,
// each closed after a few thousand records or a few dozen milliseconds, so
// that the window's own writes get in between; the sync record goes into
// the last one. A pass that stops early (a database failure, a cancel)
// rolls back its open transaction only: what the committed ones wrote
// stays, as after a crash, and since no sync is recorded the partner sends
// it again. Nothing is ever undone, so nothing the user changed meanwhile
// is taken back. Only one write pass runs at a time in the process
// (WriterLock), so that whoever empties the tables can wait for it to end.
class SyncApplyTransaction
{
public:
    enum class Written { Nothing, Updated, Inserted };

    // The one write pass of the process. Waiting for it ends early when
    // *cancel is set (cancel may be null).
    class WriterLock
    {
    public:
        explicit WriterLock(const std::atomic<bool> *cancel);
        ~WriterLock();
        WriterLock(const WriterLock &) = delete;
        WriterLock &operator=(const WriterLock &) = delete;
        bool isLocked() const { return m_locked; }

    private:
        bool m_locked = false;
    };

    SyncApplyTransaction(QSqlDatabase db, const std::atomic<bool> *cancel);
    // A pass not finished rolls back its open transaction.
    ~SyncApplyTransaction();
    SyncApplyTransaction(const SyncApplyTransaction &) = delete;
    SyncApplyTransaction &operator=(const SyncApplyTransaction &) = delete;

    // The row of that uid takes the values (columns as the database spells
    // them, in one order per table), or is inserted with them.
    bool write(const QString &table, const QString &uid, const QStringList &columns, const QList<SyncApplyValue> &values,
               Written *written);
    // Removes the rows of that uid.
    bool remove(const QString &table, const QString &uid, int *deleted);
    // Runs the last statements (the sync record) in the last transaction
    // and commits it: the pass is then done.
    bool finish(const std::function<bool()> &lastStatements);
    // Rolls back the open transaction; the committed ones stay.
    void stop();

    // Why the last call failed; cancelled() when it was a cancel.
    QString error() const { return m_error; }
    bool cancelled() const { return m_cancelled; }

    // Tests: transactions end after exactly that many records (0: the
    // usual limits), and afterCommit is called on the writing thread after
    // each commit of a pass but the last, with the records committed so
    // far. Set while no pass runs.
    static void setCommitSeamForTests(int batchRecords, std::function<void(int committed)> afterCommit);

private:
    bool begin();
    bool beginTransaction();
    bool commit();
    void rollback();
    bool endRecord();
    bool commitBeforeLargeValue(const QList<SyncApplyValue> &values);
    void letTheWindowIn();
    bool fail(const QString &why);
    bool run(const QString &statement, const QList<SyncApplyValue> &values, QSqlQuery **query, int *rows = nullptr);
    bool runControl(const char *statement);

    QSqlDatabase m_db;
    const std::atomic<bool> *m_cancel;
    bool m_postgres;
    bool m_open = false;
    bool m_done = false;
    bool m_cancelled = false;
    bool m_holdsLarge = false; // the open transaction writes a large value
    int m_records = 0; // in the open transaction
    int m_committed = 0;
    QElapsedTimer m_opened;
    QString m_error;
    QString m_statementError; // of the last statement that failed
    struct Prepared
    {
        QSqlQuery query;
        quint64 used; // when last run
    };
    std::unordered_map<QString, Prepared> m_statements; // by statement text
    quint64 m_uses = 0;
    QHash<QString, bool> m_lastFound; // by table: the last record's uid was stored
    std::unique_ptr<SyncApplyLargeStatement> m_large;
};
