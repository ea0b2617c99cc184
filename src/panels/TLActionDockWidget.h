#pragma once

#include "ItemListRequest.h"
#include "QueuedItemChanges.h"

#include <QDateTime>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class ActionModel;
class BWActionBarButton;
class BWDateSegmentControl;
class BWScopeBar;
class BWSearchField;
class BWSegmentControl;
class QAction;
class QDropEvent;
class QHBoxLayout;
class QMimeData;
class QMenu;
class QStackedWidget;
class TLActionTreeWidget;
class TLProjectDashboardWidget;

// The central item panel: the item tree of the list chosen in the project
// panel, with the date strip above it, the scope bar and search field, the
// reschedule, trash and completed bars and the dark action bar below, and
// the project dashboard as the second page of its stack. Every change of
// list or filter builds a fresh item model; the replaced one is released
// once the tree shows the new one.
//
// Files: construction, the action, completed and trash bars and the small
// accessors here; switching lists, rebuilding the model, the scope bar,
// search, protection level and deletion by uid in
// TLActionDockWidgetLists.cpp; the layout per list and the date strip in
// TLActionDockWidgetLayout.cpp; the reschedule bar and the daybreak update
// in TLActionDockWidgetReschedule.cpp; adding items in
// TLActionDockWidgetAdding.cpp; drops in TLActionDockWidgetDrops.cpp; mail
// and export in TLActionDockWidgetMail.cpp.
class TLActionDockWidget : public QWidget
{
    Q_OBJECT
public:
    TLActionDockWidget(const QSqlDatabase &database, QWidget *parent = nullptr);
    ~TLActionDockWidget() override;

    // --- accessors (TLActionDockWidget.cpp) ---
    int rescheduleDisplayBarType() const;
    // Takes effect at the next relayout or daybreak update.
    void setRescheduleDisplayBarType(int type);
    bool filterCompletedMenuStatus() const;
    bool filterTaskStructureMenuStatus() const;
    bool filterShareMenuStatus() const;
    QString currentListUID() const { return _currentListUID; }
    // The model the tree shows now; replaced by every rebuild.
    ActionModel *itemModel() const;
    TLActionTreeWidget *actionTree() const { return _actionTree; }
    // Page 1 of the stack; the main window connects its signals.
    TLProjectDashboardWidget *dashboard() const { return _dashboard; }

    // --- lists and filters (TLActionDockWidgetLists.cpp) ---
    // The second argument is not read.
    void reloadItemsBySelection(const QString &uid, int unused, int isContext, int aidMask, int sortOrder);
    // Reads the rows reloadItemsBySelection(uid, 0, isContext, 0,
    // sortOrder) would show off the window's thread, then calls done on
    // receiver's thread (ActionModel::readAhead).
    void readListAhead(const QString &uid, int isContext, int sortOrder, QObject *receiver,
                       std::function<void()> done) const;
    // "MASTER" names another database now: the panel shows no list, on the
    // new connection, until the next list is chosen; the date strip's
    // badges of the old database go at once, and the new one's are counted
    // on the thread pool until they have come.
    void dbConnectionDidChange();
    void setProtectionLevel(int level, bool reload);
    void setItemSortOrder(int order);

    // --- layout and date strip (TLActionDockWidgetLayout.cpp) ---
    void composeAndSetLayout(bool filterByDay);
    // Range and review date of a date segment at this moment, by the strip
    // the settings choose; null outside the table.
    QDateTime startDTSForSegment(int segment) const;
    QDateTime endDTSForSegment(int segment) const;
    QDateTime reviewDTSForDateSegment(int segment) const;
    static QString shortDayName(const QDate &date);

    // --- reschedule bar (TLActionDockWidgetReschedule.cpp) ---
    // The review date a bar segment sets at this moment; null for Someday
    // and outside the bar.
    QDateTime reviewDTSForSegment(int segment) const;
    static QString longDayName(const QDate &date);

Q_SIGNALS:
    void rescheduleDisplayBarTypeChanged();
    void emptyTrash();
    void restoreItemFromTrash();
    void moveAllCompletedToTrash();
    void archiveCompleted();
    void toggleCompletedTriggered();
    void toggleTaskStructureTriggered();
    void requestAuthenticationTriggered();
    void shareTriggered();
    void previewTriggered();
    void inspectorTriggered();
    // The shown list's count changed, and with a uid every list that item
    // counts in (a copy, or a new item filed outside the shown list).
    void itemCountInListChanged(QString uid);
    void itemCountForContextUIDChanged(QString uid);
    void itemSelectionChanged(QModelIndex index);
    void itemDateChanged();
    void itemListNeedsReload();
    void filterCompletedMenuStatusChanged();
    void filterTaskStructureMenuStatusChanged();
    void filterShareMenuStatusChanged();
    void deactivateFirstRun();
    // The tree shows a new item model (every rebuild makes one).
    void itemModelChanged(ActionModel *model);
    // Badges counted on the thread pool came back; shown: whether they went
    // to the strip (not when another database was opened or the badges
    // were painted again meanwhile).
    void dateBadgesCounted(bool shown);

public Q_SLOTS:
    // --- drops (TLActionDockWidgetDrops.cpp) ---
    // One new item per dropped link in the list of the uid; the uids of
    // the items made. The drop is accepted only when one was made.
    QStringList addURLsDroppedOnProject(QDropEvent *event, QString uid, QString nextReview, QString contextUID);
    QStringList addURLsDroppedOnProject(QDropEvent *event, QString uid, QString nextReview);
    QStringList addURLsDroppedOnProject(QDropEvent *event, QString uid);
    // Links pasted into the list: what a drop of them below its rows does
    // (new items of the shown list); false when none was made.
    bool pasteLinks(const QMimeData *data);
    // Items of these lists were made or moved without this list's model (a
    // drop on the sidebar, links filed into another list): the list shown
    // is read again when it is one of them or gathers items of many lists
    // (the review lists), and the dashboard's tiles are built again.
    void showChangesOfLists(const QStringList &listUIDs);

    // --- adding items (TLActionDockWidgetAdding.cpp) ---
    void addNewItemAsDefault();
    void addNewItemAsAction();
    void addNewItemAsInformation();
    void addNewItemAsDecision();
    void addNewItem(int aidType);
    void addNewItem();
    void addNewItem(QUrl url, QString title);

    // --- drops (TLActionDockWidgetDrops.cpp) ---
    void addNewDropItem(QDropEvent *event);

    // --- adding items (TLActionDockWidgetAdding.cpp) ---
    void addNewSubitem();

    // --- reschedule bar (TLActionDockWidgetReschedule.cpp) ---
    void moveDropItemToDateSegment(QDropEvent *event, int segment);

    // --- lists and filters (TLActionDockWidgetLists.cpp) ---
    void toggleViewCompleted();
    void toggleViewTaskStructure();
    void requestViewAuthentication();
    void delSelectedItem();
    // False, with nothing changed, when the database refused it.
    bool deleteItemWithUID(QString uid);
    bool undoDeleteItemWithUID(QString uid);
    // Reads the list again once the changes of items in the window's write
    // queue are in (QueuedItemChanges::pending), instead of now.
    void reloadOnceQueuedChangesAreIn();
    void startSearch();
    void resetSearch(bool reload);
    void resetSearch();
    void updateAIDByMenuSelection(bool action, bool information, bool decision);
    void updateCompletedByMenuSelection(bool show);
    void updateTaskStructureByMenuSelection(bool show);

    // --- layout and date strip (TLActionDockWidgetLayout.cpp) ---
    void updateDateSegment(int unused);

    // --- reschedule bar (TLActionDockWidgetReschedule.cpp) ---
    void clickedReviewSegment(int segment);
    void clickedReviewSegmentRescheduleToHourMenu(QAction *action);
    void clickedReviewSegmentRescheduleToDateMenu(QAction *action);

    // --- completed and trash bars (TLActionDockWidget.cpp) ---
    void clickedReviewTrashSegment(int segment);
    void clickedReviewCompletedSegment(int segment);

    // --- lists and filters (TLActionDockWidgetLists.cpp) ---
    void scopebarSelectionChanged();
    void scopebarFilterChanged();
    void reloadScopeBarForContexts(bool unused);
    void reloadScopeBarForContexts();
    void reloadScopeBarForProjects(bool unused);
    void reloadScopeBarForProjects();
    // true drops the scope filter and refills the scope bar; false keeps
    // the selected scope filter.
    void reloadWithFilterApplied(bool resetScope);
    void reloadWithFilterApplied();

    // --- reschedule bar (TLActionDockWidgetReschedule.cpp) ---
    void dayBreakUpdate(bool reloadRange);
    void dayBreakUpdate();

    // --- mail and export (TLActionDockWidgetMail.cpp) ---
    void sendCurrentItemByEmail();
    void sendCurrentListByEmail();
    void exportCurrentList();

private Q_SLOTS:
    // --- action bar (TLActionDockWidget.cpp) ---
    void eventForwarderShareTriggered();
    void eventForwarderPreviewTriggered();

protected:
    // --- lists and filters (TLActionDockWidgetLists.cpp) ---
    // Builds the model of one rebuild on the database; every rebuild after
    // construction comes through here.
    virtual ActionModel *createItemModel(const QSqlDatabase &database, const ItemListRequest &request);

private:
    // --- construction and bars (TLActionDockWidget.cpp) ---
    QHBoxLayout *createActionBar();
    QWidget *createCompletedBar();
    QWidget *createTrashBar();
    // Both bars alike: two push segments in a padded row.
    QWidget *createPushSegmentBar(BWSegmentControl *control, const QString &first, const QString &second);
    void hideDetailColumns();

    // --- lists and filters (TLActionDockWidgetLists.cpp) ---
    ItemListRequest currentRequest(bool resetScope) const;
    // A change of items written in the window's write queue is in: the
    // list and the counts show what is stored.
    void queuedItemChangeDone(const QStringList &uids, QueuedItemChanges::Shown shown, bool written);
    // Shows a new model in the tree and releases the one it replaces.
    void showItemModel(ActionModel *model);
    void refreshViewButtons();
    // Selects a review list's date segment, which rebuilds the list; sets
    // the segment's range and rebuilds directly when the strip lacks it.
    void selectReviewSegment(int segment);

    // --- layout and date strip (TLActionDockWidgetLayout.cpp) ---
    QHBoxLayout *createDateStrip();
    void setDateStripVisible(bool visible);
    void paintDateBadges(int lastDaySegment);
    void setDateBadges(const QList<int> &segments, const QList<int> &counts);
    // The strip's selected segment, -1 when none is selected.
    int selectedDateSegment() const;

    // --- reschedule bar (TLActionDockWidgetReschedule.cpp) ---
    QWidget *createRescheduleBar();
    // New menus without parent, for BWSegmentControl::setSegmentMenu.
    QMenu *createRescheduleHourMenu(int segment);
    QMenu *createRescheduleDaysMenu(int segment);
    QMenu *createRescheduleWeeksMenu(int segment);
    QMenu *createRescheduleMonthsMenu(int segment);
    // Gives segments 2 and 3 their day names and every segment its menu.
    void refreshRescheduleSegments(bool hourMenus);
    // Writes the review date of the tree's current row, then refreshes.
    void rescheduleCurrentItem(const QDateTime &date);

    // --- adding items (TLActionDockWidgetAdding.cpp) ---
    // Whether a new item of the shown list belongs to the list's project.
    bool shownListNamesProject() const;
    // The dated case: the review date a new item of the shown list gets.
    bool newItemReviewDate(QDateTime *date) const;
    // Files a new row of a list that names no project where it shows
    // again, with the list's tie; *elsewhere when it went to another
    // project. False when the database refused a write.
    bool fileNewItem(const QPersistentModelIndex &row, bool dated, const QDateTime &review, bool *elsewhere);
    // The new item create() makes (its uid) filed by fileNewItem, as one
    // change; an invalid index, and the user told, when it was refused.
    QPersistentModelIndex makeFiledItem(const std::function<QString()> &create, bool *elsewhere);

    // --- drops (TLActionDockWidgetDrops.cpp) ---
    QModelIndex rowUnderDrop(const QDropEvent *event) const;
    void dropContextOnItem(QDropEvent *event);
    void dropItemInTree(QDropEvent *event);
    void dropUrls(QDropEvent *event);
    void dropText(QDropEvent *event);
    // New items of the shown list for the links of the data, the last one
    // made current, told as a drop's are; the uids of the items made.
    QStringList addDroppedLinks(const QMimeData *data);
    // A new item of the shown list for one dropped link, made current; its
    // uid, empty when nothing was stored.
    QString addDroppedLink(const QString &title, const QString &link, const QString &reviewDate);
    // The stored review date a link dropped on the next-steps list gets by
    // the selected date segment; empty for none.
    QString droppedLinkReviewDate() const;

    // --- mail and export (TLActionDockWidgetMail.cpp) ---
    QString currentListMailSubject() const;
    QString emailTextForIndex(const QModelIndex &index, int depth) const;
    QString htmlRowsForIndex(const QModelIndex &index) const;
    void tellExportFailed(const QString &reason);

    int _aidFilter = 0;
    int _sortOrder = 0;
    int _completedFilter = 1;
    int _taskStructureFilter = 0;
    int _isContextList = 0;
    int _protectionLevel = 0;
    QDateTime _fromDate;
    QDateTime _toDate;
    BWSearchField *_searchField = nullptr;
    BWScopeBar *_scopeBar = nullptr;
    QWidget *_filterBar = nullptr;
    QHBoxLayout *_dateStripLayout = nullptr;
    QWidget *_rescheduleBar = nullptr;
    QWidget *_trashBar = nullptr;
    QWidget *_completedBar = nullptr;
    QHBoxLayout *_actionBarLayout = nullptr;
    BWDateSegmentControl *_dateSegmentControl = nullptr;
    BWSegmentControl *_rescheduleSegmentControl = nullptr;
    BWSegmentControl *_trashSegmentControl = nullptr;
    BWSegmentControl *_completedSegmentControl = nullptr;
    TLActionTreeWidget *_actionTree = nullptr;
    QPointer<ActionModel> _actionModel;
    TLProjectDashboardWidget *_dashboard = nullptr;
    QStackedWidget *_stack = nullptr;
    QString _currentListUID;
    bool _filterCompletedMenuStatus = false;
    bool _filterTaskStructureMenuStatus = false;
    bool _filterShareMenuStatus = false;
    // Queued changes of items done while others are still pending: the
    // list follows once the last is in.
    bool _staleAfterQueue = false;
    QStringList _countsAfterQueue;
    // Read once the row editor the user has open closes.
    bool _staleAfterEditor = false;
    // From a switch of the database until its badges have come: they are
    // counted on the thread pool (on a file just opened they read every
    // repeating item, or every item before their index is there).
    bool _badgesLater = false;
    // Each painting of the badges; only the latest one's counts are shown.
    quint64 _badgePainting = 0;
    // The list read again after queued changes, unless more are pending or
    // a row is being edited; the current row stays current.
    void reloadAfterQueuedChanges();
    int _rescheduleDisplayBarType = 2;
    BWActionBarButton *_showCompletedButton = nullptr;
    BWActionBarButton *_showStructureButton = nullptr;
    BWActionBarButton *_authorizeButton = nullptr;
    BWActionBarButton *_shareButton = nullptr;
};
