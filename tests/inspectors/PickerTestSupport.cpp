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
    if (contents == Probes)
        fill(QStringLiteral("tests/inspectors/probe/PickerProbe.qml"),
             { QStringLiteral("TLCalendarPicker.qml"), QStringLiteral("TLProtectionLevelPicker.qml"),
               QStringLiteral("TLRepeatPicker.qml") });
    setAppDirPath(m_dir.path());
}

ProbeFolder::ProbeFolder(const QString &probe, const QStringList &fileNames)
{
    fill(probe, fileNames);
    setAppDirPath(m_dir.path());
}

void ProbeFolder::fill(const QString &probe, const QStringList &fileNames)
{
    QDir().mkpath(m_dir.path() + QStringLiteral("/QML"));
    for (const QString &name : fileNames)
        QFile::copy(TestEnvironment::sourcePath(probe), m_dir.path() + QStringLiteral("/QML/") + name);
}

ProbeFolder::~ProbeFolder()
{
    useBuiltQmlFolder();
}

QQuickItem *rootItem(TLPickerPopOver *picker)
{
    return picker->view() ? picker->view()->rootObject() : nullptr;
}

QStringList takeProbeLog(BWDeclarativeView *view)
{
    QVariant result;
    if (!QMetaObject::invokeMethod(view->rootObject(), "takeLog", Q_RETURN_ARG(QVariant, result)))
        return { QStringLiteral("no probe") };
    return result.value<QJSValue>().toVariant().toStringList();
}

QStringList takeProbeLog(TLPickerPopOver *picker)
{
    return takeProbeLog(picker->view());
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

QQuickItem *findItem(BWDeclarativeView *view, const QString &objectName)
{
    QQuickItem *root = view ? view->rootObject() : nullptr;
    return root ? findBelow(root, objectName) : nullptr;
}

QQuickItem *findItem(TLPickerPopOver *picker, const QString &objectName)
{
    return findItem(picker->view(), objectName);
}

void layOut(QWidget *window)
{
    if (window->layout())
        window->layout()->activate();
    QCoreApplication::processEvents();
}

void showAndLayOut(TLPickerPopOver *picker)
{
    picker->show();
    layOut(picker);
}

bool clickItem(BWDeclarativeView *view, const QString &objectName)
{
    QQuickItem *item = findItem(view, objectName);
    if (!item || !item->isVisible())
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool clickItem(TLPickerPopOver *picker, const QString &objectName)
{
    return clickItem(picker->view(), objectName);
}

QImage grabView(BWDeclarativeView *view, const QString &artifactName)
{
    const QImage image = view->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    TestEnvironment::saveArtifact(image, artifactName);
    return image;
}

QImage grabPicker(TLPickerPopOver *picker, const QString &artifactName)
{
    // The view fills the whole pop-over, which paints nothing of its own.
    return grabView(picker->view(), artifactName);
}

}
