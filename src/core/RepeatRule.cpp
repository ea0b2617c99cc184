/*
 * Cuts a repeat string into numbers and flags by position. fromString() fills in what it can and
 * rejects nothing; hasFieldLength() tells afterwards whether the recorded length suits the kind.
 */
#include "RepeatRule.h"

namespace {

// Characters are counted from 1, as the format is described.
int numberAt(const QString &text, int position, int length)
{
    // Past the end mid() gives an empty string, which reads as 0, so short strings need no check
    // here.
    return text.mid(position - 1, length).toInt();
}

} // namespace

RepeatRule RepeatRule::fromString(const QString &repeat)
{
    RepeatRule rule;
    rule.length = int(repeat.size());
    if (repeat.size() < 3)
        return rule;
    rule.interval = numberAt(repeat, 2, 2);
    switch (repeat.at(0).unicode()) {
    case 'd':
        rule.kind = Daily;
        break;
    case 'w':
        rule.kind = Weekly;
        break;
    case 'm':
        rule.kind = Monthly;
        break;
    case 'y':
        rule.kind = Yearly;
        break;
    default:
        // An unknown letter leaves NoRule, though length and interval are already set.
        return rule;
    }
    if (rule.kind == Weekly) {
        // The bound stops at the string's end; the days that are missing stay false.
        for (int day = 0; day < 7 && 5 + day <= repeat.size(); ++day)
            rule.weekdays[day] = repeat.at(4 + day) == QLatin1Char('1');
    } else if (rule.kind == Monthly) {
        rule.ordinal = numberAt(repeat, 5, 1);
        rule.dayField = numberAt(repeat, 7, 2);
    } else if (rule.kind == Yearly) {
        rule.ordinal = numberAt(repeat, 5, 1);
        rule.month = numberAt(repeat, 7, 2);
        // "y01x0x11x24" gives ordinal 0, month 11 and day 24, both 0-based: 25 December.
        rule.dayField = numberAt(repeat, 10, 2);
    }
    return rule;
}

bool RepeatRule::hasFieldLength() const
{
    switch (kind) {
    case Daily:
        return true;
    case Weekly:
    case Yearly:
        return length == 11;
    case Monthly:
        return length == 8;
    case NoRule:
        break;
    }
    return false;
}

int RepeatRule::qtWeekday() const
{
    if (dayField == 0)
        return 7;
    return dayField >= 1 && dayField <= 7 ? dayField : 0;
}
