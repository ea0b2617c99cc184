#pragma once

#include "VCardReader.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Turns dropped address cards into contexts: one row of tlcontexts per
// card that gives a value, under a parent context when one is named, each
// with its sync-log row, all in one transaction. The project panel and the
// import manager both go through here.
class VCardContextImport
{
    Q_DECLARE_TR_FUNCTIONS(VCardContextImport)
public:
    // Reads the cards of the text and writes them. Returns the new context
    // uids in card order; empty when the text held no value or a statement
    // failed (then nothing is kept and error, when given, says why).
    static QStringList importText(const QString &text, const QString &parentUid, QString *error = nullptr);
    static QStringList write(const QList<VCardContact> &cards, const QString &parentUid,
                             QString *error = nullptr);
};
