#include "BWDBHelper.h"
#include "BWDeclarativeView.h"
#include "Clock.h"
#include "CloudAccount.h"
#include "DBHandler.h"
#include "FL1SyncController.h"
#include "LogCapture.h"
#include "PartnerAppDouble.h"
#include "SyncFixture.h"
#include "SyncPartnerApprovals.h"
#include "SyncServer.h"
#include "TLAlertViewer.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTimeZone>
#include <QTimer>

using namespace SyncFixture;

namespace {

QByteArray document(const QByteArray &sections)
{
    return "<!DOCTYPE SYNC>\n<SYNC Sender=\"PHONE\" Version=\"1.0\">\n" + sections + "</SYNC>\n";
}

// The phone's changes: one new item, and the attachments it has already.
QByteArray phoneChanges(const QByteArray &hasAttachments = QByteArray())
{
    QByteArray list;
    if (!hasAttachments.isEmpty())
        list = "<ATTACHMENT_LIST>\n<ATTACHMENT_UID_LIST>\n<RECORD uid=\"" + hasAttachments
            + "\"/>\n</ATTACHMENT_UID_LIST>\n</ATTACHMENT_LIST>\n";
    return document("<INSERT_UPDATE>\n<tlitems>\n<RECORD uid=\"i9\" name=\"from phone\"/>\n</tlitems>\n"
                    "</INSERT_UPDATE>\n" + list);
}

QByteArray phoneAttachment(const QByteArray &uid, const QByteArray &content)
{
    return document("<INSERT_UPDATE>\n<tlattachments>\n<RECORD uid=\"" + uid + "\" itemuid=\"i9\" attachment=\"" + content
                    + "\"/>\n</tlattachments>\n</INSERT_UPDATE>\n");
}

QString stored(const QString &statement, const QVariantList &values = {})
{
    const QStringList rows = TestDatabase::column(statement, values);
    return rows.isEmpty() ? QString() : rows.first();
}

// A document with nothing in it: an exchange that changes only the sync
// records.
const QByteArray kNothing = document(QByteArray());

// The cloud's sync record, as the cloud client keeps it.
QStringList cloudRecord()
{
    return TestDatabase::column(QStringLiteral("select lastsync || ' ' || success from tlsync where syncpartner=?"),
                                { CloudAccount::partnerKey(QStringLiteral("ann@example.org")) });
}

// The lines of one dump that are not in the other.
QStringList difference(const QStringList &a, const QStringList &b)
{
    QStringList out;
    for (const QString &line : a) {
        if (!b.contains(line))
            out << line;
    }
    return out;
}

// Asks for a code and then to sync under the id; returns the code line.
QByteArray askToSync(PartnerAppDouble &phone, const QByteArray &id)
{
    phone.sendLine("+FIRST SYNC");
    QByteArray code = phone.takeUntil("\n", 5000);
    code += phone.takeUntil("\n", 500);
    phone.sendLine("+GET SYNC " + id);
    return code;
}

// The user allows the id through the server's question; the partner then
// leaves without exchanging anything.
bool pairThroughQuestion(SyncServer &server, const QByteArray &id)
{
    QSignalSpy asked(&server, &SyncServer::pairingApprovalRequested);
    PartnerAppDouble phone;
    if (!phone.connectTo(server.serverPort()))
        return false;
    askToSync(phone, id);
    if (!QTest::qWaitFor([&] { return asked.count() == 1; }, 5000))
        return false;
    server.answerPairing(QString::fromUtf8(id), true);
    const bool served = !phone.takeUntil("\n-GET SYNC\n").isEmpty();
    phone.abort();
    return served && QTest::qWaitFor([&] { return !server.hasActiveConnection(); }, 5000);
}

} // namespace

class TestSyncServer : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<SyncServer> m_server;

    quint16 port() const { return m_server->serverPort(); }
    void approve(const QString &id) { QSettings().setValue(QStringLiteral("syncApprovedPartners"), QStringList { id }); }
    static std::unique_ptr<SyncServer> startServer()
    {
        auto server = std::make_unique<SyncServer>();
        server->setDatabase(QSqlDatabase::database(QStringLiteral("MASTER")));
        return server->start(QHostAddress::LocalHost) ? std::move(server) : nullptr;
    }
    // The document the desktop sends the partner now.
    QByteArray changesFor(const QString &id)
    {
        return engine(Partner)->getChangesForSyncPartner(id).text + "\n-GET SYNC\n";
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }

    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        Clock::pin(QDateTime(QDate(2024, 6, 3), QTime(9, 15), QTimeZone::utc()));
        QSettings().remove(QStringLiteral("syncApprovedPartners"));
        QVERIFY(row(QStringLiteral("tlitems"), { { "uid", "i1" }, { "name", "desk" } }));
        QVERIFY(row(QStringLiteral("tlattachments"),
                    { { "uid", "a1" }, { "itemuid", "i1" }, { "link", "a.txt" }, { "attachment", "Ymxv" } }));
        QVERIFY(row(QStringLiteral("tlattachments"),
                    { { "uid", "a2" }, { "itemuid", "i1" }, { "link", "b.txt" }, { "attachment", "YmFy" } }));
        m_server = startServer();
        QVERIFY(m_server);
    }

    void cleanup()
    {
        m_server.reset();
        Clock::unpin();
    }

    // Data both ways, attachments both ways, byte-exact replies, and the
    // end of the exchange reaches closeConnection().
    void wholeExchange()
    {
        approve(QStringLiteral("P1"));
        const QByteArray expectedChanges = changesFor(QStringLiteral("P1"));
        const QByteArray a1 = engine(Partner)->getChangedAttachment(QStringLiteral("a1")) + "-GETNEXT ATTACHMENT\n";
        QSignalSpy closed(m_server.get(), &SyncServer::closeConnection);

        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        // The phone has a2 already.
        const auto ex = phone.runExchange("P1", phoneChanges("a2"),
                                          { phoneAttachment("a9", "Zmlyc3Q="), phoneAttachment("a8", "c2Vjb25k") });
        QVERIFY(ex.complete);
        QCOMPARE(ex.changes, expectedChanges);
        QVERIFY(ex.changes.contains("uid=\"i1\""));
        QCOMPARE(ex.pushed, QByteArray("-REQUEST ATTACHMENTS\n"));
        QCOMPARE(ex.attachments, QList<QByteArray> { a1 });
        QCOMPARE(ex.attachmentsDone, QByteArray("-GET ATTACHMENTS\n+PUSH ATTACHMENTS\n"));
        QCOMPARE(ex.uploaded, (QList<QByteArray> { "+PUSH ATTACHMENTS\n", "+PUSH ATTACHMENTS\n" }));
        QCOMPARE(closed.count(), 1);

        QCOMPARE(stored("select name from tlitems where uid=?", { "i9" }), QStringLiteral("from phone"));
        QCOMPARE(stored("select attachment from tlattachments where uid=?", { "a9" }), QStringLiteral("Zmlyc3Q="));
        QCOMPARE(stored("select attachment from tlattachments where uid=?", { "a8" }), QStringLiteral("c2Vjb25k"));
        // Recorded at the moment the desktop's document was built.
        QCOMPARE(engine(Partner)->getLastSyncDateForSyncPartner(QStringLiteral("P1")), Clock::nowUtc());
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->hasActiveConnection(), 2000);
    }

    // Document text before the end marker on the same line is part of the
    // attachment.
    void attachmentMarkerAfterText()
    {
        approve(QStringLiteral("P1"));
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+GET SYNC P1");
        QVERIFY(!phone.takeUntil("\n-GET SYNC\n").isEmpty());
        phone.sendLine("+PUSH SYNC");
        phone.sendDocument(phoneChanges("a1\"/><RECORD uid=\"a2"));
        phone.sendLine("-PUSH SYNC");
        QVERIFY(!phone.takeUntil("-REQUEST ATTACHMENTS\n").isEmpty());
        phone.sendLine("+GET ATTACHMENTS");
        QCOMPARE(phone.takeUntil("+PUSH ATTACHMENTS\n"), QByteArray("-GET ATTACHMENTS\n+PUSH ATTACHMENTS\n"));
        QByteArray doc = phoneAttachment("a8", "c2Vjb25k");
        doc.chop(1);
        phone.sendDocument(doc + "-PUSHNEXT ATTACHMENT");
        QCOMPARE(phone.takeUntil("+PUSH ATTACHMENTS\n"), QByteArray("+PUSH ATTACHMENTS\n"));
        QCOMPARE(stored("select attachment from tlattachments where uid=?", { "a8" }), QStringLiteral("c2Vjb25k"));
    }

    void pairing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("approved") << "allow";
        QTest::newRow("refused") << "deny";
        QTest::newRow("no answer") << "timeout";
    }

    // A new partner gets its code and nothing else until the user allows
    // it; a refusal or silence closes the connection.
    void pairing()
    {
        QFETCH(QString, answer);
        m_server->setPairingTimeout(300);
        const QByteArray expectedChanges = changesFor(QStringLiteral("NEW"));
        QSignalSpy asked(m_server.get(), &SyncServer::pairingApprovalRequested);
        QSignalSpy settled(m_server.get(), &SyncServer::pairingFinished);
        LogCapture log;

        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+FIRST SYNC");
        QByteArray codeReply = phone.takeUntil("\n", 5000);
        codeReply += phone.takeUntil("\n", 500);
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\n-FIRST SYNC (\\d{4})\\n$"))
                                              .match(QString::fromLatin1(codeReply));
        QVERIFY2(m.hasMatch(), codeReply.constData());
        QVERIFY(m_server->alertViewer() && m_server->alertViewer()->isVisible());
        QCOMPARE(m_server->alertViewer()->view()->published(QStringLiteral("qtAlertMessage")).toString(),
                 QStringLiteral("To authorize the new sync partner enter the confirmation code: ") + m.captured(1));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QLatin1String("confirmation code")), qPrintable(line));

        phone.sendLine("+GET SYNC NEW");
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 5000);
        QCOMPARE(asked.first().first().toString(), QStringLiteral("NEW"));
        QCOMPARE(asked.first().at(1).toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(!m_server->alertViewer()->isVisible());
        // Until the user answers, the phone waits and gets nothing.
        phone.sendLine("+PUSH SYNC");
        QTest::qWait(50);
        QCOMPARE(phone.takeAll(), QByteArray());
        QVERIFY(phone.isConnected());

        if (answer == QLatin1String("allow")) {
            m_server->answerPairing(QStringLiteral("NEW"), true);
            QCOMPARE(phone.takeUntil("\n-GET SYNC\n"), expectedChanges);
            QVERIFY(SyncServer::approvedPartners().contains(QStringLiteral("NEW")));
            // The line sent while waiting is handled after the answer.
            phone.sendDocument(phoneChanges());
            phone.sendLine("-PUSH SYNC");
            QCOMPARE(phone.takeUntil("-REQUEST ATTACHMENTS\n"), QByteArray("-REQUEST ATTACHMENTS\n"));
            QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid='i9'")), 1);
        } else {
            if (answer == QLatin1String("deny"))
                m_server->answerPairing(QStringLiteral("NEW"), false);
            QVERIFY(phone.waitForClosed());
            QCOMPARE(phone.takeAll(), QByteArray());
            QVERIFY(!SyncServer::approvedPartners().contains(QStringLiteral("NEW")));
            QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);
            // A late answer changes nothing.
            m_server->answerPairing(QStringLiteral("NEW"), true);
            QTest::qWait(20);
            QVERIFY(!SyncServer::approvedPartners().contains(QStringLiteral("NEW")));
        }
        QCOMPARE(settled.count(), 1);
        QCOMPARE(settled.first().at(1).toBool(), answer == QLatin1String("allow"));
    }

    void unapprovedGetsNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("unknown id without a code") << QByteArray("+GET SYNC STRANGER\n");
        QTest::newRow("empty id after a code") << QByteArray("+FIRST SYNC\n+GET SYNC\n");
        QTest::newRow("push first") << QByteArray("+PUSH SYNC\n");
        QTest::newRow("attachments first") << QByteArray("+GET ATTACHMENTS\n");
        QTest::newRow("upload first") << QByteArray("<x/>-PUSHNEXT ATTACHMENT\n");
        QTest::newRow("end first") << QByteArray("-PUSH ATTACHMENTS\n");
        // Nothing is held for a partner that is not approved: a line longer
        // than a few KiB ends the connection before its end arrives.
        QTest::newRow("long line, no end yet") << QByteArray(8 * 1024, 'x');
        QTest::newRow("long id") << "+FIRST SYNC\n+GET SYNC " + QByteArray(6 * 1024, 'i');
        QTest::newRow("long line while asked about") << "+FIRST SYNC\n+GET SYNC NEW\n" + QByteArray(8 * 1024, 'x');
    }

    // Nothing is read or written for a partner the user never allowed, and
    // the exchange commands wait for an allowed "+GET SYNC".
    void unapprovedGetsNothing()
    {
        QFETCH(QByteArray, bytes);
        const QStringList before = dump();
        QSignalSpy closed(m_server.get(), &SyncServer::closeConnection);
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.send(bytes);
        QVERIFY(phone.waitForClosed());
        QVERIFY(!phone.takeAll().contains("SYNC>"));
        QCOMPARE(dump(), before);
        QCOMPARE(closed.count(), 0);
    }

    void partnerIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("history");
        QTest::addColumn<QString>("outcome");
        const QString cloudKey = CloudAccount::partnerKey(QStringLiteral("ann@example.org"));
        QTest::newRow("never seen") << "P-NEW" << "none" << "asked";
        QTest::newRow("approved in this session") << "P-NOW" << "approved now" << "served";
        QTest::newRow("approved in an earlier session") << "P-EARLIER" << "approved earlier" << "served";
        QTest::newRow("record of a partner exchange") << "P-SHARED" << "exchanged, approval elsewhere" << "served";
        QTest::newRow("only a cloud-written record") << "P-CLOUDREC" << "cloud record" << "asked";
        QTest::newRow("withdrawn by a reset") << "P-RESET" << "exchanged, then reset" << "asked";
        QTest::newRow("the cloud key") << cloudKey << "none" << "refused";
        QTest::newRow("cloud key's form, approved") << "SYNC.EXAMPLE.ORG:BOB@EXAMPLE.ORG" << "approved earlier"
                                                    << "refused";
        QTest::newRow("hardware address, approved earlier") << "00:1A:2B:3C:4D:5E" << "approved earlier"
                                                            << "served";
        QTest::newRow("longer than the column") << QString(201, QLatin1Char('p')) << "approved earlier" << "refused";
        QTest::newRow("control character") << "P\tTAB" << "approved earlier" << "refused";
    }

    // Who gets in, played over loopback: the partner asks for a code and
    // then to sync. A served partner changes nothing but its own sync
    // records; the others change nothing at all, and the cloud's record is
    // never touched.
    void partnerIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, history);
        QFETCH(QString, outcome);
        const QByteArray rawId = id.toUtf8();
        QVERIFY(engine(Cloud)->setLastSyncForSyncPartner(CloudAccount::partnerKey(QStringLiteral("ann@example.org")),
                                                         Clock::nowUtc().addDays(-1)));
        if (history == QLatin1String("approved now")) {
            QVERIFY(pairThroughQuestion(*m_server, rawId));
        } else if (history == QLatin1String("approved earlier")) {
            if (outcome == QLatin1String("refused")) {
                // Never asked about: as if the settings said so.
                SyncPartnerApprovals::approve(id);
            } else {
                // Paired through the server of an earlier start of the program.
                std::unique_ptr<SyncServer> earlier = startServer();
                QVERIFY(earlier && pairThroughQuestion(*earlier, rawId));
            }
        } else if (history.startsWith(QLatin1String("exchanged"))) {
            approve(id);
            PartnerAppDouble phone;
            QVERIFY(phone.connectTo(port()));
            QVERIFY(phone.runExchange(rawId, kNothing).complete);
            QTRY_VERIFY_WITH_TIMEOUT(!m_server->hasActiveConnection(), 5000);
            if (history.endsWith(QLatin1String("reset")))
                QVERIFY(DBHandler().resetSyncWithPartner(BWDBHelper::masterDatabase(), id, nullptr));
            else
                SyncPartnerApprovals::withdraw(id); // allowed on another computer of the same database
        } else if (history == QLatin1String("cloud record")) {
            QVERIFY(engine(Cloud)->setLastSyncForSyncPartner(id, Clock::nowUtc().addDays(-2)));
        }
        Clock::advance(60 * 1000);
        const QStringList before = dump();
        const QStringList cloudBefore = cloudRecord();
        QCOMPARE(cloudBefore.size(), 1);
        const QByteArray expected = changesFor(id);
        QSignalSpy asked(m_server.get(), &SyncServer::pairingApprovalRequested);

        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        QVERIFY(askToSync(phone, rawId).startsWith("\n-FIRST SYNC "));
        if (outcome == QLatin1String("served")) {
            QCOMPARE(phone.takeUntil("\n-GET SYNC\n"), expected);
            phone.sendLine("+PUSH SYNC");
            phone.sendDocument(kNothing);
            phone.sendLine("-PUSH SYNC");
            QCOMPARE(phone.takeUntil("-REQUEST ATTACHMENTS\n"), QByteArray("-REQUEST ATTACHMENTS\n"));
            const QStringList after = dump();
            for (const QString &line : difference(after, before) + difference(before, after))
                QVERIFY2(line.startsWith(QStringLiteral("tlsync: syncpartner=%1|").arg(id)), qPrintable(line));
            QCOMPARE(engine(Partner)->getLastSyncDateForSyncPartner(id), Clock::nowUtc());
            QVERIFY(engine(Partner)->hasPartnerExchangeRecord(id));
        } else {
            if (outcome == QLatin1String("asked")) {
                QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 5000);
                QCOMPARE(asked.first().first().toString(), id);
                m_server->answerPairing(id, false);
            }
            QVERIFY(phone.waitForClosed());
            QCOMPARE(asked.count(), outcome == QLatin1String("asked") ? 1 : 0);
            QCOMPARE(phone.takeAll(), QByteArray());
            QCOMPARE(dump(), before);
        }
        QCOMPARE(cloudRecord(), cloudBefore);
    }

    // Commands and document lines split by the network are handled whole.
    void splitLines()
    {
        approve(QStringLiteral("P1"));
        const QByteArray expected = changesFor(QStringLiteral("P1"));
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.send("+GET SY");
        QTest::qWait(30);
        QCOMPARE(phone.takeAll(), QByteArray());
        phone.send("NC P1\r\n+PUSH");
        QCOMPARE(phone.takeUntil("\n-GET SYNC\n"), expected);
        const QByteArray doc = phoneChanges();
        const qsizetype cut = doc.indexOf("from") + 2;
        phone.send(" SYNC\n" + doc.left(cut));
        QTest::qWait(30);
        phone.send(doc.mid(cut) + "-PUSH S");
        QTest::qWait(30);
        phone.send("YNC\n");
        QCOMPARE(phone.takeUntil("-REQUEST ATTACHMENTS\n"), QByteArray("-REQUEST ATTACHMENTS\n"));
        QCOMPARE(stored("select name from tlitems where uid=?", { "i9" }), QStringLiteral("from phone"));
    }

    // A silent partner blocks nothing and is let go after the idle time.
    void silentPartner()
    {
        m_server->setIdleTimeout(400);
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->hasActiveConnection(), 2000);
        bool ticked = false;
        QTimer::singleShot(50, this, [&] { ticked = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ticked, 1000);
        QVERIFY(phone.isConnected());
        QVERIFY(phone.waitForClosed(5000));
        QVERIFY(!m_server->hasActiveConnection());
    }

    // A partner that leaves mid-push changes nothing, and the next
    // exchange starts clean.
    void disconnectMidExchange()
    {
        approve(QStringLiteral("P1"));
        const QStringList before = dump();
        QSignalSpy closed(m_server.get(), &SyncServer::closeConnection);
        {
            PartnerAppDouble phone;
            QVERIFY(phone.connectTo(port()));
            phone.sendLine("+GET SYNC P1");
            QVERIFY(!phone.takeUntil("\n-GET SYNC\n").isEmpty());
            phone.sendLine("+PUSH SYNC");
            phone.send(phoneChanges().left(60));
            QTest::qWait(30);
            phone.abort();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->hasActiveConnection(), 5000);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(dump(), before);

        PartnerAppDouble again;
        QVERIFY(again.connectTo(port()));
        // The broken-off push left no receiving state behind: these lines
        // are ignored, not collected into the next document.
        again.sendLine("<RECORD uid=\"stray\"/>");
        const auto ex = again.runExchange("P1", phoneChanges());
        QVERIFY(ex.complete);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid='i9'")), 1);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid='stray'")), 0);
    }

    // A second connection never takes over one that is exchanging: it
    // waits for its turn, and its state starts fresh.
    void secondConnection()
    {
        approve(QStringLiteral("P1"));
        PartnerAppDouble first;
        QVERIFY(first.connectTo(port()));
        first.sendLine("+GET SYNC P1");
        QVERIFY(!first.takeUntil("\n-GET SYNC\n").isEmpty());

        PartnerAppDouble second;
        QVERIFY(second.connectTo(port()));
        // The first connection's approval does not carry over.
        second.sendLine("+PUSH SYNC");
        QTest::qWait(50);
        QVERIFY(first.isConnected());
        QCOMPARE(second.takeAll(), QByteArray());

        first.sendLine("+PUSH SYNC");
        first.sendDocument(phoneChanges());
        first.sendLine("-PUSH SYNC");
        QCOMPARE(first.takeUntil("-REQUEST ATTACHMENTS\n"), QByteArray("-REQUEST ATTACHMENTS\n"));
        first.abort();
        QVERIFY(second.waitForClosed());

        PartnerAppDouble third;
        QVERIFY(third.connectTo(port()));
        QVERIFY(third.runExchange("P1", phoneChanges()).complete);
    }

    // A client that connects while the user is asked about another one
    // neither reopens nor takes over the question: the answer is for the
    // first, and the second is asked about in its own turn.
    void secondClientWhileWaiting()
    {
        QSignalSpy asked(m_server.get(), &SyncServer::pairingApprovalRequested);
        QSignalSpy settled(m_server.get(), &SyncServer::pairingFinished);
        PartnerAppDouble first;
        QVERIFY(first.connectTo(port()));
        askToSync(first, "PHONE");
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 5000);

        PartnerAppDouble second;
        QVERIFY(second.connectTo(port()));
        second.send("+FIRST SYNC\n+GET SYNC INTRUDER\n");
        QTest::qWait(100);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(settled.count(), 0);
        QCOMPARE(second.takeAll(), QByteArray());
        QVERIFY(first.isConnected());

        const QByteArray expected = changesFor(QStringLiteral("PHONE"));
        m_server->answerPairing(QStringLiteral("PHONE"), true);
        QCOMPARE(first.takeUntil("\n-GET SYNC\n"), expected);
        QCOMPARE(SyncServer::approvedPartners(), QStringList { QStringLiteral("PHONE") });
        QCOMPARE(settled.count(), 1);
        QCOMPARE(settled.first().first().toString(), QStringLiteral("PHONE"));

        first.abort();
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 2, 5000);
        QCOMPARE(asked.last().first().toString(), QStringLiteral("INTRUDER"));
        QVERIFY(second.takeUntil("\n").startsWith("\n-FIRST SYNC "));
        QVERIFY(!SyncServer::approvedPartners().contains(QStringLiteral("INTRUDER")));
    }

    // An attachment whose row cannot be read gets the reply of a uid that
    // has no row; the exchange goes on.
    void unreadableAttachment()
    {
        approve(QStringLiteral("P1"));
        const QByteArray noRow = engine(Partner)->getChangedAttachment(QStringLiteral("no-such-uid"))
            + "-GETNEXT ATTACHMENT\n";
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+GET SYNC P1");
        QVERIFY(!phone.takeUntil("\n-GET SYNC\n").isEmpty());
        phone.sendLine("+PUSH SYNC");
        phone.sendDocument(phoneChanges());
        phone.sendLine("-PUSH SYNC");
        QVERIFY(!phone.takeUntil("-REQUEST ATTACHMENTS\n").isEmpty());

        QVERIFY(BWDBHelper::runCommand(QStringLiteral("alter table tlattachments rename to tlattachments_away")));
        phone.sendLine("+GET ATTACHMENTS");
        const QByteArray reply = phone.takeUntil("-GETNEXT ATTACHMENT\n");
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("alter table tlattachments_away rename to tlattachments")));
        QCOMPARE(reply, noRow);
        phone.sendLine("+GET ATTACHMENTS");
        QCOMPARE(phone.takeUntil("-GETNEXT ATTACHMENT\n"),
                 engine(Partner)->getChangedAttachment(QStringLiteral("a2")) + "-GETNEXT ATTACHMENT\n");
        phone.sendLine("+GET ATTACHMENTS");
        QCOMPARE(phone.takeUntil("+PUSH ATTACHMENTS\n"), QByteArray("-GET ATTACHMENTS\n+PUSH ATTACHMENTS\n"));
    }

    void oversize_data()
    {
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("one long line") << true;
        QTest::newRow("long document of short lines") << false;
    }

    void oversize()
    {
        QFETCH(bool, oneLine);
        approve(QStringLiteral("P1"));
        m_server->setMaxLineBytes(1024);
        const QStringList before = dump();
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+GET SYNC P1");
        QVERIFY(!phone.takeUntil("\n-GET SYNC\n").isEmpty());
        phone.sendLine("+PUSH SYNC");
        if (oneLine) {
            phone.send(QByteArray(2000, 'x'));
        } else {
            for (int i = 0; i < 30; ++i)
                phone.sendLine("<RECORD uid=\"r" + QByteArray::number(i) + "\" name=\"" + QByteArray(40, 'n') + "\"/>");
        }
        QVERIFY(phone.waitForClosed());
        QCOMPARE(dump(), before);
    }

    // A large pushed document is written off the GUI thread: the event
    // loop (the window) goes on meanwhile, and lines the partner sends in
    // the meantime are answered after the document's own reply.
    void largePushLeavesTheLoopRunning()
    {
        QFETCH_GLOBAL(int, backend);
        // About a second of writing on either backend.
        const int rows = backend == TestDatabase::SQLite ? 20000 : 6000;
        approve(QStringLiteral("P1"));
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+GET SYNC P1");
        QVERIFY(!phone.takeUntil("\n-GET SYNC\n").isEmpty());
        QByteArray records;
        for (int i = 0; i < rows; ++i)
            records += "<RECORD uid=\"n" + QByteArray::number(i) + "\" name=\"bulk " + QByteArray::number(i)
                + "\" comment=\"" + QByteArray(200, 'c') + "\"/>\n";
        phone.sendLine("+PUSH SYNC");
        phone.sendDocument(document("<INSERT_UPDATE>\n<tlitems>\n" + records + "</tlitems>\n</INSERT_UPDATE>\n"));
        QTest::qWait(50);

        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longestGap = 0;
        QTimer tick;
        tick.setInterval(5);
        // The window reads its lists meanwhile and never finds the
        // database locked.
        int reads = 0;
        QSet<QString> counts;
        connect(&tick, &QTimer::timeout, this, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
            ++reads;
            counts << TestDatabase::column(QStringLiteral("select count(*) from tlitems")).join(QLatin1Char(','));
        });
        clock.start();
        tick.start();
        phone.send("-PUSH SYNC\n+GET ATTACHMENTS\n");
        const QByteArray replies = phone.takeUntil("-GETNEXT ATTACHMENT\n", 120000);
        const qint64 applying = clock.elapsed();
        tick.stop();
        QVERIFY(replies.startsWith("-REQUEST ATTACHMENTS\n<"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("name like 'bulk %'")), rows);
        QVERIFY(reads > 10);
        QVERIFY(counts.contains(QStringLiteral("1")));
        // The document's short transactions show as they are committed.
        for (const QString &count : std::as_const(counts))
            QVERIFY2(count.toInt() >= 1 && count.toInt() <= rows + 1, qPrintable(count));
        QVERIFY2(longestGap * 4 < applying,
                 qPrintable(QStringLiteral("longest pause %1 ms of %2 ms").arg(longestGap).arg(applying)));
    }

    // A broken document changes nothing and the protocol goes on.
    void malformedPush()
    {
        approve(QStringLiteral("P1"));
        const QStringList before = dump();
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+GET SYNC P1");
        QVERIFY(!phone.takeUntil("\n-GET SYNC\n").isEmpty());
        phone.sendLine("+PUSH SYNC");
        phone.sendLine("<SYNC><INSERT_UPDATE><tlitems><RECORD uid=\"i9\" name=\"x\"/>");
        phone.sendLine("-PUSH SYNC");
        QCOMPARE(phone.takeUntil("-REQUEST ATTACHMENTS\n"), QByteArray("-REQUEST ATTACHMENTS\n"));
        QCOMPARE(dump(), before);
        QVERIFY(!engine(Partner)->getLastSyncDateForSyncPartner(QStringLiteral("P1")).isValid());
        QVERIFY(phone.isConnected());
    }
};

TESSALY_TEST_MAIN(TestSyncServer)
#include "tst_syncserver.moc"
