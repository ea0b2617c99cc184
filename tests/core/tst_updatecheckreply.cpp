/*
 * Checks how the body of an update check reply is read and how two version numbers are compared.
 * Both tests are driven by tables: the _data function names the cases, and the function of the
 * same name runs once for each row. An empty expected version stands for "none found", which is
 * why parse() derives the expected hasReleaseVersion() from it.
 */
#include "TestMain.h"
#include "UpdateCheckReply.h"

class TestUpdateCheckReply : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("beta");
        QTest::newRow("empty") << QByteArray() << QString() << QString();
        // Has the shape of a tag but is only eight characters long and names neither release nor
        // beta.
        QTest::newRow("eight characters") << QByteArray("<r=1.0.>") << QString() << QString();
        QTest::newRow("release and beta") << QByteArray("<release=1.0.1><beta=1.1.0>") << "1.0.1" << "1.1.0";
        QTest::newRow("no closing bracket") << QByteArray("<release=1.0.1") << "1.0.1" << QString();
        QTest::newRow("two-digit part") << QByteArray("<release=1.0.10>") << "1.0.10" << QString();
        QTest::newRow("blanks around the version") << QByteArray("<release= 1.0.2 \r\n>") << "1.0.2" << QString();
        QTest::newRow("after text and a bracket") << QByteArray("ok><release=1.2.3>") << "1.2.3" << QString();
        // A line break before the tag hides it, while other text on the same line, as in the row
        // above, does not.
        QTest::newRow("after a line break") << QByteArray("\n<release=1.0.1>") << QString() << QString();
        QTest::newRow("the last release counts") << QByteArray("<release=1.0.1><release=1.0.3>") << "1.0.3"
                                                 << QString();
        // The last tag decides even when its version cannot be read; there is no falling back to
        // the 1.0.3 before it.
        QTest::newRow("a broken last release") << QByteArray("<release=1.0.3><release=soon>") << QString()
                                               << QString();
        QTest::newRow("tag case matters") << QByteArray("<RELEASE=1.0.1>") << QString() << QString();
        QTest::newRow("four parts") << QByteArray("<release=1.0.1.4>") << QString() << QString();
        QTest::newRow("letters") << QByteArray("<release=1.a.1>") << QString() << QString();
        QTest::newRow("beta only") << QByteArray("<beta=1.1.0>") << QString() << "1.1.0";
        QTest::newRow("error page") << QByteArray("<html><body><h1>500 Internal Server Error</h1></body></html>")
                                    << QString() << QString();
        // The length is given because a zero byte would otherwise end the array: 15 + 1 + 15
        // characters and the literal's own closing zero make 32. Only the first tag counts.
        QTest::newRow("cut at a zero byte") << QByteArray("<release=1.0.1>\0<release=2.0.0>", 32) << "1.0.1"
                                            << QString();
        // Only the four characters before the zero byte are left to read.
        QTest::newRow("zero byte leaves too little") << QByteArray("<rel\0ease=1.0.1>", 16) << QString()
                                                     << QString();
    }
    void parse()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, release);
        QFETCH(QString, beta);
        const UpdateCheckReply reply = UpdateCheckReply::parse(body);
        QCOMPARE(reply.releaseVersion(), release);
        QCOMPARE(reply.hasReleaseVersion(), !release.isEmpty());
        QCOMPARE(reply.betaVersion(), beta);
    }

    void newerVersion_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("newer");
        QTest::newRow("patch") << "1.0.1" << "1.0.0" << true;
        QTest::newRow("equal") << "1.0.0" << "1.0.0" << false;
        QTest::newRow("older") << "0.9.9" << "1.0.0" << false;
        // Compared as text, "1.0.10" would sort before "1.0.9", since '1' is less than '9'.
        QTest::newRow("numbers, not text") << "1.0.10" << "1.0.9" << true;
        QTest::newRow("minor beats patch") << "1.1.0" << "1.0.5" << true;
        QTest::newRow("major") << "2.0.0" << "1.9.9" << true;
        QTest::newRow("older major, newer minor") << "0.9.0" << "1.0.0" << false;
        QTest::newRow("empty") << "" << "1.0.0" << false;
        QTest::newRow("two parts") << "1.1" << "1.0.0" << false;
        QTest::newRow("running two parts") << "1.0.1" << "1.0" << false;
        // A running version needs three parts, but a part that is no number does not stop the
        // comparison: here 1.0.1 still counts as newer than 1.x.0.
        QTest::newRow("running part not a number") << "1.0.1" << "1.x.0" << true;
    }
    void newerVersion()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, running);
        QFETCH(bool, newer);
        QCOMPARE(UpdateCheckReply::isNewerVersion(candidate, running), newer);
    }
};

TESSALY_TEST_MAIN(TestUpdateCheckReply)
#include "tst_updatecheckreply.moc"
