/*
 * Parks worker threads in SQLite's authorizer callback, which runs while a statement is prepared,
 * until a test lets them go. The constructor puts a file name in the one process-wide Hold and
 * registers connectionOpened(), which installs authorize() on matching connections; release()
 * clears the name and wakes the waiters. As the Hold is shared, a second HeldCounts replaces the
 * file of the first.
 */
#include "HeldCounts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <sqlite3.h>

namespace {

struct Hold
{
    QMutex lock;
    QWaitCondition released;
    QByteArray file; // empty: nothing held
    bool indexes = false;
    int waiting = 0;
    bool extensionAdded = false;
};

Hold &hold()
{
    static Hold h;
    return h;
}

QByteArray canonical(const char *path)
{
    return QFileInfo(QString::fromUtf8(path)).canonicalFilePath().toUtf8();
}

int authorize(void *, int action, const char *, const char *function, const char *, const char *)
{
    const bool counting = action == SQLITE_FUNCTION && function
        && (qstricmp(function, "count") == 0 || qstricmp(function, "sum") == 0);
    if (!counting && action != SQLITE_CREATE_INDEX)
        return SQLITE_OK;
    Hold &h = hold();
    QMutexLocker locker(&h.lock);
    // The authorizer stays on its connection after release(), so an empty name has to let
    // statements pass.
    if (h.file.isEmpty() || (!counting && !h.indexes))
        return SQLITE_OK;
    ++h.waiting;
    const QDeadlineTimer deadline(20000);
    // wait() gives up the mutex, so release() can get in; the loop takes care of wake-ups without
    // a release.
    while (!h.file.isEmpty() && !deadline.hasExpired())
        h.released.wait(&h.lock, deadline);
    --h.waiting;
    return SQLITE_OK;
}

// Every new connection of the process comes here once opened.
int connectionOpened(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return SQLITE_OK;
    const char *path = sqlite3_db_filename(db, "main");
    if (!path || !*path)
        return SQLITE_OK;
    Hold &h = hold();
    QMutexLocker locker(&h.lock);
    if (!h.file.isEmpty() && canonical(path) == h.file)
        sqlite3_set_authorizer(db, authorize, nullptr);
    return SQLITE_OK;
}

} // namespace

HeldCounts::HeldCounts(const QString &file, Also also)
{
    Hold &h = hold();
    QMutexLocker locker(&h.lock);
    // The file must exist already: canonicalFilePath() is empty for a missing one, which would
    // hold nothing.
    h.file = QFileInfo(file).canonicalFilePath().toUtf8();
    h.indexes = also == AlsoIndexes;
    if (!h.extensionAdded) {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(connectionOpened));
        h.extensionAdded = true;
    }
}

HeldCounts::~HeldCounts()
{
    release();
}

void HeldCounts::release()
{
    Hold &h = hold();
    QMutexLocker locker(&h.lock);
    h.file.clear();
    h.released.wakeAll();
}

int HeldCounts::waiting() const
{
    Hold &h = hold();
    QMutexLocker locker(&h.lock);
    return h.waiting;
}
