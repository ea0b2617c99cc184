/*
 * Checks ImageCompare, which compares colours and pictures with a tolerance and blends one colour
 * over another. Data tables give inputs with their expected verdicts, counts and messages, and the
 * check macros are tried both where they pass and where they must fail. Much of it concerns
 * translucent pixels, where premultiplied storage rounds colours, so that a plain difference per
 * channel would be too strict.
 */
#include "ImageCompare.h"
#include "TestMain.h"

namespace {

// Filled as plain ARGB32 first and converted afterwards: fill takes the raw pixel value, so
// filling a premultiplied picture directly would give another colour.
QImage filled(const QSize &size, QRgb colour, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image.convertToFormat(format);
}

// Works on its own copy of the picture, so the base that several rows share stays unchanged.
QImage withPixel(QImage image, const QPoint &at, QRgb colour)
{
    image.setPixel(at, colour);
    return image;
}

} // namespace

class TestImageCompare : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void colourNear_data()
    {
        QTest::addColumn<QColor>("actual");
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<bool>("near");
        QTest::newRow("same") << QColor(10, 20, 30) << QColor(10, 20, 30) << 0 << true;
        // The channels differ by 3, 3 and 0, so the limit itself still counts as near; the next
        // row differs by 4.
        QTest::newRow("opaque, at the tolerance") << QColor(13, 17, 30) << QColor(10, 20, 30) << 3 << true;
        QTest::newRow("opaque, one beyond") << QColor(14, 20, 30) << QColor(10, 20, 30) << 3 << false;
        QTest::newRow("blue beyond") << QColor(10, 20, 34) << QColor(10, 20, 30) << 3 << false;
        QTest::newRow("alpha beyond") << QColor(10, 20, 30, 200) << QColor(10, 20, 30, 204) << 3 << false;
        // Rounding apart on another processor, as a converted icon shows it.
        QTest::newRow("half transparent, one unit")
            << QColor::fromRgba(0xaa515155) << QColor::fromRgba(0xaa515156) << 1 << true;
        // At alpha 20 one stored step spans about thirteen unpremultiplied units.
        QTest::newRow("faint, within a stored step") << QColor(90, 0, 0, 20) << QColor(78, 0, 0, 20) << 1 << true;
        // Premultiplied at alpha 20, red 90 is stored as 7 and red 60 as 5, two steps apart. In
        // the row before, 78 is stored as 6, just one step away.
        QTest::newRow("faint, two stored steps") << QColor(90, 0, 0, 20) << QColor(60, 0, 0, 20) << 1 << false;
        QTest::newRow("faint, red against blue") << QColor(255, 0, 0, 20) << QColor(0, 0, 255, 20) << 3 << false;
        // With alpha 0 nothing of the colour is visible, so even red and green match at tolerance
        // 0.
        QTest::newRow("transparent, any colour") << QColor(255, 0, 0, 0) << QColor(0, 255, 0, 0) << 0 << true;
        QTest::newRow("half transparent, far") << QColor(200, 40, 40, 128) << QColor(40, 40, 200, 128) << 8 << false;
    }
    void colourNear()
    {
        QFETCH(QColor, actual);
        QFETCH(QColor, expected);
        QFETCH(int, tolerance);
        QFETCH(bool, near);
        QCOMPARE(ImageCompare::colourNear(actual, expected, tolerance), near);
        // Swapping the two colours must not change the verdict.
        QCOMPARE(ImageCompare::colourNear(expected, actual, tolerance), near);
    }

    void everyColourSurvivesPremultiplying()
    {
        // Every alpha across, every colour level down: the round trip through
        // premultiplied pixels changes the stored values, but within a unit.
        QImage image(256, 256, QImage::Format_ARGB32);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                image.setPixel(x, y, qRgba(y, 255 - y, (y * 7) % 256, x));
        const QImage back =
            image.convertToFormat(QImage::Format_ARGB32_Premultiplied).convertToFormat(QImage::Format_ARGB32);
        // Proves that the round trip did change stored values; without a change the comparison
        // below would show nothing.
        QVERIFY(back != image);
        QVERIFY_IMAGE_NEAR_WITHIN(back, image, 1, 0);
    }

    void compare_data()
    {
        QTest::addColumn<QImage>("actual");
        QTest::addColumn<QImage>("expected");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<int>("allowed");
        QTest::addColumn<int>("differing");
        QTest::addColumn<QPoint>("first");
        QTest::addColumn<QString>("message");
        // 22 x 22 gives the 484 pixels named in the message below.
        const QSize size(22, 22);
        const QImage base = filled(size, 0xaa515156);
        QTest::newRow("same") << base << base << 0 << 0 << 0 << QPoint(-1, -1) << "";
        QTest::newRow("premultiplied against plain")
            << filled(size, 0xaa515156, QImage::Format_ARGB32_Premultiplied) << base << 3 << 0 << 0 << QPoint(-1, -1)
            << "";
        QTest::newRow("within the tolerance")
            << withPixel(base, QPoint(4, 5), 0xab535358) << base << 3 << 0 << 0 << QPoint(-1, -1) << "";
        // The first difference is found row by row: (9, 2) comes before (3, 7) although its x is
        // larger. The expected colour 0xaa515156 reads as 81, 81, 86 with alpha 170.
        QTest::newRow("two pixels off")
            << withPixel(withPixel(base, QPoint(9, 2), 0xff000000), QPoint(3, 7), 0xaaff5156) << base << 3 << 0 << 2
            << QPoint(9, 2)
            << "2 of 484 pixels differ by more than 3 per channel (0 allowed); the first at (9, 2) is "
               "rgba(0, 0, 0, 255), expected rgba(81, 81, 86, 170)";
        // The same picture passes when two pixels are allowed, but the count and the first
        // position are still reported.
        QTest::newRow("two pixels off, two allowed")
            << withPixel(withPixel(base, QPoint(9, 2), 0xff000000), QPoint(3, 7), 0xaaff5156) << base << 3 << 2 << 2
            << QPoint(9, 2) << "";
        // Pictures of different size, like null ones, are refused before any pixel is compared, so
        // the count stays 0 and the position (-1, -1).
        QTest::newRow("other size") << filled(QSize(22, 20), 0xaa515156) << base << 3 << 0 << 0 << QPoint(-1, -1)
                                    << "the picture is 22 x 20, expected 22 x 22";
        QTest::newRow("null") << QImage() << base << 3 << 0 << 0 << QPoint(-1, -1) << "the picture is null";
        QTest::newRow("expected null") << base << QImage() << 3 << 0 << 0 << QPoint(-1, -1)
                                       << "the expected picture is null";
    }
    void compare()
    {
        QFETCH(QImage, actual);
        QFETCH(QImage, expected);
        QFETCH(int, tolerance);
        QFETCH(int, allowed);
        QFETCH(int, differing);
        QFETCH(QPoint, first);
        QFETCH(QString, message);
        const ImageCompare::Result result = ImageCompare::compare(actual, expected, tolerance, allowed);
        QCOMPARE(result.message, message);
        // An empty message and a match have to go together.
        QCOMPARE(result.matches, message.isEmpty());
        QCOMPARE(result.differing, differing);
        QCOMPARE(result.first, first);
    }

    void macrosFailWithTheirMessage()
    {
        const QImage base = filled(QSize(8, 8), 0xff808080);
        const QImage off = withPixel(base, QPoint(2, 3), 0xff8080a0);
        QVERIFY_IMAGE_NEAR(base, base);
        // Expects the next check to fail and goes on afterwards. Should that check pass, QTest
        // counts it as a failure, which proves that the macro notices the difference: blue is 160
        // instead of 128, far beyond 3.
        QEXPECT_FAIL("", "one pixel far off", Continue);
        QVERIFY_IMAGE_NEAR(off, base);
        QVERIFY_IMAGE_NEAR_WITHIN(off, base, 3, 1);
        QEXPECT_FAIL("", "the pixel is blue-ish", Continue);
        QCOMPARE_PIXEL(off, 2, 3, QColor(128, 128, 128), 3);
        // Columns of an 8 pixel wide picture run from 0 to 7, so x = 8 is the first one outside.
        QCOMPARE(ImageCompare::describePixel(off, QPoint(8, 3), Qt::black),
                 QStringLiteral("pixel (8, 3) lies outside the 8 x 8 picture"));
        QEXPECT_FAIL("", "far apart", Continue);
        QVERIFY_COLOUR_NEAR(QColor(Qt::red), QColor(Qt::blue), 3);
    }

    void over_data()
    {
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("bottom");
        QTest::addColumn<QColor>("result");
        QTest::newRow("opaque top") << QColor(10, 20, 30) << QColor(200, 200, 200, 100) << QColor(10, 20, 30);
        QTest::newRow("clear top") << QColor(10, 20, 30, 0) << QColor(200, 100, 50) << QColor(200, 100, 50);
        QTest::newRow("half white on black") << QColor(255, 255, 255, 128) << QColor(Qt::black)
                                             << QColor(128, 128, 128);
        // The alpha is 128 + 128 * 127 / 255, about 192. Red keeps 128 of these 192 parts, which
        // gives 170, and blue the remaining 64, which gives 85.
        QTest::newRow("translucent on translucent")
            << QColor(255, 0, 0, 128) << QColor(0, 0, 255, 128) << QColor(170, 0, 85, 192);
        // Without any alpha there is nothing to divide by, and the result is plain transparent
        // black.
        QTest::newRow("both clear") << QColor(10, 20, 30, 0) << QColor(40, 50, 60, 0) << QColor(0, 0, 0, 0);
    }
    void over()
    {
        QFETCH(QColor, top);
        QFETCH(QColor, bottom);
        QFETCH(QColor, result);
        QCOMPARE(ImageCompare::over(top, bottom), result);
    }
};

TESSALY_TEST_MAIN(TestImageCompare)
#include "tst_imagecompare.moc"
