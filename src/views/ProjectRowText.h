#pragma once

#include "ProjectColumn.h"
#include "ShownText.h"

#include <QModelIndex>
#include <QString>

// The texts of a project-tree row, read from the same row's cell in the
// column under the same parent.
namespace ProjectRowText {

inline QString text(const QModelIndex &index, int column)
{
    return index.isValid() ? index.siblingAtColumn(column).data(Qt::DisplayRole).toString() : QString();
}

inline QString type(const QModelIndex &index)
{
    return text(index, ProjectColumn::Type);
}

inline QString uid(const QModelIndex &index)
{
    return text(index, ProjectColumn::Uid);
}

// The name as far as a row shows it (ShownText::line).
inline QString shownName(const QModelIndex &index)
{
    return ShownText::line(text(index, ProjectColumn::Name));
}

// A column read as a number; a text that is no number reads 0.
inline int number(const QModelIndex &index, int column)
{
    return text(index, column).toInt();
}

}
