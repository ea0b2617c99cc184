#pragma once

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
// One sync-log row per uid (empty uids skipped), all stamped with the same
// time; one prepared statement for the lot.
bool writeSyncLogRows(const QSqlDatabase &db, const QString &changeType, const QString &tableName,
                      const QStringList &uids);

}
