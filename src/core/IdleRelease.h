#pragma once

#include <functional>

// Memory a thread lets go of in bulk (a replaced list's rows), freed on Qt's
// global thread pool a step at a time, each step only while the thread that
// handed it over sleeps (waits for events, for a lock, for the pool). Freed
// beside that thread's own work, the blocks went back into the allocator's
// arena it was allocating from, and its allocations merged and sorted them
// as they came: a list built during the previous list's free took twice to
// four times as long. A thread that goes on without sleeping holds one
// hand-over at most so: once it hands over the next, the earlier one is
// freed beside it. The application waits for the pool when it ends, and a
// thread that waits sleeps, so the freeing goes on then.
namespace IdleRelease {

// step frees a little (a millisecond's worth at most) and tells whether some
// is left. It runs on the pool, never on the calling thread (once the pool
// has gone with the application, at once); hand-overs are freed one after
// the other.
void start(std::function<bool()> step);

} // namespace IdleRelease
