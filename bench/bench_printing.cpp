// Prints a project of 2,000 items (with their subtasks, each linked to
// three contexts, a fifth with attachments, every item with a three-line
// note) to PDF as a checklist and as a task sheet, and times the preview's
// repaint after a change of layout.
#include "ActionModel.h"
#include "BWDBHelper.h"
#include "BWPrintManager.h"
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BenchTimer.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextStream>

#include <memory>

namespace {

// One PDF written by the print manager's print run; its size in KiB.
qint64 printToPdf(BWPrintManager &manager, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(300);
    if (!manager.printCurrentList(&printer))
        return -1;
    return QFileInfo(path).size() / 1024;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false"));
    QTextStream out(stdout);

    BenchDatabaseSpec spec = BenchDatabaseSpec::projectOf2000Items();
    // All 2,000 in the list: none in the Inbox, deleted or above level 0.
    spec.inboxPercent = 0;
    spec.deletedPercent = 0;
    spec.protectedPercent = 0;
    BenchDatabaseContents contents;
    if (!environment.isValid() || !BenchDatabase::openAndFill(QStringLiteral("bench_printing"), spec, &contents))
        return 1;
    if (!BWDBHelper::runCommand(QStringLiteral("update tlitems set comment=?"),
                                { QStringLiteral("Call the supplier about the delivery date.\n"
                                                 "Check the invoice against the order.\nFile it.") })) {
        QTextStream(stderr) << "bench_printing: the notes could not be written\n";
        return 1;
    }

    // Everything of the project, completed items too.
    ActionModel model(BWDBHelper::masterDatabase(), contents.projectUids.first(), ActionModelListMode, QString(),
                      QDateTime(), QDateTime(), 7, 3, 0, QString(), QString(), 0, 0);
    int rows = 0;
    const std::function<void(const QModelIndex &)> countRows = [&](const QModelIndex &parent) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            ++rows;
            countRows(model.index(row, 0, parent));
        }
    };
    countRows(QModelIndex());
    out << "list of " << model.rowCount() << " top-level rows, " << rows << " rows in all\n";
    out.flush();

    BWPrintManager manager;
    manager.setModel(&model);
    manager.showPrintPreview();
    QCoreApplication::processEvents();
    auto *listType = manager.findChild<QComboBox *>(QStringLiteral("listTypeBox"));
    auto *preview = manager.findChild<QPrintPreviewWidget *>();
    if (!listType || !preview)
        return 1;

    const QString folder = environment.root();
    qint64 kib = 0;
    BenchTimer::measure(QStringLiteral("checklist to PDF"), 5,
                        [&] { kib = printToPdf(manager, folder + QStringLiteral("/checklist.pdf")); });
    out << "  " << kib << " KiB\n";
    out.flush();
    BenchTimer::measure(QStringLiteral("preview repaint, checklist"), 5, [&] { preview->updatePreview(); });
    out << "  " << preview->pageCount() << " pages\n";
    out.flush();

    listType->setCurrentIndex(1);
    BenchTimer::measure(QStringLiteral("task sheet to PDF"), 5,
                        [&] { kib = printToPdf(manager, folder + QStringLiteral("/tasksheet.pdf")); });
    out << "  " << kib << " KiB\n";
    out.flush();
    BenchTimer::measure(QStringLiteral("preview repaint, task sheet"), 5, [&] { preview->updatePreview(); });
    out << "  " << preview->pageCount() << " pages\n";
    out.flush();
    return 0;
}
