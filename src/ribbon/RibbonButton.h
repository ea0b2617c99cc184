#pragma once

#include <QToolButton>

namespace Ribbon {

// A button of the ribbon, painted in the theme of its bar. Text under the
// icon makes a large button (the height of a group's content); every other
// style makes a small one. A button with a menu in menu-button mode opens
// the menu from its arrow part and runs its command from the rest.
class RibbonButton : public QToolButton
{
    Q_OBJECT
public:
    // Where the button sits: text colours differ on the tab row and in menus.
    enum class Surface { Page, Frame, Menu };

    explicit RibbonButton(QWidget *parent = nullptr);

    bool isLarge() const;
    void setSurface(Surface surface);
    // An arrow without a menu: a collapsed group opens its own pop-up.
    void setArrowShown(bool shown);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Under the mouse as far as the button knows: a menu or pop-up that
    // took the mouse ends it (the button sees no leave then).
    bool isHovered() const { return m_hovered; }
    // A pop-up this button opened has closed.
    void endHover();
    // The part that opens the menu of a split button (empty otherwise).
    QRect menuPartRect() const;
    // Where the label's text is painted (empty for an icon-only button).
    QRect labelRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool hasMenu() const;
    bool isSplit() const;
    bool showsArrow() const;
    QString shownText() const;
    QStringList largeLines() const;
    // The top of a large button's icon area: a collapsed group's button is
    // taller than the content and centres it.
    int largeTop() const;
    void paintLarge(QPainter &p);
    void paintSmall(QPainter &p);
    QColor textColour(bool highlighted) const;
    // A command run from a pop-up (a minimised page, a collapsed group,
    // the system menu) closes it, as a menu closes after its entry.
    void closeRibbonPopups();

    Surface m_surface = Surface::Page;
    bool m_arrowShown = false;
    bool m_overMenuPart = false;
    bool m_hovered = false;
};

} // namespace Ribbon
