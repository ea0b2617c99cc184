#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// Small statement helpers the project and context models share. Values are
// always bound.
namespace ModelSql {

// A null QString binds as SQL NULL; texts that must stay texts go through this.
QString nonNull(const QString &text);
// SQL NULL for a text column.
QVariant nullText();

// First column of every result row, as text; empty on failure.
QStringList texts(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {});
// Runs an update or delete meant for existing rows: true only when it
// succeeded and touched at least one row.
bool changeRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values);
// The uids that name a row of the table (one of the fixed tree tables,
// never a name from data), whatever its state. When a statement fails every
// uid counts as stored, so that a tree hides what it always hid.
QSet<QString> storedUids(const QSqlDatabase &db, const QString &table, const QStringList &uids);
// One sync-log row per uid (empty uids skipped), all stamped with the same
// time; one prepared statement for the lot.
bool writeSyncLogRows(const QSqlDatabase &db, const QString &changeType, const QString &tableName,
                      const QStringList &uids);

}
