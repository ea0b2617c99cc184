#include "TLActionDockWidget.h"

#include "ActionModel.h"
#include "BWActionBarButton.h"
#include "BWDBHelper.h"
#include "BWDateSegmentControl.h"
#include "BWScopeBar.h"
#include "BWSearchField.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "QueuedItemChanges.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDashboardWidget.h"

#include <QHash>
#include <QSettings>

#include <utility>

namespace {

// The date segment a review list selects, in the short and the long strip.
struct ReviewSegments
{
    int shortStrip;
    int longStrip;
};

const QHash<QString, ReviewSegments> &reviewSegments()
{
    static const QHash<QString, ReviewSegments> segments {
        { ProjectTreeUid::ReviewNextSteps, { 4, 6 } },
        { ProjectTreeUid::ReviewOverdue, { 3, 3 } },
        { ProjectTreeUid::ReviewToday, { 5, 6 } },
        { ProjectTreeUid::ReviewThisWeek, { 2, 2 } },
        { ProjectTreeUid::ReviewSomeday, { 7, 11 } },
    };
    return segments;
}

QString lockPixmapForLevel(int level)
{
    switch (level) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 99:
        return QStringLiteral(":icons2/actionBarIconLockL%1_21px.png").arg(level);
    default:
        return QString();
    }
}

} // namespace

// --- switching lists ---

void TLActionDockWidget::reloadItemsBySelection(const QString &uid, int, int isContext, int aidMask,
                                                int sortOrder)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::reloadItemsBySelection(QString,int,int,int,int)" << uid;
    _currentListUID = uid;
    _actionTree->setCurrentProjectUID(uid, isContext);
    _fromDate = QDateTime();
    _toDate = QDateTime();
    for (int segment = 0; segment < _dateSegmentControl->count(); ++segment)
        _dateSegmentControl->setSegmentSelected(segment, false, false);
    _aidFilter = aidMask;
    _sortOrder = sortOrder;
    _isContextList = isContext;

    const auto review = reviewSegments().constFind(uid);
    if (review != reviewSegments().constEnd()) {
        const bool shortStrip = QSettings().value(QStringLiteral("reviewTimeSelection"), 2).toInt() == 1;
        composeAndSetLayout(true);
        // The rebuild runs under the requested uid; later rebuilds of this
        // view list the next steps of the selected range.
        selectReviewSegment(shortStrip ? review->shortStrip : review->longStrip);
        _currentListUID = ProjectTreeUid::ReviewNextSteps;
        return;
    }

    composeAndSetLayout(false);
    reloadWithFilterApplied(true);
    if (uid == ProjectTreeUid::ProjectDashboard)
        _dashboard->composeLayout();
}

void TLActionDockWidget::readListAhead(const QString &uid, int isContext, int sortOrder, QObject *receiver,
                                       std::function<void()> done) const
{
    // As reloadItemsBySelection asks for it, with the search cleared as a
    // list chosen in the sidebar clears it.
    ItemListRequest request = currentRequest(true);
    request.listUID = uid;
    request.listMode = isContext;
    request.searchText.clear();
    request.from = QDateTime();
    request.to = QDateTime();
    request.kindMask = 0;
    request.sortOrder = sortOrder;
    ActionModel::readAhead(BWDBHelper::masterDatabase(), request, receiver, std::move(done));
}

void TLActionDockWidget::selectReviewSegment(int segment)
{
    const bool stripShown = QSettings().value(QStringLiteral("reviewTimeSelection"), 2).toInt() != 0;
    if (stripShown && segment < _dateSegmentControl->count()) {
        // The strip reports the selection to updateDateSegment, which sets
        // the range and rebuilds.
        _dateSegmentControl->setSegmentSelected(segment, true, true);
        return;
    }
    // Without a strip to ask, the range comes from the segment table all the
    // same, and the list is rebuilt for it.
    _dateSegmentControl->setSegmentSelected(segment, true, false);
    _fromDate = startDTSForSegment(segment);
    _toDate = endDTSForSegment(segment);
    reloadWithFilterApplied(true);
}

// --- rebuilding the list ---

ItemListRequest TLActionDockWidget::currentRequest(bool resetScope) const
{
    ItemListRequest request;
    if (_scopeBar->selectedFilterSegment() > 0 && !resetScope) {
        if (_scopeBar->selectedScopeSegment() == 0)
            request.projectFilterUID = _scopeBar->selectedFilterKey();
        else if (_scopeBar->selectedScopeSegment() == 1)
            request.contextFilterUID = _scopeBar->selectedFilterKey();
    }
    request.listUID = _currentListUID;
    request.listMode = _isContextList;
    request.searchText = _searchField->text();
    request.from = _fromDate;
    request.to = _toDate;
    request.kindMask = _aidFilter;
    request.completion = _completedFilter;
    request.flat = _taskStructureFilter;
    request.sortOrder = _sortOrder;
    request.protectionLevel = _protectionLevel;
    return request;
}

ActionModel *TLActionDockWidget::createItemModel(const QSqlDatabase &database, const ItemListRequest &request)
{
    return new ActionModel(database, request.listUID, request.listMode, request.searchText, request.from,
                           request.to, request.kindMask, request.completion, request.flat,
                           request.projectFilterUID, request.contextFilterUID, request.sortOrder,
                           request.protectionLevel, nullptr);
}

void TLActionDockWidget::dbConnectionDidChange()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::dbConnectionDidChange()";
    // No list until the next is chosen: reading the old one there too made
    // a switch read two lists. The empty one is on the new connection, so
    // whatever asks the shown model meanwhile (the date strip) asks there.
    _currentListUID.clear();
    _badgesLater = true;
    // The badges counted the file left: none show until the new file's
    // have come (the first list of the new file counts them).
    for (int segment = 0; segment < _dateSegmentControl->count(); ++segment)
        _dateSegmentControl->setSegmentIcon(segment, QIcon());
    ItemListRequest none;
    none.protectionLevel = _protectionLevel;
    showItemModel(createItemModel(BWDBHelper::masterDatabase(), none));
}

void TLActionDockWidget::reloadWithFilterApplied()
{
    reloadWithFilterApplied(true);
}

void TLActionDockWidget::reloadWithFilterApplied(bool resetScope)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::reloadWithFilterApplied(bool)" << resetScope;
    // An edit still open in the tree belongs to the model being replaced:
    // write it there first, so that the new model reads it back.
    _actionTree->prepareModelChange();
    ActionModel *model = createItemModel(BWDBHelper::masterDatabase(), currentRequest(resetScope));
    showItemModel(model);

    if (resetScope) {
        if (_scopeBar->selectedScopeSegment() == 0)
            reloadScopeBarForProjects();
        else
            reloadScopeBarForContexts();
    }
    refreshViewButtons();
}

void TLActionDockWidget::showItemModel(ActionModel *model)
{
    QPointer<ActionModel> replaced = _actionModel;
    _actionModel = model;
    // The delegate forgets the rows of the old model before the tree lets go of it.
    _actionTree->setCurrentProjectUID(_currentListUID, _isContextList);
    _actionTree->setModel(model);
    hideDetailColumns();
    _actionTree->expandAll();
    _actionTree->clearSelection();
    // A receiver of the old model's signals may still be on the stack.
    if (replaced && replaced != model)
        replaced->deleteLater();
    Q_EMIT itemModelChanged(model);
}

void TLActionDockWidget::refreshViewButtons()
{
    if (_completedFilter & 2) {
        _showCompletedButton->setText(tr("Hide Completed"));
        _showCompletedButton->setPixmap(QPixmap(QStringLiteral(":icons2/actionBarIconCheckboxOff21px.png")));
    } else {
        _showCompletedButton->setText(tr("Show Completed"));
        _showCompletedButton->setPixmap(QPixmap(QStringLiteral(":icons2/actionBarIconCheckboxOn21px.png")));
    }
    if (_taskStructureFilter == 0) {
        _showStructureButton->setText(tr("Hide Structure"));
        _showStructureButton->setPixmap(QPixmap(QStringLiteral(":icons2/actionBarIconStructureOff21px.png")));
    } else {
        _showStructureButton->setText(tr("Show Structure"));
        _showStructureButton->setPixmap(QPixmap(QStringLiteral(":icons2/actionBarIconStructureOn21px.png")));
    }
    _showCompletedButton->setEnabled(_filterCompletedMenuStatus);
    _showStructureButton->setEnabled(_filterTaskStructureMenuStatus);
    _showCompletedButton->update();
    _showStructureButton->update();
}

// --- the scope bar ---

void TLActionDockWidget::scopebarSelectionChanged()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::scopebarSelectionChanged()";
    reloadWithFilterApplied(true);
}

void TLActionDockWidget::scopebarFilterChanged()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::scopebarFilterChanged()";
    reloadWithFilterApplied(false);
}

void TLActionDockWidget::reloadScopeBarForProjects(bool)
{
    reloadScopeBarForProjects();
}

void TLActionDockWidget::reloadScopeBarForProjects()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::reloadScopeBarForProjects()";
    QStringList labels { QStringLiteral("All") };
    QStringList keys { ScopeFilterUid::All };
    if (_actionModel) {
        const QStringList projects = _actionModel->getProjectUIDList();
        labels << _actionModel->getListNamesForUIDs(projects);
        keys << projects;
    }
    _scopeBar->clearFilters();
    _scopeBar->addFilters(labels, keys);
    _scopeBar->setSelectedFilterSegment(0);
    _scopeBar->update();
}

void TLActionDockWidget::reloadScopeBarForContexts(bool)
{
    reloadScopeBarForContexts();
}

void TLActionDockWidget::reloadScopeBarForContexts()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::reloadScopeBarForContexts()";
    QStringList labels { QStringLiteral("All"), QStringLiteral("None") };
    QStringList keys { ScopeFilterUid::All, ScopeFilterUid::NoContext };
    if (_actionModel) {
        for (const QString &uid : _actionModel->getContextUIDList()) {
            labels << _actionModel->getContextSubjectForUID(uid);
            keys << uid;
        }
    }
    _scopeBar->clearFilters();
    _scopeBar->addFilters(labels, keys);
    _scopeBar->setSelectedFilterSegment(0);
    _scopeBar->update();
}

// --- search ---

void TLActionDockWidget::startSearch()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::startSearch()";
    reloadWithFilterApplied(true);
}

void TLActionDockWidget::resetSearch()
{
    resetSearch(true);
}

void TLActionDockWidget::resetSearch(bool reload)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::resetSearch(bool)" << reload;
    _searchField->setText(QString());
    if (reload)
        reloadWithFilterApplied(true);
}

// --- filters ---

void TLActionDockWidget::updateAIDByMenuSelection(bool action, bool information, bool decision)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::updateAIDByMenuSelection(bool,bool,bool)";
    _aidFilter = (action ? 1 : 0) + (information ? 2 : 0) + (decision ? 4 : 0);
    reloadWithFilterApplied(true);
}

void TLActionDockWidget::updateCompletedByMenuSelection(bool show)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::updateCompletedByMenuSelection(bool)" << show;
    _completedFilter = show ? 3 : 1;
    reloadWithFilterApplied(true);
}

void TLActionDockWidget::updateTaskStructureByMenuSelection(bool show)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::updateTaskStructureByMenuSelection(bool)" << show;
    _taskStructureFilter = show ? 0 : 1;
    reloadWithFilterApplied(true);
}

void TLActionDockWidget::setItemSortOrder(int order)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::setItemSortOrder(int)" << order;
    if (order == _sortOrder)
        return;
    _sortOrder = order;
    reloadWithFilterApplied(true);
}

void TLActionDockWidget::setProtectionLevel(int level, bool reload)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::setProtectionLevel(int,bool)" << level << reload;
    _protectionLevel = level;
    const QString lock = lockPixmapForLevel(level);
    if (!lock.isEmpty()) {
        _authorizeButton->setPixmap(QPixmap(lock));
        _authorizeButton->update();
    }
    if (reload)
        reloadWithFilterApplied(true);
}

// --- commands forwarded to the main window and the tree ---

void TLActionDockWidget::toggleViewCompleted()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::toggleViewCompleted()";
    emit toggleCompletedTriggered();
}

void TLActionDockWidget::toggleViewTaskStructure()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::toggleViewTaskStructure()";
    emit toggleTaskStructureTriggered();
}

void TLActionDockWidget::requestViewAuthentication()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::requestViewAuthentication()";
    emit requestAuthenticationTriggered();
}

void TLActionDockWidget::delSelectedItem()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::delSelectedItem()";
    _actionTree->delSelectedItem();
}

// --- deletion by uid, for undo and redo ---

bool TLActionDockWidget::deleteItemWithUID(QString uid)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::deleteItemWithUID(QString)";
    if (!_actionModel || !_actionModel->checkAndMarkAsDeleted(uid))
        return false;
    // One written later is read once it is in.
    if (QueuedItemChanges::pending() > 0)
        reloadOnceQueuedChangesAreIn();
    else if (_actionModel->getProjectUIDForUID(uid) == _currentListUID)
        reloadWithFilterApplied(true);
    emit itemCountInListChanged(uid);
    return true;
}

void TLActionDockWidget::reloadOnceQueuedChangesAreIn()
{
    _staleAfterQueue = true;
}

void TLActionDockWidget::showChangesOfLists(const QStringList &listUIDs)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::showChangesOfLists(QStringList)" << listUIDs;
    if (_currentListUID == ProjectTreeUid::ProjectDashboard) {
        _dashboard->composeLayout();
        return;
    }
    const bool gathers = _currentListUID == ProjectTreeUid::ReviewNextSteps
        || _currentListUID == ProjectTreeUid::ReviewFlagged || _currentListUID == ProjectTreeUid::ReviewEverything;
    if (gathers || listUIDs.contains(_currentListUID))
        reloadAfterQueuedChanges();
}

void TLActionDockWidget::queuedItemChangeDone(const QStringList &uids, QueuedItemChanges::Shown shown, bool written)
{
    using Shown = QueuedItemChanges::Shown;
    // Rows a deletion took out are gone already, and new rows are in; a
    // list read meanwhile, and anything else, may show the state from
    // before the change.
    // An emptied Trash changes no other list.
    _staleAfterQueue = _staleAfterQueue || !written || shown == Shown::Nothing
        || (shown == Shown::TrashOnly && _currentListUID == ProjectTreeUid::Trash);
    bool current = false;
    for (const QString &uid : uids) {
        const QModelIndex row = _actionModel ? _actionModel->indexForUID(uid) : QModelIndex();
        _staleAfterQueue = _staleAfterQueue || row.isValid() != (shown == Shown::RowsShowIt);
        current = current || (row.isValid() && row.row() == _actionTree->currentIndex().row()
                              && row.parent() == _actionTree->currentIndex().parent());
    }
    _countsAfterQueue << uids;
    // What the window shows of a new item selected before it was stored
    // (its attachments) is read again.
    if (written && current && shown == Shown::RowsShowIt)
        emit itemSelectionChanged(_actionTree->currentIndex());
    if (QueuedItemChanges::pending() > 0)
        return;
    if (std::exchange(_staleAfterQueue, false))
        reloadAfterQueuedChanges();
    const QStringList counted = std::exchange(_countsAfterQueue, QStringList());
    for (const QString &uid : counted)
        emit itemCountInListChanged(uid);
}

void TLActionDockWidget::reloadAfterQueuedChanges()
{
    if (QueuedItemChanges::pending() > 0) {
        _staleAfterQueue = true;
        return;
    }
    // Not under the user's typing: the editor's commit may queue more.
    if (_actionTree->isEditingRow()) {
        _staleAfterEditor = true;
        return;
    }
    const QString current = _actionTree->currentIndex().siblingAtColumn(ItemColumn::Uid).data().toString();
    reloadWithFilterApplied(true);
    const QModelIndex again = current.isEmpty() || !_actionModel ? QModelIndex() : _actionModel->indexForUID(current);
    if (again.isValid())
        _actionTree->setCurrentIndex(again);
}

bool TLActionDockWidget::undoDeleteItemWithUID(QString uid)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::undoDeleteItemWithUID(QString)";
    if (!_actionModel || !_actionModel->undeleteItem(uid))
        return false;
    if (QueuedItemChanges::pending() > 0)
        reloadOnceQueuedChangesAreIn();
    else if (_actionModel->getProjectUIDForUID(uid) == _currentListUID)
        reloadWithFilterApplied(true);
    emit itemCountInListChanged(uid);
    return true;
}
