/*
 * Paints one row with the delegate into an image and examines places in it. A test gets the image
 * from paintRow, describes what it expects with probes, and passes both to check, which returns an
 * empty text or what it found instead. Nothing is kept between calls, so one image can serve many
 * probes.
 */
#include "ItemRowPainting.h"

#include "TLActionDetailsViewDelegate.h"
#include "TestEnvironment.h"
#include "WidgetTestSupport.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace ItemRowPainting {

// A const object is local to its .cpp by default; the extern declaration in the header makes this
// one visible to other files.
const QColor kBackground(128, 128, 128);

QImage paintRow(const TLActionDetailsViewDelegate &delegate, const QModelIndex &index, const QRect &rect,
                QStyle::State state, const QString &artifact)
{
    // right() is the last column inside the rect, so 21 and 11 leave margins of 20 and 10 pixels:
    // a right edge of 599 gives a width of 620.
    QImage image(rect.right() + 21, rect.bottom() + 11, QImage::Format_ARGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = state;
    delegate.paint(&painter, option, index);
    painter.end();
    TestEnvironment::saveArtifact(image, artifact + QStringLiteral(".png"));
    return image;
}

QColor listCard(int y)
{
    // At y 22 this is 255 - 2.5, rounded to 253.
    const int level = qRound(255 - 5 * (y - 3) / 38.0);
    return QColor(level, level, level);
}

Probe pixel(int x, int y, const QColor &colour, int tolerance)
{
    Probe probe;
    probe.area = QRect(x, y, 1, 1);
    probe.colour = colour;
    probe.tolerance = tolerance;
    return probe;
}

Probe marks(const QRect &area)
{
    Probe probe;
    probe.kind = Probe::Marks;
    probe.area = area;
    return probe;
}

Probe noMarks(const QRect &area)
{
    Probe probe = marks(area);
    probe.kind = Probe::NoMarks;
    return probe;
}

Probe belowComment(Probe probe)
{
    probe.fromCommentBottom = true;
    return probe;
}

QString check(const QImage &image, const Probe &probe, int commentBottom)
{
    // Only y moves: a probe at y 5 with a comment bottom of 100 looks at y 105.
    const QRect area = probe.fromCommentBottom ? probe.area.translated(0, commentBottom) : probe.area;
    if (probe.kind == Probe::Pixel) {
        if (ImageCompare::colourNear(image.pixelColor(area.topLeft()), probe.colour, probe.tolerance))
            return QString();
        return ImageCompare::describePixel(image, area.topLeft(), probe.colour);
    }
    // Text, icons and lines are well darker than the card and the tags.
    const int dark = WidgetTestSupport::countPixels(image, area, [](QRgb rgb) { return qGray(rgb) < 200; });
    // Marks needs at least one dark pixel, NoMarks needs none at all.
    if ((dark > 0) == (probe.kind == Probe::Marks))
        return QString();
    return QStringLiteral("%1 dark pixels in (%2, %3, %4 x %5)")
        .arg(dark)
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height());
}

} // namespace ItemRowPainting
