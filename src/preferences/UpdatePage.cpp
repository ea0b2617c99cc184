/*
 * Lets the user choose how often to check for updates and run a check at once. The choice goes to
 * the settings as soon as it changes. A press sends a request through UpdateCheckReply, and its
 * answer comes back to replyCheckForUpdateRequestFinished, which either shows a problem in the
 * label or opens the notice and then records the check. The label thus serves both for the time of
 * the last check and for error texts.
 */
#include "UpdatePage.h"

#include "CloudEndpoint.h"
#include "FontWeight.h"
#include "Logging.h"
#include "UpdateCheckReply.h"
#include "UpdateCheckSettings.h"
#include "UpdateNotice.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

UpdatePage::UpdatePage(QWidget *parent)
    : QWidget(parent)
{
    auto *group = new QGroupBox(tr("Auto Update"));
    auto *label = new QLabel(tr("Check for updates:"));

    m_frequency = new QComboBox;
    // The position of an entry is the number stored: 0 manually, 1 daily, 2 weekly, 3 monthly.
    // Reordering the entries would change the meaning of settings already saved.
    m_frequency->addItem(tr("Manually"));
    m_frequency->addItem(tr("Daily"));
    m_frequency->addItem(tr("Weekly"));
    m_frequency->addItem(tr("Monthly"));
    // Shown before it is connected, so that building the page writes nothing;
    // a stored value outside the list selects no entry.
    m_frequency->setCurrentIndex(UpdateCheckSettings::frequency());
    connect(m_frequency, &QComboBox::currentIndexChanged, this,
            &UpdatePage::changeAutoupdateCheckFrequencySelection);

    auto *grid = new QGridLayout;
    grid->addWidget(label, 0, 0, Qt::AlignRight);
    grid->addWidget(m_frequency, 0, 1);

    m_lastCheckLabel = new QLabel(tr("Last check for Updates: "));
    m_lastCheckLabel->setFont(FontWeight::arial(8, 50));
    m_lastCheckLabel->setWordWrap(true);
    grid->addWidget(m_lastCheckLabel, 1, 1);

    m_checkButton = new QPushButton(tr("Check for Update..."));
    connect(m_checkButton, &QPushButton::clicked, this, &UpdatePage::checkForUpdatePressed);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_checkButton);
    buttonRow->addStretch(1);
    grid->addLayout(buttonRow, 2, 1);

    auto *groupLayout = new QVBoxLayout;
    groupLayout->addLayout(grid);
    group->setLayout(groupLayout);

    auto *main = new QVBoxLayout(this);
    main->addWidget(group);
    main->addStretch(1);

    refreshLastCheckLabel();
}

UpdatePage::~UpdatePage() = default;

void UpdatePage::refreshLastCheckLabel()
{
    m_lastCheckLabel->setText(tr("Last check for Updates: ") + UpdateCheckSettings::lastCheckText());
}

void UpdatePage::changeAutoupdateCheckFrequencySelection(int index)
{
    qCDebug(lcPreferences) << "void UpdatePage::changeAutoupdateCheckFrequencySelection(int index)" << index;
    QSettings settings;
    settings.setValue(UpdateCheckSettings::frequencyKey(), index);
    settings.sync();
}

// Every press sends its own request; each answer is handled on its own.
void UpdatePage::checkForUpdatePressed()
{
    qCDebug(lcPreferences) << "void UpdatePage::checkForUpdatePressed()";
    const QString refused = CloudEndpoint::refusal();
    // A non-empty refusal is the reason to show; no request is sent then.
    if (!refused.isEmpty()) {
        m_lastCheckLabel->setText(refused);
        return;
    }
    // A second press replaces the pointer, but the first manager stays connected, so its answer
    // still arrives.
    m_networkManager = UpdateCheckReply::send(this);
    connect(m_networkManager.data(), &QNetworkAccessManager::finished, this,
            &UpdatePage::replyCheckForUpdateRequestFinished);
}

void UpdatePage::replyCheckForUpdateRequestFinished(QNetworkReply *reply)
{
    qCDebug(lcPreferences) << "void UpdatePage::replyCheckForUpdateRequestFinished(QNetworkReply *reply)";
    // Only the newest check clears the pointer. If check A is answered after check B was started,
    // the pointer goes on naming B's manager.
    if (reply->manager() == m_networkManager)
        m_networkManager = nullptr;
    const UpdateCheckReply answer = UpdateCheckReply::take(reply);

    // A failed check, like one without a version below, returns before recordCheck(), so it does
    // not count as the last check.
    if (answer.failure().isFailure()) {
        m_lastCheckLabel->setText(answer.failure().text());
        return;
    }
    if (!answer.hasReleaseVersion()) {
        m_lastCheckLabel->setText(
            tr("No valid version information received. Please check your network connection."));
        return;
    }
    // The box runs an event loop of its own: it opens once the access
    // manager is through with this reply, so closing the dialog meanwhile
    // takes nothing from under it.
    QTimer::singleShot(0, this, [this, answer] {
        // With this page as its context, the timer does not fire once the page is gone; the guard
        // covers the page going while the notice is open.
        QPointer<UpdatePage> self = this;
        UpdateNotice::tell(this, answer, true);
        if (!self)
            return;
        // Recorded first, because the label takes its text from what is stored.
        UpdateCheckSettings::recordCheck();
        refreshLastCheckLabel();
    });
}
