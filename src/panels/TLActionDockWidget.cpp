/*
 * Builds the panel's widgets and their layout, starts the tree on a model with an empty list uid,
 * and handles clicks on the action, trash and completed bars. The constructor connects the child
 * widgets' signals to slots of the panel and calls composeAndSetLayout once the bars and the
 * layout are in place. Bar clicks mostly leave the panel again as its own signals, while restoring
 * a trashed item is written straight to the model. The model is replaceable and held apart from
 * the widget tree, so the destructor detaches and deletes it by hand.
 */
#include "TLActionDockWidget.h"

#include "ActionModel.h"
#include "BWActionBarButton.h"
#include "BWDateSegmentControl.h"
#include "BWScopeBar.h"
#include "BWSearchField.h"
#include "BWSegmentControl.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "QueuedItemChanges.h"
#include "RefusedWriteNotice.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDashboardWidget.h"

#include <QHBoxLayout>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The selection colour has alpha 0, so the style sheet shows no highlight of its own on the
// current row. The branch rules remove the images Qt would otherwise draw for the expand arrows
// and connecting lines.
const char *const treeStyleSheet =
    "QTreeView {background: qlineargradient(x0:0, y0:0, x1:0, y1:1, stop:0 #5e7db2, stop:1 rgba(185,205,237,50)); "
    "border: 0px; selection-background-color: rgba(0,0,0,0)} "
    "QTreeView::branch:open:has-children:!has-siblings, QTreeView::branch:open:has-children:has-siblings, "
    "QTreeView::branch {border-image: none; image: none;}";

// A blank piece of the dark action bar.
BWActionBarButton *blankPiece(QSizePolicy::Policy horizontal)
{
    auto *blank = new BWActionBarButton(0, QString(), QPixmap(), nullptr);
    // An Expanding piece soaks up spare width in the row, a Fixed one stays at its size hint.
    blank->setSizePolicy(horizontal, QSizePolicy::Fixed);
    return blank;
}

} // namespace

// Widgets created here without a parent get one when they join the stack or when setLayout
// installs the layout that holds them. Until then nothing would delete them.
TLActionDockWidget::TLActionDockWidget(const QSqlDatabase &database, QWidget *parent)
    : QWidget(parent)
{
    qCDebug(lcPanels) << "TLActionDockWidget::TLActionDockWidget(QSqlDatabase,QWidget*)";
    _actionTree = new TLActionTreeWidget(nullptr);
    _actionTree->setObjectName(QStringLiteral("actionTree"));

    // Falls back to 2 when nothing is stored; a stored value that is no number reads as 0.
    _rescheduleDisplayBarType = QSettings().value(QStringLiteral("rescheduleReview"), 2).toInt();

    // Built directly, not through createItemModel: a virtual call made in a constructor does not
    // reach a subclass's override.
    _actionModel = new ActionModel(database, QString(), 0, QString(), QDateTime(), QDateTime(), 7, 1, 0,
                                   QString(), QString(), 0, 0, nullptr);
    _actionTree->setCurrentProjectUID(QString(), 0);
    _actionTree->setModel(_actionModel);
    // Has to follow setModel, because the tree's header has no sections to hide before it has a
    // model.
    hideDetailColumns();

    connect(_actionTree, &TLActionTreeWidget::newItemDropped, this, &TLActionDockWidget::addNewDropItem);
    connect(_actionTree, &TLActionTreeWidget::itemListNeedsReload, this,
            qOverload<>(&TLActionDockWidget::reloadWithFilterApplied));
    // The notifier lives outside the panel; with the panel as receiver, Qt drops the connection
    // when the panel is destroyed.
    connect(QueuedItemChanges::notifier(), &QueuedItemChanges::done, this,
            &TLActionDockWidget::queuedItemChangeDone);
    // Once out of the editor's close, which may still be on the stack.
    connect(_actionTree, &TLActionTreeWidget::itemEditorClosed, this, [this] {
        // The flag is read and cleared in one step, so one postponed reload is queued once, and
        // closing an editor with nothing postponed queues none.
        if (std::exchange(_staleAfterEditor, false))
            QMetaObject::invokeMethod(this, &TLActionDockWidget::reloadAfterQueuedChanges, Qt::QueuedConnection);
    });
    _actionTree->setStyleSheet(QLatin1String(treeStyleSheet));

    _scopeBar = new BWScopeBar(this);
    _scopeBar->setObjectName(QStringLiteral("scopeBar"));
    _scopeBar->setCaption(QStringLiteral("Scope:"));
    _scopeBar->addScope(QStringLiteral("Projects"), ProjectTreeUid::ProjectsSection);
    _scopeBar->addScope(QStringLiteral("Contexts"), ProjectTreeUid::ContextsSection);

    _searchField = new BWSearchField(nullptr);
    _searchField->setObjectName(QStringLiteral("searchField"));
    connect(_searchField, &QLineEdit::returnPressed, this, &TLActionDockWidget::startSearch);
    // textChanged also fires when code sets or clears the text, so a change made by the program
    // starts a search just as typing does, unless the field's signals are blocked.
    connect(_searchField, &QLineEdit::textChanged, this, &TLActionDockWidget::startSearch);
    connect(_searchField, &BWSearchField::clearClicked, this, qOverload<>(&TLActionDockWidget::resetSearch));

    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->setSpacing(0);
    filterRow->addWidget(_scopeBar);
    filterRow->addWidget(_searchField);
    _searchField->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Connected after the two scopes are added, so nothing the bar emits while it is being filled
    // can reach these slots.
    connect(_scopeBar, &BWScopeBar::selectionChanged, this, &TLActionDockWidget::scopebarSelectionChanged);
    connect(_scopeBar, &BWScopeBar::filterChanged, this, &TLActionDockWidget::scopebarFilterChanged);
    _filterBar = new QWidget(nullptr);
    _filterBar->setObjectName(QStringLiteral("filterBar"));
    _filterBar->setLayout(filterRow);

    _dateStripLayout = createDateStrip();
    _rescheduleBar = createRescheduleBar();
    _rescheduleBar->setObjectName(QStringLiteral("rescheduleBar"));
    _trashBar = createTrashBar();
    _trashBar->setObjectName(QStringLiteral("trashBar"));
    _completedBar = createCompletedBar();
    _completedBar->setObjectName(QStringLiteral("completedBar"));
    _actionBarLayout = createActionBar();

    _dashboard = new TLProjectDashboardWidget(nullptr);
    _dashboard->setObjectName(QStringLiteral("dashboard"));
    _stack = new QStackedWidget;
    _stack->setObjectName(QStringLiteral("stack"));
    // The order of insertion fixes the page numbers: the tree is page 0, the dashboard page 1.
    _stack->addWidget(_actionTree);
    _stack->addWidget(_dashboard);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The date strip and the action bar are plain layouts, which have no setVisible; unlike the
    // bars between them, they can't be hidden as one widget.
    column->addLayout(_dateStripLayout);
    column->addWidget(_filterBar);
    column->addWidget(_stack);
    column->addWidget(_rescheduleBar);
    column->addWidget(_trashBar);
    column->addWidget(_completedBar);
    column->addLayout(_actionBarLayout);
    setLayout(column);

    // Comes last because the widgets and layouts held in members must exist before a layout is
    // composed from them.
    composeAndSetLayout(false);
}

TLActionDockWidget::~TLActionDockWidget()
{
    // The tree goes with the panel's children; it must not outlive its
    // model by a single paint, so the model leaves it first.
    _actionTree->setCurrentProjectUID(QString(), 0);
    _actionTree->setModel(nullptr);
    // The panel owns the model. The QPointer turns null if the model was destroyed earlier, and
    // deleting null does nothing.
    delete _actionModel;
}

ActionModel *TLActionDockWidget::itemModel() const
{
    // Converting the QPointer needs the complete ActionModel type, which the header only declares.
    return _actionModel;
}

// Needs a model that is already set on the tree. With three columns, for example, it hides 1 and 2
// and leaves 0.
void TLActionDockWidget::hideDetailColumns()
{
    // The row delegate paints the whole item in column 0.
    for (int column = 1; column < _actionModel->columnCount(); ++column)
        _actionTree->setColumnHidden(column, true);
}

// --- accessors ---

int TLActionDockWidget::rescheduleDisplayBarType() const
{
    return _rescheduleDisplayBarType;
}

// The signal goes out even when the type stays the same, the value is not checked for range, and
// the setting read in the constructor is not written here.
void TLActionDockWidget::setRescheduleDisplayBarType(int type)
{
    _rescheduleDisplayBarType = type;
    emit rescheduleDisplayBarTypeChanged();
}

bool TLActionDockWidget::filterCompletedMenuStatus() const
{
    return _filterCompletedMenuStatus;
}

bool TLActionDockWidget::filterTaskStructureMenuStatus() const
{
    return _filterTaskStructureMenuStatus;
}

bool TLActionDockWidget::filterShareMenuStatus() const
{
    return _filterShareMenuStatus;
}

// --- the action bar ---

QHBoxLayout *TLActionDockWidget::createActionBar()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Appends a button to the row, so the order of the calls below is the order on screen. The
    // slot must be a member of this class without arguments. The button has no parent until the
    // row is installed in the panel's layout.
    const auto button = [row, this](const QString &text, const QString &pixmap, void (TLActionDockWidget::*slot)(),
                                    const char *name) {
        auto *b = new BWActionBarButton(1, text, QPixmap(pixmap), nullptr);
        b->setObjectName(QLatin1String(name));
        connect(b, &BWActionBarButton::triggered, this, slot);
        row->addWidget(b);
        return b;
    };

    row->addWidget(blankPiece(QSizePolicy::Fixed));
    button(QStringLiteral("Add Task"), QStringLiteral(":icons2/actionBarIconAdd21px.png"),
           &TLActionDockWidget::addNewItemAsDefault, "addTaskButton");
    // This expanding piece and the one after Authorize take the spare width on both sides, which
    // sets the three view buttons apart from Add Task on the left and Share, Delete and Preview on
    // the right.
    row->addWidget(blankPiece(QSizePolicy::Expanding));
    _showCompletedButton = button(QStringLiteral("Show Completed"),
                                  QStringLiteral(":icons2/actionBarIconCheckboxOn21px.png"),
                                  &TLActionDockWidget::toggleViewCompleted, "showCompletedButton");
    _showStructureButton = button(QStringLiteral("Show Structure"),
                                  QStringLiteral(":icons2/actionBarIconStructureOn21px.png"),
                                  &TLActionDockWidget::toggleViewTaskStructure, "showStructureButton");
    _authorizeButton = button(QStringLiteral("Authorize"), QStringLiteral(":icons2/actionBarIconLockL0_21px.png"),
                              &TLActionDockWidget::requestViewAuthentication, "authorizeButton");
    row->addWidget(blankPiece(QSizePolicy::Expanding));
    _shareButton = button(QStringLiteral("Share"), QStringLiteral(":icons2/actionBarIconShare21px.png"),
                          &TLActionDockWidget::eventForwarderShareTriggered, "shareButton");
    button(QStringLiteral("Delete"), QStringLiteral(":icons2/actionBarIconDelete21px.png"),
           &TLActionDockWidget::delSelectedItem, "deleteButton");
    row->addWidget(blankPiece(QSizePolicy::Fixed));
    button(QStringLiteral("Preview"), QStringLiteral(":icons2/actionBarIconPreview21px.png"),
           &TLActionDockWidget::eventForwarderPreviewTriggered, "previewButton");
    row->addWidget(blankPiece(QSizePolicy::Fixed));
    return row;
}

// The button helper connects to slots of this class, so the click is passed on from here as a
// public signal; whoever is connected to it does the sharing.
void TLActionDockWidget::eventForwarderShareTriggered()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::eventForwarderShareTriggered()";
    emit shareTriggered();
}

void TLActionDockWidget::eventForwarderPreviewTriggered()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::eventForwarderPreviewTriggered()";
    emit previewTriggered();
}

// --- the completed and trash bars ---

QWidget *TLActionDockWidget::createPushSegmentBar(BWSegmentControl *control, const QString &first,
                                                  const QString &second)
{
    // The count comes first, so that segments 0 and 1 exist when their texts are set.
    control->setCount(2);
    control->setSegmentText(0, first);
    control->setSegmentText(1, second);
    // A clicked segment stays selected in this mode. The click handlers deselect it themselves to
    // make it act as a push button.
    control->setSelectionBehavior(BWSegmentControl::SelectOne);
    control->setIconSize(QSize(30, 10));

    auto *row = new QHBoxLayout;
    row->addWidget(control);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(5);
    column->addLayout(row);
    column->addSpacing(7);
    auto *bar = new QWidget(nullptr);
    // Makes the bar the parent of the control, so the pointers the callers keep are valid as long
    // as the bar lives.
    bar->setLayout(column);
    return bar;
}

QWidget *TLActionDockWidget::createCompletedBar()
{
    _completedSegmentControl = new BWSegmentControl(nullptr);
    _completedSegmentControl->setObjectName(QStringLiteral("completedSegments"));
    QWidget *bar = createPushSegmentBar(_completedSegmentControl, tr("Archive completed"),
                                        tr("Trash all completed items"));
    connect(_completedSegmentControl, &BWSegmentControl::segmentSelected, this,
            &TLActionDockWidget::clickedReviewCompletedSegment);
    return bar;
}

QWidget *TLActionDockWidget::createTrashBar()
{
    _trashSegmentControl = new BWSegmentControl(nullptr);
    _trashSegmentControl->setObjectName(QStringLiteral("trashSegments"));
    QWidget *bar = createPushSegmentBar(_trashSegmentControl, tr("Restore Item"), tr("Empty Trash"));
    connect(_trashSegmentControl, &BWSegmentControl::segmentSelected, this,
            &TLActionDockWidget::clickedReviewTrashSegment);
    return bar;
}

void TLActionDockWidget::clickedReviewCompletedSegment(int segment)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::clickedReviewCompletedSegment(int)" << segment;
    // The segments are push buttons: the deselection at the end comes back
    // here and stops at this check.
    if (!_completedSegmentControl->isSegmentSelected(segment))
        return;
    // A click on segment 1 runs the slot twice: first it is selected, the signal goes out and the
    // segment is deselected; the second call finds it deselected and returns, so the signal is
    // sent once.
    if (segment == 1)
        emit moveAllCompletedToTrash();
    _completedSegmentControl->setSegmentSelected(segment, false);
}

// Works like the completed bar: the deselection at the end calls this slot again, and the check at
// the top ends that second call.
void TLActionDockWidget::clickedReviewTrashSegment(int segment)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::clickedReviewTrashSegment(int)" << segment;
    if (!_trashSegmentControl->isSegmentSelected(segment))
        return;
    if (segment == 0) {
        const QModelIndex current = _actionTree->currentIndex();
        // Without a current row nothing is written, and the segment still pops back at the end.
        if (current.isValid() && _actionModel) {
            const QPersistentModelIndex row = current.siblingAtColumn(0);
            // Copied before the write, because the reload below replaces the model and this row
            // with it. The literal 2 has to stay the uid's column in ActionModel.
            const QString uid = row.sibling(row.row(), 2).data(Qt::DisplayRole).toString();
            // Clearing the flag takes the item out of the trash. The result decides what follows:
            // on success the counts and the list are refreshed, on refusal the list stays as it is
            // and the user is told.
            if (_actionModel->setData(
                    row.sibling(row.row(), ActionModel::columnForFieldName(QStringLiteral("deleted_flag"))), 0,
                    Qt::EditRole)) {
                emit itemCountInListChanged(uid);
                // true also drops the scope filter and refills the scope bar.
                reloadWithFilterApplied(true);
            } else {
                RefusedWriteNotice::tell(this, tr("The item could not be restored."));
            }
        }
    } else if (segment == 1) {
        // Nothing is deleted here; the receiver of the signal empties the trash.
        emit emptyTrash();
    }
    // Reached after success, refusal and a missing current row alike, so the segment never stays
    // pressed.
    _trashSegmentControl->setSegmentSelected(segment, false);
}
