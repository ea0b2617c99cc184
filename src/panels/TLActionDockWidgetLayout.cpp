/*
 * Turns a segment number of the date strip into a date range, a review date and a count badge, and
 * shows the bars that suit the current list. The number passes through meaningOf, whose answer
 * depends on the strip kind stored in the settings, so labels, ranges and badges must keep to one
 * numbering. Selecting a segment stores its range in _fromDate and _toDate and then rebuilds the
 * list from them. composeAndSetLayout labels the strip and starts the badge count, which may
 * finish later in the background, and works from _currentListUID, which must be set before it
 * runs.
 */
#include "TLActionDockWidget.h"

#include "ActionModel.h"
#include "BWActionBarButton.h"
#include "BWDateSegmentControl.h"
#include "BWDateSegmentFiller.h"
#include "BWSearchField.h"
#include "BWTagLabel.h"
#include "Clock.h"
#include "LocalDateTime.h"
#include "Logging.h"
#include "ProjectColumn.h"

#include <QHBoxLayout>
#include <QSettings>
#include <QStackedWidget>

// Which bars suit the shown list, and the date strip above the next-steps
// list with its ranges, review dates and count badges.

namespace {

enum StripKind { NoStrip, ShortStrip, LongStrip };

// Read at every use: the review preferences write it at any time.
StripKind stripKind()
{
    // An unset preference counts as 2, the long strip, and so does a number other than 0 and 1.
    // Text that is no number reads as 0 and hides the strip.
    switch (QSettings().value(QStringLiteral("reviewTimeSelection"), 2).toInt()) {
    case 0:
        return NoStrip;
    case 1:
        return ShortStrip;
    default:
        return LongStrip;
    }
}

// The ranges and review dates follow the long strip when there is none.
bool usesShortTable(StripKind kind)
{
    return kind == ShortStrip;
}

// The segments of the two strips by what they stand for.
enum SegmentMeaning { Everything, Month, Week, Overdue, Upcoming, Day, Someday, NotASegment };

// What a segment means and, for a single day, its distance from today.
SegmentMeaning meaningOf(int segment, bool shortTable, int *dayOffset)
{
    *dayOffset = 0;
    // The cast relies on the first five enumerators standing in strip order, Everything = 0 to
    // Upcoming = 4. Reordering them would change what these segments mean.
    if (segment >= 0 && segment <= 4)
        return SegmentMeaning(segment);
    // In the short strip 5 is today and 6 tomorrow (offset 1), with Someday at 7.
    if (shortTable) {
        if (segment == 5 || segment == 6) {
            *dayOffset = segment - 5;
            return Day;
        }
        return segment == 7 ? Someday : NotASegment;
    }
    // The long strip begins its days with yesterday: 5 gives -1, 6 is today and 10 gives 4. A
    // segment of -1, meaning no selection, falls through to NotASegment.
    if (segment >= 5 && segment <= 10) {
        *dayOffset = segment - 6;
        return Day;
    }
    return segment == 11 ? Someday : NotASegment;
}

QDateTime dayStart(const QDate &date)
{
    return LocalDateTime::at(date, QTime(0, 0));
}

QDateTime dayEnd(const QDate &date)
{
    return LocalDateTime::at(date, QTime(23, 59));
}

QString twoDigits(int number)
{
    // Pads with a zero to two places: 7 becomes "07", while 12 stays as it is.
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

// --- the date strip ---

QHBoxLayout *TLActionDockWidget::createDateStrip()
{
    _dateSegmentControl = new BWDateSegmentControl(nullptr);
    _dateSegmentControl->setObjectName(QStringLiteral("dateStrip"));
    _dateSegmentControl->setSelectionBehavior(BWDateSegmentControl::SelectOne);
    _dateSegmentControl->setIconSize(QSize(30, 10));
    // Both signals end in the same slot, which ignores the number sent and asks the strip for its
    // selection.
    connect(_dateSegmentControl, &BWDateSegmentControl::segmentSelected, this, &TLActionDockWidget::updateDateSegment);
    connect(_dateSegmentControl, &BWDateSegmentControl::updateSelectedSegment, this,
            &TLActionDockWidget::updateDateSegment);
    connect(_dateSegmentControl, &BWDateSegmentControl::itemDroppedOnSegment, this,
            &TLActionDockWidget::moveDropItemToDateSegment);

    // The row has no parent yet: whoever calls this has to install it, and the widgets get their
    // parent from the widget it is installed on.
    auto *row = new QHBoxLayout;
    row->addWidget(new BWDateSegmentFiller(nullptr), 0);
    row->addWidget(_dateSegmentControl, 0);
    row->addWidget(new BWDateSegmentFiller(nullptr), 0);
    return row;
}

void TLActionDockWidget::setDateStripVisible(bool visible)
{
    // The fillers belong to the strip: shown alone they would be a dark
    // band over every list.
    for (int i = 0; i < _dateStripLayout->count(); ++i) {
        // widget() is null for a layout item that is a spacer or a nested layout.
        if (QWidget *widget = _dateStripLayout->itemAt(i)->widget())
            widget->setVisible(visible);
    }
}

int TLActionDockWidget::selectedDateSegment() const
{
    const int segment = _dateSegmentControl->selectedSegment();
    // The strip can name a segment that is not selected, so its state is checked as well. The -1
    // then yields an invalid start and end.
    return _dateSegmentControl->isSegmentSelected(segment) ? segment : -1;
}

QString TLActionDockWidget::shortDayName(const QDate &date)
{
    // An invalid date has day of week 0, which the default branch would otherwise label as Sunday.
    if (!date.isValid())
        return QString();
    switch (date.dayOfWeek()) {
    case 1:
        return tr("MON");
    case 2:
        return tr("TUE");
    case 3:
        return tr("WED");
    case 4:
        return tr("THU");
    case 5:
        return tr("FRI");
    case 6:
        return tr("SAT");
    default:
        return tr("SUN");
    }
}

QDateTime TLActionDockWidget::startDTSForSegment(int segment) const
{
    int offset = 0;
    const QDate today = Clock::today();
    switch (meaningOf(segment, usesShortTable(stripKind()), &offset)) {
    case Month:
        return dayStart(QDate(today.year(), today.month(), 1));
    case Week:
        return dayStart(today.addDays(-today.dayOfWeek()));
    case Upcoming:
        return dayStart(today);
    case Day:
        return dayStart(today.addDays(offset));
    case Someday:
        // Someday begins a month after the end of today. addMonths shortens the day where needed:
        // 31 January leads to the last day of February.
        return LocalDateTime::at(today, QTime(23, 59)).addMonths(1);
    case Everything:
    case Overdue:
    case NotASegment:
        break;
    }
    return QDateTime();
}

QDateTime TLActionDockWidget::endDTSForSegment(int segment) const
{
    int offset = 0;
    const QDate today = Clock::today();
    switch (meaningOf(segment, usesShortTable(stripKind()), &offset)) {
    case Month:
        return dayEnd(QDate(today.year(), today.month(), today.daysInMonth()));
    case Week:
        // Qt counts Monday as 1 and Sunday as 7, so a Wednesday adds 7 - 3 = 4 days to reach
        // Sunday, and a Sunday adds none.
        return dayEnd(today.addDays(7 - today.dayOfWeek()));
    case Overdue:
        // Overdue ends at the midnight where Upcoming starts; its own start stays invalid.
        return dayStart(today);
    case Upcoming:
        // A far but ordinary end, which must differ from the one Someday uses because that one
        // also brings in undated items.
        return dayStart(QDate(4000, 12, 31));
    case Day:
        return dayEnd(today.addDays(offset));
    case Someday:
        // The item model reads this very end as "and the undated items".
        return dayStart(QDate(9999, 12, 31));
    case Everything:
    case NotASegment:
        break;
    }
    return QDateTime();
}

QDateTime TLActionDockWidget::reviewDTSForDateSegment(int segment) const
{
    const StripKind kind = stripKind();
    const QDateTime now = Clock::now();
    // Without a strip there is no segment to go by, so the number passed in is ignored.
    if (kind == NoStrip)
        return now;
    int offset = 0;
    switch (meaningOf(segment, usesShortTable(kind), &offset)) {
    case Month:
        // Going back by the day of the month less one reaches the 1st: on the 17th, 1 - 17 = -16
        // days. The time of day stays that of now, as in the other cases here.
        return now.addDays(1 - now.date().day());
    case Week:
        return now.addDays(1 - now.date().dayOfWeek());
    case Overdue:
        return now.addDays(-1);
    case Upcoming:
        return now.addDays(5);
    case Day:
        return now.addDays(offset);
    case Everything:
    case Someday:
    case NotASegment:
        break;
    }
    return QDateTime();
}

void TLActionDockWidget::updateDateSegment(int)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::updateDateSegment(int)";
    const int segment = selectedDateSegment();
    // Both ends must be set before the reload, since currentRequest copies them into the request
    // for the new model.
    _fromDate = startDTSForSegment(segment);
    _toDate = endDTSForSegment(segment);
    reloadWithFilterApplied(true);
}

void TLActionDockWidget::paintDateBadges(int lastDaySegment)
{
    const QString search = _searchField->text();
    QList<int> segments;
    QList<ActionModel::ReviewRange> ranges;
    // Everything (0) and Someday, which lies past lastDaySegment, get no badge, nor do Overdue and
    // Upcoming. The long strip thus counts eight ranges (1, 2 and 5 to 10), the short one four (1,
    // 2, 5 and 6).
    for (int segment = 1; segment <= lastDaySegment; ++segment) {
        if (segment == 3 || segment == 4)
            continue;
        segments << segment;
        ranges.append({ startDTSForSegment(segment), endDTSForSegment(segment) });
    }
    // Every list switch paints the badges: all of them from one grouped
    // count where the list is the plain next-steps list.
    const quint64 painting = ++_badgePainting;
    QList<int> counts;
    if (_isContextList == ActionModelListMode && search.isEmpty()) {
        // The segments are captured by value because the answer can arrive after this method has
        // returned. The painting number drops a late answer: if painting 4 is still being counted
        // when painting 5 starts, the result of 4 no longer matches _badgePainting and leaves the
        // icons alone. Only a result that is shown clears _badgesLater, and dateBadgesCounted is
        // emitted either way.
        const auto counted = [this, painting, segments](const QList<int> &read, bool sameDatabase) {
            const bool shown = sameDatabase && painting == _badgePainting;
            if (shown) {
                _badgesLater = false;
                setDateBadges(segments, read);
            }
            Q_EMIT dateBadgesCounted(shown);
        };
        // Elsewhere (a server) they are counted at once.
        if (_badgesLater && _actionModel->countNextStepsInBackground(ranges, this, counted))
            return;
        _badgesLater = false;
        counts = _actionModel->getNextStepsCountsForRanges(ranges);
    } else {
        // A search text or another list mode is counted range by range, with the search passed
        // along so that the badges match what it finds.
        for (const ActionModel::ReviewRange &range : std::as_const(ranges))
            counts << _actionModel->getItemCountForListUID(QString(), ProjectTreeUid::ReviewNextSteps, _isContextList,
                                                           0, search, range.from, range.to, 7);
    }
    setDateBadges(segments, counts);
}

void TLActionDockWidget::setDateBadges(const QList<int> &segments, const QList<int> &counts)
{
    BWTagLabel painter(nullptr);
    painter.setTagStyle(2);
    // The lists run in parallel: counts needs an entry for each segment, in the same order.
    for (int i = 0; i < segments.size(); ++i)
        _dateSegmentControl->setSegmentIcon(segments.at(i), QIcon(painter.badgePixmap(counts.at(i), 0)));
}

// --- the layout per list ---

void TLActionDockWidget::composeAndSetLayout(bool filterByDay)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::composeAndSetLayout(bool)" << filterByDay;
    const StripKind kind = stripKind();
    if (kind == NoStrip) {
        setDateStripVisible(false);
    } else {
        const bool shortStrip = kind == ShortStrip;
        // Five fixed segments and Someday frame the days: 5 + 2 + 1 = 8 in the short strip, 5 + 6
        // + 1 = 12 in the long one.
        const int count = shortStrip ? 8 : 12;
        _dateSegmentControl->setCount(count);
        // Old badges go first, because paintDateBadges may return before the new counts exist.
        for (int segment = 0; segment < count; ++segment)
            _dateSegmentControl->setSegmentIcon(segment, QIcon());

        const QDate today = Clock::today();
        const auto setSegment = [this](int segment, const QString &number, const QString &label) {
            _dateSegmentControl->setSegmentTitle(segment, number);
            _dateSegmentControl->setSegmentText(segment, label);
        };
        setSegment(0, QString(), tr("Everything"));
        setSegment(1, twoDigits(today.month()), tr("Month"));
        // weekNumber() follows ISO 8601, so the first days of January can still show week 52 or
        // 53.
        setSegment(2, twoDigits(today.weekNumber()), tr("Week"));
        setSegment(3, QString(), tr("Overdue"));
        setSegment(4, QString(), tr("Upcoming"));
        const int todaySegment = shortStrip ? 5 : 6;
        const int lastDaySegment = shortStrip ? 6 : 10;
        // The same offsets as in meaningOf: in the long strip segment 5 is 5 - 6 = -1, yesterday.
        // A change to one has to be made in the other.
        for (int segment = 5; segment <= lastDaySegment; ++segment) {
            const QDate day = today.addDays(segment - todaySegment);
            setSegment(segment, twoDigits(day.day()),
                       segment == todaySegment ? QStringLiteral("Today") : shortDayName(day));
        }
        setSegment(count - 1, QString(), tr("Someday"));
        _dateSegmentControl->setDefaultSegment(todaySegment);
        // reloadItemsBySelection calls this before it builds the new model, so the count goes
        // through the model of the list being left, if there is one.
        if (_actionModel)
            paintDateBadges(lastDaySegment);
        setDateStripVisible(filterByDay);
    }

    const QString &uid = _currentListUID;
    const bool completed = uid == ProjectTreeUid::Completed;
    const bool trash = uid == ProjectTreeUid::Trash;
    const bool dashboard = uid == ProjectTreeUid::ProjectDashboard;
    const bool otherList = !completed && !trash && !dashboard;
    _filterBar->setVisible(!dashboard);
    _rescheduleBar->setVisible(otherList && _rescheduleDisplayBarType != 0);
    _completedBar->setVisible(completed);
    _trashBar->setVisible(trash);
    _stack->setCurrentIndex(dashboard ? 1 : 0);
    _filterCompletedMenuStatus = otherList;
    _filterTaskStructureMenuStatus = otherList && _isContextList == 0 && uid != ProjectTreeUid::ReviewNextSteps
        && uid != ProjectTreeUid::ReviewFlagged && uid != ProjectTreeUid::ReviewEverything;
    _filterShareMenuStatus = !dashboard;

    // The signals go out once all three flags are set, so a receiver that reads more than one of
    // them sees the same list.
    emit filterCompletedMenuStatusChanged();
    emit filterTaskStructureMenuStatusChanged();
    emit filterShareMenuStatusChanged();
    // refreshViewButtons applies the first two flags again after a reload, so the members, not the
    // buttons, hold the state.
    _showCompletedButton->setEnabled(_filterCompletedMenuStatus);
    _showStructureButton->setEnabled(_filterTaskStructureMenuStatus);
    _shareButton->setEnabled(_filterShareMenuStatus);
}
