/*
 * Counts the POSIX locks a process holds by matching lines of /proc/locks against a file's device
 * and inode. held() and describe() rest on heldOn() and read the lock table once for each of the
 * two files, while describesHeld() judges the text of describe(), so a check and its message can
 * share one reading. Apart from the locks, it runs sqlite3 as a child process and makes a file
 * dialog load its cells, with waitFor() turning the event loop until the folder is listed.
 */
#include "DatabaseLocks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <functional>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

qint64 pidOr(qint64 pid)
{
    return pid < 0 ? QCoreApplication::applicationPid() : pid;
}

// Lets the event loop run until done() holds or the time is up.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // QFileSystemModel gathers its rows on another thread and takes them in through events;
        // sleeping alone would never see them arrive.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace

int DatabaseLocks::heldOn(const QString &path, qint64 pid)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return -1;
    // "1: POSIX  ADVISORY  READ 1234 fd:01:5678 128 128"; a waiter has
    // "->" after the number. SQLite's locks are POSIX ones; the device
    // counts too: a file elsewhere may have the same inode number.
    const QByteArray owner = QByteArray::number(pidOr(pid));
    // Built as the kernel prints it: device numbers in hex with at least two digits, the inode in
    // decimal. Major 253, minor 1 and inode 5678 give "fd:01:5678".
    const QByteArray file = QByteArray::number(major(info.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(minor(info.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(qulonglong(info.st_ino));
    int count = 0;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        QList<QByteArray> fields = line.simplified().split(' ');
        fields.removeAll("->");
        // In the sample line field 1 is "POSIX", field 4 the pid 1234 and field 5 the file. The
        // size check also skips the empty piece after the last newline.
        if (fields.size() >= 6 && fields.at(1) == "POSIX" && fields.at(4) == owner && fields.at(5) == file)
            ++count;
    }
    return count;
}

bool DatabaseLocks::held(const QString &databasePath, qint64 pid)
{
    // A missing file gives -1, which fails the test just as 0 does.
    return heldOn(databasePath, pid) > 0 && heldOn(databasePath + QStringLiteral("-shm"), pid) > 0;
}

QString DatabaseLocks::describe(const QString &databasePath, qint64 pid)
{
    return QStringLiteral("database %1, -shm %2")
        .arg(heldOn(databasePath, pid))
        .arg(heldOn(databasePath + QStringLiteral("-shm"), pid));
}

bool DatabaseLocks::describesHeld(const QString &described)
{
    // Tied to the wording in describe(); change both together. "database 2, -shm 1" passes, while
    // a count of 0 or -1 fails on its first character.
    static const QRegularExpression held(QStringLiteral("^database [1-9][0-9]*, -shm [1-9][0-9]*$"));
    return held.match(described).hasMatch();
}

QString DatabaseLocks::readFromOutside(const QString &databasePath, const QString &statement, bool *ok)
{
    if (ok)
        *ok = false;
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty())
        return QString();
    QProcess reader;
    reader.start(sqlite3, { databasePath, statement });
    // A command that could not start also ends here, since waitForFinished() then returns false.
    if (!reader.waitForFinished(10000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return QString();
    if (ok)
        *ok = true;
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

bool DatabaseLocks::showFolder(QFileDialog *dialog, const QString &folder)
{
    if (!dialog)
        return false;
    auto *files = dialog->findChild<QFileSystemModel *>();
    if (!files)
        return false;
    const QStringList names = QDir(folder).entryList(QDir::Files);
    // Every file, as when "*" is typed for a name.
    dialog->setNameFilter(QStringLiteral("*"));
    dialog->setDirectory(folder);
    const auto listed = [&] {
        // Looked up anew on each pass, because a plain QModelIndex may go stale when events change
        // the model.
        const QModelIndex root = files->index(folder);
        return root.isValid() && files->rowCount(root) >= names.size();
    };
    if (!waitFor(listed))
        return false;
    // Icons are asked for as rows are painted, types in the detail view;
    // every cell is asked for besides, painted or not.
    for (QFileDialog::ViewMode mode : { QFileDialog::List, QFileDialog::Detail }) {
        dialog->setViewMode(mode);
        // Rendering into a pixmap paints at once, without waiting for a paint event.
        dialog->grab();
        const QModelIndex root = files->index(folder);
        for (int row = 0; row < files->rowCount(root); ++row) {
            for (int column = 0; column < files->columnCount(root); ++column) {
                const QModelIndex cell = files->index(row, column, root);
                files->data(cell, Qt::DecorationRole);
                files->data(cell, Qt::DisplayRole);
            }
        }
    }
    dialog->setViewMode(QFileDialog::List);
    return true;
}
