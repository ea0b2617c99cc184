/*
 * Offers the undeleted contexts to Qt views as a flat list in tree order, marking those linked to
 * one item or project. The constructor does all the loading: one statement reads contexts and
 * links, RowForest orders the rows and gives their depths, and each row becomes a child node of
 * rootItem. The model methods then answer from those nodes, with rootItem also holding the
 * headings. getSubjectForUID goes back to the database, because the nodes hold shortened subjects.
 */
#include "ContextModel.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "ContextTreeItem.h"
#include "Logging.h"
#include "ModelSql.h"
#include "RowForest.h"
#include "ShownText.h"

#include <QPixmap>
#include <QSqlQuery>

namespace {

// One undeleted context as read, before it takes its place in the list.
struct StoredContext
{
    QString uid;
    QString subject;
    QString type;
    // Uid of a link row to the selected item or project; empty when there is none, which data()
    // reads as not selected.
    QString link;
};

} // namespace

ContextModel::ContextModel(QSqlDatabase db, const QString &selectedItemUID, const QString &type, QObject *parent,
                           bool project)
    : QAbstractItemModel(parent), m_database(db)
{
    // The headings stand in the same order as the values given to each row below; headerData and
    // the top-level columnCount read them from here.
    rootItem = new ContextTreeItem({ tr("Tag"), tr("Type"), tr("UID"), tr("Level"), tr("isSelected") });
    setupModelDataFromDatabase(m_database, 0, rootItem, QString(), selectedItemUID, type, project);
}

ContextModel::~ContextModel()
{
    delete rootItem;
}

QString ContextModel::linkTable() const
{
    return forProject ? QStringLiteral("tlprojectcontext") : QStringLiteral("tlitemcontext");
}

void ContextModel::setupModelDataFromDatabase(QSqlDatabase db, int depth, ContextTreeItem *parent,
                                              const QString &superUID, const QString &selectedItemUID,
                                              const QString &type, bool project)
{
    _thisModelSelectedItemUID = selectedItemUID;
    contextType = type;
    // Must be set before the statement is built, since linkTable() and the uid column depend on
    // it.
    forProject = project;

    // All contexts in one statement, each with its link uid; the list is put
    // together below. Table and column names come from the two fixed choices.
    QVariantList values { ModelSql::nonNull(selectedItemUID) };
    // Goes into the subselect, whose min() gives one link uid per context however many links
    // match, and null when none does. A join would repeat the context instead. Without a type,
    // only links with an empty or null type count.
    QString linkCondition = QStringLiteral("(l.type='' or l.type is null)");
    if (!type.isEmpty()) {
        linkCondition = QStringLiteral("l.type=?");
        // Values are bound by position: the selected uid's placeholder comes before this one in
        // the subselect.
        values << type;
    }
    // The lists show a subject on one line: a received subject of megabytes
    // is read, and sorted by, as much as a line shows of it
    // (getSubjectForUID gives it whole).
    const QString statement =
        QStringLiteral("select c.uid, c.super_uid, substr(c.subject, 1, %4), c.type, "
                       "(select min(l.uid) from %1 l where l.%2=? and l.contextuid=c.uid and %3) "
                       "from tlcontexts c where (c.deleted_flag=0 or c.deleted_flag is null) "
                       "order by substr(c.subject, 1, %4)")
            .arg(linkTable(), forProject ? QStringLiteral("projectuid") : QStringLiteral("itemuid"),
                 linkCondition, QString::number(ShownText::kLineChars));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // On failure the model stays without rows but keeps its headings.
    if (!BWDBHelper::exec(q, statement, values))
        return;
    QList<StoredContext> rows; // by subject
    QStringList uids;
    QStringList parents;
    QList<int> roots;
    while (q.next()) {
        const QString parentUID = q.isNull(1) ? QString() : q.value(1).toString();
        // For the whole list, a null parent or "0" means top level. With a superUID of "12", the
        // top rows are those directly under 12, and 12 itself is not among them.
        const bool top = superUID.isEmpty() ? q.isNull(1) || parentUID == QLatin1String("0") : parentUID == superUID;
        // Notes the index the row is about to get, so it must come before the append: for the
        // third row read, size() is 2.
        if (top)
            roots.append(int(rows.size()));
        // rows, uids and parents must grow together, one entry per row read, because p.row below
        // is an index shared by all three.
        rows.append({ q.value(0).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString() });
        uids.append(rows.constLast().uid);
        parents.append(parentUID);
    }
    // The whole list also shows, at the top, contexts in a loop of parents,
    // which no walk from the top reaches, and contexts whose parent names no
    // stored context.
    const QList<RowForest::Placement> order = RowForest::preorder(
        uids, parents, roots,
        superUID.isEmpty() ? RowForest::Unreached::LoopsAndOrphansAtTop : RowForest::Unreached::Hidden,
        [&db](const QStringList &absent) { return ModelSql::storedUids(db, QStringLiteral("tlcontexts"), absent); });
    for (const RowForest::Placement &p : order) {
        const StoredContext &row = rows.at(p.row);
        // Every context is appended to the same parent, whatever its own parent context is;
        // nesting shows only in the level column. A call with depth 1 gives a row with p.depth 2
        // the level 3.
        parent->appendChild(
            new ContextTreeItem({ row.subject, row.type, row.uid, depth + p.depth, row.link }, parent));
    }
    qCDebug(lcModels) << "ContextModel::setupModelDataFromDatabase done." << rows.size() << "contexts";
}

ContextTreeItem *ContextModel::itemForIndex(const QModelIndex &index) const
{
    // An invalid index, or one of another model, stands for the root. The pointer comes from
    // createIndex, so an index is good only while its node lives.
    if (index.isValid() && index.model() == this)
        return static_cast<ContextTreeItem *>(index.internalPointer());
    return rootItem;
}

QModelIndex ContextModel::indexForItem(const ContextTreeItem *item) const
{
    if (!item || item == rootItem)
        return QModelIndex();
    // Column 0, because by Qt's convention only the first column has children; rowCount keeps to
    // the same rule.
    return createIndex(item->row(), 0, const_cast<ContextTreeItem *>(item));
}

QModelIndex ContextModel::index(int row, int column, const QModelIndex &parent) const
{
    // Checks row and column against rowCount and columnCount, so negative or too large values end
    // here.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    ContextTreeItem *child = itemForIndex(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ContextModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    // A loaded row has rootItem as its parent, for which indexForItem gives the invalid index Qt
    // expects at top level.
    return indexForItem(itemForIndex(index)->parentItem());
}

int ContextModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return itemForIndex(parent)->childCount();
}

int ContextModel::columnCount(const QModelIndex &parent) const
{
    return itemForIndex(parent)->columnCount();
}

QVariant ContextModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const ContextTreeItem *item = itemForIndex(index);
    const bool linked = !item->text(LinkUid).isEmpty();
    switch (role) {
    case Qt::DisplayRole:
    case SubjectRole:
    case NameRole:
        // The subject is given whatever the column; EditRole is the one that looks at
        // index.column().
        return item->data(Subject);
    case Qt::EditRole:
        return item->data(index.column());
    case Qt::DecorationRole:
        // No images lie at these paths: views draw no icon.
        return QPixmap(item->parentItem() == rootItem ? QStringLiteral(":images/FocusActivityLevel-2-12.png")
                                                      : QStringLiteral(":images/FocusActivity-2-12.png"));
    case IsSelectedRole:
        return linked;
    case IsSelectedImagePathRole:
        return linked ? QStringLiteral("qrc:Pictorium Desktop/build/ItemCheckboxWhiteChecked16.png")
                      : QStringLiteral("qrc:Pictorium Desktop/build/ItemCheckboxWhiteUnchecked16.png");
    case LevelRole:
        return item->data(Level);
    case IsOpenedRole:
        return false;
    case HasChildrenRole:
        // Asks about nodes, not stored contexts: the rows are loaded flat, so a context with
        // contexts under it still answers false.
        return item->childCount() > 0;
    case UidRole:
        return item->data(Uid);
    default:
        return QVariant();
    }
}

QVariant ContextModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return rootItem->data(section);
    return QVariant();
}

Qt::ItemFlags ContextModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QHash<int, QByteArray> ContextModel::roleNames() const
{
    // QML delegates use these names, so a changed name must be changed there too. The base class's
    // names are not merged in, so display and decoration cannot be reached by name.
    return {
        { SubjectRole, "subject" }, { IsSelectedRole, "isSelected" }, { IsSelectedImagePathRole, "isSelectedImagePath" },
        { NameRole, "name" },       { LevelRole, "level" },           { IsOpenedRole, "isOpened" },
        { HasChildrenRole, "hasChildren" }, { UidRole, "uid" },
    };
}

QString ContextModel::getSubjectForUID(const QString &uid) const
{
    // Reads the whole subject, where a row has only what one line shows. There is no condition on
    // deleted_flag, so a deleted context is found too.
    const QStringList subjects =
        ModelSql::texts(m_database, QStringLiteral("select subject from tlcontexts where uid=?"), { ModelSql::nonNull(uid) });
    // A null string when no context has this uid.
    return subjects.isEmpty() ? QString() : subjects.last();
}

QString ContextModel::createNewUID()
{
    const QString uid = BWHelper::createNewUIDSeconds();
    qCDebug(lcModels) << "createNewUID:" << uid;
    return uid;
}

QString ContextModel::escapeSQLQuotes(const QString &text)
{
    return BWHelper::escapeSQLQuotes(text);
}

bool ContextModel::addSyncLogEntry(const QString &changeType, const QString &tableName, const QString &uid)
{
    // An entry without a uid would name no row; the caller gets the same false as for a failed
    // write.
    if (uid.isEmpty())
        return false;
    return BWDBHelper::writeSyncLog(changeType, tableName, uid, m_database);
}

void ContextModel::setNeedsRefresh()
{
    // Makes views lay out and read the rows again; nothing is reloaded from the database and no
    // row moves between the two signals.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    // An empty list has no last row to name. With three rows the range is 0 to 2, both ends
    // included, in column 0.
    if (rootItem->childCount() > 0)
        emit dataChanged(index(0, 0), index(rootItem->childCount() - 1, 0));
}
