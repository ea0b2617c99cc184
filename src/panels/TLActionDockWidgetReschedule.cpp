#include "TLActionDockWidget.h"

#include "BWSegmentControl.h"
#include "Logging.h"

#include <QHBoxLayout>

// The reschedule bar below the list and the daybreak update. For now the
// bar is an empty row and its commands only log themselves.

QWidget *TLActionDockWidget::createRescheduleBar()
{
    _rescheduleSegmentControl = new BWSegmentControl(nullptr);
    auto *row = new QHBoxLayout;
    row->addWidget(_rescheduleSegmentControl);
    auto *bar = new QWidget(nullptr);
    bar->setLayout(row);
    return bar;
}

void TLActionDockWidget::clickedReviewSegment(int segment)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::clickedReviewSegment(int)" << segment;
}

void TLActionDockWidget::clickedReviewSegmentRescheduleToHourMenu(QAction *)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::clickedReviewSegmentRescheduleToHourMenu(QAction*)";
}

void TLActionDockWidget::clickedReviewSegmentRescheduleToDateMenu(QAction *)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::clickedReviewSegmentRescheduleToDateMenu(QAction*)";
}

void TLActionDockWidget::moveDropItemToDateSegment(QDropEvent *, int segment)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::moveDropItemToDateSegment(QDropEvent*,int)" << segment;
}

void TLActionDockWidget::dayBreakUpdate()
{
    dayBreakUpdate(false);
}

void TLActionDockWidget::dayBreakUpdate(bool reloadRange)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::dayBreakUpdate(bool)" << reloadRange;
}
