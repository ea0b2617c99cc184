#pragma once

#include <QWidget>

class UndoRedoObject;

// The project dashboard: the item panel's second page, a grid of list tiles.
// For now an empty page that the item panel can show and recompose.
class TLProjectDashboardWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TLProjectDashboardWidget(QWidget *parent = nullptr);
    ~TLProjectDashboardWidget() override;

    // Rebuilds the dashboard from the stored tile list.
    void composeLayout();

Q_SIGNALS:
    // What the main window listens to: the item selected in a tile, the
    // preview toggle, undo records of the tiles' trees, a change of the
    // tile list and a jump to a tile's list.
    void selectionChanged(QString itemUID);
    void toggleQuickLookRequested();
    void undoableActionTriggered(UndoRedoObject *record);
    void projectDashboardSettingsChanged();
    void goToProjectRequested(QString uid);
};
