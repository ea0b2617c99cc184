#pragma once

#include "QuickViewTestSupport.h"

#include <QPoint>
#include <QStringList>
#include <QVariant>

class QQuickItem;
class TLPickerPopOver;

namespace PickerTestSupport {

using QuickViewTestSupport::useBuiltQmlFolder;

// While it lives, the program's folder is a temporary one whose QML folder
// holds a probe under each picker's file name (or no QML folder at all).
class ProbeFolder : public QuickViewTestSupport::ProbeFolder
{
public:
    enum Contents { Probes, NoQmlFolder };
    explicit ProbeFolder(Contents contents = Probes);
};

// What a probe recorded since the last call (and forgets it).
QStringList takeProbeLog(TLPickerPopOver *picker);
// What a probe saw when it first ran, sorted: it reads the properties in
// its own order, not in the order they were published.
QStringList takeFirstSeen(TLPickerPopOver *picker);
void setProbeEcho(TLPickerPopOver *picker, bool echo);

QVariant contextValue(TLPickerPopOver *picker, const QString &name);
QQuickItem *rootItem(TLPickerPopOver *picker);
// The first item below the root with that object name, or null.
QQuickItem *findItem(TLPickerPopOver *picker, const QString &objectName);
// Shows the picker and waits until its view has been laid out.
void showAndLayOut(TLPickerPopOver *picker);
// A left click in the middle of the item, through the view.
bool clickItem(TLPickerPopOver *picker, const QString &objectName);
// Renders the picker's scene and saves the picture as an artifact.
QImage grabPicker(TLPickerPopOver *picker, const QString &artifactName);
}
