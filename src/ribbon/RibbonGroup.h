#pragma once

#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QAction;
class QMenu;

namespace Ribbon {

class RibbonButton;
class RibbonGroupContent;
class RibbonPopup;

// A titled group of buttons on a page: large buttons take the whole
// height, small ones stack three to a column, separators part them. When
// its page is too narrow the group collapses into one button that opens
// the group as a pop-up.
class RibbonGroup : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonGroup(const QString &title, QWidget *parent = nullptr);
    ~RibbonGroup() override;

    QString title() const;
    void setTitle(const QString &title);

    // Shows the command as a button of the group: text under the icon for
    // Qt::ToolButtonTextUnderIcon (large), beside it otherwise (small).
    // The menu, when given, opens from the button's arrow in menu-button
    // mode and from the whole button in instant mode.
    QAction *addAction(QAction *action, Qt::ToolButtonStyle style, QMenu *menu = nullptr,
                       QToolButton::ToolButtonPopupMode mode = QToolButton::MenuButtonPopup);
    QAction *addSeparator();

    // Commands and separators in order; a separator is a separator action.
    QList<QAction *> items() const;
    Qt::ToolButtonStyle buttonStyle(const QAction *action) const;
    QToolButton *button(const QAction *action) const;

    bool isCollapsed() const;
    void setCollapsed(bool collapsed);
    // Widths with all buttons shown and as one collapsed button.
    int expandedWidth() const;
    int collapsedWidth() const;
    // Opens a collapsed group (nothing when expanded).
    void showPopup();
    bool isPopupVisible() const;

    void relayout();
    QSize sizeHint() const override;

Q_SIGNALS:
    void widthChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Item
    {
        QPointer<QAction> action;
        Qt::ToolButtonStyle style;
        RibbonButton *button; // null for a separator
    };

    // Lays the buttons out (when apply) and returns the content width.
    int layoutContent(bool apply, QList<int> *separators = nullptr) const;
    void placeChildren();
    void takeBackContent();
    void updateCollapsedButton();

    QString m_title;
    QList<Item> m_items;
    RibbonGroupContent *m_content;
    RibbonButton *m_collapsedButton;
    RibbonPopup *m_popup = nullptr;
    bool m_collapsed = false;
    int m_contentWidth = 0;
};

} // namespace Ribbon
