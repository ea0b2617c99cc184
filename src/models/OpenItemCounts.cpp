#include "OpenItemCounts.h"

#include "BWDBHelper.h"

#include <QSqlQuery>

namespace {

// An item counts while it is neither deleted nor completed and its level is
// at most the bound level, null or an empty text.
const QString kOpenItem = QStringLiteral(
    " (tl.deleted_flag=0 or tl.deleted_flag is null) and tl.completed_dt is null"
    " and (tl.protectionlevel is null or tl.protectionlevel <= ?"
    " or cast(tl.protectionlevel as varchar(10)) = '')");

const QString kProjectCount =
    QStringLiteral("select count(*) from tlitems tl where tl.tlprojects_uid=? and") + kOpenItem;
// An item linked to the context twice counts once. The context's links
// lead: SQLite would otherwise walk every open item by the completion index.
const QString kContextCount =
    QStringLiteral("select count(*) from (select distinct itemuid from tlitemcontext where contextuid=?) ac"
                   " cross join tlitems tl where tl.uid=ac.itemuid and")
    + kOpenItem;
// The same conditions in a form no index serves: SQLite then reads every
// item from the index of open items by project (or by uid), never the rows
// themselves, where the completion's index would visit each open item's row.
const QString kOpenItemWithoutIndex = QStringLiteral(
    " coalesce(tl.deleted_flag, 0) = 0 and (tl.completed_dt || '') is null"
    " and (tl.protectionlevel is null or tl.protectionlevel <= ?"
    " or cast(tl.protectionlevel as varchar(10)) = '')");
const QString kProjectCounts =
    QStringLiteral("select tl.tlprojects_uid, count(*) from tlitems tl where") + kOpenItemWithoutIndex
    + QStringLiteral(" group by tl.tlprojects_uid");
// Items, not links: an item linked to a context twice counts once. The
// items lead, each looked up in the index of an item's contexts.
const QString kContextCounts =
    QStringLiteral("select ac.contextuid, count(distinct tl.id) from tlitems tl cross join tlitemcontext ac"
                   " where ac.itemuid=tl.uid and") + kOpenItemWithoutIndex
    + QStringLiteral(" group by ac.contextuid");

QString countOne(const QString &statement, const QString &uid, int protectionLevel)
{
    QSqlQuery q(BWDBHelper::masterDatabase());
    QString count;
    if (BWDBHelper::exec(q, statement, { uid, protectionLevel })) {
        while (q.next())
            count = q.value(0).toString();
    }
    return count;
}

} // namespace

QString OpenItemCounts::forProject(const QString &uid, int protectionLevel)
{
    return countOne(kProjectCount, uid, protectionLevel);
}

QString OpenItemCounts::forContext(const QString &uid, int protectionLevel)
{
    return countOne(kContextCount, uid, protectionLevel);
}

OpenItemCounts OpenItemCounts::load(Kind kind, int protectionLevel)
{
    return load(kind, protectionLevel, BWDBHelper::masterDatabase());
}

OpenItemCounts OpenItemCounts::load(Kind kind, int protectionLevel, const QSqlDatabase &db)
{
    OpenItemCounts counts;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!BWDBHelper::exec(q, kind == Projects ? kProjectCounts : kContextCounts, { protectionLevel }))
        return counts;
    while (q.next()) {
        // A null key would stand for no uid at all, unlike the empty text.
        if (!q.value(0).isNull())
            counts.m_counts.insert(q.value(0).toString(), q.value(1).toString());
    }
    counts.m_valid = true;
    return counts;
}

QString OpenItemCounts::countFor(const QString &uid) const
{
    if (!m_valid)
        return QString();
    return m_counts.value(uid, QStringLiteral("0"));
}
