#pragma once

#include <QToolButton>

namespace Ribbon {

// The button at the left of the tab row that opens the system pop-up bar.
// Text only makes it a "File" tab in the tab row; any other tool button
// style makes it a round button beside the quick access bar and the tabs.
// A press anywhere on it opens the menu, in either look.
class RibbonSystemButton : public QToolButton
{
    Q_OBJECT
public:
    explicit RibbonSystemButton(QWidget *parent = nullptr);

    bool isRound() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void paintRound(QPainter &p);
    void paintTab(QPainter &p);
    bool isOpen() const;
    // The gradient's ends, lighter under the mouse, darker while open.
    void stateColours(QColor *top, QColor *bottom) const;

    // Under the mouse as far as the button knows (its menu takes the mouse
    // without a leave).
    bool m_hovered = false;
};

} // namespace Ribbon
