#include "ItemRowReader.h"

#include "ItemColumn.h"
#include "SqlTextReader.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Columns whose few distinct values repeat down any long list.
bool isPooled(int column)
{
    switch (column) {
    case ItemColumn::Type:
    case ItemColumn::ProjectUid:
    case ItemColumn::Priority:
    case ItemColumn::Flagged:
    case ItemColumn::Category:
    case ItemColumn::TaskType:
    case ItemColumn::TaskOwner:
    case ItemColumn::DelegatedTo:
    case ItemColumn::InformOnProgress:
    case ItemColumn::Consulted:
    case ItemColumn::DeletedFlag:
    case ItemColumn::Repeat:
    case ItemColumn::Duration:
    case ItemColumn::ProtectionLevel:
    case ItemColumn::ProgressPercent:
        return true;
    default:
        return false;
    }
}

// The result positions of the pooled columns.
quint64 pooledPositions()
{
    quint64 mask = 0;
    for (int column = 0; column < ItemColumn::Count; ++column) {
        if (isPooled(column))
            mask |= quint64(1) << ItemColumn::selectPosition(column);
    }
    return mask;
}

} // namespace

QList<ItemRowReader::Row> ItemRowReader::readAll(const QSqlDatabase &db, const QString &statement,
                                                 const QVariantList &values, bool *ok)
{
    QList<Row> rows;
    static const quint64 pooled = pooledPositions();
    const bool ran = SqlTextReader::forEachRow(db, statement, values, pooled, [&rows](const QList<QString> &texts) {
        const int available = int(texts.size());
        Row row;
        row.reserve(ItemColumn::Count);
        for (int column = 0; column < ItemColumn::Count; ++column) {
            const int pos = ItemColumn::selectPosition(column);
            row << QVariant(pos < available ? texts.at(pos) : QString());
        }
        rows << row;
    });
    if (ok)
        *ok = ran;
    return rows;
}

ItemRowReader::Row ItemRowReader::readRow(const QSqlQuery &query)
{
    const int available = query.record().count();
    Row row;
    row.reserve(ItemColumn::Count);
    for (int column = 0; column < ItemColumn::Count; ++column) {
        const int pos = ItemColumn::selectPosition(column);
        row << QVariant(pos < available ? query.value(pos).toString() : QString());
    }
    return row;
}
