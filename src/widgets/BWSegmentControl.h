#pragma once

#include "BWSegmentBarBase.h"

// A row of push segments painted as one capsule. A segment with a menu shows
// a small arrow and opens the menu beside it when pressed.
class BWSegmentControl : public BWSegmentBarBase
{
    Q_OBJECT
public:
    explicit BWSegmentControl(QWidget *parent = nullptr);
    ~BWSegmentControl() override;

    virtual void setSegmentSelected(int index, bool selected);
    QSize segmentSize(int index) const override;

    // Top-left of a segment menu: its left edge at the arrow tip, its middle
    // at the tip's height, pushed up so that it ends at the screen's bottom.
    static QPoint menuPosition(const QPoint &tip, int menuHeight, const QRect &screen);

protected:
    enum MenuHandling { OpensMenus, IgnoresMenus };
    BWSegmentControl(QWidget *parent, MenuHandling menus);

    QSize segmentSizeWithPadding(int index, int padding) const;

    void paintEvent(QPaintEvent *event) override;
    void requestSelection(int index, bool selected) override;
    void segmentPressed(int index) override;

private:
    MenuHandling m_menus;
};
