/*
 * Feeds vCard text to the importer and checks the context rows and sync log entries it leaves
 * behind. The tests run once per database backend, each on a database opened for it that holds one
 * context, 'x'. Cards go in through BWImportManager, or through VCardContextImport where the
 * returned uids matter, and newContexts and contextValues then read the outcome straight from the
 * tables.
 */
#include "BWImportManager.h"
#include "ModelWriteChecks.h"
#include "ProjectFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "VCardContextImport.h"

using ModelWriteChecks::stored;

namespace {

// The apostrophes in FN and ORG would end an SQL text literal, so these values arrive whole only
// if the import quotes or binds them. ORG has two parts of which the first is expected in
// adr_company, and ADR carries a group prefix, "item1.", that must not hide it.
const QString kCard = QStringLiteral(
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "FN:Seamus O'Brien\r\n"
    "ORG:O'Brien & Daughters;Accounts\r\n"
    "EMAIL;type=INTERNET;type=pref:seamus@example.ie\r\n"
    "TEL;type=CELL;type=pref:+353 1 555 0100\r\n"
    "item1.ADR;type=WORK;type=pref:;;12 Quay St;Galway;;H91 X2Y3;Ireland\r\n"
    "END:VCARD\r\n");

// The expected lists in the tests follow this order and length; a column added here needs a value
// in each of them, and in the count of 9 in blankValuesAreWrittenEmpty.
const char *const kColumns[] = { "subject",          "adr_acronym",   "adr_email",    "adr_phone",
                                 "adr_company",      "location_street", "location_city", "location_zip",
                                 "location_country" };

QStringList contextValues(const QString &uid)
{
    QStringList values;
    for (const char *column : kColumns)
        values << stored(QStringLiteral("tlcontexts"), QString::fromLatin1(column), uid);
    return values;
}

// Leaves out the context that init creates. Ordering by id lets the result be compared with the
// uid list importText returns.
QStringList newContexts()
{
    return TestDatabase::column(QStringLiteral("select uid from tlcontexts where uid<>'x' order by id"));
}

} // namespace

class TestBWImportManagerVCard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(ProjectFixture::context(QStringLiteral("x"), QStringLiteral("People")));
    }

    void aCardBecomesAContext_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("superUid");
        // "<null>" is how a NULL super_uid is expected to read back, which keeps it apart from an
        // empty text.
        QTest::newRow("dropped on a project: top level") << "" << "<null>";
        QTest::newRow("dropped on a context: its child") << "x" << "x";
    }
    void aCardBecomesAContext()
    {
        QFETCH(QString, parent);
        QFETCH(QString, superUid);
        BWImportManager manager;
        QVERIFY2(manager.importVCard(kCard, parent), qPrintable(manager.errorString()));
        const QStringList uids = newContexts();
        QCOMPARE(uids.size(), 1);
        QCOMPARE(contextValues(uids.first()),
                 (QStringList{ "Seamus O'Brien", "Seamus O'Brien", "seamus@example.ie", "+353 1 555 0100",
                               "O'Brien & Daughters", "12 Quay St", "Galway", "H91 X2Y3", "Ireland" }));
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("super_uid"), uids.first()), superUid);
        // Comparing the whole log also shows that the insert was not followed by a separate update
        // entry.
        QCOMPARE(ModelWriteChecks::syncLog(), QStringList{ QStringLiteral("INSERT tlcontexts ") + uids.first() });
    }

    void severalCardsMakeSeveralContexts()
    {
        // Four cards, three contexts: the one with an empty N and no FN is passed over. In "Ann\n
        // Lee" the first blank marks a folded line and the second belongs to the value, giving
        // "Ann Lee". The escaped comma in Bo's name must lose its backslash. The first card ends
        // its lines with CRLF, the others with LF.
        const QString text = kCard
            + QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Ann\n  Lee\nEMAIL;TYPE=INTERNET:ann@example.org\nEND:VCARD\n"
                             "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nEND:VCARD\n"
                             "BEGIN:VCARD\nVERSION:4.0\nFN:Bo\\, Jr.\nTEL;PREF=1:123\nEND:VCARD\n");
        const QStringList uids = VCardContextImport::importText(text, QStringLiteral("x"));
        QCOMPARE(uids, newContexts());
        QCOMPARE(uids.size(), 3);
        // Values a card does not give are empty texts, not NULL.
        QCOMPARE(contextValues(uids.at(1)), (QStringList{ "Ann Lee", "Ann Lee", "", "", "", "", "", "", "" }));
        QCOMPARE(contextValues(uids.at(2)), (QStringList{ "Bo, Jr.", "Bo, Jr.", "", "123", "", "", "", "", "" }));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts"), QStringLiteral("super_uid='x'")), 3);
        QCOMPARE(ModelWriteChecks::syncLog().size(), 3);
    }

    void blankValuesAreWrittenEmpty()
    {
        BWImportManager manager;
        // An FN of a single blank is enough for the card to be taken, and the blank is trimmed
        // away.
        QVERIFY(manager.importVCard(QStringLiteral("BEGIN:VCARD\nFN: \nEND:VCARD\n"), QString()));
        const QStringList uids = newContexts();
        QCOMPARE(uids.size(), 1);
        // A null QString equals an empty one, so this list stands for nine empty texts.
        QCOMPARE(contextValues(uids.first()), QStringList(9, QString()));
    }

    void nothingToTakeWritesNothing()
    {
        BWImportManager manager;
        // A name given in N alone does not make a context; the import reports failure instead.
        QVERIFY(!manager.importVCard(QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\nEND:VCARD\n"), QString()));
        QVERIFY(!manager.errorString().isEmpty());
        QVERIFY(newContexts().isEmpty());
        QVERIFY(ModelWriteChecks::syncLog().isEmpty());
    }

    // Two cards, the second failing: neither is kept.
    void aFailureKeepsNothing()
    {
        // The replacement log table refuses a row whose dts is set, while tlcontexts stays as it
        // was. An empty newContexts then shows that context rows do not outlive a failed log
        // entry.
        QSqlQuery ddl(QSqlDatabase::database(QStringLiteral("MASTER")));
        QVERIFY(ddl.exec(QStringLiteral("drop table tlsynclog")));
        QVERIFY2(ddl.exec(QStringLiteral("create table tlsynclog (uid varchar(200), changetype varchar(20), "
                                         "tablename varchar(200), dts varchar(25) check (dts is null))")),
                 qPrintable(ddl.lastError().text()));
        BWImportManager manager;
        QVERIFY(!manager.importVCard(kCard + kCard, QString()));
        QVERIFY2(manager.errorString().contains(QLatin1String("could not be written")),
                 qPrintable(manager.errorString()));
        QVERIFY(newContexts().isEmpty());
    }
};

TESSALY_TEST_MAIN(TestBWImportManagerVCard)
#include "tst_bwimportmanagervcard.moc"
