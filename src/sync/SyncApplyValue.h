#pragma once

#include <QByteArray>
#include <QVariant>

// A value a received record writes: an ordinary one, bound as it is, or a
// large text or content kept as the bytes the column stores (UTF-8 for a
// text), bound straight from them, so that it is never held as UTF-16 nor
// copied for the driver. The bytes may lie in the document being read.
struct SyncApplyValue
{
    enum Kind { Ordinary, LargeText, LargeContent };

    Kind kind = Ordinary;
    QVariant value;   // Ordinary
    QByteArray bytes; // LargeText, LargeContent

    static SyncApplyValue ordinary(const QVariant &value) { return { Ordinary, value, QByteArray() }; }
    static SyncApplyValue largeText(const QByteArray &utf8) { return { LargeText, QVariant(), utf8 }; }
    static SyncApplyValue largeContent(const QByteArray &bytes) { return { LargeContent, QVariant(), bytes }; }
    bool isLarge() const { return kind != Ordinary; }
};
