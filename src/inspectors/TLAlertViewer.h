#pragma once

#include "WindowDrag.h"

#include <QMainWindow>
#include <QSize>
#include <QString>

class BWDeclarativeView;

// A small frameless window above all others that shows a title and a
// message, such as the code a new partner device asks the user to enter.
// Its face is "AlertViewer.qml", which also lets the user dismiss it.
class TLAlertViewer : public QMainWindow
{
    Q_OBJECT
public:
    explicit TLAlertViewer(QWidget *parent = nullptr);
    ~TLAlertViewer() override;

    // Replaces both texts and shows the window. The message may carry a
    // pairing code, so it is never written to the log.
    void showAlertWithMessage(const QString &title, const QString &message);

    BWDeclarativeView *view() const { return m_view; }

Q_SIGNALS:
    void openViewerForAttachment(QString uid);

public Q_SLOTS:
    void Resize(QSize size);
    void startMoveTrigger(int x, int y);
    void moveTrigger(int x, int y);

private:
    void createPropertiesView();

    BWDeclarativeView *m_view = nullptr;
    WindowDrag m_drag;
};
