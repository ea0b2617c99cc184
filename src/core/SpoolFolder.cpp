#include "SpoolFolder.h"

#include "BackgroundPools.h"
#include "Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>

#include <unistd.h>

namespace {

const QLatin1String kFolderPrefix("tessaly-spool-");
const QLatin1String kLockName("lock");
// A folder without its lock may be one that another copy is making now.
constexpr qint64 kUnlockedFolderAgeSecs = 60;
// Spooled files an older version left straight in the temporary folder.
constexpr qint64 kOldFileAgeSecs = 60 * 60;

struct Folder
{
    QMutex mutex;
    QString path;
    std::unique_ptr<QLockFile> lock;
    bool tried = false;

    // A process that did not release its folder (a test, a tool) lets go
    // of it at its end; a temporary folder of its own may be gone already,
    // and with it the lock file, which then needs no unlocking.
    ~Folder()
    {
        if (!lock)
            return;
        if (!QFileInfo::exists(lock->fileName())) {
            (void)lock.release();
            return;
        }
        lock.reset();
        QDir(path).removeRecursively();
    }
};

Folder &folder()
{
    static Folder f;
    return f;
}

// Removal goes through here, so that it never runs on the thread that lets
// go of the file.
class SpooledFile : public QTemporaryFile
{
public:
    SpooledFile(const QString &fileTemplate, QObject *parent)
        : QTemporaryFile(fileTemplate, parent)
    {
    }

    ~SpooledFile() override
    {
        if (!autoRemove())
            return;
        const QString name = fileName();
        setAutoRemove(false);
        // The last close of a large file just written can flush it to the
        // disk (ext4 does after a truncation): a copy of the handle keeps
        // that last close for the pool.
        const int held = isOpen() ? ::dup(handle()) : -1;
        close();
        if (name.isEmpty()) {
            if (held >= 0)
                ::close(held);
            return;
        }
        BackgroundPools::start(BackgroundPools::SpoolFiles, [name, held] {
            QFile::remove(name);
            if (held >= 0)
                ::close(held);
        });
    }
};

bool isOwnedPlainEntry(const QFileInfo &entry)
{
    return !entry.isSymLink() && entry.ownerId() == ::getuid();
}

bool isOldSpoolFileName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^TL_(sync_|sync_undo_)[A-Za-z0-9]{6}$|^TL_cloud_[A-Za-z0-9]{6}\\.xml$"));
    return pattern.match(name).hasMatch();
}

} // namespace

QString SpoolFolder::path()
{
    Folder &f = folder();
    QMutexLocker locker(&f.mutex);
    if (f.tried)
        return f.path;
    f.tried = true;
    // Made exclusively with a random name, 0700.
    QTemporaryDir made(QDir::tempPath() + QLatin1Char('/') + kFolderPrefix + QStringLiteral("XXXXXX"));
    if (!made.isValid()) {
        qCWarning(lcCore) << "the folder for spooled files cannot be made:" << made.errorString();
        return QString();
    }
    made.setAutoRemove(false);
    auto lock = std::make_unique<QLockFile>(made.filePath(kLockName));
    if (!lock->tryLock(0)) {
        qCWarning(lcCore) << "the folder for spooled files cannot be locked:" << int(lock->error());
        QDir(made.path()).removeRecursively();
        return QString();
    }
    f.lock = std::move(lock);
    f.path = made.path();
    return f.path;
}

QTemporaryFile *SpoolFolder::newFile(const QString &pattern, QObject *parent)
{
    // Without a folder of its own the file still goes where it always
    // went; an hour after a crash a later start removes it there.
    QString folderPath = path();
    if (folderPath.isEmpty())
        folderPath = QDir::tempPath();
    return new SpooledFile(folderPath + QLatin1Char('/') + pattern, parent);
}

void SpoolFolder::discard(QTemporaryFile *file)
{
    if (!file)
        return;
    // Without a thread of its own it may go from the pool's.
    file->setParent(nullptr);
    file->moveToThread(nullptr);
    BackgroundPools::start(BackgroundPools::SpoolFiles, [file] { delete file; });
}

int SpoolFolder::sweepLeftovers()
{
    const QDir temp(QDir::tempPath());
    QString own;
    {
        Folder &f = folder();
        QMutexLocker locker(&f.mutex);
        own = f.path;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int removed = 0;
    const QFileInfoList folders =
        temp.entryInfoList({ kFolderPrefix + QLatin1Char('*') }, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : folders) {
        const QString path = entry.absoluteFilePath();
        if (!isOwnedPlainEntry(entry) || path == own)
            continue;
        const QString lockPath = path + QLatin1Char('/') + kLockName;
        if (!QFileInfo::exists(lockPath) && entry.lastModified().secsTo(now) < kUnlockedFolderAgeSecs)
            continue;
        // A copy that still runs holds its lock: it is never taken from it.
        QLockFile lock(lockPath);
        if (!lock.tryLock(0))
            continue;
        // Everything but the lock goes while it is held; then the lock and
        // the folder.
        QDir dir(path);
        const QFileInfoList inside =
            dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo &item : inside) {
            if (item.fileName() == kLockName)
                continue;
            if (item.isDir() && !item.isSymLink())
                QDir(item.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(item.absoluteFilePath());
        }
        lock.unlock();
        if (dir.removeRecursively())
            ++removed;
        else
            qCWarning(lcCore) << "a folder of spooled files left by a crash could not be removed";
    }
    const QFileInfoList files = temp.entryInfoList({ QStringLiteral("TL_*") }, QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : files) {
        if (isOwnedPlainEntry(entry) && isOldSpoolFileName(entry.fileName())
            && entry.lastModified().secsTo(now) >= kOldFileAgeSecs && QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    if (removed > 0)
        qCInfo(lcCore) << "removed" << removed << "spooled leftovers of earlier runs";
    return removed;
}

void SpoolFolder::release()
{
    Folder &f = folder();
    QMutexLocker locker(&f.mutex);
    if (f.path.isEmpty())
        return;
    f.lock.reset();
    QDir(f.path).removeRecursively();
    f.path.clear();
}
