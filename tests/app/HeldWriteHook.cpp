#include "BWDBHelper.h"
#include "ItemColumn.h"
#include "MainWindow.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "WindowWriteQueue.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <cstdio>

// Built into a copy of the program for the tests of its ways out. Once the
// main window shows, the window's write queue is held by a write that waits
// for the file TESSALY_TEST_RELEASE_FILE names (up to 30 s), a task is added
// and named behind it as the user does, and "HELD" is printed: the test
// then ends the program its way and lets the write go.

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

void holdAndAdd(MainWindow *window)
{
    const QString release = qEnvironmentVariable("TESSALY_TEST_RELEASE_FILE");
    WindowWriteQueue::post(
        BWDBHelper::masterDatabase(), QString(),
        [release](QSqlDatabase &) {
            for (int waited = 0; waited < 3000 && !QFile::exists(release); ++waited)
                QThread::msleep(10);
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
    std::printf("HELD\n");
    std::fflush(stdout);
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
