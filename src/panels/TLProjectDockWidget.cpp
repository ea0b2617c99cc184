/*
 * Runs a side panel that shows a project tree over a project model the panel owns, and adds and
 * renames nodes in it. The first model and later ones alike pass through showModel and
 * connectModel; setProjectModel performs the exchange, also after a change of database connection.
 * The uid of the current node is remembered in _currentUID, so that projectListDidReload can find
 * the node again once the tree's reset has dropped it. Commands that open the new node for naming
 * meet in addAndEdit, while addNewProject and addNewSubproject just append a row.
 */
#include "TLProjectDockWidget.h"

#include "ActionModel.h"
#include "BWDBHelper.h"
#include "Logging.h"
#include "ProjectModel.h"
#include "ProjectRowText.h"
#include "RefusedWriteNotice.h"
#include "TLActionTreeWidget.h"
#include "TLProjectTreeWidget.h"

#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace {

const QString kUntitled = QStringLiteral("untitled");

// Top-level rows of the project model.
constexpr int kProjectsRow = 1;
// Both numbers have to match the order in which the model lays out its sections, or addToSection
// would append to the wrong one.
constexpr int kContextsRow = 2;

} // namespace

TLProjectDockWidget::TLProjectDockWidget(QSqlDatabase db, QWidget *parent)
    : QWidget(parent),
      _database(db)
{
    qCDebug(lcPanels) << "TLProjectDockWidget::TLProjectDockWidget(QSqlDatabase, QWidget*)";
    _projectTree = new TLProjectTreeWidget;
    _projectModel = new ProjectModel(db, QString(), QString(), 0);

    // Has to precede the calls below, which hide columns, expand rows and pick an index of this
    // model. The projectModelChanged signal it emits reaches no outside receiver yet, as nobody
    // can have connected to a panel under construction; the first model is fetched with
    // projectModel().
    showModel(_projectModel);
    for (int column = 1; column <= 9; ++column)
        _projectTree->setColumnHidden(column, true);
    _projectTree->setHeaderHidden(true);
    _projectTree->expandAll();
    _projectTree->setAllColumnsShowFocus(true);
    // showModel is already following the selection, so this choice is recorded in _currentUID and
    // the reload at the end of the constructor can restore it.
    _projectTree->setCurrentIndex(_projectModel->index(0, 0));
    _projectTree->setAcceptDrops(true);
    _projectTree->setDropIndicatorShown(true);
    _projectTree->setRootIsDecorated(false);
    _projectTree->setIndentation(14);
    _projectTree->setUniformRowHeights(false);

    connect(_projectTree, &TLProjectTreeWidget::newItemDropped, this, &TLProjectDockWidget::addNewDropItem);
    connectModel();
    connect(_projectTree, &TLProjectTreeWidget::editCurrentItem, this, &TLProjectDockWidget::editCurrentItem);
    connect(_projectTree, &TLProjectTreeWidget::addProject, this, &TLProjectDockWidget::addCollection);
    connect(_projectTree, &TLProjectTreeWidget::addContext, this, &TLProjectDockWidget::addContext);

    _projectTree->setStyleSheet(QStringLiteral("QTreeView {background: rgb(252,252,252)}"));

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_projectTree);
    setLayout(layout);

    // Called by hand once, so that inactive projects start folded after expandAll has opened them.
    projectListDidReload();
}

TLProjectDockWidget::~TLProjectDockWidget()
{
    // The tree goes with the panel; the model it shows goes first.
    _projectTree->setModel(nullptr);
    delete _projectModel;
}

QSize TLProjectDockWidget::minimumSizeHint() const
{
    return QSize(20, 300);
}

QModelIndex TLProjectDockWidget::currentIndex() const
{
    return _projectTree->currentIndex();
}

QString TLProjectDockWidget::currentIndexDBID() const
{
    return ProjectRowText::uid(_projectTree->currentIndex());
}

void TLProjectDockWidget::setActionTree(TLActionTreeWidget *tree)
{
    _actionTree = tree;
}

TLActionTreeWidget *TLProjectDockWidget::actionTree() const
{
    return _actionTree;
}

ActionModel *TLProjectDockWidget::itemModel()
{
    if (_actionTree) {
        if (auto *shown = qobject_cast<ActionModel *>(_actionTree->model()))
            return shown;
    }
    // Only its lookups and writes by uid are used: an empty list will do.
    if (!_ownItemModel)
        _ownItemModel = new ActionModel(_database, QString(), ActionModelListMode, QString(), QDateTime(),
                                        QDateTime(), 7, 3, 0, QString(), QString(), 0, 0, this);
    return _ownItemModel;
}

QModelIndex TLProjectDockWidget::sectionIndex(int row) const
{
    return _projectModel->index(row, 0);
}

void TLProjectDockWidget::projectListDidReload()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::projectListDidReload()";
    // The reset forgets the current node, and the rows it stood for may be
    // new ones: it is found again by its uid.
    const QString currentUID = _currentUID;
    _projectTree->reset();
    // Opens all nodes and then folds just the inactive projects, so what the user folded or
    // unfolded by hand does not survive a reload.
    _projectTree->expandAll();
    const QModelIndexList inactive = _projectModel->getIndexListForInactiveProjects();
    for (const QModelIndex &index : inactive)
        _projectTree->collapse(index);
    // With no remembered uid, or one the model no longer has, the tree is left without a current
    // node. _currentUID keeps a uid that was not found, so a node that returns in a later reload
    // becomes current again unless another was picked meanwhile.
    const QModelIndex again = currentUID.isEmpty() ? QModelIndex() : _projectModel->indexForUID(currentUID);
    if (again.isValid())
        _projectTree->setCurrentIndex(again);
    update();
}

void TLProjectDockWidget::dbConnectionDidChange()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::dbConnectionDidChange()";
    _database = BWDBHelper::masterDatabase();
    // The stand-in item model read the old connection.
    delete _ownItemModel;
    // The tree shows at once; its counts follow from the thread pool.
    setProjectModel(new ProjectModel(_database, ProjectModel::Counts::Later));
}

void TLProjectDockWidget::setProjectModel(ProjectModel *model)
{
    // Without the second test, passing the model already shown would schedule that very model for
    // deletion further down.
    if (!model || model == _projectModel)
        return;
    ProjectModel *replaced = _projectModel;
    _projectModel = model;
    // No node of the new model is current until the main window picks one.
    _currentUID.clear();
    // Setting a model gives the view a new selection model but does not delete the old one. It is
    // fetched before the exchange and deleted after it, when the tree no longer uses it.
    QItemSelectionModel *oldSelection = _projectTree->selectionModel();
    showModel(_projectModel);
    delete oldSelection;
    connectModel();
    if (replaced) {
        // The replaced model lives on until the event loop runs. Cutting it off keeps a late
        // reload signal from resetting the tree, which shows the new model by then.
        disconnect(replaced, nullptr, this, nullptr);
        // Whoever still holds it (the details window) holds it guarded.
        replaced->deleteLater();
    }
    // If a receiver of projectModelChanged has already made a node current, its uid is in
    // _currentUID and this reload selects it again.
    projectListDidReload();
}

// To be called once for each model that becomes _projectModel; a second call on the same one would
// run each reload and show each notice twice.
void TLProjectDockWidget::connectModel()
{
    connect(_projectModel, &ProjectModel::projectListDidReload, this, &TLProjectDockWidget::projectListDidReload);
    connect(_projectModel, &ProjectModel::newRowRefused, this,
            [this] { RefusedWriteNotice::tell(this, tr("The new project or context could not be added.")); });
}

void TLProjectDockWidget::showModel(ProjectModel *model)
{
    _projectTree->setModel(model);
    // Connected anew for each model, because setModel has just given the tree another selection
    // model.
    connect(_projectTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // An invalid index means that the current node went away. Skipping it preserves
                // the last uid, which projectListDidReload needs.
                if (current.isValid())
                    _currentUID = ProjectRowText::uid(current);
            });
    Q_EMIT projectModelChanged(model);
}

void TLProjectDockWidget::addAndEdit(const QModelIndex &reference, bool sibling)
{
    const QModelIndex parent = sibling ? reference.parent() : reference;
    const bool added = sibling
        ? _projectModel->appendRowAsSibling(1, reference, kUntitled, QString(), ProjectNodeType::Project)
        : _projectModel->tryAppendRowAsChild(1, reference, kUntitled, QString(), ProjectNodeType::Project);
    // Without a new row the last child is an existing node: leave it be.
    if (!added)
        return;
    // Relies on the model appending at the end and finishing before it returns: a parent that had
    // 3 children now has 4, and the new node is row 3.
    const QModelIndex created = _projectModel->index(_projectModel->rowCount(parent) - 1, 0, parent);
    if (!created.isValid())
        return;
    // A folded parent (an inactive project) would hide the editor.
    _projectTree->expand(parent);
    _projectTree->update(created);
    _projectTree->setCurrentIndex(created);
    emit selectionNeedsRefresh(created);
    _projectTree->edit(created);
}

void TLProjectDockWidget::addToSection(const QString &type, const QString &sectionUID, int sectionRow)
{
    // Below a node of the kind or its section, else at the section's end.
    const QModelIndex current = _projectTree->currentIndex().siblingAtColumn(0);
    // With a context current, addContext nests the new node under it. With a project current,
    // neither test holds and the node goes to the end of the Contexts section, row 2.
    if (ProjectRowText::type(current) == type || ProjectRowText::uid(current) == sectionUID)
        addAndEdit(current, false);
    else
        addAndEdit(sectionIndex(sectionRow), false);
}

void TLProjectDockWidget::addCollection()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::addCollection()";
    addToSection(ProjectNodeType::Project, ProjectTreeUid::ProjectsSection, kProjectsRow);
}

void TLProjectDockWidget::addContext()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::addContext()";
    addToSection(ProjectNodeType::Context, ProjectTreeUid::ContextsSection, kContextsRow);
}

void TLProjectDockWidget::addCollectionOrContext()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::addCollectionOrContext()";
    const QModelIndex current = _projectTree->currentIndex().siblingAtColumn(0);
    const QString uid = ProjectRowText::uid(current);
    const QString type = ProjectRowText::type(current);
    // A section takes the new node as a child, since a sibling would land among the top-level
    // rows. A project or context gets it beside itself, unlike in addToSection, which nests it. On
    // other nodes the command does nothing.
    if (uid == ProjectTreeUid::ContextsSection || uid == ProjectTreeUid::ProjectsSection)
        addAndEdit(current, false);
    else if (type == ProjectNodeType::Context || type == ProjectNodeType::Project)
        addAndEdit(current, true);
}

void TLProjectDockWidget::addNewProject()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::addNewProject()";
    const QModelIndex current = _projectTree->currentIndex().siblingAtColumn(0);
    // Appends beside the current node whatever its type, and leaves it to the model to refuse. The
    // result is not looked at, the selection does not move and no editor opens.
    if (current.isValid())
        _projectModel->appendRowAsSibling(1, current, kUntitled, QString(), ProjectNodeType::Project);
}

void TLProjectDockWidget::addNewSubproject()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::addNewSubproject()";
    const QModelIndex current = _projectTree->currentIndex().siblingAtColumn(0);
    if (current.isValid())
        _projectModel->tryAppendRowAsChild(1, current, kUntitled, QString(), ProjectNodeType::Project);
}

void TLProjectDockWidget::editCurrentItem()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::editCurrentItem()";
    // Columns 1 to 9 are hidden, so the editor is aimed at column 0 whichever column is current.
    const QModelIndex current = _projectTree->currentIndex().siblingAtColumn(0);
    const QString type = ProjectRowText::type(current);
    // Restricts renaming to projects and contexts; section headings and other kinds of node are
    // left alone.
    if (type != ProjectNodeType::Project && type != ProjectNodeType::Context)
        return;
    _projectTree->update(current);
    _projectTree->edit(current);
}
