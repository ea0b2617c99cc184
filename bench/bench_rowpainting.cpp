// Paints an 800 x 600 item tree over a list of 2,000 items, each linked to
// three contexts, with the row delegate: full repaints, the first one on a
// freshly loaded model, and repaints as a drag moves over the rows.
#include "ActionModel.h"
#include "AppGlobals.h"
#include "BWDBHelper.h"
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BenchTimer.h"
#include "TLActionDetailsViewDelegate.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QLoggingCategory>
#include <QMimeData>
#include <QTextStream>
#include <QTreeView>

#include <memory>

namespace {

// A tree set up as the item list shows one: rows painted and sized by the
// delegate, no header, 14 pixels per level, only the name column.
void setUpView(QTreeView &view, TLActionDetailsViewDelegate &delegate, ActionModel &model)
{
    view.setHeaderHidden(true);
    view.setIndentation(14);
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(false);
    view.setDragDropMode(QAbstractItemView::DragDrop);
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    for (int column = 1; column < model.columnCount(); ++column)
        view.setColumnHidden(column, true);
    view.expandAll();
}

} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    // The delegate's pickers load their files from beside the executable.
    setAppDirPath(QCoreApplication::applicationDirPath());
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false"));
    QTextStream out(stdout);

    const BenchDatabaseSpec spec = BenchDatabaseSpec::projectOf2000Items();
    BenchDatabaseContents contents;
    if (!environment.isValid() || !BenchDatabase::openAndFill(QStringLiteral("bench_rowpainting"), spec, &contents))
        return 1;

    const QSqlDatabase db = BWDBHelper::masterDatabase();
    const auto build = [&] {
        return new ActionModel(db, contents.projectUids.first(), 0, QString(), QDateTime(), QDateTime(), 7, 3, 0,
                               QString(), QString(), 0, 0);
    };
    std::unique_ptr<ActionModel> model(build());
    TLActionDetailsViewDelegate delegate;
    delegate.setWidth(800);
    QTreeView view;
    view.resize(800, 600);
    setUpView(view, delegate, *model);
    view.show();
    QCoreApplication::processEvents();
    out << "list of " << model->rowCount() << " top-level rows; viewport " << view.viewport()->width() << " x "
        << view.viewport()->height() << "\n";
    out.flush();

    // A new model per run: the rows' tokens and counts are read in blocks.
    BenchTimer::measure(
        QStringLiteral("first full repaint of a new list"), 7, [&] { view.viewport()->repaint(); },
        [&] {
            view.setModel(nullptr);
            model.reset(build());
            setUpView(view, delegate, *model);
            QCoreApplication::processEvents();
        });
    BenchTimer::measure(QStringLiteral("full repaint"), 21, [&] { view.viewport()->repaint(); });

    // A drag of an item over the rows: every move repaints the viewport
    // with the drop indicator at the row under the pointer.
    QMimeData mime;
    mime.setData(QStringLiteral("fernlight/tlitems_id"), QByteArray("bench"));
    const auto dragAcross = [&] {
        for (int move = 0; move < 100; ++move) {
            const QPoint at(200, 5 + (move * 37) % 590);
            QDragMoveEvent event(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view.viewport(), &event);
            view.viewport()->repaint();
        }
    };
    const BenchTimer::Result drag = BenchTimer::measure(QStringLiteral("100 drag-move repaints"), 5, dragAcross);
    out << "  per repaint: " << drag.medianMs / 100 << " ms (median run)\n";
    return 0;
}
