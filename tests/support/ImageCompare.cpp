/*
 * Compares colours and pictures within a tolerance and words the differences for test messages.
 * rgbNear() holds the one rule of nearness: colourNear() hands it 8-bit values, and compare()
 * applies it pixel by pixel once both pictures are in the same format. over() works out an
 * expected blend in floating point, without a painter.
 */
#include "ImageCompare.h"

#include <QtMath>

namespace {

QString rgba(QRgb c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

} // namespace

bool ImageCompare::rgbNear(QRgb actual, QRgb expected, int tolerance)
{
    const int a = qAlpha(actual);
    const int b = qAlpha(expected);
    if (qAbs(a - b) > tolerance)
        return false;
    // At alpha 128 on both sides, reds of 200 and 204 differ by 4 * 128 / 255, about 2.0, and pass
    // a tolerance of 3; opaque ones differ by 4 and fail. Two fully transparent pixels match
    // whatever their colours.
    const auto near = [&](int x, int y) { return qAbs(x * a - y * b) / 255.0 <= tolerance; };
    return near(qRed(actual), qRed(expected)) && near(qGreen(actual), qGreen(expected))
        && near(qBlue(actual), qBlue(expected));
}

bool ImageCompare::colourNear(const QColor &actual, const QColor &expected, int tolerance)
{
    return rgbNear(actual.rgba(), expected.rgba(), tolerance);
}

QString ImageCompare::describe(const QColor &colour)
{
    return rgba(colour.rgba());
}

QString ImageCompare::describePixel(const QImage &image, const QPoint &at, const QColor &expected)
{
    if (!image.valid(at))
        return QStringLiteral("pixel (%1, %2) lies outside the %3 x %4 picture")
            .arg(at.x())
            .arg(at.y())
            .arg(image.width())
            .arg(image.height());
    return QStringLiteral("pixel (%1, %2) is %3, expected %4")
        .arg(at.x())
        .arg(at.y())
        .arg(describe(image.pixelColor(at)), describe(expected));
}

QColor ImageCompare::over(const QColor &top, const QColor &bottom)
{
    const double ta = top.alphaF();
    // The bottom counts only for what the top lets through. Red at alpha 0.2 over opaque blue
    // gives ta 0.2, ba 0.8 and a 1, hence (51, 0, 204, 255).
    const double ba = bottom.alphaF() * (1 - ta);
    const double a = ta + ba;
    // With both colours fully transparent, mix() would divide by zero.
    if (a <= 0)
        return QColor(0, 0, 0, 0);
    const auto mix = [&](double t, double b) { return qRound((t * ta + b * ba) / a * 255); };
    return QColor(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()), mix(top.blueF(), bottom.blueF()),
                  qRound(a * 255));
}

ImageCompare::Result ImageCompare::compare(const QImage &actual, const QImage &expected, int tolerance,
                                           int allowedPixels)
{
    Result result;
    // On this and the size check matches stays false while differing stays 0, so only the message
    // tells why.
    if (actual.isNull() || expected.isNull()) {
        result.message = actual.isNull() ? QStringLiteral("the picture is null")
                                         : QStringLiteral("the expected picture is null");
        return result;
    }
    if (actual.size() != expected.size()) {
        result.message = QStringLiteral("the picture is %1 x %2, expected %3 x %4")
                             .arg(actual.width())
                             .arg(actual.height())
                             .arg(expected.width())
                             .arg(expected.height());
        return result;
    }
    // This format is not premultiplied and has 32 bits a pixel, which both rgbNear() and the cast
    // of the scan lines to QRgb rely on.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowE = reinterpret_cast<const QRgb *>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (rgbNear(rowA[x], rowE[x], tolerance))
                continue;
            // The old count is tested, so only the first mismatch sets the position.
            if (result.differing++ == 0)
                result.first = QPoint(x, y);
        }
    }
    // differing and first are filled in even when the allowance makes the pictures match.
    result.matches = result.differing <= allowedPixels;
    if (!result.matches) {
        const QPoint &p = result.first;
        result.message = QStringLiteral("%1 of %2 pixels differ by more than %3 per channel (%4 allowed); "
                                        "the first at (%5, %6) is %7, expected %8")
                             .arg(result.differing)
                             .arg(a.width() * a.height())
                             .arg(tolerance)
                             .arg(allowedPixels)
                             .arg(p.x())
                             .arg(p.y())
                             .arg(rgba(a.pixel(p)), rgba(e.pixel(p)));
    }
    return result;
}
