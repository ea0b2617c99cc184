#include "ItemColumn.h"

#include "SqliteNoteReader.h"

#include <QSqlDatabase>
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

ItemColumn::Note ItemColumn::shownNote(const QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QPSQL"))
        return Note::ShownOnPostgreSQL;
    return SqliteNoteReader::canRead(db) ? Note::ShownByRowid : Note::Shown;
}

QString ItemColumn::selectList(const QString &prefix, Note note)
{
    QStringList names(Count);
    for (int c = 0; c < Count; ++c)
        names[selectPosition(c)] = prefix + QLatin1String(kFields[c]);
    if (note == Note::Whole)
        return names.join(QStringLiteral(", "));

    // The bound is a constant of ours, not a value.
    const QString comment = prefix + QStringLiteral("comment");
    const QString shown = QStringLiteral("substr(%1, 1, %2)").arg(comment).arg(kShownNoteChars);
    switch (note) {
    case Note::ShownByRowid: {
        // typeof() and "is null" as a case's condition leave the value's
        // pages unread. The test for NULL comes first: it is the cheapest,
        // and most items have no note. A row with no note to read gets no
        // type nor rowid, so that a long list makes no text of them.
        const QString read = QStringLiteral("%1 is not null and typeof(%1) in ('text', 'blob')").arg(comment);
        names[selectPosition(Comment)] =
            QStringLiteral("case when %1 is null or typeof(%1) in ('text', 'blob') then null else %1 end")
                .arg(comment);
        names << QStringLiteral("null") << QStringLiteral("case when %1 then typeof(%2) end").arg(read, comment)
              << QStringLiteral("case when %1 then %2rowid end").arg(read, prefix);
        break;
    }
    case Note::ShownOnPostgreSQL:
        // substr() fetches only the slice it needs and octet_length() reads
        // the stored size: the rest of a long note stays on disk.
        names[selectPosition(Comment)] = shown;
        names << QStringLiteral("case when octet_length(%1) > %2 and char_length(substr(%1, 1, %3)) > %2 "
                                "then octet_length(%1) end")
                     .arg(comment)
                     .arg(kShownNoteChars)
                     .arg(kShownNoteChars + 1);
        break;
    default:
        // The comparison (not length() alone, which SQLite ends at a NUL
        // character) tells whether anything was left out.
        names[selectPosition(Comment)] = shown;
        names << QStringLiteral("case when %1 <> %2 then length(cast(%2 as blob)) end").arg(shown, comment);
        break;
    }
    return names.join(QStringLiteral(", "));
}
