#pragma once

#include "ImageCompare.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

namespace WidgetTestSupport {
// Renders a widget on a transparent picture (no window background), so that
// translucent fills keep their own alpha; saved as a test artifact.
QImage renderTransparent(QWidget *widget, const QString &artifactName);

// The shared pixel comparison (ImageCompare), under the names widget
// tests have used.
inline bool colourNear(const QColor &actual, const QColor &expected, int tolerance = 3)
{
    return ImageCompare::colourNear(actual, expected, tolerance);
}
inline QString describe(const QImage &image, const QPoint &at, const QColor &expected)
{
    return ImageCompare::describePixel(image, at, expected);
}

// How many pixels of the area (cut to the picture) pass the test.
int countPixels(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test);

// Sends one mouse event straight to the widget (a move with no button
// held needs this: QTest moves the real cursor instead).
void sendMouse(QWidget *widget, int type, const QPoint &pos, Qt::MouseButton button = Qt::NoButton,
               Qt::MouseButtons buttons = Qt::NoButton);
}
