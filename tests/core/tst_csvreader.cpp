#include "CsvReader.h"
#include "TestMain.h"

namespace {

// Records as "field|field", one list entry per record.
QStringList readAll(CsvReader *reader)
{
    QStringList records;
    QStringList fields;
    while (reader->readRecord(&fields))
        records << fields.join(QLatin1Char('|'));
    return records;
}

} // namespace

class TestCsvReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesUtf8ElseWindows1252_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString accents = QStringLiteral("Caf\u00e9 \u20ac \u201cQuoted\u201d Zo\u00eb");
        QTest::newRow("UTF-8") << accents.toUtf8() << accents;
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xef\xbb\xbf") + accents.toUtf8() << accents;
        QTest::newRow("Windows-1252") << QByteArray("Caf\xe9 \x80 \x93Quoted\x94 Zo\xeb") << accents;
        QTest::newRow("plain ASCII") << QByteArray("Task ID,Type") << QStringLiteral("Task ID,Type");
        // One bad byte among valid UTF-8 sequences: the whole file is 1252.
        QTest::newRow("mixed bytes read as 1252")
            << QByteArray("\xc3\xa9 \xe9") << QStringLiteral("\u00c3\u00a9 \u00e9");
    }
    void decodesUtf8ElseWindows1252()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(CsvReader::decode(bytes), text);
        QVERIFY(!CsvReader::looksBinary(bytes));
    }

    void zeroBytesAreBinary()
    {
        QVERIFY(CsvReader::looksBinary(QByteArray("PK\x03\x04\x00\x00", 6)));
        QVERIFY(CsvReader::looksBinary(QStringLiteral("Task").toUtf8() + QByteArray(1, '\0')));
    }

    void readsRecords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("plain") << "a,b,c\n" << QStringList{ "a|b|c" };
        QTest::newRow("quoted comma, doubled quotes and a line feed")
            << "1,\"x, \"\"y\"\" and \"\"z\"\"\nnext line\",3\n4,5,6\n"
            << QStringList{ "1|x, \"y\" and \"z\"\nnext line|3", "4|5|6" };
        QTest::newRow("empty quoted field is empty") << "\"\",b,\"\"\n" << QStringList{ "|b|" };
        QTest::newRow("empty field between commas") << "a,,c" << QStringList{ "a||c" };
        QTest::newRow("trailing comma") << "a,\n" << QStringList{ "a|" };
        QTest::newRow("CRLF ends records") << "a,b\r\nc,d\r\n" << QStringList{ "a|b", "c|d" };
        QTest::newRow("CRLF inside quotes is a line feed") << "\"x\r\ny\",z\r\n" << QStringList{ "x\ny|z" };
        QTest::newRow("lone CR ends a record") << "a\rb" << QStringList{ "a", "b" };
        QTest::newRow("form feed ends a record") << "a,b\fc,d\f" << QStringList{ "a|b", "c|d" };
        QTest::newRow("form feed inside quotes stays") << "\"x\fy\",z\n" << QStringList{ "x\fy|z" };
        QTest::newRow("form feed before a line feed") << "a\f\nb\n" << QStringList{ "a", "", "b" };
        QTest::newRow("last line without line break") << "a,b\nc,d" << QStringList{ "a|b", "c|d" };
        QTest::newRow("blank lines are records of one empty field")
            << "a\n\n\nb\n" << QStringList{ "a", "", "", "b" };
        QTest::newRow("stray quote inside an unquoted field stays")
            << "ab\"c,d\n" << QStringList{ "ab\"c|d" };
        QTest::newRow("text after a closing quote stays") << "\"ab\"c,d\n" << QStringList{ "abc|d" };
        QTest::newRow("spaces belong to the field") << " a , b \n" << QStringList{ " a | b " };
        QTest::newRow("empty text") << "" << QStringList{};
    }
    void readsRecords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, records);
        CsvReader reader(text);
        QCOMPARE(readAll(&reader), records);
        QVERIFY(!reader.hasError());
        QVERIFY(reader.atEnd());
        QCOMPARE(reader.recordCount(), records.size());
    }

    void countsLinesOfMultiLineRecords()
    {
        CsvReader reader(QStringLiteral("h\n\"one\ntwo\nthree\"\nlast\n"));
        QStringList fields;
        QVERIFY(reader.readRecord(&fields));
        QVERIFY(reader.readRecord(&fields));
        QCOMPARE(reader.recordLine(), 2);
        QVERIFY(reader.readRecord(&fields));
        QCOMPARE(fields, QStringList{ "last" });
        QCOMPARE(reader.recordLine(), 5);
        QCOMPARE(reader.recordCount(), 3);
    }

    void formFeedStartsNoLine()
    {
        CsvReader reader(QStringLiteral("a\fb\nc\n"));
        QStringList fields;
        QVERIFY(reader.readRecord(&fields));
        QVERIFY(reader.readRecord(&fields));
        QCOMPARE(fields, QStringList{ "b" });
        QCOMPARE(reader.recordLine(), 1);
        QVERIFY(reader.readRecord(&fields));
        QCOMPARE(reader.recordLine(), 2);
    }

    void unclosedQuoteIsAnError()
    {
        CsvReader reader(QStringLiteral("a,b\nc,\"open,\nmore\n"));
        QStringList fields;
        QVERIFY(reader.readRecord(&fields));
        QVERIFY(!reader.readRecord(&fields));
        QVERIFY(fields.isEmpty());
        QVERIFY(reader.hasError());
        QVERIFY2(reader.errorString().contains(QLatin1String("line 2")), qPrintable(reader.errorString()));
        QCOMPARE(reader.recordCount(), 1);
        // Nothing more comes after an error.
        QVERIFY(!reader.readRecord(&fields));
    }
};

TESSALY_TEST_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
