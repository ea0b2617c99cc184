/*
 * Passes a change of desktop composition on to registered widgets: the hidden window's nativeEvent
 * sees the message and compositionChanged updates each widget still alive.
 */
#include "WindowNotifier.h"

#include "BWGlass.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

WindowNotifier::WindowNotifier()
    : QWidget(nullptr)
{
    // A native window receives the system's messages although never shown.
    winId();
}

WindowNotifier::~WindowNotifier() = default;

WindowNotifier *WindowNotifier::instance()
{
    // Made on the first call and never deleted, so the pointer stays valid for callers until the
    // process ends.
    static WindowNotifier *notifier = new WindowNotifier;
    return notifier;
}

void WindowNotifier::addWidget(QWidget *widget)
{
    m_widgets.append(widget);
}

void WindowNotifier::compositionChanged()
{
    const bool enabled = compositionEnabled();
    for (const QPointer<QWidget> &widget : std::as_const(m_widgets)) {
        // A QPointer turns null when its widget is destroyed; such entries stay in the list and
        // are skipped.
        if (!widget)
            continue;
        widget->setAttribute(Qt::WA_NoSystemBackground, enabled);
        widget->update();
    }
}

bool WindowNotifier::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
#ifdef Q_OS_WIN
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg && msg->message == 0x031E) // WM_DWMCOMPOSITIONCHANGED
        compositionChanged();
#endif
    return QWidget::nativeEvent(eventType, message, result);
}
