/*
 * Polls from the event loop for a modal widget or popup and hands the first match to a callback,
 * which works because exec() runs a nested loop of its own. The public functions differ in the
 * finder they give start(), which creates the flag and the clock that the timer steps share. A
 * wait has to be armed before the blocking call it answers. The file dialog functions build on the
 * modal one: they record what the dialog shows, type the path, accept, and arm further waits for
 * the replace question and the dialog after it.
 */
#include "DialogDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <memory>

namespace {

// Each step is a single-shot timer that arms the next until the widget is found or the time is up.
// The lambdas copy everything they use, so the caller may return, or drop the flag, while polling
// goes on.
void poll(std::function<QWidget *()> find, std::function<void(QWidget *)> answer,
          std::shared_ptr<bool> done, std::shared_ptr<QElapsedTimer> clock, int timeoutMs)
{
    // Even the first look waits for the event loop, so the answer never runs inside the caller.
    QTimer::singleShot(0, [=] {
        if (QWidget *w = find()) {
            // No further step is armed once a widget is found, so the callback runs at most once.
            // The flag is set only after it returns, even if it runs a loop of its own.
            answer(w);
            *done = true;
            return;
        }
        // Giving up is silent: the flag simply stays false, and the test has to check it.
        if (clock->elapsed() > timeoutMs)
            return;
        QTimer::singleShot(10, [=] { poll(find, answer, done, clock, timeoutMs); });
    });
}

std::shared_ptr<bool> start(std::function<QWidget *()> find, std::function<void(QWidget *)> answer,
                            int timeoutMs)
{
    auto done = std::make_shared<bool>(false);
    auto clock = std::make_shared<QElapsedTimer>();
    // Time counts from arming, so whatever the test does before the dialog opens uses up part of
    // the timeout.
    clock->start();
    poll(find, answer, done, clock, timeoutMs);
    return done;
}

} // namespace

std::shared_ptr<bool> DialogDriver::answerNextModal(std::function<void(QWidget *)> answer, int timeoutMs)
{
    return start([] { return QApplication::activeModalWidget(); }, answer, timeoutMs);
}

std::shared_ptr<bool> DialogDriver::answerNextModalWhere(std::function<bool(QWidget *)> matches,
                                                        std::function<void(QWidget *)> answer, int timeoutMs)
{
    // A widget that is turned down is offered again about every 10 ms, so matches may run many
    // times and should have no side effects. It is never given null.
    return start(
        [matches] {
            QWidget *w = QApplication::activeModalWidget();
            return w && matches(w) ? w : nullptr;
        },
        answer, timeoutMs);
}

std::shared_ptr<bool> DialogDriver::answerNextPopup(std::function<void(QWidget *)> answer, int timeoutMs)
{
    return start([] { return QApplication::activePopupWidget(); }, answer, timeoutMs);
}

std::shared_ptr<bool> DialogDriver::answerNextPopupWhere(std::function<bool(QWidget *)> matches,
                                                        std::function<void(QWidget *)> answer, int timeoutMs)
{
    return start(
        [matches] {
            QWidget *w = QApplication::activePopupWidget();
            return w && matches(w) ? w : nullptr;
        },
        answer, timeoutMs);
}

void DialogDriver::typeFileName(QFileDialog *dialog, const QString &path)
{
    // A file the dialog selected in its list (the one it started on, once
    // the folder is read) would go before the typed name: typing with the
    // focus in the field drops it.
    for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>()) {
        if (view->selectionModel())
            view->clearSelection();
    }
    // "fileNameEdit" is the object name inside Qt's own file dialog; without such a field
    // selectFile() has to do.
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    else
        dialog->selectFile(path);
}

std::shared_ptr<bool> DialogDriver::answerNextFileDialog(const QString &path, std::shared_ptr<FileDialogSeen> seen,
                                                         std::function<void(QWidget *)> then, int timeoutMs)
{
    return answerNextFileDialogAfter({}, path, seen, then, timeoutMs);
}

std::shared_ptr<bool> DialogDriver::answerNextFileDialogAfter(std::function<void(QFileDialog *)> look,
                                                              const QString &path,
                                                              std::shared_ptr<FileDialogSeen> seen,
                                                              std::function<void(QWidget *)> then, int timeoutMs)
{
    // The returned flag covers this first dialog only, and is set even when that was not a file
    // dialog; seen->fileDialog tells the two apart. The flags of the later waits are dropped.
    return answerNextModal(
        [look, path, seen, then](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            if (!dialog) {
                // Rejecting lets the blocking exec() return. In this case `then` is not armed.
                if (auto *other = qobject_cast<QDialog *>(w))
                    other->reject();
                return;
            }
            const bool save = dialog->acceptMode() == QFileDialog::AcceptSave;
            // Recorded before look and before typing, since either may change what the dialog
            // shows.
            if (seen) {
                seen->fileDialog = true;
                seen->caption = dialog->windowTitle();
                seen->nameFilters = dialog->nameFilters();
                seen->save = save;
                seen->directory = dialog->directory().absolutePath();
                if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    seen->proposedName = name->text();
            }
            if (look)
                look(dialog);
            // Armed once this dialog is gone, so that it finds the next one.
            const auto armNext = [then] {
                // This wait has the default timeout, not timeoutMs.
                if (then)
                    answerNextModal(then);
            };
            if (path.isEmpty()) {
                dialog->reject();
                armNext();
                return;
            }
            typeFileName(dialog, path);
            // The name the dialog goes by, with its default suffix added.
            const QString chosen = dialog->selectedFiles().value(0, path);
            if (save && QFileInfo::exists(chosen)) {
                // Has to be armed before accept(), which blocks in the question's own loop. It is
                // armed only when the file exists, as it would otherwise catch the next dialog
                // instead.
                answerNextModal([seen](QWidget *question) {
                    if (auto *box = qobject_cast<QMessageBox *>(question)) {
                        if (seen)
                            seen->replaceQuestion = box->text();
                        box->button(QMessageBox::Yes)->click();
                    }
                });
            }
            // QFileDialog::accept is protected; through the base it still runs
            // the file dialog's own checks.
            static_cast<QDialog *>(dialog)->accept();
            armNext();
        },
        timeoutMs);
}
