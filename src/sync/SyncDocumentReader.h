#pragma once

#include "SyncApplyResult.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A received sync document as read, before anything is applied.
struct SyncIncomingRecord
{
    // Attributes in document order, names and values as they stand.
    QList<QPair<QString, QString>> attributes;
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

struct SyncIncomingDocument
{
    QString version; // the root's "Version", as it stands
    QList<SyncIncomingSection> sections; // in document order
};

// Reads a whole received document before any of it is applied: it must be
// well-formed XML no larger than the cap, with the root SYNC and no
// document type of its own making (no internal subset, no entities).
// Elements the format does not know are passed over.
class SyncDocumentReader
{
public:
    // False, with the outcome and error set in *result, when the document
    // is refused.
    static bool read(const QByteArray &document, qint64 maxBytes, SyncIncomingDocument *out,
                     SyncApplyResult *result);
};
