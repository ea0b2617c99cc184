/*
 * Drives the print window through its buttons, combo boxes and dialogs, and checks the PDF files
 * that come out. A test opens the preview, sets the boxes, arranges the answer to the coming
 * dialog and then clicks, because the save dialog runs inside the click. Files handed to the
 * desktop are caught in a UrlCatcher, and finished PDFs are read back as text and positions. The
 * page break test skips the dialogs and prints straight to a printer of its own with a chosen page
 * size.
 */
#include "BWHelper.h"
#include "BWMessageBox.h"
#include "BWPrintManager.h"
#include "DialogDriver.h"
#include "ItemFixture.h"
#include "MessageBoxWatch.h"
#include "PrintTestSupport.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "UrlCatcher.h"

#include <QComboBox>
#include <QFileDialog>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace PrintTestSupport;

namespace {

// Finds a button by its visible text, so a changed caption yields null here. The tests use the
// result unchecked, and builtHidden is where a missing button gets a readable failure.
QPushButton *button(const BWPrintManager &manager, const QString &text)
{
    for (QPushButton *b : manager.findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

QComboBox *box(const BWPrintManager &manager, const QString &name)
{
    return manager.findChild<QComboBox *>(name);
}

// The preview of the current opening: the one in the dialog and shown.
QPrintPreviewWidget *shownPreview(const BWPrintManager &manager)
{
    // A child of a hidden window is not visible either, so this returns null once the manager is
    // closed, even while the preview object still exists.
    for (QPrintPreviewWidget *preview : manager.findChildren<QPrintPreviewWidget *>()) {
        if (preview->isVisible())
            return preview;
    }
    return nullptr;
}

// Must be called before the click that opens the dialog. The type test lets two answers wait at
// once, for a file dialog and a message box, without one taking the other's dialog. The returned
// flag tells afterwards whether the dialog came; without checking it, a dialog that was not shown
// would go unnoticed.
template<typename Dialog>
std::shared_ptr<bool> answer(std::function<void(Dialog *)> reply)
{
    return DialogDriver::answerNextModalWhere([](QWidget *w) { return qobject_cast<Dialog *>(w) != nullptr; },
                                              [reply](QWidget *w) { reply(qobject_cast<Dialog *>(w)); });
}

// Answers the save dialog with a file name.
std::shared_ptr<bool> chooseFile(const QString &path)
{
    return answer<QFileDialog>([path](QFileDialog *dialog) {
        dialog->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so it
        // still runs QFileDialog's own version, which deals with the selected file.
        static_cast<QDialog *>(dialog)->accept();
    });
}

// A PDF printer on a page with no margins. Page sizes are whole points.
void pdfPage(QPrinter &printer, const QString &path, int dpi, const QSizeF &points)
{
    // The resolution turns points into device pixels: 210 points at 288 dpi are 210 * 288 / 72 =
    // 840 pixels. With no margins the whole page height is available to the rows.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(dpi);
    printer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
}

// Not in printing order, so use it for "is it there" checks. The first three form a chain of
// parent, child and grandchild; savesTheListAsPdf relies on that for the indents.
const QStringList kTitles { "Order seeds",   "Compare catalogues", "Call the nursery",
                            "Fix the fence", "Water the roses",    "Pull the weeds" };

} // namespace

class TestBWPrintManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Global data: each test function, and each of its own data rows, runs once per backend.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        // The list must be in the database before the ListModel below is built.
        QVERIFY(openList(backend));
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        // Catches file URLs, so a saved PDF is recorded in opened instead of starting a viewer.
        m_urls = std::make_unique<UrlCatcher>(QStringList { QStringLiteral("file") });
        m_model = std::make_unique<ListModel>();
        m_manager = std::make_unique<BWPrintManager>();
        m_manager->setModel(m_model.get());
    }
    void cleanup()
    {
        // The manager was given a plain pointer to the model, so it goes first. The temporary
        // folder stays until the next init replaces it.
        m_manager.reset();
        m_model.reset();
        m_urls.reset();
    }

    void builtHidden()
    {
        const BWPrintManager &manager = *m_manager;
        QVERIFY(!manager.isVisible());
        QCOMPARE(manager.windowTitle(), QStringLiteral("Tessaly Print Manager"));
        QCOMPARE(manager.size(), QSize(656, 600));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(manager.minimumSize(), manager.maximumSize());
        QCOMPARE(manager.windowModality(), Qt::WindowModal);
        QVERIFY(!manager.windowIcon().isNull());
        const auto entries = [&](const QString &name) {
            QStringList texts;
            for (int i = 0; i < box(manager, name)->count(); ++i)
                texts << box(manager, name)->itemText(i);
            return texts;
        };
        QCOMPARE(entries("listTypeBox"), QStringList({ "Checklist", "Tasksheet" }));
        QCOMPARE(entries("fontSizeBox"), QStringList({ "Large", "Normal", "Small" }));
        QCOMPARE(entries("noteSizeBox"), QStringList({ "Large", "Normal", "Small", "None" }));
        // Index 1 is "Normal" in both boxes.
        QCOMPARE(box(manager, "fontSizeBox")->currentIndex(), 1);
        QCOMPARE(box(manager, "noteSizeBox")->currentIndex(), 1);
        // The sizes belong to the task sheet, and the window starts with the checklist chosen.
        QVERIFY(!box(manager, "fontSizeBox")->isEnabled());
        QVERIFY(!box(manager, "noteSizeBox")->isEnabled());
        for (const QString &text : QStringList { "Print", "Cancel", "Save as PDF..." })
            QVERIFY2(button(manager, text), qPrintable(text));
    }

    // Each opening shows a new preview of the list as a checklist; the
    // sizes of the task sheet are kept from one opening to the next.
    void previewOpensAndReopens()
    {
        BWPrintManager &manager = *m_manager;
        manager.showPrintPreview();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        QPrintPreviewWidget *first = shownPreview(manager);
        QVERIFY(first);
        // The preview lays out its pages once events are processed, so the count has to be waited
        // for.
        QTRY_VERIFY(first->pageCount() == 1);
        QCOMPARE(box(manager, "listTypeBox")->currentIndex(), 0);
        TestEnvironment::grab(&manager, QStringLiteral("print-manager-checklist"));

        // Expects a repaint for each of the three box changes below. The lower bound leaves room
        // for extra ones.
        QSignalSpy repaints(first, &QPrintPreviewWidget::paintRequested);
        box(manager, "listTypeBox")->setCurrentIndex(1);
        QVERIFY(box(manager, "fontSizeBox")->isEnabled());
        QVERIFY(box(manager, "noteSizeBox")->isEnabled());
        // Both sizes are moved off their default of 1; otherwise the checks after reopening could
        // not tell a kept size from a reset one.
        box(manager, "fontSizeBox")->setCurrentIndex(0);
        box(manager, "noteSizeBox")->setCurrentIndex(2);
        QTRY_VERIFY(repaints.count() >= 3);
        TestEnvironment::grab(&manager, QStringLiteral("print-manager-tasksheet"));

        button(manager, "Cancel")->click();
        QVERIFY(!manager.isVisible());
        QVERIFY(!shownPreview(manager));

        // A QPointer turns null when its object is deleted, so it proves that reopening destroyed
        // the old preview and did not merely hide it.
        const QPointer<QPrintPreviewWidget> old = first;
        manager.showPrintPreview();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        QVERIFY(!old);
        QVERIFY(shownPreview(manager));
        // The list type falls back to the checklist, which disables the size boxes again, yet
        // their indexes 0 and 2 survive.
        QCOMPARE(box(manager, "listTypeBox")->currentIndex(), 0);
        QVERIFY(!box(manager, "fontSizeBox")->isEnabled());
        QCOMPARE(box(manager, "fontSizeBox")->currentIndex(), 0);
        QCOMPARE(box(manager, "noteSizeBox")->currentIndex(), 2);
        box(manager, "listTypeBox")->setCurrentIndex(1);
        QVERIFY(box(manager, "fontSizeBox")->isEnabled());
        QCOMPARE(box(manager, "fontSizeBox")->currentIndex(), 0);

        // Escape cancels as well.
        QTest::keyClick(&manager, Qt::Key_Escape);
        QVERIFY(!manager.isVisible());
    }

    // Both layouts print every item, subitems indented under their parent.
    void savesTheListAsPdf_data()
    {
        // The numbers are combo box indexes: list type 0 is the checklist and 1 the task sheet;
        // sizes run 0 Large, 1 Normal, 2 Small, and note size 3 is None.
        QTest::addColumn<int>("listType");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("noteSize");
        QTest::newRow("checklist") << 0 << 1 << 1;
        QTest::newRow("tasksheet, normal") << 1 << 1 << 1;
        QTest::newRow("tasksheet, large, large notes") << 1 << 0 << 0;
        QTest::newRow("tasksheet, small, small notes") << 1 << 2 << 2;
        QTest::newRow("tasksheet, no notes") << 1 << 1 << 3;
    }
    void savesTheListAsPdf()
    {
        QFETCH(int, listType);
        QFETCH(int, fontSize);
        QFETCH(int, noteSize);
        BWPrintManager &manager = *m_manager;
        manager.showPrintPreview();
        // The boxes are set after opening, since opening puts the list type back to the checklist.
        // For the checklist row the size boxes are disabled, but setCurrentIndex works on them all
        // the same.
        box(manager, "listTypeBox")->setCurrentIndex(listType);
        box(manager, "fontSizeBox")->setCurrentIndex(fontSize);
        box(manager, "noteSizeBox")->setCurrentIndex(noteSize);

        // The data tag puts blanks and commas into the file name, as in "Task List tasksheet, no
        // notes.pdf", so the path and its URL are tested with them too.
        const QString path = m_temp->filePath(QStringLiteral("Task List %1.pdf").arg(QTest::currentDataTag()));
        const auto answered = chooseFile(path);
        button(manager, "Save as PDF...")->click();
        QVERIFY(*answered);
        QVERIFY(!manager.isVisible());
        // A successful save closes the window and hands exactly one file to the viewer.
        QCOMPARE(m_urls->opened, QList<QUrl>({ QUrl::fromLocalFile(path) }));

        PrintedPdf pdf;
        QVERIFY2(pdf.load(path), qPrintable(pdf.error()));
        QCOMPARE(pdf.pageCount(), 1);
        pdf.renderPages(QStringLiteral("print-pdf-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(',')));
        // Text read back from a PDF may be spaced or broken differently from the source, so blanks
        // are taken out of both sides before comparing.
        const QString text = withoutBlanks(pdf.text(0));
        for (const QString &title : kTitles)
            QVERIFY2(text.contains(withoutBlanks(title)), qPrintable(title + " in " + text));
        for (const QString &more : QStringList { "Garden Plan", "Anna", "Shed" })
            QVERIFY2(text.contains(withoutBlanks(more)), qPrintable(more));
        // Formatted by the program's own helper, so the check does not depend on a fixed date
        // format.
        const QString date = withoutBlanks(BWHelper::storedToDisplayString(ItemFixture::at(3, 15, 9)));
        QVERIFY2(text.contains(date), qPrintable(date + " in " + text));
        // Notes are printed on the task sheet unless their size is None: list type 1 with note
        // size 1 gives true, 1 with 3 gives false, and the checklist gives false whatever the
        // size.
        const bool notes = listType == 1 && noteSize != 3;
        QCOMPARE(text.contains(withoutBlanks("Ask for the organic ones")), notes);
        QCOMPARE(text.contains(withoutBlanks(catalogNoteLine(1))), notes);

        // Subitems are 40 device pixels (9.6 points) further right.
        const qreal parent = pdf.boundsOf(0, "Order seeds").left();
        // At 300 dpi, 40 pixels are 40 * 72 / 300 = 9.6 points. Each level is measured against the
        // one above it, so the grandchild ends up about 19.2 points right of the top level.
        const qreal child = pdf.boundsOf(0, "Compare catalogues").left();
        const qreal grandchild = pdf.boundsOf(0, "Call the nursery").left();
        QVERIFY2(qAbs(child - parent - 9.6) < 1, qPrintable(QStringLiteral("%1 %2").arg(parent).arg(child)));
        QVERIFY2(qAbs(grandchild - child - 9.6) < 1, qPrintable(QStringLiteral("%1 %2").arg(child).arg(grandchild)));
        // An item after the nested ones must return to the left edge, which shows that the indent
        // does not pile up from row to row.
        const qreal topLevel = pdf.boundsOf(0, "Fix the fence").left();
        QVERIFY2(qAbs(topLevel - parent) < 1, qPrintable(QStringLiteral("%1 %2").arg(parent).arg(topLevel)));
    }

    void pdfFileNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // ".pdf" is added just to a name without a suffix. Another suffix is kept as typed, and
        // the file still holds a PDF, as the check of its first bytes shows.
        QTest::newRow("no suffix") << "tasks" << "tasks.pdf";
        QTest::newRow("pdf") << "tasks.pdf" << "tasks.pdf";
        QTest::newRow("other suffix") << "tasks.txt" << "tasks.txt";
    }
    void pdfFileNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        m_manager->showPrintPreview();
        const auto answered = chooseFile(m_temp->filePath(chosen));
        button(*m_manager, "Save as PDF...")->click();
        QVERIFY(*answered);
        const QString path = m_temp->filePath(written);
        QCOMPARE(m_urls->opened, QList<QUrl>({ QUrl::fromLocalFile(path) }));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
    }

    // No catcher: the offscreen platform opens no file, as a desktop
    // without a PDF viewer. The PDF is saved and the user told so.
    void aPdfNothingOpensIsTold()
    {
        m_urls.reset();
        BWPrintManager &manager = *m_manager;
        manager.showPrintPreview();
        const QString path = m_temp->filePath(QStringLiteral("Task List.pdf"));
        // Must exist before the click, so that it is there to accept the notice when it appears.
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        const auto answered = chooseFile(path);
        button(manager, "Save as PDF...")->click();
        QVERIFY(*answered);
        // The notice may come up after the click has returned, hence the wait of up to three
        // seconds.
        QVERIFY(boxes.waitForBoxes(1, 3000));
        const MessageBoxWatch::Seen notice = boxes.seen().first();
        QCOMPARE(notice.text, QStringLiteral("The file could not be opened"));
        // The message shows the path in the platform's own notation, so the expected path is
        // converted as well.
        QVERIFY2(notice.shownInformativeText.contains(QDir::toNativeSeparators(path)),
                 qPrintable(notice.shownInformativeText));
        QVERIFY(!manager.isVisible());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
    }

    void pdfThatCannotBeWritten()
    {
        BWPrintManager &manager = *m_manager;
        manager.showPrintPreview();
        // The folder does not exist, so the file cannot be created.
        const QString path = m_temp->filePath(QStringLiteral("missing folder/list.pdf"));
        QString notice;
        const auto chosen = chooseFile(path);
        const auto told = answer<BWMessageBox>([&notice](BWMessageBox *box) {
            // Joins title and details with a bar, so that one string can be checked for both.
            notice = box->text() + QLatin1Char('|') + box->informativeText();
            box->accept();
        });
        // Besides silencing the warning, this makes the test fail if the warning does not come. It
        // has to be set up before the click.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QPainter::begin"));
        button(manager, "Save as PDF...")->click();
        QVERIFY(*chosen);
        QVERIFY(*told);
        QVERIFY2(notice.startsWith("PDF Not Saved|") && notice.contains("list.pdf"), qPrintable(notice));
        QVERIFY(m_urls->opened.isEmpty());
        QVERIFY(!QFile::exists(path));
        // Still open for another try.
        QVERIFY(manager.isVisible());
        QVERIFY(shownPreview(manager));
    }

    void cancelledSaveKeepsThePreview()
    {
        BWPrintManager &manager = *m_manager;
        manager.showPrintPreview();
        QString proposed;
        // Notes what the dialog offers before rejecting it. value(0) gives an empty text if no
        // file is selected, where first() would fail.
        const auto answered = answer<QFileDialog>([&proposed](QFileDialog *dialog) {
            proposed = dialog->windowTitle() + QLatin1Char('|') + dialog->selectedFiles().value(0) + QLatin1Char('|')
                + dialog->nameFilters().join(QLatin1Char(';'));
            dialog->reject();
        });
        button(manager, "Save as PDF...")->click();
        QVERIFY(*answered);
        // The folder between the title and the file name depends on the machine, so just the two
        // ends are compared.
        QVERIFY2(proposed.startsWith("Save as PDF|") && proposed.endsWith("/Tessaly Task List.pdf|PDF (*.pdf)"),
                 qPrintable(proposed));
        QVERIFY(manager.isVisible());
        QVERIFY(shownPreview(manager));
        QVERIFY(m_urls->opened.isEmpty());
    }

    // Printing goes through the system print dialog; cancelling it keeps
    // the preview open.
    void printsThroughThePrintDialog()
    {
        BWPrintManager &manager = *m_manager;
        manager.showPrintPreview();
        button(manager, "Print")->click();
        // Unlike the save dialog, this one stays open after click() returns, so it can be looked
        // up and handled from here.
        QPrintDialog *dialog = manager.findChild<QPrintDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Print Document"));
        dialog->reject();
        QVERIFY(manager.isVisible());
        QVERIFY(shownPreview(manager));

        // The rejected dialog may linger until events are processed. Without this wait the next
        // lookup could find the old one.
        QTRY_VERIFY(!manager.findChild<QPrintDialog *>());
        button(manager, "Print")->click();
        dialog = manager.findChild<QPrintDialog *>();
        QVERIFY(dialog);
        const QString path = m_temp->filePath(QStringLiteral("printed.pdf"));
        // Turns the dialog's printer into a PDF writer, so the test prints to a file and needs no
        // real printer. This has to happen before the dialog is accepted, because printing starts
        // then.
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(path);
        dialog->done(QDialog::Accepted);
        QVERIFY(!manager.isVisible());
        // A printed document is not opened in the viewer, in contrast to a saved one, even though
        // the output here is a file.
        QVERIFY(m_urls->opened.isEmpty());
        PrintedPdf pdf;
        QVERIFY2(pdf.load(path), qPrintable(pdf.error()));
        QCOMPARE(pdf.pageCount(), 1);
        pdf.renderPages(QStringLiteral("print-dialog-pdf"));
        QVERIFY2(withoutBlanks(pdf.text(0)).contains(withoutBlanks("Pull the weeds")), qPrintable(pdf.text(0)));
    }

    // Rows never split: one that would reach the page's bottom edge starts
    // the next page; one taller than a page stands alone on its page, and
    // the first page is never left blank.
    void pageBreaks_data()
    {
        // pageHeight is pagePoints * dpi / 72, rounded: 210 at 288 dpi gives 840, 202 at 300 gives
        // 841.67 and so 842, and 24 at 300 gives 100. The last column lists the titles expected on
        // each page.
        QTest::addColumn<int>("listType");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("pagePoints");
        QTest::addColumn<int>("pageHeight");
        QTest::addColumn<QList<QStringList>>("pages");
        // In list order: open items first, flagged first, by priority.
        const QStringList all { "Order seeds", "Compare catalogues", "Call the nursery", "Water the roses",
                                "Pull the weeds", "Fix the fence" };
        // Five checklist rows of 168 end exactly at the bottom of 840.
        QTest::newRow("checklist, 840 high") << 0 << "P" << 288 << 210 << 840
                                             << QList<QStringList> { all.mid(0, 4), all.mid(4) };
        // Five rows end at 5 * 168 = 840, short of the edge at 842, so five fit. On the page of
        // 840 the fifth would touch the edge, so it moves on and four remain.
        QTest::newRow("checklist, 842 high") << 0 << "P" << 300 << 202 << 842
                                             << QList<QStringList> { all.mid(0, 5), all.mid(5) };
        QList<QStringList> single;
        // On a page of 100 pixels no row fits, so six items take six pages.
        for (const QString &title : all)
            single << QStringList { title };
        QTest::newRow("task sheet, page lower than a row") << 1 << "P" << 300 << 24 << 100 << single;
        // A list without items still prints one page, with none of the titles on it.
        QTest::newRow("empty list") << 0 << "GLOBAL INBOX" << 300 << 202 << 842 << QList<QStringList> { {} };
    }
    void pageBreaks()
    {
        QFETCH(int, listType);
        QFETCH(QString, list);
        QFETCH(int, dpi);
        QFETCH(int, pagePoints);
        QFETCH(int, pageHeight);
        QFETCH(QList<QStringList>, pages);
        ListModel model(list);
        BWPrintManager &manager = *m_manager;
        manager.setModel(&model);
        manager.showPrintPreview();
        box(manager, "listTypeBox")->setCurrentIndex(listType);

        const QString path = m_temp->filePath(QStringLiteral("pages.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        pdfPage(printer, path, dpi, QSizeF(576, pagePoints));
        // Checks the assumption behind the data rows: if the printer rounded the height
        // differently, the expected breaks would no longer hold.
        QCOMPARE(printer.height(), pageHeight);
        // Prints in the layout now chosen in listTypeBox, to the printer passed in, with no
        // dialog.
        QVERIFY(manager.printCurrentList(&printer));

        PrintedPdf pdf;
        QVERIFY2(pdf.load(path), qPrintable(pdf.error()));
        pdf.renderPages(QStringLiteral("print-pages-%1").arg(QTest::currentDataTag()).replace(' ', '-').remove(','));
        QCOMPARE(pdf.pageCount(), pages.size());
        // Records each find as page and title, such as "1:Fix the fence". A title printed on two
        // pages appears twice and fails the comparison.
        QStringList seen;
        for (int page = 0; page < pages.size(); ++page) {
            const QString text = withoutBlanks(pdf.text(page));
            for (const QString &title : all())
                if (text.contains(withoutBlanks(title)))
                    seen << QString::number(page) + ':' + title;
        }
        QStringList expected;
        for (int page = 0; page < pages.size(); ++page)
            for (const QString &title : pages.at(page))
                expected << QString::number(page) + ':' + title;
        // The search follows kTitles and the expectation follows the list, so both are sorted. The
        // order of rows within a page is therefore not checked.
        seen.sort();
        expected.sort();
        QCOMPARE(seen, expected);
    }

private:
    // Named like the local list in pageBreaks_data, which has the same titles in printing order.
    static QStringList all() { return kTitles; }

    // What the program hands to the system's viewer.
    std::unique_ptr<UrlCatcher> m_urls;
    std::unique_ptr<QTemporaryDir> m_temp;
    // Declared before the manager, so that the manager is also destroyed first when the members go
    // without cleanup.
    std::unique_ptr<ListModel> m_model;
    std::unique_ptr<BWPrintManager> m_manager;
};

TESSALY_TEST_MAIN(TestBWPrintManager)
#include "tst_bwprintmanager.moc"
