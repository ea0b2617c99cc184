/*
 * Swaps the program's folder for one with probes and drives a declarative view from outside. The
 * view helpers start at the root object: null means the file did not load, which the item and
 * probe functions turn into null, false or a marker entry.
 */
#include "QuickViewTestSupport.h"

#include "AppGlobals.h"
#include "BWDeclarativeView.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJSValue>
#include <QLayout>
#include <QQuickItem>
#include <QTest>

namespace QuickViewTestSupport {

void useBuiltQmlFolder()
{
    setAppDirPath(QCoreApplication::applicationDirPath());
}

ProbeFolder::ProbeFolder(const QString &probe, const QStringList &fileNames)
{
    if (!fileNames.isEmpty()) {
        QDir().mkpath(m_dir.path() + QStringLiteral("/QML"));
        const QString source = TestEnvironment::sourcePath(QStringLiteral("tests/inspectors/probe/") + probe);
        for (const QString &name : fileNames)
            QFile::copy(source, m_dir.path() + QStringLiteral("/QML/") + name);
    }
    // The destructor switches back before m_dir deletes the files, as members are destroyed after
    // its body has run.
    setAppDirPath(m_dir.path());
}

ProbeFolder::~ProbeFolder()
{
    useBuiltQmlFolder();
}

namespace {

QQuickItem *rootOf(BWDeclarativeView *view)
{
    return view ? view->rootObject() : nullptr;
}

QQuickItem *findBelow(QQuickItem *item, const QString &objectName)
{
    // Depth first: a child's whole subtree is searched before its next sibling, so of two equal
    // names the earlier branch wins.
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = findBelow(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem *findItem(BWDeclarativeView *view, const QString &objectName)
{
    QQuickItem *root = rootOf(view);
    return root ? findBelow(root, objectName) : nullptr;
}

QStringList takeProbeLog(BWDeclarativeView *view)
{
    QVariant result;
    QQuickItem *root = rootOf(view);
    // The marker entry keeps a missing probe apart from a probe with an empty log.
    if (!root || !QMetaObject::invokeMethod(root, "takeLog", Q_RETURN_ARG(QVariant, result)))
        return { QStringLiteral("no probe") };
    // A QML function returns its array as a QJSValue, which has to be unwrapped before it converts
    // to strings.
    return result.value<QJSValue>().toVariant().toStringList();
}

void setProbeEcho(BWDeclarativeView *view, bool echo)
{
    if (QQuickItem *root = rootOf(view))
        QMetaObject::invokeMethod(root, "setEcho", Q_ARG(QVariant, echo));
}

bool clickItem(BWDeclarativeView *view, const QString &objectName)
{
    QQuickItem *item = findItem(view, objectName);
    if (!item || !item->isVisible())
        return false;
    // An item of 20 x 10 at (100, 50) in the scene is clicked at (110, 55).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

QImage grabView(BWDeclarativeView *view, const QString &artifactName)
{
    const QImage image = view->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    TestEnvironment::saveArtifact(image, artifactName);
    return image;
}

void layOut(QWidget *window)
{
    // Activating the layout gives the view its final size now instead of when a posted layout
    // request arrives.
    if (window->layout())
        window->layout()->activate();
    QCoreApplication::processEvents();
}

}
