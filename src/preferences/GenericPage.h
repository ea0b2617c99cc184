#pragma once

#include <QWidget>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QSettings;

// The "Generic" page of the Options dialog: item list sorting, the review
// bars, the application badge, the quick drop window and the proxy. Each
// control writes its settings key the moment it changes.
class GenericPage : public QWidget
{
    Q_OBJECT
public:
    explicit GenericPage(QWidget *parent = nullptr);
    ~GenericPage() override;

Q_SIGNALS:
    void reviewSettingsChanged();
    void iconSettingsChanged();
    void dropFrameSettingsChanged();

private Q_SLOTS:
    void updateItemSortOrderSelection(int index);
    void updateReviewTimeSelection(int index);
    void updateRescheduleReview(int index);
    void updateRescheduleToHour(int index);
    void updateRescheduleToMinute(int index);
    void updateDockIconBadgeSelection(int index);
    void updateDropFramePosition(int index);
    void updateDropFrameTimeOffsetToday(int index);
    void updateDropFrameTimeOffsetTomorrow(int index);
    void updateProxySelection(int state);

private:
    // Fills a combo box and shows the stored choice; no signal is connected yet.
    QComboBox *makeChoice(const QSettings &settings, const char *key, int defaultIndex, const char *const *entries, int count);
    static void showStoredChoice(const QSettings &settings, QComboBox *box, const char *key, int defaultIndex);
    static void storeChoice(const char *key, int index);
    void enableFixedReviewTime(int rescheduleIndex);

    static QGroupBox *makeGroup(const QString &title, QGridLayout **grid);
    static void addRow(QGridLayout *grid, const QString &label, QWidget *control);
    static void addRow(QGridLayout *grid, const QString &label, QLayout *controls);

    QComboBox *m_rescheduleToHour = nullptr;
    QComboBox *m_rescheduleToMinute = nullptr;
};
