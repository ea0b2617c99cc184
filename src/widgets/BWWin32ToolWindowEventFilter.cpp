/*
 * Ties a tool window's visibility to the activation of the application. Deactivation records
 * whether the window was visible and hides it; activation restores the recorded state, so a window
 * the user had closed stays closed. Events are only observed and always passed on.
 */
#include "BWWin32ToolWindowEventFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

// As a child of the tool window the filter is deleted with it, so m_toolWindow needs no guard. The
// main window may go first, hence its QPointer.
BWWin32ToolWindowEventFilter::BWWin32ToolWindowEventFilter(QWidget *toolWindow, QWidget *mainWindow)
    : QObject(toolWindow)
    , m_toolWindow(toolWindow)
    , m_mainWindow(mainWindow)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

BWWin32ToolWindowEventFilter::~BWWin32ToolWindowEventFilter() = default;

bool BWWin32ToolWindowEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ApplicationDeactivate && type != QEvent::ApplicationActivate)
        return QObject::eventFilter(watched, event);
    // The application object hears activation changes; the two windows count
    // too for an owner that installs the filter on them.
    const bool ours = watched == QCoreApplication::instance() || watched == m_toolWindow
        || (m_mainWindow && watched == m_mainWindow);
    if (ours && m_toolWindow) {
        if (type == QEvent::ApplicationDeactivate) {
            // Must be read before hide(), which would make it false.
            m_wasVisible = m_toolWindow->isVisible();
            if (m_wasVisible)
                m_toolWindow->hide();
        } else {
            m_toolWindow->setVisible(m_wasVisible);
            // Comes after the tool window is shown again, so that the main window is the one asked
            // to take the focus.
            if (m_mainWindow)
                m_mainWindow->activateWindow();
        }
    }
    return QObject::eventFilter(watched, event);
}
