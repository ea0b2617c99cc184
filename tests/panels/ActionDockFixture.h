#pragma once

#include "TLActionDockWidget.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class ActionModel;
class BWActionBarButton;
class BWSegmentBarBase;
class QIcon;

// The item panel on "MASTER" for tests: every rebuild's request is kept,
// and each model it builds is watched by the model tester.
namespace ActionDockFixture {

inline const QString kInbox = QStringLiteral("GLOBAL INBOX");
inline const QString kTrash = QStringLiteral("GLOBAL DELETED");
inline const QString kCompleted = QStringLiteral("GLOBAL COMPLETED");
inline const QString kNextSteps = QStringLiteral("INTERNAL REVIEW NEXT STEPS");
inline const QString kDashboard = QStringLiteral("INTERNAL PROJECT DASHBOARD");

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

// Rows of a data-driven test that only read share one database and one
// panel: a panel and a fresh PostgreSQL database each take a while on a
// busy machine.
class SharedRows
{
public:
    // First thing in init(): true when the row continues the previous row
    // of one of the read-only functions on the same backend, and keeps its
    // database; otherwise the shared panel is dropped and the caller opens
    // a fresh database.
    bool keepDatabase(int backend, const QList<QByteArray> &readOnlyFunctions);
    // The shared panel with no requests recorded; made anew when the key (a
    // setting the panel reads when it is made) differs from the last one.
    RecordingPanel *panel(int key = 0);
    // Deletes a panel of the row's own and forgets it; the shared one stays.
    void release(RecordingPanel *&panel);
    void reset();

private:
    std::unique_ptr<RecordingPanel> m_panel;
    int m_key = -1;
    QByteArray m_lastFunction;
    int m_lastBackend = -1;
};

// Lets the released models go.
void releaseReplacedModels();
// Uids of the shown list as "a(b),c".
QString shownTree(const TLActionDockWidget &panel);

}
