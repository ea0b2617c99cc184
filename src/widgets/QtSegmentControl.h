#pragma once

#include "BWSegmentControl.h"

// The plainer twin of BWSegmentControl: narrower segments, no menus shown,
// and a repeated selection is reported instead of ignored.
class QtSegmentControl : public BWSegmentControl
{
    Q_OBJECT
public:
    explicit QtSegmentControl(QWidget *parent = nullptr);
    ~QtSegmentControl() override;

    void setSegmentSelected(int index, bool selected) override;
    QSize segmentSize(int index) const override;

Q_SIGNALS:
    void updateSelectedSegment(int index);
};
