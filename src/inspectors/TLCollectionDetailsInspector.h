#pragma once

#include "WindowDrag.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class BWDeclarativeView;
class ContextModel;
class ProjectModel;
struct TLCollectionDetailsField;

// The details window of the project or context selected in the project
// tree: a frameless tool window whose whole face is the declarative view
// "TLCollectionDetailsInspector.qml". It publishes the selected row's
// fields as context properties, and writes each field the view changes
// back through the project model, with its sync-log row. The project links
// by RACI role are edited in the view on a context model the window builds
// on request.
class TLCollectionDetailsInspector : public QWidget
{
    Q_OBJECT
public:
    explicit TLCollectionDetailsInspector(QWidget *parent = nullptr);
    ~TLCollectionDetailsInspector() override;

    // The project tree's model. The main window hands over every new model;
    // the loaded row is then found again in it by its uid. Not owned.
    void setModel(ProjectModel *model);
    ProjectModel *model() const;
    // Activated again when the window hides; not owned.
    void setMainWindow(QWidget *window);

    // Keeps the index as the selection and shows it at once when visible.
    void loadItemFromIndex(const QModelIndex &index);
    // Publishes the project or context of the index.
    void displayItemFromIndex(const QModelIndex &index);

    void setWindowTitle(const QString &title);

    void createPropertiesView();
    void readSettings();
    void writeSettings();

    BWDeclarativeView *view() const { return m_view; }
    bool isLoading() const { return m_loading; }
    QString uid() const { return m_uid; }
    QString itemType() const { return m_itemType; }
    QString contextType() const { return m_contextType; }
    QModelIndex currentIndex() const { return m_currentIndex; }
    QModelIndex selectedIndex() const { return m_selectedIndex; }
    ContextModel *contextModel() const;

Q_SIGNALS:
    void contextChanged();
    void itemTypeChanged();
    void activateFirstInputOnPanel();
    void loadItemStarting();
    void projectStatusChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

public Q_SLOTS:
    void Resize(const QSize &size);
    void ReviewDataChangedForField(const QString &fieldId, const QString &value);
    void ReviewDataChanged();
    void CloseButtonClicked();
    void setContextModelNeedsRefreshWithType(const QString &contextType);
    // Switches the link of the context list's row to the project on show;
    // false when no project is on show or nothing was written.
    bool switchContextLink(int row);
    void contextAssignmentChanged();
    void startMoveTrigger(int x, int y);
    void moveTrigger(int x, int y);
    void show();
    void hide();
    // Opens a field shown shortened, whole, in a window of its own that
    // writes it back.
    void editLongField(const QString &fieldId);
    // Writes a field typed and not entered yet to the row on show, as
    // leaving the field would.
    void commitOpenField();

    // A typed local date (and time) as the stored UTC text; empty when it
    // is no date. The view converts its date fields with it.
    QString storedDateTimeForInput(const QString &typed) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A row that cannot be read keeps the fields shown; an empty type shows
    // no row.
    void display(const QModelIndex &index, const QString &type, const QString &uid);
    void loadProject(const QModelIndex &index, const QString &uid);
    void loadContext(const QModelIndex &index, const QString &uid);
    void publishContextTexts();
    void connectRootObject();
    // The tree row of the loaded project or context in the current model,
    // found again by uid when the kept index went with a reload.
    QModelIndex currentRow();
    // Writes one field of the project or context uid (of node type `type`)
    // with the tree's copy; false when the database refused it. Where the
    // write would wait for the file, both go to the window's write queue
    // and are shown at once; a refusal there shows the stored values again.
    bool storeField(const QString &type, const QString &uid, const QString &fieldId, const QString &value);
    static bool writeField(const QSqlDatabase &db, const QString &table, const TLCollectionDetailsField &field,
                           const QVariant &bound, const QString &uid);
    // Shows what is stored of uid again after a refused write; a row that
    // is gone leaves the tree and the window shows no row.
    void showStoredAgain(const QString &type, const QString &uid, bool treeWritten);
    // Publishes a field's value, shortened when it is too long to edit in
    // the view (the field is then edited in a window of its own).
    void publishField(const QString &property, const QString &fieldId, const QString &value);
    void refreshProjectField(const TLCollectionDetailsField &field, const QString &value);

    BWDeclarativeView *m_view = nullptr;
    QPointer<ProjectModel> m_model;
    QPersistentModelIndex m_selectedIndex;
    QPersistentModelIndex m_currentIndex;
    QString m_uid;
    QString m_contextType;
    QString m_itemType;
    // The uid of the row displayed last, read or not.
    QString m_shownUid;
    WindowDrag m_drag;
    QPointer<QWidget> m_mainWindow;
    bool m_loading = false;
    bool m_rootConnected = false;
    QPointer<ContextModel> m_contextModel;
    // The field ids of the row on show whose values are shown shortened.
    QStringList m_shortenedFields;
};
