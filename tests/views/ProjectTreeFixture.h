#pragma once

#include "ProjectFixture.h"

#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QMenu;
class QMimeData;
class TLProjectTreeWidget;

// A project tree shown on a model of a few nested projects and contexts:
// projects Plan (p) > Part (p1) > Piece (p11) and Quest (q), contexts
// Work (x) > Desk (x1) and Yard (y).
namespace ProjectTreeFixture {

bool fillRows();

// Takes the tree, gives it a fresh model, shows only the name column,
// expands every row and shows it at a fixed size.
bool showTree(TLProjectTreeWidget *tree, std::unique_ptr<ProjectFixture::TestedProjectModel> &model);

QModelIndex row(const TLProjectTreeWidget &tree, const QString &uid);
// The centre of the row, in viewport coordinates.
QPoint centreOf(const TLProjectTreeWidget &tree, const QString &uid);

// Drag data as other programs and the trees write it, for the kinds
// "items", "projects", "contexts" (the payload is the uid), "urls" (URLs
// separated by blanks) and "text"; any other kind gives empty data. The
// caller owns it.
QMimeData *dragData(const QString &kind, const QByteArray &payload);

// The menu's entries, one per action: "-" for a separator, "Name>" for a
// submenu, "Name[x]" / "Name[ ]" for a checkable entry, the text otherwise.
QStringList describe(const QMenu *menu);
// The entry with the text, looked up through submenus along "Sub/Entry".
QAction *entry(const QMenu *menu, const QString &path);

}
