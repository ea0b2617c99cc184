#pragma once

#include "SyncApplyJournal.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <unordered_map>

// The write pass of an apply. Records are written in short transactions,
// each closed after a few hundred records or a few dozen milliseconds, so
// that the window's own writes get in between; the journal keeps what each
// record replaced, so that a failure or a cancel undoes the transactions
// already committed as well. The sync record goes into the last one. Only
// one write pass runs at a time in the process (WriterLock), so that what
// is undone is what this pass wrote, unless someone else changed it since:
// a column that no longer holds the value written keeps its new value, a
// row inserted here and changed since stays, and a deleted row comes back
// only while no row holds its uid.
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
    // A pass not finished is undone.
    ~SyncApplyTransaction();
    SyncApplyTransaction(const SyncApplyTransaction &) = delete;
    SyncApplyTransaction &operator=(const SyncApplyTransaction &) = delete;

    // The row of that uid takes the values (columns as the database spells
    // them, in one order per table), or is inserted with them.
    bool write(const QString &table, const QString &uid, const QStringList &columns, const QVariantList &values,
               Written *written);
    // Removes the rows of that uid.
    bool remove(const QString &table, const QString &uid, int *deleted);
    // Runs the last statements (the sync record) in the last transaction
    // and commits it: the pass is then done.
    bool finish(const std::function<bool()> &lastStatements);
    // Rolls back the open transaction and undoes the committed ones, newest
    // first. False when something could not be undone.
    bool undo();

    // Why the last call failed; cancelled() when it was a cancel.
    QString error() const { return m_error; }
    bool cancelled() const { return m_cancelled; }

private:
    bool begin();
    bool beginTransaction();
    bool commit();
    void rollback();
    bool endRecord();
    void letTheWindowIn();
    bool fail(const QString &why);
    bool run(const QString &statement, const QVariantList &values, QSqlQuery **query);
    bool runControl(const char *statement);
    bool undoEntry(const SyncApplyJournal::Entry &entry);
    QString equalTo(const QString &column) const; // "column is ?" as the backend writes it

    QSqlDatabase m_db;
    const std::atomic<bool> *m_cancel;
    bool m_postgres;
    bool m_open = false;
    bool m_done = false;
    bool m_cancelled = false;
    int m_records = 0; // in the open transaction
    QElapsedTimer m_opened;
    SyncApplyJournal m_journal;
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
};
