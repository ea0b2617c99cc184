#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

class QMimeData;
class TLProjectDockWidget;

// The project panel on "MASTER", shown tall enough for every row of the
// project tree fixture.
namespace ProjectPanelFixture {

bool show(TLProjectDockWidget *panel);

QModelIndex row(const TLProjectDockWidget &panel, const QString &uid);
// Makes the node current, as a click on it would.
void select(TLProjectDockWidget &panel, const QString &uid);
// The centre of the node's row, in the tree's viewport coordinates.
QPoint centreOf(const TLProjectDockWidget &panel, const QString &uid);
// The uid of the tree's current node, "" when there is none.
QString currentUid(const TLProjectDockWidget &panel);
// The uids of the node's children, in order.
QStringList childUids(const TLProjectDockWidget &panel, const QString &uid);

struct DropResult
{
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};
// Drops the data on the tree at the point with the action its drag check
// would have offered, the way the window system delivers a drop (the drag
// enters the tree first); the tree's own check of a moving drag is left
// out, so that the panel's decisions show.
DropResult drop(TLProjectDockWidget &panel, const QMimeData *data, const QPoint &at, Qt::DropAction offered);

// Answers the next message box with its accept or reject button and keeps
// "title|informative text|accept text|reject text" in seen.
std::shared_ptr<bool> answerPrompt(bool accept, QString *seen);
// Closes any modal dialog that shows up within a moment and notes it in
// prompted, as long as the returned flag stays set: clear it before
// prompted goes out of scope.
std::shared_ptr<bool> watchForPrompts(bool *prompted);

}
