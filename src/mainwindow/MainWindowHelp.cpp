/*
 * Runs the commands for web and help pages, mails, the tutorial, first-run hints, printing and
 * import. Pages and mails that cannot be opened end in a notice to the user instead of silence.
 * The help viewer and the page setup printer are made on first use and then kept. The print and
 * import managers and the hint overlay are used without a null test, so they must exist before
 * these commands run.
 */
#include "MainWindow.h"

#include "ActionModel.h"
#include "AppGlobals.h"
#include "BWClickHereOverlay.h"
#include "BWHelpViewer.h"
#include "BWImportManager.h"
#include "BWPrintManager.h"
#include "BWSendMessage.h"
#include "BWTutorialManager.h"
#include "Logging.h"
#include "MakerSite.h"
#include "TLActionDockWidget.h"
#include "UnopenedUrlNotice.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <QSettings>
#include <QUrl>

// Web pages, mails, the tutorial, first-run hints, printing and import.

namespace {

// reenableFirstRun tests only whether this key is there, not its value, so the key has to be
// removed, not set to another value, to bring the hints back.
const QString kFirstRunDisabled = QStringLiteral("firstRunDialogDisabled");

// Without a mail program the command would do nothing visible.
void sendOrTell(QWidget *window, const BWSendMessage &message)
{
    if (!message.send())
        UnopenedUrlNotice::tell(window, message.mailtoUrl());
}

} // namespace

void MainWindow::showOnlineSupportSystem()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    UnopenedUrlNotice::openOrTell(this, MakerSite::page(QStringLiteral("/support/")));
}

void MainWindow::showOnlineManual()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    UnopenedUrlNotice::openOrTell(this, MakerSite::page(QStringLiteral("/support.html")));
}

// No recipient is set; the user picks one in the mail program. The body ends in "Get it from ", so
// the address has to come last.
void MainWindow::openEmailToRecommendUs()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    BWSendMessage message;
    message.setSubject(QStringLiteral("Your Invitation to Tessaly!"));
    message.setBody(QStringLiteral("\nCheck out this new tool I found - it is easy to use and really helps you "
                                   "Tessaly your stuff! \nAnd it's available for iPhone, iPad, Windows and Mac!"
                                   "\n\n\nGet it from ")
                    + MakerSite::address());
    sendOrTell(this, message);
}

void MainWindow::openEmailToContactUs()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    BWSendMessage message;
    message.setSubject(QStringLiteral("Tessaly for Windows Support Request"));
    message.addRecipient(MakerSite::supportMailAddress());
    message.setBody(QStringLiteral("Hi Tessaly Support Team,\n\nI have some questions/comments about Tessaly:\n\n"));
    sendOrTell(this, message);
}

// Later calls get the same viewer, so a new page replaces the one shown before.
BWHelpViewer *MainWindow::helpPages()
{
    if (!helpViewer)
        helpViewer = new BWHelpViewer(nullptr);
    return helpViewer;
}

void MainWindow::showKeyboardShortcuts()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    helpPages()->showHelp(QStringLiteral("shortcutswin.html"));
}

void MainWindow::showTutorial()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    // A page that does not open is named to the user by its address; without a tutorial manager
    // the command does nothing.
    if (tutorialManager && !tutorialManager->openTutorialPage())
        UnopenedUrlNotice::tell(this, BWTutorialManager::tutorialPageUrl());
}

void MainWindow::createTutorial(QWidget *parent)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    if (tutorialManager)
        tutorialManager->createTutorial(parent ? parent : this);
}

void MainWindow::createTutorial()
{
    // The null parent makes the other overload fall back to this window.
    createTutorial(nullptr);
}

void MainWindow::showWelcomeDialog()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    showFirstRunWelcomeDialog();
}

// Also called once dropped links have become items. The flag, the saved key and the overlay change
// together, and the flag goes first because the overlay takes its visibility from it.
void MainWindow::disableFirstRun()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    firstRun = false;
    QSettings().setValue(kFirstRunDisabled, QStringLiteral("1"));
    clickHereOverlay->setVisible(firstRun);
    clickHereOverlay->repaint();
}

void MainWindow::reenableFirstRun()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    QSettings settings;
    // Without the key the hints were not switched off, so the flag and the overlay stay as they
    // are.
    if (!settings.contains(kFirstRunDisabled))
        return;
    firstRun = true;
    settings.remove(kFirstRunDisabled);
    clickHereOverlay->setVisible(firstRun);
    clickHereOverlay->repaint();
}

void MainWindow::print()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    // Handed over at each call, so that the preview works on the model the panel holds now and not
    // on one from an earlier print.
    printManager->setModel(itemPanel->itemModel());
    printManager->showPrintPreview();
}

void MainWindow::printPageSetup()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    // Kept between calls, so the dialog opens with the layout accepted last. After a cancel the
    // print manager keeps the layout it had.
    if (!pageSetupPrinter)
        pageSetupPrinter = std::make_shared<QPrinter>();
    QPageSetupDialog dialog(pageSetupPrinter.get(), this);
    // The choice holds for the preview, printing and PDF output for as long
    // as the program runs.
    if (dialog.exec() == QDialog::Accepted)
        printManager->setPageLayout(pageSetupPrinter->pageLayout());
}

void MainWindow::import()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    importManager->startImport();
}
