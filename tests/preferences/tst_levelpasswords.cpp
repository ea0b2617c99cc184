/*
 * Checks how level passwords are turned into digests, stored in the settings and looked up again.
 * The first half works on byte values alone: PasswordDigest makes a value, names its kind and
 * compares typed text with it. The second half goes through LevelPasswords, which keeps such
 * values in QSettings under one key per level, upgrades legacy ones and pauses after a refusal.
 * The tests share the settings store and the static state of both classes, namely the iteration
 * count and the refusal delay. They therefore rely on init() running ahead of them.
 */
#include "LevelPasswords.h"
#include "LogCapture.h"
#include "PasswordDigest.h"
#include "LevelPasswordTestSupport.h"
#include "PreferencesTestSupport.h"
#include "TestMain.h"

#include <QSettings>

using namespace LevelPasswordTestSupport;

// Qt Test calls initTestCase() once before the first init(), so the delay compared there is the
// one in force before freshStore() has run. A method ending in _data fills the table for the test
// of the same name, which then runs once per row.
class TestLevelPasswords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Out of the tests, a refused password holds the next attempt for a second.
    void initTestCase() { QCOMPARE(LevelPasswords::refusalDelay(), 1000); }

    // Runs before every test function and also before every data row, so a row does not build on
    // what the row before it stored.
    void init() { LevelPasswordTestSupport::freshStore(); }

    void newValueDescribesItself()
    {
        // A value has four parts joined by '$': scheme, iteration count, salt and key. '$' is not
        // in the Base64 alphabet, so splitting on it cannot cut through the salt or the key.
        const QByteArray value = PasswordDigest::make(QStringLiteral("open sesame"));
        const QList<QByteArray> parts = value.split('$');
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(0), QByteArray("pbkdf2-sha256"));
        QCOMPARE(parts.at(1), QByteArray("1000"));
        // With padding, 16 bytes would end in "==" and 32 bytes in "=". Left out, the salt takes
        // 22 characters and the key 43, and fromBase64() still decodes both.
        QVERIFY(!value.contains('='));
        QCOMPARE(QByteArray::fromBase64(parts.at(2)).size(), 16);
        QCOMPARE(QByteArray::fromBase64(parts.at(3)).size(), 32);
        QCOMPARE(PasswordDigest::kind(value), PasswordDigest::Kind::Pbkdf2Sha256);

        // Each value gets its own salt.
        const QByteArray again = PasswordDigest::make(QStringLiteral("open sesame"));
        // The key depends on the salt, so the same password gives a different key too. Both values
        // still match below because matches() takes the salt from the value it is given.
        QVERIFY(again.split('$').at(2) != parts.at(2));
        QVERIFY(again.split('$').at(3) != parts.at(3));
        QVERIFY(PasswordDigest::matches(QStringLiteral("open sesame"), value));
        QVERIFY(PasswordDigest::matches(QStringLiteral("open sesame"), again));
    }

    // Published PBKDF2-HMAC-SHA256 results: the value's own salt and count are used.
    void knownKeys_data()
    {
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("1") << 1 << QByteArray::fromHex("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
        QTest::newRow("2") << 2 << QByteArray::fromHex("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
        QTest::newRow("4096") << 4096 << QByteArray::fromHex("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    }
    void knownKeys()
    {
        QFETCH(int, iterations);
        QFETCH(QByteArray, key);
        // toBase64() pads by default: the four salt bytes become eight characters ending in "==".
        // The value built here therefore covers reading with padding, and the one from make()
        // below covers reading without.
        const QByteArray value = "pbkdf2-sha256$" + QByteArray::number(iterations) + "$" + QByteArray("salt").toBase64()
            + "$" + key.toBase64();
        QVERIFY(PasswordDigest::matches(QStringLiteral("password"), value));
        QVERIFY(!PasswordDigest::matches(QStringLiteral("Password"), value));
        // Written without Base64 padding, read with or without.
        const QByteArray made = PasswordDigest::make(QStringLiteral("password"), "salt", iterations);
        // Passing the salt and the count makes the result repeatable, so it can be compared byte
        // for byte once the '=' signs are taken out of the expected value.
        QCOMPARE(made, QByteArray(value).replace('=', ""));
        QVERIFY(PasswordDigest::matches(QStringLiteral("password"), made));
    }

    void passwordIsTakenExactlyAsTyped_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("match");
        QTest::newRow("same") << "Secret" << "Secret" << true;
        QTest::newRow("other case") << "Secret" << "secret" << false;
        QTest::newRow("spaces kept") << " Secret " << " Secret " << true;
        QTest::newRow("spaces missing") << " Secret " << "Secret" << false;
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße €") << QString::fromUtf8("Grüße €") << true;
        // Here the u is followed by a separate combining mark, so the text looks the same but has
        // other code points. Expecting false pins down that nothing is normalised before hashing.
        // The literal is split before the last "e" because a hex escape takes in all hex digits
        // that follow, and "e" is one.
        QTest::newRow("decomposed umlaut") << QString::fromUtf8("Grüße") << QString::fromUtf8("Gru\xcc\x88\xc3\x9f" "e") << false;
        QTest::newRow("empty typed") << "Secret" << "" << false;
    }
    void passwordIsTakenExactlyAsTyped()
    {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, match);
        QCOMPARE(PasswordDigest::matches(typed, PasswordDigest::make(password)), match);
        // The same row is run against a bare SHA-1 digest, so old and new values must agree on
        // what counts as the same password.
        QCOMPARE(PasswordDigest::matches(typed, sha1(password)), match);
    }

    // A legacy value carries no scheme name. The rows with 19 and 21 bytes in the next test show
    // that the length of 20 bytes is what has to fit exactly.
    void legacyDigestIsRecognised()
    {
        QCOMPARE(PasswordDigest::kind(sha1(QStringLiteral("old"))), PasswordDigest::Kind::LegacySha1);
        QVERIFY(PasswordDigest::matches(QStringLiteral("old"), sha1(QStringLiteral("old"))));
        QVERIFY(!PasswordDigest::matches(QStringLiteral("old "), sha1(QStringLiteral("old"))));
    }

    void damagedValuesMatchNothing_data()
    {
        // The salt and key used in most rows have the right sizes, 16 and 32 bytes, so such a row
        // is refused for the fault it is named after and not for another one.
        const QByteArray salt = QByteArray(16, 's').toBase64();
        const QByteArray key = QByteArray(32, 'k').toBase64();
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("19 bytes") << sha1(QStringLiteral("old")).left(19);
        QTest::newRow("21 bytes") << sha1(QStringLiteral("old")) + 'x';
        QTest::newRow("hex text of a digest") << sha1(QStringLiteral("old")).toHex();
        QTest::newRow("other scheme") << "pbkdf2-sha1$1000$" + salt + "$" + key;
        QTest::newRow("missing part") << "pbkdf2-sha256$1000$" + salt;
        QTest::newRow("extra part") << "pbkdf2-sha256$1000$" + salt + "$" + key + "$x";
        QTest::newRow("no count") << "pbkdf2-sha256$$" + salt + "$" + key;
        QTest::newRow("zero count") << "pbkdf2-sha256$0$" + salt + "$" + key;
        QTest::newRow("negative count") << "pbkdf2-sha256$-5$" + salt + "$" + key;
        // 2000000000 still fits in a 32-bit int, so only an upper limit on the count refuses it.
        // The number in the next row does not fit and fails on conversion.
        QTest::newRow("count too large") << "pbkdf2-sha256$2000000000$" + salt + "$" + key;
        QTest::newRow("count beyond int") << "pbkdf2-sha256$99999999999999$" + salt + "$" + key;
        QTest::newRow("empty salt") << "pbkdf2-sha256$1000$$" + key;
        // By default fromBase64() skips characters outside its alphabet and would still return
        // some bytes here, so this row needs a stricter check than a salt that is not empty.
        QTest::newRow("salt not Base64") << "pbkdf2-sha256$1000$s@lt!$" + key;
        QTest::newRow("short key") << "pbkdf2-sha256$1000$" + salt + "$" + QByteArray(31, 'k').toBase64();
    }
    void damagedValuesMatchNothing()
    {
        QFETCH(QByteArray, value);
        QCOMPARE(PasswordDigest::kind(value), PasswordDigest::Kind::Invalid);
        QVERIFY(!PasswordDigest::matches(QStringLiteral("old"), value));
        // An empty password must fail as well, so a damaged value cannot act like a level without
        // a password.
        QVERIFY(!PasswordDigest::matches(QString(), value));
    }

    void constantTimeComparison_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("equal") << QByteArray("abcdef") << QByteArray("abcdef") << true;
        QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
        QTest::newRow("first byte") << QByteArray("abcdef") << QByteArray("xbcdef") << false;
        QTest::newRow("last byte") << QByteArray("abcdef") << QByteArray("abcdeX") << false;
        // The first three bytes agree, so a comparison over the shared length alone would wrongly
        // report equality. The test function also swaps the arguments, which puts the shorter one
        // first.
        QTest::newRow("prefix") << QByteArray("abcdef") << QByteArray("abc") << false;
        // The length is given because the second value starts with a zero byte, which would
        // otherwise end the string. The first bytes differ in their top bit only.
        QTest::newRow("high bit") << QByteArray("\x80\x01", 2) << QByteArray("\x00\x01", 2) << false;
    }
    void constantTimeComparison()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        QCOMPARE(PasswordDigest::equalInConstantTime(a, b), equal);
        QCOMPARE(PasswordDigest::equalInConstantTime(b, a), equal);
    }

    // The measured count stays within its bounds and is what new values name.
    void measuredIterationsAreWrittenIntoTheValue()
    {
        // Zero lifts the fixed count, so the next call to iterations() measures one. The second
        // call further down must return the same number, which shows that the result is kept and
        // not measured anew.
        PasswordDigest::pinIterations(0);
        const int measured = PasswordDigest::iterations();
        QVERIFY2(measured >= PasswordDigest::MinIterations && measured <= PasswordDigest::MaxIterations,
                 qPrintable(QString::number(measured)));
        QCOMPARE(PasswordDigest::iterations(), measured);
        const QByteArray value = PasswordDigest::make(QStringLiteral("x"));
        QCOMPARE(value.split('$').at(1).toInt(), measured);

        // A later, different count does not disturb values made before.
        PasswordDigest::pinIterations(1000);
        // The value names its own count, so matches() goes by that and not by the 1000 pinned just
        // before.
        QVERIFY(PasswordDigest::matches(QStringLiteral("x"), value));
    }

    void keysAreSetAndRemovedOnTheirOwn()
    {
        LevelPasswords::setPassword(3, QStringLiteral("three"));
        LevelPasswords::setPassword(99, QStringLiteral("all"));
        // The file itself is read below, so pending changes have to be written to disk first.
        QSettings().sync();
        QStringList keys = QSettings().allKeys();
        keys.sort();
        QCOMPARE(keys, QStringList({ "PWLevel3", "PWLevel99" }));
        QVERIFY(PreferencesTestSupport::settingsFileLine("PWLevel3").startsWith("PWLevel3=pbkdf2-sha256$1000$"));
        QVERIFY(!PreferencesTestSupport::settingsFileText().contains("three"));

        // An empty password removes the key instead of storing a digest of nothing. Level 99 must
        // stay as it was.
        LevelPasswords::setPassword(3, QString());
        QCOMPARE(QSettings().allKeys(), QStringList({ "PWLevel99" }));
        QVERIFY(!LevelPasswords::hasPassword(3));
        QVERIFY(LevelPasswords::hasPassword(99));

        // Removing a password that does not exist stores nothing.
        LevelPasswords::setPassword(4, QString());
        QCOMPARE(QSettings().allKeys(), QStringList({ "PWLevel99" }));
    }

    void lookupOrderDecidesTheLevel_data()
    {
        QTest::addColumn<QStringList>("passwords"); // "level=password"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("level");
        const QStringList all = { "0=zero", "1=one", "2=two", "3=three", "4=four", "5=five", "99=master" };
        // Makes one row per level with all seven passwords stored. The entry "5=five", for
        // example, gives the typed text "five" and the expected level 5.
        for (const QString &entry : all) {
            const QStringList pair = entry.split('=');
            QTest::addRow("level %s", qPrintable(pair.at(0))) << all << pair.at(1) << pair.at(0).toInt();
        }
        QTest::newRow("nothing stored") << QStringList() << "zero" << -1;
        QTest::newRow("wrong") << all << "seven" << -1;
        QTest::newRow("wrong case") << all << "Four" << -1;
        QTest::newRow("extra space") << all << "four " << -1;
        QTest::newRow("empty") << all << "" << -1;
        // When levels share a password the lookup order decides: 99 is tried before 5, and 4
        // before 2, so the higher level wins in both rows.
        QTest::newRow("universal before level 5") << QStringList({ "5=same", "99=same" }) << "same" << 99;
        QTest::newRow("4 before 2") << QStringList({ "2=shared", "4=shared" }) << "shared" << 4;
        // Level 0 is a valid answer, which is why -1 and not 0 stands for no match.
        QTest::newRow("only level 0") << QStringList({ "0=low" }) << "low" << 0;
    }
    void lookupOrderDecidesTheLevel()
    {
        QFETCH(QStringList, passwords);
        QFETCH(QString, typed);
        QFETCH(int, level);
        storePasswords(passwords);
        QCOMPARE(LevelPasswords::levelOf(typed), level);
    }

    void legacyValueIsRewrittenOnTheFirstRightEntry()
    {
        storeLegacy(2, QStringLiteral("old two"));
        storeLegacy(4, QStringLiteral("old four"));

        // The text is right for level 4 but wrong for level 2, so the value of level 2 must stay
        // byte for byte as it was.
        QVERIFY(!LevelPasswords::matches(2, QStringLiteral("old four")));
        QCOMPARE(stored(2), sha1(QStringLiteral("old two")));

        QCOMPARE(LevelPasswords::levelOf(QStringLiteral("old two")), 2);
        QCOMPARE(PasswordDigest::kind(stored(2)), PasswordDigest::Kind::Pbkdf2Sha256);
        // Only the value that matched is rewritten. Level 4 keeps its SHA-1 digest until its own
        // password is entered.
        QCOMPARE(stored(4), sha1(QStringLiteral("old four")));

        const QByteArray upgraded = stored(2);
        QCOMPARE(LevelPasswords::levelOf(QStringLiteral("old two")), 2);
        // A second rewrite would bring a new salt and so a different value. Equality shows that an
        // upgraded value is left alone.
        QCOMPARE(stored(2), upgraded);
        QVERIFY(!LevelPasswords::matches(2, QStringLiteral("old four")));
    }

    // A damaged value is named by its key in the log, never shown, and
    // matches nothing.
    void damagedValueIsReportedByKeyOnly()
    {
        // The key part has four characters, which decode to 3 bytes instead of 32, so the value is
        // invalid. The text tried below equals that part, so a plain text comparison would be
        // caught out.
        QSettings().setValue(LevelPasswords::key(5), QByteArray("pbkdf2-sha256$1000$c2FsdA==$AAAA"));
        LogCapture log;
        QVERIFY(!LevelPasswords::matches(5, QStringLiteral("AAAA")));
        QVERIFY(log.contains(QStringLiteral("PWLevel5")));
        QVERIFY(!log.contains(QStringLiteral("c2FsdA")));
        // A damaged value still counts as a password that is set, so the level does not become
        // open because its value cannot be read.
        QVERIFY(LevelPasswords::hasPassword(5));
    }

    void refusalPausesTheNextAttempt()
    {
        LevelPasswords::setRefusalDelay(kHeldPauseMs);
        QCOMPARE(LevelPasswords::msUntilNextAttempt(), 0);
        LevelPasswords::noteRefusal();
        // The pause set, not the usual one (no test runs for half of it).
        const int wait = LevelPasswords::msUntilNextAttempt();
        QVERIFY2(wait > kHeldPauseMs / 2 && wait <= kHeldPauseMs, qPrintable(QString::number(wait)));

        // Shortening the delay also shortens a pause under way, which then
        // ends by itself.
        LevelPasswords::setRefusalDelay(300);
        // The pause began under the longer delay, yet at most 300 ms may be left of it now.
        // QTRY_COMPARE then polls for up to 2000 ms until it has run out.
        const int shortened = LevelPasswords::msUntilNextAttempt();
        QVERIFY2(shortened <= 300, qPrintable(QString::number(shortened)));
        QTRY_COMPARE_WITH_TIMEOUT(LevelPasswords::msUntilNextAttempt(), 0, 2000);
        // And to nothing.
        LevelPasswords::noteRefusal();
        // The refusal just noted started a pause of up to 300 ms, and a delay of zero has to end
        // it at once.
        LevelPasswords::setRefusalDelay(0);
        QCOMPARE(LevelPasswords::msUntilNextAttempt(), 0);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the .moc file has to be included after it
// for its meta-object code to be compiled.
TESSALY_TEST_MAIN(TestLevelPasswords)
#include "tst_levelpasswords.moc"
