#pragma once

#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>

class ActionModel;
class QPushButton;
class TLActionTreeWidget;

// One list on the project dashboard: a white header with the close button
// "X", the list's name and a Next Steps/Completed toggle, a thin strip in
// the colour of the project's status, and the first items of the list in a
// small item tree. Items always show at protection level 0, whatever level
// the user has unlocked. Clicks become requests that the dashboard relays.
class TLProjectDashboardTile : public QWidget
{
    Q_OBJECT
public:
    TLProjectDashboardTile(const QString &uid, QWidget *parent = nullptr);
    ~TLProjectDashboardTile() override;

    QString listUID() const { return listUid; }
    TLActionTreeWidget *actionTree() const { return itemTree; }

Q_SIGNALS:
    void removeProjectFromDashboard(QString uid);
    void goToProjectRequested(QString uid);
    // An item's uid, or the empty text for no item.
    void selectionChangeRequested(QString uid);
    void toggleQuickLookRequested();

public Q_SLOTS:
    void toggleButtonClicked();
    void labelButtonClicked();
    void closeButtonClicked();
    void itemSelectionChanged(const QModelIndex &index);
    void toggleQuickLookSelected();

private:
    // completion 1 open items, 2 completed ones.
    ActionModel *createItemModel(int completion) const;
    // Shows the model and releases the one it replaces.
    void showItemModel(ActionModel *model);

    QString listUid;
    QPushButton *labelButton = nullptr;
    QPushButton *closeButton = nullptr;
    QPushButton *toggleButton = nullptr;
    QWidget *statusStrip = nullptr;
    TLActionTreeWidget *itemTree = nullptr;
    // The model the tree shows; the tile owns it.
    QPointer<ActionModel> itemModel;
};
