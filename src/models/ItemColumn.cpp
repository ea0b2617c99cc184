#include "ItemColumn.h"

#include <QStringList>

namespace {

const char *const kFields[ItemColumn::Count] = {
    "name", "type", "uid", "tlprojects_uid", "priority", "start_dt", "end_dt",
    "completed_dt", "flagged", "category", "task_type", "task_owner", "delegatedto",
    "informonprogress", "comment", "review_dt", "consulted", "location", "url",
    "deleted_flag", "repeat", "duration", "super_uid", "protectionlevel", "progresspercent",
};

} // namespace

QString ItemColumn::fieldName(int column)
{
    if (column < 0 || column >= Count)
        return QString();
    return QString::fromLatin1(kFields[column]);
}

int ItemColumn::columnForFieldName(const QString &field)
{
    for (int c = 0; c < Count; ++c) {
        if (field == QLatin1String(kFields[c]))
            return c;
    }
    return -1;
}

bool ItemColumn::isIntegerColumn(int column)
{
    switch (column) {
    case Priority:
    case Flagged:
    case Category:
    case TaskType:
    case DeletedFlag:
    case ProtectionLevel:
    case ProgressPercent:
        return true;
    default:
        return false;
    }
}

int ItemColumn::selectPosition(int column)
{
    switch (column) {
    case Uid:
        return 0;
    case Name:
        return 1;
    case Type:
        return 2;
    default:
        return column;
    }
}

QString ItemColumn::selectList(const QString &prefix, Note note)
{
    QStringList names(Count);
    for (int c = 0; c < Count; ++c)
        names[selectPosition(c)] = prefix + QLatin1String(kFields[c]);
    if (note == Note::Shown) {
        // The bound is a constant of ours, not a value. The comparison
        // (not length() alone, which SQLite ends at a NUL character) tells
        // whether anything was left out.
        const QString comment = prefix + QStringLiteral("comment");
        const QString shown = QStringLiteral("substr(%1, 1, %2)").arg(comment).arg(kShownNoteChars);
        names[selectPosition(Comment)] = shown;
        names << QStringLiteral("case when %1 <> %2 then length(%2) end").arg(shown, comment);
    }
    return names.join(QStringLiteral(", "));
}
