/*
 * Feeds a uid list to SqlTextReader piece by piece: 1200 uids make runs of 500, 500 and 200.
 */
#include "UidChunks.h"

QString UidChunks::placeholders(int count)
{
    QString marks;
    marks.reserve(count * 3);
    for (int i = 0; i < count; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return marks;
}

bool UidChunks::forEachRow(const QSqlDatabase &db, const QString &statement, const QStringList &uids,
                           quint64 sharedColumns, const SqlTextReader::RowHandler &onRow)
{
    // An empty list runs nothing and returns true. Sorting in the statement holds only within one
    // chunk, and text sharing starts anew with each.
    for (qsizetype from = 0; from < uids.size(); from += kChunkSize) {
        const QStringList chunk = uids.mid(from, kChunkSize);
        const QVariantList values(chunk.cbegin(), chunk.cend());
        if (!SqlTextReader::forEachRow(db, statement.arg(placeholders(int(chunk.size()))), values, sharedColumns,
                                       onRow))
            return false;
    }
    return true;
}
