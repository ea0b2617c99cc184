#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;

namespace Ribbon {

class RibbonButton;
class RibbonPage;
class RibbonPageArea;
class RibbonPopup;
class RibbonQuickAccessBar;
class RibbonStyle;
class RibbonSystemButton;
class RibbonSystemPopupBar;
class RibbonTabBar;
struct RibbonTheme;

// The ribbon: a quick access bar, a row of tabs with the system button at
// its left and the bar's own commands and menus at its right, and under it
// the page of the selected tab. A minimised ribbon shows only the rows
// above the page; a tab then opens its page as a pop-up.
//
// Every command placed anywhere on the ribbon keeps its shortcut whichever
// page shows and whether the ribbon is minimised (see keepShortcut).
class RibbonBar : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonBar(QWidget *parent = nullptr);
    ~RibbonBar() override;

    // The window paints its frame in the ribbon's theme.
    void setFrameThemeEnabled(bool enabled = true);
    bool isFrameThemeEnabled() const;

    // A new command shown on the bar itself, right of the tabs.
    QAction *addAction(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style, QMenu *menu = nullptr);
    // A new menu shown on the bar itself, right of the tabs.
    QMenu *addMenu(const QString &text);
    // The commands and menus (as their menu actions) on the bar itself.
    QList<QAction *> barActions() const;

    // Makes the system button once; its command's menu() is the
    // RibbonSystemPopupBar. A second call gives the same command a new
    // icon and text.
    QAction *addSystemButton(const QIcon &icon, const QString &text);
    RibbonSystemButton *getSystemButton() const;
    RibbonSystemPopupBar *systemPopupBar() const;

    RibbonQuickAccessBar *getQuickAccessBar() const;
    void showQuickAccess(bool show = true);
    bool isQuickAccessVisible() const;

    RibbonPage *addPage(const QString &text);
    QList<RibbonPage *> pages() const;
    int currentPageIndex() const;
    void setCurrentPageIndex(int index);
    RibbonTabBar *tabBar() const;

    bool isMinimized() const;
    // The page of a minimised ribbon that is open as a pop-up, or null.
    RibbonPage *poppedUpPage() const;

    // The theme of the style the window gave the bar (theme 0 without one).
    void setRibbonStyle(RibbonStyle *style);
    RibbonStyle *ribbonStyle() const;
    const RibbonTheme &theme() const;

    // Keeps the command's shortcut alive while its button is hidden (on
    // another page, in a minimised ribbon, in a closed menu).
    void keepShortcut(QAction *action);
    // Menus shown by the ribbon take the theme's colours when they open.
    void themeMenuWhenShown(QMenu *menu);

    // The bar a ribbon widget belongs to, and the theme it paints in.
    static RibbonBar *barOf(const QWidget *widget);
    static const RibbonTheme &themeOf(const QWidget *widget);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    void setMinimized(bool minimized);

Q_SIGNALS:
    // Once for every change of the minimised state.
    void minimizationChanged(bool minimized);
    void currentPageChanged(int index);
    void themeChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int quickAccessRowHeight() const;
    int tabRowTop() const;
    int pageAreaTop() const;
    void relayout();
    void updateOpening();
    void applyTheme();
    void applyMenuTheme(QMenu *menu);

    void onTabPressed(int index);
    void onTabDoubleClicked(int index);
    void onWheelStep(int step);
    void openPagePopup(int index);
    void closePagePopup();
    void takeBackPageArea();
    void onPressOutsidePagePopup(const QPoint &globalPos);

    RibbonTabBar *m_tabs;
    RibbonPageArea *m_pageArea;
    RibbonQuickAccessBar *m_quickAccess;
    QWidget *m_shortcutCarrier;
    RibbonSystemButton *m_systemButton = nullptr;
    QAction *m_systemAction = nullptr;
    RibbonSystemPopupBar *m_systemPopup = nullptr;
    RibbonPopup *m_pagePopup = nullptr;
    QList<RibbonButton *> m_menuButtons;
    QList<RibbonButton *> m_commandButtons;
    QList<RibbonPage *> m_pages;
    QList<QPointer<QMenu>> m_themedMenus;
    QPointer<RibbonStyle> m_style;
    int m_current = -1;
    int m_popupIndex = -1;
    int m_closedPopupIndex = -1;
    qint64 m_closedPopupShownFor = -1;
    bool m_minimized = false;
    bool m_quickAccessShown = false;
    bool m_frameTheme = false;
};

} // namespace Ribbon
