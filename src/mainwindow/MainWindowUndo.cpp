#include "MainWindow.h"

#include "Logging.h"

// The undo and redo stacks of moves, deletions and completions.
// Until they are built each slot only tells that it ran.

void MainWindow::gotNewUndoObject(UndoRedoObject *record)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    Q_UNUSED(record)
}

void MainWindow::undo()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::redo()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}
