#include "AppGlobals.h"
#include "BWFirstRunWelcomeWindow.h"
#include "BWTransparentSplash.h"
#include "BackgroundPools.h"
#include "ConnectionRelease.h"
#include "DBHandler.h"
#include "DisplayLoss.h"
#include "FileDialogs.h"
#include "FirstPaint.h"
#include "LargeTextEditor.h"
#include "Logging.h"
#include "MainWindow.h"
#include "SpoolFolder.h"
#include "SqliteMemory.h"
#include "TerminationRequest.h"
#include "WindowWriteQueue.h"

#include <QApplication>
#include <QPixmap>
#include <QSessionManager>
#include <QSettings>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

void tessalyRegisterResources();

namespace {

void showSplashMessage(BWTransparentSplash *splash, const char *text)
{
    splash->showMessage(QCoreApplication::translate("main", text), Qt::AlignLeft | Qt::AlignBottom,
                        Qt::white);
}

// The web attributes every view starts from. Three of the old set (tiled
// backing store, site quirks, frame flattening) have no counterpart here.
void setWebDefaults()
{
    QWebEngineSettings *web = QWebEngineProfile::defaultProfile()->settings();
    web->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    web->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    web->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    web->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    web->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
}

// The program up to the end of its application object.
int run(int argc, char *argv[])
{
    // Before anything opens a database.
    SqliteMemory::install();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setApplicationVersion(QStringLiteral("1.0.0"));
    app.setOrganizationName(QStringLiteral("brindleworks"));
    app.setOrganizationDomain(QStringLiteral("brindleworks.net"));
    app.setApplicationName(QStringLiteral("Tessaly"));
    // The platform ends the program by itself when its display goes away
    // (a logout without a session manager): a text window's save under way
    // and the window's queued changes are written before it does.
    DisplayLoss::install([] {
        LargeTextEditor::finishSavesNow();
        WindowWriteQueue::finishBeforeExit();
    });
    // A session manager asks for what is unsaved before the session ends.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [](QSessionManager &) {
        qCInfo(lcApp) << "the session ends: the window's queued changes are written";
        LargeTextEditor::finishSavesNow();
        WindowWriteQueue::waitUntilDone();
    });

    setAppDirPath(QCoreApplication::applicationDirPath());
    // No file dialog, ours or one of Qt's own windows, reads the files it
    // lists: closing them would drop SQLite's locks on the database.
    FileDialogs::prepareEveryDialog();

    app.addLibraryPath(appDirPath() + QStringLiteral("/plugins"));
    app.addLibraryPath(appDirPath() + QStringLiteral("/plugins/sqldrivers"));
    app.addLibraryPath(appDirPath() + QStringLiteral("/plugins/imageformats"));

    // From here on SIGTERM ends the program as a quit does.
    TerminationRequest termination;

    qCDebug(lcApp) << "Running app from: " << appDirPath();
    qCDebug(lcApp) << "Using default Font: " << QApplication::font().toString();
    qCDebug(lcApp) << "Using libraries at: " << QCoreApplication::libraryPaths();

    // This copy's folder is held from now on; what crashed copies left is
    // removed on the program's pool for it (gigabytes take a while). The
    // first use of the program's pools: their wait at the end comes after
    // every other.
    SpoolFolder::path();
    BackgroundPools::start(BackgroundPools::SpoolFiles, [] { SpoolFolder::sweepLeftovers(); });

    auto *splash = new BWTransparentSplash(nullptr);
    splash->setPixmap(QPixmap(QStringLiteral(":/Pictorium Desktop/build/BWTessalyStartup2.png")));
    splash->showCentered();

    showSplashMessage(splash, "Establishing Database Connections...");
    {
        DBHandler handler;
        if (handler.openConnection())
            qCDebug(lcApp) << "DB connection created.";
        else
            qCDebug(lcApp) << "db connection failed.";
    }

    showSplashMessage(splash, "Loading Ressources...");
    tessalyRegisterResources();

    int exitCode = 0;
    {
        QSettings settings;
        if (!settings.contains(QStringLiteral("UUID")))
            settings.setValue(QStringLiteral("UUID"), newUuidText());
        settings.sync();

        showSplashMessage(splash, "Setting up the main window...");
        MainWindow mainWindow(nullptr);
        // A termination signal ends the program once what the window shows
        // is stored.
        termination.setResponse([&mainWindow] { mainWindow.quitWhenWritten(); });

        showSplashMessage(splash, "Loading Modules...");

        const int counter = settings.value(QStringLiteral("tessalyOpenCounter"), 0).toInt();
        settings.setValue(QStringLiteral("tessalyOpenCounter"), counter + 1);
        qCDebug(lcApp) << "appOpenCounter: " << counter;

        // No web view exists before the window shows; starting the web
        // engine takes about a second, so it waits for the first picture.
        FirstPaint::exitIfAsked(&mainWindow);
        FirstPaint::then(&mainWindow, setWebDefaults);
        mainWindow.show();

        auto *welcome = new BWFirstRunWelcomeWindow(&mainWindow);
        mainWindow.connectWelcomeWindow(welcome);
        setFirstRunWelcomeWindow(welcome);

        if (!settings.contains(QStringLiteral("showFirstRunWelcomeDialog")))
            settings.setValue(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("1"));
        if (settings.value(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("1")).toInt() == 1)
            showFirstRunWelcomeDialog();

        delete splash;

        // Lets a smoke test run the real start-up and leave.
        if (qEnvironmentVariable("TESSALY_EXIT_AFTER_STARTUP") == QLatin1String("1"))
            QTimer::singleShot(0, &app, &QCoreApplication::quit);

        if (!termination.wasReceived())
            exitCode = app.exec();
        termination.setResponse(nullptr);
        // The window's queued changes are written before its connections
        // close: the window's own then closes last and takes the log along.
        WindowWriteQueue::waitUntilDone();
    }
    // SQLite's close of the window's connection (its page cache freed, the
    // log copied back and removed) runs on the program's pool for closes
    // while the application's windows and engines go; the application
    // waits for it.
    ConnectionRelease::remove(QStringLiteral("MASTER"));
    return exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    const int exitCode = run(argc, argv);
    // The application has waited for the syncs' threads by now: what they
    // spooled goes with the process.
    SpoolFolder::release();
    return exitCode;
}
