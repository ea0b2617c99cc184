#include "BWHelper.h"
#include "FontWeight.h"
#include "ImageCompare.h"
#include "TestMain.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

const QColor kPlainFill(164, 189, 236, 50);
const QColor kHighlightedFill(109, 149, 224, 80);
const QColor kBlue(109, 149, 224);
const QColor kDivider(109, 149, 224, 100);

using ImageCompare::colourNear;
using ImageCompare::over;

// Glyphs without antialiasing, so that every glyph pixel has the pen colour.
QFont crispFont(qreal pointSize)
{
    QFont font = FontWeight::arial(pointSize);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Paints one token without antialiasing, as the pixel checks need, and
// saves the picture.
QSize paintToken(QImage &image, const QFont &font, const QRect &rect, const QString &role,
                 const QString &text, bool highlighted, bool selected, int unit,
                 const QString &artifact)
{
    QSize size;
    {
        QPainter p(&image);
        size = BWHelper::drawToken(&p, font, rect, role, text, highlighted, selected, unit);
    }
    TestEnvironment::saveArtifact(image, artifact);
    return size;
}

// Painted pixels in the columns [x0, x1) and rows [y0, y1) that differ
// from the fill.
struct Marks
{
    int count = 0;
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    bool oneColour = true;
    QColor colour;
};

Marks marksIn(const QImage &image, int x0, int x1, int y0, int y1, const QColor &fill)
{
    Marks m;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (colourNear(c, fill) || c.alpha() == 0)
                continue;
            if (m.count == 0)
                m.colour = c;
            else if (!colourNear(c, m.colour, 1))
                m.oneColour = false;
            ++m.count;
            m.left = qMin(m.left, x);
            m.right = qMax(m.right, x);
            m.top = qMin(m.top, y);
            m.bottom = qMax(m.bottom, y);
        }
    }
    return m;
}

} // namespace

class TestBWHelperTokens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void protectionLevelName_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "Unclassified";
        QTest::newRow("1") << 1 << "Controlled Unclassified";
        QTest::newRow("2") << 2 << "Restricted";
        QTest::newRow("3") << 3 << "Confidential";
        QTest::newRow("4") << 4 << "Secret";
        QTest::newRow("5") << 5 << "Top Secret";
        QTest::newRow("6") << 6 << "Unclassified";
        QTest::newRow("99") << 99 << "Unclassified";
        QTest::newRow("-1") << -1 << "Unclassified";
    }
    void protectionLevelName()
    {
        QFETCH(int, level);
        QFETCH(QString, name);
        QCOMPARE(BWHelper::protectionLevelName(level), name);
    }

    void indexOfToken_data()
    {
        using Tokens = QList<QStringList>;
        QTest::addColumn<Tokens>("tokens");
        QTest::addColumn<QStringList>("token");
        QTest::addColumn<int>("index");
        const Tokens list = { { "u1", "", "Anna" }, { "u2", "R", "Bob" }, { "u2", "A", "Bob" },
                              { "u3", "C", "Cleo" } };
        QTest::newRow("first") << list << QStringList{ "u1", "", "x" } << 0;
        QTest::newRow("uid and role") << list << QStringList{ "u2", "A", "Bob" } << 2;
        QTest::newRow("subject not compared") << list << QStringList{ "u3", "C", "other" } << 3;
        QTest::newRow("uid with another role") << list << QStringList{ "u3", "I", "Cleo" } << -1;
        QTest::newRow("unknown uid") << list << QStringList{ "u9", "", "" } << -1;
        QTest::newRow("empty list") << Tokens() << QStringList{ "u1", "", "Anna" } << -1;
        QTest::newRow("first of two equal") << Tokens{ { "u1", "R", "a" }, { "u1", "R", "b" } }
                                            << QStringList{ "u1", "R", "c" } << 0;
    }
    void indexOfToken()
    {
        QFETCH(QList<QStringList>, tokens);
        QFETCH(QStringList, token);
        QFETCH(int, index);
        QCOMPARE(BWHelper::indexOfToken(tokens, token), index);
    }

    void tokenSizeFollowsFontMetrics_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("margins");
        QTest::newRow("no role") << "" << "Office" << 1 << 10;
        QTest::newRow("role R") << "R" << "Office" << 1 << 20;
        QTest::newRow("two-letter role is none") << "RA" << "Office" << 1 << 10;
        QTest::newRow("print unit") << "" << "Office" << 4 << 40;
        QTest::newRow("print unit with role") << "I" << "Mary Jones" << 4 << 80;
        QTest::newRow("empty text") << "" << "" << 1 << 10;
    }
    void tokenSizeFollowsFontMetrics()
    {
        QFETCH(QString, role);
        QFETCH(QString, text);
        QFETCH(int, unit);
        QFETCH(int, margins);
        const QFont font = FontWeight::arial(9);
        const QRect rect(7, 3, 400, 22);
        const int textWidth = QFontMetrics(font).boundingRect(rect, Qt::AlignLeft, text).width();
        QCOMPARE(BWHelper::tokenSize(font, rect, role, text, unit), QSize(textWidth + margins, 22));
    }

    void paintsPlainTokenAtUnitOne()
    {
        QImage image = transparentImage(200, 30);
        const QFont font = crispFont(9);
        const QRect rect(10, 4, 180, 22);
        const QSize size = paintToken(image, font, rect, QString(), QStringLiteral("Jumpy"), false,
                                      false, 1, QStringLiteral("token-plain-unit1"));
        QCOMPARE(size, BWHelper::tokenSize(font, rect, QString(), QStringLiteral("Jumpy"), 1));
        checkBox(image, rect, size.width(), 1, kPlainFill);

        const QFontMetrics fm(font);
        const int textTop = rect.top() + (rect.height() + 1 - fm.height()) / 2;
        const Marks text = marksIn(image, rect.left() + 1, rect.left() + size.width(), rect.top(),
                                   rect.bottom() + 1, kPlainFill);
        QVERIFY(text.count > 20);
        QVERIFY(text.oneColour);
        QVERIFY_COLOUR_NEAR(text.colour, Qt::black, 3);
        QVERIFY2(text.left >= rect.left() + 5 && text.left <= rect.left() + 7,
                 qPrintable(QString::number(text.left)));
        QVERIFY(text.right < rect.left() + size.width() - 5);
        QVERIFY2(text.top >= textTop && text.bottom < textTop + fm.height(),
                 qPrintable(QStringLiteral("%1-%2").arg(text.top).arg(text.bottom)));
        // The descenders of p and y are drawn, not cut off below the baseline.
        QVERIFY2(text.bottom > textTop + fm.ascent(), qPrintable(QString::number(text.bottom)));
    }

    void antialiasedScreenLook()
    {
        // As the item rows and the token line edit paint: antialiased, with
        // the screen font. Saved for a person to look at.
        QImage image = transparentImage(260, 30);
        QSize size;
        {
            QPainter p(&image);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            const QFont font = FontWeight::arial(8);
            const QRect rect(4, 5, 250, 20);
            size = BWHelper::drawToken(&p, font, rect, QStringLiteral("C"), QStringLiteral("Jane Doe"),
                                       false, false, 1);
            BWHelper::drawToken(&p, font, rect.adjusted(size.width() + 4, 0, 0, 0), QString(),
                                QStringLiteral("Garage"), true, false, 1);
        }
        QVERIFY(TestEnvironment::saveArtifact(image, QStringLiteral("token-screen-antialiased")));
        QCOMPARE_PIXEL(image, 4 + size.width() - 3, 15, kPlainFill, 3);
    }

    void paintsRoleTokenAtUnitOne_data()
    {
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("divider");
        QTest::addColumn<QColor>("role");
        QTest::addColumn<QColor>("text");
        QTest::newRow("plain") << false << false << kPlainFill << over(kDivider, kPlainFill) << kBlue
                               << QColor(Qt::black);
        QTest::newRow("highlighted") << true << false << kHighlightedFill
                                     << over(kDivider, kHighlightedFill) << kBlue << QColor(Qt::black);
        QTest::newRow("selected") << false << true << kBlue << QColor(Qt::white) << QColor(Qt::white)
                                  << QColor(Qt::white);
        QTest::newRow("selected wins") << true << true << kBlue << QColor(Qt::white)
                                       << QColor(Qt::white) << QColor(Qt::white);
    }
    void paintsRoleTokenAtUnitOne()
    {
        QFETCH(bool, highlighted);
        QFETCH(bool, selected);
        QFETCH(QColor, fill);
        QFETCH(QColor, divider);
        QFETCH(QColor, role);
        QFETCH(QColor, text);
        QImage image = transparentImage(200, 30);
        const QFont font = crispFont(9);
        const QRect rect(10, 4, 180, 22);
        const QString artifact = QStringLiteral("token-role-unit1-%1")
                                     .arg(QString::fromLatin1(QTest::currentDataTag()));
        const QSize size = paintToken(image, font, rect, QStringLiteral("R"),
                                      QStringLiteral("Office"), highlighted, selected, 1, artifact);
        QCOMPARE(size, BWHelper::tokenSize(font, rect, QStringLiteral("R"), QStringLiteral("Office"), 1));
        checkRoleToken(image, font, rect, size.width(), 1, fill, divider, role, text);
    }

    void paintsAtPrintUnit()
    {
        // Print rows pass unit 4: radius 20, and black letters even when selected.
        QImage image = transparentImage(700, 100);
        const QFont font = crispFont(30);
        const QRect rect(20, 10, 660, 80);
        const QSize size = paintToken(image, font, rect, QStringLiteral("A"),
                                      QStringLiteral("Office"), false, true, 4,
                                      QStringLiteral("token-role-unit4-selected"));
        QCOMPARE(size.height(), 80);
        checkRoleToken(image, font, rect, size.width(), 4, kBlue, QColor(Qt::white),
                       QColor(Qt::black), QColor(Qt::black));
        // An absolute radius of 20: a pixel 3 in from the corner is outside
        // the curve, one 6 in from the corner is inside.
        QCOMPARE(image.pixelColor(rect.left() + 3, rect.top() + 3).alpha(), 0);
        QCOMPARE_PIXEL(image, rect.left() + 6, rect.top() + 6, kBlue, 3);
    }

    void measuresOnTheDevicePaintedOn()
    {
        // A 300 dpi page: the token grows with the device, while tokenSize
        // keeps measuring for the screen.
        QImage image = transparentImage(900, 120);
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(11811);
        const QFont font = crispFont(8);
        const QRect rect(10, 10, 880, 100);
        const QSize size = paintToken(image, font, rect, QString(), QStringLiteral("Office"), false,
                                      false, 4, QStringLiteral("token-300dpi-unit4"));
        const int pageWidth =
            QFontMetrics(font, &image).boundingRect(rect, Qt::AlignLeft, QStringLiteral("Office")).width();
        QCOMPARE(size, QSize(pageWidth + 40, 100));
        QVERIFY(size.width() > BWHelper::tokenSize(font, rect, QString(), QStringLiteral("Office"), 4).width());
        checkBox(image, rect, size.width(), 4, kPlainFill);
    }

    void leavesPainterAsItWas()
    {
        QImage image = transparentImage(100, 30);
        QPainter p(&image);
        const QPen pen(Qt::red, 3);
        const QFont font = FontWeight::arial(12, 75);
        p.setPen(pen);
        p.setBrush(Qt::green);
        p.setFont(font);
        BWHelper::drawToken(&p, FontWeight::arial(8), QRect(0, 0, 100, 20), QStringLiteral("C"),
                            QStringLiteral("x"), false, true, 1);
        QCOMPARE(p.pen(), pen);
        QCOMPARE(p.brush().color(), QColor(Qt::green));
        QCOMPARE(p.font(), font);
    }

private:
    // The box: fill inside, nothing outside, rounded corners.
    static void checkBox(const QImage &image, const QRect &rect, int width, int unit, const QColor &fill)
    {
        const int midY = rect.top() + rect.height() / 2;
        const QColor inside = image.pixelColor(rect.left() + width - 3 * unit, midY);
        QVERIFY_COLOUR_NEAR(inside, fill, 3);
        QCOMPARE_PIXEL(image, rect.left() + width - 1, midY, fill, 3);
        QCOMPARE(image.pixelColor(rect.left() + width, midY).alpha(), 0);
        QCOMPARE(image.pixelColor(rect.left() - 1, midY).alpha(), 0);
        QCOMPARE_PIXEL(image, rect.left(), midY, fill, 3);
        QCOMPARE_PIXEL(image, rect.left() + width / 2, rect.top(), fill, 3);
        QCOMPARE_PIXEL(image, rect.left() + width / 2, rect.bottom(), fill, 3);
        QCOMPARE(image.pixelColor(rect.left(), rect.top()).alpha(), 0);
        QCOMPARE(image.pixelColor(rect.left() + width - 1, rect.bottom()).alpha(), 0);
    }

    static void checkRoleToken(const QImage &image, const QFont &font, const QRect &rect, int width,
                               int u, const QColor &fill, const QColor &divider,
                               const QColor &roleColour, const QColor &textColour)
    {
        checkBox(image, rect, width, u, fill);
        const int L = rect.left();
        const int T = rect.top();
        const int H = rect.height();
        const QFontMetrics fm(font, &image);
        const int textTop = T + (H + 1 - fm.height()) / 2;

        // Divider: one column at L + 13u from T + u to T + H - u.
        const int dx = L + 13 * u;
        for (int y = T + u; y <= T + H - u; ++y)
            QCOMPARE_PIXEL(image, dx, y, divider, 3);
        QCOMPARE_PIXEL(image, dx, T + u - 1, fill, 3);
        QCOMPARE_PIXEL(image, dx - 1, T + H / 2, fill, 3);
        QCOMPARE_PIXEL(image, dx + 1, T + H / 2, fill, 3);

        // Role letter: centred in the 8u column that starts at L + 3u.
        const Marks role = marksIn(image, L, dx, T, T + H, fill);
        QVERIFY(role.count > 5);
        QVERIFY(role.oneColour);
        QVERIFY_COLOUR_NEAR(role.colour, roleColour, 3);
        QVERIFY(role.left >= L + 3 * u && role.right < L + 11 * u);
        const double centre = (role.left + role.right + 1) / 2.0;
        QVERIFY2(qAbs(centre - (L + 7 * u)) <= 1 + u / 2.0, qPrintable(QString::number(centre)));
        QVERIFY(role.top >= textTop && role.bottom < textTop + fm.height());

        // Text: from L + 15u, black or white as the state says.
        const Marks text = marksIn(image, dx + 1, L + width, T, T + H, fill);
        QVERIFY(text.count > 10);
        QVERIFY(text.oneColour);
        QVERIFY_COLOUR_NEAR(text.colour, textColour, 3);
        QVERIFY2(text.left >= L + 15 * u && text.left <= L + 15 * u + 2 * u,
                 qPrintable(QString::number(text.left)));
        QVERIFY(text.right < L + width - 5 * u);
        QVERIFY(text.top >= textTop && text.bottom < textTop + fm.height());
    }
};

TESSALY_TEST_MAIN(TestBWHelperTokens)
#include "tst_bwhelpertokens.moc"
