#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

// The "Welcome" window shown at start while its box is ticked
// ("showFirstRunWelcomeDialog"). One picture with two arrow buttons that
// slide in the setup page (tutorial entries, tutorial, import) or the sync
// page (sync manuals, cloud sync set-up), a side bar of links to the
// introductions and manuals, and a bottom row with the box and "Close".
// Closing only hides it; it keeps its page for the next time.
//
// What belongs to the main window (the tutorial, the import, the options)
// is asked for by signals, which the main window connects when it makes
// the window.
class BWFirstRunWelcomeWindow : public QDialog
{
    Q_OBJECT
public:
    explicit BWFirstRunWelcomeWindow(QWidget *parent = nullptr);
    ~BWFirstRunWelcomeWindow() override;

    enum Slide { StartPage = 0, SetupPage = 1, SyncPage = 2 };
    int currentSlide() const { return m_currentSlide; }
    static constexpr int kSlideMs = 120;
    // The options' "Cloud Sync" page, by its place in the dialog.
    static constexpr int kCloudSyncPage = 2;

    // The manuals and introductions the buttons open.
    enum WebPage { QuickIntro, OnlineManuals, ContextsLesson, AidLesson, RaciLesson, CloudSyncManual, WifiSyncManual };
    static QUrl webPageUrl(WebPage page);

    QCheckBox *showOnOpenBox() const { return m_showOnOpen; }

public Q_SLOTS:
    void slideOutShow(int slideNumber);
    void welcomePageNextButton1Pressed();
    void welcomePageNextButton2Pressed();
    void setupDemoPageBackButtonPressed();
    void slideInPage0Finished();
    void slideInPage1Finished();
    void slideInPage2Finished();
    void showSideBar();
    void toggleShowOnOpen();

    void welcomePageInfoTessaly1Pressed();
    void welcomePageInfoTessaly2Pressed();
    void welcomePageInfoTessaly3Pressed();
    void welcomePageInfoConcepts1Pressed();
    void welcomePageInfoConcepts2Pressed();
    void welcomePageInfoConcepts3Pressed();
    void setupCreateTutorialButtonPressed();
    void setupShowTutorialButtonPressed();
    void setupImportButtonPressed();
    void syncCloudTutorialButtonPressed();
    void syncCloudSetupButtonPressed();
    void syncWifiTutorialButtonPressed();

Q_SIGNALS:
    // The tutorial web page (the main window's showTutorial).
    void showTutorialRequested();
    // The demo rows, reported in boxes over messageParent (the main
    // window's createTutorial(QWidget*)).
    void createTutorialRequested(QWidget *messageParent);
    // The CSV import (the main window's import).
    void importRequested();
    // The options, opened on the given page (the main window's
    // preferences(int)); the cloud sync set-up asks for kCloudSyncPage.
    void preferencesRequested(int page);

private:
    QToolButton *makeTextButton(const QString &caption, const char *name);
    QPushButton *makeArrowButton(const QString &icon, const char *name);
    QLabel *makeLinkIcon(const QRect &geometry);
    void buildSideBar();
    void buildSetupPage();
    void buildSyncPage();
    void animateSlideLabel(const QRect &from, const QRect &to, void (BWFirstRunWelcomeWindow::*finished)());
    // Without a browser the button says so over the window.
    void openWebPage(WebPage page);

    QCheckBox *m_showOnOpen = nullptr;
    QPushButton *m_close = nullptr;
    QPixmap m_background;
    QLabel *m_backgroundLabel = nullptr;
    QList<QPushButton *> m_nextButtons;
    QList<QWidget *> m_sideBar;
    QPixmap m_pagePicture;
    QLabel *m_slideLabel = nullptr;
    QList<QWidget *> m_setupPage;
    QList<QWidget *> m_syncPage;
    int m_currentSlide = StartPage;
};
