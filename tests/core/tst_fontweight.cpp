/*
 * Checks that FontWeight maps font weights from Qt 4's scale to the present QFont weights, alone
 * and when it builds an Arial font.
 */
#include "FontWeight.h"
#include "TestMain.h"

class TestFontWeight : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromQt4_data()
    {
        QTest::addColumn<int>("old");
        QTest::addColumn<int>("now");
        QTest::newRow("1 thin") << 1 << int(QFont::Thin);
        QTest::newRow("25 light") << 25 << int(QFont::Light);
        QTest::newRow("50 normal") << 50 << int(QFont::Normal);
        QTest::newRow("63 demibold") << 63 << int(QFont::DemiBold);
        QTest::newRow("75 bold") << 75 << int(QFont::Bold);
        QTest::newRow("87 black") << 87 << int(QFont::Black);
        // One above 99, the top of Qt 4's scale, and still black.
        QTest::newRow("100 black") << 100 << int(QFont::Black);
    }
    void fromQt4()
    {
        QFETCH(int, old);
        QFETCH(int, now);
        QCOMPARE(int(FontWeight::fromQt4(old)), now);
    }

    // The weight given to arial is on the old scale too: 75 has to come out as QFont::Bold.
    void arialFont()
    {
        const QFont f = FontWeight::arial(9, 75, true);
        QCOMPARE(f.family(), QStringLiteral("Arial"));
        QCOMPARE(f.pointSizeF(), 9.0);
        QCOMPARE(f.weight(), QFont::Bold);
        QVERIFY(f.italic());
    }
};

TESSALY_TEST_MAIN(TestFontWeight)
#include "tst_fontweight.moc"
