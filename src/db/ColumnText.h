#pragma once

#include <QString>

// Texts for columns of limited width. PostgreSQL refuses a value longer
// than its column where SQLite keeps it whole, so writers that take text
// from outside cut it here first and both backends store the same.
class ColumnText
{
public:
    // The width of the column (DatabaseSchema::columnWidth), for a column
    // the caller knows to have one.
    static int width(const char *table, const char *column);
    // The text cut to at most width characters, counted as the server
    // counts them (a character outside the basic plane is one, and is never
    // split). shortened, when given, tells whether anything was cut off.
    static QString fitted(const QString &text, int width, bool *shortened = nullptr);
};
