/*
 * Makes a private temporary folder, points HOME, the XDG folders and TMPDIR into it, and deletes
 * it at the end. The variables change for the whole process and are not set back. An empty m_root
 * means that no folder was made and nothing was redirected.
 */
#include "BenchEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

BenchEnvironment::BenchEnvironment()
{
    QByteArray folder = QDir::tempPath().toLocal8Bit() + "/tessaly-bench-XXXXXX";
    // Replaces the X's in the buffer itself, so folder then holds the real name.
    if (!mkdtemp(folder.data()))
        return;
    m_root = QFile::decodeName(folder);
    const char *const sub[][2] = { { "HOME", "home" },           { "XDG_CONFIG_HOME", "config" },
                                   { "XDG_DATA_HOME", "data" },  { "XDG_CACHE_HOME", "cache" },
                                   { "TMPDIR", "tmp" } };
    for (const auto &s : sub) {
        const QString path = m_root + QLatin1Char('/') + QLatin1String(s[1]);
        QDir().mkpath(path);
        qputenv(s[0], QFile::encodeName(path));
    }
    // A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

BenchEnvironment::~BenchEnvironment()
{
    // Only the folder made above, never anything else.
    if (!m_root.isEmpty() && m_root.contains(QLatin1String("/tessaly-bench-")))
        QDir(m_root).removeRecursively();
}

void BenchEnvironment::prepareApplication(QCoreApplication &app)
{
    app.setOrganizationName(QStringLiteral("brindleworks"));
    app.setOrganizationDomain(QStringLiteral("brindleworks.net"));
    app.setApplicationName(QStringLiteral("Tessaly"));
    app.setApplicationVersion(QStringLiteral("1.0.0"));
}
