/*
 * Checks how single values are converted for the two sync targets, with static functions only, so
 * the tests share no state. The decoder and the XML filter are driven by tables: Qt Test runs each
 * of these slots once per row of the _data slot of the same name. The encoder is checked with
 * fixed values instead.
 */
#include "FL1SyncController.h"
#include "SyncDocumentWriter.h"
#include "TestMain.h"

// How single values travel: base64 of UTF-8 for the cloud service, and
// only characters XML can carry in the partner app's document.
class TestSyncValues : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodeSyncValue()
    {
        QCOMPARE(FL1SyncController::encodeSyncValue(QStringLiteral("Grüße")), QStringLiteral("R3LDvMOfZQ=="));
        QCOMPARE(FL1SyncController::encodeSyncValue(QString()), QString());
        // 200 bytes give 268 base64 characters, enough to show the line wrapping that some
        // encoders apply, for example at 76.
        const QString long_(200, QLatin1Char('x'));
        QVERIFY(!FL1SyncController::encodeSyncValue(long_).contains(QLatin1Char('\n')));
    }

    void decodeSyncValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("plain") << "R3LDvMOfZQ==" << "Grüße";
        QTest::newRow("line breaks and strays") << "R3LD\nvMO*fZQ" << "Grüße";
        // The length 5 keeps the bytes behind the zero; without it the array would end at "ab" and
        // the row would prove nothing.
        QTest::newRow("zero byte") << QString::fromLatin1(QByteArray("ab\0cd", 5).toBase64()) << "ab";
        QTest::newRow("nothing of the alphabet") << "#%!" << "";
        QTest::newRow("empty") << "" << "";
    }
    void decodeSyncValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, decoded);
        QCOMPARE(FL1SyncController::decodeSyncValue(value), decoded);
    }

    void xmlSafe_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << QStringLiteral("a\tb\nc\rd <&> \U0001F600") << QStringLiteral("a\tb\nc\rd <&> \U0001F600");
        // The literals are split because a hex escape runs on over hex digits: \x01a would be one
        // character.
        QTest::newRow("controls") << QStringLiteral("\x01" "a\x1F" "b\x7F") << QStringLiteral("ab\x7F");
        QTest::newRow("not characters") << QString(QChar(0xFFFE)) + QChar(0xFFFF) + QStringLiteral("x") << "x";
        // Halves of a surrogate pair go, while U+1F600 above, a whole pair in UTF-16, stays.
        QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00) << "x";
        QTest::newRow("nul") << QString(QChar(0)) << "";
    }
    void xmlSafe()
    {
        QFETCH(QString, text);
        QFETCH(QString, safe);
        QCOMPARE(SyncDocumentWriter::xmlSafe(text), safe);
    }
};

TESSALY_TEST_MAIN(TestSyncValues)
#include "tst_syncvalues.moc"
