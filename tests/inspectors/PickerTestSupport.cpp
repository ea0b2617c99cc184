#include "PickerTestSupport.h"

#include "AppGlobals.h"
#include "BWDeclarativeView.h"
#include "TLPickerPopOver.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJSValue>
#include <QLayout>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>

namespace PickerTestSupport {

void useBuiltQmlFolder()
{
    setAppDirPath(QCoreApplication::applicationDirPath());
}

ProbeFolder::ProbeFolder(Contents contents)
{
    if (contents == Probes) {
        QDir().mkpath(m_dir.path() + QStringLiteral("/QML"));
        const QString probe = TestEnvironment::sourcePath(QStringLiteral("tests/inspectors/probe/PickerProbe.qml"));
        for (const char *name : { "TLCalendarPicker.qml", "TLProtectionLevelPicker.qml", "TLRepeatPicker.qml" })
            QFile::copy(probe, m_dir.path() + QStringLiteral("/QML/") + QLatin1String(name));
    }
    setAppDirPath(m_dir.path());
}

ProbeFolder::~ProbeFolder()
{
    useBuiltQmlFolder();
}

QQuickItem *rootItem(TLPickerPopOver *picker)
{
    return picker->view() ? picker->view()->rootObject() : nullptr;
}

QStringList takeProbeLog(TLPickerPopOver *picker)
{
    QVariant result;
    if (!QMetaObject::invokeMethod(rootItem(picker), "takeLog", Q_RETURN_ARG(QVariant, result)))
        return { QStringLiteral("no probe") };
    return result.value<QJSValue>().toVariant().toStringList();
}

QStringList takeFirstSeen(TLPickerPopOver *picker)
{
    QStringList seen = takeProbeLog(picker);
    seen.sort();
    return seen;
}

void setProbeEcho(TLPickerPopOver *picker, bool echo)
{
    QMetaObject::invokeMethod(rootItem(picker), "setEcho", Q_ARG(QVariant, echo));
}

QVariant contextValue(TLPickerPopOver *picker, const QString &name)
{
    return picker->view()->rootContext()->contextProperty(name);
}

namespace {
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

QQuickItem *findItem(TLPickerPopOver *picker, const QString &objectName)
{
    QQuickItem *root = rootItem(picker);
    return root ? findBelow(root, objectName) : nullptr;
}

void showAndLayOut(TLPickerPopOver *picker)
{
    picker->show();
    if (picker->layout())
        picker->layout()->activate();
    QCoreApplication::processEvents();
}

bool clickItem(TLPickerPopOver *picker, const QString &objectName)
{
    QQuickItem *item = findItem(picker, objectName);
    if (!item || !item->isVisible())
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(picker->view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

QImage grabPicker(TLPickerPopOver *picker, const QString &artifactName)
{
    // The view fills the whole pop-over, which paints nothing of its own.
    const QImage image = picker->view()->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    TestEnvironment::saveArtifact(image, artifactName);
    return image;
}

}
