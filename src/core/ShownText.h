#pragma once

#include <QString>

// Texts as the window shows them. A received name or note may run to many
// megabytes, and laying such a text out takes seconds, while a row, label
// or box only ever shows its beginning. What is stored and written back is
// always the whole text: these shortenings are for showing only.
namespace ShownText {

// More characters than one line shows at any width.
constexpr qsizetype kLineChars = 2000;
// The longest text a field of the window edits in place; a longer one is
// edited in a window of its own (LargeTextEditor).
constexpr qsizetype kInlineEditChars = 10000;

// The beginning of text, at most maxChars characters, never ending inside
// a surrogate pair.
QString line(const QString &text, qsizetype maxChars = kLineChars);
// A text shown elided in the middle: its beginning and its end, "…"
// between them when it is cut.
QString middle(const QString &text, qsizetype maxChars = kLineChars);
// For a word-wrapped box: the beginning of text that fills at most `lines`
// lines of at most `lineChars` characters each (ask for one line more than
// the box shows, so that a cut text overflows it). *cut tells whether
// anything was left out.
QString box(const QString &text, int lines, qsizetype lineChars, bool *cut = nullptr);

// Whether a field of the window edits the text in place.
inline bool editsInPlace(const QString &text)
{
    return text.size() <= kInlineEditChars;
}

// The text's length for the user: "12,345 characters".
QString lengthText(const QString &text);
// The same for a text of so many characters.
QString lengthText(qint64 characters);
// A stored text's size for the user: "100.0 MB".
QString sizeText(qint64 bytes);

}
