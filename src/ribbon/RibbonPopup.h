#pragma once

#include <QElapsedTimer>
#include <QWidget>

namespace Ribbon {

// A pop-up that shows, for a while, a widget that normally lives in the
// ribbon: the page of a minimised ribbon, or the content of a collapsed
// group. The owner takes its widget back when closed() is emitted.
class RibbonPopup : public QWidget
{
    Q_OBJECT
public:
    enum class Look { Page, Group };

    RibbonPopup(Look look, QWidget *parent);

    void setTitle(const QString &title);
    // Shows the pop-up at the global position, the content inside at its
    // own position; the pop-up stays on the screen of that position.
    void showHosting(QWidget *content, const QPoint &contentPos, const QSize &size, const QPoint &globalPos);
    QWidget *content() const;
    // Milliseconds since the pop-up was shown.
    qint64 shownFor() const;

Q_SIGNALS:
    void closed();
    // A press outside the pop-up closed it (emitted after closed()).
    void pressedOutside(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Look m_look;
    QString m_title;
    QWidget *m_content = nullptr;
    QElapsedTimer m_shown;
};

} // namespace Ribbon
