/*
 * Answers small questions about items, lists and contexts by uid, for the model and its views.
 * Single lookups bind the uid into a statement and pass through columnTexts, which reads the first
 * column over m_db; lastValueText narrows that to one text. The names of review lists come from a
 * fixed table and other list names from m_paintCache, which is filled from tlprojects on a miss.
 * Lookups that span many uids go through UidChunks or UidTreeWalk instead.
 */
#include "ActionModel.h"

#include "ProjectColumn.h"
#include "SqlTextReader.h"
#include "UidChunks.h"
#include "UidTreeWalk.h"


namespace {

// The review lists that have no row of their own, with their display names.
const QHash<QString, QString> &reviewListNames()
{
    // Built on the first call and shared afterwards. A uid missing here is looked up in tlprojects
    // by the callers below.
    static const QHash<QString, QString> names {
        { ProjectTreeUid::ReviewOverdue, QStringLiteral("Overdue") },
        { ProjectTreeUid::ReviewToday, QStringLiteral("Today") },
        { ProjectTreeUid::ReviewThisWeek, QStringLiteral("This Week") },
        { ProjectTreeUid::ReviewFlagged, QStringLiteral("Flagged") },
        { ProjectTreeUid::ReviewSomeday, QStringLiteral("Someday") },
        { ProjectTreeUid::ReviewEverything, QStringLiteral("Everything") },
    };
    return names;
}

} // namespace

// Without a row the result is a null string, so callers can't tell a missing row from an empty
// value. With several rows the last one wins.
QString ActionModel::lastValueText(const QString &statement, const QVariantList &values) const
{
    const QStringList texts = columnTexts(statement, values);
    return texts.isEmpty() ? QString() : texts.last();
}

QStringList ActionModel::columnTexts(const QString &statement, const QVariantList &values) const
{
    return SqlTextReader::firstColumn(m_db, statement, values);
}

int ActionModel::getProjectStatusForUID(const QString &uid) const
{
    // -1 keeps review lists apart from stored statuses. A uid without a row gives 0, because
    // toInt() of an empty text is 0.
    if (reviewListNames().contains(uid))
        return -1;
    return lastValueText(QStringLiteral("select status from tlprojects where uid=?"), { uid }).toInt();
}

QString ActionModel::getListNameForUID(const QString &uid) const
{
    // Both calls return the same static hash, which is what makes the iterator comparable with
    // constEnd().
    const auto review = reviewListNames().constFind(uid);
    if (review != reviewListNames().constEnd())
        return review.value();
    // Every painted row asks for its list's name: read once per load.
    QString name;
    if (m_paintCache.listName(uid, &name))
        return name;
    name = lastValueText(QStringLiteral("select name from tlprojects where uid=?"), { uid });
    m_paintCache.keepListName(uid, name);
    return name;
}

// Reads the uncached names together, then answers each uid through getListNameForUID. For uids A,
// Overdue's uid, A with nothing cached, only A is read, once, and the result still has three names
// in the order asked.
QStringList ActionModel::getListNamesForUIDs(const QStringList &uids) const
{
    QStringList unread;
    QString name;
    for (const QString &uid : uids) {
        if (!reviewListNames().contains(uid) && !m_paintCache.listName(uid, &name) && !unread.contains(uid))
            unread << uid;
    }
    if (!unread.isEmpty()) {
        QHash<QString, QString> names;
        const bool read = UidChunks::forEachRow(
            m_db, QStringLiteral("select uid, name from tlprojects where uid in (%1)"), unread, 0,
            [&names](const QList<QString> &texts) { names.insert(texts.at(0), texts.at(1)); });
        // A list without a row has an empty name, as when asked alone.
        for (const QString &uid : std::as_const(unread)) {
            // After a failed read a missing name proves nothing, so none is kept; the loop below
            // then asks for each list alone.
            if (read)
                m_paintCache.keepListName(uid, names.value(uid));
        }
    }
    QStringList out;
    out.reserve(uids.size());
    for (const QString &uid : uids)
        out << getListNameForUID(uid);
    return out;
}

QString ActionModel::getItemNameForUID(const QString &uid) const
{
    return lastValueText(QStringLiteral("select name from tlitems where uid=?"), { uid });
}

QString ActionModel::getProjectUIDForUID(const QString &uid) const
{
    return lastValueText(QStringLiteral("select tlprojects_uid from tlitems where uid=?"), { uid });
}

QString ActionModel::getContextSubjectForUID(const QString &uid) const
{
    return lastValueText(QStringLiteral("select subject from tlcontexts where uid=?"), { uid });
}

bool ActionModel::hasOpenSubtasks(const QString &uid) const
{
    const QStringList subtasks = columnTexts(
        QStringLiteral("select uid from tlitems where completed_dt is null and (deleted_flag=0 or deleted_flag is null)"
                       " and super_uid=?"),
        { uid });
    // A row whose uid is empty doesn't count as a subtask.
    return std::any_of(subtasks.cbegin(), subtasks.cend(), [](const QString &s) { return !s.isEmpty(); });
}

// Unlike hasOpenSubtasks, completed subtasks count here too.
bool ActionModel::hasUndeletedSubtasks(const QString &uid) const
{
    const QStringList subtasks = columnTexts(
        QStringLiteral("select uid from tlitems where (deleted_flag=0 or deleted_flag is null) and super_uid=?"),
        { uid });
    return std::any_of(subtasks.cbegin(), subtasks.cend(), [](const QString &s) { return !s.isEmpty(); });
}

QStringList ActionModel::getSubtasksUIDListForTaskUID(const QString &uid) const
{
    // Siblings in the order they were written.
    return UidTreeWalk::descendants(m_db, QStringLiteral("select uid from tlitems where super_uid=? order by id"), uid);
}

QStringList ActionModel::getContextUIDList() const
{
    // Plain links (type empty or null), tested over coalesce so that SQLite
    // looks them up by item rather than reading every plain link.
    QStringList out;
    QSet<QString> seen;
    // "distinct" holds within one statement only, so seen drops a context that turns up again in a
    // later one. The result keeps the order of first appearance.
    UidChunks::forEachRow(m_db,
                          QStringLiteral("select distinct ac.uid from tlitemcontext tli, tlcontexts ac where "
                                         "ac.uid=tli.contextuid and coalesce(tli.type, '')='' and "
                                         "tli.itemuid in (%1)"),
                          getUIDList(), 0, [&](const QList<QString> &texts) {
                              const QString &uid = texts.at(0);
                              if (!seen.contains(uid)) {
                                  seen.insert(uid);
                                  out << uid;
                              }
                          });
    return out;
}

void ActionModel::reloadProjectNameForIndexFromDatabase(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The item's uid comes from the row itself, the list's uid fresh from the database.
    const QString uid = data(index.siblingAtColumn(ItemColumn::Uid), Qt::DisplayRole).toString();
    const QString projectUID = getProjectUIDForUID(uid);
    setData(index.siblingAtColumn(ItemColumn::ProjectUid), QVariant(projectUID), Qt::EditRole);
    // Announces the row from column 0 to Duration, since more than the ProjectUid cell may depend
    // on the list.
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ItemColumn::Duration));
}

bool ActionModel::isItemShownAtProtectionLevel(const QString &uid) const
{
    if (uid.isEmpty())
        return false;
    // The item is shown when its row passes the level test: at m_protectionLevel 1, a stored 1
    // passes and a 2 doesn't. A null or empty level passes as well, while an unknown uid finds no
    // row and gives false. The cast lets the level be compared with '', which PostgreSQL refuses
    // for a number.
    return !columnTexts(QStringLiteral("select uid from tlitems where uid=? and (protectionlevel is null "
                                       "or protectionlevel <= ? or cast(protectionlevel as varchar(10)) = '')"),
                        { uid, m_protectionLevel })
                .isEmpty();
}
