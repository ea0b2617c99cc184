#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

// What a context keeps of one address card. Values are unescaped but not
// trimmed.
struct VCardContact
{
    QString name;          // FN
    QString email;         // preferred EMAIL
    QString phone;         // preferred TEL
    QString organisation;  // ORG, first component (the company)
    QString street;        // preferred ADR: street, locality, postal code, country
    QString city;
    QString postalCode;
    QString country;

    // True when the card gave none of the eight values.
    bool isEmpty() const;
};

// Reads address cards (vCard 2.1, 3.0 and 4.0 text as address books drag
// them): folded lines are joined, each card between BEGIN:VCARD and
// END:VCARD gives one contact, a property may carry a group ("item1.ADR"),
// names and parameters compare in any letter case, the value starts after
// the first colon outside double quotes, and backslash escapes are undone.
// E-mail, telephone and address count only when marked preferred: a
// "pref" parameter, "pref" inside a TYPE list, or a PREF=n parameter.
class VCardReader
{
public:
    static QList<VCardContact> read(const QString &text);

    // Whether dropped plain text is address cards: longer than 22
    // characters and beginning "BEGIN:VCARD" as written (address books
    // write it so). The one test of the project tree and the project panel.
    static bool isVCardText(const QString &text);
    static bool isVCardDrop(const QMimeData *data);

    // Lines of the text with folded lines joined (any line break).
    static QStringList unfoldedLines(const QString &text);
    // "\n", "\N", "\,", "\;", "\:" and "\\" undone; any other backslash stays.
    static QString unescape(const QString &value);
    // A structured value cut at the semicolons that no backslash escapes,
    // each component unescaped.
    static QStringList components(const QString &value);
};
