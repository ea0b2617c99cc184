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
        QTest::addColumn<QString>("used");
        const QString fallback = QStringLiteral("https://cloud.brindleworks.com");
        QTest::newRow("nothing stored") << QString() << fallback;
        QTest::newRow("https anywhere") << "https://sync.example.org/base" << "https://sync.example.org/base";
        QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080";
        QTest::newRow("http on localhost") << "http://localhost:81" << "http://localhost:81";
        QTest::newRow("http on ::1") << "http://[::1]:9" << "http://[::1]:9";
        QTest::newRow("http on another host") << "http://sync.example.org" << fallback;
        QTest::newRow("http on a private address") << "http://10.0.0.1" << fallback;
        QTest::newRow("loopback-looking name") << "http://127.0.0.1.example.org" << fallback;
        QTest::newRow("other scheme") << "ftp://127.0.0.1" << fallback;
        QTest::newRow("credentials in the address") << "https://user:secret@sync.example.org" << fallback;
        QTest::newRow("not an address") << "cloud service" << fallback;
    }
    void storedAddress()
    {
        QFETCH(QString, stored);
        QFETCH(QString, used);
        if (!stored.isNull())
            QSettings().setValue(QStringLiteral("cloudServiceUrl"), stored);
        QCOMPARE(CloudEndpoint::baseUrl(), QUrl(used));
        QCOMPARE(CloudEndpoint::hostName(), QUrl(used).host());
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
