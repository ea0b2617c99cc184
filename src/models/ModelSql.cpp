/*
 * Runs bound statements for the models and reduces each outcome to a list, a set or a bool.
 * Failures are reported through those results, so a caller of texts cannot tell a failed statement
 * from one without rows.
 */
#include "ModelSql.h"

#include "BWDBHelper.h"
#include "Logging.h"
#include "UidChunks.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ModelSql {

QString nonNull(const QString &text)
{
    // The literal is empty but not null, which keeps it from binding as NULL.
    return text.isNull() ? QStringLiteral("") : text;
}

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

QStringList texts(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (BWDBHelper::exec(q, statement, values)) {
        while (q.next())
            out << q.value(0).toString();
    }
    return out;
}

QSet<QString> storedUids(const QSqlDatabase &db, const QString &table, const QStringList &uids)
{
    QSet<QString> found;
    // The second argument puts a "%1" back: for tlprojects the text becomes "select uid from
    // tlprojects where uid in (%1)", leaving a place for the chunk's uids.
    const bool read =
        UidChunks::forEachRow(db, QStringLiteral("select uid from %1 where uid in (%2)").arg(table, QStringLiteral("%1")),
                              uids, 0, [&found](const QList<QString> &row) { found.insert(row.at(0)); });
    if (read)
        return found;
    // A partly filled set is dropped, since a uid missing from it would read as not stored.
    qCWarning(lcModels) << "Cannot tell which parents are stored in" << table;
    return QSet<QString>(uids.cbegin(), uids.cend());
}

bool changeRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery q(db);
    if (!BWDBHelper::exec(q, statement, values))
        return false;
    // Qt gives -1 when the number is unknown, which counts as no match here.
    if (q.numRowsAffected() > 0)
        return true;
    qCDebug(lcModels) << "No row matched:" << statement << BWDBHelper::loggedValues(values);
    return false;
}

bool writeSyncLogRows(const QSqlDatabase &db, const QString &changeType, const QString &tableName,
                      const QStringList &uids)
{
    const QString statement =
        QStringLiteral("insert into tlsynclog (changetype, tablename, uid, dts) values (?, ?, ?, ?)");
    QSqlQuery q(db);
    if (!q.prepare(statement)) {
        qCWarning(lcDb) << "SQL failed:" << statement << q.lastError().text();
        return false;
    }
    const QString time = BWDBHelper::syncLogTime();
    for (const QString &uid : uids) {
        if (uid.isEmpty())
            continue;
        // Binding is positional and starts over after each exec, so these four calls must keep the
        // statement's column order.
        q.addBindValue(changeType);
        q.addBindValue(tableName);
        q.addBindValue(uid);
        q.addBindValue(time);
        if (!q.exec()) {
            qCWarning(lcDb) << "SQL failed:" << statement << uid << q.lastError().text();
            return false;
        }
    }
    return true;
}

}
