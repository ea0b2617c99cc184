#pragma once

#include <QString>
#include <QStringList>

// The names the sync document is made of: the eight synchronised tables in
// document order, the columns whose NULL travels as an empty attribute, and
// the fixed texts both peers know.
class SyncTables
{
public:
    // tlcontexts, tlprojects, tlitems, tlprojectcontext, tlitemcontext,
    // tlitempredecessors, tlitemprogress, tlattachments.
    static const QStringList &names();
    static bool isSynchronised(const QString &table);

    // completed_dt, review_dt, end_dt, start_dt, repeat, super_uid and
    // deleted_flag, in any letter case.
    static bool isNullRuleColumn(const QString &column);
    static bool isAttachmentColumn(const QString &column);

    // The three lists every database has (Inbox, Completed, Trash).
    static bool isFixedProject(const QString &uid);
    // Their columns (lower case) that a received record never changes:
    // what the schema's fixed rows and the program read of them (name,
    // place, type, order, deletion, status, its own priority, and the
    // kind, priority and protection level new items take from their list).
    static bool isKeptForFixedLists(const QString &column);

    // The cloud client's key for a push of every row.
    static QString fullSyncKey() { return QStringLiteral("BW-FULL-SYNC-REQUEST"); }
    // Stands for attachment content that travels apart.
    static QString attachmentMarker() { return QStringLiteral("#file"); }
    static QString attachmentTable() { return QStringLiteral("tlattachments"); }
};
