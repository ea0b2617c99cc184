/*
 * Puts a real main window on a fresh test database and gives tests small helpers to read and drive
 * it. openDatabase() has to come before build(), because the window takes the settings and the
 * "MASTER" connection as it finds them. SharedWindow::prepare() runs the whole chain, with the
 * caller's fill step between the two, and keeps the finished window for later cases of the same
 * backend.
 */
#include "MainWindowFixture.h"

#include "ActionModel.h"
#include "DialogDriver.h"
#include "ItemColumn.h"
#include "PreferencesDialog.h"
#include "ProjectModel.h"
#include "TLActionDockWidget.h"
#include "TLProjectDockWidget.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QHostAddress>
#include <QPushButton>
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
        // With the variable unset or empty both backends get a row; a value that matches neither
        // name adds none.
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

QStringList shownUids(MainWindow &window)
{
    QStringList uids;
    // Without an item model the list comes back empty, the same as for a list with no rows.
    if (ActionModel *model = window.actionPanel()->itemModel()) {
        for (int row = 0; row < model->rowCount(); ++row)
            uids << model->index(row, ItemColumn::Uid).data().toString();
    }
    return uids;
}

bool SharedWindow::prepare(int backend, const std::function<bool()> &fill, bool activate, QString *error)
{
    // reset() drops the window but leaves m_backend as it was, so the number alone does not prove
    // there is a window to share.
    if (backend == m_backend && m_window)
        return true;
    // The old window goes before its database is replaced. The -1 makes a failed attempt start
    // over next time, even where a window was already built.
    m_window.reset();
    m_backend = -1;
    if (!openDatabase(backend)) {
        *error = TestDatabase::lastError();
        return false;
    }
    if (!fill()) {
        *error = QStringLiteral("the rows of the test were not written");
        return false;
    }
    m_window = build();
    if (!show(m_window.get())) {
        *error = QStringLiteral("the window was not shown");
        return false;
    }
    if (activate) {
        QApplication::setActiveWindow(m_window.get());
        if (!QTest::qWaitForWindowActive(m_window.get())) {
            *error = QStringLiteral("the window did not become active");
            return false;
        }
    }
    m_backend = backend;
    return true;
}

bool selectDatabaseFile(MainWindow &window, const QString &file)
{
    window.preferences(PreferencesDialog::StoragePageIndex);
    // The answer is set up before the click that brings the file dialog.
    auto answered = DialogDriver::answerNextFileDialog(file);
    QPushButton *select = nullptr;
    for (QPushButton *button : window.preferencesWindow()->findChildren<QPushButton *>())
        if (button->text() == QLatin1String("Select..."))
            select = button;
    if (!select)
        return false;
    select->click();
    window.preferencesWindow()->close();
    return *answered;
}

}
