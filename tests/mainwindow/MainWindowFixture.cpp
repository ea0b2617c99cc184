#include "MainWindowFixture.h"

#include "ProjectModel.h"
#include "TLProjectDockWidget.h"
#include "TestDatabase.h"

#include <QHostAddress>
#include <QSettings>
#include <QTest>
#include <QWidget>

namespace MainWindowFixture {

bool openDatabase(int backend, bool laterRun)
{
    if (!TestDatabase::openFresh(backend))
        return false;
    QSettings settings;
    if (laterRun)
        settings.setValue(QStringLiteral("firstRunDialogDisabled"), 1);
    // No update check goes out from a test.
    settings.setValue(QStringLiteral("updateCheckFrequency"), 0);
    settings.sync();
    return true;
}

void addBackendData()
{
    const QByteArray only = qgetenv("TESSALY_TEST_BACKEND");
    QTest::addColumn<int>("backend");
    for (int backend : { int(TestDatabase::SQLite), int(TestDatabase::PostgreSQL) }) {
        const QString name = TestDatabase::backendName(backend);
        if (only.isEmpty() || name == QLatin1String(only))
            QTest::newRow(qPrintable(name)) << backend;
    }
}

std::unique_ptr<MainWindow> build()
{
    // The partner server of a test listens on loopback only.
    MainWindow::setPartnerServerAddress(QHostAddress(QHostAddress::LocalHost));
    return std::make_unique<MainWindow>(nullptr);
}

bool show(QWidget *window)
{
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

QModelIndex fixedRow(MainWindow &window, int section, int row)
{
    ProjectModel *model = window.projectSidePanel()->projectModel();
    return model->index(row, 0, model->index(section, 0));
}

}
