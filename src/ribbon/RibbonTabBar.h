#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

namespace Ribbon {

// The row of page tabs. It reports presses and double-clicks; the bar
// decides what they do (select, pop up, minimise or expand).
class RibbonTabBar : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonTabBar(QWidget *parent);

    void addTab(const QString &text);
    void setTabText(int index, const QString &text);
    void removeTab(int index);
    int count() const;
    QString tabText(int index) const;

    // The tab drawn as selected; -1 for none (a minimised ribbon).
    int currentIndex() const;
    void setCurrentIndex(int index);

    QRect tabRect(int index) const;
    int tabAt(const QPoint &pos) const;
    // A double-click that arrives in the next moments is not reported
    // (its first half was already handled elsewhere).
    void ignoreNextDoubleClick();
    // A pop-up had the mouse: no tab knows whether it is under it until the
    // mouse moves again.
    void endHover();

    QSize sizeHint() const override;

Q_SIGNALS:
    void tabPressed(int index);
    void tabDoubleClicked(int index);
    void wheelStep(int step);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void setHover(int index);

    QStringList m_texts;
    int m_current = -1;
    int m_hover = -1;
    QElapsedTimer m_ignoreDoubleClick;
};

} // namespace Ribbon
