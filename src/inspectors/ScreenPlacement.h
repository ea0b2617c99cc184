#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;

// Frameless tool windows are dragged by the top of their face, so that much
// of them must stay on a screen, also after a screen went away.
namespace ScreenPlacement {

// Where a window with this geometry is placed so that its top edge lies on
// one of the screens: unchanged when it does, else moved into the screen
// nearest to it.
QPoint positionOnScreens(const QRect &window, const QList<QRect> &screens);
// Moves the window there among the screens of its desktop.
void keepOnScreen(QWidget *window);

}
