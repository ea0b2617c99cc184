#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;

// Statement runners on the connection "MASTER". Values always travel as
// bound parameters ("?" placeholders); only identifiers from fixed maps in
// the code ever go into a statement's text.
class BWDBHelper : public QObject
{
    Q_OBJECT
public:
    explicit BWDBHelper(QObject *parent = nullptr) : QObject(parent) {}

    // "MASTER", opened when it is closed.
    static QSqlDatabase masterDatabase();
    static bool isPostgreSQL(const QSqlDatabase &db);

    // First column of the first row, or an invalid value (no row, or failure).
    static QVariant selectValue(const QString &statement, const QVariantList &values = {});
    static bool runCommand(const QString &statement, const QVariantList &values = {});
    // Runs the statement and, when it succeeded and all three texts are
    // set, writes one sync-log row, both or neither (runWithSyncLog).
    static bool runCommandWithSyncLog(const QString &statement, const QString &changeType,
                                      const QString &tableName, const QString &uid);
    static bool runCommandWithSyncLog(const QString &statement, const QVariantList &values,
                                      const QString &changeType, const QString &tableName,
                                      const QString &uid);

    // Which statements leave a sync-log row: every one that ran, only one
    // that changed a row (a conditional update that found nothing to do
    // succeeds without a row), or one that changed a row, anything else
    // failing (an update of an item that is not stored).
    enum class SyncLogRule { Always, WhenChanged, RowRequired };
    // A change and its sync-log row, stored together or not at all, in a
    // DbTransaction (a savepoint of one already open); without all three
    // texts no row is written.
    static bool runWithSyncLog(QSqlDatabase db, const QString &statement, const QVariantList &values,
                               const QString &changeType, const QString &tableName, const QString &uid,
                               SyncLogRule rule = SyncLogRule::Always);

    // One row of tlsynclog stamped with the current UTC time.
    static bool writeSyncLog(const QString &changeType, const QString &tableName,
                             const QString &uid, const QSqlDatabase &db = masterDatabase());
    // "yyyy-MM-dd HH:mm:ss +0000" of the clock's current moment.
    static QString syncLogTime();

    // Prepares the statement on the query's connection, binds the values in
    // order and runs it. Failures are logged with the statement text.
    static bool exec(QSqlQuery &query, const QString &statement, const QVariantList &values = {});
    // Bound values as a log line shows them: a long text or blob (a note of
    // many MB) by its beginning and size, never whole.
    static QVariantList loggedValues(const QVariantList &values);

    // On PostgreSQL an empty text cannot go into an integer column: bind NULL.
    static QVariant integerValue(const QVariant &value, const QSqlDatabase &db);
};
