#include "MainWindow.h"

#include "Logging.h"

// Web pages, mails, the tutorial, first-run hints, printing and import.
// Until they are built each slot only tells that it ran.

void MainWindow::showOnlineSupportSystem()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::showOnlineManual()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::openEmailToRecommendUs()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::openEmailToContactUs()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::showKeyboardShortcuts()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::showTutorial()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::createTutorial(QWidget *parent)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    Q_UNUSED(parent)
}

void MainWindow::createTutorial()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::showWelcomeDialog()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::disableFirstRun()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::reenableFirstRun()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::print()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::printPageSetup()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::import()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}
