#include "BWDBHelper.h"
#include "ItemColumn.h"
#include "LargeTextEditor.h"
#include "MainWindow.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "WindowWriteQueue.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <cstdio>

// Built into a copy of the program for the tests of its ways out. Once the
// main window shows, the window's write queue is held by a write that waits
// for the file TESSALY_TEST_RELEASE_FILE names (up to 30 s), a task is added
// and named behind it as the user does, and "HELD" is printed: the test
// then ends the program its way and lets the write go.
// TESSALY_TEST_TEXT_WINDOW adds a text window on the task's note, typed
// into: "unsaved" leaves it so; "saving" saves it and holds the window's
// thread, right after the save began, until TESSALY_TEST_KILLED_FILE is
// there (the display has gone by then).

namespace {

const QString kName = QStringLiteral("Added before the end");

MainWindow *shownWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<MainWindow *>(widget);
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

void printHeld()
{
    std::printf("HELD\n");
    std::fflush(stdout);
}

void waitForFile(const QString &file)
{
    for (int waited = 0; waited < 3000 && !QFile::exists(file); ++waited)
        QThread::msleep(10);
}

void openTextWindow(MainWindow *window, const QString &how)
{
    // As the window writes a long note: in its queue.
    const auto writeNote = [](const QString &text, const LargeTextEditor::Done &done) {
        WindowWriteQueue::run(
            BWDBHelper::masterDatabase(),
            [text](QSqlDatabase &db) {
                QSqlQuery query(db);
                query.prepare(QStringLiteral("update tlitems set comment=? where name=?"));
                query.addBindValue(text);
                query.addBindValue(kName);
                return query.exec() && query.numRowsAffected() == 1;
            },
            QCoreApplication::instance(), [done](bool stored) { done(stored ? QString() : QStringLiteral("no.")); });
    };
    QString note;
    for (int line = 0; line < 300000; ++line)
        note += QStringLiteral("line %1 of a long note\n").arg(line);
    bool awaiting = false;
    LargeTextEditor *editor = LargeTextEditor::openAwaiting(window, QStringLiteral("note"), QStringLiteral("Note"),
                                                            QString(), writeNote, &awaiting);
    QObject::connect(editor, &LargeTextEditor::loaded, editor, [editor, how] {
        editor->textEdit()->moveCursor(QTextCursor::Start);
        editor->textEdit()->insertPlainText(QStringLiteral("Saved "));
        if (how != QLatin1String("saving")) {
            printHeld();
            return;
        }
        editor->save();
        printHeld();
        waitForFile(qEnvironmentVariable("TESSALY_TEST_KILLED_FILE"));
    });
    editor->takeText(note);
}

void holdAndAdd(MainWindow *window)
{
    const QString release = qEnvironmentVariable("TESSALY_TEST_RELEASE_FILE");
    WindowWriteQueue::post(
        BWDBHelper::masterDatabase(), QString(),
        [release](QSqlDatabase &) {
            waitForFile(release);
            return true;
        },
        nullptr, nullptr);
    window->command(QStringLiteral("&Add Task"))->trigger();
    TLActionTreeWidget *tree = window->actionPanel()->actionTree();
    const QModelIndex row = tree->currentIndex();
    if (!row.isValid() || !tree->model()->setData(row.siblingAtColumn(ItemColumn::Name), kName)) {
        std::printf("NOT ADDED\n");
        std::fflush(stdout);
        return;
    }
    const QString textWindow = qEnvironmentVariable("TESSALY_TEST_TEXT_WINDOW");
    if (textWindow.isEmpty())
        printHeld();
    else
        openTextWindow(window, textWindow);
}

void holdOnceShown()
{
    auto *look = new QTimer(QCoreApplication::instance());
    look->setInterval(20);
    QObject::connect(look, &QTimer::timeout, look, [look] {
        MainWindow *window = shownWindow();
        if (!window)
            return;
        look->stop();
        look->deleteLater();
        holdAndAdd(window);
    });
    look->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(holdOnceShown)
