#pragma once

class QMimeData;
class QWidget;
class TLActionTreeWidget;

// What the edit commands can act on, worked out from the widget with the
// keyboard focus: a line or text edit offers its own text, an item tree or
// the project tree offers items and the window's undo stacks.
struct EditCommandState
{
    bool undo = false;
    bool redo = false;
    bool selection = false; // cut and copy
    bool paste = false;
    bool duplicate = false;
    bool remove = false;

    // focus: the focus widget (null for none); clipboard: its ordinary
    // contents; itemTree: the item panel's tree, looked at when the project
    // tree has the focus; dashboardShown: the project dashboard is the
    // selected list, whose tiles take no pasted or duplicated items.
    static EditCommandState forFocus(const QWidget *focus, const QMimeData *clipboard, bool undoStackEmpty,
                                     bool redoStackEmpty, const TLActionTreeWidget *itemTree, bool dashboardShown);
    // An item tree or the project tree: the trees whose changes the
    // window's undo and redo stacks hold.
    static bool isTree(const QWidget *widget);

    bool operator==(const EditCommandState &other) const;
};
