/*
 * Builds the print dialog and manages what lives from one opening to the next. Each opening gets a
 * fresh printer and a preview widget that asks printCurrentList() to paint, so the preview shows
 * what the same code would print. The combo boxes write their index into the members that the
 * print run reads, then refresh the preview. Closing only hides the dialog; printer and preview
 * stay until the next opening or the destructor deletes them, the preview before the printer it
 * points to.
 */
#include "BWPrintManager.h"

#include "BWMessageBox.h"
#include "Logging.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>

BWPrintManager::BWPrintManager(QWidget *parent)
    : QDialog(parent)
{
    auto *previewArea = new QWidget(this);
    // Stays empty until showPrintPreview() puts a preview widget into it.
    m_previewLayout = new QVBoxLayout(previewArea);
    m_previewLayout->setContentsMargins(0, 0, 0, 0);
    auto *previewColumn = new QVBoxLayout;
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->addSpacing(20);
    previewColumn->addWidget(previewArea);
    previewColumn->addSpacing(20);

    auto *listTypeLabel = new QLabel(tr("List Type:"), this);
    m_listTypeBox = new QComboBox(this);
    m_listTypeBox->setObjectName(QStringLiteral("listTypeBox"));
    m_listTypeBox->addItems({ tr("Checklist"), tr("Tasksheet") });
    m_listTypeBox->setCurrentIndex(m_listType);
    // Connected after the starting index is set, here and for the two boxes below, so that
    // building the dialog does not run the slots.
    connect(m_listTypeBox, &QComboBox::currentIndexChanged, this, &BWPrintManager::layoutSelectionChanged);

    auto *fontSizeLabel = new QLabel(tr("Font Size:"), this);
    m_fontSizeBox = new QComboBox(this);
    m_fontSizeBox->setObjectName(QStringLiteral("fontSizeBox"));
    // The position of an entry is its meaning: the index is handed to the task sheet delegate,
    // which picks its point size by it. Reordering or inserting entries here changes what is
    // printed. The same holds for the note sizes.
    m_fontSizeBox->addItems({ tr("Large"), tr("Normal"), tr("Small") });
    m_fontSizeBox->setCurrentIndex(m_fontSize);
    connect(m_fontSizeBox, &QComboBox::currentIndexChanged, this, &BWPrintManager::fontSizeSelectionChanged);

    auto *noteSizeLabel = new QLabel(tr("Note Size:"), this);
    m_noteSizeBox = new QComboBox(this);
    m_noteSizeBox->setObjectName(QStringLiteral("noteSizeBox"));
    m_noteSizeBox->addItems({ tr("Large"), tr("Normal"), tr("Small"), tr("None") });
    m_noteSizeBox->setCurrentIndex(m_noteSize);
    connect(m_noteSizeBox, &QComboBox::currentIndexChanged, this, &BWPrintManager::noteSizeSelectionChanged);

    // Needs the font and note size boxes to exist, so it comes after all three are built.
    updateSizeControls();

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(listTypeLabel, 0, 0, Qt::AlignRight);
    grid->addWidget(m_listTypeBox, 0, 1);
    grid->addWidget(fontSizeLabel, 1, 0, Qt::AlignRight);
    grid->addWidget(m_fontSizeBox, 1, 1);
    grid->addWidget(noteSizeLabel, 2, 0, Qt::AlignRight);
    grid->addWidget(m_noteSizeBox, 2, 1);
    auto *settingsColumn = new QVBoxLayout;
    settingsColumn->setContentsMargins(0, 0, 0, 0);
    settingsColumn->addSpacing(20);
    settingsColumn->addLayout(grid);
    settingsColumn->addStretch(100);

    auto *contentRow = new QHBoxLayout;
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->addSpacing(22);
    contentRow->addLayout(previewColumn, 100);
    contentRow->addSpacing(10);
    contentRow->addLayout(settingsColumn, 0);
    contentRow->addSpacing(20);

    m_pdfButton = new QPushButton(QStringLiteral("Save as PDF..."), this);
    m_pdfButton->setDefault(true);
    connect(m_pdfButton, &QPushButton::clicked, this, &BWPrintManager::saveAsPDF);
    m_printButton = new QPushButton(QStringLiteral("Print"), this);
    m_printButton->setDefault(true);
    connect(m_printButton, &QPushButton::clicked, this, &BWPrintManager::print);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    // Reaches the override below, which Escape and closing the window go through as well.
    connect(m_cancelButton, &QPushButton::clicked, this, &BWPrintManager::reject);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addSpacing(20);
    buttonRow->addWidget(m_pdfButton);
    buttonRow->addStretch(100);
    buttonRow->addWidget(m_cancelButton);
    buttonRow->addWidget(m_printButton);
    buttonRow->addSpacing(20);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(contentRow);
    layout->addLayout(buttonRow);
    layout->addSpacing(12);

    setFixedSize(656, 600);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(false);
    setModal(true);
    setWindowTitle(tr("Tessaly Print Manager"));
    setWindowIcon(QIcon(QStringLiteral(":Pictorium Desktop/build/Checkmark16blue.png")));
}

BWPrintManager::~BWPrintManager()
{
    // Has to happen here: the members, and with them the printer, are destroyed before the base
    // class deletes its child widgets, and the preview would be left with a dangling printer.
    discardOpening();
}

void BWPrintManager::setModel(QAbstractItemModel *model)
{
    m_model = model;
    // A hidden dialog needs no refresh, since the next opening makes a new preview that reads the
    // model then.
    if (isVisible())
        updatePreview();
}

void BWPrintManager::setPageLayout(const QPageLayout &layout)
{
    m_pageLayout = layout;
}

void BWPrintManager::setUpPrinter(QPrinter &printer) const
{
    // The row delegates lay out in fixed pixel counts meant for 300 dpi. At another resolution the
    // rows would come out larger or smaller on paper.
    printer.setResolution(300);
    // A refused layout is only logged; the job goes on with the layout the printer has.
    if (m_pageLayout.isValid() && !printer.setPageLayout(m_pageLayout))
        qCWarning(lcExtras) << "the printer does not take the page layout" << m_pageLayout;
}

void BWPrintManager::showPrintPreview()
{
    qCDebug(lcExtras) << "void BWPrintManager::showPrintPreview()";
    // Clears the previous opening first, or two previews would share the layout and the old one
    // would lose its printer.
    discardOpening();
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    setUpPrinter(*m_printer);
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    // The signal ignores the returned bool, so a failure while painting the preview raises no
    // message box.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &BWPrintManager::printCurrentList);
    m_previewLayout->addWidget(m_preview);

    // Each opening starts with the checklist. The change runs layoutSelectionChanged(), which sets
    // the list type and disables the size boxes; font and note size keep their last choice.
    if (m_listTypeBox->currentIndex() != 0)
        m_listTypeBox->setCurrentIndex(0);
    show();
    m_listTypeBox->clearFocus();
    m_fontSizeBox->clearFocus();
    m_noteSizeBox->clearFocus();
}

void BWPrintManager::layoutSelectionChanged(int)
{
    qCDebug(lcExtras) << "void BWPrintManager::layoutSelectionChanged(int)";
    // Stored before the two calls below, because the size controls and the repainted preview both
    // read it.
    m_listType = m_listTypeBox->currentIndex();
    updateSizeControls();
    updatePreview();
    m_listTypeBox->clearFocus();
}

void BWPrintManager::fontSizeSelectionChanged(int)
{
    qCDebug(lcExtras) << "void BWPrintManager::fontSizeSelectionChanged(int)";
    m_fontSize = m_fontSizeBox->currentIndex();
    updatePreview();
    m_fontSizeBox->clearFocus();
}

void BWPrintManager::noteSizeSelectionChanged(int)
{
    qCDebug(lcExtras) << "void BWPrintManager::noteSizeSelectionChanged(int)";
    m_noteSize = m_noteSizeBox->currentIndex();
    updatePreview();
    m_noteSizeBox->clearFocus();
}

void BWPrintManager::reject()
{
    qCDebug(lcExtras) << "void BWPrintManager::reject()";
    // Does not call the base class, so the dialog hides without sending rejected() or finished().
    takePreviewOut();
    hide();
}

void BWPrintManager::updateSizeControls()
{
    // The checklist is painted in fixed font sizes and without notes, so the two boxes would have
    // no effect there.
    const bool taskSheet = m_listType != 0;
    m_fontSizeBox->setEnabled(taskSheet);
    m_noteSizeBox->setEnabled(taskSheet);
}

void BWPrintManager::updatePreview()
{
    if (m_preview)
        m_preview->updatePreview();
}

void BWPrintManager::takePreviewOut()
{
    if (!m_preview)
        return;
    // The widget leaves the layout but is not deleted, and m_preview still points to it for
    // discardOpening().
    m_previewLayout->removeWidget(m_preview);
    m_preview->hide();
}

void BWPrintManager::discardOpening()
{
    // The preview and the system print dialog hold the printer: they go first.
    delete m_printDialog;
    // Both pointers are QPointers: they turn null once their object is gone, so deleting is
    // harmless before the first opening, and also when the print dialog has already deleted
    // itself.
    delete m_preview;
    m_printer.reset();
}

void BWPrintManager::reportFailure(const QString &title, const QString &text)
{
    BWMessageBox box(this);
    box.setText(title);
    // As rich text, so that the characters of a file name show as they are.
    box.setInformativeText(Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
    box.setAcceptButtonText(tr("Close"));
    // Blocks until the box is closed; the callers return straight afterwards and leave the print
    // manager open.
    box.exec();
}
