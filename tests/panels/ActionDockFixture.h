#pragma once

#include "TLActionDockWidget.h"

#include <QList>
#include <QPointer>
#include <QString>

class ActionModel;
class BWActionBarButton;
class BWSegmentBarBase;
class QIcon;

// The item panel on "MASTER" for tests: every rebuild's request is kept,
// and each model it builds is watched by the model tester.
namespace ActionDockFixture {

class RecordingPanel : public TLActionDockWidget
{
public:
    RecordingPanel();

    QList<ItemListRequest> requests;
    // Every model built by a rebuild, in order; null once released.
    QList<QPointer<ActionModel>> models;

protected:
    ActionModel *createItemModel(const QSqlDatabase &database, const ItemListRequest &request) override;
};

// The pickers of the row delegate read their QML files beside the tests.
void useQmlBesideTests();

// Shows the panel at a size where every bar lays out; false when the
// window never came up.
bool show(TLActionDockWidget *panel, const QSize &size = QSize(900, 640));

// A named part of the panel ("searchField", "scopeBar", "dateStrip",
// "filterBar", "rescheduleBar", "trashBar", "completedBar", "stack", the
// buttons by "<name>Button", "trashSegments", "completedSegments").
template<typename T>
T *part(const TLActionDockWidget &panel, const char *name)
{
    return panel.findChild<T *>(QLatin1String(name));
}
// Whether the part would show while the panel shows.
bool shown(const TLActionDockWidget &panel, const char *name);

// A mouse press and release on a segment of a segmented bar.
void clickSegment(BWSegmentBarBase *bar, int segment);
void clickButton(BWActionBarButton *button);
// Whether the button shows exactly that resource picture.
bool showsPixmap(const BWActionBarButton *button, const QString &resource);

// The number a count badge shows; -1 for no badge.
int badgeNumber(const QIcon &icon);

// Whether this row of a data-driven test continues the previous row: the
// same test function on the same backend. Rows that only read may then
// keep the database and the panel of the row before (a fresh PostgreSQL
// database and a panel with its pickers each take a good part of a second).
bool continuesPreviousRow(int backend);

// Lets the released models go.
void releaseReplacedModels();
// Uids of the shown list as "a(b),c".
QString shownTree(const TLActionDockWidget &panel);

}
