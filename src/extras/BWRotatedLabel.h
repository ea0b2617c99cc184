#pragma once

#include <QLabel>
#include <QPointF>
#include <QPointer>

// The tab of the quick drop window: its text painted turned by the angle
// (90 reads top to bottom, 270 bottom to top) and centred on an anchor
// point. A click brings up the main window, minimised or not.
class BWRotatedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit BWRotatedLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~BWRotatedLabel() override;

    // 90 and 270 have their own anchor points; any other angle keeps the
    // anchor it had.
    void setAngle(int angle);
    int angle() const { return m_angle; }
    QPointF anchor() const { return m_anchor; }

    void setMainWindow(QWidget *window);
    QWidget *mainWindow() const { return m_mainWindow; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_angle = 90;
    QPointF m_anchor { 12, 60 };
    QPointer<QWidget> m_mainWindow;
};
