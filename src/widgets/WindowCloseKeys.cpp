#include "WindowCloseKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

void WindowCloseKeys::install(QWidget *window)
{
    for (const QKeySequence &keys : { QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W) }) {
        auto *shortcut = new QShortcut(keys, window);
        // While the window is the active one, also with focus in a child
        // such as a web page, which leaves these keys unused.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    }
}
