/*
 * Runs SQL with bound values and logs both the statements and their failures. The runners all go
 * through exec(), and the sync-log variants come together in runWithSyncLog(), which puts a change
 * and its log row into one transaction. Failure is reported through the return value, so callers
 * have to check it.
 */
#include "BWDBHelper.h"

#include "Clock.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "WindowWriteQueue.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

QSqlDatabase BWDBHelper::masterDatabase()
{
    return QSqlDatabase::database(QStringLiteral("MASTER"));
}

bool BWDBHelper::isPostgreSQL(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

QVariantList BWDBHelper::loggedValues(const QVariantList &values)
{
    // A text of exactly 80 characters is shown whole; one of 200 appears as its first 80 followed
    // by "… (200 characters)". A longer blob shows only its byte count.
    constexpr qsizetype kShown = 80;
    QVariantList shown;
    shown.reserve(values.size());
    for (const QVariant &value : values) {
        if (value.typeId() == QMetaType::QString && value.toString().size() > kShown) {
            const QString text = value.toString();
            shown.append(QStringLiteral("%1… (%2 characters)").arg(text.left(kShown)).arg(text.size()));
        } else if (value.typeId() == QMetaType::QByteArray && value.toByteArray().size() > kShown) {
            shown.append(QStringLiteral("(%1 bytes)").arg(value.toByteArray().size()));
        } else {
            shown.append(value);
        }
    }
    return shown;
}

bool BWDBHelper::exec(QSqlQuery &query, const QString &statement, const QVariantList &values)
{
    qCDebug(lcSql) << "SQL: " << statement << loggedValues(values);
    bool ok;
    if (values.isEmpty()) {
        ok = query.exec(statement);
    } else {
        // Values are bound by position, so their order must match the placeholders. If preparing
        // fails nothing is bound or run, and the warning below reports the error.
        ok = query.prepare(statement);
        if (ok) {
            for (const QVariant &v : values)
                query.addBindValue(v);
            ok = query.exec();
        }
    }
    if (!ok)
        qCWarning(lcDb) << "SQL failed:" << statement << query.lastError().text();
    return ok;
}

QVariant BWDBHelper::selectValue(const QString &statement, const QVariantList &values)
{
    QSqlQuery q(masterDatabase());
    // A failed statement and an empty result look the same to the caller; only the log tells them
    // apart.
    if (!exec(q, statement, values) || !q.next())
        return QVariant();
    return q.value(0);
}

bool BWDBHelper::runCommand(const QString &statement, const QVariantList &values)
{
    WindowWriteQueue::waitUntilDone(masterDatabase());
    QSqlQuery q(masterDatabase());
    return exec(q, statement, values);
}

bool BWDBHelper::runCommandWithSyncLog(const QString &statement, const QString &changeType,
                                       const QString &tableName, const QString &uid)
{
    return runCommandWithSyncLog(statement, {}, changeType, tableName, uid);
}

bool BWDBHelper::runCommandWithSyncLog(const QString &statement, const QVariantList &values,
                                       const QString &changeType, const QString &tableName,
                                       const QString &uid)
{
    return runWithSyncLog(masterDatabase(), statement, values, changeType, tableName, uid);
}

bool BWDBHelper::runWithSyncLog(QSqlDatabase db, const QString &statement, const QVariantList &values,
                                const QString &changeType, const QString &tableName, const QString &uid,
                                SyncLogRule rule)
{
    // Every return without commit() leaves the change unstored, which is how a failed statement or
    // log row undoes the whole unit.
    DbTransaction unit(db);
    if (!unit.isActive())
        return false;
    QSqlQuery q(db);
    if (!exec(q, statement, values))
        return false;
    // Read before finish(), after which the query is inactive and no longer reports a count. The
    // count is -1 when the driver cannot tell, so the tests below use "<= 0".
    const int rows = q.numRowsAffected();
    q.finish();
    // With no row changed, RowRequired fails here, WhenChanged commits without a log row, and
    // Always still writes one.
    if (rows <= 0 && rule == SyncLogRule::RowRequired) {
        qCDebug(lcDb) << "No row matched:" << statement << loggedValues(values);
        return false;
    }
    // Without all three texts there is no row to write.
    if ((rows <= 0 && rule == SyncLogRule::WhenChanged) || changeType.isEmpty() || tableName.isEmpty()
        || uid.isEmpty())
        return unit.commit();
    // The log row goes in before the commit and on the same connection. If writing it fails,
    // commit() is not reached and the change does not stay without its log row.
    return writeSyncLog(changeType, tableName, uid, db) && unit.commit();
}

QString BWDBHelper::syncLogTime()
{
    // The offset can be fixed text because the time is already UTC.
    return Clock::nowUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

bool BWDBHelper::writeSyncLog(const QString &changeType, const QString &tableName,
                              const QString &uid, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return exec(q,
                QStringLiteral("insert into tlsynclog (changetype, tablename, uid, dts) values (?, ?, ?, ?)"),
                { changeType, tableName, uid, syncLogTime() });
}

QVariant BWDBHelper::integerValue(const QVariant &value, const QSqlDatabase &db)
{
    // Only blank text is replaced, by a null of integer type; "5" or a real number passes
    // unchanged, as does everything on other drivers.
    if (isPostgreSQL(db) && value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return QVariant(QMetaType::fromType<int>());
    return value;
}
