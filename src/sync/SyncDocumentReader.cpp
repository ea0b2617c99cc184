#include "SyncDocumentReader.h"

#include "Logging.h"
#include "SyncMarkupScanner.h"

#include <QSettings>
#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

namespace {

// The document is handed to the parser in pieces, so that a tag or a text
// that never ends is noticed before the parser holds all of it.
constexpr qsizetype kPieceBytes = 1024 * 1024;
// Beside its one long value, a tag holds short ones.
constexpr qint64 kTagSlackBytes = 1024 * 1024;

bool refuse(SyncApplyResult *result, SyncApplyResult::Outcome outcome, const QString &error)
{
    result->outcome = outcome;
    result->error = error;
    return false;
}

bool overLimit(SyncApplyResult *result, const QString &what, qint64 limit)
{
    qCWarning(lcSync).noquote() << "sync document refused:" << what << "over" << limit;
    return refuse(result, SyncApplyResult::OverLimit,
                  QStringLiteral("The sync document has %1 over the limit of %2.").arg(what).arg(limit));
}

// What the bytes alone tell before any parsing: each start tag is a '<'
// not followed by '/', '!' or '?', and a stretch without '<' holds at most
// one tag and the text after it.
struct Shape
{
    qint64 startTags = 0;
    qint64 longestStretch = 0;
};

Shape shapeOf(const QByteArray &document)
{
    Shape shape;
    const char *at = document.constData();
    const char *const end = at + document.size();
    const char *previous = at;
    while (at < end) {
        const char *open = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)));
        if (!open)
            break;
        shape.longestStretch = std::max<qint64>(shape.longestStretch, open - previous);
        previous = open;
        if (open + 1 < end && open[1] != '/' && open[1] != '!' && open[1] != '?')
            ++shape.startTags;
        at = open + 1;
    }
    shape.longestStretch = std::max<qint64>(shape.longestStretch, end - previous);
    return shape;
}

template<typename T>
T setting(const QSettings &settings, const char *key, T fallback)
{
    const qint64 value = settings.value(QLatin1String(key), qint64(fallback)).toLongLong();
    return value > 0 ? T(value) : fallback;
}

// Whether what follows the root holds only what XML allows there: space,
// comments and processing instructions.
bool onlyMiscellany(const QByteArray &rest)
{
    QXmlStreamReader xml(QByteArray("<r>") + rest + QByteArray("</r>"));
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            if (!xml.isWhitespace())
                return false;
            break;
        case QXmlStreamReader::StartElement:
            if (xml.name() != QLatin1String("r"))
                return false;
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
            break;
        default:
            return false;
        }
    }
    return !xml.hasError();
}

// Collects the parts of a document (sections of one kind in a row are
// taken as one).
class Collector : public SyncDocumentSink
{
public:
    explicit Collector(SyncIncomingDocument *out) : m_out(out) {}
    bool beginDocument(const QString &version) override
    {
        m_out->version = version;
        return true;
    }
    bool beginTable(SyncIncomingSection::Kind section, const QString &table) override
    {
        if (m_out->sections.isEmpty() || m_out->sections.last().kind != section)
            m_out->sections.append({ section, {}, {} });
        m_out->sections.last().tables.append({ table, {} });
        return true;
    }
    bool record(const SyncIncomingRecord &record) override
    {
        // A whole document in memory holds every value as text.
        SyncIncomingRecord whole { record.attributes, {} };
        for (const SyncIncomingRecord::Raw &raw : record.rawValues)
            whole.attributes[raw.attribute].second = raw.value.text();
        m_out->sections.last().tables.last().records.append(whole);
        return true;
    }
    void attachmentUid(const QString &uid) override
    {
        if (m_out->sections.isEmpty() || m_out->sections.last().kind != SyncIncomingSection::AttachmentList)
            m_out->sections.append({ SyncIncomingSection::AttachmentList, {}, {} });
        m_out->sections.last().attachmentUids << uid;
    }
private:
    SyncIncomingDocument *m_out;
};

// Takes every part and keeps none: a reading that only checks.
class Discarder : public SyncDocumentSink
{
public:
    bool beginDocument(const QString &) override { return true; }
    bool beginTable(SyncIncomingSection::Kind, const QString &) override { return true; }
    bool record(const SyncIncomingRecord &) override { return true; }
    void attachmentUid(const QString &) override { }
};

} // namespace

SyncReadLimits SyncReadLimits::fromSettings()
{
    const QSettings settings;
    const SyncReadLimits defaults;
    SyncReadLimits limits;
    limits.maxBytes = setting(settings, "syncMaxDocumentBytes", defaults.maxBytes);
    limits.maxDepth = setting(settings, "syncMaxElementDepth", defaults.maxDepth);
    limits.maxRecords = setting(settings, "syncMaxRecords", defaults.maxRecords);
    limits.maxAttributes = setting(settings, "syncMaxAttributesPerRecord", defaults.maxAttributes);
    limits.maxValueBytes = setting(settings, "syncMaxValueBytes", defaults.maxValueBytes);
    return limits;
}

bool SyncDocumentReader::read(const QByteArray &document, const SyncReadLimits &limits, SyncDocumentSink *sink,
                              SyncApplyResult *result)
{
    if (document.size() > limits.maxBytes) {
        qCWarning(lcSync) << "sync document of" << document.size() << "bytes refused; the limit is" << limits.maxBytes;
        return refuse(result, SyncApplyResult::TooLarge,
                      QStringLiteral("The sync document is larger than %1 bytes.").arg(limits.maxBytes));
    }

    // Refused before anything is read: too many elements (the root aside),
    // or a tag or text that would have to be held whole.
    const qint64 maxTokenBytes = limits.maxValueBytes + kTagSlackBytes;
    const Shape shape = shapeOf(document);
    if (shape.startTags - 1 > limits.maxRecords)
        return overLimit(result, QStringLiteral("more elements"), limits.maxRecords);
    if (shape.longestStretch > maxTokenBytes)
        return overLimit(result, QStringLiteral("a tag or text of more than %1 bytes").arg(maxTokenBytes),
                         maxTokenBytes);

    QXmlStreamReader xml;
    xml.setNamespaceProcessing(false);
    // Large values are left out of what the parser gets (it would hold
    // them as UTF-16) and handed to the sink as their bytes.
    SyncMarkupScanner scanner(document, SyncReadLimits::largeValueBytes);
    qsizetype fed = 0;
    const auto feed = [&] {
        xml.addData(scanner.next(fed + kPieceBytes));
        fed = scanner.position();
    };
    feed();
    // Bytes handed over when the last whole token came out: whatever is
    // held beyond them belongs to one unfinished token.
    qsizetype fedAtToken = 0;
    bool wrongRoot = false;
    bool ended = false;
    int depth = 0;
    qint64 elements = 0;
    // Where the element being read belongs: the section of depth 2 (-1 for
    // one that is passed over), and whether a depth-3 element of an
    // attachment list is an uid list.
    int section = -1;
    bool uidList = false;
    QStringList names; // of the last record's attributes
    qint64 startTags = 0;
    while (!ended) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || fed == document.size())
                break;
            if (fed - fedAtToken > maxTokenBytes)
                return overLimit(result, QStringLiteral("a tag or text of more than %1 bytes").arg(maxTokenBytes),
                                 maxTokenBytes);
            feed();
            continue;
        }
        fedAtToken = fed;
        switch (token) {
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
            if (++depth > limits.maxDepth)
                return overLimit(result, QStringLiteral("elements nested more deeply"), limits.maxDepth);
            if (depth > 1 && ++elements > limits.maxRecords)
                return overLimit(result, QStringLiteral("more elements"), limits.maxRecords);
            const QXmlStreamAttributes attributes = xml.attributes();
            if (attributes.size() > limits.maxAttributes)
                return overLimit(result, QStringLiteral("an element with more attributes"), limits.maxAttributes);
            // The values the scanner left out, by attribute.
            QVarLengthArray<const SyncRawValue *, 8> raw(attributes.size(), nullptr);
            const QList<SyncMarkupScanner::Value> left = scanner.takeValues(startTags++);
            for (const SyncMarkupScanner::Value &v : left) {
                qsizetype i = 0;
                while (i < attributes.size() && attributes.at(i).qualifiedName() != v.attribute)
                    ++i;
                if (i == attributes.size() || !attributes.at(i).value().isEmpty() || raw[i]) {
                    xml.raiseError(QStringLiteral("The markup around a long value could not be followed."));
                    break;
                }
                raw[i] = &v.raw;
            }
            if (xml.hasError())
                break;
            for (qsizetype i = 0; i < attributes.size(); ++i) {
                if ((raw[i] ? raw[i]->length : attributes.at(i).value().size()) > limits.maxValueBytes)
                    return overLimit(result, QStringLiteral("a longer value"), limits.maxValueBytes);
            }
            const auto text = [&](QLatin1String attribute) {
                for (qsizetype i = 0; i < attributes.size(); ++i) {
                    if (attributes.at(i).qualifiedName() == attribute)
                        return raw[i] ? raw[i]->text() : attributes.at(i).value().toString();
                }
                return QString();
            };
            const QStringView name = xml.name();
            if (depth == 1) {
                wrongRoot = name != QLatin1String("SYNC");
                if (!wrongRoot && !sink->beginDocument(text(QLatin1String("Version"))))
                    return false;
            } else if (wrongRoot) {
                // Read on only to learn whether the text is well formed.
            } else if (depth == 2) {
                if (name == QLatin1String("INSERT_UPDATE"))
                    section = SyncIncomingSection::InsertUpdate;
                else if (name == QLatin1String("DELETE"))
                    section = SyncIncomingSection::Delete;
                else if (name == QLatin1String("ATTACHMENT_LIST"))
                    section = SyncIncomingSection::AttachmentList;
                else
                    section = -1;
            } else if (section < 0) {
                // Inside an element the format does not know.
            } else if (depth == 3) {
                if (section == SyncIncomingSection::AttachmentList)
                    uidList = name == QLatin1String("ATTACHMENT_UID_LIST");
                else if (!sink->beginTable(SyncIncomingSection::Kind(section), name.toString()))
                    return false;
            } else if (depth == 4) {
                if (section == SyncIncomingSection::AttachmentList) {
                    if (uidList && attributes.hasAttribute(QLatin1String("uid")))
                        sink->attachmentUid(text(QLatin1String("uid")));
                } else {
                    // Any tag names a record; the writer calls it RECORD.
                    SyncIncomingRecord record;
                    record.attributes.reserve(attributes.size());
                    for (qsizetype i = 0; i < attributes.size(); ++i) {
                        // Records spell their names alike: one copy serves them all.
                        const QStringView name = attributes.at(i).qualifiedName();
                        if (i == names.size())
                            names.append(name.toString());
                        else if (names.at(i) != name)
                            names[i] = name.toString();
                        if (raw[i]) {
                            record.attributes.append({ names.at(i), QString() });
                            record.rawValues.append({ int(i), *raw[i] });
                        } else {
                            record.attributes.append({ names.at(i), attributes.at(i).value().toString() });
                        }
                    }
                    if (!sink->record(record))
                        return false;
                }
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (--depth == 1)
                section = -1;
            break;
        case QXmlStreamReader::EndDocument:
            ended = true;
            break;
        default:
            break;
        }
    }
    // The parser ends with the root when a piece ends with it; the rest is
    // then checked on its own.
    if (ended && fed < document.size() && !onlyMiscellany(document.sliced(fed)))
        xml.raiseError(QStringLiteral("Extra content at end of document."));
    if (xml.hasError()) {
        qCWarning(lcSync).noquote() << "Error parsing pushed message - no valid sync document."
                                    << QStringLiteral("Line: %1 Column: %2").arg(xml.lineNumber()).arg(xml.columnNumber())
                                    << xml.errorString();
        return refuse(result, SyncApplyResult::NotWellFormed,
                      QStringLiteral("The sync document is not well-formed XML (line %1, column %2: %3).")
                          .arg(xml.lineNumber())
                          .arg(xml.columnNumber())
                          .arg(xml.errorString()));
    }
    if (wrongRoot) {
        qCWarning(lcSync) << "Found wrong document root - no valid sync document.";
        return refuse(result, SyncApplyResult::WrongRoot,
                      QStringLiteral("The document is not a sync document (its root is not SYNC)."));
    }
    return true;
}

bool SyncDocumentReader::check(const QByteArray &document, qint64 maxBytes, SyncApplyResult *result)
{
    SyncReadLimits limits = SyncReadLimits::fromSettings();
    limits.maxBytes = maxBytes;
    Discarder discarder;
    return read(document, limits, &discarder, result);
}

bool SyncDocumentReader::read(const QByteArray &document, qint64 maxBytes, SyncIncomingDocument *out,
                              SyncApplyResult *result)
{
    *out = SyncIncomingDocument();
    SyncReadLimits limits = SyncReadLimits::fromSettings();
    limits.maxBytes = maxBytes;
    Collector collector(out);
    if (read(document, limits, &collector, result))
        return true;
    *out = SyncIncomingDocument();
    return false;
}
