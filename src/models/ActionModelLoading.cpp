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

using Record = ListArena::Record;

QList<const Record *> readRows(const QSqlDatabase &db, const ItemListStatement &statement, ListArena &arena,
                               bool *ok = nullptr)
{
    if (statement.sql.isEmpty()) {
        if (ok)
            *ok = false;
        return {};
    }
    // On SQLite a sorted list reads faster split in two; elsewhere the
    // server sorts whole rows well.
    if (!statement.keySql.isEmpty() && db.driverName() == QLatin1String("QSQLITE"))
        return ItemRowReader::readAllInKeyOrder(db, statement.keySql, statement.dataSql, statement.values, arena, ok,
                                                4000, ItemColumn::shownNote(db));
    return ItemRowReader::readAll(db, statement.sql, statement.values, arena, ok);
}

// Hangs the rows of one project under parentItem: the rows whose super_uid
// is parentUID (empty: top level), and below each row the rows that name it
// as their parent, in result order. Items in a loop of parents, which no
// walk from the top reaches, and items whose parent names no stored item
// are shown at the top of a whole list; a row whose parent the list's
// filters leave out (deleted, completed, protected, another project's)
// stays out with it. A parent uid that names a list ("GLOBAL DELETED",
// the old mark of the Trash) names a stored row too.
void buildSubtaskTree(const QSqlDatabase &db, ListArena &arena, const QList<const Record *> &rows,
                      ActionTreeItem *parentItem, const QString &parentUID)
{
    QStringList uids;
    QStringList parents;
    QList<int> roots;
    uids.reserve(rows.size());
    parents.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        uids << arena.text(rows.at(i), ItemColumn::Uid);
        parents << arena.text(rows.at(i), ItemColumn::SuperUid);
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
    // Each row's subtasks in a block of their own size.
    QList<int> below(rows.size(), 0);
    int top = 0;
    for (const RowForest::Placement &p : order)
        ++(p.parent < 0 ? top : below[p.parent]);
    parentItem->reserveChildren(parentItem->childCount() + top);
    QList<ActionTreeItem *> itemOf(rows.size(), nullptr);
    for (const RowForest::Placement &p : order) {
        ActionTreeItem *under = p.parent < 0 ? parentItem : itemOf.at(p.parent);
        itemOf[p.row] = ActionTreeItem::create(arena, rows.at(p.row), under);
        itemOf.at(p.row)->reserveChildren(below.at(p.row));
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
    // The rows are the arena's: they go with it. Those replaced a read ago
    // go first, their blocks taken again for this read.
    m_rootItem->clearChildren();
    releaseReplacedRows();
    m_replacedRows = std::exchange(m_rows, std::make_unique<ListArena>());
    setupModelDataFromDatabase(m_db, m_rootItem, QString(), m_listUID, m_mode, m_searchText, m_reviewFrom,
                               m_reviewTo, m_itemKindFilter, m_completionFilter, m_taskStructureFilter,
                               m_projectFilterUID, m_contextFilterUID, m_protectionLevel);
    m_paintCache.reset();
    endResetModel();
    // No index from before the reset is valid any more, but the caller may
    // still hold one: the replaced rows go once the thread is back in its
    // event loop.
    if (m_replacedRows) {
        m_replacedRelease = new QObject;
        connect(m_replacedRelease, &QObject::destroyed, this, [this] { m_replacedRows.reset(); });
        m_replacedRelease->deleteLater();
    }
}

void ActionModel::readAhead(const QSqlDatabase &db, const ItemListRequest &request, QObject *receiver,
                            std::function<void()> done)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !SqliteConnection::reachableFromElsewhere(db)) {
        QMetaObject::invokeMethod(receiver, std::move(done), Qt::QueuedConnection);
        return;
    }
    const ConnectionSettings settings = ConnectionSettings::of(db);
    BackgroundJob::start(BackgroundPools::ListReads, receiver,
                         [settings, request, done = std::move(done)](const std::atomic<bool> &cancelled)
                                 -> BackgroundJob::Outcome {
        ClonedConnection connection(settings, QStringLiteral("READAHEAD"));
        if (!connection.isOpen()) {
            qCWarning(lcModels) << "a list cannot be read ahead:" << connection.error();
            return done;
        }
        // Stopped where it stands once its receiver has gone (an Exit).
        SqliteConnection::useForBackgroundReader(connection.database(), &cancelled);
        const ActionModel statements(connection.database(), request.sortOrder);
        const bool nests = listNests(request.listUID, request.listMode, request.searchText, request.flat);
        const ItemListStatement statement = statements.buildListStatement(
            ListColumns::Items, QString(), request.listUID, request.listMode, request.searchText, request.from,
            request.to, request.kindMask, request.completion, nests ? 1 : request.flat, request.projectFilterUID,
            request.contextFilterUID, request.protectionLevel);
        ListArena arena;
        bool ok = false;
        const qsizetype count = readRows(connection.database(), statement, arena, &ok).size();
        qCDebug(lcModels) << "read ahead:" << count << "rows of" << request.listUID << (ok ? "" : "(stopped or failed)");
        return done;
    });
}

void ActionModel::releaseReplacedRows()
{
    delete m_replacedRelease.data();
    m_replacedRows.reset();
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
    // The rows are read into the list's arena, each text copied once.
    ListArena &arena = *m_rows;
    QList<const Record *> rows = readRows(db, statement, arena);
    // Items a queued deletion puts in the Trash are not shown again while
    // it waits.
    if (QueuedItemChanges::anyBeingDeleted()) {
        rows.removeIf([&arena](const Record *row) {
            return QueuedItemChanges::isBeingDeleted(arena.text(row, ItemColumn::Uid));
        });
    }
    const qsizetype count = rows.size();
    if (nests) {
        buildSubtaskTree(db, arena, rows, parentItem, parentUID);
    } else {
        parentItem->reserveChildren(parentItem->childCount() + int(rows.size()));
        for (const Record *row : std::as_const(rows))
            parentItem->appendChild(ActionTreeItem::create(arena, row, parentItem));
    }
    rows = {};
    qCDebug(lcModels) << "Loaded" << count << "items of" << listUID;

    if (listUID == ProjectTreeUid::ReviewNextSteps && reviewFrom.isValid()) {
        QStringList shown = getUIDList();
        QSet<QString> seen(shown.cbegin(), shown.cend());
        for (const Record *row :
             repeatOccurrenceRows(arena, reviewFrom, reviewTo, completionFilter, protectionLevel, &seen))
            parentItem->appendChild(ActionTreeItem::create(arena, row, parentItem));
    }
}

QList<const ListArena::Record *> ActionModel::repeatOccurrenceRows(ListArena &arena, const QDateTime &reviewFrom,
                                                                   const QDateTime &reviewTo, int completionFilter,
                                                                   int protectionLevel, QSet<QString> *seen) const
{
    const ItemListStatement statement = buildRepeatSQL(reviewFrom, reviewTo, completionFilter, protectionLevel);
    qCDebug(lcModels) << statement.sql;
    // Read apart: most have no occurrence in the range.
    ListArena candidates;
    QList<const Record *> out;
    for (const Record *row : readRows(m_db, statement, candidates)) {
        const QString uid = candidates.text(row, ItemColumn::Uid);
        if (seen->contains(uid) || QueuedItemChanges::isBeingDeleted(uid))
            continue;
        const QDateTime start = BWHelper::dateTimeFromStoredString(candidates.text(row, ItemColumn::StartDt));
        const QDateTime end = BWHelper::dateTimeFromStoredString(candidates.text(row, ItemColumn::EndDt));
        if (BWHelper::repeatsInTimespan(start, end, candidates.text(row, ItemColumn::Repeat), reviewFrom, reviewTo)) {
            seen->insert(uid);
            out.append(arena.copy(candidates, row));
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
    ListArena occurrences;
    return count + int(repeatOccurrenceRows(occurrences, reviewFrom, reviewTo, 1, 0, &seen).size());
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
