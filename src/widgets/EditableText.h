#pragma once

#include <QString>

class QTextDocument;

// A text as a plain-text editor holds it, and back again, character for
// character. An editor lays each line out whole, which takes seconds for a
// line of a megabyte, so a line longer than `longestLine` is shown in
// pieces, each but the last ending in a mark and a line break. An editor
// also turns some characters into line breaks of its own (a carriage
// return, the paragraph separator, two non-characters) and has one kind of
// line break only; those are shown as marks too. The marks are characters
// the text does not hold:
//   soft   "↵" + break  the line goes on (dropped when read back)
//   cr     "␍"          a carriage return that is not a line end
//   lf     "␊" + break  a bare line feed in a text of "\r\n" line ends
//   and three private characters for U+2029, U+FDD0 and U+FDD1.
// Reading back turns every mark into what it stands for, and every other
// line break into the text's own line end ("\r\n" when most of its lines
// end so, else "\n"). A mark the user parted from its line break stands
// for itself then, as shown.
//
// The text is looked through once before it is shown (scan), which a
// window may do in steps for a very long text.
class EditableText
{
public:
    static constexpr qsizetype kLongestLine = 1000;

    EditableText() = default;
    // Scans the whole text at once unless told not to.
    explicit EditableText(const QString &text, qsizetype longestLine = kLongestLine, bool scanNow = true);

    const QString &text() const { return m_text; }
    // Looks through up to `chars` more characters; true once the whole
    // text has been looked through (and its marks chosen).
    bool scan(qsizetype chars);
    bool isScanned() const { return m_markersChosen; }
    // The scanned share, 0 to 100.
    int scannedPercent() const;

    // The whole text as shown (once scanned).
    QString shown() const;
    // The shown form of the text from `from` on, about `chars` characters
    // or a little more: it ends at a line end or a piece's end. *next is
    // where the following piece starts (text().size() after the last).
    QString shownPiece(qsizetype from, qsizetype chars, qsizetype *next) const;
    // The text for what an editor shows now ('\n' between its lines).
    QString textFor(const QString &edited) const;

    // Whether an edit reads back: false only when the text holds every
    // character that could serve as a mark (it is then shown, not edited).
    bool readsBack() const { return m_marksAreFree; }
    QString softMark() const { return QString(m_soft); }

    // A document's text with '\n' between its lines, nothing else changed
    // (QTextDocument::toPlainText also turns non-breaking spaces into
    // spaces).
    static QString documentText(const QTextDocument *document);

private:
    void chooseMarks();

    QString m_text;
    qsizetype m_longestLine = kLongestLine;
    qsizetype m_scanned = 0;
    bool m_markersChosen = false;
    bool m_marksAreFree = true;
    // What the scan saw: which preferred marks occur, and the characters
    // that need one.
    unsigned m_preferredSeen = 0;
    qsizetype m_lineFeeds = 0;
    qsizetype m_crlfs = 0;
    qsizetype m_returns = 0;
    bool m_hasParagraph = false, m_hasFrameStart = false, m_hasFrameEnd = false;
    // The text's line end, and the marks (null when not needed).
    bool m_crlf = false;
    QChar m_soft, m_cr, m_lf, m_paragraph, m_frameStart, m_frameEnd;
};
