#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What a context keeps of a person's card: the formatted name, the
// preferred e-mail address, telephone number and postal address, and the
// organisation.
struct VCardContact
{
    QString name;
    QString email;
    QString phone;
    QString organisation;
    QString street;
    QString city;
    QString postalCode;
    QString country;

    bool isEmpty() const;
};

// Cards dropped as text become contexts. Lines are unfolded and values
// unescaped; a property may carry a group ("item1.ADR"); "pref" counts in
// any letter case, as a TYPE value (also inside a list), as a PREF
// parameter or as a bare parameter. Only preferred e-mail, telephone and
// address lines are read, the last one of a card winning.
namespace VCardContextImport {

// One record per card between BEGIN:VCARD and END:VCARD, cards without
// any value left out.
QList<VCardContact> readCards(const QString &text);

// Writes one context per card, under the parent context (top level for an
// empty uid), each with a sync-log row "INSERT", all in one transaction.
// Returns the new uids; empty when the text held no card with a value or
// the writing failed, and then nothing is written.
QStringList createContexts(const QSqlDatabase &db, const QString &text, const QString &parentContextUID);

}
