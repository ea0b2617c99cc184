#pragma once

#include <QObject>
#include <QStringList>

class QUrl;
class QWidget;

// Fills the database with the tutorial's demo rows (fixed "DEMO…" uids, no
// sync-log rows) and opens the tutorial web page.
class BWTutorialManager : public QObject
{
    Q_OBJECT
public:
    explicit BWTutorialManager(QObject *parent = nullptr);
    ~BWTutorialManager() override;

    // True when a demo project is in the projects table (deleted or not).
    bool tutorialEntriesExist() const;
    // Writes every demo row whose uid is not in its table yet, in one
    // transaction, then emits tutorialEntriesCreated(). Returns the uids of
    // the rows that could not be written (each also logged).
    QStringList createTutorialEntries();
    // Creates the demo rows unless they exist and tells the user, with
    // parent as the message boxes' parent.
    void createTutorial(QWidget *parent);
    // Opens the intro tutorial page in the browser; false when none could
    // be started.
    bool openTutorialPage();
    static QUrl tutorialPageUrl();

Q_SIGNALS:
    void tutorialEntriesCreated();
};
