#pragma once

#include <QDialog>

class CloudPage;
class GenericPage;
class MainWindow;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class SecurityPage;
class StoragePage;

// The "Options" window: a row of page icons over the selected preference
// page and a "Close" button. Pages store each change at once, so there is
// nothing to apply; closing only hides the window. The dialog relays the
// pages' signals to the main window under its own names.
class PreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    // Icon row and page stack share these indexes.
    enum Page { GenericPageIndex = 0, StoragePageIndex, CloudSyncPageIndex, UpdatePageIndex, SecurityPageIndex };

    PreferencesDialog();
    ~PreferencesDialog() override;

    void setMainWindow(MainWindow *mainWindow);
    MainWindow *mainWindow() const { return m_mainWindow; }

    // Opens the dialog (modeless) on a page and brings it to the front.
    void showPage(int index);

    GenericPage *genericPage() const { return m_genericPage; }
    StoragePage *storagePage() const { return m_storagePage; }
    CloudPage *cloudPage() const { return m_cloudPage; }
    SecurityPage *securityPage() const { return m_securityPage; }

    QListWidget *iconList() const { return m_iconList; }
    QStackedWidget *pageStack() const { return m_pageStack; }
    QPushButton *closeButton() const { return m_closeButton; }

Q_SIGNALS:
    void databasePreferencesChanged();
    void reviewSettingsChanged();
    void iconSettingsChanged();
    void dropFrameSettingsChanged();
    void resetAllTablesRequested();
    void resetSyncWithPartnerRequested(QString syncPartnerUID, QWidget *confirmDialogAttachedTo);
    void fullPushSyncWithCloudRequested();
    void syncNowWithCloudRequested();

public Q_SLOTS:
    void changePage(QListWidgetItem *current, QListWidgetItem *previous);
    void selectPage(int index);
    void createDatabaseWithPath(QString path);

    // Relays: each emits the dialog's signal of the same meaning.
    void defaultDatabaseChanged();
    void defaultReviewSettingsChanged();
    void defaultIconSettingsChanged();
    void defaultDropFrameSettingsChanged();
    void defaultResetAllTablesRequested();
    void defaultResetSyncWithPartnerRequested(QString syncPartnerUID, QWidget *confirmDialogAttachedTo);
    void defaultFullPushSyncWithCloudRequested();
    void defaultSyncWithCloudRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void addPageIcon(const QString &iconPath, const QString &text);

    // Each page that joins the dialog in a file of its own
    // (PreferencesDialog<Page>Page.cpp) makes it there and wires its signals.
    QWidget *makeCloudPage();
    void connectCloudPage();
    QWidget *makeUpdatePage();
    QWidget *makeSecurityPage();

    QListWidget *m_iconList = nullptr;
    QStackedWidget *m_pageStack = nullptr;
    QPushButton *m_closeButton = nullptr;
    GenericPage *m_genericPage = nullptr;
    StoragePage *m_storagePage = nullptr;
    CloudPage *m_cloudPage = nullptr;
    SecurityPage *m_securityPage = nullptr;
    MainWindow *m_mainWindow = nullptr;
};
