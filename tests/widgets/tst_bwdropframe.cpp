/*
 * Renders a BWDropFrame and checks its size hint, caption font, panel, icon and shadowed caption.
 * The painting tests use a transparent image, so alpha can tell the translucent panel from opaque
 * text, and they take the caption's place from captionRect(). One frame has an icon and a short
 * caption, another a caption long enough to wrap.
 */
#include "BWDropFrame.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

namespace {
const QColor panel(20, 20, 20, 200);

// The alpha limit leaves out the panel, whose alpha is 200, so only solid text pixels count.
bool isWhite(QRgb c)
{
    return qGray(c) > 220 && qAlpha(c) > 240;
}

bool isBlack(QRgb c)
{
    return qGray(c) < 12 && qAlpha(c) > 240;
}
}

class TestBWDropFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void asksForAMinimumSize()
    {
        BWDropFrame frame(QStringLiteral("Inbox"), QIcon(), nullptr);
        frame.resize(50, 10);
        // The hint holds even though the frame was resized to less than that.
        QCOMPARE(frame.minimumSizeHint(), QSize(180, 21));
        QCOMPARE(frame.caption(), QStringLiteral("Inbox"));
        QCOMPARE(frame.captionFont().family(), QStringLiteral("Arial"));
        QCOMPARE(frame.captionFont().pointSize(), 9);
        QCOMPARE(frame.captionFont().weight(), QFont::Light);
        QVERIFY(!frame.acceptDrops());
    }

    void paintsPanelIconAndShadowedCaption()
    {
        BWDropFrame frame(QStringLiteral("Inbox"), QIcon(QStringLiteral(":/icons/QuickEntryInboxIconGray22.png")), nullptr);
        frame.resize(240, 40);
        const QImage image = WidgetTestSupport::renderTransparent(&frame, QStringLiteral("dropframe"));

        QCOMPARE_PIXEL(image, 3, 20, panel, 2);
        QCOMPARE_PIXEL(image, 230, 3, panel, 2);
        // The faint outline over the panel along the left and top edges.
        QCOMPARE_PIXEL(image, 0, 20, QColor(20, 20, 20, 211), 3);
        QCOMPARE_PIXEL(image, 100, 0, QColor(20, 20, 20, 211), 3);

        // The 22-pixel icon at (10, h / 2 - 13): the tray's solid base.
        const QImage icon(QStringLiteral(":/icons/QuickEntryInboxIconGray22.png"));
        QCOMPARE(icon.size(), QSize(22, 22));
        // With a height of 40 the icon's top is 40 / 2 - 13 = 7, so its pixel (10, 16) appears at
        // (20, 23).
        QCOMPARE_PIXEL(image, 10 + 10, 7 + 16, icon.pixelColor(10, 16), 2);

        // A white caption right of x = 40 with a black copy one pixel lower.
        const QRect caption = frame.captionRect(frame.size());
        QVERIFY(caption.left() >= 40);
        QVERIFY(WidgetTestSupport::countPixels(image, caption, isWhite) > 10);
        QVERIFY(WidgetTestSupport::countPixels(image, caption.adjusted(0, 0, 0, 1), isBlack) > 3);
        QCOMPARE(WidgetTestSupport::countPixels(image, QRect(0, 0, 40, 40), isWhite), 0);
        int shadowed = 0;
        // Looks for white pixels with a dark one directly below, the lower edge of a glyph on its
        // shadow. The loop stops one row short of the bottom because it reads row y + 1.
        for (int y = caption.top(); y < caption.bottom(); ++y)
            for (int x = caption.left(); x <= caption.right(); ++x)
                shadowed += isWhite(image.pixel(x, y)) && !isWhite(image.pixel(x, y + 1))
                    && qGray(image.pixel(x, y + 1)) < 60;
        QVERIFY(shadowed > 3);
    }

    void longCaptionWrapsAsACentredBlock()
    {
        const QString text = QStringLiteral("Review Tomorrow and the rest of the week");
        BWDropFrame frame(text, QIcon(), nullptr);
        frame.resize(180, 70);
        const QImage image = WidgetTestSupport::renderTransparent(&frame, QStringLiteral("dropframe-wrapped"));
        const QRect caption = frame.captionRect(frame.size());
        const QFontMetrics fm(frame.captionFont());
        QVERIFY(caption.height() >= 2 * fm.height());
        QVERIFY(caption.right() <= 179);
        // The block is centred by its whole height: 28 pixels of text in 70 would start at 21. One
        // pixel of slack allows for rounding.
        QVERIFY(qAbs(caption.top() - (70 - caption.height()) / 2) <= 1);
        QVERIFY(WidgetTestSupport::countPixels(image, caption, isWhite) > 10);
        // No icon: the left of the panel is plain.
        QCOMPARE_PIXEL(image, 20, 35, panel, 2);
    }
};

TESSALY_TEST_MAIN(TestBWDropFrame)
#include "tst_bwdropframe.moc"
