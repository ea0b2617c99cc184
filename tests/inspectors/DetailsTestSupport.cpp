/*
 * Fixtures and helpers for tests of the details window, which run it on a probe QML file that logs
 * what it is given. A test fills the rows, builds a window on a model and selects a uid; it then
 * reads the probe's log, the context properties or the tree. The log is emptied by reading it, so
 * whoever takes lines must keep them, as EditedWindow does in its own list.
 */
#include "DetailsTestSupport.h"

#include "BWDeclarativeView.h"
#include "BWMessageBox.h"
#include "ModelWriteChecks.h"

#include <QLocale>
#include <QQmlContext>
#include <QQuickItem>
#include <QTimeZone>

namespace DetailsTestSupport {

DetailsProbeFolder::DetailsProbeFolder(Contents contents)
    : QuickViewTestSupport::ProbeFolder(QStringLiteral("DetailsProbe.qml"),
                                        contents == Probe
                                            ? QStringList { QStringLiteral("TLCollectionDetailsInspector.qml") }
                                            : QStringList())
{
}

// The folder is declared before the window, so it is in place when the window is built and
// outlives it, as does the model.
WindowOnModel::WindowOnModel(bool shown)
{
    window.setModel(&model);
    if (shown)
        window.show();
}

void WindowOnModel::select(const QString &uid)
{
    window.loadItemFromIndex(model.indexForUID(uid));
}

bool fillEditedRows()
{
    using namespace ProjectFixture;
    using ModelWriteChecks::projectLink;
    // The chain stops at the first row that fails. The link comes last, once the project and the
    // context it names are stored.
    return project("p1", "Garden", null(),
                   { { "category", 1 }, { "flagged", 1 }, { "status", 2 }, { "runstatus", 1 },
                     { "start_dt", "2024-03-05 13:30:00 +0000" }, { "end_dt", "2024-04-01 08:00:00 +0000" },
                     { "task_priority", 3 }, { "task_type", 2 }, { "protectionlevel", 4 } })
        && project("p2", "Bare") && context("c1", "Work") && context("c3", "Alice", null(), { { "adr_email", "a@b.c" } })
        && context("c4", "Bob") && projectLink("l3", "p1", "c3", "R");
}

EditedWindow::EditedWindow(const QString &uid)
{
    select(uid);
    // Drops what loading the row logged, so the recorded events begin with the test's own actions.
    takeLog(&window);
    QObject::connect(&window, &TLCollectionDetailsInspector::projectStatusChanged,
                     [this](const QModelIndex &a, const QModelIndex &b) {
                         // The log is drained before the marker is added, so lines ahead of
                         // "projectStatusChanged" were logged before the signal. Each signal adds
                         // two entries to signalled, which takeEvents() does not clear.
                         events += takeLog(&window);
                         events << QStringLiteral("projectStatusChanged");
                         signalled << a << b;
                     });
}

QStringList EditedWindow::takeEvents()
{
    QStringList out = events + takeLog(&window);
    events.clear();
    return out;
}

QString EditedWindow::tree(const QString &uid, int column) const
{
    // An invalid index gives an empty text here.
    return model.indexForUID(uid).siblingAtColumn(column).data().toString();
}

QString lastOf(const QStringList &events, const QString &property)
{
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        // The "=" keeps a property from matching a longer name that begins with it, and passes
        // over lines that hold just a function name.
        if (it->startsWith(property + QLatin1Char('=')))
            return *it;
    }
    return QString();
}

int noticesOver(QWidget *window)
{
    // Counts direct children whether visible or not, so a notice counts until it is deleted.
    return int(window->findChildren<BWMessageBox *>(QString(), Qt::FindDirectChildrenOnly).size());
}

QStringList takeLog(TLCollectionDetailsInspector *window)
{
    return QuickViewTestSupport::takeProbeLog(window->view());
}

void setEcho(TLCollectionDetailsInspector *window, bool echo)
{
    QuickViewTestSupport::setProbeEcho(window->view(), echo);
}

bool raiseContextAssignmentChanged(TLCollectionDetailsInspector *window)
{
    QQuickItem *root = window->view()->rootObject();
    // False if the QML did not load, leaving no root object, or if the root has no such signal or
    // method.
    return root && QMetaObject::invokeMethod(root, "contextAssignmentChanged");
}

QVariant published(TLCollectionDetailsInspector *window, const QString &name)
{
    return window->view()->rootContext()->contextProperty(name);
}

QQuickItem *findItem(TLCollectionDetailsInspector *window, const QString &objectName)
{
    return QuickViewTestSupport::findItem(window->view(), objectName);
}

QDateTime localMoment(const QString &stored)
{
    // The first 19 characters leave out the offset: "2024-03-05 13:30:00 +0000" is parsed without
    // " +0000". Setting the zone then keeps the clock reading and declares it UTC, and only
    // toLocalTime() shifts it, to 14:30 where local time is an hour ahead.
    QDateTime utc = QDateTime::fromString(stored.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    utc.setTimeZone(QTimeZone::utc());
    return utc.toLocalTime();
}

QString localText(const QString &stored)
{
    return localMoment(stored).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString displayText(const QString &stored)
{
    return QLocale().toString(localMoment(stored), QLocale::ShortFormat);
}

}
