#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

// A pop-over window that an action-bar button opens below or above itself
// and closes again. The button knows only this interface; what the
// pop-over shows is up to the subclass.
//
// The pop-over lies over the button that opened it (its pointer reaches up
// to the button). Where transparent pixels of a window still take clicks
// (X11), that would swallow the next click on the button, so the button's
// rectangle is cut out of the window's shape while it is open.
class BWPopOver : public QWidget
{
    Q_OBJECT
public:
    enum Direction { Above = 1, Below = 2 };

    explicit BWPopOver(QWidget *parent = nullptr);
    ~BWPopOver() override;

    // The fixed size the opener gives the pop-over.
    virtual QSize sizeForPopOver() const = 0;

    // 1 opens above the button, 2 below it; 2 at first.
    int direction() const { return m_direction; }
    void setDirection(int direction);

    // The global rectangle of the button that opens the pop-over; a null
    // rectangle when it is opened by other means.
    QRect openerRect() const { return m_openerRect; }
    void setOpenerRect(const QRect &globalRect);

public Q_SLOTS:
    // Take the place of QWidget's show() and hide() for every caller that
    // holds a pop-over pointer, so subclasses can publish before showing
    // and give the activation back after hiding.
    virtual void show();
    virtual void hide();

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateShape();

    int m_direction = Below;
    QRect m_openerRect;
};
