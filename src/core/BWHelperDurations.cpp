/*
 * Turns typed durations into "days:hours:minutes" and reads such texts back for the part getters
 * and the display text. normalizeDurationInput has its own word-by-word parser, while the getters
 * and durationDisplayText share readDuration, which also takes "h:m" and decimal hours. Neither
 * parser carries over, so 30 hours stay 30 hours and do not become a day.
 */
#include "BWHelper.h"

namespace {

struct DurationParts
{
    // Parts that the text does not give stay 0.
    int days = 0;
    int hours = 0;
    int minutes = 0;
};

// "d:h:m", "h:m", or a decimal number of hours ("1.5", "1,25"; a bare
// number is whole hours). Values are not carried over.
DurationParts readDuration(const QString &duration)
{
    DurationParts d;
    const QStringList parts = duration.split(QLatin1Char(':'));
    if (parts.size() == 3 || parts.size() == 2) {
        if (parts.size() == 3)
            d.days = parts.at(0).toInt();
        // Counted from the end so that one line serves both forms: hours are part 0 of "1:30" and
        // part 1 of "2:1:30".
        d.hours = parts.at(parts.size() - 2).toInt();
        d.minutes = parts.at(parts.size() - 1).toInt();
        return d;
    }
    const QChar separator = duration.contains(QLatin1Char(','))   ? QLatin1Char(',')
                            : duration.contains(QLatin1Char('.')) ? QLatin1Char('.')
                                                                  : QChar();
    if (separator.isNull()) {
        // Text that is no whole number gives 0 hours, and so does one with four or more colon
        // parts.
        d.hours = duration.toInt();
        return d;
    }
    const QStringList pieces = duration.split(separator);
    d.hours = pieces.at(0).toInt();
    if (pieces.size() == 2) {
        // The fraction of an hour: "1,25" is a quarter hour.
        const double fraction = QString(QStringLiteral("0.") + pieces.at(1)).toDouble();
        // "1,25" has the pieces 1 and 25, so 0.25 * 60 gives 15 minutes. Part minutes are dropped:
        // "1.33" gives 19.8, stored as 19.
        d.minutes = qMax(0, int(fraction * 60));
    }
    return d;
}

} // namespace

QString BWHelper::normalizeDurationInput(const QString &typed)
{
    int days = 0;
    int hours = 0;
    int minutes = 0;
    // Each word may overwrite what an earlier one set; an empty word (a
    // trailing blank) sets the hours to 0.
    for (const QString &word : typed.split(QLatin1Char(' '))) {
        // The last character is dropped as the unit, so the d has to end its word. "2d 3" sets 2
        // days here, then 3 hours from the next word, and ends as "2:3:0".
        if (word.contains(QLatin1Char('d'))) {
            days = word.chopped(1).toInt();
            continue;
        }
        QString rest = word;
        if (rest.contains(QLatin1Char('h')))
            rest.chop(1);
        const QStringList parts = rest.split(QLatin1Char(':'));
        switch (parts.size()) {
        case 1:
            hours = parts.at(0).toInt();
            break;
        case 2:
            hours = parts.at(0).toInt();
            minutes = parts.at(1).toInt();
            break;
        case 3:
            days = parts.at(0).toInt();
            hours = parts.at(1).toInt();
            minutes = parts.at(2).toInt();
            break;
        // Four or more parts change nothing; values from earlier words stand.
        default:
            break;
        }
    }
    return QStringLiteral("%1:%2:%3").arg(days).arg(hours).arg(minutes);
}

int BWHelper::durationDays(const QString &duration)
{
    return readDuration(duration).days;
}

int BWHelper::durationHours(const QString &duration)
{
    return readDuration(duration).hours;
}

int BWHelper::durationMinutes(const QString &duration)
{
    return readDuration(duration).minutes;
}

QString BWHelper::durationDisplayText(const QString &duration, bool compact)
{
    const DurationParts d = readDuration(duration);
    const int days = d.days;
    const int hours = d.hours;
    const int minutes = d.minutes;
    // Parts that are not above 0 are left out, so a zero duration gives an empty text in both
    // forms. "1:2:30" becomes "1d 02:30h", and "2:0:0" becomes "2d " with its blank kept.
    if (compact) {
        QString text;
        if (days > 0)
            text = QStringLiteral("%1d ").arg(days);
        if (hours > 0 || minutes > 0) {
            text += QStringLiteral("%1:%2h")
                        .arg(hours, 2, 10, QLatin1Char('0'))
                        .arg(minutes, 2, 10, QLatin1Char('0'));
        }
        return text;
    }
    QStringList parts;
    if (days > 0)
        parts << QStringLiteral("%1 days").arg(days);
    if (hours > 0)
        parts << QStringLiteral("%1 hours").arg(hours);
    if (minutes > 0)
        parts << QStringLiteral("%1 minutes").arg(minutes);
    return parts.join(QStringLiteral(", "));
}
