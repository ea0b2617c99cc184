/*
 * Carries a termination signal out of its handler into the event loop over a socket pair. The
 * handler writes to end 0; a notifier on end 1 calls take(), which runs the response or quits. The
 * ends are global because a signal handler is handed no object.
 */
#include "TerminationRequest.h"

#include "Logging.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = { -1, -1 };

void onSignal(int)
{
    const char byte = 1;
    // Nothing but a write is safe here; a full pipe already says it.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}

void handle(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

} // namespace

TerminationRequest::TerminationRequest(QObject *parent)
    : QObject(parent)
{
    // Non-blocking on both ends: a write to a full pair returns at once, and the read loop in
    // take() ends when nothing is left.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        qCWarning(lcApp) << "no pipe for termination signals: the program ends at once on SIGTERM";
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationRequest::take);
    handle(SIGTERM, onSignal);
    handle(SIGHUP, onSignal);
    handle(SIGINT, onSignal);
}

TerminationRequest::~TerminationRequest()
{
    if (!m_notifier)
        return;
    // Default handling comes back before the ends close, so no signal writes to a closed
    // descriptor.
    handle(SIGTERM, SIG_DFL);
    handle(SIGHUP, SIG_DFL);
    handle(SIGINT, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationRequest::take()
{
    char bytes[16];
    while (::read(g_pipe[1], bytes, sizeof bytes) > 0) {
    }
    qCInfo(lcApp) << "asked to end: the program quits";
    m_received = true;
    if (m_respond)
        m_respond();
    else
        QCoreApplication::quit();
}
