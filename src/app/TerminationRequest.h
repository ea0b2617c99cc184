#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT (a session that ends, `kill`, Ctrl+C in
// a terminal) into a normal end of the program, so that what it still
// writes (the window's queued changes) is written before it goes. The
// handler only writes a byte to a pipe; the rest happens in the event loop.
class TerminationRequest : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers; one instance for the process.
    explicit TerminationRequest(QObject *parent = nullptr);
    ~TerminationRequest() override;

    // Asked to end (also before the event loop runs: then it should not).
    bool wasReceived() const { return m_received; }
    // What a request does once the window is there (it ends the event loop
    // once its changes are written); until then the event loop just ends.
    void setResponse(const std::function<void()> &respond) { m_respond = respond; }

private:
    void take();

    QSocketNotifier *m_notifier = nullptr;
    bool m_received = false;
    std::function<void()> m_respond;
};
