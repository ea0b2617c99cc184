/*
 * Looks up the declared width of a column and cuts a text down to it, stepping over surrogate
 * pairs as one character.
 */
#include "ColumnText.h"

#include "DatabaseSchema.h"

int ColumnText::width(const char *table, const char *column)
{
    return DatabaseSchema::columnWidth(QLatin1String(table), QLatin1String(column));
}

QString ColumnText::fitted(const QString &text, int width, bool *shortened)
{
    if (shortened)
        *shortened = false;
    // Fewer code units than the width: fewer characters too.
    if (width < 0 || text.size() <= width)
        return text;
    qsizetype at = 0;
    // For width 2, a letter, a surrogate pair and a letter (4 code units) move at to 1, then 3, so
    // the pair stays whole.
    for (int characters = 0; characters < width && at < text.size(); ++characters) {
        const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
        at += pair ? 2 : 1;
    }
    if (at >= text.size())
        return text;
    if (shortened)
        *shortened = true;
    return text.left(at);
}
