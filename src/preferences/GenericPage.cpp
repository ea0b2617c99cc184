/*
 * Builds the general preferences page and saves each choice as soon as it is made; there is no
 * apply step. The constructor fills the controls from QSettings and connects their signals
 * afterwards, so showing the stored values writes nothing back. A change runs the control's own
 * slot, which saves through storeChoice and, except for the proxy, emits a signal for the group of
 * settings concerned. Combo boxes are stored by index, so the order of the entry tables is part of
 * the stored format.
 */
#include "GenericPage.h"

#include "Logging.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QNetworkProxyFactory>
#include <QSettings>

namespace {

// Each key is also the object name of its control. A renamed key no longer finds the value stored
// under the old one, and the control falls back to its default.
const char *const kItemSortOrder = "itemSortOrder";
const char *const kRescheduleReview = "rescheduleReview";
const char *const kRescheduleToHour = "rescheduleToHour";
const char *const kRescheduleToMinute = "rescheduleToMinute";
const char *const kReviewTimeSelection = "reviewTimeSelection";
const char *const kAppIconBadge = "appIconBadge";
const char *const kDropFramePosition = "dropFramePosition";
const char *const kDropFrameTimeOffsetToday = "dropFrameTimeOffsetToday";
const char *const kDropFrameTimeOffsetTomorrow = "dropFrameTimeOffsetTomorrow";
const char *const kNetworkUseSystemProxy = "networkUseSystemProxy";

// The entry of "Schedule Next Review Bar:" that uses the fixed time.
const int kFixedReviewTime = 1;

// The macro only marks the texts for translation; tr() looks them up when a box is filled, so the
// context has to stay the name of this class. New entries belong at the end, because stored
// indexes would otherwise point to another text.
const char *const kSortOrders[] = {
    QT_TRANSLATE_NOOP("GenericPage", "Flagged"),
    QT_TRANSLATE_NOOP("GenericPage", "Prioritized"),
    QT_TRANSLATE_NOOP("GenericPage", "Most Recent Entries"),
    QT_TRANSLATE_NOOP("GenericPage", "Due Next"),
    QT_TRANSLATE_NOOP("GenericPage", "Alphabetically"),
};
// "On (fixed time)" has to stay at the index kFixedReviewTime names, or the hour and minute boxes
// are enabled for the wrong entry.
const char *const kRescheduleKinds[] = {
    QT_TRANSLATE_NOOP("GenericPage", "Off"),
    QT_TRANSLATE_NOOP("GenericPage", "On (fixed time)"),
    QT_TRANSLATE_NOOP("GenericPage", "On (time popup selection)"),
};
// The index equals the hour of the day from 0 to 23: 0 is "12 AM", 12 is "12 PM" and 13 is "01
// PM".
const char *const kHours[] = {
    QT_TRANSLATE_NOOP("GenericPage", "12 AM"), QT_TRANSLATE_NOOP("GenericPage", "01 AM"),
    QT_TRANSLATE_NOOP("GenericPage", "02 AM"), QT_TRANSLATE_NOOP("GenericPage", "03 AM"),
    QT_TRANSLATE_NOOP("GenericPage", "04 AM"), QT_TRANSLATE_NOOP("GenericPage", "05 AM"),
    QT_TRANSLATE_NOOP("GenericPage", "06 AM"), QT_TRANSLATE_NOOP("GenericPage", "07 AM"),
    QT_TRANSLATE_NOOP("GenericPage", "08 AM"), QT_TRANSLATE_NOOP("GenericPage", "09 AM"),
    QT_TRANSLATE_NOOP("GenericPage", "10 AM"), QT_TRANSLATE_NOOP("GenericPage", "11 AM"),
    QT_TRANSLATE_NOOP("GenericPage", "12 PM"), QT_TRANSLATE_NOOP("GenericPage", "01 PM"),
    QT_TRANSLATE_NOOP("GenericPage", "02 PM"), QT_TRANSLATE_NOOP("GenericPage", "03 PM"),
    QT_TRANSLATE_NOOP("GenericPage", "04 PM"), QT_TRANSLATE_NOOP("GenericPage", "05 PM"),
    QT_TRANSLATE_NOOP("GenericPage", "06 PM"), QT_TRANSLATE_NOOP("GenericPage", "07 PM"),
    QT_TRANSLATE_NOOP("GenericPage", "08 PM"), QT_TRANSLATE_NOOP("GenericPage", "09 PM"),
    QT_TRANSLATE_NOOP("GenericPage", "10 PM"), QT_TRANSLATE_NOOP("GenericPage", "11 PM"),
};
// The index counts steps of five minutes, and the index is what gets stored: "15" is saved as 3.
const char *const kMinutes[] = {
    QT_TRANSLATE_NOOP("GenericPage", "00"), QT_TRANSLATE_NOOP("GenericPage", "05"),
    QT_TRANSLATE_NOOP("GenericPage", "10"), QT_TRANSLATE_NOOP("GenericPage", "15"),
    QT_TRANSLATE_NOOP("GenericPage", "20"), QT_TRANSLATE_NOOP("GenericPage", "25"),
    QT_TRANSLATE_NOOP("GenericPage", "30"), QT_TRANSLATE_NOOP("GenericPage", "35"),
    QT_TRANSLATE_NOOP("GenericPage", "40"), QT_TRANSLATE_NOOP("GenericPage", "45"),
    QT_TRANSLATE_NOOP("GenericPage", "50"), QT_TRANSLATE_NOOP("GenericPage", "55"),
};
const char *const kReviewTimeSelections[] = {
    QT_TRANSLATE_NOOP("GenericPage", "Off"),
    QT_TRANSLATE_NOOP("GenericPage", "Short (2 days)"),
    QT_TRANSLATE_NOOP("GenericPage", "Long (6 days)"),
};
const char *const kBadges[] = {
    QT_TRANSLATE_NOOP("GenericPage", "None"),
    QT_TRANSLATE_NOOP("GenericPage", "Next Review Today"),
    QT_TRANSLATE_NOOP("GenericPage", "Next Review Overdue"),
    QT_TRANSLATE_NOOP("GenericPage", "Items in Inbox"),
};
const char *const kDropFramePositions[] = {
    QT_TRANSLATE_NOOP("GenericPage", "Show Left"),
    QT_TRANSLATE_NOOP("GenericPage", "Show Right"),
    QT_TRANSLATE_NOOP("GenericPage", "Don't show"),
};
// The index equals the number of hours in the label, with 0 for "Immediately".
const char *const kOffsetsToday[] = {
    QT_TRANSLATE_NOOP("GenericPage", "Immediately"), QT_TRANSLATE_NOOP("GenericPage", "+1 hour"),
    QT_TRANSLATE_NOOP("GenericPage", "+2 hours"),    QT_TRANSLATE_NOOP("GenericPage", "+3 hours"),
    QT_TRANSLATE_NOOP("GenericPage", "+4 hours"),
};
// Follows the same count as the table for today, but 0 stands for the time of the drop.
const char *const kOffsetsTomorrow[] = {
    QT_TRANSLATE_NOOP("GenericPage", "Time of drop"), QT_TRANSLATE_NOOP("GenericPage", "+1 hour"),
    QT_TRANSLATE_NOOP("GenericPage", "+2 hours"),     QT_TRANSLATE_NOOP("GenericPage", "+3 hours"),
    QT_TRANSLATE_NOOP("GenericPage", "+4 hours"),
};

// Takes the array by reference, so the compiler supplies its length, such as 5 for kSortOrders,
// and a plain pointer is rejected. The count given to makeChoice thus follows the table when
// entries are added.
template <int N>
constexpr int countOf(const char *const (&)[N])
{
    return N;
}

} // namespace

GenericPage::GenericPage(QWidget *parent)
    : QWidget(parent)
{
    // A QSettings without arguments uses the application's organization and name; storeChoice
    // opens the same store that way.
    QSettings settings;

    QGridLayout *grid = nullptr;
    QGroupBox *itemList = makeGroup(tr("Item List"), &grid);

    // The box comes back with its stored entry already current. Connecting before that would save
    // the value just read and emit a change signal.
    QComboBox *sortOrder = makeChoice(settings, kItemSortOrder, 0, kSortOrders, countOf(kSortOrders));
    connect(sortOrder, &QComboBox::currentIndexChanged, this, &GenericPage::updateItemSortOrderSelection);
    addRow(grid, tr("Sort Order:"), sortOrder);

    QComboBox *reschedule = makeChoice(settings, kRescheduleReview, 2, kRescheduleKinds, countOf(kRescheduleKinds));
    connect(reschedule, &QComboBox::currentIndexChanged, this, &GenericPage::updateRescheduleReview);
    addRow(grid, tr("Schedule Next Review Bar:"), reschedule);

    // Both boxes have to exist before enableFixedReviewTime is called, since it uses them without
    // a test.
    m_rescheduleToHour = new QComboBox;
    m_rescheduleToHour->setObjectName(QLatin1String(kRescheduleToHour));
    for (const char *entry : kHours)
        m_rescheduleToHour->addItem(tr(entry));
    m_rescheduleToMinute = new QComboBox;
    m_rescheduleToMinute->setObjectName(QLatin1String(kRescheduleToMinute));
    for (const char *entry : kMinutes)
        m_rescheduleToMinute->addItem(tr(entry));
    // The slot that normally does this is not run for the stored value, so the state is set once
    // by hand. With the default index 2 both boxes start disabled.
    enableFixedReviewTime(reschedule->currentIndex());
    // Without stored values the boxes show "10 AM" and "00". They are filled even while disabled,
    // so the time is there when the fixed time is chosen.
    showStoredChoice(settings, m_rescheduleToHour, kRescheduleToHour, 10);
    showStoredChoice(settings, m_rescheduleToMinute, kRescheduleToMinute, 0);
    connect(m_rescheduleToHour, &QComboBox::currentIndexChanged, this, &GenericPage::updateRescheduleToHour);
    connect(m_rescheduleToMinute, &QComboBox::currentIndexChanged, this,
            &GenericPage::updateRescheduleToMinute);
    auto *fixedTime = new QHBoxLayout;
    fixedTime->setContentsMargins(0, 0, 0, 0);
    fixedTime->addWidget(m_rescheduleToHour);
    fixedTime->addWidget(m_rescheduleToMinute);
    fixedTime->addStretch(1);
    addRow(grid, tr("Next Review at:"), fixedTime);

    // makeGroup points grid to the new group's layout, so the addRow calls that follow fill this
    // group. A row for an earlier group has to be added before this call.
    QGroupBox *reviewNextSteps = makeGroup(tr("Review Next Steps"), &grid);
    QComboBox *dateBar = makeChoice(settings, kReviewTimeSelection, 2, kReviewTimeSelections, countOf(kReviewTimeSelections));
    connect(dateBar, &QComboBox::currentIndexChanged, this, &GenericPage::updateReviewTimeSelection);
    addRow(grid, tr("Date Selection Bar:"), dateBar);

    QGroupBox *dockIcon = makeGroup(tr("Dock Icon"), &grid);
    QComboBox *badge = makeChoice(settings, kAppIconBadge, 1, kBadges, countOf(kBadges));
    connect(badge, &QComboBox::currentIndexChanged, this, &GenericPage::updateDockIconBadgeSelection);
    addRow(grid, tr("Dock Icon:"), badge);

    QGroupBox *dropFrame = makeGroup(tr("Drop Frame"), &grid);
    QComboBox *position = makeChoice(settings, kDropFramePosition, 0, kDropFramePositions, countOf(kDropFramePositions));
    connect(position, &QComboBox::currentIndexChanged, this, &GenericPage::updateDropFramePosition);
    addRow(grid, tr("Show Drop Frame:"), position);
    QComboBox *today = makeChoice(settings, kDropFrameTimeOffsetToday, 0, kOffsetsToday, countOf(kOffsetsToday));
    connect(today, &QComboBox::currentIndexChanged, this, &GenericPage::updateDropFrameTimeOffsetToday);
    addRow(grid, tr("Time for Review Today:"), today);
    QComboBox *tomorrow = makeChoice(settings, kDropFrameTimeOffsetTomorrow, 0, kOffsetsTomorrow, countOf(kOffsetsTomorrow));
    connect(tomorrow, &QComboBox::currentIndexChanged, this, &GenericPage::updateDropFrameTimeOffsetTomorrow);
    addRow(grid, tr("Time for Review Tomorrow:"), tomorrow);

    QGroupBox *network = makeGroup(tr("Network Access"), &grid);
    auto *proxy = new QCheckBox(tr("Use system wide Proxy Server"));
    proxy->setObjectName(QLatin1String(kNetworkUseSystemProxy));
    // Off when nothing is stored. This only sets the check mark: the proxy configuration itself is
    // changed in updateProxySelection, which is not connected yet.
    proxy->setChecked(settings.value(QLatin1String(kNetworkUseSystemProxy), 0).toInt() != 0);
    connect(proxy, &QCheckBox::stateChanged, this, &GenericPage::updateProxySelection);
    addRow(grid, tr("Proxy Server:"), proxy);

    // The groups have no parent until this layout takes them in, which makes the page their owner.
    // A new group has to be added to the list below, whose order is the order on the page; the
    // stretch at the end keeps the groups at the top.
    auto *page = new QVBoxLayout(this);
    for (QGroupBox *group : { itemList, reviewNextSteps, dockIcon, dropFrame, network })
        page->addWidget(group, 0);
    page->addStretch(1);
}

GenericPage::~GenericPage() = default;

// Adding the first item to an empty box makes it current and emits currentIndexChanged. The
// connection is therefore left to the caller, once the stored choice has replaced that first
// entry.
QComboBox *GenericPage::makeChoice(const QSettings &settings, const char *key, int defaultIndex, const char *const *entries, int count)
{
    auto *box = new QComboBox;
    box->setObjectName(QLatin1String(key));
    for (int i = 0; i < count; ++i)
        box->addItem(tr(entries[i]));
    showStoredChoice(settings, box, key, defaultIndex);
    return box;
}

// A stored value outside the entries leaves the box without a current entry.
void GenericPage::showStoredChoice(const QSettings &settings, QComboBox *box, const char *key, int defaultIndex)
{
    // A stored text that is not a number is read as 0 and shows the first entry.
    box->setCurrentIndex(settings.value(QLatin1String(key), defaultIndex).toInt());
}

// The slots call this before they emit, so a receiver that reads the settings finds the new value.
// sync() writes it to permanent storage now and not at some later point.
void GenericPage::storeChoice(const char *key, int index)
{
    QSettings settings;
    settings.setValue(QLatin1String(key), index);
    settings.sync();
}

// Only index 1 enables the boxes; 0, 2 and the -1 of a box without a current entry disable them.
// Their chosen time stays shown and stored.
void GenericPage::enableFixedReviewTime(int rescheduleIndex)
{
    const bool fixed = rescheduleIndex == kFixedReviewTime;
    m_rescheduleToHour->setEnabled(fixed);
    m_rescheduleToMinute->setEnabled(fixed);
}

// Whatever grid pointed to before is replaced, not deleted. The new layout belongs to the returned
// group, which the caller still has to place in a layout. The label column is at least 160 pixels
// wide, and extra width goes to the control column, the only one with a stretch.
QGroupBox *GenericPage::makeGroup(const QString &title, QGridLayout **grid)
{
    auto *group = new QGroupBox(title);
    *grid = new QGridLayout;
    (*grid)->setColumnMinimumWidth(0, 160);
    (*grid)->setColumnStretch(1, 100);
    auto *box = new QVBoxLayout(group);
    box->addLayout(*grid);
    return group;
}

void GenericPage::addRow(QGridLayout *grid, const QString &label, QWidget *control)
{
    // A row adds exactly two items, a label and a control, so half the count is the next free row:
    // 4 items mean rows 0 and 1 are taken and this one is row 2. An item added to the grid in any
    // other way would upset this.
    const int row = grid->count() / 2;
    grid->addWidget(new QLabel(label), row, 0, Qt::AlignRight);
    grid->addWidget(control, row, 1);
}

// For controls that share a row, such as hour and minute. The nested layout counts as one item of
// the grid, however many widgets it holds, so the row calculation still works.
void GenericPage::addRow(QGridLayout *grid, const QString &label, QLayout *controls)
{
    const int row = grid->count() / 2;
    grid->addWidget(new QLabel(label), row, 0, Qt::AlignRight);
    grid->addLayout(controls, row, 1);
}

void GenericPage::updateItemSortOrderSelection(int index)
{
    qCDebug(lcPreferences) << "void GenericPage::updateItemSortOrderSelection(int index)";
    storeChoice(kItemSortOrder, index);
    Q_EMIT reviewSettingsChanged();
}

void GenericPage::updateReviewTimeSelection(int index)
{
    qCDebug(lcPreferences) << "void GenericPage::updateReviewTimeSelection(int index)";
    storeChoice(kReviewTimeSelection, index);
    Q_EMIT reviewSettingsChanged();
}

// The only slot that also changes other controls: the hour and minute boxes follow the new kind of
// scheduling.
void GenericPage::updateRescheduleReview(int index)
{
    qCDebug(lcPreferences) << "void GenericPage::updateRescheduleReview(int index)";
    storeChoice(kRescheduleReview, index);
    Q_EMIT reviewSettingsChanged();
    enableFixedReviewTime(index);
}

// Saves the hour without touching the stored minute; the two halves of the fixed time are separate
// settings, and a change of either emits the signal.
void GenericPage::updateRescheduleToHour(int index)
{
    qCDebug(lcPreferences) << "void GenericPage::updateRescheduleToHour(int index)";
    storeChoice(kRescheduleToHour, index);
    Q_EMIT reviewSettingsChanged();
}

void GenericPage::updateRescheduleToMinute(int index)
{
    qCDebug(lcPreferences) << "void GenericPage::updateRescheduleToMinute(int index)";
    storeChoice(kRescheduleToMinute, index);
    Q_EMIT reviewSettingsChanged();
}

// Has a signal of its own, so receivers of the review settings are not called for a new badge.
void GenericPage::updateDockIconBadgeSelection(int index)
{
    qCDebug(lcPreferences) << "void GenericPage::updateDockIconBadgeSelection(int index)";
    storeChoice(kAppIconBadge, index);
    Q_EMIT iconSettingsChanged();
}

void GenericPage::updateDropFramePosition(int index)
{
    qCDebug(lcPreferences) << "void GenericPage::updateDropFramePosition(int index)";
    storeChoice(kDropFramePosition, index);
    Q_EMIT dropFrameSettingsChanged();
}

// This offset and the one for tomorrow are saved under separate keys but share the drop frame
// signal, which does not say which setting changed; a receiver has to read them again.
void GenericPage::updateDropFrameTimeOffsetToday(int index)
{
    qCDebug(lcPreferences) << "void GenericPage::updateDropFrameTimeOffsetToday(int index)";
    storeChoice(kDropFrameTimeOffsetToday, index);
    Q_EMIT dropFrameSettingsChanged();
}

void GenericPage::updateDropFrameTimeOffsetTomorrow(int index)
{
    qCDebug(lcPreferences) << "void GenericPage::updateDropFrameTimeOffsetTomorrow(int index)";
    storeChoice(kDropFrameTimeOffsetTomorrow, index);
    Q_EMIT dropFrameSettingsChanged();
}

// The state is reduced to 1 or 0 before it is stored, because Qt::Checked itself is 2. The
// configuration is switched for the whole application right away, and no signal is emitted.
void GenericPage::updateProxySelection(int state)
{
    qCDebug(lcPreferences) << "void GenericPage::updateProxySelection(int state)";
    const bool useSystem = state != Qt::Unchecked;
    QNetworkProxyFactory::setUseSystemConfiguration(useSystem);
    storeChoice(kNetworkUseSystemProxy, useSystem ? 1 : 0);
}
