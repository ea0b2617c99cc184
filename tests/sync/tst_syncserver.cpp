#include "BWDBHelper.h"
#include "BWDeclarativeView.h"
#include "Clock.h"
#include "CloudAccount.h"
#include "DBHandler.h"
#include "DatabaseReset.h"
#include "FL1SyncController.h"
#include "LogCapture.h"
#include "PartnerAppDouble.h"
#include "SyncFixture.h"
#include "SyncPartnerApprovals.h"
#include "SyncServer.h"
#include "SyncServerFixture.h"
#include "TLAlertViewer.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

using namespace SyncFixture;
using namespace SyncServerFixture;

namespace {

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
    const QByteArray code = phone.takeLines(2);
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

class TestSyncServer : public ServedCase
{
    Q_OBJECT
private Q_SLOTS:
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

    void attachmentMarkerAfterText_data()
    {
        QTest::addColumn<int>("contentBytes");
        QTest::newRow("short line") << 8;
        // Far longer than a line is held whole, and sent in pieces.
        QTest::newRow("long line in pieces") << 300 * 1024;
    }

    // Document text before the end marker on the same line is part of the
    // attachment.
    void attachmentMarkerAfterText()
    {
        QFETCH(int, contentBytes);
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
        const QByteArray content = QByteArray(contentBytes, 'Q');
        QByteArray doc = phoneAttachment("a8", content);
        doc.replace('\n', QByteArray());
        const QByteArray line = doc + "-PUSHNEXT ATTACHMENT\n";
        // Piece by piece, with a pause between (not a wait for anything):
        // the server reads the line in the pieces the network brings.
        for (qsizetype at = 0; at < line.size(); at += 64 * 1024 - 7) {
            phone.send(line.mid(at, 64 * 1024 - 7));
            QTest::qWait(2);
        }
        QCOMPARE(phone.takeUntil("+PUSH ATTACHMENTS\n"), QByteArray("+PUSH ATTACHMENTS\n"));
        QCOMPARE(stored("select attachment from tlattachments where uid=?", { "a8" }), QString::fromLatin1(content));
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
        // Shortened only where silence is played: an answer the test gives
        // is never overtaken by it, however slow the machine is.
        const int pairingMs = 300;
        const bool silence = answer == QLatin1String("timeout");
        if (silence)
            m_server->setPairingTimeout(pairingMs);
        const QByteArray expectedChanges = changesFor(QStringLiteral("NEW"));
        QSignalSpy asked(m_server.get(), &SyncServer::pairingApprovalRequested);
        QSignalSpy settled(m_server.get(), &SyncServer::pairingFinished);
        LogCapture log;

        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+FIRST SYNC");
        const QByteArray codeReply = phone.takeLines(2);
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\n-FIRST SYNC (\\d{4})\\n$"))
                                              .match(QString::fromLatin1(codeReply));
        QVERIFY2(m.hasMatch(), codeReply.constData());
        QVERIFY(m_server->alertViewer() && m_server->alertViewer()->isVisible());
        QCOMPARE(m_server->alertViewer()->view()->published(QStringLiteral("qtAlertMessage")).toString(),
                 QStringLiteral("To authorize the new sync partner enter the confirmation code: ") + m.captured(1));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QLatin1String("confirmation code")), qPrintable(line));

        // Started before the question can be asked, and so before its time.
        QElapsedTimer sinceAsked;
        sinceAsked.start();
        phone.sendLine("+GET SYNC NEW");
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 5000);
        QCOMPARE(asked.first().first().toString(), QStringLiteral("NEW"));
        QCOMPARE(asked.first().at(1).toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(!m_server->alertViewer()->isVisible());
        // Until the user answers, the phone waits and gets nothing. An
        // absence check: nothing tells when the server has read the line.
        phone.sendLine("+PUSH SYNC");
        QTest::qWait(50);
        QCOMPARE(phone.takeAll(), QByteArray());
        // Silence is let go once its time is up (below); an answer is
        // waited for.
        if (!silence)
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
            // Silence waited for all its time: a coarse timer ends at most
            // a twentieth early.
            if (silence)
                QVERIFY2(sinceAsked.elapsed() >= pairingMs - pairingMs / 10,
                         qPrintable(QStringLiteral("closed after %1 ms").arg(sinceAsked.elapsed())));
            QCOMPARE(phone.takeAll(), QByteArray());
            QVERIFY(!SyncServer::approvedPartners().contains(QStringLiteral("NEW")));
            QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);
            // A late answer changes nothing; an answer is settled from a
            // posted call, delivered here.
            m_server->answerPairing(QStringLiteral("NEW"), true);
            QCoreApplication::sendPostedEvents();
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
        // Characters that change how the id looks, or break its line.
        QTest::newRow("right-to-left override") << QString::fromUtf8("P\u202EENOHP") << "approved earlier"
                                                << "refused";
        QTest::newRow("zero-width space") << QString::fromUtf8("P\u200B1") << "approved earlier" << "refused";
        QTest::newRow("line separator") << QString::fromUtf8("P\u20281") << "approved earlier" << "refused";
        // The limit counts characters, not UTF-16 units.
        const QString emoji = QString::fromUtf8("\U0001F4F1");
        QTest::newRow("101 emoji") << emoji.repeated(101) << "approved earlier" << "served";
        QTest::newRow("201 emoji") << emoji.repeated(201) << "approved earlier" << "refused";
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
        // Pauses between the pieces (not waits for anything) give the
        // server each on its own; every reply is compared whole.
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

    // A silent partner blocks nothing and is let go when it has not named
    // itself in time.
    void silentPartner()
    {
        const int identifyMs = 400;
        m_server->setIdentifyTimeout(identifyMs);
        // Whether the server held the connection at a turn of the event
        // loop: a turn comes between taking it and its time running out,
        // however late.
        bool held = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { held = held || m_server->hasActiveConnection(); });
        watch.start(0);
        // Started before the server can take the connection.
        QElapsedTimer sinceConnected;
        sinceConnected.start();
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        bool ticked = false;
        QTimer::singleShot(50, this, [&] { ticked = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ticked, 1000);
        QVERIFY(phone.waitForClosed(5000));
        // Let go once its time was up, not before (a coarse timer ends at
        // most a twentieth early).
        QVERIFY2(sinceConnected.elapsed() >= identifyMs - identifyMs / 10,
                 qPrintable(QStringLiteral("closed after %1 ms").arg(sinceConnected.elapsed())));
        QVERIFY(held);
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
            // A pause (not a wait for anything): the server reads the
            // beginning of the push before the phone goes.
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

    // One partner exchanges at a time: another approved one waits for its
    // turn and is then served; a connection's approval never carries over
    // to another.
    void secondConnection()
    {
        QSettings().setValue(QStringLiteral("syncApprovedPartners"), QStringList { "P1", "P2" });
        PartnerAppDouble first;
        QVERIFY(first.connectTo(port()));
        first.sendLine("+GET SYNC P1");
        QVERIFY(!first.takeUntil("\n-GET SYNC\n").isEmpty());

        PartnerAppDouble second;
        QVERIFY(second.connectTo(port()));
        second.sendLine("+GET SYNC P2");
        PartnerAppDouble third;
        QVERIFY(third.connectTo(port()));
        third.sendLine("+PUSH SYNC");
        QVERIFY(third.waitForClosed());
        QCOMPARE(third.takeAll(), QByteArray());
        QCOMPARE(second.takeAll(), QByteArray());

        first.sendLine("+PUSH SYNC");
        first.sendDocument(phoneChanges());
        first.sendLine("-PUSH SYNC");
        QCOMPARE(first.takeUntil("-REQUEST ATTACHMENTS\n"), QByteArray("-REQUEST ATTACHMENTS\n"));
        QCOMPARE(second.takeAll(), QByteArray());
        QVERIFY(second.isConnected());
        const QByteArray expected = changesFor(QStringLiteral("P2"));
        first.abort();
        QCOMPARE(second.takeUntil("\n-GET SYNC\n"), expected);
        second.sendLine("+PUSH SYNC");
        second.sendDocument(kNothing);
        second.sendLine("-PUSH SYNC");
        QCOMPARE(second.takeUntil("-REQUEST ATTACHMENTS\n"), QByteArray("-REQUEST ATTACHMENTS\n"));
        QVERIFY(engine(Partner)->hasPartnerExchangeRecord(QStringLiteral("P2")));
    }

    // One question at a time: a device that names a new id while the user
    // is asked about another gets its code at once and its question once
    // the first is settled, and neither reopens nor takes over the first.
    void secondClientWhileWaiting()
    {
        QSignalSpy asked(m_server.get(), &SyncServer::pairingApprovalRequested);
        QSignalSpy settled(m_server.get(), &SyncServer::pairingFinished);
        PartnerAppDouble first;
        QVERIFY(first.connectTo(port()));
        askToSync(first, "PHONE");
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 5000);

        LogCapture log;
        PartnerAppDouble second;
        QVERIFY(second.connectTo(port()));
        second.send("+FIRST SYNC\n+GET SYNC INTRUDER\n");
        QVERIFY(second.takeLines(2).startsWith("\n-FIRST SYNC "));
        PartnerAppDouble third;
        QVERIFY(third.connectTo(port()));
        third.sendLine("+FIRST SYNC");
        QVERIFY(third.takeLines(2).startsWith("\n-FIRST SYNC "));
        // The second's new id is taken: it waits for its question.
        QTRY_VERIFY(log.contains(QStringLiteral("A new sync partner waits: the user is asked about another one")));
        QVERIFY(second.isConnected() && third.isConnected());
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

        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 2, 5000);
        QCOMPARE(asked.last().first().toString(), QStringLiteral("INTRUDER"));
        QCOMPARE(second.takeAll(), QByteArray());
        m_server->answerPairing(QStringLiteral("INTRUDER"), false);
        QVERIFY(second.waitForClosed());
        QVERIFY(first.isConnected() && third.isConnected());
        QCOMPARE(SyncServer::approvedPartners(), QStringList { QStringLiteral("PHONE") });
    }

    void pairingAmongStrangers_data()
    {
        QTest::addColumn<int>("strangers");
        QTest::newRow("two silent after their code") << 2;
        // Every place taken: the oldest of them gives way.
        QTest::newRow("eight silent after their code") << 8;
    }

    // Devices that asked for a code and went silent keep no phone from
    // pairing: the phone gets its code at once, the alert shows it, and the
    // user is asked about the id it names, with its address.
    void pairingAmongStrangers()
    {
        QFETCH(int, strangers);
        QSignalSpy asked(m_server.get(), &SyncServer::pairingApprovalRequested);
        std::vector<std::unique_ptr<PartnerAppDouble>> silent;
        for (int i = 0; i < strangers; ++i) {
            silent.push_back(std::make_unique<PartnerAppDouble>());
            QVERIFY(silent.back()->connectTo(port()));
            silent.back()->sendLine("+FIRST SYNC");
            QVERIFY(silent.back()->takeLines(2).startsWith("\n-FIRST SYNC "));
        }
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+FIRST SYNC");
        const QByteArray code = phone.takeLines(2);
        QVERIFY2(code.startsWith("\n-FIRST SYNC ") && code.size() == 18, code.constData());
        QVERIFY(m_server->alertViewer()->isVisible());
        QVERIFY(m_server->alertViewer()
                    ->view()
                    ->published(QStringLiteral("qtAlertMessage"))
                    .toString()
                    .endsWith(QString::fromLatin1(code.mid(13, 4))));
        phone.sendLine("+GET SYNC PHONE");
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 5000);
        QCOMPARE(asked.first().first().toString(), QStringLiteral("PHONE"));
        QCOMPARE(asked.first().at(1).toString(), QStringLiteral("127.0.0.1"));
        const QByteArray expected = changesFor(QStringLiteral("PHONE"));
        m_server->answerPairing(QStringLiteral("PHONE"), true);
        QCOMPARE(phone.takeUntil("\n-GET SYNC\n"), expected);
        QVERIFY(!silent.back()->waitForClosed(50));
        QCOMPARE(silent.front()->waitForClosed(100), strangers == 8);
        QCOMPARE(asked.count(), 1);
    }

    // Strangers, one waiting for the user's answer, one that got a code and
    // more than the server keeps open, never keep an approved partner out.
    void approvedPartnerAmongStrangers()
    {
        approve(QStringLiteral("P1"));
        QSignalSpy asked(m_server.get(), &SyncServer::pairingApprovalRequested);
        PartnerAppDouble asking;
        QVERIFY(asking.connectTo(port()));
        askToSync(asking, "STRANGER");
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 5000);
        PartnerAppDouble waiting;
        QVERIFY(waiting.connectTo(port()));
        waiting.sendLine("+FIRST SYNC");
        std::vector<std::unique_ptr<PartnerAppDouble>> silent;
        for (int i = 0; i < 12; ++i) {
            silent.push_back(std::make_unique<PartnerAppDouble>());
            QVERIFY(silent.back()->connectTo(port()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_server->connectionCount() == 8, 5000);

        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        const auto ex = phone.runExchange("P1", phoneChanges());
        QVERIFY(ex.complete);
        QCOMPARE(stored("select name from tlitems where uid=?", { "i9" }), QStringLiteral("from phone"));
        // The question stands, and the one that asked for a code still
        // has it and nothing more.
        QVERIFY(asking.isConnected());
        QVERIFY(waiting.isConnected());
        QCOMPARE(asked.count(), 1);
        QVERIFY(waiting.takeAll().startsWith("\n-FIRST SYNC "));
    }

    // An attachment whose row cannot be read gets the reply of a uid that
    // has no row; the exchange goes on.
    void unreadableAttachment()
    {
        approve(QStringLiteral("P1"));
        const QByteArray noRow = "<!DOCTYPE SYNC>\n"
                                 "<SYNC Sender=\"ME\" Version=\"1.0\">\n"
                                 " <INSERT_UPDATE>\n"
                                 "  <tlattachments/>\n"
                                 " </INSERT_UPDATE>\n"
                                 "</SYNC>\n"
                                 "-GETNEXT ATTACHMENT\n";
        const QByteArray a2 = "<!DOCTYPE SYNC>\n"
                              "<SYNC Sender=\"ME\" Version=\"1.0\">\n"
                              " <INSERT_UPDATE>\n"
                              "  <tlattachments>\n"
                              "   <RECORD id=\"2\" uid=\"a2\" itemuid=\"i1\" link=\"b.txt\" attachment=\"YmFy\"/>\n"
                              "  </tlattachments>\n"
                              " </INSERT_UPDATE>\n"
                              "</SYNC>\n"
                              "-GETNEXT ATTACHMENT\n";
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
        QCOMPARE(phone.takeUntil("-GETNEXT ATTACHMENT\n"), a2);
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

    void refusedPush_data()
    {
        QTest::addColumn<QByteArray>("pushed");
        QTest::addColumn<bool>("asAttachment");
        const QByteArray item = "<tlitems>\n<RECORD uid=\"i9\" name=\"from phone\"/>\n</tlitems>\n";
        QTest::newRow("not well formed") << QByteArray("<SYNC><INSERT_UPDATE><tlitems><RECORD uid=\"i9\" name=\"x\"/>")
                                         << false;
        QTest::newRow("foreign table")
            << document("<INSERT_UPDATE>\n" + item + "<tlforeign>\n<RECORD uid=\"f1\"/>\n</tlforeign>\n</INSERT_UPDATE>\n")
            << false;
        QByteArray deep = "<RECORD uid=\"i9\" name=\"deep\"/>";
        for (int i = 0; i < 20; ++i)
            deep = "<x" + QByteArray::number(i) + ">" + deep + "</x" + QByteArray::number(i) + ">";
        QTest::newRow("too deep") << document("<INSERT_UPDATE>\n" + item + "<tlitems>" + deep
                                              + "</tlitems>\n</INSERT_UPDATE>\n")
                                  << false;
        QByteArray attributes = "uid=\"i10\"";
        for (int i = 0; i < 100; ++i)
            attributes += " name" + QByteArray::number(i) + "=\"v\"";
        QTest::newRow("101 attributes") << document("<INSERT_UPDATE>\n" + item + "<tlitems>\n<RECORD " + attributes
                                                    + "/>\n</tlitems>\n</INSERT_UPDATE>\n")
                                        << false;
        QTest::newRow("attachment to a foreign table")
            << document("<INSERT_UPDATE>\n<tlforeign>\n<RECORD uid=\"a9\" attachment=\"eA==\"/>\n</tlforeign>\n"
                        "</INSERT_UPDATE>\n")
            << true;
    }

    // A refused document is not answered as applied: the exchange ends as
    // if the connection had broken, so that the phone keeps its changes,
    // and nothing of it is written or recorded.
    void refusedPush()
    {
        QFETCH(QByteArray, pushed);
        QFETCH(bool, asAttachment);
        approve(QStringLiteral("P1"));
        QSignalSpy closed(m_server.get(), &SyncServer::closeConnection);
        LogCapture log;
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+GET SYNC P1");
        QVERIFY(!phone.takeUntil("\n-GET SYNC\n").isEmpty());
        phone.sendLine("+PUSH SYNC");
        if (asAttachment) {
            phone.sendDocument(phoneChanges());
            phone.sendLine("-PUSH SYNC");
            QCOMPARE(phone.takeUntil("-REQUEST ATTACHMENTS\n"), QByteArray("-REQUEST ATTACHMENTS\n"));
            for (int i = 0; i < 2; ++i) {
                phone.sendLine("+GET ATTACHMENTS");
                QVERIFY(!phone.takeUntil("-GETNEXT ATTACHMENT\n").isEmpty());
            }
            phone.sendLine("+GET ATTACHMENTS");
            QCOMPARE(phone.takeUntil("+PUSH ATTACHMENTS\n"), QByteArray("-GET ATTACHMENTS\n+PUSH ATTACHMENTS\n"));
        }
        const QStringList before = dump();
        phone.sendDocument(pushed);
        phone.sendLine(asAttachment ? "-PUSHNEXT ATTACHMENT" : "-PUSH SYNC");
        QVERIFY(phone.waitForClosed());
        QCOMPARE(phone.takeAll(), QByteArray());
        QCOMPARE(dump(), before);
        if (!asAttachment)
            QVERIFY(!engine(Partner)->getLastSyncDateForSyncPartner(QStringLiteral("P1")).isValid());
        QCOMPARE(closed.count(), 0);
        QVERIFY(log.contains(QStringLiteral("A pushed document was refused")));
    }

    void withdrawalEndsAccess_data()
    {
        QTest::addColumn<bool>("everything");
        QTest::newRow("the partner's reset") << false;
        QTest::newRow("a full reset") << true;
    }

    // A reset ends the partner's open connection at once: its next lines
    // get nothing and write nothing, no sync record comes back, and a new
    // connection is asked about again.
    void withdrawalEndsAccess()
    {
        QFETCH(bool, everything);
        approve(QStringLiteral("P3"));
        QSignalSpy asked(m_server.get(), &SyncServer::pairingApprovalRequested);
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+GET SYNC P3");
        QVERIFY(!phone.takeUntil("\n-GET SYNC\n").isEmpty());
        phone.sendLine("+PUSH SYNC");
        phone.sendDocument(phoneChanges());
        phone.sendLine("-PUSH SYNC");
        QCOMPARE(phone.takeUntil("-REQUEST ATTACHMENTS\n"), QByteArray("-REQUEST ATTACHMENTS\n"));
        QVERIFY(engine(Partner)->hasPartnerExchangeRecord(QStringLiteral("P3")));

        if (everything) {
            DatabaseReset reset(BWDBHelper::masterDatabase());
            QSignalSpy finished(&reset, &DatabaseReset::finished);
            QVERIFY(finished.wait(60000));
            QCOMPARE(finished.first().first().toBool(), true);
        } else {
            QVERIFY(DBHandler().resetSyncWithPartner(BWDBHelper::masterDatabase(), QStringLiteral("P3"), nullptr));
        }
        // A change after the reset, which a served partner would be sent.
        QVERIFY(row(QStringLiteral("tlitems"), { { "uid", "later" }, { "name", "after the reset" } }));
        const QStringList before = dump();

        phone.sendLine("+GET SYNC P3");
        phone.sendLine("+PUSH SYNC");
        phone.sendDocument(document("<INSERT_UPDATE>\n<tlitems>\n<RECORD uid=\"i10\" name=\"pushed after\"/>\n"
                                    "</tlitems>\n</INSERT_UPDATE>\n"));
        phone.sendLine("-PUSH SYNC");
        QVERIFY(phone.waitForClosed());
        QCOMPARE(phone.takeAll(), QByteArray());
        QCOMPARE(dump(), before);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync"), QStringLiteral("syncpartner='P3'")), 0);

        PartnerAppDouble again;
        QVERIFY(again.connectTo(port()));
        askToSync(again, "P3");
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 5000);
        QCOMPARE(again.takeAll(), QByteArray());
        m_server->answerPairing(QStringLiteral("P3"), false);
        QVERIFY(again.waitForClosed());
        QCOMPARE(dump(), before);
    }

    // A partner that connects while a reset runs is taken only once it is
    // done: by then its approval has gone with the sync state, and it is
    // not served.
    void connectionDuringAReset()
    {
        approve(QStringLiteral("P1"));
        DatabaseReset reset(BWDBHelper::masterDatabase());
        QSignalSpy finished(&reset, &DatabaseReset::finished);
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+GET SYNC P1");
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(phone.waitForClosed());
        const QByteArray answered = phone.takeAll();
        QVERIFY2(!answered.contains("-GET SYNC"), answered.constData());
        QCOMPARE(SyncServer::approvedPartners(), QStringList());
    }

    // However much an approved partner says, its connection ends after the
    // longest time an exchange may take.
    void chattyPartnerIsLetGo()
    {
        approve(QStringLiteral("P1"));
        constexpr int limitMs = 800;
        m_server->setSessionLimit(limitMs);
        // Started before the server can take the connection. The partner
        // talks from the start, so that the limit ends the session however
        // slowly its first answer comes.
        QElapsedTimer sinceConnected;
        sinceConnected.start();
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+GET SYNC P1");
        QTimer chatter;
        connect(&chatter, &QTimer::timeout, &phone, [&phone] { phone.sendLine("+NOTHING"); });
        chatter.start(50);
        QVERIFY(phone.waitForClosed(TestEnvironment::scaledMs(10000)));
        // Let go once its time was up, not before (a coarse timer ends at
        // most a twentieth early).
        QVERIFY2(sinceConnected.elapsed() >= limitMs - limitMs / 10,
                 qPrintable(QStringLiteral("closed after %1 ms").arg(sinceConnected.elapsed())));
        QVERIFY(!m_server->hasActiveConnection());
    }
};

TESSALY_TEST_MAIN(TestSyncServer)
#include "tst_syncserver.moc"
