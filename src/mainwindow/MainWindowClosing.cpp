#include "MainWindow.h"

#include "BWDBHelper.h"
#include "CloudPage.h"
#include "LargeTextEditor.h"
#include "Logging.h"
#include "PreferencesDialog.h"
#include "QueuedWritesStatus.h"
#include "SqliteCheckpoint.h"
#include "SqliteConnection.h"
#include "TLActionTreeWidget.h"
#include "TLAttachmentsPreview.h"
#include "TLCollectionDetailsInspector.h"
#include "WindowWriteQueue.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStatusBar>

#include <utility>

// The window closes, and the program ends, only once what it showed is
// stored: a text window's save under way and the changes in the window's
// queue are written first, while the window says so and goes on.

namespace {

bool changesOnTheirWay(const QList<LargeTextEditor *> &editors)
{
    for (const LargeTextEditor *editor : editors) {
        if (editor->isSaving())
            return true;
    }
    return !WindowWriteQueue::isIdle();
}

// The file whose log the window's last close would copy back after the
// window has gone (a long note's change or an Empty Trash can leave
// hundreds of MB there), else none.
QString fileWithLargeLog()
{
    const QSqlDatabase db = BWDBHelper::masterDatabase();
    if (db.driverName() != QLatin1String("QSQLITE") || !SqliteConnection::reachableFromElsewhere(db))
        return QString();
    const qint64 large = qint64(SqliteCheckpoint::kWindowPages) * 4096;
    if (SqliteCheckpoint::isRunning() || QFileInfo(db.databaseName() + QStringLiteral("-wal")).size() >= large)
        return db.databaseName();
    return QString();
}

} // namespace

void MainWindow::closeEvent(QCloseEvent *event)
{
    qCDebug(lcMainWindow) << "void MainWindow::closeEvent(QCloseEvent*)";
    // A text window with unsaved changes keeps the program open: its first
    // close only warns, as its own close does. One that is saving is
    // waited for below.
    const QList<LargeTextEditor *> editors = findChildren<LargeTextEditor *>();
    for (LargeTextEditor *editor : editors) {
        if (editor->isVisible() && !editor->isSaving() && !editor->close()) {
            editor->raise();
            editor->activateWindow();
            event->ignore();
            return;
        }
    }
    commitOpenEdits();
    // Replace Local or Replace Cloud confirmed and not done yet: leaving
    // now would leave the cloud reset and this computer's data out of step.
    if (endsAfterCloudReset(&closeAfterCloudReset, [this] { close(); })) {
        event->ignore();
        return;
    }
    if (changesOnTheirWay(editors)) {
        event->ignore();
        if (!closeWhenWritten) {
            closeWhenWritten = true;
            statusBar()->showMessage(tr("Saving your changes before Tessaly closes..."));
            savingStatus->showNow();
            whenChangesWritten(
                [this] {
                    closeWhenWritten = false;
                    statusBar()->clearMessage();
                    close();
                },
                [this] {
                    // The text window says why and keeps the text.
                    closeWhenWritten = false;
                    statusBar()->showMessage(tr("Tessaly stays open: a text could not be saved."), 10000);
                });
        }
        return;
    }
    // Copied back while the window is there to say so, not after it has
    // gone.
    if (logBeforeClose == 0) {
        const QString file = fileWithLargeLog();
        if (!file.isEmpty()) {
            logBeforeClose = 1;
            statusBar()->showMessage(tr("Saving your changes before Tessaly closes..."));
            savingStatus->showNow();
            SqliteCheckpoint::emptyLogThen(file, this, [this] {
                logBeforeClose = 2;
                statusBar()->clearMessage();
                close();
            });
        }
    }
    if (logBeforeClose == 1) {
        event->ignore();
        return;
    }
    writeSettings();
    attachmentsPreview->close();
    detailsInspector->close();
    if (preferencesDialog)
        preferencesDialog->close();
    for (const QString &path : std::as_const(tempFiles)) {
        if (QFile::exists(path))
            QFile::remove(path);
    }
    QApplication::closeAllWindows();
    event->accept();
}

void MainWindow::commitOpenEdits()
{
    // A title typed into a row and not entered yet is shown: it is written
    // as a click elsewhere would write it.
    const QList<TLActionTreeWidget *> trees = findChildren<TLActionTreeWidget *>();
    for (TLActionTreeWidget *tree : trees)
        tree->prepareModelChange();
    detailsInspector->commitOpenField();
}

bool MainWindow::endsAfterCloudReset(bool *waiting, const std::function<void()> &then)
{
    CloudPage *cloudPage = preferencesDialog ? preferencesDialog->cloudPage() : nullptr;
    if (!cloudPage || !cloudPage->holdsDatabase())
        return false;
    statusBar()->showMessage(tr("Finishing the cloud reset before Tessaly closes..."));
    // A second ask meanwhile joins the wait.
    if (!std::exchange(*waiting, true)) {
        connect(
            cloudPage, &CloudPage::databaseReleased, this,
            [waiting, then] {
                *waiting = false;
                then();
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    return true;
}

void MainWindow::quitWhenWritten()
{
    qCInfo(lcMainWindow) << "the program ends once the changes on their way are written";
    commitOpenEdits();
    // Nobody is there to read that Replace Cloud's push ended early: the
    // file records what it owes the cloud.
    if (preferencesDialog)
        preferencesDialog->cloudPage()->endUnattended();
    // As for Exit: the service may have reset the account already, and
    // this computer's part of it must be carried out first. A second
    // signal meanwhile joins the wait.
    if (endsAfterCloudReset(&quitAfterCloudReset, [this] { quitWhenWritten(); }))
        return;
    statusBar()->showMessage(tr("Saving your changes before Tessaly closes..."));
    savingStatus->showNow();
    whenChangesWritten([this] {
        // Nobody is there to be asked: a text window's unsaved changes
        // would otherwise keep the program from ending.
        const QList<LargeTextEditor *> editors = findChildren<LargeTextEditor *>();
        for (LargeTextEditor *editor : editors)
            editor->letGo();
        QCoreApplication::quit();
    });
}

DatabaseStandstill::WindowWait MainWindow::changesEnded()
{
    return [this](QObject *receiver, const std::function<void()> &then) {
        const QPointer<QObject> waiting(receiver);
        const auto go = [waiting, then] {
            if (waiting)
                then();
        };
        const bool onTheirWay = changesOnTheirWay(findChildren<LargeTextEditor *>());
        whenChangesWritten(go, go);
        return onTheirWay;
    };
}

void MainWindow::whenChangesWritten(const std::function<void()> &then, const std::function<void()> &refused)
{
    const QList<LargeTextEditor *> editors = findChildren<LargeTextEditor *>();
    for (LargeTextEditor *editor : editors) {
        if (!editor->isSaving())
            continue;
        // Its text reaches the queue once put together: asked again once
        // its save has ended (or the window has gone).
        const auto asked = std::make_shared<bool>(false);
        const QPointer<LargeTextEditor> saving(editor);
        const auto again = [this, then, refused, asked, saving] {
            if (std::exchange(*asked, true))
                return;
            if (refused && saving && saving->isModified())
                refused();
            else
                whenChangesWritten(then, refused);
        };
        connect(editor, &LargeTextEditor::savingEnded, this, again, Qt::SingleShotConnection);
        connect(editor, &QObject::destroyed, this, again, Qt::SingleShotConnection);
        return;
    }
    WindowWriteQueue::whenDone(this, then);
}
