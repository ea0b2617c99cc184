#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Walks down a tree of rows that name their parent by uid.
namespace UidTreeWalk {

// The uids that childStatement (one bound value: the parent uid) lists for
// rootUID, each followed by its own descendants (pre-order). Empty uids and
// uids met before, rootUID included, are skipped, so a cycle in stored
// data ends and the root is never its own descendant.
QStringList descendants(const QSqlDatabase &db, const QString &childStatement, const QString &rootUID);

} // namespace UidTreeWalk
