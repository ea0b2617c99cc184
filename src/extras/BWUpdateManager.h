#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

class QDate;
class QNetworkReply;
class QVariant;

// Looks for a newer release when the program starts, as often as the
// Update page says, and tells the user only when there is one.
class BWUpdateManager : public QObject
{
    Q_OBJECT
public:
    explicit BWUpdateManager(QObject *parent = nullptr);
    ~BWUpdateManager() override;

    // Starts a silent check when the chosen frequency makes one due.
    void autocheckForUpdates();
    // Sends the latest-version request; the mode stays as it is.
    void checkForUpdate();

    // Whether a check is due today for a frequency and the stored date of
    // the last answered check (absent or unreadable: long ago).
    static bool isCheckDue(int frequency, const QVariant &lastCheckDate, const QDate &today);

    bool isInteractive() const { return m_interactive; }
    // The access manager of the check under way; null when none is.
    QNetworkAccessManager *networkManager() const { return m_networkManager; }

private Q_SLOTS:
    void replyCheckForUpdateRequestFinished(QNetworkReply *reply);

private:
    QPointer<QNetworkAccessManager> m_networkManager;
    bool m_interactive = true;
};
