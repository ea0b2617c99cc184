/*
 * Draws badges into images with badgePixmap and judges them by size, font and pixel colour. Most
 * tests make a new label, set its style or colours, and then read the ARGB32 copy of the pixmap,
 * so the setters must run before the drawing call. The expected fill comes from gradientAt, and
 * the number is recognised by its light or dark pixels rather than by reading its digits. The
 * tests share constants and helpers but no label.
 */
#include "BWTagLabel.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QFontMetrics>

namespace {
const QColor top(255, 71, 83);
const QColor middle(222, 8, 20);
const QColor bottom(190, 0, 0);

// The three-stop fill at pixel row y of a badge of the given height.
QColor gradientAt(int y, int height)
{
    // The centre of the pixel row is sampled. Row 3 of 12 gives t = 3.5 / 12 = 0.29, which lies
    // 0.115 of the way from middle to bottom, so the expected colour is about (218, 7, 18).
    const qreal t = (y + 0.5) / height;
    const auto mix = [](const QColor &a, const QColor &b, qreal f) {
        return QColor(qRound(a.red() + (b.red() - a.red()) * f), qRound(a.green() + (b.green() - a.green()) * f),
                      qRound(a.blue() + (b.blue() - a.blue()) * f));
    };
    // Both branches give the middle colour at t = 0.2, so the ramp has no jump where the first
    // fifth ends.
    return t < 0.2 ? mix(top, middle, t / 0.2) : mix(middle, bottom, (t - 0.2) / 0.8);
}

// qGray ignores alpha, so opacity is tested as well. The high limits leave out the half-covered
// pixels at the edges of the digits.
int whitePixels(const QImage &image)
{
    return WidgetTestSupport::countPixels(image, image.rect(),
                                          [](QRgb c) { return qGray(c) > 230 && qAlpha(c) > 230; });
}
}

class TestBWTagLabel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stylesGiveSizesAndFonts_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QRect>("badge");
        QTest::addColumn<QSize>("pixmap");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("weight");
        // The pixmap reaches from x 0 to the badge's right edge. Style 1 starts its badge at x 4,
        // so 4 + 30 gives a pixmap 34 wide. Style 7 is expected to look like style 1.
        QTest::newRow("0") << 0 << QRect(0, 0, 30, 12) << QSize(30, 12) << 7 << int(QFont::Black);
        QTest::newRow("1") << 1 << QRect(4, 0, 30, 14) << QSize(34, 14) << 8 << int(QFont::Black);
        QTest::newRow("2") << 2 << QRect(0, 0, 28, 14) << QSize(28, 14) << 8 << int(QFont::Bold);
        QTest::newRow("7") << 7 << QRect(4, 0, 30, 14) << QSize(34, 14) << 8 << int(QFont::Black);
    }
    void stylesGiveSizesAndFonts()
    {
        QFETCH(int, style);
        QFETCH(QRect, badge);
        QFETCH(QSize, pixmap);
        QFETCH(int, pointSize);
        QFETCH(int, weight);
        BWTagLabel label(nullptr);
        label.setTagStyle(style);
        QCOMPARE(label.badgeRect(), badge);
        QCOMPARE(label.badgePixmap(12, 0).size(), pixmap);
        // A number too wide widens the badge, not its height.
        QCOMPARE(label.badgePixmap(1234567, 0).height(), pixmap.height());
        QVERIFY(label.badgePixmap(1234567, 0).width() > pixmap.width());
        QCOMPARE(label.badgeFont().family(), QStringLiteral("Arial"));
        QCOMPARE(label.badgeFont().pointSize(), pointSize);
        QCOMPARE(int(label.badgeFont().weight()), weight);
    }

    // Every digit shows: the white of the number stays clear of the body's
    // ends, and the badge is as wide as it was up to four digits.
    void numbersShowWhole_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("widened");
        // Three styles times six numbers give 18 rows. The style is part of each tag, which keeps
        // the row names distinct.
        for (int style : { 0, 1, 2 }) {
            const QByteArray tag = "style " + QByteArray::number(style) + ", ";
            QTest::newRow(tag + "7") << style << 7 << false;
            QTest::newRow(tag + "9999") << style << 9999 << false;
            QTest::newRow(tag + "100002") << style << 100002 << true;
            QTest::newRow(tag + "300000") << style << 300000 << true;
            QTest::newRow(tag + "1234567") << style << 1234567 << true;
            QTest::newRow(tag + "-99999") << style << -99999 << true;
        }
    }
    void numbersShowWhole()
    {
        QFETCH(int, style);
        QFETCH(int, number);
        QFETCH(bool, widened);
        BWTagLabel label(nullptr);
        label.setTagStyle(style);
        const QColor grey(156, 169, 199);
        // One colour for all three stops makes the fill flat. Its grey level is about 169, below
        // the limit of 200 used further down, so only the number's pixels are counted as white.
        label.setColors(grey, grey, grey);
        const QImage image = label.badgePixmap(number, 0).toImage().convertToFormat(QImage::Format_ARGB32);
        TestEnvironment::saveArtifact(image, QStringLiteral("taglabel-style%1-%2").arg(style).arg(number));
        // The body starts where the style's starts and takes the rest.
        const QRect base = label.badgeRect();
        const QRect body(base.left(), base.top(), image.width() - base.left(), base.height());
        QCOMPARE(image.height(), base.bottom() + 1);
        QCOMPARE(body.width() > base.width(), widened);
        const int advance = QFontMetrics(label.badgeFont()).horizontalAdvance(QString::number(number));
        QVERIFY(body.width() >= advance + 4);
        // The two bounds start at opposite ends and move towards the white pixels. If none is
        // found they stay crossed, which passes the clearance check but fails the span check: for
        // a body from 0 to 29 the span is 0 - 29 + 1 = -28.
        int first = body.right();
        int last = body.left();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = body.left(); x <= body.right(); ++x) {
                if (qGray(image.pixel(x, y)) > 200 && qAlpha(image.pixel(x, y)) > 200) {
                    first = qMin(first, x);
                    last = qMax(last, x);
                }
            }
        }
        // The two outermost columns at either end must hold no white, otherwise a digit is
        // touching or crossing the end of the body.
        QVERIFY2(first > body.left() + 1 && last < body.right() - 1,
                 qPrintable(QStringLiteral("white %1-%2 in %3-%4").arg(first).arg(last).arg(body.left()).arg(body.right())));
        // The inked span may be a little narrower than the advance, which includes the space
        // around the glyphs. Losing a whole digit of a short number would take it below four
        // fifths.
        QVERIFY(last - first + 1 >= advance * 4 / 5);
    }

    void defaultBadgeIsAGradient()
    {
        BWTagLabel label(nullptr);
        const QImage image = label.badgePixmap(7, 0).toImage().convertToFormat(QImage::Format_ARGB32);
        TestEnvironment::saveArtifact(image, QStringLiteral("taglabel-style0"));
        // The rows give t of about 0.29, 0.54 and 0.79, spread along the ramp from middle to
        // bottom.
        for (int y : { 3, 6, 9 })
            QCOMPARE_PIXEL(image, 3, y, gradientAt(y, 12), 3);
        // Rounded corners stay transparent.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QVERIFY(whitePixels(image) > 3);
    }

    void solidStyleUsesTheMiddleColour()
    {
        BWTagLabel label(nullptr);
        label.setTagStyle(2);
        const QImage image = label.badgePixmap(42, 0).toImage().convertToFormat(QImage::Format_ARGB32);
        TestEnvironment::saveArtifact(image, QStringLiteral("taglabel-style2"));
        // Two heights with the same colour rule out a gradient: at row 11 of 14 the three-stop
        // fill would have a red of about 197 instead of 222.
        QCOMPARE_PIXEL(image, 3, 7, middle, 1);
        QCOMPARE_PIXEL(image, 24, 11, middle, 1);
        QVERIFY(whitePixels(image) > 3);
    }

    void markerDots_data()
    {
        QTest::addColumn<int>("marker");
        QTest::addColumn<QColor>("dot");
        QTest::newRow("none") << 0 << QColor(0, 0, 0, 0);
        QTest::newRow("negative") << -1 << QColor(0, 0, 0, 0);
        QTest::newRow("yellow") << 1 << QColor(230, 200, 0);
        QTest::newRow("red") << 2 << QColor(198, 45, 55);
        QTest::newRow("red for more") << 5 << QColor(198, 45, 55);
    }
    void markerDots()
    {
        QFETCH(int, marker);
        QFETCH(QColor, dot);
        // The project tree's badge: style 1, one colour, the status light as marker.
        BWTagLabel label(nullptr);
        label.setTagStyle(1);
        const QColor grey(156, 169, 199);
        label.setColors(grey, grey, grey);
        const QImage image = label.badgePixmap(3, marker).toImage().convertToFormat(QImage::Format_ARGB32);
        TestEnvironment::saveArtifact(image, QStringLiteral("taglabel-marker-%1").arg(marker));
        // Column 1 lies in the strip of four pixels left of the body, where the dot shows. Columns
        // 8 and 30 lie in the body, which must keep its own colour whatever the marker is.
        QCOMPARE_PIXEL(image, 1, 7, dot, 2);
        QCOMPARE_PIXEL(image, 8, 7, grey, 1);
        QCOMPARE_PIXEL(image, 30, 3, grey, 1);
    }

    void dotIsCutByThePixmapEdgeInStyleZero()
    {
        BWTagLabel label(nullptr);
        // Style 0 starts its badge at x 0 and leaves no strip for a dot. The same number is drawn
        // with and without a marker, so a difference between the images comes from the marker
        // alone.
        const QImage plain = label.badgePixmap(1, 0).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage marked = label.badgePixmap(1, 1).toImage().convertToFormat(QImage::Format_ARGB32);
        // Only the corner beside the rounded badge shows the yellow dot.
        const QColor corner = marked.pixelColor(0, 10);
        QVERIFY2(corner.green() > 100 && corner.alpha() > 100, qPrintable(corner.name(QColor::HexArgb)));
        QVERIFY(plain.pixelColor(0, 10).green() < 40);
        // Half-way up, the badge itself reaches column 0 and hides the dot, so both images agree
        // there.
        QCOMPARE_PIXEL(marked, 0, 6, plain.pixelColor(0, 6), 2);
    }

    void anyNumberIsDrawn()
    {
        BWTagLabel label(nullptr);
        label.setTagStyle(2);
        // The solid fill has a grey level of about 83, above the limit of 40, so the dark pixels
        // counted below can only come from the black number.
        label.setTextColor(Qt::black);
        for (int n : { 0, -3 }) {
            const QImage image = label.badgePixmap(n, 0).toImage().convertToFormat(QImage::Format_ARGB32);
            const int dark = WidgetTestSupport::countPixels(
                image, image.rect(), [](QRgb c) { return qGray(c) < 40 && qAlpha(c) > 200; });
            QVERIFY2(dark > 3, qPrintable(QString::number(n)));
        }
    }
};

TESSALY_TEST_MAIN(TestBWTagLabel)
#include "tst_bwtaglabel.moc"
