#pragma once

#include "BWSegmentBarBase.h"

class QDropEvent;

// The date strip of the item panel: one dark segment per review range with a
// large title, an upward label and a count badge. Items can be dropped on a
// segment to reschedule them.
class BWDateSegmentControl : public BWSegmentBarBase
{
    Q_OBJECT
public:
    explicit BWDateSegmentControl(QWidget *parent = nullptr);
    ~BWDateSegmentControl() override;

    QString segmentTitle(int index) const;
    void setSegmentTitle(int index, const QString &title);

    // Without notify no signal is sent; with it, asking for the state the
    // segment already has emits updateSelectedSegment.
    void setSegmentSelected(int index, bool selected, bool notify);

    int defaultSegment() const;
    void setDefaultSegment(int index);

    QSize segmentSize(int index) const override;

    // Accepts an item uid over a segment and refuses everything else.
    void checkEvent(QDropEvent *event);

Q_SIGNALS:
    void updateSelectedSegment(int index);
    void itemDroppedOnSegment(QDropEvent *event, int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void requestSelection(int index, bool selected) override;

private:
    void paintSegmentBackground(QPainter *painter, const SegmentStyleOption &option) const;

    bool m_dragActive = false;
    int m_dragSegment = -1;
    int m_defaultSegment = -1;
};
