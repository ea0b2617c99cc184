/*
 * Adapts Qt's socket notifiers and timers to the table of functions that the Avahi library calls
 * to wait for sockets and time-outs. The constructor fills the table, poll() hands it out, and the
 * library then creates, changes and frees watches and time-outs through the free functions here.
 * Each of those forwards to a small QObject whose Qt signal runs the library's call-back. Freeing
 * sets a dead flag that silences the object at once; the object itself goes later, from the event
 * loop.
 */
#include "AvahiQtPoll.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <avahi-common/timeval.h>
#include <avahi-common/watch.h>

// The library frees watches and time-outs from inside their own
// call-backs, so both are only switched off there and deleted later.
struct AvahiWatch : QObject
{
    AvahiWatch(int fd, AvahiWatchEvent events, AvahiWatchCallback cb, void *data)
        : fd(fd), callback(cb), userdata(data), read(fd, QSocketNotifier::Read), write(fd, QSocketNotifier::Write)
    {
        QObject::connect(&read, &QSocketNotifier::activated, this, [this] { fire(AVAHI_WATCH_IN); });
        QObject::connect(&write, &QSocketNotifier::activated, this, [this] { fire(AVAHI_WATCH_OUT); });
        // A QSocketNotifier is switched on when it is constructed, so this also turns off the
        // direction that was not asked for.
        update(events);
    }
    void update(AvahiWatchEvent events)
    {
        read.setEnabled(!dead && (events & AVAHI_WATCH_IN));
        write.setEnabled(!dead && (events & AVAHI_WATCH_OUT));
    }
    void fire(AvahiWatchEvent event)
    {
        if (dead)
            return;
        // Held only while the call-back runs, so that watchGetEvents() can tell it which event
        // came; outside a call-back it reads 0.
        last = event;
        callback(this, fd, event, userdata);
        last = AvahiWatchEvent(0);
    }
    int fd;
    AvahiWatchCallback callback;
    void *userdata;
    QSocketNotifier read;
    QSocketNotifier write;
    AvahiWatchEvent last = AvahiWatchEvent(0);
    bool dead = false;
};

struct AvahiTimeout : QObject
{
    AvahiTimeout(const struct timeval *tv, AvahiTimeoutCallback cb, void *data)
        : callback(cb), userdata(data)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            // Catches a time-out whose signal still arrives between timeoutFree() and the deferred
            // deletion.
            if (!dead)
                callback(this, userdata);
        });
        update(tv);
    }
    void update(const struct timeval *tv)
    {
        timer.stop();
        // A null time disarms the timer but keeps the object, which a later update can arm again.
        if (!tv || dead)
            return;
        // avahi_age is how long ago the moment was, negative when ahead.
        const AvahiUsec age = avahi_age(tv);
        // Microseconds are rounded up to whole milliseconds, so rounding does not shorten the
        // wait: 1500 ahead gives (1500 + 999) / 1000 = 2 ms. A moment already past fires at the
        // next turn of the event loop.
        timer.start(age >= 0 ? 0 : int((-age + 999) / 1000));
    }
    AvahiTimeoutCallback callback;
    void *userdata;
    QTimer timer;
    bool dead = false;
};

namespace {

AvahiWatch *watchNew(const AvahiPoll *, int fd, AvahiWatchEvent event, AvahiWatchCallback cb, void *data)
{
    return new AvahiWatch(fd, event, cb, data);
}

void watchUpdate(AvahiWatch *w, AvahiWatchEvent events)
{
    w->update(events);
}

AvahiWatchEvent watchGetEvents(AvahiWatch *w)
{
    return w->last;
}

void watchFree(AvahiWatch *w)
{
    w->dead = true;
    // With dead set, update() turns both notifiers off whatever events it is given.
    w->update(AvahiWatchEvent(0));
    w->deleteLater();
}

AvahiTimeout *timeoutNew(const AvahiPoll *, const struct timeval *tv, AvahiTimeoutCallback cb, void *data)
{
    return new AvahiTimeout(tv, cb, data);
}

void timeoutUpdate(AvahiTimeout *t, const struct timeval *tv)
{
    t->update(tv);
}

void timeoutFree(AvahiTimeout *t)
{
    t->dead = true;
    t->timer.stop();
    t->deleteLater();
}

} // namespace

struct AvahiQtPoll::Api
{
    AvahiPoll poll;
};

AvahiQtPoll::AvahiQtPoll()
    : m_api(new Api)
{
    m_api->poll.userdata = this;
    m_api->poll.watch_new = watchNew;
    m_api->poll.watch_update = watchUpdate;
    m_api->poll.watch_get_events = watchGetEvents;
    m_api->poll.watch_free = watchFree;
    m_api->poll.timeout_new = timeoutNew;
    m_api->poll.timeout_update = timeoutUpdate;
    m_api->poll.timeout_free = timeoutFree;
}

AvahiQtPoll::~AvahiQtPoll()
{
    delete m_api;
}

const AvahiPoll *AvahiQtPoll::poll() const
{
    return &m_api->poll;
}
