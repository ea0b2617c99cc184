#include "ActionModel.h"

#include "BWHelper.h"
#include "Clock.h"
#include "LocalDateTime.h"
#include "ProjectColumn.h"

namespace {

// Statement text with its bound values, built fragment by fragment. The
// prefix is the table alias of the item columns ("tl." in a context list).
class Builder
{
public:
    explicit Builder(const QString &prefix) : m_prefix(prefix) {}

    Builder &text(const QString &fragment)
    {
        m_sql += fragment;
        return *this;
    }
    Builder &bound(const QString &fragment, const QVariant &value)
    {
        m_sql += fragment;
        m_values << value;
        return *this;
    }
    // A fragment whose %1 stands for the column prefix.
    Builder &cols(const QString &fragment) { return text(fragment.arg(m_prefix)); }
    Builder &cols(const QString &fragment, const QVariant &value)
    {
        return bound(fragment.arg(m_prefix), value);
    }

    void undeleted() { cols(QStringLiteral(" (%1deleted_flag=0 or %1deleted_flag is null)")); }
    void completion(int filter)
    {
        if (filter == 1)
            cols(QStringLiteral(" and %1completed_dt is null"));
        else if (filter == 2)
            cols(QStringLiteral(" and %1completed_dt is not null"));
    }
    void protection(int level)
    {
        cols(QStringLiteral(" and (%1protectionlevel is null or %1protectionlevel <= ?"
                            " or cast(%1protectionlevel as varchar(10)) = '')"),
             level);
    }
    void kind(int mask)
    {
        mask &= 7;
        if (mask == 0 || mask == 7)
            return;
        QStringList alternatives;
        if (mask & 1)
            alternatives << QStringLiteral("%1task_type=0 or %1task_type is null");
        if (mask & 2)
            alternatives << QStringLiteral("%1task_type=1");
        if (mask & 4)
            alternatives << QStringLiteral("%1task_type=2");
        cols(QStringLiteral(" and (") + alternatives.join(QStringLiteral(" or ")) + QLatin1Char(')'));
    }
    void extraFilter(const QString &projectFilterUID, const QString &contextFilterUID)
    {
        if (!projectFilterUID.isEmpty())
            cols(QStringLiteral(" and %1tlprojects_uid=?"), projectFilterUID);
        if (contextFilterUID == ScopeFilterUid::NoContext) {
            cols(QStringLiteral(" and %1uid in (select nc.uid from tlitems nc left outer join tlitemcontext"
                                " nct on nc.uid=nct.itemuid where nct.contextuid is null)"));
        } else if (!contextFilterUID.isEmpty()) {
            cols(QStringLiteral(" and %1uid in (select itemuid from tlitemcontext where contextuid=?"
                                " and (type is null or type=''))"),
                 contextFilterUID);
        }
    }

    // Marks the end of the select list: the statement's own " from ..." follows.
    void fromStartsHere() { m_fromAt = int(m_sql.size()); }
    // Appends the sort clause; item rows sorted without a limit also get
    // their split form.
    void sortBy(const QString &clause, const QString &selectList, bool splittable)
    {
        const QString from = m_sql.mid(m_fromAt);
        m_sql += clause;
        if (!splittable || m_fromAt < 0)
            return;
        const QString id = m_prefix + QStringLiteral("id");
        m_keySql = QStringLiteral("select ") + id + from + clause;
        m_dataSql = QStringLiteral("select ") + id + QStringLiteral(", ") + selectList + from;
    }

    ItemListStatement statement() const { return { m_sql, m_values, m_keySql, m_dataSql }; }

private:
    QString m_prefix;
    int m_fromAt = -1;
    QString m_keySql;
    QString m_dataSql;
    QString m_sql;
    QVariantList m_values;
};

// Sort keys order NULL below every value (SQLite's own order), spelled out
// so that PostgreSQL sorts the same.
struct SortKey
{
    const char *expression; // %1 stands for the column prefix
    bool descending;
    bool nullable;
};

QString orderBy(std::initializer_list<SortKey> keys, const QString &prefix)
{
    QStringList parts;
    for (const SortKey &key : keys) {
        QString part = QString::fromLatin1(key.expression).arg(prefix);
        if (key.descending)
            part += QStringLiteral(" desc");
        if (key.nullable)
            part += key.descending ? QStringLiteral(" nulls last") : QStringLiteral(" nulls first");
        parts << part;
    }
    return QStringLiteral(" order by ") + parts.join(QStringLiteral(", "));
}

const SortKey kCompletedFirst { "%1completed_dt", false, true };
const SortKey kCompletedLatest { "%1completed_dt", true, true };
const SortKey kFlaggedDesc { "%1flagged", true, true };
const SortKey kPriorityDesc { "%1priority", true, true };
const SortKey kReviewAsc { "%1review_dt", false, true };

QString sortOrderClause(int sortOrder, const QString &prefix)
{
    switch (sortOrder) {
    case 0:
        return orderBy({ kCompletedFirst, kFlaggedDesc, kPriorityDesc, kReviewAsc }, prefix);
    case 1:
        return orderBy({ kCompletedFirst, kPriorityDesc, kReviewAsc }, prefix);
    case 2:
        return orderBy({ kCompletedFirst, { "%1created_dt", true, true } }, prefix);
    case 3:
        return orderBy({ kCompletedFirst, { "coalesce(%1review_dt, %1end_dt, 'ZZZZZ')", false, false } },
                       prefix);
    case 4:
        return orderBy({ kCompletedFirst, { "upper(%1name)", false, true }, kFlaggedDesc, kPriorityDesc },
                       prefix);
    default:
        return QString();
    }
}

// Bounds are compared with the stored texts; a moment the stored form cannot
// hold (past the year 9999 in UTC) gives no bound.
QString boundText(const QDateTime &moment)
{
    return BWHelper::dateTimeToStoredString(moment);
}

bool isOpenEnd(const QDateTime &reviewTo)
{
    return reviewTo == LocalDateTime::at(QDate(9999, 12, 31), QTime(0, 0));
}

// The condition of a next-steps range on its own; false when the range
// bounds nothing.
bool nextStepsCondition(Builder &b, const QDateTime &reviewFrom, const QDateTime &reviewTo)
{
    const QString from = reviewFrom.isValid() ? boundText(reviewFrom) : QString();
    const bool openEnd = reviewTo.isValid() && (isOpenEnd(reviewTo) || boundText(reviewTo).isEmpty());
    const QString to = reviewTo.isValid() && !openEnd ? boundText(reviewTo) : QString();
    // Every alternative in parentheses, so that the later conditions hold
    // for all rows.
    if (!from.isEmpty()) {
        b.bound(QStringLiteral("(review_dt >= ?"), from);
        if (openEnd)
            b.text(QStringLiteral(" or review_dt is null"));
        else if (!to.isEmpty())
            b.bound(QStringLiteral(" and review_dt <= ?"), to);
        b.text(QStringLiteral(")"));
        return true;
    }
    if (!to.isEmpty()) {
        b.bound(QStringLiteral("review_dt <= ?"), to);
        return true;
    }
    return false;
}

bool boundsSomething(const QDateTime &reviewFrom, const QDateTime &reviewTo)
{
    Builder probe{ QString() };
    return nextStepsCondition(probe, reviewFrom, reviewTo);
}

void nextStepsRange(Builder &b, const QDateTime &reviewFrom, const QDateTime &reviewTo)
{
    if (boundsSomething(reviewFrom, reviewTo)) {
        b.text(QStringLiteral(" and "));
        nextStepsCondition(b, reviewFrom, reviewTo);
    }
}

// The span of a repeating item (its start and end) meets the range: what
// buildRepeatSQL asks of it.
void repeatSpanCondition(Builder &b, const QDateTime &reviewFrom, const QDateTime &reviewTo)
{
    const bool openEnd = isOpenEnd(reviewTo) || boundText(reviewTo).isEmpty();
    if (reviewTo.isValid() && !openEnd)
        b.bound(QStringLiteral("start_dt <= ?"), boundText(reviewTo));
    else
        b.text(QStringLiteral("start_dt is not null"));
    b.bound(QStringLiteral(" and (end_dt is null or end_dt = '' or end_dt >= ?)"), boundText(reviewFrom));
}

// Open and not deleted, as undeleted() and completion(1) ask, in a form no
// index serves: on SQLite the completion or deletion index would otherwise
// be taken, which reads nearly every item, where the review date's index
// (or one pass over the table) reads far fewer.
void openUndeletedWithoutIndex(Builder &b)
{
    b.text(QStringLiteral(" coalesce(deleted_flag, 0) = 0 and (completed_dt || '') is null"));
}

// The stored texts from the earliest start to the latest end, when every
// range has both (no open end, which takes the undated items in too).
template<typename Ranges>
bool spanOfClosedRanges(const Ranges &ranges, QString *first, QString *last)
{
    for (const auto &range : ranges) {
        const QString from = range.from.isValid() ? boundText(range.from) : QString();
        const bool openEnd = !range.to.isValid() || isOpenEnd(range.to) || boundText(range.to).isEmpty();
        if (from.isEmpty() || openEnd)
            return false;
        const QString to = boundText(range.to);
        if (first->isEmpty() || from < *first)
            *first = from;
        if (last->isEmpty() || to > *last)
            *last = to;
    }
    return !first->isEmpty();
}

// "case when <the range's condition> then 1 else 0 end"
template<typename Condition>
void flagColumn(Builder &b, Condition condition)
{
    b.text(QStringLiteral("case when "));
    condition();
    b.text(QStringLiteral(" then 1 else 0 end"));
}

} // namespace

ItemListStatement ActionModel::buildListSQL(bool countOnly, const QString &parentUID,
                                            const QString &listUID, int mode,
                                            const QString &searchText, const QDateTime &reviewFrom,
                                            const QDateTime &reviewTo, int itemKindFilter,
                                            int completionFilter, int taskStructureFilter,
                                            const QString &projectFilterUID,
                                            const QString &contextFilterUID, int protectionLevel) const
{
    return buildListStatement(countOnly ? ListColumns::Count : ListColumns::Items, parentUID, listUID,
                              mode, searchText, reviewFrom, reviewTo, itemKindFilter, completionFilter,
                              taskStructureFilter, projectFilterUID, contextFilterUID, protectionLevel);
}

ItemListStatement ActionModel::buildListStatement(ListColumns columns, const QString &parentUID,
                                                  const QString &listUID, int mode,
                                                  const QString &searchText,
                                                  const QDateTime &reviewFrom,
                                                  const QDateTime &reviewTo, int itemKindFilter,
                                                  int completionFilter, int taskStructureFilter,
                                                  const QString &projectFilterUID,
                                                  const QString &contextFilterUID,
                                                  int protectionLevel) const
{
    const bool contextList = searchText.isEmpty() && mode == ActionModelContextMode;
    if (searchText.isEmpty() && !contextList && mode != ActionModelListMode && mode != ActionModelTileMode)
        return {};

    const QString prefix = contextList ? QStringLiteral("tl.") : QString();
    Builder b(prefix);
    b.text(QStringLiteral("select "));
    const QString itemColumns = columns == ListColumns::Items
        ? ItemColumn::selectList(prefix, ItemColumn::shownNote(m_db))
        : QString();
    switch (columns) {
    case ListColumns::Items:
        b.text(itemColumns);
        break;
    case ListColumns::Count:
        b.text(QStringLiteral("count(*)"));
        break;
    case ListColumns::UidOnly:
        b.cols(QStringLiteral("%1uid"));
        break;
    }
    b.fromStartsHere();
    // A count has no sort clause: PostgreSQL refuses one beside an aggregate.
    const bool sorted = columns != ListColumns::Count;
    const bool items = columns == ListColumns::Items;

    if (!searchText.isEmpty()) {
        const QString pattern = QLatin1Char('%') + searchText.toUpper() + QLatin1Char('%');
        b.text(QStringLiteral(" from tlitems where ("));
        const char *const fields[] = { "name", "location", "task", "task_owner", "delegatedto",
                                       "informonprogress" };
        bool first = true;
        for (const char *field : fields) {
            b.bound(QStringLiteral("%1upper(%2) like ?")
                        .arg(first ? QString() : QStringLiteral(" or "), QLatin1String(field)),
                    pattern);
            first = false;
        }
        b.text(QStringLiteral(") and"));
        b.undeleted();
        b.completion(completionFilter);
        b.extraFilter(projectFilterUID, contextFilterUID);
        b.protection(protectionLevel);
        if (sorted)
            b.sortBy(sortOrderClause(m_sortOrder, QString()), itemColumns, items);
        return b.statement();
    }

    if (contextList) {
        // Every item once, also one linked to the context twice (plainly
        // and in a role, as older versions and peers may have stored it).
        // The context's links lead: SQLite would otherwise walk every open
        // item by the completion index.
        b.bound(QStringLiteral(" from (select distinct itemuid from tlitemcontext where contextuid=?) ac"
                               " cross join tlitems tl where"),
                listUID);
        b.undeleted();
        b.completion(completionFilter);
        b.text(QStringLiteral(" and tl.uid=ac.itemuid"));
        b.extraFilter(projectFilterUID, contextFilterUID);
        b.protection(protectionLevel);
        b.kind(itemKindFilter);
        if (sorted)
            b.sortBy(sortOrderClause(m_sortOrder, prefix), itemColumns, items);
        return b.statement();
    }

    const QDate today = Clock::today();
    const auto dayStart = [](const QDate &d) { return boundText(LocalDateTime::at(d, QTime(0, 0))); };
    const auto dayEnd = [](const QDate &d) { return boundText(LocalDateTime::at(d, QTime(23, 59))); };

    b.text(QStringLiteral(" from tlitems where"));
    if (listUID == ProjectTreeUid::Trash) {
        // In parentheses, so that level, kind and filters hold for every row.
        b.text(QStringLiteral(" (super_uid='GLOBAL DELETED' or deleted_flag=1)"));
    } else if (listUID == ProjectTreeUid::Completed) {
        b.text(QStringLiteral(" completed_dt is not null and"));
        b.undeleted();
    } else if (listUID == ProjectTreeUid::ReviewNextSteps || listUID == ProjectTreeUid::ReviewOverdue
               || listUID == ProjectTreeUid::ReviewToday || listUID == ProjectTreeUid::ReviewThisWeek
               || listUID == ProjectTreeUid::ReviewSomeday || listUID == ProjectTreeUid::ReviewFlagged
               || listUID == ProjectTreeUid::ReviewEverything) {
        b.undeleted();
        b.completion(completionFilter);
        if (listUID == ProjectTreeUid::ReviewNextSteps) {
            nextStepsRange(b, reviewFrom, reviewTo);
        } else if (listUID == ProjectTreeUid::ReviewOverdue) {
            b.bound(QStringLiteral(" and review_dt <= ?"), dayStart(today));
        } else if (listUID == ProjectTreeUid::ReviewToday) {
            b.bound(QStringLiteral(" and review_dt >= ?"), dayStart(today));
            b.bound(QStringLiteral(" and review_dt <= ?"), dayEnd(today));
        } else if (listUID == ProjectTreeUid::ReviewThisWeek) {
            // Sunday before today (a week back on a Sunday) to the coming Sunday.
            const int d = today.dayOfWeek();
            b.bound(QStringLiteral(" and review_dt >= ?"), dayStart(today.addDays(-d)));
            b.bound(QStringLiteral(" and review_dt <= ?"), dayEnd(today.addDays(7 - d)));
        } else if (listUID == ProjectTreeUid::ReviewSomeday) {
            b.text(QStringLiteral(" and review_dt is null"));
        } else if (listUID == ProjectTreeUid::ReviewFlagged) {
            b.text(QStringLiteral(" and flagged=1"));
        }
    } else {
        // A project, the Inbox included.
        if (taskStructureFilter == 0) {
            if (parentUID.isEmpty())
                b.text(QStringLiteral(" (super_uid='' or super_uid is null) and"));
            else
                b.bound(QStringLiteral(" super_uid=? and"), parentUID);
        }
        b.undeleted();
        if (completionFilter == 1)
            b.text(QStringLiteral(" and (completed_dt='' or completed_dt is null)"));
        else if (completionFilter == 2)
            b.text(QStringLiteral(" and completed_dt is not null"));
        b.bound(QStringLiteral(" and tlprojects_uid=?"), listUID);
    }
    b.extraFilter(projectFilterUID, contextFilterUID);
    b.protection(protectionLevel);
    b.kind(itemKindFilter);

    if (sorted) {
        if (listUID == ProjectTreeUid::Completed)
            b.sortBy(orderBy({ kCompletedLatest }, QString()), itemColumns, items);
        else if (mode == ActionModelTileMode && completionFilter == 2)
            b.text(orderBy({ kCompletedLatest }, QString()) + QStringLiteral(" limit 5"));
        else if (mode == ActionModelTileMode)
            b.text(orderBy({ kCompletedFirst, kFlaggedDesc, kPriorityDesc, { "%1end_dt", false, true } },
                           QString())
                   + QStringLiteral(" limit 5"));
        else
            b.sortBy(sortOrderClause(m_sortOrder, QString()), itemColumns, items);
    }
    return b.statement();
}

ItemListStatement ActionModel::buildRepeatSQL(const QDateTime &reviewFrom, const QDateTime &reviewTo,
                                              int completionFilter, int protectionLevel) const
{
    Builder b{ QString() };
    b.text(QStringLiteral("select ") + ItemColumn::selectList(QString(), ItemColumn::shownNote(m_db))
           + QStringLiteral(" from tlitems where"));
    b.text(QStringLiteral(" repeat is not null and repeat <> '' and "));
    repeatSpanCondition(b, reviewFrom, reviewTo);
    b.completion(completionFilter);
    b.text(QStringLiteral(" and"));
    b.undeleted();
    b.protection(protectionLevel);
    // Occurrences follow the list in its own order.
    b.text(sortOrderClause(m_sortOrder, QString()));
    return b.statement();
}

ItemListStatement ActionModel::buildNextStepsCountsSQL(const QList<ReviewRange> &ranges)
{
    // The next-steps list's own conditions, with one sum per range in place
    // of the range (open items, no search, filter or kind, level 0).
    Builder b{ QString() };
    b.text(QStringLiteral("select "));
    bool everyRowCounts = false;
    for (int i = 0; i < ranges.size(); ++i) {
        const ReviewRange &range = ranges.at(i);
        b.text(i == 0 ? QStringLiteral("sum(") : QStringLiteral(", sum("));
        if (boundsSomething(range.from, range.to)) {
            flagColumn(b, [&] { nextStepsCondition(b, range.from, range.to); });
        } else {
            b.text(QStringLiteral("1"));
            everyRowCounts = true;
        }
        b.text(QStringLiteral(")"));
    }
    b.text(QStringLiteral(" from tlitems where"));
    openUndeletedWithoutIndex(b);
    // Only rows of some range are read, unless one range takes them all;
    // when every range has both ends, the span from the first start to the
    // last end lets the review date's index find them.
    if (!everyRowCounts) {
        b.text(QStringLiteral(" and ("));
        for (int i = 0; i < ranges.size(); ++i) {
            if (i > 0)
                b.text(QStringLiteral(" or "));
            nextStepsCondition(b, ranges.at(i).from, ranges.at(i).to);
        }
        b.text(QStringLiteral(")"));
        QString first;
        QString last;
        if (spanOfClosedRanges(ranges, &first, &last)) {
            b.bound(QStringLiteral(" and review_dt >= ?"), first);
            b.bound(QStringLiteral(" and review_dt <= ?"), last);
        }
    }
    b.protection(0);
    return b.statement();
}

ItemListStatement ActionModel::buildRepeatCandidatesSQL(const QList<ReviewRange> &ranges)
{
    QList<ReviewRange> started;
    for (const ReviewRange &range : ranges) {
        if (range.from.isValid())
            started << range;
    }
    if (started.isEmpty())
        return {};
    Builder b{ QString() };
    b.text(QStringLiteral("select uid, start_dt, end_dt, repeat"));
    for (const ReviewRange &range : started) {
        b.text(QStringLiteral(", "));
        if (boundsSomething(range.from, range.to))
            flagColumn(b, [&] { nextStepsCondition(b, range.from, range.to); });
        else
            b.text(QStringLiteral("1"));
        b.text(QStringLiteral(", "));
        flagColumn(b, [&] { repeatSpanCondition(b, range.from, range.to); });
    }
    b.text(QStringLiteral(" from tlitems where repeat is not null and repeat <> '' and ("));
    for (int i = 0; i < started.size(); ++i) {
        b.text(i == 0 ? QStringLiteral("(") : QStringLiteral(" or ("));
        repeatSpanCondition(b, started.at(i).from, started.at(i).to);
        b.text(QStringLiteral(")"));
    }
    b.text(QStringLiteral(") and"));
    openUndeletedWithoutIndex(b);
    b.protection(0);
    return b.statement();
}
