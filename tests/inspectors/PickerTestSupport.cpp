/*
 * Thin adapters that let tests of the pickers use the helpers in QuickViewTestSupport: they fetch
 * the picker's view and hand it on, so searching, clicking and grabbing are done there. A
 * ProbeFolder has to be alive when a view loads its file, because the path is taken from the
 * program's folder at that moment.
 */
#include "PickerTestSupport.h"

#include "BWDeclarativeView.h"
#include "TLPickerPopOver.h"

#include <QQmlContext>
#include <QQuickItem>

namespace PickerTestSupport {

// The one probe source is copied under all three names. An empty list makes the base class skip
// the QML folder.
ProbeFolder::ProbeFolder(Contents contents)
    : QuickViewTestSupport::ProbeFolder(QStringLiteral("PickerProbe.qml"),
                                        contents == Probes ? QStringList { QStringLiteral("TLCalendarPicker.qml"),
                                                                           QStringLiteral("TLProtectionLevelPicker.qml"),
                                                                           QStringLiteral("TLRepeatPicker.qml") }
                                                           : QStringList())
{
}

QQuickItem *rootItem(TLPickerPopOver *picker)
{
    return picker->view() ? picker->view()->rootObject() : nullptr;
}

QStringList takeProbeLog(TLPickerPopOver *picker)
{
    return QuickViewTestSupport::takeProbeLog(picker->view());
}

QStringList takeFirstSeen(TLPickerPopOver *picker)
{
    QStringList seen = takeProbeLog(picker);
    seen.sort();
    return seen;
}

void setProbeEcho(TLPickerPopOver *picker, bool echo)
{
    QuickViewTestSupport::setProbeEcho(picker->view(), echo);
}

QVariant contextValue(TLPickerPopOver *picker, const QString &name)
{
    // Needs a picker that has a view; an unknown name gives an invalid QVariant.
    return picker->view()->rootContext()->contextProperty(name);
}

QQuickItem *findItem(TLPickerPopOver *picker, const QString &objectName)
{
    return QuickViewTestSupport::findItem(picker->view(), objectName);
}

void showAndLayOut(TLPickerPopOver *picker)
{
    // Shown first, so that the events posted by showing are handled in layOut().
    picker->show();
    QuickViewTestSupport::layOut(picker);
}

bool clickItem(TLPickerPopOver *picker, const QString &objectName)
{
    return QuickViewTestSupport::clickItem(picker->view(), objectName);
}

QImage grabPicker(TLPickerPopOver *picker, const QString &artifactName)
{
    // The view fills the whole pop-over, which paints nothing of its own.
    return QuickViewTestSupport::grabView(picker->view(), artifactName);
}

}
