#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QTest>

// Pixel and image checks that hold on every processor. Qt premultiplies and
// unpremultiplies alpha through different code paths per instruction set
// (SSE2, AVX2, AVX-512), which round differently, so a picture that went
// through a conversion is never compared exactly: each channel may be off by
// a few units. Colour channels are weighed by their alpha before they are
// compared, as a painter stores them: a half transparent pixel holds half as
// many steps of colour, and one stored step moves its unpremultiplied value
// by two.
namespace ImageCompare {

constexpr int kDefaultTolerance = 3;

// True when alpha and each alpha-weighted colour channel lie within the
// tolerance.
bool colourNear(const QColor &actual, const QColor &expected, int tolerance = kDefaultTolerance);
bool rgbNear(QRgb actual, QRgb expected, int tolerance = kDefaultTolerance);

// "rgba(r, g, b, a)" and "pixel (x, y) is rgba(...), expected rgba(...)".
QString describe(const QColor &colour);
QString describePixel(const QImage &image, const QPoint &at, const QColor &expected);

// Colour of top laid over bottom (source over, unpremultiplied in and out).
QColor over(const QColor &top, const QColor &bottom);

struct Result
{
    bool matches = false;
    int differing = 0;          // pixels beyond the tolerance
    QPoint first { -1, -1 };    // the first of them, row by row
    QString message;            // why they do not match; empty when they do
};

// Compares two pictures of the same size pixel by pixel, whatever their
// formats. They match when at most allowedPixels pixels lie beyond the
// tolerance.
Result compare(const QImage &actual, const QImage &expected, int tolerance = kDefaultTolerance,
               int allowedPixels = 0);

} // namespace ImageCompare

// The pixel at (x, y) has the expected colour within the tolerance.
#define QCOMPARE_PIXEL(image, x, y, expected, tolerance)                                            \
    QVERIFY2(ImageCompare::colourNear((image).pixelColor((x), (y)), (expected), (tolerance)),      \
             qPrintable(ImageCompare::describePixel((image), QPoint((x), (y)), (expected))))

// Two colours agree within the tolerance.
#define QVERIFY_COLOUR_NEAR(actual, expected, tolerance)                                            \
    QVERIFY2(ImageCompare::colourNear((actual), (expected), (tolerance)),                          \
             qPrintable(ImageCompare::describe(actual) + QStringLiteral(", expected ")             \
                        + ImageCompare::describe(expected)))

// Two pictures agree pixel by pixel within the default tolerance, or within
// a tolerance and a count of pixels allowed to differ.
#define QVERIFY_IMAGE_NEAR(actual, expected) QVERIFY_IMAGE_NEAR_WITHIN(actual, expected, ImageCompare::kDefaultTolerance, 0)
#define QVERIFY_IMAGE_NEAR_WITHIN(actual, expected, tolerance, allowedPixels)                        \
    do {                                                                                            \
        const ImageCompare::Result imageCompare_ =                                                  \
            ImageCompare::compare((actual), (expected), (tolerance), (allowedPixels));              \
        QVERIFY2(imageCompare_.matches, qPrintable(imageCompare_.message));                         \
    } while (false)
