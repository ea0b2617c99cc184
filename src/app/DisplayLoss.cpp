#include "DisplayLoss.h"

#include <QtGlobal>

namespace {

QtMessageHandler g_previous = nullptr;
std::function<void()> g_lastWords;

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_previous)
        g_previous(type, context, message);
    // Each thread of the platform that finds the display gone says so and
    // ends the process: every one of them waits here.
    if (type == QtWarningMsg && g_lastWords && DisplayLoss::isDisplayGone(message))
        g_lastWords();
}

} // namespace

namespace DisplayLoss {

bool isDisplayGone(const QString &message)
{
    // What the X11 and Wayland platforms say right before they end.
    static const QLatin1String kLastWords[] = {
        QLatin1String("The X11 connection broke"),
        QLatin1String("The Wayland connection broke"),
        QLatin1String("The Wayland connection experienced a fatal error"),
    };
    for (const QLatin1String &words : kLastWords) {
        if (message.startsWith(words))
            return true;
    }
    return false;
}

void install(const std::function<void()> &lastWords)
{
    g_lastWords = lastWords;
    g_previous = qInstallMessageHandler(handle);
}

} // namespace DisplayLoss
