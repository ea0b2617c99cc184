#pragma once

#include "ActionModel.h"

#include <QAbstractItemModelTester>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

class QMenu;
class TLActionTreeWidget;

// An item tree shown at a fixed size on a list of "MASTER", as the item
// panel shows it: only the name column, every row expanded.
namespace ActionTreeFixture {

struct ListOptions
{
    ListOptions(const QString &list = QString()) : listUID(list) { }

    QString listUID;
    int mode = ActionModelListMode;
    QString searchText;
    int kindMask = 7;
    int completionFilter = 0; // 0 shows completed items too
    int protectionLevel = 0;
};

// The list's model, watched by the model tester.
class TreeModel : public ActionModel
{
public:
    explicit TreeModel(const ListOptions &options);

private:
    QAbstractItemModelTester m_tester;
};

// The pickers of the row delegate read their QML files beside the tests.
void useQmlBesideTests();

// Gives the tree a fresh model of the list and shows it at 600 x 400.
bool showList(TLActionTreeWidget *tree, std::unique_ptr<TreeModel> &model, const ListOptions &options);

QModelIndex row(const TLActionTreeWidget &tree, const QString &uid);
// A point of the row's visual rectangle: dx from its left edge (from its
// right edge when negative), dy from its top (from its bottom when negative).
QPoint at(const TLActionTreeWidget &tree, const QString &uid, int dx, int dy);
// The uid of the current row, "" when there is none.
QString currentUid(const TLActionTreeWidget &tree);

void press(TLActionTreeWidget *tree, const QPoint &at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void release(TLActionTreeWidget *tree, const QPoint &at, Qt::MouseButton button = Qt::LeftButton);
void click(TLActionTreeWidget *tree, const QPoint &at);
void doubleClick(TLActionTreeWidget *tree, const QPoint &at);

// The menu's entries, "-" for a separator.
QStringList describe(const QMenu *menu);

}
