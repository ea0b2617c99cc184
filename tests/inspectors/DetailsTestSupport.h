#pragma once

#include "ProjectFixture.h"
#include "QuickViewTestSupport.h"
#include "TLCollectionDetailsInspector.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

class QQuickItem;

namespace DetailsTestSupport {

// While it lives, the program's folder is a temporary one whose QML folder
// holds the details probe under the window's file name (or no QML folder).
class DetailsProbeFolder : public QuickViewTestSupport::ProbeFolder
{
public:
    enum Contents { Probe, NoQmlFolder };
    explicit DetailsProbeFolder(Contents contents = Probe);
};

// A details window on the probe and a fresh project model, handed over as
// the main window does; shown unless told otherwise.
struct WindowOnModel
{
    explicit WindowOnModel(bool shown = true);
    // Hands the window the tree row of the uid, as a selection does.
    void select(const QString &uid);

    DetailsProbeFolder folder;
    ProjectFixture::TestedProjectModel model;
    TLCollectionDetailsInspector window;
};

// What the probe recorded since the last call ("name=type:value" lines and
// root function names), and forgets it.
QStringList takeLog(TLCollectionDetailsInspector *window);
// The probe answers every published value with a write of "name".
void setEcho(TLCollectionDetailsInspector *window, bool echo);
// Makes the root object raise contextAssignmentChanged().
bool raiseContextAssignmentChanged(TLCollectionDetailsInspector *window);

QVariant published(TLCollectionDetailsInspector *window, const QString &name);
QQuickItem *findItem(TLCollectionDetailsInspector *window, const QString &objectName);

// A stored "+0000" text as the moment in local time, and that moment in the
// two forms the window shows: "yyyy-MM-dd HH:mm:ss" and the short format.
QDateTime localMoment(const QString &stored);
QString localText(const QString &stored);
QString displayText(const QString &stored);

}
