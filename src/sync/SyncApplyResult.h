#pragma once

#include <QString>
#include <QStringList>

// What applying a received sync document did. A refused document (any
// outcome but Applied) changed nothing, not even the sync record.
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
        DatabaseFailure, // the database failed; everything was rolled back
        Cancelled,       // stopped before it was whole (cancelBackgroundApply); nothing kept
    };

    Outcome outcome = Applied;
    QString error; // why the document was refused; empty when applied

    int updated = 0;
    int inserted = 0;
    int deleted = 0;
    // Records left out before they reached the database: no uid, a value
    // longer than its column, a deletion of a fixed list, a parent that
    // would make a loop or nest too deeply.
    int refused = 0;
    // Records the database turned down (a value a column cannot take);
    // the others were applied.
    int failed = 0;
    // The uids of the document's attachment list, in order, as listed.
    QStringList attachmentUids;
    // Whether the partner's sync record was written (it needs the moment
    // the exchange started).
    bool syncRecorded = false;

    bool isApplied() const { return outcome == Applied; }
};
