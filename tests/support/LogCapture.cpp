#include "LogCapture.h"

namespace {
QStringList *g_lines = nullptr;
QtMessageHandler g_previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_lines)
        g_lines->append(message);
    if (g_previous)
        g_previous(type, context, message);
}
}

LogCapture::LogCapture()
{
    g_lines = new QStringList;
    g_previous = qInstallMessageHandler(handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(g_previous);
    delete g_lines;
    g_lines = nullptr;
}

QStringList LogCapture::lines() const
{
    return g_lines ? *g_lines : QStringList();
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
    if (g_lines)
        g_lines->clear();
}
