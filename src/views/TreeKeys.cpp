#include "TreeKeys.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPersistentModelIndex>

bool TreeKeys::quickLookOrMove(QAbstractItemView *tree, QKeyEvent *event, const std::function<void()> &passOn,
                               const std::function<void()> &toggleQuicklook)
{
    if (event->text() == QLatin1String(" ")) {
        toggleQuicklook();
        event->accept();
        return true;
    }
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)
        return false;
    const QPersistentModelIndex before = tree->currentIndex();
    passOn();
    if (tree->currentIndex() != before)
        emit tree->clicked(tree->currentIndex());
    event->accept();
    return true;
}
