#pragma once

#include "SyncServer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

// What the partner server's tests share: the rows every case starts from,
// a server on loopback, documents as the phone sends them, and a probe of
// the window's event loop.
namespace SyncServerFixture {

// A fresh database of the backend with an item "i1" and its attachments
// "a1" and "a2", the clock pinned, no partner approved.
bool prepare(int backend);
// A server on 127.0.0.1 on the "MASTER" connection; null when it could not
// listen.
std::unique_ptr<SyncServer> startServer();
// The user allowed this partner id (and no other).
void approve(const QString &id);
// The document the desktop sends the partner now, with its end marker.
QByteArray changesFor(const QString &id);

// A Version "1.0" document as the phone sends it, around the sections.
QByteArray document(const QByteArray &sections);
// New items "<prefix>0", "<prefix>1", ... named "bulk 0", "bulk 1", ...
// with a comment of that many bytes each, one record a line.
QByteArray bulkItems(int rows, int commentBytes, const QByteArray &prefix = "n");

// What each case starts from and ends with: prepare()'s database of the
// backend and a server on it, for every backend. The test classes derive
// from it (QTest runs the slots of a base class too).
class ServedCase : public QObject
{
    Q_OBJECT
protected:
    std::unique_ptr<SyncServer> m_server;
    quint16 port() const;

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();
};

// The longest time the event loop (the window) went without running a
// short timer, from construction on.
class LoopProbe : public QObject
{
public:
    LoopProbe();
    qint64 longestGap() const { return std::max(m_longest, m_clock.elapsed() - m_last); }
    qint64 elapsed() const { return m_clock.elapsed(); }
    int ticks() const { return m_ticks; }
    void onTick(std::function<void()> f) { m_onTick = std::move(f); }
    QString describe() const;

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_ticks = 0;
    std::function<void()> m_onTick;
};

} // namespace SyncServerFixture
