#include "BWHelper.h"

namespace {

// The decimal separator of an "hours" text such as "1.5" or "1,25"; a null
// character when there is none.
QChar decimalSeparator(const QString &duration)
{
    if (duration.contains(QLatin1Char(',')))
        return QLatin1Char(',');
    if (duration.contains(QLatin1Char('.')))
        return QLatin1Char('.');
    return QChar();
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
        default:
            break;
        }
    }
    return QStringLiteral("%1:%2:%3").arg(days).arg(hours).arg(minutes);
}

int BWHelper::durationDays(const QString &duration)
{
    const QStringList parts = duration.split(QLatin1Char(':'));
    return parts.size() == 3 ? parts.at(0).toInt() : 0;
}

int BWHelper::durationHours(const QString &duration)
{
    const QStringList parts = duration.split(QLatin1Char(':'));
    if (parts.size() == 3)
        return parts.at(1).toInt();
    if (parts.size() == 2)
        return parts.at(0).toInt();
    const QChar separator = decimalSeparator(duration);
    if (separator.isNull())
        return duration.toInt();
    return duration.section(separator, 0, 0).toInt();
}

int BWHelper::durationMinutes(const QString &duration)
{
    const QStringList parts = duration.split(QLatin1Char(':'));
    if (parts.size() == 3)
        return parts.at(2).toInt();
    if (parts.size() == 2)
        return parts.at(1).toInt();
    const QChar separator = decimalSeparator(duration);
    if (separator.isNull())
        return 0;
    const QStringList pieces = duration.split(separator);
    if (pieces.size() != 2)
        return 0;
    // The fraction of an hour: "1,25" is a quarter hour.
    const double fraction = QString(QStringLiteral("0.") + pieces.at(1)).toDouble();
    return qMax(0, int(fraction * 60));
}

QString BWHelper::durationDisplayText(const QString &duration, bool compact)
{
    const int days = durationDays(duration);
    const int hours = durationHours(duration);
    const int minutes = durationMinutes(duration);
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
