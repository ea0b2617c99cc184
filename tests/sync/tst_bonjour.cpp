#include "TLBonjourBrowser.h"
#include "TLBonjourRegistrar.h"
#include "TestMain.h"

#include <QNetworkInterface>
#include <QSignalSpy>

namespace {
const QString kType = QStringLiteral("_fernlight1._tcp");

// The test runs twice: in the private namespace with the daemons, and
// without any daemon (the test variant "nodaemon").
bool inNamespace()
{
    return qgetenv("TESSALY_IN_DNSSD_NAMESPACE") == "1";
}

int listed(const QList<TLBonjourRecord> &records, const QString &name)
{
    int n = 0;
    for (const TLBonjourRecord &r : records)
        n += r.serviceName == name && r.registeredType == kType ? 1 : 0;
    return n;
}
} // namespace

// Runs in a private network namespace with its own dbus and avahi daemons
// (tests/support/dnssd-namespace.sh).
class TestBonjour : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<TLBonjourRecord>();
        qRegisterMetaType<QList<TLBonjourRecord>>();
        if (!inNamespace())
            return;
        // Never announce anything on a real network.
        for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
            QVERIFY2(i.flags().testFlag(QNetworkInterface::IsLoopBack) || !i.flags().testFlag(QNetworkInterface::IsUp),
                     qPrintable(QStringLiteral("not in a private namespace: %1 is up").arg(i.name())));
        }
    }

    void recordEquality()
    {
        const TLBonjourRecord a(QStringLiteral("n"), kType, QString());
        QCOMPARE(a, TLBonjourRecord(QStringLiteral("n"), kType, QString()));
        QVERIFY(a != TLBonjourRecord(QStringLiteral("n"), kType, QStringLiteral("local")));
        QVERIFY(a != TLBonjourRecord(QStringLiteral("N"), kType, QString()));
        QCOMPARE(TLBonjourRecord(), TLBonjourRecord(QString(), QString(), QString()));
    }

    // The own announcement is listed once while it lives and gone after.
    void registerAndBrowse()
    {
        if (!inNamespace())
            QSKIP("needs the private namespace with its daemons (tst_bonjour)");
        const QString name = QStringLiteral("Tessaly:Win test");
        TLBonjourBrowser browser;
        QSignalSpy lists(&browser, &TLBonjourBrowser::currentBonjourRecordsChanged);
        QSignalSpy browseErrors(&browser, &TLBonjourBrowser::error);
        browser.browseServiceType(kType);

        auto *registrar = new TLBonjourRegistrar;
        QSignalSpy registered(registrar, &TLBonjourRegistrar::serviceRegistered);
        QSignalSpy registerErrors(registrar, &TLBonjourRegistrar::error);
        registrar->registerService(TLBonjourRecord(name, kType, QString()), 4242);
        QTRY_COMPARE_WITH_TIMEOUT(registered.count(), 1, 10000);
        const auto record = registered.first().first().value<TLBonjourRecord>();
        QCOMPARE(record.serviceName, name);
        QCOMPARE(record.registeredType, kType);
        QVERIFY(!record.replyDomain.isEmpty());

        // A second registration through the same registrar is refused.
        registrar->registerService(TLBonjourRecord(QStringLiteral("other"), kType, QString()), 4243);

        const auto last = [&] {
            return lists.isEmpty() ? QList<TLBonjourRecord>() : lists.last().first().value<QList<TLBonjourRecord>>();
        };
        QTRY_COMPARE_WITH_TIMEOUT(listed(last(), name), 1, 10000);
        QTest::qWait(300); // more reports (other protocols) must not list it twice
        QCOMPARE(listed(last(), name), 1);
        QCOMPARE(listed(last(), QStringLiteral("other")), 0);
        QCOMPARE(browser.currentRecords(), last());

        delete registrar;
        QTRY_COMPARE_WITH_TIMEOUT(listed(last(), name), 0, 10000);
        QCOMPARE(browseErrors.count(), 0);
        QCOMPARE(registerErrors.count(), 0);
    }

    // Browsing again starts from an empty list: the services of the
    // earlier browse are no longer watched and must not stay listed.
    void browsingAgainStartsEmpty()
    {
        if (!inNamespace())
            QSKIP("needs the private namespace with its daemons (tst_bonjour)");
        const QString name = QStringLiteral("Tessaly:Win again");
        TLBonjourRegistrar registrar;
        registrar.registerService(TLBonjourRecord(name, kType, QString()), 4244);
        TLBonjourBrowser browser;
        QSignalSpy lists(&browser, &TLBonjourBrowser::currentBonjourRecordsChanged);
        browser.browseServiceType(kType);
        QTRY_COMPARE_WITH_TIMEOUT(listed(browser.currentRecords(), name), 1, 10000);

        browser.browseServiceType(QStringLiteral("_tessalyother._tcp"));
        QVERIFY(browser.currentRecords().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!lists.isEmpty() && lists.last().first().value<QList<TLBonjourRecord>>().isEmpty(),
                                 5000);
        QTest::qWait(300);
        QVERIFY(browser.currentRecords().isEmpty());
    }

    // Without a daemon both calls report the DNS-SD error.
    void withoutDaemon()
    {
        if (inNamespace())
            QSKIP("runs without daemons (tst_bonjour_nodaemon)");
        TLBonjourRegistrar registrar;
        QSignalSpy registerErrors(&registrar, &TLBonjourRegistrar::error);
        registrar.registerService(TLBonjourRecord(QStringLiteral("x"), kType, QString()), 4242);
        TLBonjourBrowser browser;
        QSignalSpy browseErrors(&browser, &TLBonjourBrowser::error);
        browser.browseServiceType(kType);
        QCOMPARE(registerErrors.count(), 1);
        QCOMPARE(registerErrors.first().first().value<DNSServiceErrorType>(), DnsSdError::ServiceNotRunning);
        QCOMPARE(browseErrors.count(), 1);
        QCOMPARE(browseErrors.first().first().value<DNSServiceErrorType>(), DnsSdError::ServiceNotRunning);
    }
};

TESSALY_TEST_MAIN(TestBonjour)
#include "tst_bonjour.moc"
