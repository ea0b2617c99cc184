#pragma once

#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class BWDeclarativeView;
class QQuickItem;
class QWidget;
class TLPickerPopOver;

namespace PickerTestSupport {

// The build's QML folder beside the test binary holds the real files.
void useBuiltQmlFolder();

// While it lives, the program's folder is a temporary one whose QML folder
// holds a probe under each picker's file name (or no QML folder at all).
class ProbeFolder
{
public:
    enum Contents { Probes, NoQmlFolder };
    explicit ProbeFolder(Contents contents = Probes);
    // The probe file (relative to the source tree) under each of the names.
    ProbeFolder(const QString &probe, const QStringList &fileNames);
    ~ProbeFolder();
    ProbeFolder(const ProbeFolder &) = delete;
    ProbeFolder &operator=(const ProbeFolder &) = delete;

private:
    void fill(const QString &probe, const QStringList &fileNames);

    QTemporaryDir m_dir;
};

// What a probe recorded since the last call (and forgets it).
QStringList takeProbeLog(BWDeclarativeView *view);
QStringList takeProbeLog(TLPickerPopOver *picker);
// What a probe saw when it first ran, sorted: it reads the properties in
// its own order, not in the order they were published.
QStringList takeFirstSeen(TLPickerPopOver *picker);
void setProbeEcho(TLPickerPopOver *picker, bool echo);

QVariant contextValue(TLPickerPopOver *picker, const QString &name);
QQuickItem *rootItem(TLPickerPopOver *picker);
// The first item below the root with that object name, or null.
QQuickItem *findItem(BWDeclarativeView *view, const QString &objectName);
QQuickItem *findItem(TLPickerPopOver *picker, const QString &objectName);
// Shows the picker and waits until its view has been laid out.
void showAndLayOut(TLPickerPopOver *picker);
// Lays out a shown window that holds a view.
void layOut(QWidget *window);
// A left click in the middle of the item, through the view; false when
// there is no such item or it is hidden.
bool clickItem(BWDeclarativeView *view, const QString &objectName);
bool clickItem(TLPickerPopOver *picker, const QString &objectName);
// Renders the view's scene and saves the picture as an artifact.
QImage grabView(BWDeclarativeView *view, const QString &artifactName);
QImage grabPicker(TLPickerPopOver *picker, const QString &artifactName);
}
