/*
 * Checks how vCard text is turned into contacts, from the splitting of folded lines to the choice
 * of the preferred e-mail, phone and address. Most tests wrap a few property lines with card(),
 * pass them to VCardReader::read() and compare the fields of the contacts that come back. A card
 * that yields no value gives no contact, so the size of the list is checked before its first entry
 * is used. The helpers for unfolding, unescaping and splitting are also tested directly, as is the
 * check that decides whether a dropped text is a card.
 */
#include "TestMain.h"
#include "VCardReader.h"

namespace {

// An address book's card: grouped, preferred address, CRLF line ends.
const QString kFullCard = QStringLiteral(
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "N:Appleseed;John;;;\r\n"
    "FN:John Appleseed\r\n"
    "ORG:Example Corp;Research\r\n"
    "EMAIL;type=INTERNET;type=WORK:work@example.com\r\n"
    "EMAIL;type=INTERNET;type=HOME;type=pref:john@example.com\r\n"
    "TEL;type=CELL:+1 555 0100\r\n"
    "TEL;type=WORK;type=pref:+1 555 0199\r\n"
    "item1.ADR;type=HOME;type=pref:;;1 Infinite Loop;Cupertino;CA;95014;USA\r\n"
    "item1.X-ABADR:us\r\n"
    "END:VCARD\r\n");

// Takes the lines without a final line break, since it adds the one before END itself.
QString card(const QString &lines)
{
    return QStringLiteral("BEGIN:VCARD\nVERSION:3.0\n") + lines + QStringLiteral("\nEND:VCARD\n");
}

} // namespace

class TestVCardReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsAnAddressBookCard()
    {
        const QList<VCardContact> cards = VCardReader::read(kFullCard);
        QCOMPARE(cards.size(), 1);
        const VCardContact &c = cards.first();
        QCOMPARE(c.name, QStringLiteral("John Appleseed"));
        // ORG holds the company and then its units, separated by semicolons; only the first part
        // is kept.
        QCOMPARE(c.organisation, QStringLiteral("Example Corp"));
        // The preferred address comes second in the card, so taking the first EMAIL line would
        // fail here. The same goes for the two TEL lines.
        QCOMPARE(c.email, QStringLiteral("john@example.com"));
        QCOMPARE(c.phone, QStringLiteral("+1 555 0199"));
        // The parts of ADR are post box, extension, street, city, region, postal code and country,
        // so the street is the third. The region, CA, is not compared.
        QCOMPARE(c.street, QStringLiteral("1 Infinite Loop"));
        QCOMPARE(c.city, QStringLiteral("Cupertino"));
        QCOMPARE(c.postalCode, QStringLiteral("95014"));
        QCOMPARE(c.country, QStringLiteral("USA"));
    }

    void findsPreferredValues_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("email");
        QTest::newRow("type=pref") << "EMAIL;type=pref:a@x.org" << "a@x.org";
        QTest::newRow("upper case") << "EMAIL;TYPE=PREF:a@x.org" << "a@x.org";
        QTest::newRow("inside a type list") << "EMAIL;TYPE=INTERNET,pref:a@x.org" << "a@x.org";
        QTest::newRow("quoted type list") << "EMAIL;TYPE=\"home,Pref\":a@x.org" << "a@x.org";
        QTest::newRow("bare parameter") << "EMAIL;INTERNET;PREF:a@x.org" << "a@x.org";
        QTest::newRow("PREF=1") << "EMAIL;PREF=1:a@x.org" << "a@x.org";
        QTest::newRow("grouped") << "item2.EMAIL;type=pref:a@x.org" << "a@x.org";
        QTest::newRow("lower-case name") << "email;type=pref:a@x.org" << "a@x.org";
        // The value starts at the first colon outside quotes; splitting at the very first one
        // would cut the label in two.
        QTest::newRow("colon inside a quoted parameter")
            << "EMAIL;X-LABEL=\"office: main\";TYPE=pref:a@x.org" << "a@x.org";
        // Colons after the first belong to the value, so "mailto:" stays in front of the address.
        QTest::newRow("colon inside the value") << "EMAIL;TYPE=pref:mailto:a@x.org" << "mailto:a@x.org";
        QTest::newRow("not preferred") << "EMAIL;type=INTERNET:a@x.org" << "";
        QTest::newRow("no parameter") << "EMAIL:a@x.org" << "";
        // The whole word has to be pref; a word that merely begins with it does not count.
        QTest::newRow("other word") << "EMAIL;type=preferred:a@x.org" << "";
    }
    void findsPreferredValues()
    {
        QFETCH(QString, line);
        QFETCH(QString, email);
        // The name keeps the card in the list even when the e-mail is not taken. Without it the
        // rows that expect an empty e-mail would get no contact to look at.
        const QList<VCardContact> cards = VCardReader::read(card(QStringLiteral("FN:Ann\n") + line));
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first().email, email);
    }

    void lastPreferredWins()
    {
        // The third line comes last but is not preferred, so it must not replace the second.
        const QList<VCardContact> cards = VCardReader::read(
            card(QStringLiteral("EMAIL;type=pref:first@x.org\nEMAIL;type=pref:second@x.org\nEMAIL:third@x.org")));
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first().email, QStringLiteral("second@x.org"));
    }

    void unfoldsAndUnescapes()
    {
        // A line that starts with a space or tab continues the one before it, and that one
        // character is dropped: "Jo" and "hn" become "John", "Lon" and "don" become "London".
        // Escaped separators belong to the text, so the organisation is cut at the plain semicolon
        // before Sales and not at the escaped one.
        const QString text = QStringLiteral(
            "BEGIN:VCARD\r\n"
            "FN:Smith\\, Jo\r\n"
            " hn\r\n"
            "ORG:Smith\\; Sons\\\\Co;Sales\r\n"
            "ADR;TYPE=work,pref:;Suite 5;12 High St\\nBack entrance;Lon\r\n"
            "\tdon;;N1 9GU;UK\r\n"
            "END:VCARD\r\n");
        const QList<VCardContact> cards = VCardReader::read(text);
        QCOMPARE(cards.size(), 1);
        const VCardContact &c = cards.first();
        QCOMPARE(c.name, QStringLiteral("Smith, John"));
        QCOMPARE(c.organisation, QStringLiteral("Smith; Sons\\Co"));
        // "Suite 5" is the second part of the address and does not become part of the street.
        QCOMPARE(c.street, QStringLiteral("12 High St\nBack entrance"));
        QCOMPARE(c.city, QStringLiteral("London"));
        QCOMPARE(c.postalCode, QStringLiteral("N1 9GU"));
        QCOMPARE(c.country, QStringLiteral("UK"));
    }

    void helpers()
    {
        // All three line ends, CRLF, LF and a lone CR, are understood, and two continuations in a
        // row join the same line.
        QCOMPARE(VCardReader::unfoldedLines(QStringLiteral("A:1\r\n 2\n\t3\rB:4")), (QStringList{ "A:123", "B:4" }));
        // Two backslashes become one, whereas an unknown escape such as \x and a single backslash
        // at the very end stay as they are.
        QCOMPARE(VCardReader::unescape(QStringLiteral("a\\nb\\Nc\\,\\;\\:\\\\\\x\\")), QStringLiteral("a\nb\nc,;:\\\\x\\"));
        // Empty parts are kept, because the position of a part tells what it means.
        QCOMPARE(VCardReader::components(QStringLiteral(";a\\;b;;c")), (QStringList{ "", "a;b", "", "c" }));
    }

    void shortLinesReadWhatTheyHold()
    {
        // The address stops after its third part, so the city and country have no text to read and
        // must come back empty.
        const QList<VCardContact> cards =
            VCardReader::read(card(QStringLiteral("ORG:Solo\nADR;TYPE=pref:;;Main St")));
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first().organisation, QStringLiteral("Solo"));
        QCOMPARE(cards.first().street, QStringLiteral("Main St"));
        QCOMPARE(cards.first().city, QString());
        QCOMPARE(cards.first().country, QString());
        // A plain, ungrouped address counts like a grouped one.
        QCOMPARE(VCardReader::read(card(QStringLiteral("ADR;TYPE=pref:;;1 Road;Town;;123;NL"))).first().city,
                 QStringLiteral("Town"));
        // Without pref the address is not taken.
        QVERIFY(VCardReader::read(card(QStringLiteral("ADR;TYPE=home:;;1 Road;Town;;123;NL"))).isEmpty());
    }

    void severalCardsAreSeveralContacts()
    {
        const QString text = card(QStringLiteral("FN:Ann\nEMAIL;type=pref:ann@x.org"))
            + QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nEND:VCARD\n") // nothing to keep
            + card(QStringLiteral("FN:Bob\nTEL;type=pref:123"));
        const QList<VCardContact> cards = VCardReader::read(text);
        // The middle card holds nothing but its version and is left out, and no value of Ann's
        // card carries over into Bob's.
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards.at(0).name, QStringLiteral("Ann"));
        QCOMPARE(cards.at(0).phone, QString());
        QCOMPARE(cards.at(1).name, QStringLiteral("Bob"));
        QCOMPARE(cards.at(1).email, QString());
        QCOMPARE(cards.at(1).phone, QStringLiteral("123"));
    }

    void aBlankValueCounts()
    {
        const QList<VCardContact> cards = VCardReader::read(card(QStringLiteral("FN: ")));
        QCOMPARE(cards.size(), 1);
        // A name of one blank is still a value, so the contact does not count as empty.
        QVERIFY(!cards.first().isEmpty());
        QVERIFY(VCardReader::read(QStringLiteral("no card at all\n")).isEmpty());
    }

    void recognisesDroppedCards_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isCard");
        QTest::newRow("card") << kFullCard << true;
        // Recognised as address books write it; the reader itself takes
        // any letter case once a drop is known to be cards.
        QTest::newRow("lower case") << kFullCard.toLower() << false;
        QTest::newRow("mixed case") << "Begin:vCard\nFN:Ann Lee\nEND:VCARD" << false;
        // 11 + 1 + 6 + 1 + 3 characters make 22, one too few; the extra letter in the next row
        // reaches the 23 that are needed.
        QTest::newRow("22 characters") << "BEGIN:VCARD\nFN:Ann\nEND" << false;
        QTest::newRow("23 characters") << "BEGIN:VCARD\nFN:Anne\nEND" << true;
        QTest::newRow("other text") << "Some text that is long enough" << false;
    }
    void recognisesDroppedCards()
    {
        QFETCH(QString, text);
        QFETCH(bool, isCard);
        QCOMPARE(VCardReader::isVCardText(text), isCard);
    }
};

TESSALY_TEST_MAIN(TestVCardReader)
#include "tst_vcardreader.moc"
