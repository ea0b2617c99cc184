#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QDropEvent;
class QScrollArea;
class TLProjectDashboardTile;
class UndoRedoObject;

// The project dashboard, the item panel's second page: a scrolling grid of
// list tiles, two to a row, one for each uid of the stored tile list
// (DashboardTileSettings). Every rebuild reads the stored list again and
// makes new tiles. A project dropped on it gets a tile of its own; a tile's
// close button removes it. The tiles' requests come out as its own signals.
class TLProjectDashboardWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TLProjectDashboardWidget(QWidget *parent = nullptr);
    ~TLProjectDashboardWidget() override;

    // Rebuilds the dashboard from the stored tile list.
    void composeLayout();
    void saveTilesToSettings();
    // Lets a project through that the project tree lists and that has no
    // tile yet; refuses everything else.
    void checkEvent(QDropEvent *event);

    // The uids and tiles of the last rebuild, in display order.
    QStringList tileUidList() const { return tileUids; }
    QList<TLProjectDashboardTile *> tileList() const { return tiles; }

public Q_SLOTS:
    // Appends without checking for a tile of the same uid.
    void addProjectToDashboard(QString uid);
    // Removes every tile of the uid.
    void removeProjectFromDashboard(QString uid);
    void goToProject(QString uid);
    void itemSelectionChanged(QString uid);
    void toogleQuickLook();
    void addUndoAction(UndoRedoObject *record);

Q_SIGNALS:
    void projectDashboardSettingsChanged();
    void goToProjectRequested(QString uid);
    void selectionChanged(QString uid);
    void toggleQuickLookRequested();
    void undoableActionTriggered(UndoRedoObject *record);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QStringList tileUids;
    // Owned by the content widget, not by this list.
    QList<TLProjectDashboardTile *> tiles;
    QWidget *dashboardWidget = nullptr;
    QScrollArea *scrollArea = nullptr;
};
