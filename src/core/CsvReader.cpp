#include "CsvReader.h"

#include "Logging.h"

#include <QStringDecoder>

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kComma = QLatin1Char(',');
const QChar kCr = QLatin1Char('\r');
const QChar kLf = QLatin1Char('\n');
const QChar kFormFeed = QLatin1Char('\f');

} // namespace

QString CsvReader::decode(const QByteArray &bytes)
{
    // The decoder drops a leading byte-order mark by itself.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Spreadsheets on Windows write their "ANSI" code page. Latin-1 would
    // turn the euro sign and typographic quotes into control characters.
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252(bytes);
    qCWarning(lcCore) << "no Windows-1252 decoder; reading the file as Latin-1";
    return QString::fromLatin1(bytes);
}

bool CsvReader::looksBinary(const QByteArray &bytes)
{
    return bytes.contains('\0');
}

CsvReader::CsvReader(const QString &text)
    : m_text(text)
{
}

QChar CsvReader::peek(qsizetype offset) const
{
    const qsizetype at = m_pos + offset;
    return at < m_text.size() ? m_text.at(at) : QChar();
}

bool CsvReader::atLineEnd() const
{
    const QChar c = peek();
    return c == kLf || c == kCr || c == kFormFeed;
}

void CsvReader::skipLineEnd()
{
    // A form feed (a page break of old exports) ends the record but
    // starts no new line of the file.
    if (peek() == kFormFeed) {
        ++m_pos;
        return;
    }
    if (peek() == kCr && peek(1) == kLf)
        ++m_pos;
    ++m_pos;
    ++m_line;
}

bool CsvReader::readRecord(QStringList *fields)
{
    fields->clear();
    if (hasError() || atEnd())
        return false;
    m_recordLine = m_line;
    QString field;
    for (;;) {
        if (peek() == kQuote) {
            const int openedOn = m_line;
            ++m_pos;
            bool closed = false;
            while (!atEnd()) {
                const QChar c = m_text.at(m_pos);
                if (c == kQuote) {
                    if (peek(1) == kQuote) {
                        field += kQuote;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    closed = true;
                    break;
                }
                if (c == kCr || c == kLf) {
                    // A line break inside a value reads as a plain line feed.
                    skipLineEnd();
                    field += kLf;
                    continue;
                }
                field += c;
                ++m_pos;
            }
            if (!closed) {
                m_error = tr("A quoted value that begins on line %1 is not closed before the end of the file.")
                              .arg(openedOn);
                fields->clear();
                return false;
            }
        }
        // The unquoted part, or whatever follows a closing quote.
        while (!atEnd() && peek() != kComma && !atLineEnd()) {
            field += m_text.at(m_pos);
            ++m_pos;
        }
        fields->append(field);
        field.clear();
        if (peek() == kComma) {
            ++m_pos;
            continue;
        }
        if (atLineEnd())
            skipLineEnd();
        ++m_records;
        return true;
    }
}
