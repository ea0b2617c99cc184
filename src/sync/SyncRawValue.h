#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// An attribute value of a received document too large to be held as text
// while the document is read: its bytes as the document has them, between
// the quotes, already known to be a well-formed value of UTF-8 text. The
// bytes lie in the document; they are valid while its record is handed over.
struct SyncRawValue
{
    QByteArrayView bytes;
    qsizetype length = 0; // of the text in UTF-16 units, as QString::size() counts
    bool plain = false;   // no reference and no white space to normalise: the bytes are the text

    // The text's UTF-8 bytes: references replaced, white space normalised
    // as XML does in attribute values. A plain value gives its own bytes,
    // not copied.
    QByteArray utf8() const;
    // The text itself (a copy as large as the value, for small ones).
    QString text() const { return QString::fromUtf8(utf8()); }
    // The first characters of the text, for a message.
    QString head(int characters) const;
};
