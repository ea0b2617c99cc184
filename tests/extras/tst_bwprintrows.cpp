#include "BWPrintChecklistViewDelegate.h"
#include "BWPrintTasklistViewDelegate.h"
#include "FontWeight.h"
#include "ItemFixture.h"
#include "PrintTestSupport.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QFontMetricsF>
#include <QStyleOptionViewItem>

using namespace PrintTestSupport;

namespace {

// Rows are painted 2400 device pixels wide (8 inches at 300 dpi).
constexpr int kWidth = 2400;

QSize sizeFor(const QStyledItemDelegate &delegate, const QModelIndex &index, const QRect &rect)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    return delegate.sizeHint(option, index);
}

// Line spacing of the task sheet's note at a font size, on a 300 dpi page.
qreal noteLineSpacing(int fontSize, const QImage &page)
{
    const int base = fontSize == 0 ? 9 : fontSize == 2 ? 6 : 7;
    return QFontMetricsF(FontWeight::arial(base + 1), &page).lineSpacing();
}

} // namespace

class TestBWPrintRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY(openList(backend));
        m_model = std::make_unique<ListModel>();
        QCOMPARE(ItemFixture::treeText(*m_model), QStringLiteral("seeds(catalog(nursery)),roses,weeds,fence"));
    }
    void cleanup() { m_model.reset(); }

    void checklistRowsAreAllOneHeight_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("rectWidth");
        QTest::addColumn<int>("width");
        QTest::newRow("tokens, flag, note") << "seeds" << kWidth << kWidth;
        QTest::newRow("attachment, completed") << "fence" << kWidth << kWidth;
        QTest::newRow("plain") << "roses" << 1800 << 1800;
        // Without a width of its own a row takes the available width less
        // 14 per level.
        QTest::newRow("top level, no width") << "roses" << 0 << 1000;
        QTest::newRow("second level, no width") << "nursery" << 0 << 972;
    }
    void checklistRowsAreAllOneHeight()
    {
        QFETCH(QString, uid);
        QFETCH(int, rectWidth);
        QFETCH(int, width);
        BWPrintChecklistViewDelegate delegate;
        delegate.setWidth(1000);
        QCOMPARE(sizeFor(delegate, m_model->indexForUID(uid), QRect(0, 0, rectWidth, 0)), QSize(width, 168));
    }

    void checklistRowShowsTheItem_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("priorityMark");
        QTest::addColumn<bool>("attachment");
        QTest::addColumn<bool>("tokens");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<bool>("reviewDate");
        QTest::newRow("seeds") << "seeds" << false << true << false << true << true << true;
        QTest::newRow("fence") << "fence" << true << true << true << false << false << false;
        QTest::newRow("roses, priority 4") << "roses" << false << false << false << false << false << false;
    }
    void checklistRowShowsTheItem()
    {
        QFETCH(QString, uid);
        QFETCH(bool, completed);
        QFETCH(bool, priorityMark);
        QFETCH(bool, attachment);
        QFETCH(bool, tokens);
        QFETCH(bool, flagged);
        QFETCH(bool, reviewDate);
        BWPrintChecklistViewDelegate delegate;
        const QImage row = paintRow(delegate, m_model->indexForUID(uid), QRect(0, 0, kWidth, 168),
                                    QStringLiteral("print-checklist-%1").arg(uid));
        const int w = kWidth;

        // The frame from x 28 to w - 20, y 12 to 156, drawn in grey.
        QVERIFY(marks(row, QRect(27, 60, 3, 40)) > 0);
        QVERIFY(marks(row, QRect(w - 22, 60, 4, 40)) > 0);
        QCOMPARE(marks(row, QRect(0, 0, 26, 168)), 0);
        QCOMPARE(marks(row, QRect(0, 158, w, 10)), 0);
        // The divider: a faint and a solid hairline, sharp.
        QCOMPARE_PIXEL(row, 144, 80, QColor(233, 234, 237), 3);
        QCOMPARE_PIXEL(row, 148, 80, QColor(176, 180, 191), 3);
        QCOMPARE_PIXEL(row, 146, 80, QColor(Qt::white), 3);

        QVERIFY(marks(row, QRect(52, 28, 76, 76)) > 0);
        QCOMPARE(bluePixels(row, QRect(52, 28, 76, 76)) > 100, completed);
        // Below the check box (which ends at y 104), above the frame's edge.
        QCOMPARE(marks(row, QRect(56, 106, 64, 48)) > 0, priorityMark);
        QCOMPARE(marks(row, QRect(w - 676, 56, 56, 56)) > 0, attachment);

        // The title sits above the tokens, or lower down without them.
        const int titleTop = firstMarkedRow(row, QRect(160, 14, 600, 100));
        QVERIFY(titleTop >= 0);
        if (tokens) {
            QVERIFY2(titleTop >= 20 && titleTop < 40, qPrintable(QString::number(titleTop)));
            // The first token, Anna (R), filled light blue from x 172.
            QCOMPARE_PIXEL(row, 178, 94, QColor(234, 241, 252), 4);
            QVERIFY(marks(row, QRect(172, 88, 400, 52)) > 200);
        } else {
            QVERIFY2(titleTop >= 56 && titleTop < 76, qPrintable(QString::number(titleTop)));
            QCOMPARE(marks(row, QRect(156, 118, 800, 22)), 0);
        }

        // The list name beside the folder at w - 592, the date beside the
        // clock at w - 596.
        QVERIFY(marks(row, QRect(w - 592, 20, 56, 56)) > 0);
        QVERIFY(marks(row, QRect(w - 524, 24, 400, 56)) > 0);
        QVERIFY(marks(row, QRect(w - 596, 84, 60, 56)) > 0);
        QCOMPARE(marks(row, QRect(w - 524, 88, 500, 56)) > 0, reviewDate);
        // The flag, 88 wide at w - 160: 88 high when flagged, else 48.
        QVERIFY(marks(row, QRect(w - 160, 12, 88, 40)) > 0);
        QCOMPARE(marks(row, QRect(w - 160, 66, 88, 30)) > 0, flagged);
    }

    // A long title is shortened for its width on the page: it reaches close
    // to its end and stops before the list column.
    void checklistTitleFitsItsWidth()
    {
        QVERIFY(ItemFixture::item(QStringLiteral("long"),
                                  { { "name", QStringLiteral("A very long title that goes on and on ").repeated(6) },
                                    { "tlprojects_uid", "P" } }));
        ListModel model;
        BWPrintChecklistViewDelegate delegate;
        const QImage row = paintRow(delegate, model.indexForUID(QStringLiteral("long")), QRect(0, 0, kWidth, 168),
                                    QStringLiteral("print-checklist-long-title"));
        // No tokens: title from y 56; its width ends at w - 784 + 160, the
        // folder icon starts at w - 592.
        const int end = kWidth - 784 + 160;
        QVERIFY(marks(row, QRect(end - 80, 56, 80, 56)) > 0);
        QCOMPARE(marks(row, QRect(end + 1, 56, kWidth - 600 - end - 1, 56)), 0);
    }

    // Tokens follow each other to the strip's right end, where the last one
    // is cut off.
    void tokensRunToTheStripEnd()
    {
        QVERIFY(ItemFixture::item(QStringLiteral("busy"), { { "name", "Busy" }, { "tlprojects_uid", "P" } }));
        for (int n = 0; n < 40; ++n) {
            const QString context = QStringLiteral("K%1").arg(n, 2, 10, QLatin1Char('0'));
            QVERIFY(ItemFixture::context(context, QStringLiteral("Kx%1").arg(n)));
            QVERIFY(ItemFixture::link(QStringLiteral("busy"), context, QString("")));
        }
        ListModel model;
        BWPrintChecklistViewDelegate delegate;
        const QImage row = paintRow(delegate, model.indexForUID(QStringLiteral("busy")), QRect(0, 0, kWidth, 168),
                                    QStringLiteral("print-checklist-many-tokens"));
        // The strip runs from x 156 to 156 + w - 776; the clock icon
        // starts at w - 596.
        const int stripEnd = 156 + kWidth - 776;
        QVERIFY(marks(row, QRect(stripEnd - 50, 88, 50, 52)) > 0);
        QCOMPARE(marks(row, QRect(stripEnd, 88, kWidth - 600 - stripEnd, 52)), 0);
    }

    void taskSheetRowHeight_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("noteSize");
        // Lines of note the row makes room for; -2 stands for "about two".
        QTest::addColumn<int>("lines");
        QTest::newRow("no note") << "roses" << 1 << 0 << 0;
        QTest::newRow("blank note") << "fence" << 1 << 0 << 0;
        QTest::newRow("note size None") << "catalog" << 1 << 3 << 0;
        QTest::newRow("long note, Large") << "catalog" << 1 << 0 << 6;
        QTest::newRow("long note, Normal") << "catalog" << 1 << 1 << 4;
        QTest::newRow("long note, Small") << "catalog" << 1 << 2 << 2;
        QTest::newRow("long note, Large font") << "catalog" << 0 << 1 << 4;
        QTest::newRow("long note, Small font") << "catalog" << 2 << 0 << 6;
        QTest::newRow("one line and a spare one") << "seeds" << 1 << 1 << -2;
        QTest::newRow("one line, Large font") << "seeds" << 0 << 0 << -2;
    }
    void taskSheetRowHeight()
    {
        QFETCH(QString, uid);
        QFETCH(int, fontSize);
        QFETCH(int, noteSize);
        QFETCH(int, lines);
        const QImage device = page(QSize(1, 1));
        BWPrintTasklistViewDelegate delegate;
        delegate.setFontSize(fontSize);
        delegate.setNoteSize(noteSize);
        delegate.setMeasuringDevice(&device);
        const int height = sizeFor(delegate, m_model->indexForUID(uid), QRect(0, 0, kWidth, 0)).height();
        const qreal spacing = noteLineSpacing(fontSize, device);
        if (lines >= 0) {
            QCOMPARE(height, 126 + int(spacing * lines));
        } else {
            const qreal noteHeight = height - 126;
            QVERIFY2(qAbs(noteHeight - 2 * spacing) < 4, qPrintable(QString::number(height)));
        }
    }

    // The font size changes the title's size and moves it; the tokens keep
    // theirs.
    void taskSheetFontSizes()
    {
        int lastTop = -1000;
        int lastHeight = 1000;
        for (int fontSize : { 0, 1, 2 }) {
            BWPrintTasklistViewDelegate delegate;
            delegate.setFontSize(fontSize);
            delegate.setNoteSize(3);
            const QImage row = paintRow(delegate, m_model->indexForUID(QStringLiteral("roses")),
                                        QRect(0, 0, kWidth, 126),
                                        QStringLiteral("print-tasksheet-roses-font%1").arg(fontSize));
            // No tokens: the title from y 42 + offset, in the font's size.
            const QRect title(120, 20, 600, 80);
            const int top = firstMarkedRow(row, title);
            const int height = lastMarkedRow(row, title) - top;
            QVERIFY2(top > lastTop, qPrintable(QStringLiteral("%1 after %2").arg(top).arg(lastTop)));
            QVERIFY2(height < lastHeight, qPrintable(QStringLiteral("%1 after %2").arg(height).arg(lastHeight)));
            lastTop = top;
            lastHeight = height;
        }
    }

    // The painted note has as many lines as the row made room for (less
    // the spare one), in grey, also for a row moved right as a subitem's.
    void taskSheetNoteFillsItsRow_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("noteSize");
        QTest::addColumn<int>("paintedLines");
        QTest::newRow("one line") << "seeds" << 0 << 1 << 1;
        QTest::newRow("paragraph") << "weeds" << 0 << 0 << -1;
        QTest::newRow("paragraph, moved right") << "weeds" << 400 << 0 << -1;
        QTest::newRow("paragraph, far right") << "weeds" << 800 << 0 << -1;
        QTest::newRow("ten lines, Normal") << "catalog" << 40 << 1 << 4;
        QTest::newRow("ten lines, Small") << "catalog" << 40 << 2 << 2;
    }
    void taskSheetNoteFillsItsRow()
    {
        QFETCH(QString, uid);
        QFETCH(int, left);
        QFETCH(int, noteSize);
        QFETCH(int, paintedLines);
        const QImage device = page(QSize(1, 1));
        BWPrintTasklistViewDelegate delegate;
        delegate.setNoteSize(noteSize);
        delegate.setMeasuringDevice(&device);
        const QModelIndex index = m_model->indexForUID(uid);
        const QRect rect(left, 0, kWidth - left, 0);
        const int height = sizeFor(delegate, index, rect).height();
        const QImage row = paintRow(delegate, index, QRect(left, 0, kWidth - left, height),
                                    QStringLiteral("print-tasksheet-note-%1-%2-%3").arg(uid).arg(left).arg(noteSize));
        const qreal spacing = noteLineSpacing(1, device);
        if (paintedLines < 0) {
            // A paragraph: as many lines as measured, and more than one.
            paintedLines = qRound((height - 126) / spacing) - 1;
            QVERIFY2(paintedLines >= 2 && paintedLines < 6, qPrintable(QString::number(paintedLines)));
        }
        // The note column, clear of the icons on the left and the list column.
        const auto band = [&](int line, int lines) {
            return QRect(left + 120, 105 + int((line - 1) * spacing), kWidth - left - 700, int(lines * spacing));
        };
        QVERIFY(marks(row, band(paintedLines, 1)) > 0);
        QCOMPARE(marks(row, band(paintedLines + 1, 8)), 0);
        QVERIFY(WidgetTestSupport::colourNear(darkest(row, band(1, 1)), QColor(160, 160, 164), 6));
    }

    void taskSheetRowShowsTheItem()
    {
        BWPrintTasklistViewDelegate delegate;
        delegate.setNoteSize(3);
        const QImage row = paintRow(delegate, m_model->indexForUID(QStringLiteral("seeds")),
                                    QRect(0, 0, kWidth, 126), QStringLiteral("print-tasksheet-seeds"));
        const int w = kWidth;
        // The line at y 9, from x 21 to 21 past the row's end.
        QVERIFY(marks(row, QRect(21, 7, 4, 4)) > 0);
        QVERIFY(marks(row, QRect(w + 10, 7, 10, 4)) > 0);
        QCOMPARE(marks(row, QRect(0, 7, 19, 4)), 0);
        QCOMPARE(marks(row, QRect(0, 0, w, 6)), 0);
        // Check box, priority, title above the tokens, list, date and flag.
        QVERIFY(marks(row, QRect(39, 21, 57, 57)) > 0);
        QVERIFY(marks(row, QRect(42, 72, 48, 48)) > 0);
        const int titleTop = firstMarkedRow(row, QRect(120, 12, 600, 50));
        QVERIFY2(titleTop >= 15 && titleTop < 30, qPrintable(QString::number(titleTop)));
        QVERIFY(marks(row, QRect(129, 66, 400, 39)) > 200);
        QVERIFY(marks(row, QRect(w - 393, 18, 300, 42)) > 0);
        QVERIFY(marks(row, QRect(w - 393, 66, 300, 42)) > 0);
        QVERIFY(marks(row, QRect(w - 120, 50, 66, 20)) > 0);
        // No note at note size None.
        QCOMPARE(marks(row, QRect(120, 108, w - 700, 18)), 0);
    }

private:
    std::unique_ptr<ListModel> m_model;
};

TESSALY_TEST_MAIN(TestBWPrintRows)
#include "tst_bwprintrows.moc"
