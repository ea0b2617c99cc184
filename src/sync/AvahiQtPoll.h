#pragma once

struct AvahiPoll;

// Runs the Avahi client library on the Qt event loop: its sockets are
// watched by QSocketNotifiers and its time-outs are QTimers, so every
// call-back arrives on the GUI thread and no thread of the library's own
// is needed. One poll serves any number of clients; it must outlive them.
class AvahiQtPoll
{
public:
    AvahiQtPoll();
    ~AvahiQtPoll();
    AvahiQtPoll(const AvahiQtPoll &) = delete;
    AvahiQtPoll &operator=(const AvahiQtPoll &) = delete;

    const AvahiPoll *poll() const;

private:
    struct Api;
    Api *m_api;
};
