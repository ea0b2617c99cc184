#pragma once

#include <QLabel>
#include <QTimer>

// The status bar's word that changes shown in the window are still being
// written (WindowWriteQueue): shown once they have been on their way for a
// moment, so that a quick write does not flicker, and gone when they are in.
class QueuedWritesStatus : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kShowAfterMs = 300;

    explicit QueuedWritesStatus(QWidget *parent = nullptr);

    // Shown now, without the moment's wait, for as long as writes are
    // queued (the window waits for them to close).
    void showNow();

private:
    void follow(bool busy);

    QTimer m_delay;
};
