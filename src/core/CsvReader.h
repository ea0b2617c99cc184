#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Reads comma-separated records as RFC 4180 has them: a field in double
// quotes may hold commas, line breaks and doubled quotes (one quote each);
// records end at CRLF, LF, a lone CR or a form feed. A stray quote inside
// an unquoted field, or text after a closing quote, is kept as it stands.
class CsvReader
{
    Q_DECLARE_TR_FUNCTIONS(CsvReader)
public:
    // File bytes as text: UTF-8 (with or without a byte-order mark) when the
    // bytes are valid UTF-8, otherwise Windows-1252.
    static QString decode(const QByteArray &bytes);
    // True when the bytes hold a zero byte: no text file of ours does.
    static bool looksBinary(const QByteArray &bytes);

    explicit CsvReader(const QString &text);

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Reads the next record into fields. False at the end of the text and
    // on an error (a quoted field still open at the end); fields then hold
    // nothing.
    bool readRecord(QStringList *fields);

    bool hasError() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    // Number of records read so far (the one just read included).
    int recordCount() const { return m_records; }
    // Line on which the last record read began (1 for the first).
    int recordLine() const { return m_recordLine; }

private:
    QChar peek(qsizetype offset = 0) const;
    bool atLineEnd() const;
    void skipLineEnd();

    QString m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_recordLine = 0;
    int m_records = 0;
    QString m_error;
};
