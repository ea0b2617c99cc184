#include "MainWindow.h"

#include "BWAuthenticateDialog.h"
#include "BWCloudSyncController.h"
#include "BWDBHelper.h"
#include "BWDropTargetWindow.h"
#include "BWMessageBox.h"
#include "CloudPage.h"
#include "DBHandler.h"
#include "DatabaseReset.h"
#include "DatabaseStandstill.h"
#include "LargeTextEditor.h"
#include "Logging.h"
#include "PreferencesDialog.h"
#include "ProjectColumn.h"
#include "ProjectModel.h"
#include "QueuedWritesStatus.h"
#include "SqliteCheckpoint.h"
#include "SqliteConnection.h"
#include "SyncActivity.h"
#include "SyncServer.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLAttachmentsPreview.h"
#include "TLBonjourBrowser.h"
#include "TLBonjourRegistrar.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "WindowWriteQueue.h"

#include <QApplication>
#include <QDrag>
#include <QHostAddress>
#include <QHostInfo>
#include <QLabel>
#include <QMimeData>
#include <QSqlDatabase>
#include <QStatusBar>

#include <utility>

// The partner sync server and its announcement, the reloads after a sync,
// the database resets and change, the preferences and the protection level.

namespace {

const QString kServiceType = QStringLiteral("_fernlight1._tcp");

QHostAddress &partnerAddress()
{
    static QHostAddress address(QHostAddress::Any);
    return address;
}

} // namespace

void MainWindow::setPartnerServerAddress(const QHostAddress &address)
{
    partnerAddress() = address;
}

void MainWindow::registerBonjourService()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    syncServer = new SyncServer(this);
    syncServer->setDatabase(BWDBHelper::masterDatabase());
    if (!syncServer->start(partnerAddress(), 0)) {
        qCWarning(lcMainWindow) << "Bonjour Server startup failed. Bailing out.";
        return;
    }
    connect(syncServer, &QTcpServer::newConnection, this, &MainWindow::newSyncConnection);
    connect(syncServer, &SyncServer::closeConnection, this, &MainWindow::closeSyncConnection);
    connect(syncServer, &SyncServer::pairingApprovalRequested, this, &MainWindow::askPairingApproval);
    connect(syncServer, &SyncServer::pairingFinished, this, [this](const QString &partnerId) {
        // Answered, timed out or the partner left: the question is moot.
        if (pairingQuestion && pairingPartner == partnerId)
            pairingQuestion->close();
    });

    auto *registrar = new TLBonjourRegistrar(this);
    const TLBonjourRecord record(tr("Tessaly:Win %1").arg(QHostInfo::localHostName()), kServiceType, QString());
    registrar->registerService(record, syncServer->serverPort());

    bonjourBrowser = new TLBonjourBrowser(this);
    connect(bonjourBrowser, &TLBonjourBrowser::currentBonjourRecordsChanged, this,
            &MainWindow::updateBonjourBrowserRecords);
    bonjourBrowser->browseServiceType(kServiceType);
}

// The code in the alert window goes to whoever asks for it, so it proves
// nothing about the device: the box names what the request says of itself.
void MainWindow::askPairingApproval(const QString &partnerId, const QString &peerAddress)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    if (pairingQuestion)
        pairingQuestion->close();
    auto *box = new BWMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(tr("New Sync Partner"));
    box->setText(tr("Allow the new sync partner?"));
    // Plain text: the id is whatever the device chose to send.
    box->setInformativeText(tr("A device at the address %1 asks to sync under the id \"%2\".\n\n"
                               "Allow it only if you are setting up your own device right now. Any device on the "
                               "network can ask for the confirmation code, so the code does not show which device "
                               "this is.")
                                .arg(peerAddress, partnerId));
    for (QLabel *label : box->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    box->setAcceptButtonText(tr("Allow"));
    box->setRejectButtonText(tr("Deny"));
    pairingQuestion = box;
    pairingPartner = partnerId;
    const QPointer<SyncServer> server = syncServer;
    connect(box, &QDialog::finished, this, [server, partnerId](int result) {
        if (server)
            server->answerPairing(partnerId, result == 1);
    });
    box->open();
}

void MainWindow::newSyncConnection()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::closeSyncConnection()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    reloadAfterSync();
}

void MainWindow::updateBonjourBrowserRecords(const QList<TLBonjourRecord> &records)
{
    for (const TLBonjourRecord &record : records)
        qCDebug(lcMainWindow) << "Bonjour service:" << record.serviceName << record.registeredType
                              << record.replyDomain;
}

void MainWindow::cloudSyncFailed(int code)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << code;
    // A run that stopped after pulled rows were written: show them. A
    // refused or failed pull wrote nothing.
    if (cloudSyncController && cloudSyncController->wroteLocalChanges())
        reloadAfterSync();
}

void MainWindow::showFirstList()
{
    ProjectModel *model = projectPanel->projectModel();
    const QModelIndex inbox = model->index(0, 0, model->index(0, 0));
    projectPanel->projectTree()->setCurrentIndex(inbox);
    projectSelectionChanged(inbox);
}

// A new project model at level 0 (the panel hands it on to the details
// window), the item panel back at level 0, and the Inbox shown.
void MainWindow::reloadAfterSync()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    projectPanel->setProjectModel(new ProjectModel(BWDBHelper::masterDatabase(), QString(), QString(), 0));
    // Without a reload: showing the Inbox below reloads the panel.
    itemPanel->setProtectionLevel(0, false);
    showFirstList();
}

void MainWindow::resetSyncWithPartnerRequested(QString partnerUID, QWidget *confirmDialogAttachedTo)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    DBHandler handler;
    handler.resetSyncWithPartner(BWDBHelper::masterDatabase(), partnerUID, confirmDialogAttachedTo);
}

// Every sync ends first and the tables are emptied off the GUI thread: the
// window says so meanwhile and stays usable.
void MainWindow::resetAllTablesRequested()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    if (tableReset) {
        qCInfo(lcMainWindow) << "a reset of the database is under way already";
        return;
    }
    statusBar()->showMessage(tr("Resetting the database: stopping every sync..."));
    // A title typed and not entered is written before, not into, the
    // emptied tables.
    commitOpenEdits();
    tableReset = new DatabaseReset(BWDBHelper::masterDatabase(), this, changesEnded());
    connect(tableReset, &DatabaseReset::savingChanges, this, [this] {
        statusBar()->showMessage(tr("Resetting the database: saving the changes made before..."));
        savingStatus->showNow();
    });
    connect(tableReset, &DatabaseReset::emptying, this,
            [this] { statusBar()->showMessage(tr("Resetting the database: emptying every list...")); });
    connect(tableReset, &DatabaseReset::finished, this, &MainWindow::tablesReset);
    // No step of the history is replayed while the rows go.
    updateMenuEdit();
}

void MainWindow::tablesReset(bool emptied)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << emptied;
    if (tableReset)
        tableReset->deleteLater();
    tableReset = nullptr;
    statusBar()->showMessage(emptied ? tr("The database was reset.")
                                     : tr("The database refused the reset; nothing was changed."),
                             5000);
    if (emptied) {
        // The rows the records name are gone (Replace Local brings others
        // of the same uids).
        endUndoHistory();
        projectPanel->dbConnectionDidChange();
        showFirstList();
    } else {
        updateMenuEdit();
    }
    // The cloud page tells of a replaced database only now.
    if (preferencesDialog)
        preferencesDialog->cloudPage()->localResetFinished(emptied);
}

// The settings name the new database already. The window goes on with the
// current one until a cloud reset confirmed on it is done, every sync has
// stopped and its queue has written what it holds there; only then is
// "MASTER" opened on the new one, and the partner server and the cloud
// client (stopped meanwhile) take it.
void MainWindow::databasePreferencesChanged()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    // One switch on its way opens whatever the settings name when it
    // reads them; asked for after that, another follows it.
    if (isSwitchingDatabase()) {
        switchAskedAgain = true;
        return;
    }
    commitOpenEdits();
    CloudPage *cloudPage = preferencesDialog ? preferencesDialog->cloudPage() : nullptr;
    if (cloudPage && cloudPage->holdsDatabase()) {
        // Replace Local empties, and Replace Cloud sends, the database the
        // user confirmed it on: the switch comes after.
        switchAwaitsCloudReset = true;
        tellCloudPageOfSwitch(true);
        statusBar()->showMessage(tr("Waiting for the cloud reset to finish before the database is switched..."));
        connect(
            cloudPage, &CloudPage::databaseReleased, this,
            [this] {
                switchAwaitsCloudReset = false;
                startDatabaseSwitch();
            },
            Qt::SingleShotConnection);
        updateMenuEdit();
        return;
    }
    startDatabaseSwitch();
    // No step of the history is replayed until the switch has ended.
    updateMenuEdit();
}

void MainWindow::startDatabaseSwitch()
{
    tellCloudPageOfSwitch(true);
    // Written where they were typed, also when typed while the reset ran.
    commitOpenEdits();
    databaseSwitch = new DatabaseStandstill(changesEnded(), this, SyncActivity::Cause::Switch);
    connect(databaseSwitch, &DatabaseStandstill::savingChanges, this, [this] {
        statusBar()->showMessage(tr("Saving your changes before the database is switched..."));
        savingStatus->showNow();
    });
    connect(databaseSwitch, &DatabaseStandstill::reached, this, &MainWindow::switchDatabase);
}

void MainWindow::tellCloudPageOfSwitch(bool pending)
{
    if (preferencesDialog)
        preferencesDialog->cloudPage()->setDatabaseSwitchPending(pending);
}

void MainWindow::switchDatabase()
{
    // A reset under way empties the database it was asked for first: the
    // cloud's replacement that follows it must not land in the new one.
    if (tableReset && !tableReset->isFinished()) {
        connect(tableReset, &DatabaseReset::finished, this, &MainWindow::switchDatabase, Qt::SingleShotConnection);
        return;
    }
    // Closing the last connection to a file copies its log back into it:
    // done first off the window's thread (a reset or an Empty Trash may
    // have left a GB there), then whatever the window queued meanwhile.
    const QSqlDatabase current = BWDBHelper::masterDatabase();
    if (current.driverName() == QLatin1String("QSQLITE") && SqliteConnection::reachableFromElsewhere(current)) {
        SqliteCheckpoint::emptyLogThen(current.databaseName(), databaseSwitch, [this] {
            WindowWriteQueue::whenDone(databaseSwitch, [this] { openSwitchedDatabase(); });
        });
        return;
    }
    openSwitchedDatabase();
}

void MainWindow::openSwitchedDatabase()
{
    // A row edit or a details field still open is written where it was
    // made.
    commitOpenEdits();
    // A text window still open came from the database that closes now.
    const QList<LargeTextEditor *> editors = findChildren<LargeTextEditor *>();
    for (LargeTextEditor *editor : editors)
        editor->loseWriter(tr("the database it came from is no longer open."));
    // The undo history stays with the file it was made in.
    endUndoHistory();
    // A drag under way (its event loop runs the switch) names rows of the
    // file left: dropped in the next one, which may hold rows of the same
    // uids, it would move those. It carries nothing from here on.
    const QList<QDrag *> drags = findChildren<QDrag *>();
    for (QDrag *drag : drags) {
        if (QMimeData *data = drag->mimeData())
            data->clear();
    }
    // So does a menu still open: its commands act on what is current when
    // chosen, by then a row of the next file (Empty Trash would empty the
    // next file's Trash).
    for (int open = 0; open < 16; ++open) {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup || !popup->close())
            break;
    }
    // The settings are read now: what is asked for from here on is another
    // switch.
    switchAskedAgain = false;
    DBHandler handler;
    handler.openConnection();
    qCDebug(lcMainWindow) << "Database connection opened again after a change of the settings.";
    // The next partner exchange runs on the new connection.
    if (syncServer)
        syncServer->setDatabase(BWDBHelper::masterDatabase());
    // Nothing shown reads the old connection any more (its close runs on
    // the thread pool), and the old list's rows go there too.
    itemPanel->dbConnectionDidChange();
    projectPanel->dbConnectionDidChange();
    attachmentsPreview->setupModel();
    // The sidebar shows first; the Inbox is read from the event loop, once
    // its rows have been read off the window's thread: a file just opened
    // is cold, and its first list read here held the window for seconds
    // on two processors (beside the new file's counts and index build).
    statusBar()->showMessage(tr("Opening the database: reading the Inbox..."));
    ProjectModel *model = projectPanel->projectModel();
    const QModelIndex inbox = model->index(0, 0, model->index(0, 0));
    itemPanel->readListAhead(inbox.siblingAtColumn(ProjectColumn::Uid).data().toString(), 0, storedItemSortOrder(),
                             this, [this] { showFirstListOfSwitch(); });
}

void MainWindow::showFirstListOfSwitch()
{
    // A list chosen meanwhile stays.
    if (itemPanel->currentListUID().isEmpty())
        showFirstList();
    statusBar()->clearMessage();
    const QPointer<DatabaseStandstill> ended = databaseSwitch;
    databaseSwitch = nullptr;
    // A record that came during the last step may name a row of the file
    // left.
    endUndoHistory();
    if (std::exchange(switchAskedAgain, false)) {
        // Asked for once the settings had been read: carried out now, the
        // syncs held by the next switch before this one lets them go.
        qCInfo(lcMainWindow) << "a switch asked for during the last one follows it";
        databasePreferencesChanged();
    } else {
        tellCloudPageOfSwitch(false);
    }
    // Syncs may start again, on the new database.
    if (ended)
        ended->deleteLater();
}

void MainWindow::preferences(int page)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << page;
    if (!preferencesDialog) {
        preferencesDialog = new PreferencesDialog;
        using Dialog = PreferencesDialog;
        connect(preferencesDialog, &Dialog::databasePreferencesChanged, this, &MainWindow::databasePreferencesChanged);
        connect(preferencesDialog, &Dialog::reviewSettingsChanged, this, &MainWindow::reviewSettingsChanged);
        connect(preferencesDialog, &Dialog::iconSettingsChanged, this, &MainWindow::updateAppBadge);
        if (dropWindow)
            connect(preferencesDialog, &Dialog::dropFrameSettingsChanged, dropWindow,
                    &BWDropTargetWindow::reloadSettings);
        connect(preferencesDialog, &Dialog::resetAllTablesRequested, this, &MainWindow::resetAllTablesRequested);
        connect(preferencesDialog, &Dialog::resetSyncWithPartnerRequested, this,
                &MainWindow::resetSyncWithPartnerRequested);
        if (cloudSyncController) {
            connect(preferencesDialog, &Dialog::fullPushSyncWithCloudRequested, cloudSyncController,
                    &BWCloudSyncController::requestFullPushSyncWithCloud);
            connect(preferencesDialog, &Dialog::syncNowWithCloudRequested, cloudSyncController,
                    &BWCloudSyncController::requestSyncWithCloud);
        }
        preferencesDialog->setMainWindow(this);
        if (cloudSyncController)
            preferencesDialog->cloudPage()->setCloudSyncController(cloudSyncController);
    }
    preferencesDialog->showPage(page);
}

void MainWindow::preferences()
{
    preferences(PreferencesDialog::GenericPageIndex);
}

void MainWindow::showCloudSyncPreferences()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    preferences(PreferencesDialog::CloudSyncPageIndex);
}

void MainWindow::viewAuthenticateTriggered()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    BWAuthenticateDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int level = dialog.authenticationLevel();
    qCDebug(lcMainWindow) << "Authenticated protection level:" << level;
    itemPanel->setProtectionLevel(level, true);
    projectPanel->projectModel()->setProtectionLevel(level);
    projectPanel->repaint();
}
