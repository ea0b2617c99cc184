#pragma once

#include "SyncApplyResult.h"
#include "SyncRawValue.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One record of a received document as read.
struct SyncIncomingRecord
{
    // Attributes in document order, names and values as they stand. A
    // large value is not held as text: its text here is null, and its
    // bytes are in rawValues.
    QList<QPair<QString, QString>> attributes;
    struct Raw
    {
        int attribute; // index in attributes
        SyncRawValue value;
    };
    QList<Raw> rawValues;

    // The raw value of that attribute, or null.
    const SyncRawValue *rawValue(qsizetype attribute) const
    {
        for (const Raw &r : rawValues) {
            if (r.attribute == attribute)
                return &r.value;
        }
        return nullptr;
    }
};

struct SyncIncomingTable
{
    QString name; // the element's tag
    QList<SyncIncomingRecord> records;
};

struct SyncIncomingSection
{
    enum Kind { InsertUpdate, Delete, AttachmentList };
    Kind kind = InsertUpdate;
    QList<SyncIncomingTable> tables; // INSERT_UPDATE and DELETE
    QStringList attachmentUids;      // ATTACHMENT_LIST
};

// A whole document held in memory (only for a check of a reply).
struct SyncIncomingDocument
{
    QString version; // the root's "Version", as it stands
    QList<SyncIncomingSection> sections; // in document order
};

// What a received document may hold at most. Each comes from a setting so
// that a user with an unusual database can raise it; the defaults leave
// room for a first sync of a large database.
struct SyncReadLimits
{
    qint64 maxBytes = 256 * 1024 * 1024; // "syncMaxDocumentBytes"
    int maxDepth = 16;                   // "syncMaxElementDepth"; the format needs 4
    qint64 maxRecords = 500000;          // "syncMaxRecords": every element below the root counts
    int maxAttributes = 100;             // "syncMaxAttributesPerRecord"
    // "syncMaxValueBytes": one value, and so one tag. The program attaches
    // files of up to 64 MiB, which the cloud carries base64 twice (114 MiB):
    // every attachment the program takes must come back. A value of
    // largeValueBytes or more is not held as text while it is read (see
    // SyncMarkupScanner) and is written from its bytes.
    qint64 maxValueBytes = 120 * 1024 * 1024;
    static constexpr qsizetype largeValueBytes = 256 * 1024;

    static SyncReadLimits fromSettings();
};

// Takes the parts of a document as the reader meets them. A false answer
// stops the reading; the receiver has then set the outcome and error.
class SyncDocumentSink
{
public:
    virtual ~SyncDocumentSink() = default;
    virtual bool beginDocument(const QString &version) = 0;
    virtual bool beginTable(SyncIncomingSection::Kind section, const QString &table) = 0;
    virtual bool record(const SyncIncomingRecord &record) = 0;
    virtual void attachmentUid(const QString &uid) = 0;
};

// Reads a received document as a stream, one record at a time, so that
// memory stays near the size of the document: it must be well-formed XML
// within the limits, with the root SYNC and no document type of its own
// making (no internal subset, no entities). Elements the format does not
// know are passed over.
class SyncDocumentReader
{
public:
    // False, with the outcome and error set in *result, when the document
    // is refused or the sink stopped.
    static bool read(const QByteArray &document, const SyncReadLimits &limits, SyncDocumentSink *sink,
                     SyncApplyResult *result);
    // Whether the document would be read, within the limits of the
    // settings and the given size; nothing of it is kept.
    static bool check(const QByteArray &document, qint64 maxBytes, SyncApplyResult *result);
    // The whole document collected in memory, within the limits of the
    // settings and the given size.
    static bool read(const QByteArray &document, qint64 maxBytes, SyncIncomingDocument *out,
                     SyncApplyResult *result);
};
