/*
 * Creates a small set of nested projects and contexts, shows a tree on them and offers helpers for
 * drag and menu tests. The rows have to be filled in before showTree, since it expands what its
 * new model holds at that moment. Tests then go from a uid to an index or a point in the tree, and
 * can read a menu's entries without opening it.
 */
#include "ProjectTreeFixture.h"

#include "TLProjectTreeWidget.h"

#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace ProjectTreeFixture {

bool fillRows()
{
    using namespace ProjectFixture;
    // Parents stand before their children, and && stops at the first row that fails, so true means
    // that all seven succeeded.
    return project(QStringLiteral("p"), QStringLiteral("Plan"))
        && project(QStringLiteral("p1"), QStringLiteral("Part"), QStringLiteral("p"))
        && project(QStringLiteral("p11"), QStringLiteral("Piece"), QStringLiteral("p1"))
        && project(QStringLiteral("q"), QStringLiteral("Quest"))
        && context(QStringLiteral("x"), QStringLiteral("Work"))
        && context(QStringLiteral("x1"), QStringLiteral("Desk"), QStringLiteral("x"))
        && context(QStringLiteral("y"), QStringLiteral("Yard"));
}

bool showTree(TLProjectTreeWidget *tree, std::unique_ptr<ProjectFixture::TestedProjectModel> &model)
{
    model = std::make_unique<ProjectFixture::TestedProjectModel>();
    tree->setModel(model.get());
    for (int c = 1; c < model->columnCount(); ++c)
        tree->setColumnHidden(c, true);
    tree->setHeaderHidden(true);
    tree->expandAll();
    tree->resize(260, 560);
    tree->show();
    return QTest::qWaitForWindowExposed(tree);
}

QModelIndex row(const TLProjectTreeWidget &tree, const QString &uid)
{
    // A tree without a model, or with one that is no ProjectModel, gives an invalid index.
    const auto *model = qobject_cast<const ProjectModel *>(tree.model());
    return model ? model->indexForUID(uid) : QModelIndex();
}

QPoint centreOf(const TLProjectTreeWidget &tree, const QString &uid)
{
    return tree.visualRect(row(tree, uid)).center();
}

QMimeData *dragData(const QString &kind, const QByteArray &payload)
{
    auto *data = new QMimeData;
    if (kind == QLatin1String("items")) {
        data->setData(QStringLiteral("fernlight/tlitems_id"), payload);
        // Item drags carry two formats besides the payload: a source list, fixed to GLOBAL INBOX,
        // and a plain text.
        data->setData(QStringLiteral("fernlight/drag/source/tlprojects_uid"), "GLOBAL INBOX");
        data->setText(QStringLiteral("An item"));
    } else if (kind == QLatin1String("projects")) {
        data->setData(QStringLiteral("fernlight/tlprojects_uid"), payload);
        data->setText(QStringLiteral("A project"));
    } else if (kind == QLatin1String("contexts")) {
        data->setData(QStringLiteral("fernlight/tlcontexts_uid"), payload);
        data->setText(QStringLiteral("A context"));
    } else if (kind == QLatin1String("urls")) {
        QList<QUrl> urls;
        for (const QByteArray &url : payload.split(' ')) {
            // Two blanks in a row give an empty piece, which is left out. A blank inside a URL has
            // to be written as %20.
            if (!url.isEmpty())
                urls << QUrl(QString::fromUtf8(url));
        }
        data->setUrls(urls);
    } else if (kind == QLatin1String("text")) {
        data->setText(QString::fromUtf8(payload));
    }
    return data;
}

QStringList describe(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions()) {
        // The order of these questions decides: a checkable entry with a submenu is listed as
        // "Name>", without its check state.
        if (action->isSeparator())
            out << QStringLiteral("-");
        else if (action->menu())
            out << action->text() + QLatin1Char('>');
        else if (action->isCheckable())
            out << action->text() + (action->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]"));
        else
            out << action->text();
    }
    return out;
}

// For "Sub/Entry" the first step finds Sub and moves into its menu; the second is the last and
// returns Entry. A step that is not found, or has no submenu to move into, gives null. Among equal
// texts the last one wins, and a text with a slash in it cannot be reached.
QAction *entry(const QMenu *menu, const QString &path)
{
    const QStringList steps = path.split(QLatin1Char('/'));
    const QMenu *level = menu;
    for (int i = 0; level && i < steps.size(); ++i) {
        QAction *found = nullptr;
        for (QAction *action : level->actions()) {
            if (action->text() == steps.at(i))
                found = action;
        }
        if (!found || i == steps.size() - 1)
            return found;
        level = found->menu();
    }
    return nullptr;
}

}
