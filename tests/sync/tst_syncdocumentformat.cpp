/*
 * Pins down the text of the sync documents: layout, escaping, treatment of NULL and empty values,
 * and the encoding that separates version 1.0 for the partner app from 1.1 for the cloud service.
 * Each test writes a few rows, lets an engine of the wanted policy produce a document, and
 * compares it either byte for byte with a text built here or through the parser of SyncFixture.
 * The default projects are deleted before every test, so that the document holds only what the
 * test has written.
 */
#include "BWDBHelper.h"
#include "Clock.h"
#include "FL1SyncController.h"
#include "SyncFixture.h"
#include "SyncTables.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QTimeZone>

using namespace SyncFixture;

namespace {

// Holds the characters with a special role in an XML attribute, the line breaks and tab a parser
// would otherwise turn into spaces, and single quotes, which need no escape between double quotes.
const QString kAwkward = QStringLiteral("Tom & \"Jerry\" <b>\n\r\t'x'");

// Gives one self-closing line for each table, indented by the given number of spaces and in the
// order the document uses. The callers cut lines off the front and put tables with records in
// their place.
QString emptyTables(int indent)
{
    QString out;
    const QString pad(indent, QLatin1Char(' '));
    for (const QString &t : SyncTables::names())
        out += pad + QLatin1Char('<') + t + QStringLiteral("/>\n");
    return out;
}

} // namespace

// Runs once for each backend, so the same text is demanded of all of them.
class TestSyncDocumentFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        // Leaves tlprojects empty; its default rows would otherwise appear in the exact text.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("delete from tlprojects")));
        Clock::pin(QDateTime(QDate(2024, 3, 5), QTime(9, 30), QTimeZone("Europe/Berlin")));
    }
    void cleanup() { Clock::unpin(); }

    // Declaration, document type, indentation, self-closing elements,
    // column order, the NULL rule and escapes, byte for byte.
    void exactText_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<QString>("expected");
        const QString tables = emptyTables(2);
        // section() from field 3 drops the first three lines, which are written out by hand
        // because tlitems has a record. This relies on SyncTables::names() starting with
        // tlcontexts, tlprojects and tlitems.
        const QString deletes = QStringLiteral("  <tlcontexts/>\n  <tlprojects/>\n  <tlitems>\n"
                                               "   <RECORD uid=\"x&amp;1\"/>\n  </tlitems>\n")
            + emptyTables(2).section(QLatin1Char('\n'), 3);
        // Here only the first line, tlcontexts, is replaced. %1 takes the attributes, the one part
        // of this section that differs between the versions.
        const QString inserts = QStringLiteral(" <INSERT_UPDATE>\n  <tlcontexts>\n   <RECORD %1/>\n  </tlcontexts>\n")
            + emptyTables(2).section(QLatin1Char('\n'), 1) + QStringLiteral(" </INSERT_UPDATE>\n");
        // The attributes follow the column order of the table. The attachment a2 appears only in
        // the list at the end, while tlattachments stays empty above.
        QTest::newRow("1.0")
            << int(Partner)
            << QString(QStringLiteral("<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\"1.0\">\n")
                       + inserts.arg(QStringLiteral(
                           "id=\"1\" uid=\"c1\" super_uid=\"\" "
                           "subject=\"Tom &amp; &quot;Jerry&quot; &lt;b&gt;&#10;&#13;&#9;'x'\" type=\"\" "
                           "deleted_flag=\"\""))
                       + QStringLiteral(" <DELETE>\n") + deletes + QStringLiteral(" </DELETE>\n")
                       + QStringLiteral(" <ATTACHMENT_LIST>\n  <ATTACHMENT_UID_LIST>\n   <RECORD uid=\"a2\"/>\n"
                                        "  </ATTACHMENT_UID_LIST>\n </ATTACHMENT_LIST>\n</SYNC>\n"));
        // Version 1.1 adds the XML declaration and writes row values in base64, so id 1 becomes
        // MQ== and uid c1 becomes YzE=. Empty values stay empty, and the uid in DELETE stays plain
        // text with its & escaped. The attachment list is missing because it was not asked for.
        QTest::newRow("1.1")
            << int(Cloud)
            << QString(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE SYNC>\n"
                                      "<SYNC Sender=\"ME\" Version=\"1.1\">\n")
                       + inserts.arg(QStringLiteral("id=\"MQ==\" uid=\"YzE=\" super_uid=\"\" "
                                                    "subject=\"VG9tICYgIkplcnJ5IiA8Yj4KDQkneCc=\" type=\"\" "
                                                    "deleted_flag=\"\""))
                       + QStringLiteral(" <DELETE>\n") + deletes + QStringLiteral(" </DELETE>\n</SYNC>\n"));
    }
    void exactText()
    {
        QFETCH(int, policy);
        QFETCH(QString, expected);
        // The expected id 1 needs this to be the first row of a fresh table. type is stored as an
        // empty string while super_uid and deleted_flag are left unset, yet all three are written
        // as empty attributes.
        QVERIFY(row(QStringLiteral("tlcontexts"), { { "uid", "c1" }, { "subject", kAwkward }, { "type", "" } }));
        QVERIFY(row(QStringLiteral("tlattachments"), { { "uid", "a2" }, { "attachment", QByteArray("Ymxv") } }));
        QVERIFY(logged(QStringLiteral("DELETE"), QStringLiteral("tlitems"), QStringLiteral("x&1"), at(1, 1, 0)));
        const SyncChangeDocument doc = engine(policy)->getChangesForSyncPartner(QStringLiteral("new"));
        // Line by line first, for a readable difference.
        QCOMPARE(QString::fromUtf8(doc.text).split(QLatin1Char('\n')), expected.split(QLatin1Char('\n')));
        // Repeats the comparison on the whole text, which is the actual requirement.
        QCOMPARE(QString::fromUtf8(doc.text), expected);
        // The same rows give the same bytes.
        QCOMPARE(engine(policy)->getChangesForSyncPartner(QStringLiteral("new")).text, doc.text);
    }

    void nullRuleAndEmptyValues_data() { addPolicyData(); }
    void nullRuleAndEmptyValues()
    {
        QFETCH(int, policy);
        // Mixes the cases in one row: name and review_dt are empty strings, comment is an explicit
        // NULL, and columns such as end_dt and repeat are not mentioned at all.
        QVERIFY(row(QStringLiteral("tlitems"),
                    { { "uid", "i1" }, { "name", "" }, { "priority", 3 }, { "review_dt", "" },
                      { "start_dt", at(2, 3, 4, 5, 6) }, { "comment", QVariant(QMetaType::fromType<QString>()) },
                      { "location", "Grüße ✓" } }));
        const Parsed p = parse(engine(policy)->getChangesForSyncPartner(QString()).text, policy == Cloud);
        QVERIFY2(p.wellFormed, qPrintable(p.error));
        const QList<Record> found = p.find("INSERT_UPDATE", "tlitems", "i1");
        QCOMPARE(found.size(), 1);
        const Record r = found.first();
        // Every column that holds a value, and the seven NULL-rule columns
        // (NULL here) as empty attributes; other NULLs are left out.
        QStringList expectedColumns { "id", "uid", "name", "priority", "start_dt", "end_dt", "review_dt", "repeat",
                                      "completed_dt", "flagged", "super_uid", "location", "deleted_flag" };
        expectedColumns.sort();
        // Only the set of columns matters here, so both lists are sorted; exactText() covers the
        // order.
        QStringList columns = r.keys();
        columns.sort();
        QCOMPARE(columns, expectedColumns);
        // value() also gives an empty string for a missing attribute. These checks mean something
        // only because the column list above has shown that the attributes are there.
        QCOMPARE(r.value("name"), QString());
        QCOMPARE(r.value("review_dt"), QString());
        QCOMPARE(r.value("completed_dt"), QString());
        QCOMPARE(r.value("priority"), QStringLiteral("3"));
        // Never set above, so the 0 comes from the column's default.
        QCOMPARE(r.value("flagged"), QStringLiteral("0"));
        QCOMPARE(r.value("start_dt"), QStringLiteral("2024-02-03 04:05:06 +0000"));
        QCOMPARE(r.value("location"), QStringLiteral("Grüße ✓"));
    }

    // XML 1.0 has no way to carry most control characters; the partner
    // app's document leaves them out rather than become unreadable. The
    // cloud service's base64 carries them.
    void controlCharacters()
    {
        // The two control characters must vanish from the partner's text. The emoji must survive:
        // it lies outside the 16-bit range and takes two QChar units, so a filter that looks at
        // single units could break it.
        const QString value = QStringLiteral("a") + QChar(1) + QStringLiteral("b") + QChar(0xB) + QStringLiteral("c")
            + QStringLiteral("\U0001F600");
        QVERIFY(row(QStringLiteral("tlitems"), { { "uid", "i1" }, { "name", value } }));
        const Parsed partner = parse(engine(Partner)->getChangesForSyncPartner(QString()).text, false);
        QVERIFY2(partner.wellFormed, qPrintable(partner.error));
        // value(0) on an empty list gives an empty record, so a missing row fails the comparison
        // instead of stopping the program.
        QCOMPARE(partner.find("INSERT_UPDATE", "tlitems", "i1").value(0).value("name"),
                 QStringLiteral("abc\U0001F600"));
        const Parsed cloud = parse(engine(Cloud)->getChangesForSyncPartner(QString()).text, true);
        QVERIFY2(cloud.wellFormed, qPrintable(cloud.error));
        QCOMPARE(cloud.find("INSERT_UPDATE", "tlitems", "i1").value(0).value("name"),
                 QString::fromUtf8(value.toUtf8()));
    }

    // The flag matters only in version 1.1: without it the content is replaced by the marker
    // #file, which is not encoded. With it the stored text Ymxv is encoded like any other value,
    // giving WW14dg==. Version 1.0 writes the stored text either way.
    void singleAttachmentDocument_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("withData");
        QTest::addColumn<QString>("written");
        QTest::newRow("1.0") << int(Partner) << false << "Ymxv";
        QTest::newRow("1.0, data asked for") << int(Partner) << true << "Ymxv";
        QTest::newRow("1.1") << int(Cloud) << false << "#file";
        QTest::newRow("1.1, data asked for") << int(Cloud) << true << "WW14dg==";
    }
    void singleAttachmentDocument()
    {
        QFETCH(int, policy);
        QFETCH(bool, withData);
        QFETCH(QString, written);
        // The quote in the uid has to survive the lookup, and the second attachment with data must
        // not slip into a document meant for one.
        QVERIFY(row(QStringLiteral("tlattachments"), { { "uid", "a'2" }, { "link", "file:///x.png" },
                                                       { "attachment", QByteArray("Ymxv") } }));
        QVERIFY(row(QStringLiteral("tlattachments"), { { "uid", "a3" }, { "attachment", QByteArray("Yw==") } }));
        QVERIFY(row(QStringLiteral("tlattachments"), { { "uid", "w1" }, { "link", "http://x" } }));
        const auto e = engine(policy);

        const QByteArray text = e->getChangedAttachment(QStringLiteral("a'2"), withData);
        // Unlike the full document, this one has no XML declaration in either version. The
        // compared prefix ends before the version number, which differs.
        QVERIFY(text.startsWith("<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\""));
        // Parsed without decoding for both policies, so that the attachment can be compared
        // exactly as written; the cloud uid is therefore decoded by hand below.
        const Parsed p = parse(text, false);
        QVERIFY2(p.wellFormed, qPrintable(p.error));
        QVERIFY(p.declaration.isEmpty());
        QCOMPARE(p.sections, QStringList { "INSERT_UPDATE" });
        QCOMPARE(p.tables.value("INSERT_UPDATE"), QStringList { "tlattachments" });
        const QList<Record> records = p.records.value("INSERT_UPDATE/tlattachments");
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().value("attachment"), written);
        const QString uid = policy == Cloud ? QString::fromLatin1(QByteArray::fromBase64(records.first().value("uid").toLatin1()))
                                            : records.first().value("uid");
        QCOMPARE(uid, QStringLiteral("a'2"));

        // A web link has no content to mark.
        const Parsed link = parse(e->getChangedAttachment(QStringLiteral("w1"), withData), false);
        QVERIFY(!link.records.value("INSERT_UPDATE/tlattachments").value(0).contains("attachment"));
        // An unknown uid: the table is there and empty.
        const QByteArray none = e->getChangedAttachment(QStringLiteral("nope"), withData);
        // An unknown uid gives a complete document with an empty table, not an empty answer.
        QVERIFY(none.contains("\n  <tlattachments/>\n"));
        const Parsed empty = parse(none, false);
        QCOMPARE(empty.tables.value("INSERT_UPDATE"), QStringList { "tlattachments" });
        // The parser keeps no entry for a table without records, so the whole map is empty.
        QVERIFY(empty.records.isEmpty());
    }

    // Uids travel as they stand in both versions, so one that is not ASCII
    // comes back as the same text.
    void uidsOutsideAscii()
    {
        const QString uid = QStringLiteral("2024-03-01 10:00:00 000 +0000/Bjørns-Mac");
        QVERIFY(logged(QStringLiteral("DELETE"), QStringLiteral("tlprojects"), uid, at(3, 1, 10)));
        // The same uid serves as a deletion and as an attachment, the two places where even the
        // cloud document writes uids without base64.
        QVERIFY(row(QStringLiteral("tlattachments"), { { "uid", uid }, { "attachment", QByteArray("Yw==") } }));
        for (int policy : { Partner, Cloud }) {
            // True asks for the attachment list, which the cloud document would otherwise leave
            // out.
            const Parsed p = parse(engine(policy)->getChangesForSyncPartner(QString(), true).text, policy == Cloud);
            QCOMPARE(p.records.value("DELETE/tlprojects").value(0).value("uid"), uid);
            QCOMPARE(p.records.value("ATTACHMENT_LIST/ATTACHMENT_UID_LIST").value(0).value("uid"), uid);
        }
    }
};

TESSALY_TEST_MAIN(TestSyncDocumentFormat)
#include "tst_syncdocumentformat.moc"
