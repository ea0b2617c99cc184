/*
 * Sets the next review date of list items, either from a bar of segments with menus below the list
 * or by a drop on the date strip. A segment click and a menu entry both work out a date and hand
 * it to rescheduleCurrentItem, which writes it through the action model, reloads the list and
 * emits itemDateChanged. A drop names its item by UID, so it writes and reloads on its own path.
 * Segment titles and menu dates are computed from the clock when they are built, so dayBreakUpdate
 * rebuilds them. The bar has to be created before that, because the refresh works directly on
 * _rescheduleSegmentControl.
 */
#include "TLActionDockWidget.h"

#include "ActionModel.h"
#include "BWDateSegmentControl.h"
#include "BWSegmentControl.h"
#include "Clock.h"
#include "FontWeight.h"
#include "LocalDateTime.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "RefusedWriteNotice.h"
#include "TLActionTreeWidget.h"
#include "UidDragPayload.h"

#include <QAction>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QVBoxLayout>

#include <functional>

// The reschedule bar below the list, drops on the date strip and the
// daybreak update.

namespace {

// The values are segment positions in the bar. Positions 0 to 3 are also the number of days to add
// to today, so they cannot be reordered without changing reviewDTSForSegment. Position 2 has no
// name here and is written as a plain number below.
enum RescheduleSegment {
    TodaySegment = 0,
    TomorrowSegment = 1,
    LastDaySegment = 3,
    DaysSegment = 4,
    WeeksSegment = 5,
    MonthsSegment = 6,
    SomedaySegment = 7,
    SegmentCount = 8
};

// With 1 a plain click uses the fixed time of the preferences, with 2 the day segments carry hour
// menus. Any value other than 1 makes a plain click keep the current time of day.
int rescheduleReview()
{
    return QSettings().value(QStringLiteral("rescheduleReview"), 2).toInt();
}

// The fixed time of day of the preferences. A value out of range would
// make no valid time and silently reschedule to midnight: it is clamped.
QTime fixedRescheduleTime()
{
    QSettings settings;
    const int hour = qBound(0, settings.value(QStringLiteral("rescheduleToHour"), 10).toInt(), 23);
    // The minute is stored as a count of five-minute steps, not as minutes: 3 means 15 past, and
    // the highest step, 11, gives 55.
    const int step = qBound(0, settings.value(QStringLiteral("rescheduleToMinute"), 0).toInt(), 11);
    return QTime(hour, step * 5);
}

// Twelve-hour clock text with two digits: 0 gives "12 AM", 9 gives "09 AM", 12 gives "12 PM" and
// 13 gives "01 PM".
QString hourText(int hour)
{
    const int onClock = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1 %2").arg(onClock, 2, 10, QLatin1Char('0')).arg(hour < 12 ? "AM" : "PM");
}

// "+%1 Day - %2" for one, the plural otherwise.
QString dateEntryText(int i, const char *unit, const QString &date)
{
    // The last three values go in with a single arg call, so a percent sign inside the date text
    // is not taken for a placeholder. With 3 and "Day" the text starts with "+03 Days - ".
    return QStringLiteral("+%1 %2%3 - %4")
        .arg(i, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(unit), i == 1 ? QString() : QStringLiteral("s"), date);
}

QString shortDate(const QDate &date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

// Builds one entry for each step from 1 to count; step works out the date and dateText its label.
// The menu has no parent, so the caller must pass it to an owner; the actions belong to the menu
// and go with it.
QMenu *dateMenu(TLActionDockWidget *panel, int count, const char *unit,
                const std::function<QDateTime(const QDateTime &, int)> &step,
                const std::function<QString(const QDate &)> &dateText)
{
    auto *menu = new QMenu(nullptr);
    const QDateTime now = Clock::now();
    for (int i = 1; i <= count; ++i) {
        // Each date is counted from the same start, not from the entry before. From 31 January,
        // one month gives the end of February, yet two months still give 31 March.
        const QDateTime date = step(now, i);
        auto *action = new QAction(dateEntryText(i, unit, dateText(date.date())), menu);
        action->setData(date);
        menu->addAction(action);
    }
    QObject::connect(menu, &QMenu::triggered, panel, &TLActionDockWidget::clickedReviewSegmentRescheduleToDateMenu);
    return menu;
}

} // namespace

// --- the bar ---

QWidget *TLActionDockWidget::createRescheduleBar()
{
    _rescheduleSegmentControl = new BWSegmentControl(nullptr);
    _rescheduleSegmentControl->setObjectName(QStringLiteral("rescheduleSegments"));
    // The count comes first, since the titles and menus that follow address segments by position.
    _rescheduleSegmentControl->setCount(SegmentCount);
    _rescheduleSegmentControl->setSegmentText(TodaySegment, tr("Today"));
    _rescheduleSegmentControl->setSegmentText(TomorrowSegment, tr("Tomorrow"));
    _rescheduleSegmentControl->setSegmentText(DaysSegment, tr("By Days"));
    _rescheduleSegmentControl->setSegmentText(WeeksSegment, tr("By Weeks"));
    _rescheduleSegmentControl->setSegmentText(MonthsSegment, tr("By Months"));
    _rescheduleSegmentControl->setSegmentText(SomedaySegment, tr("Someday"));
    _rescheduleSegmentControl->setSelectionBehavior(BWSegmentControl::SelectOne);
    _rescheduleSegmentControl->setIconSize(QSize(30, 10));
    // Fills in what depends on the day: the titles of segments 2 and 3, left out above, and the
    // menus.
    refreshRescheduleSegments(rescheduleReview() == 2);

    auto *row = new QHBoxLayout;
    row->addWidget(_rescheduleSegmentControl);
    connect(_rescheduleSegmentControl, &BWSegmentControl::segmentSelected, this,
            &TLActionDockWidget::clickedReviewSegment);

    auto *caption = new QLabel(tr("Schedule Next Review"));
    caption->setObjectName(QStringLiteral("rescheduleCaption"));
    caption->setAlignment(Qt::AlignHCenter);
    caption->setFont(FontWeight::arial(7, 25));

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(5);
    column->addLayout(row);
    column->addSpacing(3);
    column->addWidget(caption);
    column->addSpacing(3);

    auto *bar = new QWidget(nullptr);
    // The widgets were created without a parent; installing the layout makes the bar their parent,
    // so they are deleted with it.
    bar->setLayout(column);
    bar->setStyleSheet(QStringLiteral("background: #e4efff"));
    return bar;
}

// Rebuilds everything that depends on today's date. Without hourMenus, segments 0 to 3 get a null
// menu, which leaves them as plain buttons.
void TLActionDockWidget::refreshRescheduleSegments(bool hourMenus)
{
    const QDate today = Clock::today();
    // Today and tomorrow have fixed titles, the next two days are named: on a Monday these read
    // Wednesday and Thursday.
    _rescheduleSegmentControl->setSegmentText(2, longDayName(today.addDays(2)));
    _rescheduleSegmentControl->setSegmentText(3, longDayName(today.addDays(3)));
    // Attaching a menu deletes the one it replaces.
    for (int segment = TodaySegment; segment <= LastDaySegment; ++segment)
        _rescheduleSegmentControl->setSegmentMenu(segment, hourMenus ? createRescheduleHourMenu(segment) : nullptr);
    _rescheduleSegmentControl->setSegmentMenu(DaysSegment, createRescheduleDaysMenu(DaysSegment));
    _rescheduleSegmentControl->setSegmentMenu(WeeksSegment, createRescheduleWeeksMenu(WeeksSegment));
    _rescheduleSegmentControl->setSegmentMenu(MonthsSegment, createRescheduleMonthsMenu(MonthsSegment));
}

QString TLActionDockWidget::longDayName(const QDate &date)
{
    // An invalid date has day of week 0, which would otherwise fall through to the default and
    // read Sunday.
    if (!date.isValid())
        return QString();
    switch (date.dayOfWeek()) {
    case 1:
        return tr("Monday");
    case 2:
        return tr("Tuesday");
    case 3:
        return tr("Wednesday");
    case 4:
        return tr("Thursday");
    case 5:
        return tr("Friday");
    case 6:
        return tr("Saturday");
    default:
        return tr("Sunday");
    }
}

// The date a plain click on a segment stands for, at the current time of day. The segments for
// days, weeks and months stand for 7 days, 14 days and one month when no menu entry is chosen.
QDateTime TLActionDockWidget::reviewDTSForSegment(int segment) const
{
    const QDateTime now = Clock::now();
    switch (segment) {
    case TodaySegment:
    case TomorrowSegment:
    case 2:
    case LastDaySegment:
        return now.addDays(segment);
    case DaysSegment:
        return now.addDays(7);
    case WeeksSegment:
        return now.addDays(14);
    case MonthsSegment:
        return now.addMonths(1);
    default:
        // Someday, like an unknown segment, gives a null date-time, which clears the review date
        // when written.
        return QDateTime();
    }
}

// --- the menus ---

QMenu *TLActionDockWidget::createRescheduleHourMenu(int segment)
{
    auto *menu = new QMenu(nullptr);
    for (int hour = 0; hour < 24; ++hour) {
        auto *action = new QAction(hourText(hour), menu);
        // Segment and hour travel together as text, so one handler serves all four day menus:
        // "1:15" is tomorrow at 15:00.
        action->setData(QStringLiteral("%1:%2").arg(segment).arg(hour));
        menu->addAction(action);
    }
    connect(menu, &QMenu::triggered, this, &TLActionDockWidget::clickedReviewSegmentRescheduleToHourMenu);
    return menu;
}

QMenu *TLActionDockWidget::createRescheduleDaysMenu(int)
{
    return dateMenu(
        this, 14, "Day", [](const QDateTime &now, int i) { return now.addDays(i); },
        [](const QDate &date) {
            return QLocale().toString(date, QStringLiteral("ddd")) + QLatin1Char(' ') + shortDate(date);
        });
}

QMenu *TLActionDockWidget::createRescheduleWeeksMenu(int)
{
    return dateMenu(
        this, 14, "Week", [](const QDateTime &now, int i) { return now.addDays(7 * i); }, shortDate);
}

QMenu *TLActionDockWidget::createRescheduleMonthsMenu(int)
{
    return dateMenu(
        this, 12, "Month", [](const QDateTime &now, int i) { return now.addMonths(i); }, shortDate);
}

// --- choosing ---

void TLActionDockWidget::rescheduleCurrentItem(const QDateTime &date)
{
    // The current row after the commit of an open editor.
    const QModelIndex current = _actionTree->currentIndex();
    if (!current.isValid() || !_actionModel)
        return;
    const QModelIndex cell = current.siblingAtColumn(ActionModel::columnForFieldName(QStringLiteral("review_dt")));
    // A null date-time clears the review date. A refused one leaves the
    // row showing the stored date.
    if (!_actionModel->setData(cell, QVariant(date), Qt::EditRole)) {
        RefusedWriteNotice::tell(this);
        return;
    }
    // In this list alone the layout is composed anew before the reload.
    if (_currentListUID == ProjectTreeUid::ReviewNextSteps)
        composeAndSetLayout(true);
    reloadWithFilterApplied(true);
    // Reached only after a successful write, so listeners are not told of a refused date.
    emit itemDateChanged();
}

void TLActionDockWidget::clickedReviewSegment(int segment)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::clickedReviewSegment(int)" << segment;
    // The segments are push buttons: the deselection at the end comes back
    // here and stops at this check.
    if (!_rescheduleSegmentControl->isSegmentSelected(segment))
        return;
    if (_actionTree->currentIndex().isValid()) {
        _actionTree->prepareModelChange();
        QDateTime date = reviewDTSForSegment(segment);
        // The null check keeps Someday null; giving it the fixed time would replace the cleared
        // date.
        if (rescheduleReview() == 1 && !date.isNull())
            date = LocalDateTime::at(date.date(), fixedRescheduleTime());
        rescheduleCurrentItem(date);
    }
    _rescheduleSegmentControl->setSegmentSelected(segment, false);
}

void TLActionDockWidget::clickedReviewSegmentRescheduleToHourMenu(QAction *action)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::clickedReviewSegmentRescheduleToHourMenu(QAction*)";
    const QStringList parts = action ? action->data().toString().split(QLatin1Char(':')) : QStringList();
    bool segmentOk = false;
    bool hourOk = false;
    // value() gives an empty string for a missing part, which fails the conversion, so a null
    // action or malformed data ends in the warning below.
    const int segment = parts.value(0).toInt(&segmentOk);
    const int hour = parts.value(1).toInt(&hourOk);
    if (parts.size() != 2 || !segmentOk || !hourOk || segment < TodaySegment || segment > LastDaySegment || hour < 0
        || hour > 23) {
        qCWarning(lcPanels) << "Not an hour of the reschedule bar:" << (action ? action->data() : QVariant());
        return;
    }
    if (_actionTree->currentIndex().isValid()) {
        _actionTree->prepareModelChange();
        // Only the day is taken from the segment; the chosen hour replaces the current time, with
        // the minutes at zero.
        rescheduleCurrentItem(LocalDateTime::at(reviewDTSForSegment(segment).date(), QTime(hour, 0)));
    }
    _rescheduleSegmentControl->setSegmentSelected(segment, false);
}

void TLActionDockWidget::clickedReviewSegmentRescheduleToDateMenu(QAction *action)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::clickedReviewSegmentRescheduleToDateMenu(QAction*)";
    if (!action || !_actionTree->currentIndex().isValid())
        return;
    const QDateTime entry = action->data().toDateTime();
    if (!entry.isValid())
        return;
    _actionTree->prepareModelChange();
    // The hour of the choice, not the one at which the menu was built.
    rescheduleCurrentItem(LocalDateTime::at(entry.date(), QTime(Clock::now().time().hour(), 0)));
}

// --- drops on the date strip ---

void TLActionDockWidget::moveDropItemToDateSegment(QDropEvent *event, int segment)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::moveDropItemToDateSegment(QDropEvent*,int)" << segment;
    const QMimeData *data = event->mimeData();
    const QString uid = data ? UidDragPayload::read(data, UidDragPayload::ItemsFormat) : QString();
    // Drag data may come from elsewhere: an item the level hides, or none
    // at all, is not moved.
    if (segment < 0 || uid.isEmpty() || !_actionModel || !_actionModel->isItemShownAtProtectionLevel(uid)) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    const QDateTime date = reviewDTSForDateSegment(segment);
    // An open editor is written first, so that it cannot undo the new date.
    _actionTree->deselectCurrentIndex();
    // The item is found by its UID, so the drop does not depend on which row is current. The model
    // pointer is tested again because deselecting ran other code since the first test.
    if (!_actionModel || !_actionModel->setReviewDateForUID(date, uid)) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        RefusedWriteNotice::tell(this);
        return;
    }
    // The move is reported only once the date is stored; each refusal above reports IgnoreAction
    // instead.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (_currentListUID == ProjectTreeUid::ReviewNextSteps)
        composeAndSetLayout(true);
    _actionTree->prepareModelChange();
    reloadWithFilterApplied(true);
    emit itemDateChanged();
}

// --- daybreak ---

void TLActionDockWidget::dayBreakUpdate()
{
    // Refreshes the bar and the layout but leaves _fromDate and _toDate as they are.
    dayBreakUpdate(false);
}

void TLActionDockWidget::dayBreakUpdate(bool reloadRange)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::dayBreakUpdate(bool)" << reloadRange;
    refreshRescheduleSegments(_rescheduleDisplayBarType == 2);
    // Other lists do not take their range from the date segments here, so composing the layout is
    // enough.
    if (_currentListUID != ProjectTreeUid::ReviewNextSteps) {
        composeAndSetLayout(false);
        return;
    }
    composeAndSetLayout(true);
    // Every segment's range moves with the day, not only the single days:
    // a week or month kept from yesterday would show the wrong items.
    const int segment = selectedDateSegment();
    // A negative segment has no range to compute, so the old one stays and nothing is reloaded.
    if (reloadRange && segment >= 0) {
        _fromDate = startDTSForSegment(segment);
        _toDate = endDTSForSegment(segment);
        reloadWithFilterApplied(true);
    }
}
