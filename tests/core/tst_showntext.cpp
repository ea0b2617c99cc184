/*
 * Checks how ShownText shortens long text for display: line cuts the end, middle keeps both ends
 * around an ellipsis, and box limits lines and characters together. Lengths are counted in UTF-16
 * units, and a cut must not separate the two halves of a surrogate pair. The last test covers very
 * long text, the limit for editing in place and the wording of sizes.
 */
#include "ShownText.h"
#include "TestMain.h"

namespace {

// "a" repeated, with a character outside the basic plane (two UTF-16
// units) starting at unit `pairAt`.
QString withPair(qsizetype length, qsizetype pairAt)
{
    // Two units are replaced by two, so the length stays as asked. The pair needs room: pairAt may
    // be at most length - 2.
    QString text(length, QLatin1Char('a'));
    const QString pair = QString::fromUcs4(U"\U0001F600");
    text.replace(pairAt, 2, pair);
    return text;
}

} // namespace

class TestShownText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void line_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short stays") << QStringLiteral("Garden") << 10 << QStringLiteral("Garden");
        QTest::newRow("exactly the limit") << QStringLiteral("abcde") << 5 << QStringLiteral("abcde");
        QTest::newRow("cut") << QStringLiteral("abcdefgh") << 5 << QStringLiteral("abcde");
        // The pair would be split by a cut after five units: it goes whole.
        QTest::newRow("pair at the cut") << withPair(8, 4) << 5 << QStringLiteral("aaaa");
        // Here the pair fills units 3 and 4, ends exactly at the limit of five and is kept.
        QTest::newRow("pair before the cut") << withPair(8, 3) << 5 << withPair(5, 3);
    }
    void line()
    {
        QFETCH(QString, text);
        QFETCH(int, maxChars);
        QFETCH(QString, shown);
        QCOMPARE(ShownText::line(text, maxChars), shown);
    }

    void middleKeepsBothEnds()
    {
        QCOMPARE(ShownText::middle(QStringLiteral("abcdef"), 10), QStringLiteral("abcdef"));
        const QString url = QStringLiteral("https://example.org/") + QString(5000, QLatin1Char('x'))
            + QStringLiteral("/file.pdf");
        const QString shown = ShownText::middle(url, 40);
        QVERIFY(shown.startsWith(QStringLiteral("https://example.org/")));
        QVERIFY(shown.endsWith(QStringLiteral("/file.pdf")));
        QVERIFY(shown.contains(QChar(0x2026)));
        // The limit of 40 may be exceeded by one unit, the ellipsis.
        QVERIFY(shown.size() <= 41);
        // Neither end splits a pair.
        const QString pairs = QString::fromUcs4(U"\U0001F600").repeated(100);
        // Each character is two units wide, so a cut after an odd number of units would split one.
        // The checks look at both outer ends and at both neighbours of the ellipsis.
        const QString cut = ShownText::middle(pairs, 43);
        QVERIFY(!cut.front().isLowSurrogate() && !cut.back().isHighSurrogate());
        QVERIFY(!cut.at(cut.indexOf(QChar(0x2026)) - 1).isHighSurrogate());
        QVERIFY(!cut.at(cut.indexOf(QChar(0x2026)) + 1).isLowSurrogate());
    }

    void box_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("lineChars");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("cut");
        QTest::newRow("fits") << QStringLiteral("one\ntwo") << 3 << 10 << QStringLiteral("one\ntwo") << false;
        // The line break after the last line shown is dropped as well.
        QTest::newRow("up to the last line shown") << QStringLiteral("1\n2\n3\n4\n5") << 3 << 10
                                                   << QStringLiteral("1\n2\n3") << true;
        // The characters are limited for the box as a whole, 3 * 10 = 30, and not line by line.
        QTest::newRow("characters of all lines") << QString(100, QLatin1Char('x')) << 3 << 10
                                                 << QString(30, QLatin1Char('x')) << true;
        QTest::newRow("a break past the characters") << QString(40, QLatin1Char('x')) + QStringLiteral("\ny") << 3
                                                     << 10 << QString(30, QLatin1Char('x')) << true;
        // Using up all the lines is not a cut; the flag needs something left out.
        QTest::newRow("exactly full") << QStringLiteral("1\n2\n3") << 3 << 10 << QStringLiteral("1\n2\n3") << false;
    }
    void box()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(int, lineChars);
        QFETCH(QString, shown);
        QFETCH(bool, cut);
        // The opposite of the expected value, so a box that never sets the flag is noticed.
        bool wasCut = !cut;
        QCOMPARE(ShownText::box(text, lines, lineChars, &wasCut), shown);
        QCOMPARE(wasCut, cut);
    }

    void megabytesAreShownByTheirBeginning()
    {
        // 1 << 20 is 1,048,576 characters, the number lengthText must show with its separators.
        const QString huge(1 << 20, QLatin1Char('m'));
        QCOMPARE(ShownText::line(huge).size(), ShownText::kLineChars);
        QVERIFY(!ShownText::editsInPlace(huge));
        // The limit itself still counts as short enough to edit in place.
        QVERIFY(ShownText::editsInPlace(QString(ShownText::kInlineEditChars, QLatin1Char('m'))));
        QCOMPARE(ShownText::lengthText(huge), QStringLiteral("1,048,576 characters"));
        // Sizes use decimal units with one digit after the point: 100,000,000 / 1,000,000 = 100.0.
        // Small sizes stay in whole bytes.
        QCOMPARE(ShownText::sizeText(100000000), QStringLiteral("100.0 MB"));
        QCOMPARE(ShownText::sizeText(1234567890), QStringLiteral("1.2 GB"));
        QCOMPARE(ShownText::sizeText(512), QStringLiteral("512 bytes"));
    }
};

TESSALY_TEST_MAIN(TestShownText)
#include "tst_showntext.moc"
