#include "DetailsTestSupport.h"

#include "BWDeclarativeView.h"

#include <QLocale>
#include <QQmlContext>
#include <QQuickItem>
#include <QTimeZone>

namespace DetailsTestSupport {

DetailsProbeFolder::DetailsProbeFolder(Contents contents)
    : QuickViewTestSupport::ProbeFolder(QStringLiteral("DetailsProbe.qml"),
                                        contents == Probe
                                            ? QStringList { QStringLiteral("TLCollectionDetailsInspector.qml") }
                                            : QStringList())
{
}

WindowOnModel::WindowOnModel(bool shown)
{
    window.setModel(&model);
    if (shown)
        window.show();
}

void WindowOnModel::select(const QString &uid)
{
    window.loadItemFromIndex(model.indexForUID(uid));
}

QStringList takeLog(TLCollectionDetailsInspector *window)
{
    return QuickViewTestSupport::takeProbeLog(window->view());
}

void setEcho(TLCollectionDetailsInspector *window, bool echo)
{
    QuickViewTestSupport::setProbeEcho(window->view(), echo);
}

bool raiseContextAssignmentChanged(TLCollectionDetailsInspector *window)
{
    QQuickItem *root = window->view()->rootObject();
    return root && QMetaObject::invokeMethod(root, "contextAssignmentChanged");
}

QVariant published(TLCollectionDetailsInspector *window, const QString &name)
{
    return window->view()->rootContext()->contextProperty(name);
}

QQuickItem *findItem(TLCollectionDetailsInspector *window, const QString &objectName)
{
    return QuickViewTestSupport::findItem(window->view(), objectName);
}

QDateTime localMoment(const QString &stored)
{
    QDateTime utc = QDateTime::fromString(stored.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    utc.setTimeZone(QTimeZone::utc());
    return utc.toLocalTime();
}

QString localText(const QString &stored)
{
    return localMoment(stored).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString displayText(const QString &stored)
{
    return QLocale().toString(localMoment(stored), QLocale::ShortFormat);
}

}
