#pragma once

#include <QNetworkAccessManager>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QNetworkReply;
class QPushButton;

// The "Update" page of the Options dialog: how often the program looks for
// a newer release at start, when it last did, and a check on demand that
// always tells its outcome.
class UpdatePage : public QWidget
{
    Q_OBJECT
public:
    explicit UpdatePage(QWidget *parent = nullptr);
    ~UpdatePage() override;

    void refreshLastCheckLabel();

    QComboBox *frequencyBox() const { return m_frequency; }
    QLabel *lastCheckLabel() const { return m_lastCheckLabel; }
    QPushButton *checkButton() const { return m_checkButton; }
    // The access manager of the newest manual check while it is under way.
    QNetworkAccessManager *networkManager() const { return m_networkManager; }

public Q_SLOTS:
    void changeAutoupdateCheckFrequencySelection(int index);
    void checkForUpdatePressed();

private Q_SLOTS:
    void replyCheckForUpdateRequestFinished(QNetworkReply *reply);

private:
    QComboBox *m_frequency = nullptr;
    QLabel *m_lastCheckLabel = nullptr;
    QPushButton *m_checkButton = nullptr;
    QPointer<QNetworkAccessManager> m_networkManager;
};
