#pragma once

#include "VCardReader.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Turns dropped address cards into contexts: one row of tlcontexts per
// card that gives a value, under a parent context when one is named, each
// with its sync-log row, all in one transaction. A value longer than its
// column is cut there on both backends and kept whole in the context's
// note, and the result names the cards it happened to. The project panel
// goes through here.
class VCardContextImport
{
    Q_DECLARE_TR_FUNCTIONS(VCardContextImport)
public:
    struct Result
    {
        // The new context uids in card order; empty when the text held no
        // value or a statement failed (then nothing is kept).
        QStringList uids;
        // One line per card with values that had to be shortened: the
        // card's name and which values ("Ann Lee: company, postal code").
        QStringList shortened;
        // Why nothing was written, after a failure.
        QString error;
    };

    static Result importText(const QString &text, const QString &parentUid);
    static Result write(const QList<VCardContact> &cards, const QString &parentUid);
};
