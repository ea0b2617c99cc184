#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QWidget;

// Runs work once a window has been painted for the first time (when the
// event loop is back from that paint), so that start-up work nobody sees
// yet does not hold up the first picture.
class FirstPaint : public QObject
{
    Q_OBJECT
public:
    // Calls run in the order they were asked for.
    static void then(QWidget *window, std::function<void()> work);

    // With TESSALY_EXIT_AFTER_FIRST_PAINT=1 in the environment: writes
    // "First paint." to standard output and ends the program after the
    // first paint (the start-up benchmark times the run up to that line).
    // TESSALY_FIRST_PAINT_PICTURE names a PNG file that then gets a picture
    // of the window, for the start-up tests.
    static void exitIfAsked(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstPaint(QWidget *window);

    // One watcher per window, so that the work runs in the order asked for.
    QList<std::function<void()>> m_work;
    bool m_seen = false;
};
