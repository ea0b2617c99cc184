#pragma once

#include "ItemRow.h"
#include "ListArena.h"

#include <QList>
#include <QStringView>
#include <QVariant>

// One node of the item tree: its column values, its subtasks and the node
// that lists it (not owned; null for the root). A note longer than
// ItemColumn::kShownNoteChars is kept as its beginning only, and the node
// knows the stored note's size: nothing may take that beginning for the
// note itself.
//
// A node made with new owns its subtasks made so. A list's rows are made
// in its ListArena (create): they read their values from a record of the
// arena until one is changed, are never deleted one by one and go with
// the arena.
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

    // A row of a list, made in its arena: the record's values, or values
    // of its own.
    static ActionTreeItem *create(ListArena &arena, const ListArena::Record *record, ActionTreeItem *parent);
    static ActionTreeItem *create(ListArena &arena, ItemRow &&row, ActionTreeItem *parent);

    // Takes ownership (a node of an arena stays the arena's). A node of an
    // arena takes only nodes of the arena.
    void appendChild(ActionTreeItem *child);
    // Room for that many subtasks in all, so that appending them takes no
    // more memory.
    void reserveChildren(int count);
    // Unlinks the first occurrence without destroying it; false when absent.
    bool removeChild(ActionTreeItem *child);
    // Unlinks every subtask without destroying it: for subtasks that go
    // with their arena.
    void clearChildren();

    ActionTreeItem *child(int row) const;
    int childCount() const;
    int columnCount() const;
    QVariant data(int column) const;
    // Whether the column holds this text, without a copy of it.
    bool holdsText(int column, QStringView text) const;
    // The column's text in place, valid until the node changes or goes;
    // empty for a value that is not a text.
    QStringView textView(int column) const;
    // The column's text's length, without a copy of it.
    qsizetype textSize(int column) const;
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
    ActionTreeItem(ListArena *arena, const ListArena::Record *record, ActionTreeItem *parent);
    void keepShownNote();
    // The record's values as values of the node's own, to be changed.
    void takeValues();
    // The node now holds memory of its own: a node of an arena frees it
    // when the arena goes.
    void holdsMemory();

    // The subtasks, in a block of the arena for a node of an arena, else
    // in one of the node's own.
    ActionTreeItem **m_children = nullptr;
    int m_childCount = 0;
    int m_childRoom = 0;
    // The values, when the node has its own (no record).
    QList<QVariant> m_itemData;
    // The arena that made the node, and the record it reads its values from.
    ListArena *m_arena = nullptr;
    const ListArena::Record *m_record = nullptr;
    ActionTreeItem *m_parentItem;
    qint64 m_noteSize = -1;
    // Last known position in the parent's list; checked before use, since
    // removing an earlier sibling moves it.
    mutable int m_rowHint = -1;
    // Destroyed by the arena when it goes.
    bool m_destroyedWithArena = false;
};
