/*
 * Copies a document piece by piece for the XML parser and lifts large attribute values out on the
 * way. The function next drives a small state machine: Text looks for the next markup, Until
 * copies up to a known end even across several calls, and Raw copies all the rest unchanged. Start
 * tags are scanned in one go, and their large values wait in a queue until takeValues asks for
 * them by element number. Lifted values are checked first by the same reference decoding that utf8
 * later uses to turn them into text. The document is held as a view, so its bytes must outlive the
 * scanner.
 */
#include "SyncMarkupScanner.h"

#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Numeric references can name any code point, so this is what turns down U+0000 or a surrogate
// written as a reference.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// One UTF-8 sequence at d[i] (its first byte at or above 0x80), strictly:
// no overlong form, no surrogate, nothing beyond U+10FFFF. Its length, or
// 0 when it is none.
int utf8Sequence(const unsigned char *d, qsizetype i, qsizetype n, char32_t *c)
{
    const unsigned char b = d[i];
    int length;
    // Limits for the second byte only. After E0 it starts at A0, since E0 80 80 would be an
    // overlong form; after ED it ends at 9F, since ED A0 80 would be the surrogate U+D800.
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        *c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        *c = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        *c = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > n)
        return 0;
    // Each further byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and then 0x20AC.
    for (int k = 1; k < length; ++k) {
        const unsigned char t = d[i + k];
        if (t < (k == 1 ? low : 0x80) || t > (k == 1 ? high : 0xBF))
            return 0;
        *c = (*c << 6) | (t & 0x3F);
    }
    return length;
}

// A reference at d[i] ('&'): the character it stands for and the bytes it
// takes, or 0 for one the scanner does not take.
int reference(const char *d, qsizetype i, qsizetype n, char32_t *c)
{
    // The semicolon is part of each name, so a name without it, or a longer name with the same
    // beginning, does not match.
    static const struct
    {
        const char *name;
        char32_t c;
    } named[] = { { "lt;", '<' }, { "gt;", '>' }, { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' } };
    const qsizetype rest = n - i - 1;
    for (const auto &e : named) {
        const qsizetype len = qsizetype(std::strlen(e.name));
        if (rest >= len && std::memcmp(d + i + 1, e.name, size_t(len)) == 0) {
            *c = e.c;
            return int(len + 1);
        }
    }
    // A numeric reference needs at least the number sign, one digit and the semicolon after the
    // ampersand; this also keeps the reads below inside the data.
    if (rest < 3 || d[i + 1] != '#')
        return 0;
    // Only a small x marks hexadecimal, as in XML. With a capital X the digit test below fails and
    // the answer is 0.
    const bool hex = d[i + 2] == 'x';
    qsizetype k = i + (hex ? 3 : 2);
    const qsizetype digits = k;
    quint64 value = 0;
    // Leading zeros are allowed; a reference longer than this is not ours.
    for (; k < n && k - digits < 24 && d[k] != ';'; ++k) {
        const char x = d[k];
        int digit;
        if (x >= '0' && x <= '9')
            digit = x - '0';
        else if (hex && x >= 'a' && x <= 'f')
            digit = x - 'a' + 10;
        else if (hex && x >= 'A' && x <= 'F')
            digit = x - 'A' + 10;
        else
            return 0;
        value = value * (hex ? 16 : 10) + quint64(digit);
        // Tested after every digit, so the value cannot overflow however many digits follow.
        if (value > 0x10FFFF)
            return 0;
    }
    if (k == digits || k >= n || d[k] != ';' || !isXmlChar(char32_t(value)))
        return 0;
    *c = char32_t(value);
    // The ampersand and semicolon count too: &#x41; gives 0x41 and a length of 6.
    return int(k - i + 1);
}

void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

// Walks the value once and counts the UTF-16 units it will have when decoded. The outputs are set
// only on success. The letter a, then &amp;, then CR LF gives a length of 3 and not plain. The
// quotes around the value are the caller's business and are not looked for here.
bool SyncMarkupScanner::isWellFormedValue(QByteArrayView value, qsizetype *length, bool *plain)
{
    const char *d = value.data();
    const auto *u = reinterpret_cast<const unsigned char *>(d);
    const qsizetype n = value.size();
    qsizetype units = 0;
    bool isPlain = true;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = u[i];
        if (b >= 0x80) {
            char32_t c;
            const int len = utf8Sequence(u, i, n, &c);
            if (len == 0 || !isXmlChar(c))
                return false;
            // A character beyond U+FFFF takes a surrogate pair in UTF-16, hence two units.
            units += c >= 0x10000 ? 2 : 1;
            i += len;
            continue;
        }
        if (b == '&') {
            char32_t c;
            const int len = reference(d, i, n, &c);
            if (len == 0)
                return false;
            units += c >= 0x10000 ? 2 : 1;
            isPlain = false;
            i += len;
            continue;
        }
        if (b == '<')
            return false;
        // These become a space when decoded, so the bytes are no longer the value itself. CR LF
        // counts once, which must agree with utf8.
        if (b == '\r' || b == '\n' || b == '\t') {
            isPlain = false;
            i += b == '\r' && i + 1 < n && u[i + 1] == '\n' ? 2 : 1;
            ++units;
            continue;
        }
        if (b < 0x20)
            return false;
        ++units;
        ++i;
    }
    *length = units;
    *plain = isPlain;
    return true;
}

// Decodes the bytes by the rules isWellFormedValue has checked: references become their
// characters, line ends and tabs become spaces. A line feed written as a reference stays a line
// feed.
QByteArray SyncRawValue::utf8() const
{
    // No copy is made: the result is usable only while the bytes behind it live.
    if (plain)
        return QByteArray::fromRawData(bytes.data(), bytes.size());
    QByteArray out;
    // Enough for the whole result, as a reference is at least as long as the UTF-8 of its
    // character.
    out.reserve(bytes.size());
    const char *d = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype run = 0; // start of the bytes taken as they are
    for (qsizetype i = 0; i < n;) {
        const char b = d[i];
        if (b != '&' && b != '\r' && b != '\n' && b != '\t') {
            ++i;
            continue;
        }
        out.append(d + run, i - run);
        if (b == '&') {
            char32_t c = 0;
            const int len = reference(d, i, n, &c);
            appendUtf8(out, c);
            // At least one byte is passed, so the loop moves on even where reference answers 0.
            i += qMax(len, 1);
        } else {
            // A line end (CR LF as one) and a tab are a space in a value.
            out += ' ';
            i += b == '\r' && i + 1 < n && d[i + 1] == '\n' ? 2 : 1;
        }
        run = i;
    }
    out.append(d + run, n - run);
    return out;
}

QString SyncRawValue::head(int characters) const
{
    // Enough bytes for that many characters, cut where a character begins.
    SyncRawValue start = *this;
    // For 10 characters this takes up to 56 bytes. The loop below then steps back while the cut
    // would fall on a continuation byte.
    qsizetype end = std::min<qsizetype>(bytes.size(), qsizetype(characters) * 4 + 16);
    while (end < bytes.size() && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    // A reference cut short is left out.
    const qsizetype amp = bytes.first(end).lastIndexOf('&');
    if (amp >= 0 && bytes.first(end).indexOf(';', amp) < 0)
        end = amp;
    start.bytes = bytes.first(end);
    return start.text().left(characters);
}

SyncMarkupScanner::SyncMarkupScanner(QByteArrayView document, qsizetype largeValueBytes)
    : m_doc(document)
    , m_large(largeValueBytes)
{
    // With any other encoding the whole document goes through unchanged from its first byte.
    if (!checkDeclaration())
        goRaw();
}

bool SyncMarkupScanner::checkDeclaration()
{
    // UTF-8 only, which is what a document without a declaration of its
    // encoding is; a byte-order mark of UTF-8 may come first.
    QByteArrayView d = m_doc;
    if (d.startsWith("\xEF\xBB\xBF"))
        d = d.sliced(3);
    // Zero bytes, or FE and FF, at the start point to UTF-16 or UTF-32, where a byte search for
    // markup would go wrong.
    for (qsizetype i = 0; i < std::min<qsizetype>(4, d.size()); ++i) {
        if (d.at(i) == '\0' || static_cast<unsigned char>(d.at(i)) >= 0xFE)
            return false;
    }
    // The space is required so that another processing instruction whose name merely begins with
    // xml is not read as the declaration.
    if (!d.startsWith("<?xml") || d.size() < 6 || !isSpace(d.at(5)))
        return true;
    const qsizetype end = d.indexOf("?>");
    if (end < 0)
        return false;
    const QByteArrayView declaration = d.first(end);
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return true;
    qsizetype p = at + 8;
    while (p < end && isSpace(declaration.at(p)))
        ++p;
    if (p >= end || declaration.at(p) != '=')
        return false;
    ++p;
    while (p < end && isSpace(declaration.at(p)))
        ++p;
    if (p >= end || (declaration.at(p) != '"' && declaration.at(p) != '\''))
        return false;
    const qsizetype close = declaration.indexOf(declaration.at(p), p + 1);
    if (close < 0)
        return false;
    // The name is compared in lower case, so "UTF-8" passes; every other encoding name is refused.
    const QByteArray name = declaration.sliced(p + 1, close - p - 1).toByteArray().toLower();
    return name == "utf-8" || name == "utf8";
}

// The queue is in element order, so callers must ask with rising numbers. What is returned also
// leaves the queue: a second call for the same element gives nothing.
QList<SyncMarkupScanner::Value> SyncMarkupScanner::takeValues(qint64 element)
{
    QList<Value> taken;
    while (!m_values.isEmpty() && m_values.first().element <= element) {
        if (m_values.first().element == element)
            taken << m_values.first();
        m_values.removeFirst();
    }
    return taken;
}

// The position may end beyond until, because a start tag is taken whole; a later call with a limit
// already passed returns nothing.
QByteArray SyncMarkupScanner::next(qsizetype until)
{
    until = std::min(until, m_doc.size());
    QByteArray out;
    while (m_pos < until) {
        switch (m_state) {
        case State::Raw:
            out.append(m_doc.sliced(m_pos, until - m_pos));
            m_pos = until;
            break;
        case State::Until: {
            // The construct may be longer than this call allows. The state then stays Until and
            // the next call goes on from here.
            const qsizetype end = std::min(m_until, until);
            out.append(m_doc.sliced(m_pos, end - m_pos));
            m_pos = end;
            if (m_pos == m_until)
                m_state = State::Text;
            break;
        }
        case State::Text: {
            // Searches to the end of the document, not just to until, so m_until is the true end
            // of the text.
            const void *lt = std::memchr(m_doc.data() + m_pos, '<', size_t(m_doc.size() - m_pos));
            const qsizetype at = lt ? static_cast<const char *>(lt) - m_doc.data() : m_doc.size();
            if (at > m_pos) {
                m_until = at;
                m_state = State::Until;
            } else if (!startMarkup(out)) {
                // Final: no state leads back from Raw. The loop goes on from m_pos, which a failed
                // start tag has already moved past what it handed over.
                goRaw();
            }
            break;
        }
        }
    }
    return out;
}

// Called with m_pos on an opening angle bracket. Apart from start tags it only finds the
// construct's end and leaves the copying to next. The longer prefixes come first, since comments
// and CDATA sections also begin like a document type.
bool SyncMarkupScanner::startMarkup(QByteArray &out)
{
    const QByteArrayView rest = m_doc.sliced(m_pos);
    const auto constructTo = [this](qsizetype end, qsizetype terminator) {
        if (end < 0)
            return false;
        m_until = m_pos + end + terminator;
        m_state = State::Until;
        return true;
    };
    // The search starts behind the four opening characters, so their own dashes cannot serve as
    // part of the end.
    if (rest.startsWith("<!--"))
        return constructTo(rest.indexOf("-->", 4), 3);
    if (rest.startsWith("<![CDATA["))
        return constructTo(rest.indexOf("]]>", 9), 3);
    if (rest.startsWith("<?"))
        return constructTo(rest.indexOf("?>", 2), 2);
    if (rest.startsWith("</"))
        return constructTo(rest.indexOf('>', 2), 1);
    if (rest.startsWith("<!")) {
        // A document type without declarations of its own: its quoted
        // parts may hold '>'.
        char quote = 0;
        for (qsizetype i = 2; i < rest.size(); ++i) {
            const char c = rest.at(i);
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                // An internal subset may declare entities or attribute defaults that the scanner
                // does not know, so the parser gets everything from here.
                return false;
            } else if (c == '>') {
                return constructTo(i, 1);
            }
        }
        return false;
    }
    return scanStartTag(out);
}

// Follows one start tag attribute by attribute. Everything from emitted up to p is still to be
// copied, and a lifted value is a gap between two copies. With a limit of 4, an attribute a="XXXX"
// reaches the parser as a="" and XXXX goes into the queue.
bool SyncMarkupScanner::scanStartTag(QByteArray &out)
{
    const char *d = m_doc.data();
    const qsizetype n = m_doc.size();
    qsizetype p = m_pos + 1;
    while (p < n && !isSpace(d[p]) && d[p] != '>' && d[p] != '/')
        ++p;
    // Counted for every start tag, lifted values or not, so the numbers match a count of the start
    // elements the parser meets; the root is 0.
    const qint64 element = m_elements++;
    qsizetype emitted = m_pos;
    // What the scanner cannot follow goes to the parser as it stands.
    const auto giveUp = [&] {
        // Values already lifted from this tag stay in the queue and their gaps stay in the output.
        // Starting at emitted means no byte is handed over twice.
        out.append(m_doc.sliced(emitted, p - emitted));
        m_pos = p;
        return false;
    };
    for (;;) {
        while (p < n && isSpace(d[p]))
            ++p;
        if (p >= n)
            return giveUp();
        if (d[p] == '>') {
            ++p;
            break;
        }
        if (d[p] == '/') {
            if (p + 1 < n && d[p + 1] == '>') {
                p += 2;
                break;
            }
            return giveUp();
        }
        const qsizetype nameStart = p;
        while (p < n && !isSpace(d[p]) && d[p] != '=' && d[p] != '>' && d[p] != '/')
            ++p;
        const qsizetype nameEnd = p;
        while (p < n && isSpace(d[p]))
            ++p;
        if (nameEnd == nameStart || p >= n || d[p] != '=')
            return giveUp();
        ++p;
        while (p < n && isSpace(d[p]))
            ++p;
        if (p >= n || (d[p] != '"' && d[p] != '\''))
            return giveUp();
        // Only the same kind of quote ends the value, so an angle bracket or the other quote
        // inside it does not end the tag.
        const void *close = std::memchr(d + p + 1, d[p], size_t(n - p - 1));
        if (!close)
            return giveUp();
        const qsizetype valueStart = p + 1;
        const qsizetype valueEnd = static_cast<const char *>(close) - d;
        const QByteArrayView value = m_doc.sliced(valueStart, valueEnd - valueStart);
        qsizetype length = 0;
        bool plain = false;
        // The limit is in bytes as they stand, before decoding. A large value that fails the check
        // stays in the output for the parser to judge.
        if (value.size() >= m_large && isWellFormedValue(value, &length, &plain)) {
            out.append(m_doc.sliced(emitted, valueStart - emitted));
            // The next copy starts at the closing quote, so the parser still sees a complete,
            // empty attribute.
            emitted = valueEnd;
            m_values.append({ element, QString::fromUtf8(d + nameStart, nameEnd - nameStart),
                              SyncRawValue { value, length, plain } });
        }
        p = valueEnd + 1;
    }
    out.append(m_doc.sliced(emitted, p - emitted));
    m_pos = p;
    m_state = State::Text;
    return true;
}
