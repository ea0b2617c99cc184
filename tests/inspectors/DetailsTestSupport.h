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

// The rows the writing tests edit: projects Garden (p1, every field set)
// and Bare (p2), contexts Work (c1), Alice (c3, with an e-mail, linked to
// Garden as "R") and Bob (c4).
bool fillEditedRows();

// A shown window with one row loaded, recording what the view sees up to
// each projectStatusChanged and the signal's arguments.
struct EditedWindow : WindowOnModel
{
    explicit EditedWindow(const QString &uid);
    QStringList takeEvents();
    // The tree's text for the row and column.
    QString tree(const QString &uid, int column) const;

    QStringList events;
    QList<QModelIndex> signalled;
};

// The last publication of a property among the probe's lines; empty when
// there is none.
QString lastOf(const QStringList &events, const QString &property);
// The refusal notices standing over a window.
int noticesOver(QWidget *window);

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
