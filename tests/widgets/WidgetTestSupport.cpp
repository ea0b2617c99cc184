/*
 * Gives widget tests their input and output: draws a widget into a picture and stores it, counts
 * pixels by a predicate, and delivers mouse events synchronously.
 */
#include "WidgetTestSupport.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

QImage WidgetTestSupport::renderTransparent(QWidget *widget, const QString &artifactName)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Straight alpha, so the raw colour values aren't scaled by opacity.
    image = image.convertToFormat(QImage::Format_ARGB32);
    TestEnvironment::saveArtifact(image, artifactName);
    return image;
}

int WidgetTestSupport::countPixels(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    // An area wholly outside the picture becomes empty, with bottom above top, so the loops don't
    // run and the count is 0.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

void WidgetTestSupport::sendMouse(QWidget *widget, int type, const QPoint &pos, Qt::MouseButton button,
                                  Qt::MouseButtons buttons)
{
    QMouseEvent event(QEvent::Type(type), QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
