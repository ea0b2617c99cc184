/*
 * Gives a test process its own folders, environment variables and settings, and offers helpers for
 * pictures, source paths, time-outs and network checks. The order matters:
 * prepareBeforeApplication must run before QApplication is constructed, because Qt picks its
 * platform plugin there, and prepareApplication follows once the object exists. The remaining
 * helpers keep no state and can be called in any order.
 */
#include "TestEnvironment.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QNetworkInterface>
#include <QSettings>
#include <QWidget>

#include <cstdlib>
#include <unistd.h>

namespace {

void setEnv(const char *name, const QString &value)
{
    qputenv(name, QFile::encodeName(value));
}

// Whatever root held before is deleted first, so the caller has to be sure that the folder belongs
// to the tests.
void makeFolders(const QString &root)
{
    QDir(root).removeRecursively();
    const char *const sub[] = { "home", "config", "data", "cache", "runtime", "tmp" };
    for (const char *s : sub)
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(s));
    // The XDG rules want the runtime folder open to its owner only, that is mode 0700.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setEnv("HOME", root + QStringLiteral("/home"));
    setEnv("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
    setEnv("XDG_DATA_HOME", root + QStringLiteral("/data"));
    setEnv("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
    setEnv("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    setEnv("TMPDIR", root + QStringLiteral("/tmp"));
}

} // namespace

void TestEnvironment::prepareBeforeApplication()
{
    const QString root = qEnvironmentVariable("TESSALY_TEST_ENV_ROOT");
    // Only ever wipe a folder that the build made for tests.
    if (!root.isEmpty() && root.contains(QLatin1String("/test-env/"))) {
        makeFolders(root);
    } else {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and tmpl
        // holds the real folder name afterwards.
        QByteArray tmpl = QDir::tempPath().toLocal8Bit() + "/tessaly-test-XXXXXX";
        if (mkdtemp(tmpl.data()))
            makeFolders(QFile::decodeName(tmpl));
    }
    // A platform chosen by the caller wins, so a test can still be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "");
}

void TestEnvironment::prepareApplication(QApplication &app)
{
    app.setApplicationVersion(QStringLiteral("1.0.0"));
    app.setOrganizationName(QStringLiteral("brindleworks"));
    app.setOrganizationDomain(QStringLiteral("brindleworks.net"));
    app.setApplicationName(QStringLiteral("Tessaly"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A default QSettings finds its storage through the organization and application names, so it
    // must come after they are set.
    QSettings().clear();
}

QString TestEnvironment::artifactPath(const QString &name)
{
    const QString dir = QStringLiteral(TESSALY_TEST_ARTIFACTS_DIR);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

bool TestEnvironment::saveArtifact(const QImage &image, const QString &name)
{
    QString file = name;
    // The check is case-sensitive: "a.PNG" is saved as "a.PNG.png".
    if (!file.endsWith(QLatin1String(".png")))
        file += QStringLiteral(".png");
    return image.save(artifactPath(file));
}

QImage TestEnvironment::grab(QWidget *widget, const QString &artifactName)
{
    const QImage image = widget->grab().toImage();
    if (!artifactName.isEmpty())
        saveArtifact(image, artifactName);
    return image;
}

QString TestEnvironment::sourcePath(const QString &relative)
{
    return QStringLiteral(TESSALY_SOURCE_DIR) + QLatin1Char('/') + relative;
}

int TestEnvironment::scaledMs(int ms)
{
    // An unset or unreadable variable counts as 0 and leaves the time alone; a scale of 3 turns
    // 5000 into 15000.
    const int scale = qEnvironmentVariableIntValue("TESSALY_TEST_TIME_SCALE");
    return scale > 1 ? ms * scale : ms;
}

bool TestEnvironment::inDnsSdNamespace()
{
    return qgetenv("TESSALY_IN_DNSSD_NAMESPACE") == "1";
}

QString TestEnvironment::realNetworkUp()
{
    const QStringList own = QString::fromLocal8Bit(qgetenv("TESSALY_DNSSD_PRIVATE_INTERFACES"))
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        // Loopback, interfaces that are down and the listed private ones do not count; the first
        // other interface decides the answer.
        const bool quiet = i.flags().testFlag(QNetworkInterface::IsLoopBack)
            || !i.flags().testFlag(QNetworkInterface::IsUp) || own.contains(i.name());
        if (!quiet)
            return QStringLiteral("not in a private namespace: %1 is up").arg(i.name());
    }
    return QString();
}
