#pragma once

#include <QList>
#include <QPointer>
#include <QToolBar>

namespace Ribbon {

class RibbonButton;

// The quick access bar: a tool bar of small commands above the tabs, with
// a customize button at its end whose menu shows or hides each command.
class RibbonQuickAccessBar : public QToolBar
{
    Q_OBJECT
public:
    explicit RibbonQuickAccessBar(QWidget *parent = nullptr);

    // The command of the customize button (its menu is the customize menu).
    QAction *actionCustomizeButton() const;

    // Every command added, also those the user hid.
    QList<QAction *> commands() const;
    bool isCommandShown(QAction *action) const;
    void setCommandShown(QAction *action, bool shown);

    QSize sizeHint() const override;

protected:
    void actionEvent(QActionEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Paints the tool bar's own buttons in the ribbon's theme.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillCustomizeMenu();

    QAction *m_customizeAction;
    QMenu *m_customizeMenu;
    RibbonButton *m_customizeButton;
    QList<QPointer<QAction>> m_commands;
    bool m_customizing = false;
};

} // namespace Ribbon
