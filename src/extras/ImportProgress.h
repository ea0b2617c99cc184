#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

// Shows a long import at work: the wait cursor from construction to
// destruction, and a small application-modal window with a bar. The window
// comes up at the first progress report, which comes before the import
// writes anything; from then on the bar is repainted in place and the event
// loop never runs, so no timer, reply or click can reach the database
// half-way through the import.
class ImportProgress : public QObject
{
    Q_OBJECT
public:
    explicit ImportProgress(const QString &label, QObject *parent = nullptr);
    ~ImportProgress() override;

    QWidget *window() const { return m_window; }

public Q_SLOTS:
    void setProgress(int done, int total);

private:
    void showWindow();

    QPointer<QWidget> m_window;
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
    QElapsedTimer m_sincePaint;
};
