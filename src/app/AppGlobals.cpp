#include "AppGlobals.h"

#include "Logging.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace {
QString g_appDir;
// The window belongs to the main window; a guarded pointer forgets it when
// the main window goes.
QPointer<QWidget> g_welcome;
}

QString appDirPath()
{
    return g_appDir;
}

void setAppDirPath(const QString &path)
{
    g_appDir = path;
}

void setFirstRunWelcomeWindow(QWidget *window)
{
    g_welcome = window;
}

QWidget *firstRunWelcomeWindow()
{
    return g_welcome;
}

void showFirstRunWelcomeDialog()
{
    qCDebug(lcApp) << "void showFirstRunWelcomeDialog()";
    if (!g_welcome)
        return;
    g_welcome->show();
    g_welcome->raise();
}

QString newUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithBraces);
}
