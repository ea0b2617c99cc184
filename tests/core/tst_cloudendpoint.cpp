#include "CloudEndpoint.h"
#include "TestMain.h"

#include <QNetworkRequest>
#include <QSettings>

class TestCloudEndpoint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QSettings().clear();
        CloudEndpoint::setTransferTimeoutMs(0);
    }

    void storedAddress_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("used");   // empty: refused
        QTest::addColumn<QString>("reason"); // why, when refused
        const QString service = QStringLiteral("https://cloud.brindleworks.com");
        const QString plain = QStringLiteral("plain http is taken only for this computer");
        QTest::newRow("nothing stored") << QString() << service << QString();
        // Set but empty: not taken for the default service.
        QTest::newRow("empty") << "" << QString() << "it is empty; remove the line to use the default service";
        QTest::newRow("only spaces") << "  " << QString() << "it is empty; remove the line to use the default service";
        QTest::newRow("https anywhere") << "https://sync.example.org/base" << "https://sync.example.org/base"
                                        << QString();
        QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080" << QString();
        QTest::newRow("http on localhost") << "http://localhost:81" << "http://localhost:81" << QString();
        QTest::newRow("http on ::1") << "http://[::1]:9" << "http://[::1]:9" << QString();
        QTest::newRow("http on another host") << "http://sync.example.org" << QString() << plain;
        QTest::newRow("http on a private address") << "http://10.0.0.1" << QString() << plain;
        QTest::newRow("loopback-looking name") << "http://127.0.0.1.example.org" << QString() << plain;
        QTest::newRow("localhost with a dot") << "http://localhost.:80" << QString() << plain;
        QTest::newRow("other scheme") << "ftp://127.0.0.1" << QString() << "only https addresses are taken";
        QTest::newRow("credentials in the address") << "https://user:secret@sync.example.org" << QString()
                                                    << "it carries a user name or a password";
        QTest::newRow("a fragment") << "https://sync.example.org/#x" << QString() << "it carries a query or a fragment";
        QTest::newRow("not an address") << "cloud service" << QString() << "it is not a complete web address";
    }
    // A refused address is never replaced by the default service: nothing
    // is used, and the reason names the setting.
    void storedAddress()
    {
        QFETCH(QString, stored);
        QFETCH(QString, used);
        QFETCH(QString, reason);
        if (!stored.isNull())
            QSettings().setValue(QStringLiteral("cloudServiceUrl"), stored);
        QCOMPARE(CloudEndpoint::baseUrl(), QUrl(used));
        if (used.isEmpty()) {
            QVERIFY(!CloudEndpoint::url(QStringLiteral("/cloud/x.php")).isValid());
            QVERIFY(CloudEndpoint::request(QStringLiteral("/cloud/x.php")).url().isEmpty());
            const QString refusal = CloudEndpoint::refusal();
            QVERIFY2(refusal.startsWith(QLatin1String("The cloud service address in the setting \"cloudServiceUrl\" is "
                                                      "refused: ")),
                     qPrintable(refusal));
            QVERIFY2(refusal.contains(reason), qPrintable(refusal));
            // The key the cloud's sync record goes by stays that of the
            // configured host.
            QCOMPARE(CloudEndpoint::hostName(), QUrl(stored.trimmed()).host());
        } else {
            QCOMPARE(CloudEndpoint::refusal(), QString());
            QCOMPARE(CloudEndpoint::hostName(), QUrl(used).host());
        }
    }

    void oneServiceByAnyOfItsSpellings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("theDefault");
        QTest::newRow("nothing stored") << QString() << true;
        QTest::newRow("the default spelt out") << "https://cloud.brindleworks.com" << true;
        QTest::newRow("capitals, its port and a slash") << "https://CLOUD.Brindleworks.com:443/" << true;
        QTest::newRow("a longer host") << "https://cloud.brindleworks.com.evil.example" << false;
        QTest::newRow("another port") << "https://cloud.brindleworks.com:8443" << false;
        QTest::newRow("a path") << "https://cloud.brindleworks.com/other" << false;
        QTest::newRow("refused") << "http://cloud.brindleworks.com" << false;
    }
    // A token is bound to its service by this id: another spelling of the
    // same service keeps it, any other service does not get it.
    void oneServiceByAnyOfItsSpellings()
    {
        QFETCH(QString, stored);
        QFETCH(bool, theDefault);
        if (!stored.isNull())
            QSettings().setValue(CloudEndpoint::settingsKey(), stored);
        const QString id = CloudEndpoint::serviceInForce();
        QCOMPARE(id == CloudEndpoint::serviceId(CloudEndpoint::defaultBaseUrl()), theDefault);
        QCOMPARE(CloudEndpoint::isDefaultService(id), theDefault);
        QCOMPARE(id.isEmpty(), !CloudEndpoint::refusal().isEmpty());
    }

    void pathsJoinTheBaseAndCarryTheQuery()
    {
        QSettings().setValue(CloudEndpoint::settingsKey(), QStringLiteral("https://sync.example.org/base/"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("PLATFORM"), QStringLiteral("WINDOWS"));
        QCOMPARE(CloudEndpoint::url(QStringLiteral("/cloud/check/latestversion.php"), query),
                 QUrl(QStringLiteral("https://sync.example.org/base/cloud/check/latestversion.php?PLATFORM=WINDOWS")));

        QSettings().setValue(CloudEndpoint::settingsKey(), QStringLiteral("http://127.0.0.1:4711"));
        const QNetworkRequest request = CloudEndpoint::request(QStringLiteral("/cloud/loginuser.php"));
        QCOMPARE(request.url(), QUrl(QStringLiteral("http://127.0.0.1:4711/cloud/loginuser.php")));
        QCOMPARE(request.transferTimeout(), 30000);

        CloudEndpoint::setTransferTimeoutMs(250);
        QCOMPARE(CloudEndpoint::request(QStringLiteral("/x")).transferTimeout(), 250);
    }
};

TESSALY_TEST_MAIN(TestCloudEndpoint)
#include "tst_cloudendpoint.moc"
