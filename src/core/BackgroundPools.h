#pragma once

#include <functional>

class QThreadPool;

// The program's own thread pools, one for each kind of background work,
// each sized for that work and its threads named after it (a profile shows
// the names). Qt's global pool is left to Qt: its raster paint engine
// splits a fill onto it from the window's thread and waits for it, and on
// two processors a paint waited seconds behind an index build and counts
// of ours there.
//
// The application waits for every pool as it ends, after its event loop
// has returned (a post routine, registered with the first use; main makes
// that use at its start, so the wait comes after the other post routines,
// whose threads may still hand work over). Work started after that wait
// runs at once on the caller's thread.
class BackgroundPools
{
public:
    enum Kind {
        IndexBuild, // indexes an older file lacks, one file at a time
        LogCopy, // a log copied back into its file, one at a time, in order
        ConnectionClose, // connections let go of, closed (their log copied back)
        Counts, // the sidebar's counts and the date strip's badges, side by
                // side, beside those of a file left a moment before
        LongTexts, // whole notes read, a text window's text put back together
        Frees, // rows and documents let go of
        SpoolFiles, // spooled files removed and closed, crashed copies' swept
        SyncWork, // a cloud pull's check, a reset's emptying
        SyncDocuments, // a partner's change documents and attachments built
        ListReads, // a list read ahead of the window, one at a time
        KindCount
    };

    static void start(Kind kind, std::function<void()> work);
    static QThreadPool *pool(Kind kind);

    // True once no pool runs or holds work (work handed over by work
    // included); false when msecs (-1: no limit) ran out first. For tests
    // and benchmarks: it lets the pools' idle threads go.
    static bool waitForIdle(int msecs = -1);
};
