/*
 * Checks how dropped text is cut into pieces and how a dropped link gets its title. Each test slot
 * runs once for every row of the data slot that shares its name. The split rows cover line ends,
 * marks and blanks; the title rows build on them, as the title is the first piece of the text or
 * else the link itself.
 */
#include "DroppedLinks.h"
#include "TestMain.h"

#include <QMimeData>

class TestDroppedLinks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("one line") << "https://example.org/a" << QStringList { "https://example.org/a" };
        // Without a mark the two lines come through unchanged, the base that the next three rows
        // vary by one or two characters after the line feed.
        QTest::newRow("two lines") << "First\nSecond" << QStringList { "First", "Second" };
        QTest::newRow("a mark after the line feed goes too") << "First\n-Second" << QStringList { "First", "Second" };
        QTest::newRow("only one mark goes") << "First\n--Second" << QStringList { "First", "-Second" };
        QTest::newRow("a letter after the line feed stays") << "First\nxSecond" << QStringList { "First", "xSecond" };
        // Empty lines at the start, in the middle and at the end leave no empty piece: six line
        // feeds and two words still give two pieces.
        QTest::newRow("empty lines are dropped") << "\nFirst\n\n\nSecond\n" << QStringList { "First", "Second" };
        QTest::newRow("CR LF line ends") << "First\r\nSecond\r\n" << QStringList { "First", "Second" };
        QTest::newRow("a mark after CR LF goes too") << "First\r\n-Second" << QStringList { "First", "Second" };
        QTest::newRow("CR line ends") << "First\rSecond" << QStringList { "First", "Second" };
        QTest::newRow("Unicode line and paragraph separators")
            << QString::fromUtf8("First\u2028Second\u2029Third") << QStringList { "First", "Second", "Third" };
        QTest::newRow("blanks around a line are trimmed") << "  First \t\n Second  " << QStringList { "First", "Second" };
        QTest::newRow("lines of blanks only are dropped") << "First\r\n \t \r\nSecond" << QStringList { "First", "Second" };
        QTest::newRow("nothing but line feeds") << "\n\n" << QStringList();
        QTest::newRow("empty") << "" << QStringList();
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(DroppedLinks::split(text), pieces);
    }

    void title_data()
    {
        QTest::addColumn<QString>("text"); // a null text: the drag carries none
        QTest::addColumn<QString>("title");
        QTest::newRow("no text") << QString() << "https://example.org/a?b=1";
        QTest::newRow("the first line of the text") << "A page\nabout b" << "A page";
        QTest::newRow("the first line of CR LF text") << "A page\r\nabout b\r\n" << "A page";
        // Both lines are blank after trimming, so no piece is left and the title falls back to the
        // link, just as with no text at all.
        QTest::newRow("text of blanks and line ends") << " \r\n \r\n" << "https://example.org/a?b=1";
        QTest::newRow("text without a piece") << "\n" << "https://example.org/a?b=1";
        QTest::newRow("empty text") << "" << "https://example.org/a?b=1";
    }
    void title()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        const QUrl url(QStringLiteral("https://example.org/a?b=1"));
        QMimeData data;
        // Other URLs besides: their text is no title.
        data.setUrls({ QUrl(QStringLiteral("https://example.org/other")), url });
        // A null text sets nothing. QMimeData::text() then falls back to the URL list, in which
        // the other link comes first, so a title taken from it would not be this link.
        if (!text.isNull())
            data.setText(text);
        QCOMPARE(DroppedLinks::title(url, &data), title);
        QCOMPARE(DroppedLinks::links(url), QStringList { url.toString() });
    }
};

TESSALY_TEST_MAIN(TestDroppedLinks)
#include "tst_droppedlinks.moc"
