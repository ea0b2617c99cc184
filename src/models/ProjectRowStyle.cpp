/*
 * Derives the look of a tree row from its column values and its place in the tree. The icon is
 * picked by a chain of tests in which the first match wins, and the result is a path that also
 * serves as the key of the icon cache. Font, colour and height depend only on whether the row is a
 * section header.
 */
#include "ProjectRowStyle.h"

#include "FontWeight.h"
#include "ProjectColumn.h"
#include "ProjectTreeItem.h"

#include <QColor>
#include <QPixmap>
#include <QSize>

ProjectRowStyle::ProjectRowStyle()
    : m_headerFont(FontWeight::arial(9, 100)), m_rowFont(FontWeight::arial(9, 50))
{
}

bool ProjectRowStyle::isSectionHeader(const ProjectTreeItem *item)
{
    // The root has no parent and so is no header itself. With root R, child H and grandchild P,
    // only H is one: its parent R has no parent, while P's parent H does.
    const ProjectTreeItem *parent = item->parentItem();
    return parent && !parent->parentItem();
}

QString ProjectRowStyle::iconPath(const ProjectTreeItem *item)
{
    const QString type = item->text(ProjectColumn::Type);
    const QString uid = item->text(ProjectColumn::Uid);
    if (type == ProjectNodeType::Section)
        return QString();
    if (type == ProjectNodeType::Context)
        return QStringLiteral(":icons2/ContextProjectBarIcon22px.png");
    if (type == ProjectNodeType::ReviewList) {
        if (uid == ProjectTreeUid::ProjectDashboard)
            return QStringLiteral(":icons2/ListProjectDashboardMono22px.png");
        if (uid == ProjectTreeUid::ReviewNextSteps)
            return QStringLiteral(":icons2/ListReviewByDateMono22px.png");
        if (uid == ProjectTreeUid::ReviewFlagged)
            return QStringLiteral(":icons2/ListReviewByFlaggedMono22px.png");
        if (uid == ProjectTreeUid::ReviewEverything)
            return QStringLiteral(":icons2/ListReviewEverythingMono22px.png");
        // Returns here so that a review row with some other uid goes without an icon instead of
        // falling through to the folder icons.
        return QString();
    }
    if (uid == ProjectTreeUid::Completed)
        return QStringLiteral(":icons/CompletedBoxIcon22.png");
    if (uid == ProjectTreeUid::Trash)
        return QStringLiteral(":icons/TrashIcon22.png");
    if (uid == ProjectTreeUid::Inbox)
        return QStringLiteral(":icons/QuickEntryInboxIconGray22.png");
    // Comes after the uid tests, so a row directly under the root that has one of those uids keeps
    // its special icon.
    if (isSectionHeader(item))
        return QStringLiteral(":icons/FolderIconGray22.png");

    // The flag matters only from here on: category "2" with flag "1" gives the flagged meeting
    // icon, and a category other than "1" or "2", even an empty one, gives the project icon.
    const bool flagged = item->text(ProjectColumn::Flagged) == QLatin1String("1");
    const QString category = item->text(ProjectColumn::Category);
    if (category == QLatin1String("1"))
        return flagged ? QStringLiteral(":icons2/FolderIconMonoFolderFlagged22.png")
                       : QStringLiteral(":icons2/FolderIconMonoFolder22.png");
    if (category == QLatin1String("2"))
        return flagged ? QStringLiteral(":icons2/FolderIconMonoMeetingFlagged22.png")
                       : QStringLiteral(":icons2/FolderIconMonoMeeting22.png");
    return flagged ? QStringLiteral(":icons2/FolderIconMonoProjectBFlagged22.png")
                   : QStringLiteral(":icons2/FolderIconMonoProjectB22.png");
}

QVariant ProjectRowStyle::decoration(const ProjectTreeItem *item) const
{
    const QString path = iconPath(item);
    if (path.isEmpty())
        return QPixmap();
    auto it = m_icons.constFind(path);
    // Rows with the same path share one cached icon. The cache is mutable because this const
    // method fills it on the first request for a path.
    if (it == m_icons.constEnd())
        it = m_icons.insert(path, QIcon(path));
    return *it;
}

QVariant ProjectRowStyle::font(const ProjectTreeItem *item) const
{
    return isSectionHeader(item) ? m_headerFont : m_rowFont;
}

QVariant ProjectRowStyle::foreground(const ProjectTreeItem *item) const
{
    return isSectionHeader(item) ? QColor(Qt::darkGray) : QColor(Qt::black);
}

QVariant ProjectRowStyle::sizeHint(const ProjectTreeItem *item) const
{
    // Only the height is set; the width of -1 gives none.
    return isSectionHeader(item) ? QSize(-1, 26) : QSize(-1, 20);
}
