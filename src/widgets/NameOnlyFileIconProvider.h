#pragma once

#include <QFileIconProvider>

// Icons and type names for a file dialog from a file's name and kind alone.
// Qt's own provider asks the MIME database, which opens a file whose name
// says too little and reads its first bytes. On Linux the close() that
// follows drops every lock the process holds on that file: a dialog that
// merely shows the database's folder took SQLite's locks on the database
// and its "-shm", and an outside reader then deleted the "-wal" the program
// still wrote into.
class NameOnlyFileIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};
