#pragma once

#include "SyncRawValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Walks a received document's markup ahead of the XML parser and leaves
// out of what the parser gets every attribute value of at least a given
// size whose bytes are a well-formed value of UTF-8 text (its quotes stay,
// with nothing between them), so that the parser never holds it as
// UTF-16. The values left out are kept by their element (the number of
// start tags before it) and attribute name. Whatever the scanner does not
// fully understand (another encoding, a document type with declarations,
// markup it cannot follow, a value with characters or references it does
// not take) it hands over as it stands from there on: the parser then
// judges it as it would the whole document.
class SyncMarkupScanner
{
public:
    struct Value
    {
        qint64 element;   // start tags before its own
        QString attribute; // the name as spelt
        SyncRawValue raw;
    };

    SyncMarkupScanner(QByteArrayView document, qsizetype largeValueBytes);

    // The document's bytes from the last position on, at least up to
    // until (or its end), with large values left out.
    QByteArray next(qsizetype until);
    qsizetype position() const { return m_pos; }
    // The values left out of that element; those of earlier elements that
    // were never asked for are dropped.
    QList<Value> takeValues(qint64 element);

    // Whether the bytes are a value the scanner leaves out; its length in
    // UTF-16 units and whether it is plain.
    static bool isWellFormedValue(QByteArrayView value, qsizetype *length, bool *plain);

private:
    enum class State { Text, Until, Raw };

    bool startMarkup(QByteArray &out);
    bool scanStartTag(QByteArray &out);
    void goRaw() { m_state = State::Raw; }
    bool checkDeclaration();

    QByteArrayView m_doc;
    qsizetype m_large;
    qsizetype m_pos = 0;
    State m_state = State::Text;
    qsizetype m_until = 0; // State::Until: the end of the construct being handed over
    qint64 m_elements = 0;
    QList<Value> m_values;
};
