/*
 * Lists the files that the SQLite connection "MASTER" occupies and tells whether a path leads to
 * one of them. kindOf asks inUse afresh on each call, so it follows a switch of database, and
 * compares the entries through sameFile.
 */
#include "DatabaseFiles.h"

#include "SqliteConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// A name in a folder with every link of the folder resolved; the file
// itself need not exist.
QString resolvedName(const QString &path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a folder that does not exist; the plain absolute path then
    // stands in.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

bool sameFile(const QString &a, const QString &b)
{
#ifdef Q_OS_UNIX
    struct stat first {};
    struct stat second {};
    // stat follows links, so a link to the database under another name is recognised too. If
    // either file is missing, the names decide below.
    if (::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
#endif
    return resolvedName(a) == resolvedName(b);
}

} // namespace

QStringList DatabaseFiles::inUse()
{
    // The false keeps this look-up from opening a closed connection.
    const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("MASTER"), false);
    if (!db.isValid() || db.driverName() != QLatin1String("QSQLITE"))
        return {};
    QString file;
    if (sqlite3 *handle = SqliteConnection::handleOf(db)) {
        // SQLite's own name of the file it locks; empty for a database in
        // memory.
        const char *name = sqlite3_db_filename(handle, "main");
        file = name ? QFile::decodeName(name) : QString();
    } else {
        file = db.databaseName();
        if (file == QLatin1String(":memory:") || file.startsWith(QLatin1String("file:")))
            file.clear();
    }
    if (file.isEmpty())
        return {};
    return { file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm"), file + QStringLiteral("-journal") };
}

DatabaseFiles::Kind DatabaseFiles::kindOf(const QString &path)
{
    if (path.isEmpty())
        return NotInUse;
    const QStringList files = inUse();
    for (int i = 0; i < files.size(); ++i) {
        // inUse puts the database file first, so index 0 is the database and a later one a
        // companion.
        if (sameFile(path, files.at(i)))
            return i == 0 ? Database : Companion;
    }
    return NotInUse;
}
