/*
 * Shows an item tree on a model built from ListOptions, finds its rows by uid and feeds it mouse
 * events. A test calls showList first, turns a uid into a viewport point with at, which asks row
 * for the index, and hands that point to the mouse helpers. These all end in send, which delivers
 * straight to the viewport. Column 2 holds the uid and stays readable through the model although
 * the tree hides it.
 */
#include "ActionTreeFixture.h"

#include "AppGlobals.h"
#include "BWDBHelper.h"
#include "TLActionTreeWidget.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

// The base class is built before m_tester, so the tester receives a finished model; a broken model
// rule then fails the running test.
ActionTreeFixture::TreeModel::TreeModel(const ListOptions &options)
    : ActionModel(BWDBHelper::masterDatabase(), options.listUID, options.mode, options.searchText, QDateTime(),
                  QDateTime(), options.kindMask, options.completionFilter, 0, QString(), QString(), 4,
                  options.protectionLevel),
      m_tester(this, QAbstractItemModelTester::FailureReportingMode::QtTest)
{
}

void ActionTreeFixture::useQmlBesideTests()
{
    setAppDirPath(QCoreApplication::applicationDirPath());
}

bool ActionTreeFixture::showList(TLActionTreeWidget *tree, std::unique_ptr<TreeModel> &model,
                                 const ListOptions &options)
{
    // The tree gets the new model before the move below destroys the old one, so it never points
    // at a deleted model.
    auto fresh = std::make_unique<TreeModel>(options);
    tree->setModel(fresh.get());
    model = std::move(fresh);
    for (int column = 1; column < model->columnCount(); ++column)
        tree->setColumnHidden(column, true);
    tree->setCurrentProjectUID(options.listUID, options.mode == ActionModelContextMode ? 1 : 0);
    tree->expandAll();
    tree->resize(QSize(600, 400));
    tree->show();
    const bool exposed = QTest::qWaitForWindowExposed(tree);
    // Taking the focus made the first row current.
    tree->setCurrentIndex(QModelIndex());
    return exposed;
}

// Walks the model with a list of parents still to visit, checking all children of one parent
// before going deeper into the last of them. Returns column 0 of the first match, or an invalid
// index when the uid is not found.
QModelIndex ActionTreeFixture::row(const TLActionTreeWidget &tree, const QString &uid)
{
    const QAbstractItemModel *m = tree.model();
    if (!m)
        return QModelIndex();
    QModelIndexList pending { QModelIndex() };
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeLast();
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex index = m->index(r, 0, parent);
            if (m->index(r, 2, parent).data().toString() == uid)
                return index;
            pending.append(index);
        }
    }
    return QModelIndex();
}

QPoint ActionTreeFixture::at(const TLActionTreeWidget &tree, const QString &uid, int dx, int dy)
{
    const QRect rect = tree.visualRect(row(tree, uid));
    // Counting from left + width makes -1 the last pixel inside: left 0 and width 600 give 599.
    return QPoint(dx < 0 ? rect.left() + rect.width() + dx : rect.left() + dx,
                  dy < 0 ? rect.top() + rect.height() + dy : rect.top() + dy);
}

QString ActionTreeFixture::currentUid(const TLActionTreeWidget &tree)
{
    const QModelIndex current = tree.currentIndex();
    return current.isValid() ? current.siblingAtColumn(2).data().toString() : QString();
}

namespace {

void send(TLActionTreeWidget *tree, QEvent::Type type, const QPoint &at, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QWidget *viewport = tree->viewport();
    QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

void ActionTreeFixture::press(TLActionTreeWidget *tree, const QPoint &at, Qt::MouseButton button,
                              Qt::KeyboardModifiers modifiers)
{
    send(tree, QEvent::MouseButtonPress, at, button, button, modifiers);
}

void ActionTreeFixture::release(TLActionTreeWidget *tree, const QPoint &at, Qt::MouseButton button)
{
    // Unlike a press, where the button already counts as held, a release reports no button held
    // any more.
    send(tree, QEvent::MouseButtonRelease, at, button, Qt::NoButton, Qt::NoModifier);
}

void ActionTreeFixture::click(TLActionTreeWidget *tree, const QPoint &at)
{
    press(tree, at);
    release(tree, at);
}

// Follows Qt's own order of press, release, double click, release: the double click takes the
// place of a second press.
void ActionTreeFixture::doubleClick(TLActionTreeWidget *tree, const QPoint &at)
{
    click(tree, at);
    send(tree, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    release(tree, at);
}

QStringList ActionTreeFixture::describe(const QMenu *menu)
{
    QStringList entries;
    for (const QAction *action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}
