#pragma once

#include <QPair>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class QQuickItem;
class TLCollectionDetailsInspector;

namespace DetailsTestSupport {

// While it lives, the program's folder is a temporary one whose QML folder
// holds the details probe under the window's file name (or no QML folder).
class DetailsProbeFolder
{
public:
    enum Contents { Probe, NoQmlFolder };
    explicit DetailsProbeFolder(Contents contents = Probe);
    ~DetailsProbeFolder();
    DetailsProbeFolder(const DetailsProbeFolder &) = delete;
    DetailsProbeFolder &operator=(const DetailsProbeFolder &) = delete;

private:
    QTemporaryDir m_dir;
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

// A project or context row as the details tests store it: every column the
// window reads, by name.
using Columns = QList<QPair<QString, QVariant>>;

}
