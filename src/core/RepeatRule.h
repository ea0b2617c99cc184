#pragma once

#include <QString>

// A repeat string taken apart. The string is a kind letter ("d", "w", "m",
// "y"), a two-digit interval and the fields of its kind at fixed positions:
//   weekly  "w01x0111110"  seven day flags, Sunday first (exactly 11)
//   monthly "m01x2x01"     ordinal (0 = day of month, 1-5 = nth weekday),
//                          then the 0-based day or the weekday (exactly 8)
//   yearly  "y01x0x11x24"  ordinal, 0-based month, then the 0-based day or
//                          the weekday (exactly 11)
// Weekdays 1-6 are Monday to Saturday; Sunday is 0 or 7. A field that is
// not a number reads as 0.
struct RepeatRule
{
    enum Kind { NoRule, Daily, Weekly, Monthly, Yearly };

    Kind kind = NoRule;
    int length = 0;
    int interval = 0;
    bool weekdays[7] = {};
    int ordinal = 0;
    int month = 0;
    // With ordinal 0 the 0-based day of the month, else the weekday number.
    int dayField = 0;

    static RepeatRule fromString(const QString &repeat);

    // Whether the string has the length its kind needs for its fields.
    bool hasFieldLength() const;
    // The weekday of an nth-weekday rule as Qt numbers it (1 Monday ... 7
    // Sunday); 0 when the field holds no weekday.
    int qtWeekday() const;
};
