/*
 * Feeds vCard text to the reader and the importer on each backend and compares the outcome with
 * exact expected values. The reading rows stop at the parsed cards, while the other tests go on to
 * the stored tlcontexts columns, the sync log and the returned uids, shortened list and error. Log
 * checks take a snapshot before the import and compare afterwards, so rows from fixtures must be
 * written before the snapshot. The last two tests force a database failure midway and expect no
 * context to remain.
 */
#include "BWDBHelper.h"
#include "ModelWriteChecks.h"
#include "ProjectFixture.h"
#include "ReusedDatabase.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "VCardContextImport.h"

#include <QSqlError>
#include <QSqlQuery>

using ModelWriteChecks::stored;

namespace {

// The eight values of a card as "name|email|phone|organisation|street|city|zip|country".
QString line(const VCardContact &card)
{
    // Empty fields keep their separator, so a card always gives seven bars here: a card with just
    // a name reads "Jo Doe|||||||", and a value in the wrong field shows up as a shifted bar.
    return QStringList { card.name,   card.email, card.phone,       card.organisation,
                         card.street, card.city,  card.postalCode, card.country }
        .join(QLatin1Char('|'));
}

// The card mixes lines that must be taken with lines that must not: a second e-mail without pref,
// a second ORG component, and an "item1." group prefix before ADR. The apostrophe also has to
// survive the SQL insert. The closing line break matters, because tests append further cards
// directly.
const QString kAddressBookCard = QStringLiteral(
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "N:O'Neil;Ann;;;\r\n"
    "FN:Ann O'Neil\r\n"
    "ORG:Brindle Works;Research\r\n"
    "EMAIL;type=INTERNET;type=WORK;type=pref:ann@example.org\r\n"
    "EMAIL;type=INTERNET;type=HOME:ann@home.example\r\n"
    "TEL;type=CELL;type=VOICE;type=pref:+49 30 1234\r\n"
    "item1.ADR;type=WORK;type=pref:;;Main Street 1;Berlin;;10115;Germany\r\n"
    "item1.X-ABADR:de\r\n"
    "END:VCARD\r\n");

} // namespace

class TestVCardContextImport : public QObject
{
    Q_OBJECT
    ReusedDatabase database;

private Q_SLOTS:
    // Global data makes QtTest run every test function once per backend row, on top of the
    // function's own rows.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    // Runs before every data row, the purely parsing ones included; if it fails, QtTest does not
    // run the test function for that row.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(database.prepare(backend, [] { return true; }), qPrintable(TestDatabase::lastError()));
    }

    void reading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("cards");
        // FN supplies the name although N lists the family name first, and of "Brindle
        // Works;Research" just the part before the semicolon is kept.
        QTest::newRow("address book card") << kAddressBookCard
                                           << QStringList { "Ann O'Neil|ann@example.org|+49 30 1234|Brindle Works|"
                                                            "Main Street 1|Berlin|10115|Germany" };
        QTest::newRow("only a name") << "BEGIN:VCARD\nVERSION:3.0\nFN:Jo Doe\nEND:VCARD\n"
                                     << QStringList { "Jo Doe|||||||" };
        // The lines are well formed and carry values, so the missing preference mark alone keeps
        // them out; the name needs no such mark.
        QTest::newRow("lines without pref are not read")
            << "BEGIN:VCARD\nFN:Jo\nEMAIL;TYPE=work:jo@example.org\nTEL:123\nADR:;;Road;Town;;1;Land\nEND:VCARD"
            << QStringList { "Jo|||||||" };
        QTest::newRow("the last preferred value wins")
            << "BEGIN:VCARD\nFN:Jo\nEMAIL;TYPE=pref:first@example.org\nEMAIL;TYPE=pref:second@example.org\nEND:VCARD"
            << QStringList { "Jo|second@example.org||||||" };
        // Property names, parameter names and the pref value match in any case. Pref may stand
        // inside a quoted type list, or be a parameter of its own as in PREF=1.
        QTest::newRow("pref in other cases and forms")
            << "begin:vcard\nfn:Jo\nemail;type=\"work,PREF\":a@example.org\ntel;PREF=1:42\n"
               "ADR;TYPE=Pref:;;Way 2;City;;99;Land\nend:vcard"
            << QStringList { "Jo|a@example.org|42||Way 2|City|99|Land" };
        QTest::newRow("a bare pref of old cards") << "BEGIN:VCARD\nVERSION:2.1\nFN:Jo\nTEL;CELL;PREF:77\nEND:VCARD"
                                                  << QStringList { "Jo||77|||||" };
        // A line break plus one space or tab is removed when unfolding, so the second space before
        // "Doe" stays as the word gap. An escaped semicolon must not split ORG: "Smith\;
        // Sons;Sales" gives "Smith; Sons", not "Smith".
        QTest::newRow("folded and escaped")
            << "BEGIN:VCARD\nFN:Jo\n  Doe\\, Jr.\nORG:Smith\\; Sons;Sales\nEMAIL;TYPE=pref:\n\tjo@example.org\nEND:VCARD"
            << QStringList { "Jo Doe, Jr.|jo@example.org||Smith; Sons||||" };
        // Splitting at the first colon would cut the line inside "a:b", lose TYPE=pref and so drop
        // the address.
        QTest::newRow("a colon inside quotes")
            << "BEGIN:VCARD\nFN:Jo\nEMAIL;X-LABEL=\"a:b\";TYPE=pref:jo@example.org\nEND:VCARD"
            << QStringList { "Jo|jo@example.org||||||" };
        // The second card has no e-mail, which shows that values do not carry over from the card
        // before.
        QTest::newRow("two cards") << "BEGIN:VCARD\nFN:One\nEMAIL;TYPE=pref:one@example.org\nEND:VCARD\n"
                                      "BEGIN:VCARD\nFN:Two\nEND:VCARD\n"
                                   << QStringList { "One|one@example.org||||||", "Two|||||||" };
        // Splitting ";;Lane" gives three components, so city, postal code and country must come
        // out empty instead of being read past the end. An address alone is enough for a card to
        // count.
        QTest::newRow("a short address line") << "BEGIN:VCARD\nADR;TYPE=pref:;;Lane\nEND:VCARD"
                                               << QStringList { "||||Lane|||" };
        QTest::newRow("a card without an end") << "BEGIN:VCARD\nFN:Cut" << QStringList { "Cut|||||||" };
        // VERSION and an N made of empty components do not count as values, so no card is
        // returned.
        QTest::newRow("a card without a value") << "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nEND:VCARD" << QStringList();
        QTest::newRow("lines outside a card") << "FN:Nobody\nBEGIN:VCARD\nEND:VCARD\nFN:Nobody else" << QStringList();
    }
    void reading()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, cards);
        QStringList read;
        for (const VCardContact &card : VCardReader::read(text))
            read << line(card);
        // Comparing whole lists checks the number and order of the cards as well as their fields.
        QCOMPARE(read, cards);
    }

    void writing_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::newRow("top level") << "";
        QTest::newRow("under a context") << "ctx-people";
    }
    void writing()
    {
        QFETCH(QString, parent);
        database.markChanged();
        // The context is made in the top level row too, so there the null super_uid is not just
        // due to a lack of possible parents.
        QVERIFY(ProjectFixture::context(QStringLiteral("ctx-people"), QStringLiteral("People")));
        const QString text = kAddressBookCard + QStringLiteral("BEGIN:VCARD\nFN: \nEND:VCARD\n");
        // Taken after the parent is made, so that mid(log.size()) below leaves just the rows the
        // import added.
        const QStringList log = ModelWriteChecks::syncLog();
        const VCardContextImport::Result result = VCardContextImport::importText(text, parent);
        const QStringList uids = result.uids;
        QCOMPARE(uids.size(), 2);
        QCOMPARE(result.shortened, QStringList());
        // One insert row per context, in card order, and nothing else: a follow-up update of the
        // new row would fail this.
        QCOMPARE(ModelWriteChecks::syncLog().mid(log.size()),
                 QStringList({ "INSERT tlcontexts " + uids.first(), "INSERT tlcontexts " + uids.last() }));
        const QString ann = uids.first();
        // A NULL column reads back as the text "<null>", which keeps it apart from an empty text.
        const auto value = [](const QString &uid, const char *column) {
            return stored(QStringLiteral("tlcontexts"), QString::fromLatin1(column), uid);
        };
        QCOMPARE(value(ann, "subject"), QStringLiteral("Ann O'Neil"));
        // The name goes into two columns, subject and adr_acronym.
        QCOMPARE(value(ann, "adr_acronym"), QStringLiteral("Ann O'Neil"));
        QCOMPARE(value(ann, "adr_email"), QStringLiteral("ann@example.org"));
        QCOMPARE(value(ann, "adr_phone"), QStringLiteral("+49 30 1234"));
        QCOMPARE(value(ann, "adr_company"), QStringLiteral("Brindle Works"));
        QCOMPARE(value(ann, "location_street"), QStringLiteral("Main Street 1"));
        QCOMPARE(value(ann, "location_city"), QStringLiteral("Berlin"));
        QCOMPARE(value(ann, "location_zip"), QStringLiteral("10115"));
        QCOMPARE(value(ann, "location_country"), QStringLiteral("Germany"));
        QCOMPARE(value(ann, "super_uid"), parent.isEmpty() ? QStringLiteral("<null>") : parent);
        QCOMPARE(value(ann, "deleted_flag"), QStringLiteral("<null>"));
        // Nothing was cut, so no note is written and the comment stays NULL.
        QCOMPARE(value(ann, "comment"), QStringLiteral("<null>"));
        // A blank name counts as given and is written empty; missing values
        // are empty texts.
        const QString other = uids.last();
        QCOMPARE(value(other, "subject"), QString());
        QCOMPARE(value(other, "adr_email"), QString());
        QVERIFY(ann != other);
    }

    // Values longer than their columns are cut there alike on both
    // backends, kept whole in the note, and the cards are named.
    void longValues_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QStringList>("stored"); // "column=value"
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("shortened");
        const QString company = QStringLiteral("A company name much longer than the hundred characters that the "
                                               "column takes, which the import has to cut somewhere");
        // The 13 characters of "0123456789ABC" are cut to 10. The note has one labelled line per
        // cut value; the street fits and is therefore named neither there nor in the shortened
        // list.
        QTest::newRow("company and postal code")
            << "BEGIN:VCARD\nFN:Jo Doe\nORG:" + company + ";Sales\nADR;TYPE=pref:;;Road 1;Town;;0123456789ABC;Land\nEND:VCARD\n"
            << QStringList{ "subject=Jo Doe", "adr_company=" + company.left(100), "location_zip=0123456789",
                            "location_street=Road 1" }
            << "company: " + company + "\npostal code: 0123456789ABC" << "Jo Doe: company, postal code";
        // The length is 259 UTF-16 units: 250 letters, a space, two units for the emoji and six
        // for " bcdef". Cutting at 256 units ends in " bc"; counting the emoji as one character
        // would end in " bcd".
        const QString name = QString(250, QLatin1Char('a')) + QStringLiteral(" \U0001F600 bcdef");
        // The name is cut at 256 for subject and at 200 for adr_acronym, yet is reported once. In
        // the report the card's own name is limited to 60 characters and an ellipsis.
        QTest::newRow("a long name") << "BEGIN:VCARD\nFN:" + name + "\nEND:VCARD\n"
                                     << QStringList{ "subject=" + name.left(256), "adr_acronym=" + name.left(200) }
                                     << "name: " + name << QString(60, QLatin1Char('a')) + "\u2026: name";
        // 8 + 400 + 8 = 416 characters, 16 more than the column keeps.
        const QString email = QStringLiteral("someone@") + QString(400, QLatin1Char('x')) + QStringLiteral(".example");
        QTest::newRow("no name, a long e-mail")
            << "BEGIN:VCARD\nEMAIL;TYPE=pref:" + email + "\nEND:VCARD\n"
            << QStringList{ "subject=", "adr_email=" + email.left(400) } << "e-mail: " + email
            << "A card without a name: e-mail";
    }
    void longValues()
    {
        QFETCH(QString, card);
        // This local list hides the function of the same name, hence the ::stored calls below.
        QFETCH(QStringList, stored);
        QFETCH(QString, note);
        QFETCH(QString, shortened);
        const VCardContextImport::Result result = VCardContextImport::importText(card, QString());
        QCOMPARE(result.uids.size(), 1);
        QCOMPARE(result.shortened, QStringList{ shortened });
        for (const QString &expected : stored) {
            // Just the text before the first equals sign is the column; the whole pair is
            // compared, so "subject=" demands an empty text and a NULL would fail as
            // "subject=<null>".
            const QString column = expected.section(QLatin1Char('='), 0, 0);
            QCOMPARE(column + QLatin1Char('=') + ::stored(QStringLiteral("tlcontexts"), column, result.uids.first()),
                     expected);
        }
        QCOMPARE(::stored(QStringLiteral("tlcontexts"), QStringLiteral("comment"), result.uids.first()), note);
    }

    void severalCardsMakeSeveralContexts()
    {
        // Four cards, but the third has no value and gets no context, so three uids are expected.
        // Ann Lee's e-mail has no pref and must be stored empty.
        const QString text = kAddressBookCard
            + QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Ann\n  Lee\nEMAIL;TYPE=INTERNET:ann@example.org\nEND:VCARD\n"
                             "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nEND:VCARD\n"
                             "BEGIN:VCARD\nVERSION:4.0\nFN:Bo\\, Jr.\nTEL;PREF=1:123\nEND:VCARD\n");
        database.markChanged();
        QVERIFY(ProjectFixture::context(QStringLiteral("x"), QStringLiteral("People")));
        const QStringList log = ModelWriteChecks::syncLog();
        const QStringList uids = VCardContextImport::importText(text, QStringLiteral("x")).uids;
        QCOMPARE(uids.size(), 3);
        // Ordering by id gives the order of insertion, which must match both the returned uids and
        // the order of the cards.
        QCOMPARE(uids, TestDatabase::column(QStringLiteral("select uid from tlcontexts where super_uid='x' order by id")));
        const auto values = [](const QString &uid) {
            QStringList out;
            for (const char *column : { "subject", "adr_acronym", "adr_email", "adr_phone", "location_zip" })
                out << ::stored(QStringLiteral("tlcontexts"), QString::fromLatin1(column), uid);
            return out;
        };
        // Values a card does not give are empty texts, not NULL.
        QCOMPARE(values(uids.at(1)), (QStringList{ "Ann Lee", "Ann Lee", "", "", "" }));
        QCOMPARE(values(uids.at(2)), (QStringList{ "Bo, Jr.", "Bo, Jr.", "", "123", "" }));
        // The skipped card must leave no log row either.
        QCOMPARE(ModelWriteChecks::syncLog().size(), log.size() + 3);
    }

    void nothingWrittenWithoutACard()
    {
        const QStringList log = ModelWriteChecks::syncLog();
        QCOMPARE(VCardContextImport::importText(QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nEND:VCARD\n"), QString()).uids,
                 QStringList());
        // Relies on init() providing a database without contexts.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts")), 0);
        QCOMPARE(ModelWriteChecks::syncLog(), log);
    }

    void aFailedInsertWritesNothing()
    {
        const QStringList log = ModelWriteChecks::syncLog();
        // The second card's insert fails: the first one is taken back too.
        database.markChanged();
        // The index lets the first "Twin" in and refuses the second, so the failure comes when one
        // context has already been inserted.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("create unique index tlcontexts_unique_subject on tlcontexts(subject)")));
        const VCardContextImport::Result result = VCardContextImport::importText(
            QStringLiteral("BEGIN:VCARD\nFN:Twin\nEND:VCARD\nBEGIN:VCARD\nFN:Twin\nEND:VCARD\n"), QString());
        QCOMPARE(result.uids, QStringList());
        // The wording tells a refused context from a refused sync-log row, which reports "could
        // not be written" in the next test.
        QVERIFY2(result.error.contains(QLatin1String("could not be saved")), qPrintable(result.error));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts")), 0);
        // The log row of the first card has to be undone together with its context.
        QCOMPARE(ModelWriteChecks::syncLog(), log);
    }

    // The sync-log row of the second card fails: neither card is kept.
    void aFailedSyncLogRowWritesNothing()
    {
        database.markChanged();
        QSqlQuery ddl(QSqlDatabase::database(QStringLiteral("MASTER")));
        QVERIFY(ddl.exec(QStringLiteral("drop table tlsynclog")));
        // The check passes only a null dts, so a log row with a date is refused while the insert
        // into tlcontexts can still succeed.
        QVERIFY2(ddl.exec(QStringLiteral("create table tlsynclog (uid varchar(200), changetype varchar(20), "
                                         "tablename varchar(200), dts varchar(25) check (dts is null))")),
                 qPrintable(ddl.lastError().text()));
        // The same card twice is no obstacle here, since subjects need not be unique without the
        // index of the previous test.
        const VCardContextImport::Result result =
            VCardContextImport::importText(kAddressBookCard + kAddressBookCard, QString());
        QCOMPARE(result.uids, QStringList());
        QVERIFY2(result.error.contains(QLatin1String("could not be written")), qPrintable(result.error));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts")), 0);
    }
};

TESSALY_TEST_MAIN(TestVCardContextImport)
#include "tst_vcardcontextimport.moc"
