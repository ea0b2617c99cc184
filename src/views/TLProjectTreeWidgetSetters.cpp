/*
 * Writes the flag, folder type, status colour and run status of the current project row. Each
 * setter picks a column and a one-digit text and leaves the rest to setCurrentProjectColumn, which
 * checks the row, writes through the model and emits projectStatusChanged. The digits are those
 * the context menu compares when it ticks its entries, so the two must change together.
 */
#include "TLProjectTreeWidget.h"

#include "Logging.h"
#include "ProjectRowText.h"
#include "RefusedWriteNotice.h"

// The signal goes out in every case, also after a refused write or for a row that is no project,
// so receivers cannot take it as proof of a change.
void TLProjectTreeWidget::setCurrentProjectColumn(int column, const QString &value)
{
    const QModelIndex current = currentIndex();
    // The model takes a write to any column of a context row as its new
    // name, so only project rows are written.
    if (model() && ProjectRowText::type(current) == ProjectNodeType::Project) {
        // A refused value leaves the row as stored.
        if (!model()->setData(current.siblingAtColumn(column), value, Qt::EditRole))
            RefusedWriteNotice::tell(this);
    } else {
        qCDebug(lcViews) << "Not a project row; folder type and status left alone";
    }
    emit projectStatusChanged(current, current);
}

// Only "1" counts as flagged: "1" becomes "0", while "0", an empty text or anything else becomes
// "1".
void TLProjectTreeWidget::setSelectedFolderTypeToggleFlagging()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::setSelectedFolderTypeToggleFlagging()";
    const bool flagged = ProjectRowText::text(currentIndex(), ProjectColumn::Flagged) == QLatin1String("1");
    setCurrentProjectColumn(ProjectColumn::Flagged, flagged ? QStringLiteral("0") : QStringLiteral("1"));
}

// The three folder types share the Category column, so setting one replaces the other.
void TLProjectTreeWidget::setSelectedFolderTypeProject()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::setSelectedFolderTypeProject()";
    setCurrentProjectColumn(ProjectColumn::Category, QStringLiteral("0"));
}

void TLProjectTreeWidget::setSelectedFolderTypeFolder()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::setSelectedFolderTypeFolder()";
    setCurrentProjectColumn(ProjectColumn::Category, QStringLiteral("1"));
}

void TLProjectTreeWidget::setSelectedFolderTypeMeeting()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::setSelectedFolderTypeMeeting()";
    setCurrentProjectColumn(ProjectColumn::Category, QStringLiteral("2"));
}

// The colours share the Status column and leave the run status as it is.
void TLProjectTreeWidget::setSelectedFolderStatusGreen()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::setSelectedFolderStatusGreen()";
    setCurrentProjectColumn(ProjectColumn::Status, QStringLiteral("0"));
}

void TLProjectTreeWidget::setSelectedFolderStatusYellow()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::setSelectedFolderStatusYellow()";
    setCurrentProjectColumn(ProjectColumn::Status, QStringLiteral("1"));
}

void TLProjectTreeWidget::setSelectedFolderStatusRed()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::setSelectedFolderStatusRed()";
    setCurrentProjectColumn(ProjectColumn::Status, QStringLiteral("2"));
}

// Active, on hold, cancelled and completed are "0" to "3" in the RunStatus column; the colour
// stays untouched.
void TLProjectTreeWidget::setSelectedFolderStatusActive()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::setSelectedFolderStatusActive()";
    setCurrentProjectColumn(ProjectColumn::RunStatus, QStringLiteral("0"));
}

void TLProjectTreeWidget::setSelectedFolderStatusOnHold()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::setSelectedFolderStatusOnHold()";
    setCurrentProjectColumn(ProjectColumn::RunStatus, QStringLiteral("1"));
}

void TLProjectTreeWidget::setSelectedFolderStatusCancelled()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::setSelectedFolderStatusCancelled()";
    setCurrentProjectColumn(ProjectColumn::RunStatus, QStringLiteral("2"));
}

void TLProjectTreeWidget::setSelectedFolderStatusCompleted()
{
    qCDebug(lcViews) << "void TLProjectTreeWidget::setSelectedFolderStatusCompleted()";
    setCurrentProjectColumn(ProjectColumn::RunStatus, QStringLiteral("3"));
}
