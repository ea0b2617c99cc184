/*
 * Builds the tree from fixed rows and from the stored projects and contexts, and reloads either
 * section in place. readSectionRows fetches a section's rows with one statement and notes which
 * are top level, appendSectionRows turns them into nested items, and loadSection joins the two and
 * adds the counts. A reload sends the same loaders into a temporary root, and replaceSectionRows
 * then swaps the children with the proper row signals. The full load sets m_projectsItem and
 * m_contextsItem, so it has to come before any reload.
 */
#include "ProjectModel.h"

#include "BWDBHelper.h"
#include "Logging.h"
#include "ModelSql.h"
#include "OpenItemCounts.h"
#include "ProjectTreeItem.h"
#include "RowForest.h"

#include <QSqlQuery>

namespace {

// The projects the tree lists: undeleted rows that are none of the fixed lists.
const QString kListedProjects =
    QStringLiteral("uid not like 'GLOBAL%' and (deleted_flag=0 or deleted_flag is null)");

// The values stand in the order of the tree's columns, the same as in readSectionRows. A count of
// -1 is the default for rows that are not counted.
QList<QVariant> fixedRow(const QString &name, const QString &type, const QString &uid,
                         const QString &count = QStringLiteral("-1"))
{
    const QString zero = QStringLiteral("0");
    return { name, type, uid, count, zero, zero, zero, zero, zero, zero };
}

// Sends no row signals, so it suits a tree that is being built and not one already on show.
ProjectTreeItem *appendFixedRow(ProjectTreeItem *parent, const QList<QVariant> &values)
{
    auto *item = new ProjectTreeItem(values, parent);
    parent->appendChild(item);
    return item;
}

// The undeleted rows of one section's table, in sibling order, with the
// parent uid each names (NULL read as the empty text).
struct SectionRows
{
    struct Row
    {
        QList<QVariant> values;
        QString uid;
    };
    // The lists rows, uids and parents run in parallel: position r means the same row in all
    // three. The entries of topLevel are such positions, not uids.
    QList<Row> rows;
    QStringList uids;
    QStringList parents;
    QList<int> topLevel;
};

enum class Section { Projects, Contexts };

// A stored value as text; NULL is the empty text on both backends.
QString text(const QSqlQuery &q, int column)
{
    return q.isNull(column) ? QString() : q.value(column).toString();
}

// With an empty superUID the whole section is read and its own top level marked; otherwise the
// rows directly below superUID become the top. A failed statement returns false with the output
// untouched.
bool readSectionRows(QSqlDatabase db, Section section, const QString &superUID, SectionRows *out)
{
    // All rows in one statement; the tree is put together below. Rows
    // without colorder sort first on both backends.
    const QString statement = section == Section::Projects
        ? QStringLiteral("select uid, super_uid, name, category, flagged, status, runstatus, "
                         "task_priority, task_type from tlprojects where ")
            + kListedProjects + QStringLiteral(" order by (colorder is not null), colorder, name")
        : QStringLiteral("select uid, super_uid, subject from tlcontexts "
                         "where (deleted_flag=0 or deleted_flag is null) order by subject");
    QSqlQuery q(db);
    // The rows are read once from first to last, so the driver need not keep them for going back.
    q.setForwardOnly(true);
    if (!BWDBHelper::exec(q, statement))
        return false;
    // The contexts statement reads no settings, so these columns hold -1 instead of a stored
    // value.
    const QString none = QStringLiteral("-1");
    while (q.next()) {
        SectionRows::Row row;
        row.uid = text(q, 0);
        if (section == Section::Projects) {
            // Here the order changes from that of the statement to that of the tree's columns. The
            // empty fourth value is the count, which appendSectionRows fills in.
            row.values = { text(q, 2), ProjectNodeType::Project, row.uid, QString(),
                           text(q, 3), text(q, 4), text(q, 5), text(q, 6), text(q, 7), text(q, 8) };
        } else {
            row.values = { text(q, 2), ProjectNodeType::Context, row.uid, QString(),
                           none, none, none, none, none, none };
        }
        const int at = int(out->rows.size());
        out->rows.append(row);

        // Asked of the query itself, because text() turns NULL into an empty text and the two
        // differ for contexts.
        const bool parentNull = q.isNull(1);
        const QString parent = text(q, 1);
        // With superUID "A", a row is top level if its parent is "A". With an empty superUID, a
        // parent of "0" makes a context top level but not a project, and an empty parent does so
        // for a project but not for a context.
        bool top;
        if (!superUID.isEmpty())
            top = !parentNull && parent == superUID;
        else if (section == Section::Projects)
            top = parentNull || parent.isEmpty();
        else // contexts keep their top level as null or "0"
            top = parentNull || parent == QLatin1String("0");
        if (top)
            out->topLevel.append(at);
        out->uids.append(row.uid);
        out->parents.append(parent);
    }
    return true;
}

// Appends the top-level rows and, unless flat, their descendants in tree
// order. A whole load also shows, at the top, the rows of a loop of parents,
// which no walk from the top reaches, and rows whose parent names no stored
// row; a deleted project still hides its subtree.
void appendSectionRows(QSqlDatabase db, Section section, ProjectTreeItem *parent, const SectionRows &all,
                       const OpenItemCounts &counts, bool flat, bool wholeSection)
{
    const auto make = [&](int r, ProjectTreeItem *under) {
        const SectionRows::Row &row = all.rows.at(r);
        auto *item = new ProjectTreeItem(row.values, under);
        item->setData(ProjectColumn::Count, counts.countFor(row.uid));
        under->appendChild(item);
        return item;
    };
    // A flat load shows the top-level rows alone, with nothing below them and no search for loops
    // or orphans.
    if (flat) {
        for (int r : all.topLevel)
            make(r, parent);
        return;
    }
    const QString table = section == Section::Projects ? QStringLiteral("tlprojects") : QStringLiteral("tlcontexts");
    // The callback separates two kinds of missing parent. A parent flagged as deleted is not among
    // the rows read but is still in the table, so its children stay hidden; a parent uid found
    // nowhere lets its children move to the top.
    const QList<RowForest::Placement> order = RowForest::preorder(
        all.uids, all.parents, all.topLevel,
        wholeSection ? RowForest::Unreached::LoopsAndOrphansAtTop : RowForest::Unreached::Hidden,
        [&](const QStringList &absent) { return ModelSql::storedUids(db, table, absent); });
    // Indexed by row position, not by place in the order. If row 0 is a child of row 2, the order
    // gives 2 before 0, so the parent's item exists when row 0 asks for it. Rows that were not
    // placed get no item.
    QList<ProjectTreeItem *> itemOf(all.rows.size(), nullptr);
    for (const RowForest::Placement &p : order)
        itemOf[p.row] = make(p.row, p.parent < 0 ? parent : itemOf.at(p.parent));
}

// Rows not counted show no count until their counts come.
void loadSection(QSqlDatabase db, Section section, ProjectTreeItem *parent, const QString &superUID,
                 const QString &flatFilter, int protectionLevel, bool counted)
{
    // Passed on whole, so that ordering and item creation start after the query has finished.
    SectionRows rows;
    if (!readSectionRows(db, section, superUID, &rows))
        return;
    const OpenItemCounts counts = counted ? OpenItemCounts::load(section == Section::Projects
                                                                     ? OpenItemCounts::Projects
                                                                     : OpenItemCounts::Contexts,
                                                                 protectionLevel)
                                          : OpenItemCounts();
    // The filter's text is not used here, just whether there is one. Loops and orphans are brought
    // to the top only when no superUID narrows the load.
    appendSectionRows(db, section, parent, rows, counts, !flatFilter.isEmpty(), superUID.isEmpty());
    qCDebug(lcModels) << "Loaded" << rows.rows.size()
                      << (section == Section::Projects ? "projects" : "contexts");
}

} // namespace

// False for an empty uid, a fixed list, a deleted or unknown project, and also when the statement
// fails.
bool ProjectModel::isListedProject(const QSqlDatabase &database, const QString &uid)
{
    if (uid.isEmpty())
        return false;
    QSqlQuery q(database);
    return BWDBHelper::exec(q, QStringLiteral("select uid from tlprojects where uid=? and ") + kListedProjects, { uid })
        && q.next();
}

// Appends the four sections in the order they are shown. No row signals are sent, so the caller
// has to announce the change to the views, for instance by a model reset.
void ProjectModel::setupModelDataFromDatabase(QSqlDatabase db, ProjectTreeItem *parent,
                                              const QString &superUID,
                                              const QString &selectedProjectUID,
                                              const QString &flatFilter, int protectionLevel)
{
    Q_UNUSED(superUID)
    ProjectTreeItem *focus = appendFixedRow(
        parent, fixedRow(QStringLiteral("FOCUS"), ProjectNodeType::Section, ProjectTreeUid::FocusSection));
    // Counted later like the projects: on a file made before the index of
    // open items by project, the Inbox's count reads every item.
    appendFixedRow(focus, fixedRow(QStringLiteral("Inbox"), ProjectNodeType::FixedList, ProjectTreeUid::Inbox,
                                   m_countsLater ? QString()
                                                 : getItemCountForProjectUID(ProjectTreeUid::Inbox, protectionLevel)));
    appendFixedRow(focus, fixedRow(QStringLiteral("Project Dashboard"), ProjectNodeType::ReviewList,
                                   ProjectTreeUid::ProjectDashboard));
    appendFixedRow(focus, fixedRow(QStringLiteral("Review Next Steps"), ProjectNodeType::ReviewList,
                                   ProjectTreeUid::ReviewNextSteps));
    appendFixedRow(focus, fixedRow(QStringLiteral("Review Flagged"), ProjectNodeType::ReviewList,
                                   ProjectTreeUid::ReviewFlagged));
    appendFixedRow(focus, fixedRow(QStringLiteral("Review Everything"), ProjectNodeType::ReviewList,
                                   ProjectTreeUid::ReviewEverything));

    // Kept as a member because reloads, recounts and moves start from this item. It stays the same
    // object when its rows are replaced.
    m_projectsItem = appendFixedRow(
        parent, fixedRow(QStringLiteral("PROJECTS"), ProjectNodeType::Section, ProjectTreeUid::ProjectsSection));
    setupModelDataForProjectsFromDatabase(db, m_projectsItem, QString(), selectedProjectUID, flatFilter,
                                          protectionLevel);

    m_contextsItem = appendFixedRow(
        parent, fixedRow(QStringLiteral("CONTEXTS"), ProjectNodeType::Section, ProjectTreeUid::ContextsSection));
    setupModelDataForContextsFromDatabase(db, m_contextsItem, QString(), selectedProjectUID, flatFilter,
                                          protectionLevel);

    ProjectTreeItem *archive = appendFixedRow(
        parent, fixedRow(QStringLiteral("ARCHIVE"), ProjectNodeType::Section, ProjectTreeUid::ArchiveSection));
    appendFixedRow(archive, fixedRow(QStringLiteral("COMPLETED"), ProjectNodeType::FixedList,
                                     ProjectTreeUid::Completed));
    appendFixedRow(archive, fixedRow(QStringLiteral("TRASH"), ProjectNodeType::FixedList, ProjectTreeUid::Trash));

    emit projectListDidReload();
}

// While m_countsLater is set the rows get no count, and one of the recounts has to fill them in
// afterwards.
void ProjectModel::setupModelDataForProjectsFromDatabase(QSqlDatabase db, ProjectTreeItem *parent,
                                                         const QString &superUID,
                                                         const QString &selectedProjectUID,
                                                         const QString &flatFilter, int protectionLevel)
{
    Q_UNUSED(selectedProjectUID)
    loadSection(db, Section::Projects, parent, superUID, flatFilter, protectionLevel, !m_countsLater);
}

void ProjectModel::setupModelDataForContextsFromDatabase(QSqlDatabase db, ProjectTreeItem *parent,
                                                         const QString &superUID,
                                                         const QString &selectedProjectUID,
                                                         const QString &flatFilter, int protectionLevel)
{
    Q_UNUSED(selectedProjectUID)
    loadSection(db, Section::Contexts, parent, superUID, flatFilter, protectionLevel, !m_countsLater);
}

void ProjectModel::reloadProjects()
{
    // A temporary root on the stack. The new rows are read and nested below it while the views
    // still show the old ones, so the database work is over before the first row signal.
    ProjectTreeItem fresh({});
    setupModelDataForProjectsFromDatabase(m_database, &fresh, QString(), m_selectedProjectUID, m_flatFilter,
                                          m_protectionLevel);
    replaceSectionRows(m_projectsItem, &fresh);
}

void ProjectModel::reloadContexts()
{
    ProjectTreeItem fresh({});
    setupModelDataForContextsFromDatabase(m_database, &fresh, QString(), m_selectedProjectUID, m_flatFilter,
                                          m_protectionLevel);
    replaceSectionRows(m_contextsItem, &fresh);
}

// Takes the children out of newRows and puts them under the section in place of the old ones. The
// section item itself stays, while indexes and pointers to its former rows become invalid.
void ProjectModel::replaceSectionRows(ProjectTreeItem *section, ProjectTreeItem *newRows)
{
    // The new rows hold counts read now.
    ++m_countedOnThread;
    const QModelIndex sectionIndex = indexForItem(section);
    // An empty section is skipped because a removal from row 0 to row -1 is no valid range.
    if (section->childCount() > 0) {
        beginRemoveRows(sectionIndex, 0, section->childCount() - 1);
        const QList<ProjectTreeItem *> old = section->takeChildren();
        endRemoveRows();
        // Deleted after endRemoveRows, so no view is still being told about the rows when they go.
        qDeleteAll(old);
    }
    const QList<ProjectTreeItem *> rows = newRows->takeChildren();
    if (!rows.isEmpty()) {
        // The range includes its last row, so 4 new rows are announced as 0 to 3. Descendants are
        // already in place below them and need no signals of their own.
        beginInsertRows(sectionIndex, 0, int(rows.size()) - 1);
        for (ProjectTreeItem *row : rows)
            section->appendChild(row);
        endInsertRows();
    }
    emit projectListDidReload();
}
