#pragma once

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QVariant>

class ProjectTreeItem;

// Decoration, font, colour and size of a project tree row. The icons and
// fonts are made once per model and handed out again on every paint.
class ProjectRowStyle
{
public:
    ProjectRowStyle();

    QVariant decoration(const ProjectTreeItem *item) const;
    QVariant font(const ProjectTreeItem *item) const;
    QVariant foreground(const ProjectTreeItem *item) const;
    QVariant sizeHint(const ProjectTreeItem *item) const;

    // Resource path of a row's icon; empty for rows shown without one.
    static QString iconPath(const ProjectTreeItem *item);

private:
    // Section headers are the rows directly under the root.
    static bool isSectionHeader(const ProjectTreeItem *item);

    mutable QHash<QString, QIcon> m_icons;
    QFont m_headerFont;
    QFont m_rowFont;
};
