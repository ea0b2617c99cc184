/* Probes a window's event loop from outside: sends it _NET_WM_PING every
 * few milliseconds, one at a time, and times each answer. A client answers
 * the ping from its event loop, so an answer's delay is how long the
 * window's thread was busy. Prints each pause over the threshold as it
 * ends, and at the end the longest ones.
 *
 *   windowprobe [--interval MS] [--threshold MS] [--duration S] WINDOW-ID
 *
 * Lines (times in ms since the probe started, wall clock in seconds):
 *   pause <start> <length> <wall-clock start>
 *   gone <time> <wall-clock>          the window was unmapped or destroyed
 *   longest <length> at <start>
 *   pings <count> answered, <count> lost
 * Ends at SIGINT/SIGTERM, after --duration, or 10 s after the window went.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static volatile sig_atomic_t stopRequested = 0;

static void onSignal(int sig)
{
    (void)sig;
    stopRequested = 1;
}

static double nowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static double wallSeconds(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static int ignoreErrors(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;
    return 0;
}

#define KEPT 10

int main(int argc, char **argv)
{
    double interval = 5, threshold = 50, duration = 0;
    Window window = 0;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--interval") && i + 1 < argc)
            interval = atof(argv[++i]);
        else if (!strcmp(argv[i], "--threshold") && i + 1 < argc)
            threshold = atof(argv[++i]);
        else if (!strcmp(argv[i], "--duration") && i + 1 < argc)
            duration = atof(argv[++i]) * 1000.0;
        else
            window = (Window)strtoul(argv[i], NULL, 0);
    }
    if (!window) {
        fprintf(stderr, "usage: %s [--interval MS] [--threshold MS] [--duration S] WINDOW-ID\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "windowprobe: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    setvbuf(stdout, NULL, _IOLBF, 0);
    signal(SIGINT, onSignal);
    signal(SIGTERM, onSignal);

    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    /* Qt sends its answer to the root window for StructureNotify (and
     * SubstructureRedirect, which only a window manager may select). */
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    XSelectInput(display, window, StructureNotifyMask);
    XSync(display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
        fprintf(stderr, "windowprobe: the window is not shown\n");
        return 1;
    }

    const double start = nowMs();
    double longest[KEPT] = { 0 }, longestAt[KEPT] = { 0 };
    long answered = 0, sent = 0;
    long outstanding = 0; /* serial of the ping awaiting its answer, 0 for none */
    double sentAt = 0, nextPing = start, goneAt = -1;

    while (!stopRequested) {
        double now = nowMs();
        if (duration > 0 && now - start >= duration)
            break;
        if (goneAt >= 0 && now - goneAt > 10000)
            break;
        if (!outstanding && goneAt < 0 && now >= nextPing) {
            XEvent ev;
            memset(&ev, 0, sizeof ev);
            ev.xclient.type = ClientMessage;
            ev.xclient.window = window;
            ev.xclient.message_type = protocols;
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = (long)ping;
            ev.xclient.data.l[1] = ++sent; /* a timestamp field, used as a serial */
            ev.xclient.data.l[2] = (long)window;
            XSendEvent(display, window, False, NoEventMask, &ev);
            XFlush(display);
            outstanding = sent;
            sentAt = now;
        }
        while (XPending(display)) {
            XEvent ev;
            XNextEvent(display, &ev);
            now = nowMs();
            if ((ev.type == UnmapNotify || ev.type == DestroyNotify) && ev.xany.window == window && goneAt < 0) {
                goneAt = now;
                printf("gone %.0f %.3f\n", now - start, wallSeconds());
                outstanding = 0;
            } else if (ev.type == ClientMessage && ev.xclient.message_type == protocols
                       && (Atom)ev.xclient.data.l[0] == ping && outstanding
                       && ev.xclient.data.l[1] == outstanding) {
                const double length = now - sentAt;
                ++answered;
                outstanding = 0;
                nextPing = now + interval;
                if (length >= threshold)
                    printf("pause %.0f %.0f %.3f\n", sentAt - start, length,
                           wallSeconds() - length / 1000.0);
                for (int k = 0; k < KEPT; ++k) {
                    if (length > longest[k]) {
                        memmove(longest + k + 1, longest + k, (KEPT - k - 1) * sizeof *longest);
                        memmove(longestAt + k + 1, longestAt + k, (KEPT - k - 1) * sizeof *longestAt);
                        longest[k] = length;
                        longestAt[k] = sentAt - start;
                        break;
                    }
                }
            }
        }
        /* Wait for the display or the next ping's time, whichever is first. */
        double wait = outstanding || goneAt >= 0 ? 50 : nextPing - nowMs();
        if (wait < 0)
            wait = 0;
        struct pollfd pfd = { ConnectionNumber(display), POLLIN, 0 };
        if (poll(&pfd, 1, (int)(wait + 0.999)) < 0 && errno != EINTR)
            break;
    }
    if (outstanding) {
        /* A ping still unanswered at the end is a pause that had not ended. */
        const double length = nowMs() - sentAt;
        if (length >= threshold)
            printf("pause %.0f %.0f %.3f unanswered\n", sentAt - start, length, wallSeconds() - length / 1000.0);
        if (length > longest[0]) {
            memmove(longest + 1, longest, (KEPT - 1) * sizeof *longest);
            memmove(longestAt + 1, longestAt, (KEPT - 1) * sizeof *longestAt);
            longest[0] = length;
            longestAt[0] = sentAt - start;
        }
    }
    for (int k = 0; k < KEPT && longest[k] > 0; ++k)
        printf("longest %.0f at %.0f\n", longest[k], longestAt[k]);
    printf("pings %ld answered, %ld lost\n", answered, sent - answered);
    XCloseDisplay(display);
    return 0;
}
