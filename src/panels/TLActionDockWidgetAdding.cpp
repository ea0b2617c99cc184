#include "TLActionDockWidget.h"

#include "ActionModel.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "RefusedWriteNotice.h"
#include "TLActionTreeWidget.h"

// Adding items to the shown list: "untitled" items of a kind with the row
// editor open on them, items that carry a link, and subitems.

namespace {

const QString kUntitled = QStringLiteral("untitled");

QModelIndex fieldOf(const QModelIndex &row, const char *field)
{
    return row.siblingAtColumn(ActionModel::columnForFieldName(QLatin1String(field)));
}

// Review lists, the dashboard and the Completed and Trash lists are no rows
// of the projects table.
bool namesProject(const QString &uid)
{
    return !uid.isEmpty() && !uid.startsWith(QLatin1String("INTERNAL ")) && uid != ProjectTreeUid::Completed
        && uid != ProjectTreeUid::Trash;
}

} // namespace

void TLActionDockWidget::addNewItemAsDefault()
{
    addNewItem(-1);
}

void TLActionDockWidget::addNewItemAsAction()
{
    addNewItem(0);
}

void TLActionDockWidget::addNewItemAsInformation()
{
    addNewItem(1);
}

void TLActionDockWidget::addNewItemAsDecision()
{
    addNewItem(2);
}

void TLActionDockWidget::addNewItem()
{
    addNewItem(0);
}

bool TLActionDockWidget::shownListNamesProject() const
{
    return _isContextList == 0 && namesProject(_currentListUID);
}

bool TLActionDockWidget::newItemReviewDate(QDateTime *date) const
{
    // Every strip segment but Everything; the review lists Today, This
    // Week, Overdue and Someday show as next steps with their segment.
    const int segment = selectedDateSegment();
    if (_currentListUID != ProjectTreeUid::ReviewNextSteps || segment < 1 || segment > 11)
        return false;
    *date = reviewDTSForDateSegment(segment);
    return true;
}

bool TLActionDockWidget::fileNewItem(const QPersistentModelIndex &row, bool dated, const QDateTime &review,
                                     bool *elsewhere)
{
    *elsewhere = false;
    if (shownListNamesProject() || !row.isValid())
        return row.isValid();
    // The model filed the item under the shown list's uid, which names no
    // project: it would show in no list at all.
    if (dated && !_actionModel->setData(fieldOf(row, "review_dt"), QVariant(review), Qt::EditRole))
        return false;
    // A subitem stays with its parent's project.
    QString project = ProjectTreeUid::Inbox;
    const QModelIndex parent = row.parent();
    if (parent.isValid() && namesProject(fieldOf(parent, "tlprojects_uid").data().toString()))
        project = fieldOf(parent, "tlprojects_uid").data().toString();
    if (fieldOf(row, "tlprojects_uid").data().toString() != project
        && !_actionModel->setData(fieldOf(row, "tlprojects_uid"), project, Qt::EditRole))
        return false;
    *elsewhere = true;
    // What keeps it in the shown list.
    if (_isContextList != 0)
        return _actionModel->addContextToItem(_currentListUID, fieldOf(row, "uid").data().toString(), QString());
    if (_currentListUID == ProjectTreeUid::ReviewFlagged)
        return _actionModel->setData(fieldOf(row, "flagged"), 1, Qt::EditRole);
    return true;
}

QPersistentModelIndex TLActionDockWidget::makeFiledItem(const std::function<QString()> &create, bool *elsewhere)
{
    // Taken before the insert, as the strip shows it now.
    QDateTime review;
    const bool dated = newItemReviewDate(&review);
    QString uid;
    // The item and its tie, or nothing: an item without its tie would show
    // in no list.
    const bool made = _actionModel->addAtOnce([&] {
        uid = create();
        // Found by its uid: after a failed insert the last row is an existing item.
        const QPersistentModelIndex row = uid.isEmpty() ? QModelIndex() : _actionModel->indexForUID(uid);
        return row.isValid() && fileNewItem(row, dated, review, elsewhere);
    });
    if (!made) {
        qCWarning(lcPanels) << "No new item was added to" << _currentListUID;
        RefusedWriteNotice::tell(this, tr("The new item could not be added."));
        return QPersistentModelIndex();
    }
    return _actionModel->indexForUID(uid);
}

void TLActionDockWidget::addNewItem(int aidType)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::addNewItem(int)" << aidType;
    _actionTree->setFocus(Qt::OtherFocusReason);
    if (!_actionModel)
        return;
    bool elsewhere = false;
    const QPersistentModelIndex row = makeFiledItem(
        [&] {
            return _actionModel->appendRowAsSibling(1, QModelIndex(), aidType, kUntitled, QString(), QString(),
                                                    QString(), true);
        },
        &elsewhere);
    if (!row.isValid())
        return;
    const QString uid = fieldOf(row, "uid").data().toString();

    _actionTree->update(row);
    _actionTree->setCurrentIndex(row);
    _actionTree->edit(row);
    emit itemCountInListChanged(elsewhere ? uid : QString());
    emit deactivateFirstRun();
    emit itemSelectionChanged(row);
}

void TLActionDockWidget::addNewItem(QUrl url, QString title)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::addNewItem(QUrl,QString)";
    if (!_actionModel)
        return;
    const QString link = url.toString(QUrl::None);
    const QString name = title.isEmpty() ? link : title;
    bool elsewhere = false;
    // Beside the current row, under the same parent; else at the end of the top level.
    const QPersistentModelIndex row = makeFiledItem(
        [&] {
            return _actionModel->appendRowAsSibling(1, _actionTree->currentIndex(), -1, name, link, QString(),
                                                    QString(), true);
        },
        &elsewhere);
    if (!row.isValid())
        return;
    const QString uid = fieldOf(row, "uid").data().toString();
    emit itemCountInListChanged(elsewhere ? uid : QString());
    emit itemSelectionChanged(_actionModel->indexForUID(uid));
}

void TLActionDockWidget::addNewSubitem()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::addNewSubitem()";
    if (!_actionModel)
        return;
    const QModelIndex current = _actionTree->currentIndex();
    const QPersistentModelIndex parent = current.isValid() ? current.siblingAtColumn(0) : QModelIndex();
    bool elsewhere = false;
    const QPersistentModelIndex row = makeFiledItem(
        [&] {
            if (!_actionModel->appendRowAsChild(1, parent))
                return QString();
            // A successful insert appends the new row as the parent's last child.
            return fieldOf(_actionModel->index(_actionModel->rowCount(parent) - 1, 0, parent), "uid")
                .data()
                .toString();
        },
        &elsewhere);
    if (!row.isValid())
        return;
    emit itemCountInListChanged(elsewhere ? fieldOf(row, "uid").data().toString() : QString());
}
