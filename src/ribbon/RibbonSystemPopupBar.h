#pragma once

#include <QMenu>
#include <QPointer>

class QToolButton;

namespace Ribbon {

class RibbonButton;

// The system button's pop-up: menu entries and separators, and a bottom
// row of buttons (addPopupBarAction), right-aligned.
class RibbonSystemPopupBar : public QMenu
{
    Q_OBJECT
public:
    explicit RibbonSystemPopupBar(QWidget *parent = nullptr);

    QAction *addPopupBarAction(QAction *action, Qt::ToolButtonStyle style = Qt::ToolButtonTextBesideIcon);
    QList<QAction *> popupBarActions() const;
    QToolButton *popupBarButton(const QAction *action) const;

    QSize sizeHint() const override;

protected:
    void actionEvent(QActionEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect bottomRow() const;
    void placeButtons();

    QList<QPointer<RibbonButton>> m_buttons;
};

} // namespace Ribbon
