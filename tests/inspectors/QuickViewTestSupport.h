#pragma once

#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

class BWDeclarativeView;
class QQuickItem;
class QWidget;

// What the tests of the declarative windows do with a view, whichever
// window hosts it.
namespace QuickViewTestSupport {

// The build's QML folder beside the test binary holds the real files.
void useBuiltQmlFolder();

// While it lives, the program's folder is a temporary one whose QML folder
// holds a copy of the probe (a file under tests/inspectors/probe/) under
// each of the names; with no names there is no QML folder at all.
class ProbeFolder
{
public:
    ProbeFolder(const QString &probe, const QStringList &fileNames);
    ~ProbeFolder();
    ProbeFolder(const ProbeFolder &) = delete;
    ProbeFolder &operator=(const ProbeFolder &) = delete;

private:
    QTemporaryDir m_dir;
};

// The first item below the view's root with that object name, or null.
QQuickItem *findItem(BWDeclarativeView *view, const QString &objectName);
// What a probe recorded since the last call, and forgets it.
QStringList takeProbeLog(BWDeclarativeView *view);
// The probe answers every published value with a call-back.
void setProbeEcho(BWDeclarativeView *view, bool echo);
// A left click in the middle of a visible item, through the view.
bool clickItem(BWDeclarativeView *view, const QString &objectName);
// Renders the view's scene and saves the picture as an artifact.
QImage grabView(BWDeclarativeView *view, const QString &artifactName);
// Lays out a shown window that holds a view.
void layOut(QWidget *window);

}
