#include "SyncDocumentReader.h"

#include "Logging.h"

#include <QXmlStreamReader>

namespace {

bool refuse(SyncApplyResult *result, SyncApplyResult::Outcome outcome, const QString &error)
{
    result->outcome = outcome;
    result->error = error;
    return false;
}

} // namespace

bool SyncDocumentReader::read(const QByteArray &document, qint64 maxBytes, SyncIncomingDocument *out,
                              SyncApplyResult *result)
{
    *out = SyncIncomingDocument();
    if (document.size() > maxBytes) {
        qCWarning(lcSync) << "sync document of" << document.size() << "bytes refused; the limit is" << maxBytes;
        return refuse(result, SyncApplyResult::TooLarge,
                      QStringLiteral("The sync document is larger than %1 bytes.").arg(maxBytes));
    }

    QXmlStreamReader xml(document);
    xml.setNamespaceProcessing(false);
    bool wrongRoot = false;
    int depth = 0;
    // Where the element being read belongs: the section of depth 2 (-1 for
    // one that is passed over), and whether a depth-3 element of an
    // attachment list is an uid list.
    int section = -1;
    bool uidList = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // The peers send a bare "<!DOCTYPE SYNC>". Declarations of the
            // document's own would let it expand into anything.
            if (!xml.entityDeclarations().isEmpty() || !xml.notationDeclarations().isEmpty()
                || xml.text().contains(QLatin1Char('['))) {
                qCWarning(lcSync) << "sync document with declarations of its own refused";
                return refuse(result, SyncApplyResult::ForbiddenDtd,
                              QStringLiteral("The sync document declares a document type of its own."));
            }
            break;
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = xml.name();
            if (depth == 1) {
                wrongRoot = name != QLatin1String("SYNC");
                out->version = xml.attributes().value(QLatin1String("Version")).toString();
            } else if (wrongRoot) {
                // Read on only to learn whether the text is well formed.
            } else if (depth == 2) {
                section = -1;
                SyncIncomingSection s;
                if (name == QLatin1String("INSERT_UPDATE"))
                    s.kind = SyncIncomingSection::InsertUpdate;
                else if (name == QLatin1String("DELETE"))
                    s.kind = SyncIncomingSection::Delete;
                else if (name == QLatin1String("ATTACHMENT_LIST"))
                    s.kind = SyncIncomingSection::AttachmentList;
                else
                    break;
                out->sections.append(s);
                section = int(out->sections.size()) - 1;
            } else if (section < 0) {
                // Inside an element the format does not know.
            } else if (depth == 3) {
                SyncIncomingSection &s = out->sections[section];
                if (s.kind == SyncIncomingSection::AttachmentList)
                    uidList = name == QLatin1String("ATTACHMENT_UID_LIST");
                else
                    s.tables.append({ name.toString(), {} });
            } else if (depth == 4) {
                SyncIncomingSection &s = out->sections[section];
                const QXmlStreamAttributes attributes = xml.attributes();
                if (s.kind == SyncIncomingSection::AttachmentList) {
                    if (uidList && attributes.hasAttribute(QLatin1String("uid")))
                        s.attachmentUids << attributes.value(QLatin1String("uid")).toString();
                } else {
                    // Any tag names a record; the writer calls it RECORD.
                    SyncIncomingRecord record;
                    record.attributes.reserve(attributes.size());
                    for (const QXmlStreamAttribute &a : attributes)
                        record.attributes.append({ a.qualifiedName().toString(), a.value().toString() });
                    s.tables.last().records.append(record);
                }
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        qCWarning(lcSync).noquote() << "Error parsing pushed message - no valid sync document."
                                    << QStringLiteral("Line: %1 Column: %2").arg(xml.lineNumber()).arg(xml.columnNumber())
                                    << xml.errorString();
        *out = SyncIncomingDocument();
        return refuse(result, SyncApplyResult::NotWellFormed,
                      QStringLiteral("The sync document is not well-formed XML (line %1, column %2: %3).")
                          .arg(xml.lineNumber())
                          .arg(xml.columnNumber())
                          .arg(xml.errorString()));
    }
    if (wrongRoot) {
        qCWarning(lcSync) << "Found wrong document root - no valid sync document.";
        *out = SyncIncomingDocument();
        return refuse(result, SyncApplyResult::WrongRoot,
                      QStringLiteral("The document is not a sync document (its root is not SYNC)."));
    }
    return true;
}
