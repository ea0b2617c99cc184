#include "RefusedAddressTrap.h"

#include "CloudEndpoint.h"

#include <QNetworkProxy>
#include <QSettings>
#include <QTcpSocket>
#include <QTest>

RefusedAddressTrap::RefusedAddressTrap()
{
    m_listener.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_listener, &QTcpServer::newConnection, &m_listener, [this] {
        while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
            ++m_connections;
            socket->abort();
            socket->deleteLater();
        }
    });
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_proxy.port()));
}

RefusedAddressTrap::~RefusedAddressTrap()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void RefusedAddressTrap::addAddressData()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("plain http to another host") << "http://sync.example.org/base";
    QTest::newRow("plain http to a private address") << "http://10.0.0.7:%PORT%";
    QTest::newRow("plain http to an address elsewhere") << "http://192.0.2.10:%PORT%";
    QTest::newRow("localhost with a dot") << "http://localhost.:%PORT%";
    QTest::newRow("localhost in a domain") << "http://localhost.example.org:%PORT%";
    QTest::newRow("127.0.0.1 in a domain") << "http://127.0.0.1.example.org:%PORT%";
    QTest::newRow("credentials in the address") << "https://user:secret@127.0.0.1:%PORT%";
    QTest::newRow("a query in the address") << "https://sync.example.org/?to=127.0.0.1";
    QTest::newRow("another scheme") << "ftp://127.0.0.1:%PORT%";
    QTest::newRow("not an address") << "cloud service";
}

void RefusedAddressTrap::useAddress(const QString &address)
{
    QSettings settings;
    settings.setValue(CloudEndpoint::settingsKey(),
                      QString(address).replace(QLatin1String("%PORT%"), QString::number(m_listener.serverPort())));
    settings.sync();
}

QString RefusedAddressTrap::arrivals(int waitMs)
{
    // An absence check: nothing tells when a request that should not have
    // been made would have come.
    QTest::qWait(waitMs);
    QStringList seen;
    if (m_connections > 0)
        seen << QStringLiteral("%1 connection(s) to the listener").arg(m_connections);
    for (const CloudServiceDouble::Request &request : m_proxy.requests())
        seen << QStringLiteral("through the proxy: %1 %2").arg(QString::fromLatin1(request.method), request.path);
    return seen.join(QLatin1String("; "));
}
