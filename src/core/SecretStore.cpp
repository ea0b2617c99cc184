/*
 * Stores secrets in the keyring when a session bus is configured, and otherwise in a JSON object
 * in a private file. read() and write() turn to that file when the keyring job fails, while
 * remove() goes through both places. The asynchronous keyring jobs are made to look synchronous by
 * runJob(), so each call may block for some seconds.
 */
#include "SecretStore.h"

#include "Logging.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Tessaly");

// A keyring can only answer over the session bus; without one, asking would
// just wait for a time-out.
bool keyringReachable()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// Runs a keychain job to its end, with a bounded wait.
bool runJob(QKeychain::Job *job)
{
    // The callers keep their jobs on the stack, so a job must not delete itself.
    job->setAutoDelete(false);
    bool done = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // After five seconds the loop ends with done still false, which counts as a failure.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(); quit() has no effect on a loop not yet running, so exec()
    // would then wait for the timer.
    if (!done)
        loop.exec();
    return done && job->error() == QKeychain::NoError;
}

QJsonObject readFile()
{
    QFile f(SecretStore::fallbackFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A missing or malformed file gives an empty object, the same as no secrets stored.
    return QJsonDocument::fromJson(f.readAll()).object();
}

bool writeFile(const QJsonObject &o)
{
    const QString path = SecretStore::fallbackFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The new content replaces the old file only at commit(), so a failed write leaves the earlier
    // secrets in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Restrict the temporary file before any secret is written to it.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    if (!f.commit())
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QString SecretStore::fallbackFilePath()
{
    QSettings s;
    return QFileInfo(s.fileName()).absolutePath() + QStringLiteral("/Tessaly.secrets");
}

QString SecretStore::read(const QString &key)
{
    if (keyringReachable()) {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(key);
        if (runJob(&job))
            return job.textData();
    }
    // Also reached when the keyring has no such entry, so a secret saved during an earlier
    // fallback is still found. An unknown key gives an empty string.
    return readFile().value(key).toString();
}

bool SecretStore::write(const QString &key, const QString &value)
{
    if (keyringReachable()) {
        QKeychain::WritePasswordJob job(kService);
        job.setKey(key);
        job.setTextData(value);
        if (runJob(&job)) {
            // Drop a copy an earlier fallback may hold.
            QJsonObject o = readFile();
            // A stale copy left here would come back from read() whenever the keyring fails.
            if (o.contains(key)) {
                o.remove(key);
                writeFile(o);
            }
            return true;
        }
        qCInfo(lcCore) << "keyring unavailable, keeping the secret in the private file";
    }
    // The file holds all secrets in one object, so it is read first to keep the other keys.
    QJsonObject o = readFile();
    o.insert(key, value);
    return writeFile(o);
}

bool SecretStore::remove(const QString &key)
{
    bool ok = true;
    if (keyringReachable()) {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(key);
        runJob(&job);
    }
    QJsonObject o = readFile();
    if (o.contains(key)) {
        o.remove(key);
        ok = writeFile(o);
    }
    return ok;
}

void SecretStore::migrateFromSettings(QSettings &settings, const QString &key)
{
    if (!settings.contains(key))
        return;
    const QString legacy = settings.value(key).toString();
    if (legacy.isEmpty())
        return;
    if (write(key, legacy)) {
        // Emptied only after write() succeeded, so a failure keeps the secret for another try; the
        // empty value makes later calls return early.
        settings.setValue(key, QString());
        settings.sync();
        qCInfo(lcCore) << "moved a stored secret out of the settings file:" << key;
    }
}
