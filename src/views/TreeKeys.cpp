/*
 * Handles space, asterisk, Up and Down for a tree and returns false for other keys, which stay
 * with the caller.
 */
#include "TreeKeys.h"

#include "TreeExpansion.h"

#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QTreeView>

bool TreeKeys::take(QTreeView *tree, QKeyEvent *event, const std::function<void()> &passOn,
                    const std::function<void()> &toggleQuicklook)
{
    if (event->text() == QLatin1String(" ")) {
        toggleQuicklook();
        event->accept();
        return true;
    }
    if (event->key() == Qt::Key_Asterisk) {
        // The base view would open the whole branch, however deep.
        TreeExpansion::expandBelow(tree, tree->currentIndex());
        event->accept();
        return true;
    }
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)
        return false;
    // A persistent index follows its row if passOn shifts rows. At the first or last row nothing
    // moves, so no click is announced.
    const QPersistentModelIndex before = tree->currentIndex();
    passOn();
    if (tree->currentIndex() != before)
        emit tree->clicked(tree->currentIndex());
    event->accept();
    return true;
}
