#include "TLBonjourBrowser.h"
#include "TLBonjourRegistrar.h"
#include "TestEnvironment.h"
#include "TestMain.h"

#include <QSignalSpy>

namespace {
const QString kType = QStringLiteral("_fernlight1._tcp");

// The test runs twice: in the private namespace with the daemons, and
// without any daemon (the test variant "nodaemon").
using TestEnvironment::inDnsSdNamespace;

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
        if (!inDnsSdNamespace())
            return;
        // Never announce anything on a real network.
        const QString realNetwork = TestEnvironment::realNetworkUp();
        QVERIFY2(realNetwork.isEmpty(), qPrintable(realNetwork));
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
        if (!inDnsSdNamespace())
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
        // The namespace carries the announcement on two interfaces, so the
        // service is reported twice; no list names it twice.
        QTRY_COMPARE_WITH_TIMEOUT(listed(last(), name), 1, 10000);
        // The report from the other interface: an absence check (no list
        // names it twice), and nothing tells when that report came.
        QTest::qWait(300);
        for (const QList<QVariant> &args : std::as_const(lists))
            QVERIFY(listed(args.first().value<QList<TLBonjourRecord>>(), name) <= 1);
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
        if (!inDnsSdNamespace())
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
        // An absence check: nothing tells when the new browse has heard
        // all the daemon would report.
        QTest::qWait(300);
        QVERIFY(browser.currentRecords().isEmpty());
    }

    // Without a daemon both calls report the DNS-SD error.
    void withoutDaemon()
    {
        if (inDnsSdNamespace())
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
