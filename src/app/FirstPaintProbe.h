#pragma once

#include <QObject>

class QWidget;

// Tells on standard output when a window has been painted for the first
// time, and then ends the program: the start-up benchmark times the run
// of the real program up to that line.
class FirstPaintProbe : public QObject
{
    Q_OBJECT
public:
    // Watches the window when the environment asks for it
    // (TESSALY_EXIT_AFTER_FIRST_PAINT=1); otherwise does nothing.
    static void watchIfAsked(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstPaintProbe(QWidget *window);

    bool m_seen = false;
};
