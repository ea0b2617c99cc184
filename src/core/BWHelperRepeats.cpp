/*
 * Puts repeat rules into English sentences and joins them with the start and due dates of an item.
 * repeatDescription has RepeatRule parse the text, then builds the sentence by kind: daily needs
 * only the interval, weekly adds the flagged days, and monthly and yearly share one path that ends
 * in dayPart. Rules count days and months from 0, which ordinalText, dayName and monthName expect.
 */
#include "BWHelper.h"

#include "Logging.h"
#include "RepeatRule.h"

namespace {

QString ordinalWord(int ordinal)
{
    // An ordinal of 0 marks a day-of-month rule and gives an empty word, so the sentence can go on
    // with "15th".
    static const char *const words[] = { "first", "second", "third", "fourth", "fifth" };
    return ordinal >= 1 && ordinal <= 5 ? QString::fromLatin1(words[ordinal - 1]) : QString();
}

// " Monday" for an nth-weekday rule, "15th" for a day-of-month rule.
QString dayPart(const RepeatRule &rule)
{
    if (rule.ordinal != 0) {
        const int weekday = rule.qtWeekday();
        // Qt numbers Sunday 7 and dayName wants 0, hence the remainder. A weekday of 0 means none
        // and is passed as -1, which gives an empty name; without that test it would read as
        // Sunday.
        return QLatin1Char(' ') + BWHelper::dayName(weekday == 0 ? -1 : weekday % 7);
    }
    // The field counts from 0: 14 gives "15th".
    return BWHelper::ordinalText(rule.dayField);
}

void warnIllegalLength()
{
    qCDebug(lcRepeats) << "not loaded - illegal string length";
}

} // namespace

QString BWHelper::ordinalText(int n)
{
    if (n < 0)
        return QString();
    const int number = n + 1;
    const char *suffix = "th";
    // 11, 12 and 13 keep "th" in every hundred: n = 110 is number 111, whose remainder 11 skips
    // the switch, while n = 21 gives "22nd".
    if (number % 100 < 11 || number % 100 > 13) {
        switch (number % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(number) + QLatin1String(suffix);
}

QString BWHelper::dayName(int day)
{
    static const char *const names[] = { "Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday" };
    return day >= 0 && day < 7 ? QString::fromLatin1(names[day]) : QString();
}

QString BWHelper::monthName(int month)
{
    static const char *const names[] = { "January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December" };
    return month >= 0 && month < 12 ? QString::fromLatin1(names[month]) : QString();
}

QString BWHelper::repeatDescription(const QString &repeat)
{
    const RepeatRule rule = RepeatRule::fromString(repeat);
    // A rule with an interval below 1 never fires; it gets no sentence.
    if (rule.kind == RepeatRule::NoRule || rule.interval < 1)
        return QString();
    const int n = rule.interval;

    if (rule.kind == RepeatRule::Daily)
        return n > 1 ? QStringLiteral("Every %1 days").arg(n) : QStringLiteral("Every day");

    if (rule.kind == RepeatRule::Weekly) {
        QString text = n > 1 ? QStringLiteral("Every %1 weeks at").arg(n)
                             : QStringLiteral("Every week at");
        // The flags are read only at the expected length; otherwise the sentence stops after its
        // opening words.
        if (!rule.hasFieldLength()) {
            warnIllegalLength();
            return text;
        }
        for (int day = 0; day < 7; ++day) {
            if (rule.weekdays[day])
                text += QLatin1Char(' ') + dayName(day);
        }
        return text;
    }

    // Below six characters there is no sentence at all. From six on, a wrong length still yields
    // the opening part further down.
    if (rule.length < 6) {
        warnIllegalLength();
        return QString();
    }
    const QString word = ordinalWord(rule.ordinal);
    QString text;
    if (rule.kind == RepeatRule::Monthly) {
        // The opening ends in "second" or, for a day of the month, in "the " with its blank. That
        // is why dayPart puts a blank before a weekday but none before "15th".
        text = n > 1 ? QStringLiteral("Every %1 months at the %2").arg(n).arg(word)
                     : QStringLiteral("Every month at the %1").arg(word);
    } else {
        text = n > 1 ? QStringLiteral("Every %1 years at the %2").arg(n).arg(word)
                     : QStringLiteral("Every year at the %1").arg(word);
    }
    if (!rule.hasFieldLength()) {
        warnIllegalLength();
        return text;
    }
    text += dayPart(rule);
    if (rule.kind == RepeatRule::Yearly)
        text += QStringLiteral(" of %1").arg(monthName(rule.month));
    return text;
}

QString BWHelper::scheduleSummaryText(const QString &start, const QString &repeat,
                                      const QString &due)
{
    // Joining a list puts the separator only between pieces that exist, so an item with just a due
    // date gets no leading slash. The labels are translated, the rule sentence is not.
    QStringList pieces;
    if (!start.isEmpty())
        pieces << tr("Start: ") + storedToDisplayString(start);
    const QString rule = repeatDescription(repeat);
    if (!rule.isEmpty())
        pieces << rule;
    if (!due.isEmpty())
        pieces << tr("Due: ") + storedToDisplayString(due) + QLatin1Char(' ');
    return pieces.join(QStringLiteral(" / "));
}
