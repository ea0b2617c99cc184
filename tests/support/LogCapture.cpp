#include "LogCapture.h"

#include <QList>
#include <QMutex>
#include <QThread>

namespace {
struct Line
{
    QString text;
    const QThread *thread;
};

QMutex g_lock;
QList<Line> *g_lines = nullptr;
QtMessageHandler g_previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&g_lock);
        if (g_lines)
            g_lines->append({ message, QThread::currentThread() });
    }
    if (g_previous)
        g_previous(type, context, message);
}

QStringList texts(bool (*keep)(const Line &, const QThread *), const QThread *thread)
{
    QMutexLocker locker(&g_lock);
    QStringList out;
    if (g_lines) {
        for (const Line &line : std::as_const(*g_lines))
            if (keep(line, thread))
                out << line.text;
    }
    return out;
}
}

LogCapture::LogCapture()
{
    {
        QMutexLocker locker(&g_lock);
        g_lines = new QList<Line>;
    }
    g_previous = qInstallMessageHandler(handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(g_previous);
    QMutexLocker locker(&g_lock);
    delete g_lines;
    g_lines = nullptr;
}

QStringList LogCapture::lines() const
{
    return texts([](const Line &, const QThread *) { return true; }, nullptr);
}

QStringList LogCapture::linesOn(const QThread *thread) const
{
    return texts([](const Line &line, const QThread *on) { return line.thread == on; }, thread);
}

QStringList LogCapture::linesOffThread(const QThread *thread) const
{
    return texts([](const Line &line, const QThread *on) { return line.thread != on; }, thread);
}

bool LogCapture::contains(const QString &text) const
{
    return count(text) > 0;
}

int LogCapture::count(const QString &text) const
{
    int n = 0;
    for (const QString &l : lines())
        if (l.contains(text))
            ++n;
    return n;
}

void LogCapture::clear()
{
    QMutexLocker locker(&g_lock);
    if (g_lines)
        g_lines->clear();
}
