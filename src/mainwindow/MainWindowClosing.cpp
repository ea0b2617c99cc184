#include "MainWindow.h"

#include "CloudPage.h"
#include "LargeTextEditor.h"
#include "Logging.h"
#include "PreferencesDialog.h"
#include "QueuedWritesStatus.h"
#include "TLActionTreeWidget.h"
#include "TLAttachmentsPreview.h"
#include "TLCollectionDetailsInspector.h"
#include "WindowWriteQueue.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QPointer>
#include <QStatusBar>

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
    CloudPage *cloudPage = preferencesDialog ? preferencesDialog->cloudPage() : nullptr;
    if (cloudPage && cloudPage->holdsDatabase()) {
        event->ignore();
        if (!closeAfterCloudReset) {
            closeAfterCloudReset = true;
            statusBar()->showMessage(tr("Finishing the cloud reset before Tessaly closes..."));
            connect(
                cloudPage, &CloudPage::databaseReleased, this,
                [this] {
                    closeAfterCloudReset = false;
                    close();
                },
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        }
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

void MainWindow::quitWhenWritten()
{
    qCInfo(lcMainWindow) << "the program ends once the changes on their way are written";
    commitOpenEdits();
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
