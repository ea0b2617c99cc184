#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QFileDialog;

#include <functional>
#include <memory>

// Answers the next modal dialog (or popup menu) once it is up: exec() never
// returns to the test otherwise.
namespace DialogDriver {
// Calls `answer` with the active modal widget as soon as one is shown.
// Returns a flag that is set once the answer ran.
std::shared_ptr<bool> answerNextModal(std::function<void(QWidget *)> answer, int timeoutMs = 5000);
// Answers the first modal widget that `matches` accepts: a window-modal
// dialog that stays open below the one to answer counts as modal too.
std::shared_ptr<bool> answerNextModalWhere(std::function<bool(QWidget *)> matches,
                                           std::function<void(QWidget *)> answer, int timeoutMs = 5000);
std::shared_ptr<bool> answerNextPopup(std::function<void(QWidget *)> answer, int timeoutMs = 5000);
// The same for the first popup that `matches` accepts.
std::shared_ptr<bool> answerNextPopupWhere(std::function<bool(QWidget *)> matches,
                                           std::function<void(QWidget *)> answer, int timeoutMs = 5000);

// What a file dialog showed before it was answered.
struct FileDialogSeen
{
    bool fileDialog = false;
    QString caption;
    QStringList nameFilters;
    bool save = false;
    QString directory;
    // The file name the dialog proposed (empty when none).
    QString proposedName;
    // The save dialog's question before replacing a file, when it asked.
    QString replaceQuestion;
};
// Answers the next modal file dialog: types `path` into its name field (so a
// folder that does not exist can be named too) and accepts it; a save
// dialog's question about replacing a file (by the name the dialog goes by,
// its default suffix included) is answered "Yes". An empty path
// cancels the dialog. Any other modal dialog is rejected. `then`, when
// given, answers the modal dialog that comes next.
std::shared_ptr<bool> answerNextFileDialog(const QString &path, std::shared_ptr<FileDialogSeen> seen = {},
                                           std::function<void(QWidget *)> then = {}, int timeoutMs = 5000);
// Types a path into a file dialog's name field, as a user does (with the
// focus there, a file selected in the list no longer counts).
void typeFileName(QFileDialog *dialog, const QString &path);
// The same as answerNextFileDialog, after `look` had the dialog as it is shown (to see what it
// does while it is open).
std::shared_ptr<bool> answerNextFileDialogAfter(std::function<void(QFileDialog *)> look, const QString &path,
                                                std::shared_ptr<FileDialogSeen> seen = {},
                                                std::function<void(QWidget *)> then = {}, int timeoutMs = 5000);
}
