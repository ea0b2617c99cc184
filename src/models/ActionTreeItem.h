#pragma once

#include "ItemRow.h"

#include <QList>
#include <QVariant>

// One node of the item tree: its column values, its subtasks (owned) and
// the node that lists it (not owned; null for the root). A note longer
// than ItemColumn::kShownNoteChars is kept as its beginning only, and the
// node knows the stored note's size: nothing may take that beginning for
// the note itself.
class ActionTreeItem
{
public:
    // data: the column values (the header's, or an item's 25 with its note
    // whole or no longer than a list holds it).
    ActionTreeItem(const QList<QVariant> &data, ActionTreeItem *parent = nullptr);
    // An item as a list read it; its values are taken as they are.
    ActionTreeItem(ItemRow &&row, ActionTreeItem *parent = nullptr);
    ~ActionTreeItem();
    ActionTreeItem(const ActionTreeItem &) = delete;
    ActionTreeItem &operator=(const ActionTreeItem &) = delete;

    // Takes ownership.
    void appendChild(ActionTreeItem *child);
    // Unlinks the first occurrence without destroying it; false when absent.
    bool removeChild(ActionTreeItem *child);
    // Hands over the subtasks, which this node then no longer owns.
    QList<ActionTreeItem *> takeChildren();

    ActionTreeItem *child(int row) const;
    int childCount() const;
    int columnCount() const;
    QVariant data(int column) const;
    // column must lie within 0..columnCount() - 1. A longer note is kept
    // as its beginning.
    void setData(int column, const QVariant &value);
    // All values at once, as a list read them.
    void setValues(ItemRow &&row);
    // Whether the note column holds only the beginning of the note.
    bool noteIsShortened() const { return m_noteSize >= 0; }
    // The stored note's size in bytes (UTF-8) when it is shortened, else -1.
    qint64 noteSize() const { return m_noteSize; }
    // A note as a list holds it: the note itself, or the beginning of a
    // longer one with *size its stored size (-1 for a note held whole).
    // Counting a note of many megabytes takes a while: a caller off the
    // GUI thread can do it there and hand the result to setHeldNote.
    static QString heldNote(const QString &note, qint64 *size);
    void setHeldNote(const QString &held, qint64 size);
    ActionTreeItem *parentItem() const;
    // Position in the parent's child list; -1 when the parent does not list
    // it, 0 without parent.
    int row() const;

private:
    void keepShownNote();

    QList<ActionTreeItem *> m_childItems;
    QList<QVariant> m_itemData;
    ActionTreeItem *m_parentItem;
    qint64 m_noteSize = -1;
    // Last known position in the parent's list; checked before use, since
    // removing an earlier sibling moves it.
    mutable int m_rowHint = -1;
};
