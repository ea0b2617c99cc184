/*
 * Converts between typed dates and times, the fixed-width stored UTC text and local time. Typed
 * words go through typedDate and typedTime, are joined as local wall-clock time and reach
 * dateTimeToStoredString, which writes UTC. Stored text goes back through
 * dateTimeFromStoredString, on which both the local and the display form rest. Failure travels as
 * an invalid QDate, QTime or QDateTime inside and leaves as an empty string.
 */
#include "BWHelper.h"

#include "Clock.h"
#include "LocalDateTime.h"

#include <QLocale>

namespace {

const QString kWallClockFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Reads "yyyy-MM-dd HH:mm:ss" at the start of text, digit by digit, so that
// nothing but that exact pattern and a real date and time passes.
bool readWallClock(const QString &text, QDate *date, QTime *time)
{
    // Gives -1 at the first character that is no digit, so signs and blanks that toInt() would
    // accept are refused.
    const auto number = [&text](int pos, int len) {
        int value = 0;
        for (int i = pos; i < pos + len; ++i) {
            const QChar c = text.at(i);
            if (!c.isDigit())
                return -1;
            value = value * 10 + c.digitValue();
        }
        return value;
    };
    // The length is tested first because at() must not run past the end. Text after the nineteenth
    // character is left to the caller.
    if (text.size() < 19 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-')
        || text.at(10) != QLatin1Char(' ') || text.at(13) != QLatin1Char(':')
        || text.at(16) != QLatin1Char(':'))
        return false;
    const int y = number(0, 4), mo = number(5, 2), d = number(8, 2);
    const int h = number(11, 2), mi = number(14, 2), s = number(17, 2);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0)
        return false;
    *date = QDate(y, mo, d);
    *time = QTime(h, mi, s);
    // Digits alone are not enough: 30 February or 25:00:00 fails here.
    return date->isValid() && time->isValid();
}

// The stored form holds four-digit years only.
bool fitsStoredForm(const QDate &date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

QDate typedDate(const QString &word)
{
    // A word with a hyphen is read as year-month-day or refused; it does not go on to the locale
    // forms.
    if (word.contains(QLatin1Char('-'))) {
        const QStringList parts = word.split(QLatin1Char('-'));
        if (parts.size() != 3)
            return QDate();
        // Year, month and day as typed; a two-digit year stays as it is.
        const QDate date(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt());
        return fitsStoredForm(date) ? date : QDate();
    }
    const QLocale locale;
    const QLocale system = QLocale::system();
    // Order decides ambiguous words: the default locale is asked before the system's, so
    // 03/04/2026 follows the default locale's short form if that can read it.
    const QDate tries[] = {
        QDate::fromString(word, Qt::TextDate),
        locale.toDate(word, QLocale::ShortFormat),
        locale.toDate(word, QLocale::LongFormat),
        system.toDate(word, QLocale::ShortFormat),
        system.toDate(word, QLocale::LongFormat),
        QDate::fromString(word, Qt::ISODate),
    };
    for (const QDate &date : tries) {
        if (date.isValid())
            return fitsStoredForm(date) ? date : QDate();
    }
    return QDate();
}

QTime typedTime(const QString &typed)
{
    // "AM", "a.m.", "PM", "p.m." and the bare letters all come down to
    // containing an a or a p.
    const bool am = typed.contains(QLatin1Char('a'), Qt::CaseInsensitive);
    const bool pm = typed.contains(QLatin1Char('p'), Qt::CaseInsensitive);
    QString text = typed;
    // Cuts the text at the first blank, a or p, so "10:30 a.m." leaves "10:30" and "3pm" leaves
    // "3".
    if (am || pm) {
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char(' ') || c.toLower() == QLatin1Char('a')
                || c.toLower() == QLatin1Char('p')) {
                text.truncate(i);
                break;
            }
        }
    }
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() > 3)
        return QTime();
    // Missing parts read as 0: "3pm" becomes 15, 0, 0. An hour out of range, such as 27 from
    // "15pm", makes the QTime invalid.
    int hours = parts.at(0).toInt();
    const int minutes = parts.value(1).toInt();
    const int seconds = parts.value(2).toInt();
    // 12 pm is noon and 12 am midnight.
    if (pm) {
        if (hours != 12)
            hours += 12;
    } else if (am && hours == 12) {
        hours = 0;
    }
    return QTime(hours, minutes, seconds);
}

} // namespace

QDateTime BWHelper::dateTimeFromStoredString(const QString &stored)
{
    if (stored.size() != 25 && stored.size() != 19)
        return QDateTime();
    QDate date;
    QTime time;
    if (!readWallClock(stored, &date, &time))
        return QDateTime();
    // Only the sign and the hours of the offset count.
    const int offsetHours = stored.size() == 25 ? stored.mid(20, 3).toInt() : 0;
    // The offset is taken off to reach UTC: "2026-12-13 05:52:44 +0100" gives 1 hour, so 04:52:44
    // UTC, which is then shown in local time.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetHours * 3600).toLocalTime();
}

QString BWHelper::textDateInSystemLanguage(const QDateTime &moment)
{
    return QLocale::system().toString(moment.toLocalTime(), QStringLiteral("ddd MMM d hh:mm:ss yyyy"));
}

QString BWHelper::dateTimeToStoredString(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    const QDateTime utc = dateTime.toUTC();
    // Tested after the change to UTC, since that shift can carry the last hours of 9999 into 10000
    // and make the text one character too long to read back.
    if (!fitsStoredForm(utc.date()))
        return QString();
    return utc.toString(kWallClockFormat) + QStringLiteral(" +0000");
}

QString BWHelper::storedToLocalString(const QString &stored)
{
    const QDateTime dt = dateTimeFromStoredString(stored);
    return dt.isValid() ? dt.toString(kWallClockFormat) : QString();
}

QString BWHelper::storedToDisplayString(const QString &stored)
{
    const QDateTime dt = dateTimeFromStoredString(stored);
    return dt.isValid() ? QLocale().toString(dt, QLocale::ShortFormat) : QString();
}

QString BWHelper::normalizeDateTimeInput(const QString &typed)
{
    if (typed.isEmpty())
        return QString();
    // Splitting at each blank allows one date word and one time word, so "10:30 a.m." after a date
    // makes three words and is refused.
    const QStringList words = typed.split(QLatin1Char(' '));
    if (words.size() > 2)
        return QString();
    const QDate date = typedDate(words.at(0));
    const QTime time = words.size() == 2 ? typedTime(words.at(1)) : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return QString();
    return dateTimeToStoredString(LocalDateTime::at(date, time));
}

QString BWHelper::normalizeDateInput(const QString &word)
{
    // No time zone is involved; the day stays as typed.
    const QDate date = typedDate(word);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString BWHelper::normalizeTimeInput(const QString &typed)
{
    const QTime time = typedTime(typed);
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString BWHelper::localUTCOffsetSuffix()
{
    // Whole hours, truncated toward zero: a half-hour zone loses the half.
    const int hours = Clock::now().offsetFromUtc() / 3600;
    // The sign is written apart from the padded absolute value: -18000 seconds is -5 hours, giving
    // "-0500".
    return QStringLiteral("%1%2")
               .arg(hours < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(qAbs(hours), 2, 10, QLatin1Char('0'))
        + QStringLiteral("00");
}
