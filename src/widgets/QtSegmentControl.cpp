/*
 * Adjusts the base class by a constructor flag, a padding of 20 and its own selection rule.
 */
#include "QtSegmentControl.h"

QtSegmentControl::QtSegmentControl(QWidget *parent)
    : BWSegmentControl(parent, IgnoresMenus)
{
}

QtSegmentControl::~QtSegmentControl() = default;

void QtSegmentControl::setSegmentSelected(int index, bool selected)
{
    // Deselecting an unselected segment is a repeat too.
    if (isValidIndex(index) && isSegmentSelected(index) == selected) {
        Q_EMIT updateSelectedSegment(index);
        return;
    }
    applySelection(index, selected, true);
}

QSize QtSegmentControl::segmentSize(int index) const
{
    return segmentSizeWithPadding(index, 20);
}
