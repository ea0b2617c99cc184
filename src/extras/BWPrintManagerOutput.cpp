/*
 * Runs the print job for preview, paper and PDF through one function, printCurrentList(). It picks
 * the delegate for the chosen list type and walks the model depth first; printRow() measures a
 * row, starts a new page if needed, paints it and then goes into its children. The vertical
 * position and page height are members shared by this recursion and set anew for each run, so runs
 * must not overlap. Any failure travels back as false and stops the remaining rows.
 */
#include "BWPrintManager.h"

#include "BWPrintChecklistViewDelegate.h"
#include "BWPrintTasklistViewDelegate.h"
#include "DatabaseFiles.h"
#include "FileDialogs.h"
#include "Logging.h"
#include "UnopenedUrlNotice.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>
#include <QUrl>

bool BWPrintManager::printCurrentList(QPrinter *printer)
{
    qCDebug(lcExtras) << "void BWPrintManager::printCurrentList(QPrinter*)";
    if (!printer)
        return false;
    // Printed over, a file of the database would lose its contents and
    // SQLite its locks.
    if (DatabaseFiles::isInUse(printer->outputFileName())) {
        qCWarning(lcExtras) << "Not printing over a file of the database in use:" << printer->outputFileName();
        return false;
    }
    QPainter painter;
    if (!painter.begin(printer)) {
        qCWarning(lcExtras) << "Cannot print to" << printer->outputFileName();
        return false;
    }
    // Without a model, or when the model has been deleted, the job has no rows but still counts as
    // printed if the painter ends well.
    const int rows = m_model ? m_model->rowCount(QModelIndex()) : 0;
    m_verticalPosition = 0;
    m_pageHeight = printer->height();

    std::unique_ptr<QStyledItemDelegate> delegate;
    if (m_listType == 0) {
        delegate = std::make_unique<BWPrintChecklistViewDelegate>();
    } else {
        auto taskSheet = std::make_unique<BWPrintTasklistViewDelegate>();
        taskSheet->setFontSize(m_fontSize);
        taskSheet->setNoteSize(m_noteSize);
        // Row heights are measured on the device they are painted on, so notes wrap alike in both.
        // The delegate keeps the bare pointer, but lives only as long as this function.
        taskSheet->setMeasuringDevice(printer);
        delegate = std::move(taskSheet);
    }

    QStyleOptionViewItem option;
    option.rect.setTop(0);
    bool printed = true;
    for (int row = 0; printed && row < rows; ++row) {
        const QModelIndex index = m_model->index(row, 0, QModelIndex());
        // Set again for each top-level row: setLeft() moves only the left edge and so changes the
        // width, which the next line puts right.
        option.rect.setLeft(0);
        option.rect.setWidth(printer->width());
        printed = printRow(painter, *printer, *delegate, option, index);
    }
    // end() stands first so that the job is finished even when a row has failed; with the operands
    // swapped it would be skipped then.
    return painter.end() && printed;
}

bool BWPrintManager::printRow(QPainter &painter, QPrinter &printer, const QStyledItemDelegate &delegate,
                              QStyleOptionViewItem &option, const QModelIndex &index)
{
    const int height = delegate.sizeHint(option, index).height();
    option.rect = QRect(option.rect.left(), m_verticalPosition, option.rect.width(), height);
    // A row that does not fit goes to the next page; one taller than a page
    // starts where it stands when the page is still empty.
    if (m_verticalPosition > 0 && m_verticalPosition + height >= m_pageHeight) {
        if (!printer.newPage()) {
            qCWarning(lcExtras) << "Cannot start a new page on" << printer.outputFileName();
            return false;
        }
        m_verticalPosition = 0;
        option.rect.moveTop(0);
    }
    delegate.paint(&painter, option, index);
    m_verticalPosition += height;

    const int children = m_model->rowCount(index);
    if (children == 0)
        return true;
    const int left = option.rect.left();
    // Moves the left edge by 40 pixels per level and keeps the right one: under a row 2400 wide,
    // children are 2360 wide and their children 2320.
    option.rect.setLeft(left + 40);
    bool printed = true;
    for (int row = 0; printed && row < m_model->rowCount(index); ++row)
        printed = printRow(painter, printer, delegate, option, m_model->index(row, 0, index));
    // The caller goes on with the same option for the next sibling, so the indent has to be undone
    // on failure and success alike.
    option.rect.setLeft(left);
    return printed;
}

void BWPrintManager::print()
{
    qCDebug(lcExtras) << "void BWPrintManager::print()";
    // There is no printer before the first opening, and then nothing happens.
    if (!m_printer)
        return;
    // Its button for printing to a file opens a file dialog of Qt's own.
    FileDialogs::prepareEveryDialog();
    // The dialog changes the settings of the preview's own printer, and printDialogConfirmed()
    // prints on that same object.
    auto *dialog = new QPrintDialog(m_printer.get(), this);
    dialog->setWindowTitle(tr("Print Document"));
    dialog->setModal(true);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::accepted, this, &BWPrintManager::printDialogConfirmed);
    // The deletion waits until control is back in the event loop, so the dialog outlives its own
    // signals; m_printDialog then becomes null by itself.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    m_printDialog = dialog;
    dialog->open();
}

void BWPrintManager::printDialogConfirmed()
{
    qCDebug(lcExtras) << "void BWPrintManager::printDialogConfirmed()";
    if (!printCurrentList(m_printer.get())) {
        reportFailure(tr("Printing Failed"), tr("The list could not be printed."));
        return;
    }
    takePreviewOut();
    hide();
}

void BWPrintManager::saveAsPDF()
{
    qCDebug(lcExtras) << "void BWPrintManager::saveAsPDF()";
    const QString proposed = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        + QStringLiteral("/Tessaly Task List.pdf");
    QString fileName = FileDialogs::saveFileName(this, tr("Save as PDF"), proposed, tr("PDF (*.pdf)"));
    if (fileName.isEmpty())
        return;
    // "Tasks" becomes "Tasks.pdf", while a name that has a suffix is kept as typed. The format is
    // set explicitly below, so such a file is a PDF too.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".pdf");

    // A printer of its own, so the output file and format do not carry over to the one used by
    // preview and paper.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(fileName);
    setUpPrinter(pdf);
    if (!printCurrentList(&pdf)) {
        // Nothing was saved: the dialog stays open for another name.
        reportFailure(tr("PDF Not Saved"),
                      tr("The file \"%1\" could not be written. Please choose another folder or name.")
                          .arg(QDir::toNativeSeparators(fileName)));
        return;
    }
    takePreviewOut();
    hide();
    // Saved either way; without a viewer the user learns where it went.
    UnopenedUrlNotice::openOrTell(this, QUrl::fromLocalFile(fileName));
}
