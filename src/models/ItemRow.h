#pragma once

#include <QList>
#include <QVariant>
#include <QtGlobal>

// An item as a list reads it: the 25 column values in column order and,
// beside them, the stored note's size in bytes (UTF-8) when the note
// column holds only its beginning (ItemColumn::shownNote), else -1. The
// values are exactly what a tree item keeps, so it takes them as they
// are, shared or moved, never copied.
struct ItemRow
{
    QList<QVariant> values;
    qint64 noteSize = -1;

    friend bool operator==(const ItemRow &a, const ItemRow &b)
    {
        return a.noteSize == b.noteSize && a.values == b.values;
    }
    friend bool operator!=(const ItemRow &a, const ItemRow &b) { return !(a == b); }
};
