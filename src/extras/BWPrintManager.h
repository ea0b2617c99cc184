#pragma once

#include <QDialog>
#include <QPageLayout>
#include <QPointer>

#include <memory>

class QAbstractItemModel;
class QComboBox;
class QModelIndex;
class QPainter;
class QPrintDialog;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QStyleOptionViewItem;
class QStyledItemDelegate;
class QVBoxLayout;

// The print dialog of the current item list: a preview, the choice of
// layout (checklist or task sheet, the latter with a font and a note size),
// printing and saving as PDF. Every item of the list, subitems included,
// becomes one row; rows follow each other down the pages and are never split.
class BWPrintManager : public QDialog
{
    Q_OBJECT
public:
    explicit BWPrintManager(QWidget *parent = nullptr);
    ~BWPrintManager() override;

    // The list to print; not owned. An open preview shows the new list.
    void setModel(QAbstractItemModel *model);
    // Opens the dialog for a new print job, without blocking.
    void showPrintPreview();
    // Paper, orientation and margins of the preview, printing and PDF
    // output from the next opening on (the page setup's choice); an invalid
    // layout leaves the printer's defaults.
    void setPageLayout(const QPageLayout &layout);
    QPageLayout pageLayout() const { return m_pageLayout; }

private Q_SLOTS:
    void layoutSelectionChanged(int);
    void fontSizeSelectionChanged(int);
    void noteSizeSelectionChanged(int);

public Q_SLOTS:
    void saveAsPDF();
    void print();
    void printDialogConfirmed();
    // Paints every row of the list onto the printer; false when the printer
    // could not be painted on (a PDF that cannot be written, for one).
    bool printCurrentList(QPrinter *printer);
    void reject() override;

private:
    // --- building and opening (BWPrintManager.cpp) ---
    void updateSizeControls();
    void updatePreview();
    // Takes the preview out of the dialog; it stays until the next opening.
    void takePreviewOut();
    // Deletes what the last opening made.
    void discardOpening();
    // A high-resolution printer at 300 dpi with the page layout.
    void setUpPrinter(QPrinter &printer) const;
    void reportFailure(const QString &title, const QString &text);

    // --- the print run (BWPrintManagerOutput.cpp) ---
    bool printRow(QPainter &painter, QPrinter &printer, const QStyledItemDelegate &delegate,
                  QStyleOptionViewItem &option, const QModelIndex &index);

    QPointer<QAbstractItemModel> m_model;
    std::unique_ptr<QPrinter> m_printer;
    QVBoxLayout *m_previewLayout = nullptr;
    QPointer<QPrintPreviewWidget> m_preview;
    QPointer<QPrintDialog> m_printDialog;
    QComboBox *m_listTypeBox = nullptr;
    QComboBox *m_fontSizeBox = nullptr;
    QComboBox *m_noteSizeBox = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_pdfButton = nullptr;
    QPageLayout m_pageLayout;
    int m_listType = 0;
    int m_fontSize = 1;
    int m_noteSize = 1;
    // Of the run in progress, in device pixels of the printer.
    int m_verticalPosition = 0;
    int m_pageHeight = 0;
};
