#pragma once

#include <QDateTime>
#include <QString>

// Makes the text keys of rows: the UTC time of making, "+0000/" and the host
// name. Within one process a form never issues the same text twice: when the
// clock has not moved on since the last uid of that form, the time is moved
// on by one unit (a millisecond, or a second for the whole-second form).
class UidSource
{
public:
    enum Form {
        Milliseconds, // "yyyy-MM-dd HH:mm:ss zzz +0000/<host>"
        Seconds       // "yyyy-MM-dd HH:mm:ss +0000/<host>"
    };

    static QString next(Form form = Milliseconds);
    static QString hostName();
    // Lets tests use a fixed host name; an empty text restores the real one.
    static void setHostNameForTesting(const QString &name);
    // Forgets the last issued times (tests only).
    static void resetForTesting();
};
