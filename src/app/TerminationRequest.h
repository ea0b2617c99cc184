#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGHUP (a session that ends, `kill`) into a normal end
// of the event loop, so that what the program still writes (the window's
// queued changes) is written before it goes. The handler only writes a
// byte to a pipe; the rest happens in the event loop.
class TerminationRequest : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers; one instance for the process.
    explicit TerminationRequest(QObject *parent = nullptr);
    ~TerminationRequest() override;

    // Asked to end (also before the event loop runs: then it should not).
    bool wasReceived() const { return m_received; }

private:
    void take();

    QSocketNotifier *m_notifier = nullptr;
    bool m_received = false;
};
