/*
 * Builds one XML document in a byte array through QXmlStreamWriter. The constructor writes what
 * comes before the sections and opens the root; the caller then opens and closes elements around
 * the record writers, and finish closes what is still open and hands over the bytes. Both record
 * writers take rows until the query runs out or the stop flag is set. A set flag also makes finish
 * answer with nothing, so a half-written document is not handed on.
 */
#include "SyncDocumentWriter.h"

#include "Logging.h"
#include "SyncTables.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <vector>

namespace {

const QString kRecord = QStringLiteral("RECORD");

// The gap from 0xD800 to 0xDFFF is the surrogate range: half of a UTF-16 pair fails here, so whole
// pairs must be recognised before this test.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// What is looked up once per column before the rows are walked, so that the name tests do not run
// again for every value.
struct Column
{
    QString name;
    bool nullRule;
    bool attachment;
};

} // namespace

SyncDocumentWriter::SyncDocumentWriter(const SyncPolicy &policy, bool withDeclaration)
    : m_policy(policy)
    , m_xml(&m_bytes)
{
    m_xml.setAutoFormatting(true);
    m_xml.setAutoFormattingIndent(1);
    if (withDeclaration)
        m_xml.writeProcessingInstruction(QStringLiteral("xml"),
                                         QStringLiteral("version=\"1.0\" encoding=\"utf-8\""));
    m_xml.writeDTD(QStringLiteral("<!DOCTYPE SYNC>"));
    m_xml.writeStartElement(QStringLiteral("SYNC"));
    m_xml.writeAttribute(QStringLiteral("Sender"), QStringLiteral("ME"));
    m_xml.writeAttribute(QStringLiteral("Version"), m_policy.version());
}

void SyncDocumentWriter::beginElement(const QString &name)
{
    m_xml.writeStartElement(name);
}

void SyncDocumentWriter::endElement()
{
    m_xml.writeEndElement();
}

void SyncDocumentWriter::writeAttribute(const QString &name, const QString &value)
{
    m_xml.writeAttribute(name, xmlSafe(value));
}

void SyncDocumentWriter::writeRowRecords(QSqlQuery &query, bool withAttachmentData)
{
    const QSqlRecord fields = query.record();
    std::vector<Column> columns;
    columns.reserve(size_t(fields.count()));
    for (int i = 0; i < fields.count(); ++i) {
        const QString name = fields.fieldName(i);
        columns.push_back({ name, SyncTables::isNullRuleColumn(name), SyncTables::isAttachmentColumn(name) });
    }
    const bool encode = m_policy.encodesValues();
    const bool markData = m_policy.marksUnrequestedAttachmentData() && !withAttachmentData;
    // The flag is tested before the next row is fetched, so a record that was begun still gets all
    // its attributes.
    while (!stopped() && query.next()) {
        // The attributes written next belong to this element. It needs no end call of its own;
        // endElement is for the elements opened by beginElement.
        m_xml.writeEmptyElement(kRecord);
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column &column = columns[i];
            if (query.isNull(int(i))) {
                // A NULL in a null-rule column becomes an empty attribute. In the other columns
                // the attribute is missing, which keeps NULL apart from an empty string there.
                if (column.nullRule)
                    m_xml.writeAttribute(column.name, QString());
                continue;
            }
            // Tested after NULL, so the marker stands only for content that exists.
            if (markData && column.attachment) {
                m_xml.writeAttribute(column.name, SyncTables::attachmentMarker());
                continue;
            }
            const QString text = query.value(int(i)).toString();
            // Base64 uses only characters that XML can carry, so xmlSafe is skipped and control
            // characters in the text survive inside the encoding.
            if (encode)
                m_xml.writeAttribute(column.name, encodeValue(text));
            else
                writeAttribute(column.name, text);
        }
        ++m_records;
    }
}

void SyncDocumentWriter::writeUidRecords(QSqlQuery &query)
{
    // Uids go out as they stand in both versions (UTF-8 once, like the rest
    // of the document), so that a uid sent out and received back matches.
    while (!stopped() && query.next()) {
        m_xml.writeEmptyElement(kRecord);
        if (!query.isNull(0))
            writeAttribute(QStringLiteral("uid"), query.value(0).toString());
        ++m_records;
    }
}

QByteArray SyncDocumentWriter::finish()
{
    if (stopped())
        return QByteArray();
    // Closes every element still open, the root from the constructor included, so nothing can be
    // added afterwards.
    m_xml.writeEndDocument();
    if (m_xml.hasError()) {
        qCWarning(lcSync) << "the sync document could not be written";
        return QByteArray();
    }
    // The writer starts with a line break of its own; the document starts
    // with its first line and ends with a line break.
    QByteArray out = m_bytes;
    if (out.startsWith('\n'))
        out.remove(0, 1);
    if (!out.endsWith('\n'))
        out.append('\n');
    return out;
}

QString SyncDocumentWriter::xmlSafe(const QString &text)
{
    // Index of the first UTF-16 unit to leave out, at or after the given one, or -1. A high
    // surrogate followed by a low one is passed over as a pair.
    const auto firstBad = [&text](qsizetype from) {
        for (qsizetype i = from; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            if (!isXmlChar(c.unicode()) || c.isSurrogate())
                return i;
        }
        return qsizetype(-1);
    };
    qsizetype bad = firstBad(0);
    if (bad < 0)
        return text;
    QString out;
    out.reserve(text.size());
    int dropped = 0;
    qsizetype from = 0;
    // Copies the stretch before each bad unit and goes on behind it: for "a", U+0001, "b" the
    // first bad index is 1, "a" is copied, and the rest from index 2 adds "b".
    while (bad >= 0) {
        out += QStringView(text).mid(from, bad - from);
        ++dropped;
        from = bad + 1;
        bad = firstBad(from);
    }
    out += QStringView(text).mid(from);
    qCDebug(lcSync) << "left out" << dropped << "characters that XML cannot carry";
    return out;
}

QString SyncDocumentWriter::encodeValue(const QString &text)
{
    // An e with acute accent is C3 A9 in UTF-8 and comes out as "w6k=".
    return QString::fromLatin1(text.toUtf8().toBase64());
}
