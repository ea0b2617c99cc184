#pragma once

#include <QString>
#include <QStringList>

// What applying received sync documents did. A refused document
// (NotWellFormed to RefusedRecord but DatabaseFailure and Cancelled)
// changed nothing. A database failure or a cancel while the changes were
// written keeps those written before (nothing the user changed meanwhile
// is taken back) and records no sync, so the partner sends them again.
struct SyncApplyResult
{
    enum Outcome {
        Applied,
        NotWellFormed,   // not XML, or cut short
        WrongRoot,       // the root element is not SYNC
        TooLarge,        // over the size the settings allow
        ForbiddenDtd,    // a document type with declarations of its own
        OverLimit,       // deeper, longer or with more records than the settings allow
        ForeignContent,  // a table or column this database does not synchronise
        DatabaseFailure, // the database failed while writing; no sync recorded
        Cancelled,       // stopped before it was whole (cancelBackgroundApply); no sync recorded
        RefusedRecord,   // a value that does not fit its column, a loop, too deep a nest
    };

    Outcome outcome = Applied;
    // Why the document was refused, in words the user can be shown (a
    // refused record is named by its table and uid); empty when applied.
    QString error;

    int updated = 0;
    int inserted = 0;
    int deleted = 0;
    // Records passed over: without a uid, or deleting a fixed list.
    int refused = 0;
    // The uids of the document's attachment list, in order, as listed.
    QStringList attachmentUids;
    // Whether the partner's sync record was written (it needs the moment
    // the exchange started).
    bool syncRecorded = false;

    bool isApplied() const { return outcome == Applied; }
};
