#pragma once

#include <QByteArray>
#include <QString>

// Where a received document lies: in memory, or in a private file that
// holds it (a large reply spooled as it arrived). A file is read in pieces;
// whoever made it removes it.
struct SyncDocumentSource
{
    QByteArray bytes;
    QString filePath; // used when not empty

    static SyncDocumentSource fromBytes(const QByteArray &document) { return { document, QString() }; }
    static SyncDocumentSource fromFile(const QString &path) { return { QByteArray(), path }; }
    bool isFile() const { return !filePath.isEmpty(); }
};
