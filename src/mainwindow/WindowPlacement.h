#pragma once

#include <QList>
#include <QRect>

// Where the main window goes on a screen; pure functions of the sizes.
namespace WindowPlacement {

// Without saved geometry: centred horizontally, half the screen but at
// least 1100 x 650, 60 pixels above the vertical centre and its top at
// least 30. The screen's origin is not added.
QRect defaultGeometry(const QSize &screen);

// On a first run: the screen less 120 pixels left and right and 100 at the
// top and bottom.
QRect firstRunGeometry(const QRect &screen);

// A window of which no screen shows a piece large enough to take hold of
// goes back onto the first screen, centred and no larger than it; any other
// window stays where it is.
QRect keptOnScreen(const QRect &frame, const QList<QRect> &screens);

}
