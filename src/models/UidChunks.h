#pragma once

#include "SqlTextReader.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Runs a statement over a long list of uids in pieces, so that no single
// statement binds more values than SQLite allows (999 in older builds).
namespace UidChunks {

// Uids bound by one statement.
constexpr int kChunkSize = 500;

// "?, ?, ?" for count values.
QString placeholders(int count);

// Runs the statement once per chunk of uids, its "%1" replaced by the
// chunk's placeholders, and hands every row to onRow as texts
// (SqlTextReader). Stops at the first chunk that fails and returns false.
bool forEachRow(const QSqlDatabase &db, const QString &statement, const QStringList &uids, quint64 sharedColumns,
                const SqlTextReader::RowHandler &onRow);

} // namespace UidChunks
