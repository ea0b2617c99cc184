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
    image = image.convertToFormat(QImage::Format_ARGB32);
    TestEnvironment::saveArtifact(image, artifactName);
    return image;
}

bool WidgetTestSupport::colourNear(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

QString WidgetTestSupport::describe(const QImage &image, const QPoint &at, const QColor &expected)
{
    const QColor c = image.pixelColor(at);
    return QStringLiteral("pixel (%1, %2) is rgba(%3, %4, %5, %6), expected rgba(%7, %8, %9, %10)")
        .arg(at.x())
        .arg(at.y())
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha())
        .arg(expected.red())
        .arg(expected.green())
        .arg(expected.blue())
        .arg(expected.alpha());
}

int WidgetTestSupport::countPixels(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    int n = 0;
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
