#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

class QFont;
class QPainter;
class QRect;

// Static helpers shared by every layer: uids and quoting, stored date-times,
// typed dates and durations, repeat rules, token boxes and level names.
// Nothing creates an instance; the class exists for tr() and the meta-object.
class BWHelper : public QObject
{
    Q_OBJECT
public:
    explicit BWHelper(QObject *parent = nullptr) : QObject(parent) {}

    // --- uids and quoting (BWHelper.cpp) ---

    // A new row key: UTC time to the millisecond, " +0000/" and the host name.
    static QString createNewUID();
    // The whole-second form, used for contexts and link rows made by pickers.
    static QString createNewUIDSeconds();

    // Doubles every single quote. Statements bind their values; this stays
    // for callers that build texts meant for other programs.
    static QString escapeSQLQuotes(QString text);

    // --- stored date-times and typed input (BWHelperDates.cpp) ---
    //
    // Stored form: "yyyy-MM-dd HH:mm:ss ±hh00" (25 characters). The program
    // writes UTC ("+0000"); readers honour the sign and hours of the offset
    // and take a bare 19-character text as UTC.

    // The stored text as a local date-time; invalid when it does not read.
    static QDateTime dateTimeFromStoredString(const QString &stored);
    // Any valid date-time as the stored UTC text; empty for an invalid one.
    static QString dateTimeToStoredString(const QDateTime &dateTime);
    // Local time as "yyyy-MM-dd HH:mm:ss"; empty when it does not read.
    static QString storedToLocalString(const QString &stored);
    // Local time in the default locale's short date-and-time form.
    static QString storedToDisplayString(const QString &stored);
    // A moment in local time as Qt's text date lays it out ("Sun Dec 13
    // 05:52:44 2026"), the day and the month named in the system's
    // language, as the settings have always kept "last sync" and "last
    // check" (Qt 6's own text date is English whatever the system says).
    static QString textDateInSystemLanguage(const QDateTime &moment);

    // Typed "date" or "date time" (local wall-clock) to the stored UTC text.
    // Empty for an empty text and for anything that is not a real date and
    // time; callers keep their old value when a non-empty input gives "".
    static QString normalizeDateTimeInput(const QString &typed);
    // One typed date word to "yyyy-MM-dd"; empty when it is not a date.
    static QString normalizeDateInput(const QString &word);
    // A typed time ("3pm", "10:30 a.m.", "14:05:10") to "HH:mm:ss"; empty
    // when it is not a time of day.
    static QString normalizeTimeInput(const QString &typed);
    // The current local offset as sign, two hour digits and "00" ("+0100").
    static QString localUTCOffsetSuffix();

    // --- durations "d:h:m" (BWHelperDurations.cpp) ---

    // Typed duration ("2d 3", "1:30h", "1:2:3") to "days:hours:minutes".
    static QString normalizeDurationInput(const QString &typed);
    // Parts of a duration string; also read "h:m" and decimal hours
    // ("1.5", "1,25"). A bare number is whole hours.
    static int durationDays(const QString &duration);
    static int durationHours(const QString &duration);
    static int durationMinutes(const QString &duration);
    // Compact: "1d 02:30h"; long: "1 days, 2 hours, 30 minutes".
    static QString durationDisplayText(const QString &duration, bool compact);

    // --- repeat rules (BWHelperRepeats.cpp, BWHelperOccurrences.cpp) ---

    // English ordinal of n + 1 ("1st" for 0); empty below 0.
    static QString ordinalText(int n);
    // 0 "Sunday" ... 6 "Saturday"; 0 "January" ... 11 "December".
    static QString dayName(int day);
    static QString monthName(int month);
    // "Every month at the second Monday"; empty when the text is no rule.
    static QString repeatDescription(const QString &repeat);
    // "Start: <date> / <rule> / Due: <date> " with empty pieces left out.
    static QString scheduleSummaryText(const QString &start, const QString &repeat,
                                       const QString &due);
    // Whether an item starting at start (due at end) with this rule has an
    // occurrence between from and till (inclusive). The start itself counts;
    // occurrences keep its local time of day and end at the due date. An
    // invalid from is open; with neither till nor end the answer is true.
    static bool repeatsInTimespan(const QDateTime &start, const QDateTime &end,
                                  const QString &repeat, const QDateTime &from,
                                  const QDateTime &till);

    // --- context tokens and level names (BWHelperTokens.cpp) ---

    // Translated name of a protection level; "Unclassified" for 0 and any
    // number outside 1-5.
    static QString protectionLevelName(int level);
    // Size of the token drawToken paints for the same arguments, measured
    // with the font's screen metrics.
    static QSize tokenSize(const QFont &font, const QRect &rect, const QString &role,
                           const QString &text, int unit);
    // Paints one token (rounded box, optional role letter and divider, text)
    // at rect's top-left, measured on the painter's device; returns its size.
    static QSize drawToken(QPainter *painter, const QFont &font, const QRect &rect,
                           const QString &role, const QString &text, bool highlighted,
                           bool selected, int unit);
    // Index of the first token with the same uid and role, or -1.
    static int indexOfToken(const QList<QStringList> &tokens, const QStringList &token);
};
