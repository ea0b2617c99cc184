/*
 * Sorts each entry into drive, folder or file and gives the icon and the type text for that kind.
 */
#include "NameOnlyFileIconProvider.h"

#include <QCoreApplication>
#include <QFileInfo>

// Only lstat()/stat() answers are used: they open nothing.

QIcon NameOnlyFileIconProvider::icon(const QFileInfo &info) const
{
    // Tested before isDir(), because a root is a folder too and would get the folder icon.
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    return icon(File);
}

QString NameOnlyFileIconProvider::type(const QFileInfo &info) const
{
    if (info.isRoot())
        return QCoreApplication::translate("NameOnlyFileIconProvider", "Drive");
    if (info.isDir())
        return QCoreApplication::translate("NameOnlyFileIconProvider", "Folder");
    // The part after the last dot: "a.tar.gz" gives "gz File".
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return QCoreApplication::translate("NameOnlyFileIconProvider", "File");
    return QCoreApplication::translate("NameOnlyFileIconProvider", "%1 File").arg(suffix);
}
