/*
 * Works out which edit commands apply by testing the focus widget's type in turn: line edit, text
 * edit, then tree. Each branch sets only the flags it can vouch for, and the rest stay false, so a
 * null focus or another kind of widget turns every command off. operator== compares all six flags,
 * which tells a caller whether two results differ.
 */
#include "EditCommandState.h"

#include "TLActionTreeWidget.h"
#include "TLProjectTreeWidget.h"

#include <QLineEdit>
#include <QMimeData>
#include <QTextDocument>
#include <QTextEdit>

namespace {

bool holdsUrls(const QMimeData *data)
{
    // hasUrls() is true for an empty list as well.
    return data && !data->urls().isEmpty();
}

// URLs and HTML count too, since a clipboard may offer them without plain text. Null data holds
// nothing.
bool holdsPastableText(const QMimeData *data)
{
    return data && (data->hasText() || holdsUrls(data) || data->hasHtml());
}

} // namespace

EditCommandState EditCommandState::forFocus(const QWidget *focus, const QMimeData *clipboard, bool undoStackEmpty,
                                            bool redoStackEmpty, const TLActionTreeWidget *itemTree,
                                            bool dashboardShown)
{
    EditCommandState state;
    if (!focus)
        return state;

    if (auto *line = qobject_cast<const QLineEdit *>(focus)) {
        state.undo = line->isUndoAvailable();
        state.redo = line->isRedoAvailable();
        state.selection = line->hasSelectedText();
        state.paste = holdsPastableText(clipboard);
        state.remove = state.selection;
    } else if (auto *text = qobject_cast<const QTextEdit *>(focus)) {
        // Whether the document keeps an undo history, not whether it has
        // anything to undo yet.
        state.undo = text->document()->isUndoRedoEnabled();
        state.redo = state.undo;
        state.selection = text->textCursor().hasSelection();
        state.paste = text->canPaste();
        state.remove = state.selection;
    } else if (isTree(focus)) {
        state.undo = !undoStackEmpty;
        state.redo = !redoStackEmpty;
        state.paste = holdsUrls(clipboard);
        // With the focus in the project tree this cast gives null, and the item panel's tree
        // stands in. Remove and duplicate then follow that tree's current row; without a tree or a
        // valid row both stay off.
        auto *tree = qobject_cast<const TLActionTreeWidget *>(focus);
        if (!tree)
            tree = itemTree;
        if (tree && tree->currentIndex().isValid()) {
            state.remove = true;
            state.duplicate = true;
        } else {
            state.duplicate = false;
        }
        // Comes last so that it overrides the flags set above. Undo, redo and remove keep their
        // values.
        if (dashboardShown) {
            state.paste = false;
            state.duplicate = false;
        }
    }
    return state;
}

bool EditCommandState::isTree(const QWidget *widget)
{
    return qobject_cast<const TLActionTreeWidget *>(widget) || qobject_cast<const TLProjectTreeWidget *>(widget);
}

bool EditCommandState::operator==(const EditCommandState &other) const
{
    return undo == other.undo && redo == other.redo && selection == other.selection && paste == other.paste
        && duplicate == other.duplicate && remove == other.remove;
}
