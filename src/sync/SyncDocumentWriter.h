#pragma once

#include "SyncPolicy.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

#include <atomic>

class QSqlQuery;

// Writes one sync document: the optional XML declaration, the document type
// line, the root SYNC and its sections, indented by one space per level,
// every element on a line of its own. Attributes go out in column order, so
// the same rows always give the same bytes.
class SyncDocumentWriter
{
public:
    SyncDocumentWriter(const SyncPolicy &policy, bool withDeclaration);
    SyncDocumentWriter(const SyncDocumentWriter &) = delete;
    SyncDocumentWriter &operator=(const SyncDocumentWriter &) = delete;

    // A section or a table element; closed by endElement.
    void beginElement(const QString &name);
    void endElement();

    // One RECORD per row of a query that has just run, every column in the
    // order of the result: NULLs by the NULL rule, values encoded as the
    // version wants. Without attachment data the cloud service gets the
    // marker in place of the content.
    void writeRowRecords(QSqlQuery &query, bool withAttachmentData);
    // One RECORD with the single attribute uid per row (first column).
    void writeUidRecords(QSqlQuery &query);
    int recordsWritten() const { return m_records; }
    // Rows are written only while the flag stays false (a build that is
    // no longer wanted stops within a row); null writes every row.
    void stopWhen(const std::atomic<bool> *flag) { m_stop = flag; }
    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

    // The document's UTF-8 bytes; empty when the writer failed or stopped.
    QByteArray finish();

    // Characters XML 1.0 cannot carry (most control characters, lone
    // surrogates, U+FFFE and U+FFFF) left out; everything else unchanged.
    static QString xmlSafe(const QString &text);
    // Base64 of the text's UTF-8 bytes, as text.
    static QString encodeValue(const QString &text);

private:
    void writeAttribute(const QString &name, const QString &value);

    SyncPolicy m_policy;
    QByteArray m_bytes;
    QXmlStreamWriter m_xml;
    int m_records = 0;
    const std::atomic<bool> *m_stop = nullptr;
};
