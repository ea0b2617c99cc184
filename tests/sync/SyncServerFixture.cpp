/*
 * Gives each partner server test a known database and a live server on loopback, and measures how
 * long the event loop stalls. For every test function and backend, init() calls prepare() and then
 * startServer(), and cleanup() takes the server down again. approve(), changesFor() and the
 * document builders supply the partner's side of an exchange. Server and helpers share the
 * "MASTER" connection, so prepare() has to come first.
 */
#include "SyncServerFixture.h"

#include "Clock.h"
#include "FL1SyncController.h"
#include "SyncFixture.h"
#include "SyncServer.h"
#include "TestDatabase.h"

#include <QHostAddress>
#include <QSettings>
#include <QSqlDatabase>
#include <QTest>
#include <QTimeZone>

namespace SyncServerFixture {

quint16 ServedCase::port() const
{
    return m_server->serverPort();
}

void ServedCase::initTestCase_data()
{
    TestDatabase::addBackendData();
}

void ServedCase::init()
{
    // The global data from initTestCase_data() repeats every test function once per backend.
    QFETCH_GLOBAL(int, backend);
    QVERIFY2(prepare(backend), qPrintable(TestDatabase::lastError()));
    m_server = startServer();
    QVERIFY(m_server);
}

void ServedCase::cleanup()
{
    // The server goes first, so none is still using the connection when the next init() opens a
    // fresh database.
    m_server.reset();
    Clock::unpin();
}

bool prepare(int backend)
{
    if (!TestDatabase::openFresh(backend))
        return false;
    Clock::pin(QDateTime(QDate(2024, 6, 3), QTime(9, 15), QTimeZone::utc()));
    // Until approve() writes this list, no partner id is in it.
    QSettings().remove(QStringLiteral("syncApprovedPartners"));
    using SyncFixture::row;
    return row(QStringLiteral("tlitems"), { { "uid", "i1" }, { "name", "desk" } })
        && row(QStringLiteral("tlattachments"),
               { { "uid", "a1" }, { "itemuid", "i1" }, { "link", "a.txt" }, { "attachment", "Ymxv" } })
        && row(QStringLiteral("tlattachments"),
               { { "uid", "a2" }, { "itemuid", "i1" }, { "link", "b.txt" }, { "attachment", "YmFy" } });
}

std::unique_ptr<SyncServer> startServer()
{
    auto server = std::make_unique<SyncServer>();
    server->setDatabase(QSqlDatabase::database(QStringLiteral("MASTER")));
    // If listening fails, the server is destroyed and init() stops at the null result. The move is
    // spelled out because a conditional expression does not move a local by itself.
    return server->start(QHostAddress::LocalHost) ? std::move(server) : nullptr;
}

void approve(const QString &id)
{
    QSettings().setValue(QStringLiteral("syncApprovedPartners"), QStringList { id });
}

QByteArray changesFor(const QString &id)
{
    return SyncFixture::engine(SyncFixture::Partner)->getChangesForSyncPartner(id).text + "\n-GET SYNC\n";
}

QByteArray document(const QByteArray &sections)
{
    return "<!DOCTYPE SYNC>\n<SYNC Sender=\"PHONE\" Version=\"1.0\">\n" + sections + "</SYNC>\n";
}

QByteArray bulkItems(int rows, int commentBytes, const QByteArray &prefix)
{
    // Built in place: a document of a hundred thousand rows is made in a
    // few milliseconds then, also on a busy machine.
    const QByteArray head = "<!DOCTYPE SYNC>\n<SYNC Sender=\"PHONE\" Version=\"1.0\">\n<INSERT_UPDATE>\n<tlitems>\n";
    const QByteArray tail = "</tlitems>\n</INSERT_UPDATE>\n</SYNC>\n";
    const QByteArray comment(commentBytes, 'c');
    QByteArray doc;
    // A record has 41 fixed bytes and its number twice, so five-digit numbers need 51 of the 64
    // allowed and the buffer does not grow in the loop.
    doc.reserve(head.size() + qsizetype(rows) * (commentBytes + 64 + 2 * prefix.size()) + tail.size());
    doc += head;
    for (int i = 0; i < rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        doc.append("<RECORD uid=\"").append(prefix).append(n).append("\" name=\"bulk ").append(n);
        doc.append("\" comment=\"").append(comment).append("\"/>\n");
    }
    doc += tail;
    return doc;
}

LoopProbe::LoopProbe()
{
    m_clock.start();
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 now = m_clock.elapsed();
        // A blocked loop delays the tick, so a 200 ms stall shows up here as a gap of about 200
        // ms.
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_ticks;
        // Runs after m_last is set, so time spent in the callback counts towards the next gap.
        if (m_onTick)
            m_onTick();
    });
    m_timer.start();
}

QString LoopProbe::describe() const
{
    return QStringLiteral("longest pause %1 ms of %2 ms").arg(longestGap()).arg(elapsed());
}

} // namespace SyncServerFixture
