#pragma once

#include <QtGlobal>

#include <functional>

// Memory a thread lets go of in bulk (a replaced list's rows), freed on the
// program's pool for it (BackgroundPools::ListFrees, never Qt's global pool,
// which the window's paints wait for) a step at a time, each step only while
// the thread that handed it over sleeps (waits for events, for a lock, for
// the pool). Freed beside that thread's own work, the blocks went back into the allocator's
// arena it was allocating from, and its allocations merged and sorted them
// as they came: a list built during the previous list's free took twice to
// four times as long. A thread that goes on without sleeping holds what it
// handed over up to a bound (heldLimit, in the weights the callers give:
// rows): past it, the oldest hand-over is freed beside it rather than the
// heap growing without end. The application waits for the pools when it
// ends, and a thread that waits sleeps, so the freeing goes on then.
namespace IdleRelease {

// About two lists of Everything on a large file (some 100 MB each).
constexpr qint64 heldLimit = 150000;

// step frees a little (a millisecond's worth at most) and tells whether some
// is left; weight is what it holds in all (rows). It runs on the pool, never
// on the calling thread (once the pools have gone with the application, at
// once); hand-overs are freed one after the other.
void start(std::function<bool()> step, qint64 weight);

} // namespace IdleRelease
