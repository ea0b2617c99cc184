#pragma once

#include <QString>

#include <functional>

// The platform ends the program on its own when its display goes away (the
// X server or the Wayland compositor ends, as at a logout without a
// session manager): it says so and calls exit() from inside the event
// loop, which never returns to the program. Its last word is the one place
// where the program still runs: lastWords is called there (on the thread
// that said it, each time one says it), before the platform goes on to end
// the process.
namespace DisplayLoss {

void install(const std::function<void()> &lastWords);
// Whether a message of the platform says that its display is gone.
bool isDisplayGone(const QString &message);

} // namespace DisplayLoss
