#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class TLProjectDashboardTile;
class TLProjectDashboardWidget;
class QPushButton;

// Lists for dashboard and tile tests on "MASTER" (the clock pinned to
// Wednesday 16 December 2026, 14:37 local time).
//
// Plan "p" (status 1) holds seven open items p1..p7 (p5 flagged; by
// priority and due date the tile order is p5,p4,p7,p6,p2,p3,p1), six
// completed ones c1..c6 (c6 newest), and two items at protection level 2:
// the open, flagged, top-priority "s" and "sc", completed last of all.
// Risk "r" has status 2, Gone "g" status 3, Odd "o" the status 9; the
// Inbox holds "i1", due for review today.
namespace DashboardFixture {

inline const QString kInbox = QStringLiteral("GLOBAL INBOX");
inline const QString kCompleted = QStringLiteral("GLOBAL COMPLETED");
inline const QString kOverdue = QStringLiteral("INTERNAL REVIEW OVERDUE");
inline const QString kToday = QStringLiteral("INTERNAL REVIEW TODAY");
inline const QString kThisWeek = QStringLiteral("INTERNAL REVIEW THIS WEEK");

void pinClock();
bool fillLists();

// The uids of the items a tile's tree shows, in order ("a,b").
QString shownItems(const TLProjectDashboardTile &tile);
QPushButton *button(const TLProjectDashboardTile &tile, const char *name);
// The colour painted in the middle of the tile's status strip.
QColor stripColour(TLProjectDashboardTile &tile);
// Writes a stored tile list as the dashboard would.
void storeTiles(const QStringList &uids);
// The stored array as "size|uid,uid,…|count" (a missing key reads "-").
QString storedTiles();

}
