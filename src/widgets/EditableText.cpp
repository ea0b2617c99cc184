/*
 * Converts between a text and the form a plain-text editor can hold. The scan counts line ends and
 * notes which characters occur; at its end chooseMarks fixes the line end and the marks, and only
 * then can shownPiece and textFor be used, since both read those choices. shownPiece writes the
 * marks and textFor undoes them, so a change to one needs the matching change in the other.
 */
#include "EditableText.h"

#include <QTextDocument>

#include <bitset>
#include <limits>
#include <memory>

namespace {

// Marks that look like what they stand for, tried before private ones.
constexpr char16_t kSoftMarks[] = { 0x21B5, 0x21A9, 0x23CE, 0x2936 };
constexpr char16_t kReturnMark = 0x240D;
constexpr char16_t kLineFeedMark = 0x240A;
constexpr char16_t kPrivateFirst = 0xE000;
constexpr char16_t kPrivateLast = 0xF8FF;
constexpr char16_t kFrameStart = 0xFDD0;
constexpr char16_t kFrameEnd = 0xFDD1;

// Bit of a preferred mark in the scan's record, or -1.
int preferredBit(char16_t c)
{
    for (int k = 0; k < 4; ++k)
        if (c == kSoftMarks[k])
            return k;
    if (c == kReturnMark)
        return 4;
    if (c == kLineFeedMark)
        return 5;
    return -1;
}

} // namespace

// The limit is at least 2. With 0, shownPiece would divide by zero and break the line again and
// again without taking a character.
EditableText::EditableText(const QString &text, qsizetype longestLine, bool scanNow)
    : m_text(text)
    , m_longestLine(qMax<qsizetype>(longestLine, 2))
{
    if (scanNow)
        scan(m_text.size());
}

bool EditableText::scan(qsizetype chars)
{
    const QChar *d = m_text.constData();
    // Takes at least one character, so repeated calls always come to an end. An empty text is
    // finished by the first call.
    const qsizetype end = qMin(m_text.size(), m_scanned + qMax<qsizetype>(chars, 1));
    for (qsizetype i = m_scanned; i < end; ++i) {
        const char16_t c = d[i].unicode();
        // Everything else looked for lies above 0x2000, so ordinary text is done after this one
        // comparison.
        if (c < 0x2000) {
            if (c == u'\n') {
                ++m_lineFeeds;
                // Looks back into the text, not at the state of the scan, so a "\r\n" split
                // between two steps is still counted.
                if (i > 0 && d[i - 1] == QLatin1Char('\r'))
                    ++m_crlfs;
            } else if (c == u'\r') {
                ++m_returns;
            }
        } else if (c == QChar::ParagraphSeparator) {
            m_hasParagraph = true;
        } else if (c == kFrameStart) {
            m_hasFrameStart = true;
        } else if (c == kFrameEnd) {
            m_hasFrameEnd = true;
        } else if (const int bit = preferredBit(c); bit >= 0) {
            m_preferredSeen |= 1u << bit;
        }
    }
    m_scanned = end;
    if (m_scanned >= m_text.size() && !m_markersChosen) {
        chooseMarks();
        m_markersChosen = true;
    }
    return m_markersChosen;
}

// Rounds down: 999 of 1000 characters give 99, and 100 is reached only at the end. An empty text
// would divide by zero.
int EditableText::scannedPercent() const
{
    return m_text.isEmpty() ? 100 : int(m_scanned * 100 / m_text.size());
}

void EditableText::chooseMarks()
{
    // The text's line end: "\r\n" when most of its line feeds follow a return.
    m_crlf = m_crlfs > 0 && m_crlfs * 2 > m_lineFeeds;
    // In a text of "\n" line ends every return needs a mark, even one before a line feed.
    // Otherwise only the returns beyond the pairs do.
    const bool needReturn = m_returns > (m_crlf ? m_crlfs : 0);
    const bool needLineFeed = m_crlf && m_lineFeeds > m_crlfs;

    for (int k = 0; k < 4 && m_soft.isNull(); ++k)
        if (!(m_preferredSeen & (1u << k)))
            m_soft = QChar(kSoftMarks[k]);
    if (needReturn && !(m_preferredSeen & (1u << 4)))
        m_cr = QChar(kReturnMark);
    if (needLineFeed && !(m_preferredSeen & (1u << 5)))
        m_lf = QChar(kLineFeedMark);

    // Any mark still wanted is a private character the text lacks.
    QChar *wanted[] = { &m_soft, needReturn ? &m_cr : nullptr, needLineFeed ? &m_lf : nullptr,
                        m_hasParagraph ? &m_paragraph : nullptr, m_hasFrameStart ? &m_frameStart : nullptr,
                        m_hasFrameEnd ? &m_frameEnd : nullptr };
    bool missing = false;
    for (QChar *mark : wanted)
        missing = missing || (mark && mark->isNull());
    if (!missing)
        return;
    // A second pass over the text, made only when a preferred mark was taken or a character
    // without one occurs.
    auto seen = std::make_unique<std::bitset<kPrivateLast - kPrivateFirst + 1>>();
    for (const QChar c : m_text) {
        if (c.unicode() >= kPrivateFirst && c.unicode() <= kPrivateLast)
            seen->set(c.unicode() - kPrivateFirst);
    }
    char16_t next = kPrivateFirst;
    for (QChar *mark : wanted) {
        if (!mark || !mark->isNull())
            continue;
        while (next <= kPrivateLast && seen->test(next - kPrivateFirst))
            ++next;
        if (next > kPrivateLast) {
            // The text holds them all: it is shown in pieces all the same,
            // but nothing edited could be read back.
            m_marksAreFree = false;
            *mark = QChar(kSoftMarks[0]);
            continue;
        }
        *mark = QChar(next++);
    }
}

QString EditableText::shown() const
{
    qsizetype next = 0;
    return shownPiece(0, std::numeric_limits<qsizetype>::max(), &next);
}

// Goes through the text once, with `column` counting the characters of the current shown line.
// Within a line each source character gives exactly one shown character, which is what allows
// stepping back by `carried` below. The start is brought into the text's range, and should be 0 or
// a *next from an earlier call, since column starts at 0.
QString EditableText::shownPiece(qsizetype from, qsizetype chars, qsizetype *next) const
{
    const qsizetype n = m_text.size();
    const QChar *d = m_text.constData();
    QString out;
    const qsizetype expected = qMin(n - qBound<qsizetype>(0, from, n), chars);
    out.reserve(expected + expected / m_longestLine * 2 + 16);
    qsizetype i = qBound<qsizetype>(0, from, n);
    // Characters of the shown line so far (pieces start at a line's start).
    qsizetype column = 0;
    while (i < n) {
        // Stops only at the start of a shown line, so a piece never ends inside one and may run
        // past `chars`.
        if (column == 0 && out.size() >= chars)
            break;
        const QChar c = d[i];
        if (c == QLatin1Char('\r') && m_crlf && i + 1 < n && d[i + 1] == QLatin1Char('\n')) {
            out.append(QLatin1Char('\n'));
            i += 2;
            column = 0;
            continue;
        }
        if (c == QLatin1Char('\n')) {
            // In a text of "\r\n" line ends, a line feed alone.
            if (m_crlf)
                out.append(m_lf);
            out.append(QLatin1Char('\n'));
            ++i;
            column = 0;
            continue;
        }
        // A low surrogate stays with its high one, so a line may be one character longer than the
        // limit.
        if (column >= m_longestLine && !c.isLowSurrogate()) {
            // The line goes on in a piece of its own: after the last space
            // of the piece's second half, else here.
            const qsizetype lineStart = out.size() - column;
            qsizetype space = -1;
            // Only the second half is searched, so that a break at a space never leaves a very
            // short line.
            for (qsizetype k = out.size() - 1; k > lineStart + column / 2; --k) {
                if (out.at(k) == QLatin1Char(' ')) {
                    space = k;
                    break;
                }
            }
            if (space < 0) {
                out.append(m_soft);
                out.append(QLatin1Char('\n'));
                column = 0;
                // The character at i isn't taken yet. The next round takes it as the first of the
                // new line, or ends the piece before it.
                continue;
            }
            const qsizetype carried = out.size() - (space + 1);
            if (space + 1 >= chars) {
                // The piece ends at the break; what follows the space comes
                // again at the start of the next one.
                out.truncate(space + 1);
                out.append(m_soft);
                out.append(QLatin1Char('\n'));
                i -= carried;
                column = 0;
                break;
            }
            // The break goes in behind a space already written. With 1000 characters in the line
            // and the space at offset 990, 9 characters move to the new line, and column goes on
            // from 9.
            out.insert(space + 1, QString(m_soft) + QLatin1Char('\n'));
            column = carried;
        }
        QChar shownChar = c;
        if (c == QLatin1Char('\r'))
            shownChar = m_cr;
        else if (c == QChar::ParagraphSeparator)
            shownChar = m_paragraph;
        else if (c == QChar(kFrameStart))
            shownChar = m_frameStart;
        else if (c == QChar(kFrameEnd))
            shownChar = m_frameEnd;
        out.append(shownChar);
        ++column;
        ++i;
    }
    *next = i;
    return out;
}

// Looks for line breaks and single marks, and copies the runs between them unchanged. Soft and
// line feed marks aren't looked for by themselves: they count only when a line break follows, so
// the test is made at the break.
QString EditableText::textFor(const QString &edited) const
{
    const QString lineEnd = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString out;
    out.reserve(edited.size() + (m_crlf ? edited.size() / 32 : 0));
    const QChar *d = edited.constData();
    const qsizetype n = edited.size();
    // An unset mark is a null QChar and would equal a U+0000 in the text, so each is checked
    // first.
    const auto isMark = [this](QChar c) {
        return c == QLatin1Char('\n') || (!m_cr.isNull() && c == m_cr) || (!m_paragraph.isNull() && c == m_paragraph)
            || (!m_frameStart.isNull() && c == m_frameStart) || (!m_frameEnd.isNull() && c == m_frameEnd);
    };
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = d[i];
        if (!isMark(c))
            continue;
        // Plain characters go over in one piece.
        out.append(d + from, i - from);
        from = i + 1;
        if (c == QLatin1Char('\n')) {
            // The run before the break has just been appended, so a mark in front of the break is
            // the last character of out.
            const QChar before = out.isEmpty() ? QChar() : out.back();
            if (!m_soft.isNull() && before == m_soft)
                out.chop(1);
            else if (!m_lf.isNull() && before == m_lf)
                out.back() = QLatin1Char('\n');
            else
                out.append(lineEnd);
        } else if (c == m_cr) {
            out.append(QLatin1Char('\r'));
        } else if (c == m_paragraph) {
            out.append(QChar(QChar::ParagraphSeparator));
        } else if (c == m_frameStart) {
            out.append(QChar(kFrameStart));
        } else {
            out.append(QChar(kFrameEnd));
        }
    }
    out.append(d + from, n - from);
    return out;
}

QString EditableText::documentText(const QTextDocument *document)
{
    if (!document)
        return QString();
    QString text = document->toRawText();
    // toRawText gives U+2029 between blocks. In a shown text the text's own separators are already
    // marks, so they aren't taken for line breaks.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}
