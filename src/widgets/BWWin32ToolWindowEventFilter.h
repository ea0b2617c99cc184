#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Hides a tool window while the application is inactive and brings it back
// when the application is activated again.
class BWWin32ToolWindowEventFilter : public QObject
{
    Q_OBJECT
public:
    // The tool window becomes the filter's parent. The filter watches the
    // application object, which receives the activation changes.
    BWWin32ToolWindowEventFilter(QWidget *toolWindow, QWidget *mainWindow);
    ~BWWin32ToolWindowEventFilter() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_toolWindow;
    QPointer<QWidget> m_mainWindow;
    bool m_wasVisible = false;
};
