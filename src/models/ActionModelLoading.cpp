#include "ActionModel.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "BackgroundJob.h"
#include "ClonedConnection.h"
#include "ConnectionSettings.h"
#include "DatabaseChangeMark.h"
#include "ItemRowReader.h"
#include "Logging.h"
#include "ModelSql.h"
#include "ProjectColumn.h"
#include "QueuedItemChanges.h"
#include "RowForest.h"
#include "SqliteConnection.h"

#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// Project lists (the Inbox included) show subtasks under their items; every
// other list is one level.
bool listNests(const QString &listUID, int mode, const QString &searchText, int taskStructureFilter)
{
    return searchText.isEmpty() && mode == ActionModelListMode && taskStructureFilter == 0
        && listUID != ProjectTreeUid::Completed && listUID != ProjectTreeUid::Trash
        && !listUID.startsWith(QLatin1String("INTERNAL"));
}

using Row = ItemRowReader::Row;

QList<Row> readRows(const QSqlDatabase &db, const ItemListStatement &statement, bool *ok = nullptr)
{
    if (statement.sql.isEmpty()) {
        if (ok)
            *ok = false;
        return {};
    }
    // On SQLite a sorted list reads faster split in two; elsewhere the
    // server sorts whole rows well.
    if (!statement.keySql.isEmpty() && db.driverName() == QLatin1String("QSQLITE"))
        return ItemRowReader::readAllInKeyOrder(db, statement.keySql, statement.dataSql, statement.values, ok, 4000,
                                                ItemColumn::shownNote(db));
    return ItemRowReader::readAll(db, statement.sql, statement.values, ok);
}

// Hangs the rows of one project under parentItem: the rows whose super_uid
// is parentUID (empty: top level), and below each row the rows that name it
// as their parent, in result order. Items in a loop of parents, which no
// walk from the top reaches, and items whose parent names no stored item
// are shown at the top of a whole list; a row whose parent the list's
// filters leave out (deleted, completed, protected, another project's)
// stays out with it. A parent uid that names a list ("GLOBAL DELETED",
// the old mark of the Trash) names a stored row too.
// The rows are moved into the tree.
void buildSubtaskTree(const QSqlDatabase &db, QList<Row> &rows, ActionTreeItem *parentItem,
                      const QString &parentUID)
{
    QStringList uids;
    QStringList parents;
    QList<int> roots;
    uids.reserve(rows.size());
    parents.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        uids << rows.at(i).values.at(ItemColumn::Uid).toString();
        parents << rows.at(i).values.at(ItemColumn::SuperUid).toString();
        if (parents.constLast() == parentUID)
            roots << i;
    }
    const auto storedParents = [&db](const QStringList &absent) {
        QSet<QString> stored = ModelSql::storedUids(db, QStringLiteral("tlitems"), absent);
        QStringList rest;
        for (const QString &uid : absent) {
            if (!stored.contains(uid))
                rest << uid;
        }
        if (!rest.isEmpty())
            stored.unite(ModelSql::storedUids(db, QStringLiteral("tlprojects"), rest));
        return stored;
    };
    const QList<RowForest::Placement> order = RowForest::preorder(
        uids, parents, roots,
        parentUID.isEmpty() ? RowForest::Unreached::LoopsAndOrphansAtTop : RowForest::Unreached::Hidden,
        storedParents);
    QList<ActionTreeItem *> itemOf(rows.size(), nullptr);
    for (const RowForest::Placement &p : order) {
        ActionTreeItem *under = p.parent < 0 ? parentItem : itemOf.at(p.parent);
        itemOf[p.row] = new ActionTreeItem(std::move(rows[p.row]), under);
        under->appendChild(itemOf.at(p.row));
    }
}

} // namespace

void ActionModel::reloadItems()
{
    // An edit still open is written first (and may ask for a re-read of its
    // own, which this one is): the read below shows it. On its own, never
    // in a unit kept for the queue: one read again here has failed, and
    // its writes are dropped.
    {
        std::unique_ptr<KeptUnit> kept = std::move(m_keptUnit);
        emit aboutToReadAgain();
        m_keptUnit = std::move(kept);
    }
    m_reloadQueued = false;
    beginResetModel();
    while (ActionTreeItem *child = m_rootItem->child(0)) {
        m_rootItem->removeChild(child);
        retire(child);
    }
    setupModelDataFromDatabase(m_db, m_rootItem, QString(), m_listUID, m_mode, m_searchText, m_reviewFrom,
                               m_reviewTo, m_itemKindFilter, m_completionFilter, m_taskStructureFilter,
                               m_projectFilterUID, m_contextFilterUID, m_protectionLevel);
    m_paintCache.reset();
    endResetModel();
    // No index from before the reset is valid any more.
    freeRetired();
}

void ActionModel::setupModelDataFromDatabase(const QSqlDatabase &db, ActionTreeItem *parentItem,
                                             const QString &parentUID, const QString &listUID,
                                             int mode, const QString &searchText,
                                             const QDateTime &reviewFrom, const QDateTime &reviewTo,
                                             int itemKindFilter, int completionFilter,
                                             int taskStructureFilter, const QString &projectFilterUID,
                                             const QString &contextFilterUID, int protectionLevel)
{
    m_listUID = listUID;
    const bool nests = listNests(listUID, mode, searchText, taskStructureFilter);
    // A nesting list reads all its levels with one statement (the project
    // flat) and builds the subtask tree in memory.
    const ItemListStatement statement =
        buildListStatement(ListColumns::Items, parentUID, listUID, mode, searchText, reviewFrom, reviewTo,
                           itemKindFilter, completionFilter, nests ? 1 : taskStructureFilter,
                           projectFilterUID, contextFilterUID, protectionLevel);
    // Each row's values move into its tree item, so no list is held twice.
    QList<Row> rows = readRows(db, statement);
    // Items a queued deletion puts in the Trash are not shown again while
    // it waits.
    if (QueuedItemChanges::anyBeingDeleted()) {
        rows.removeIf([](const Row &row) {
            return QueuedItemChanges::isBeingDeleted(row.values.at(ItemColumn::Uid).toString());
        });
    }
    const qsizetype count = rows.size();
    if (nests) {
        buildSubtaskTree(db, rows, parentItem, parentUID);
    } else {
        for (Row &row : rows)
            parentItem->appendChild(new ActionTreeItem(std::move(row), parentItem));
    }
    rows = {};
    qCDebug(lcModels) << "Loaded" << count << "items of" << listUID;

    if (listUID == ProjectTreeUid::ReviewNextSteps && reviewFrom.isValid()) {
        QStringList shown = getUIDList();
        QSet<QString> seen(shown.cbegin(), shown.cend());
        for (Row &row : repeatOccurrenceRows(reviewFrom, reviewTo, completionFilter, protectionLevel, &seen))
            parentItem->appendChild(new ActionTreeItem(std::move(row), parentItem));
    }
}

QList<ItemRow> ActionModel::repeatOccurrenceRows(const QDateTime &reviewFrom, const QDateTime &reviewTo,
                                                 int completionFilter, int protectionLevel,
                                                 QSet<QString> *seen) const
{
    const ItemListStatement statement = buildRepeatSQL(reviewFrom, reviewTo, completionFilter, protectionLevel);
    qCDebug(lcModels) << statement.sql;
    QList<Row> out;
    for (Row &row : readRows(m_db, statement)) {
        const QList<QVariant> &values = row.values;
        const QString uid = values.at(ItemColumn::Uid).toString();
        if (seen->contains(uid) || QueuedItemChanges::isBeingDeleted(uid))
            continue;
        const QDateTime start = BWHelper::dateTimeFromStoredString(values.at(ItemColumn::StartDt).toString());
        const QDateTime end = BWHelper::dateTimeFromStoredString(values.at(ItemColumn::EndDt).toString());
        if (BWHelper::repeatsInTimespan(start, end, values.at(ItemColumn::Repeat).toString(), reviewFrom,
                                        reviewTo)) {
            seen->insert(uid);
            out.append(std::move(row));
        }
    }
    return out;
}

int ActionModel::getItemCountForListUID(const QString &parentUID, const QString &listUID, int mode,
                                        int /*reserved*/, const QString &searchText,
                                        const QDateTime &reviewFrom, const QDateTime &reviewTo,
                                        int itemKindFilter, int, const QString &, const QString &)
{
    const bool withOccurrences = listUID == ProjectTreeUid::ReviewNextSteps && reviewFrom.isValid();
    // With occurrences the list's own uids are needed, so that an item both
    // listed and repeating in the range counts once.
    const ItemListStatement statement =
        buildListStatement(withOccurrences ? ListColumns::UidOnly : ListColumns::Count, parentUID, listUID,
                           mode, searchText, reviewFrom, reviewTo, itemKindFilter, 1, 0, QString(), QString(),
                           0);
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (statement.sql.isEmpty() || !BWDBHelper::exec(query, statement.sql, statement.values))
        return 0;
    if (!withOccurrences) {
        int count = 0;
        while (query.next())
            count = query.value(0).toInt();
        return count;
    }
    int count = 0;
    QSet<QString> seen;
    while (query.next()) {
        seen.insert(query.value(0).toString());
        ++count;
    }
    return count + int(repeatOccurrenceRows(reviewFrom, reviewTo, 1, 0, &seen).size());
}

namespace {

// The badges are counted again at every list switch; while nothing was
// written, the last counts still hold.
struct NextStepsCounts
{
    QString mark;
    QList<QDateTime> bounds;
    QList<int> counts;
};

QMutex g_nextStepsCountsLock;
NextStepsCounts g_nextStepsCounts;

QList<QDateTime> boundsOf(const QList<ActionModel::ReviewRange> &ranges)
{
    QList<QDateTime> bounds;
    bounds.reserve(2 * ranges.size());
    for (const ActionModel::ReviewRange &range : ranges)
        bounds << range.from << range.to;
    return bounds;
}

void rememberNextStepsCounts(const QString &mark, const QList<QDateTime> &bounds, const QList<int> &counts)
{
    if (mark.isEmpty())
        return;
    QMutexLocker lock(&g_nextStepsCountsLock);
    g_nextStepsCounts = { mark, bounds, counts };
}

} // namespace

QList<int> ActionModel::getNextStepsCountsForRanges(const QList<ReviewRange> &ranges) const
{
    if (ranges.isEmpty())
        return {};
    // Read before counting: a write while counting makes the next mark differ.
    const QString mark = DatabaseChangeMark::read(m_db);
    const QList<QDateTime> bounds = boundsOf(ranges);
    {
        QMutexLocker lock(&g_nextStepsCountsLock);
        if (!mark.isEmpty() && g_nextStepsCounts.mark == mark && g_nextStepsCounts.bounds == bounds)
            return g_nextStepsCounts.counts;
    }
    bool complete = false;
    const QList<int> counts = countNextStepsForRanges(m_db, ranges, &complete);
    if (complete)
        rememberNextStepsCounts(mark, bounds, counts);
    return counts;
}

bool ActionModel::countNextStepsInBackground(const QList<ReviewRange> &ranges, QObject *receiver,
                                             const std::function<void(const QList<int> &, bool)> &done) const
{
    if (ranges.isEmpty() || m_db.driverName() != QLatin1String("QSQLITE")
        || !SqliteConnection::reachableFromElsewhere(m_db))
        return false;
    const ConnectionSettings settings = ConnectionSettings::of(m_db);
    const quint64 opened = DatabaseChangeMark::connectionsOpened();
    // Writes of this connection not committed yet are not seen by another
    // one: such counts are not given again for the mark.
    sqlite3 *handle = SqliteConnection::handleOf(m_db);
    const QString mark = handle && sqlite3_get_autocommit(handle) ? DatabaseChangeMark::read(m_db) : QString();
    // By name: no copy of the connection goes to the pool.
    const QString connectionName = m_db.connectionName();
    BackgroundJob::start(BackgroundPools::Counts, receiver, [=](const std::atomic<bool> &) -> BackgroundJob::Outcome {
        QList<int> counts(ranges.size(), 0);
        bool complete = false;
        {
            ClonedConnection connection(settings, QStringLiteral("NEXTSTEPS"));
            if (connection.isOpen()) {
                SqliteConnection::useForBackgroundReader(connection.database());
                counts = countNextStepsForRanges(connection.database(), ranges, &complete);
            } else {
                qCWarning(lcModels) << "the date strip's counts cannot be read:" << connection.error();
            }
        }
        return [=] {
            const bool sameDatabase = opened == DatabaseChangeMark::connectionsOpened();
            // Nothing written since they were asked for: they hold as read.
            if (sameDatabase && complete
                && DatabaseChangeMark::read(QSqlDatabase::database(connectionName, false)) == mark)
                rememberNextStepsCounts(mark, boundsOf(ranges), counts);
            done(counts, sameDatabase);
        };
    });
    return true;
}

QList<int> ActionModel::countNextStepsForRanges(const QSqlDatabase &db, const QList<ReviewRange> &ranges,
                                                bool *complete)
{
    QList<int> counts(ranges.size(), 0);
    *complete = false;
    const ItemListStatement sums = buildNextStepsCountsSQL(ranges);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!BWDBHelper::exec(query, sums.sql, sums.values))
        return counts;
    if (query.next()) {
        for (int i = 0; i < ranges.size(); ++i)
            counts[i] = query.value(i).toInt();
    }

    // Repeating items count in a range with a start where they have an
    // occurrence and are not listed already.
    QList<int> started;
    for (int i = 0; i < ranges.size(); ++i) {
        if (ranges.at(i).from.isValid())
            started << i;
    }
    const ItemListStatement repeats = buildRepeatCandidatesSQL(ranges);
    if (repeats.sql.isEmpty()) {
        *complete = true;
        return counts;
    }
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    if (!BWDBHelper::exec(rows, repeats.sql, repeats.values))
        return counts;
    while (rows.next()) {
        const QDateTime start = BWHelper::dateTimeFromStoredString(rows.value(1).toString());
        const QDateTime end = BWHelper::dateTimeFromStoredString(rows.value(2).toString());
        const QString repeat = rows.value(3).toString();
        for (int k = 0; k < started.size(); ++k) {
            const bool listed = rows.value(4 + 2 * k).toInt() == 1;
            const bool spanMeets = rows.value(5 + 2 * k).toInt() == 1;
            const ReviewRange &range = ranges.at(started.at(k));
            if (!listed && spanMeets && BWHelper::repeatsInTimespan(start, end, repeat, range.from, range.to))
                ++counts[started.at(k)];
        }
    }
    *complete = rows.lastError().type() == QSqlError::NoError;
    return counts;
}

bool ActionModel::addSyncLogEntry(const QString &changeType, const QString &tableName, const QString &uid)
{
    if (uid.isEmpty())
        return false;
    // A missing type or table is written as an empty text, not as NULL.
    const auto text = [](const QString &s) { return s.isNull() ? QString::fromLatin1("") : s; };
    if (BWDBHelper::writeSyncLog(text(changeType), text(tableName), uid, m_db))
        return true;
    qCWarning(lcModels) << "sync-log row not written for" << changeType << tableName << uid;
    return false;
}
