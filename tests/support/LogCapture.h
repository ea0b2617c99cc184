#pragma once

#include <QStringList>
#include <QtGlobal>

class QThread;

// Collects every log line while it lives (and still prints them), from
// every thread.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    // The lines logged on that thread, or on any other.
    QStringList linesOn(const QThread *thread) const;
    QStringList linesOffThread(const QThread *thread) const;
    bool contains(const QString &text) const;
    int count(const QString &text) const;
    void clear();
};
