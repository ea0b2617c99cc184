#include "DetailsTestSupport.h"

#include "AppGlobals.h"
#include "BWDeclarativeView.h"
#include "TLCollectionDetailsInspector.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJSValue>
#include <QQmlContext>
#include <QQuickItem>

namespace DetailsTestSupport {

DetailsProbeFolder::DetailsProbeFolder(Contents contents)
{
    if (contents == Probe) {
        QDir().mkpath(m_dir.path() + QStringLiteral("/QML"));
        QFile::copy(TestEnvironment::sourcePath(QStringLiteral("tests/inspectors/probe/DetailsProbe.qml")),
                    m_dir.path() + QStringLiteral("/QML/TLCollectionDetailsInspector.qml"));
    }
    setAppDirPath(m_dir.path());
}

DetailsProbeFolder::~DetailsProbeFolder()
{
    setAppDirPath(QCoreApplication::applicationDirPath());
}

namespace {
QQuickItem *root(TLCollectionDetailsInspector *window)
{
    return window->view() ? window->view()->rootObject() : nullptr;
}

QQuickItem *findBelow(QQuickItem *item, const QString &objectName)
{
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = findBelow(child, objectName))
            return found;
    }
    return nullptr;
}
}

QStringList takeLog(TLCollectionDetailsInspector *window)
{
    QVariant result;
    if (!root(window) || !QMetaObject::invokeMethod(root(window), "takeLog", Q_RETURN_ARG(QVariant, result)))
        return { QStringLiteral("no probe") };
    return result.value<QJSValue>().toVariant().toStringList();
}

void setEcho(TLCollectionDetailsInspector *window, bool echo)
{
    QMetaObject::invokeMethod(root(window), "setEcho", Q_ARG(QVariant, echo));
}

bool raiseContextAssignmentChanged(TLCollectionDetailsInspector *window)
{
    return root(window) && QMetaObject::invokeMethod(root(window), "contextAssignmentChanged");
}

QVariant published(TLCollectionDetailsInspector *window, const QString &name)
{
    return window->view()->rootContext()->contextProperty(name);
}

QQuickItem *findItem(TLCollectionDetailsInspector *window, const QString &objectName)
{
    QQuickItem *top = root(window);
    return top ? findBelow(top, objectName) : nullptr;
}

}
