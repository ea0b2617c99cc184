/*
 * Answers questions about table, column and project names from fixed lists that are built on first
 * use and never change afterwards.
 */
#include "SyncTables.h"

#include "ProjectColumn.h"

const QStringList &SyncTables::names()
{
    // Built once, on the first call, so the returned reference stays good for later callers and no
    // call copies the list.
    static const QStringList tables {
        QStringLiteral("tlcontexts"),         QStringLiteral("tlprojects"),
        QStringLiteral("tlitems"),            QStringLiteral("tlprojectcontext"),
        QStringLiteral("tlitemcontext"),      QStringLiteral("tlitempredecessors"),
        QStringLiteral("tlitemprogress"),     QStringLiteral("tlattachments"),
    };
    return tables;
}

bool SyncTables::isSynchronised(const QString &table)
{
    // Exact: the tag names the table as the schema spells it.
    return names().contains(table);
}

bool SyncTables::isNullRuleColumn(const QString &column)
{
    static const QStringList columns {
        QStringLiteral("COMPLETED_DT"), QStringLiteral("REVIEW_DT"), QStringLiteral("END_DT"),
        QStringLiteral("START_DT"),     QStringLiteral("REPEAT"),    QStringLiteral("SUPER_UID"),
        QStringLiteral("DELETED_FLAG"),
    };
    // The argument is raised to the list's upper case, so "super_uid" and "Super_Uid" both match;
    // an entry added in lower case would never match.
    return columns.contains(column.toUpper());
}

bool SyncTables::isAttachmentColumn(const QString &column)
{
    return column.compare(QLatin1String("attachment"), Qt::CaseInsensitive) == 0;
}

bool SyncTables::isFixedProject(const QString &uid)
{
    return uid == ProjectTreeUid::Inbox || uid == ProjectTreeUid::Completed || uid == ProjectTreeUid::Trash;
}

bool SyncTables::isKeptForFixedLists(const QString &column)
{
    static const QStringList columns {
        QStringLiteral("name"),         QStringLiteral("type"),      QStringLiteral("super_uid"),
        QStringLiteral("colorder"),     QStringLiteral("deleted_flag"), QStringLiteral("deleted_dt"),
        QStringLiteral("status"),       QStringLiteral("task_type"), QStringLiteral("task_priority"),
        QStringLiteral("priority"),     QStringLiteral("protectionlevel"),
    };
    // Unlike isNullRuleColumn, this compares letter case too: "name" is found, "NAME" is not, so
    // the caller has to lower the column first.
    return columns.contains(column);
}
