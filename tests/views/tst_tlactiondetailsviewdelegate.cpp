/*
 * Checks how a list delegate sizes and paints its item rows, tracks the row under edit, chooses
 * fonts, draws context tags and fills an editor's summary labels. Tests that need rows fill an
 * ItemRows model by field name and hand its indexes to a delegate of their own. Painting tests
 * render into an image, then compare single pixels or look for marks inside rectangles. Expected
 * text heights and tag widths are measured at run time, so they follow the installed fonts, while
 * fixed positions in painted rows assume a row ending at x 600.
 */
#include "AppGlobals.h"
#include "BWHelper.h"
#include "ItemColumn.h"
#include "ItemRowPainting.h"
#include "TLActionDetailsViewDelegate.h"
#include "TLCalendarInspector.h"
#include "TLProtectionLevelInspector.h"
#include "TLRepeatInspector.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>

using namespace ItemRowPainting;

namespace {

// Word wrap makes the measured height depend on the width; without it only explicit line breaks
// would add lines, and the wrapped-comment expectations would come out too low.
constexpr int kCommentFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// The 31 characters repeated 80 times give 2480, enough wrapped lines to push an edited row to its
// height limit of 280.
const QString kLongComment = QStringLiteral("A comment that goes on and on. ").repeated(80);

// Item rows of 25 text columns, filled by field name.
class ItemRows : public QStandardItemModel
{
public:
    // The model starts with no rows but the full column count, so ItemColumn numbers are valid
    // columns of top-level rows from the first add().
    ItemRows() : QStandardItemModel(0, ItemColumn::Count) {}

    // Appends one row under parent, or at top level when parent is invalid, and returns the index
    // of its first column. A valid parent must come from this same model, since itemFromIndex()
    // looks it up here.
    QModelIndex add(const QVariantMap &fields, const QModelIndex &parent = QModelIndex())
    {
        // The cells are allocated without an owner; appendRow() hands them to the model, which
        // deletes them.
        QList<QStandardItem *> cells;
        // Each column looks up its own field name, so a field left out becomes an empty text, and
        // a misspelt key is ignored silently and leaves its column empty.
        for (int column = 0; column < ItemColumn::Count; ++column)
            cells << new QStandardItem(fields.value(ItemColumn::fieldName(column)).toString());
        // Top-level rows hang from the invisible root item, which lets both cases share the same
        // append.
        QStandardItem *owner = parent.isValid() ? itemFromIndex(parent) : invisibleRootItem();
        owner->appendRow(cells);
        // The index is taken after the append, when the new row is the owner's last one.
        return index(owner->rowCount() - 1, 0, parent);
    }
};

// Builds an option in which only the rectangle is set. The height of 20 differs from the expected
// row heights, so a size hint that merely echoed the rectangle would fail; a width of 0 stands for
// an option without a usable width.
QStyleOptionViewItem optionOfWidth(int width)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 20);
    return option;
}

// Height of text in the comment font, word-wrapped at width.
int textHeight(const QString &text, int width)
{
    // Font type 3 is the 8 point type checked in fontForType(). Measuring here instead of storing
    // numbers keeps the expected heights right on machines with different font metrics.
    return QFontMetrics(TLActionDetailsViewDelegate::fontForType(3))
        .boundingRect(QRect(0, 0, width, 380), kCommentFlags, text)
        .height();
}

// The expected colours are written out here rather than read from the delegate, so a changed
// colour in the painting code makes a probe fail.
const QColor kCheckBlue(60, 120, 210);
const QColor kDotGray(205, 208, 214);
const QColor kDotNormal(90, 110, 140);
const QColor kDotMedium(235, 150, 30);
const QColor kRed(215, 45, 45);
const QColor kFlagOff(240, 241, 244);
const QColor kKindBlue(60, 120, 210);
const QColor kKindGray(232, 234, 238);
const QColor kSeparator(176, 180, 191);
const QColor kFrame(130, 161, 205);
const QColor kFrameInactive(217, 217, 217);
const QColor kHover(188, 213, 250);
// The same colour as kHover at alpha 50 of 255, so probes must blend it over what lies beneath
// before comparing.
const QColor kHoverFill(188, 213, 250, 50);

// A 1-pixel line on whole coordinates is drawn antialiased half into each
// of the two pixels it runs between.
QColor halfOver(const QColor &line, const QColor &bottom)
{
    // Half alpha stands for the half coverage of each pixel. Black over white, for example, is
    // expected as a middle grey rather than as black.
    QColor half = line;
    half.setAlphaF(0.5);
    return over(half, bottom);
}

// Builds the probes for the three priority dots from left to right, 5 pixels apart at x 17, 22 and
// 27. The default top fits the normal list; the dashboard style passes 31 because its dots sit one
// pixel higher.
QList<Probe> dots(const QColor &first, const QColor &second, const QColor &third, int top = 32)
{
    // Centres of the three dots of the scaled 16 x 16 image at (14, top - 8).
    return { pixel(17, top, first, 45), pixel(22, top, second, 45), pixel(27, top, third, 45) };
}

} // namespace

// Qt Test runs initTestCase() first and then the private slots as tests. A slot whose name ends in
// _data fills the table for the slot of the same name, which then runs once per row with a fresh
// set of QFETCH values.
class TestTLActionDetailsViewDelegate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The delegate's pickers load their files from beside the executable.
    void initTestCase() { setAppDirPath(QCoreApplication::applicationDirPath()); }

    // Pins down the state before any use: no edited or current index, no focus, style 0, and
    // pickers that exist but are hidden.
    void constructsIdleWithThreeOwnPickers()
    {
        TLActionDetailsViewDelegate delegate;
        QVERIFY(delegate.calendarPicker() && delegate.repeatPicker() && delegate.protectionLevelPicker());
        // The pickers have different classes, so each is cast to QWidget to give the list a single
        // element type.
        for (QWidget *picker : { static_cast<QWidget *>(delegate.calendarPicker()),
                                 static_cast<QWidget *>(delegate.repeatPicker()),
                                 static_cast<QWidget *>(delegate.protectionLevelPicker()) }) {
            // A widget without a parent is a window of its own, which is why both properties are
            // checked together.
            QVERIFY(!picker->parent());
            QVERIFY(picker->isWindow());
            QVERIFY(!picker->isVisible());
        }
        QCOMPARE(delegate.displayStyle(), 0);
        QVERIFY(!delegate.hasFocus());
        QVERIFY(!delegate.editedIndex().isValid());
        QVERIFY(!delegate.currentIndex().isValid());
        delegate.setHasFocus(true);
        QVERIFY(delegate.hasFocus());
    }

    // Table for the size rules: 42 high normally, text height plus 55 under edit, at most 280, and
    // 42 again in display style 3.
    void sizeHint_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("optionWidth");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");

        // At a width of 1000 these short texts cannot wrap, so the heights come from the line
        // breaks alone.
        const int twoLines = textHeight(QStringLiteral("x\nx"), 1000);
        const int fourLines = textHeight(QStringLiteral("x\nx\nx\nx"), 1000);
        QTest::newRow("row not under edit") << "" << false << 0 << 600 << 0 << 600 << 42;
        QTest::newRow("long comment, not under edit") << kLongComment << false << 0 << 600 << 0 << 600 << 42;
        // Room for one line more than the comment holds is expected, so an empty comment already
        // measures as two lines.
        QTest::newRow("edited, empty comment: two lines") << "" << true << 0 << 600 << 0 << 600 << twoLines + 55;
        // Three lines of comment plus the spare one are measured as four, and 55 is added for the
        // rest of the row.
        QTest::newRow("edited, three lines") << "one\ntwo\nthree" << true << 0 << 600 << 0 << 600 << fourLines + 55;
        QTest::newRow("edited, long comment stops at 280") << kLongComment << true << 0 << 600 << 0 << 600 << 280;
        // Style 3 wins over editing: the long comment that gives 280 in style 0 leaves the row at
        // 42 here.
        QTest::newRow("dashboard, edited") << kLongComment << true << 3 << 600 << 0 << 600 << 42;
        // With no width in the option, the delegate falls back on its own width less 14 per level:
        // 600 - 2 * 14 = 572.
        QTest::newRow("no option width, two levels deep") << "" << false << 0 << 0 << 2 << 572 << 42;
        QTest::newRow("no option width, edited top level") << "" << true << 0 << 0 << 0 << 600 << twoLines + 55;
        // The comment wraps at the row width less 231.
        const QString words = QStringLiteral("word ").repeated(30);
        // Here 400 - 231 = 169 is the wrapping width. The appended line is the spare one, added
        // before measuring so that it is counted together with the wrapped words.
        QTest::newRow("edited, wrapped at width less 231")
            << words << true << 0 << 400 << 0 << 400 << textHeight(words + QStringLiteral("\nxxx"), 169) + 55;
    }
    // Builds a chain of rows depth levels deep, then asks for the size of the innermost one.
    void sizeHint()
    {
        QFETCH(QString, comment);
        QFETCH(bool, edited);
        QFETCH(int, style);
        QFETCH(int, optionWidth);
        QFETCH(int, depth);
        ItemRows rows;
        QModelIndex index = rows.add({ { "comment", comment } });
        // Each pass makes the previous row the parent of the next, so index ends at the deepest
        // row.
        for (int level = 0; level < depth; ++level)
            index = rows.add({ { "comment", comment } }, index);
        TLActionDetailsViewDelegate delegate;
        // The delegate's own width counts only when the option has none; the table row with an
        // option width of 400 shows that the option comes first.
        delegate.setWidth(600);
        delegate.setDisplayStyle(style);
        // The size is asked for through the first column while the edit was set through another,
        // so the edited row has to be matched by row and parent rather than by the exact cell.
        if (edited)
            delegate.setEditedIndex(index.siblingAtColumn(ItemColumn::Uid)); // any column of the row
        const QSize size = delegate.sizeHint(optionOfWidth(optionWidth), index);
        QTEST(size.width(), "width");
        QTEST(size.height(), "height");
    }

    // Returning to the idle state must drop the edited index and with it the extra height, while
    // another state must keep both.
    void idleStateForgetsTheEditedRow()
    {
        ItemRows rows;
        const QModelIndex first = rows.add({});
        const QModelIndex second = rows.add({});
        TLActionDetailsViewDelegate delegate;
        delegate.setEditedIndex(second);
        QVERIFY(delegate.sizeHint(optionOfWidth(600), second).height() > 42);
        QCOMPARE(delegate.sizeHint(optionOfWidth(600), first).height(), 42);

        // State 1 is cast from its number; it serves as a state other than idle, to show that
        // setting a state does not by itself clear the index.
        delegate.setState(static_cast<TLActionDetailsViewDelegate::State>(1));
        QCOMPARE(delegate.editedIndex(), QModelIndex(second));
        delegate.setState(TLActionDetailsViewDelegate::IdleState);
        QVERIFY(!delegate.editedIndex().isValid());
        QCOMPARE(delegate.sizeHint(optionOfWidth(600), second).height(), 42);
    }

    // The edited row must be remembered as an item and not as a row number, through insertions
    // above it and through the destruction of its model.
    void editedRowFollowsItsItem()
    {
        // The model is held by pointer so that it can be destroyed while the delegate is still
        // alive.
        auto rows = std::make_unique<ItemRows>();
        rows->add({});
        const QModelIndex edited = rows->add({ { "uid", "e" } });
        TLActionDetailsViewDelegate delegate;
        delegate.setEditedIndex(edited);
        // Inserting at the top moves the edited item from row 1 to row 2. A stored row number
        // would now point at the first item, whose height is checked next.
        rows->insertRow(0);
        QCOMPARE(delegate.sizeHint(optionOfWidth(600), rows->index(1, 0)).height(), 42);
        QVERIFY(delegate.isEditedRow(rows->index(2, 0)));

        // The same row number of the next list's model is another item.
        ItemRows next;
        // Three rows are needed so that row 2 exists here too, matching the edited item's row
        // number in the other model.
        next.add({});
        next.add({});
        next.add({});
        QVERIFY(!delegate.isEditedRow(next.index(2, 0)));
        rows.reset();
        QVERIFY(!delegate.editedIndex().isValid());
        QVERIFY(!delegate.isEditedRow(next.index(2, 0)));
    }

    // Table of point sizes by type number; a number without a case of its own, such as 42, gets
    // the plain 7 point font.
    void fontForType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("0") << 0 << 7 << false;
        QTest::newRow("1 row texts") << 1 << 9 << true;
        QTest::newRow("2") << 2 << 7 << false;
        QTest::newRow("3 tags") << 3 << 8 << false;
        QTest::newRow("4 laid-out texts") << 4 << 8 << false;
        QTest::newRow("5 summary labels") << 5 << 7 << false;
        QTest::newRow("any other") << 42 << 7 << false;
    }
    void fontForType()
    {
        QFETCH(int, type);
        const QFont font = TLActionDetailsViewDelegate::fontForType(type);
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QTEST(font.pointSize(), "points");
        // The expected weight is chosen by the data row's tag, so renaming that row changes the
        // expectation. The QByteArray makes this a comparison of text, where two char pointers
        // would compare addresses.
        QCOMPARE(font.weight(), QTest::currentDataTag() == QByteArray("1 row texts") ? QFont::Bold : QFont::Normal);
        QVERIFY(!font.italic());
    }

    // Paints four tokens, of which the first is too short and the last finds no room, and checks
    // where ink appears and where the paper stays white.
    void contextTagsStopAtTheStripWidth()
    {
        // Strip from x 40; tags start at 44 with 4 pixels between them.
        const QFont font = TLActionDetailsViewDelegate::fontForType(3);
        const QStringList first { "c1", "", "Home" };
        const QStringList second { "c2", "R", "Office" };
        const QStringList third { "c3", "", "Garage" };
        // Tag widths depend on the font, so they are asked from the same helper and the positions
        // are built up from them.
        const int firstWidth = BWHelper::tokenSize(font, QRect(0, 0, 400, 13), "", "Home", 1).width();
        const int secondWidth = BWHelper::tokenSize(font, QRect(0, 0, 400, 13), "R", "Office", 1).width();
        // The x at which a third tag would start. With tags 30 and 45 wide it is 44 + 30 + 4 + 45
        // + 4 = 127, and the strip then covers x 40 to 166.
        const int afterSecond = 44 + firstWidth + 4 + secondWidth + 4;
        // x after the second tag equals the strip's width, well left of its right edge.
        const QRect strip(40, 10, afterSecond, 13);

        // The image extends 39 pixels past the strip's last column, so paint that ran over the
        // right edge would land on the image and be counted.
        QImage image(strip.right() + 40, 40, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it must be filled before anything is compared
        // with white.
        image.fill(Qt::white);
        QPainter painter(&image);
        // An unusual pen colour makes it visible if the painting leaves its own pen behind.
        painter.setPen(Qt::red);
        TLActionDetailsViewDelegate::paintContextTags(&painter, strip, { { "short", "R" }, first, second, third }, false);
        QCOMPARE(painter.pen().color(), QColor(Qt::red)); // the painter's state is back
        // Painting must end before the image is saved and its pixels are read.
        painter.end();
        TestEnvironment::saveArtifact(image, QStringLiteral("itemrow-tags.png"));

        // The tag fill has alpha 50, so the expected colour is the blend with the white paper,
        // roughly (237, 242, 251).
        const QColor plain = over(QColor(164, 189, 236, 50), Qt::white);
        // The short token is skipped without moving x: the first tag starts at 44.
        QCOMPARE_PIXEL(image, 45, 16, plain, 3);
        QCOMPARE_PIXEL(image, 43, 16, QColor(Qt::white), 0);
        QCOMPARE_PIXEL(image, 44 + firstWidth + 4 + 1, 16, plain, 3);
        // No third tag, although the strip reaches further.
        QVERIFY(afterSecond + 10 < strip.right());
        // The area runs from the would-be third tag to the image's right edge, and a single pixel
        // that is not pure white fails the test.
        QCOMPARE(WidgetTestSupport::countPixels(image, QRect(afterSecond, 0, strip.right() + 40 - afterSecond, 40),
                                                [](QRgb rgb) { return rgb != qRgb(255, 255, 255); }),
                 0);
        // Nothing outside the strip.
        QCOMPARE(WidgetTestSupport::countPixels(image, QRect(0, 0, image.width(), 10),
                                                [](QRgb rgb) { return rgb != qRgb(255, 255, 255); }),
                 0);
    }

    // The fill is the only thing that varies between the two rows: a selected row gives its tags a
    // stronger blue, at alpha 80 instead of 50.
    void selectedRowTagsTakeTheHoveredLook_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("plain") << false << over(QColor(164, 189, 236, 50), Qt::white);
        QTest::newRow("selected") << true << over(QColor(109, 149, 224, 80), Qt::white);
    }
    void selectedRowTagsTakeTheHoveredLook()
    {
        QFETCH(bool, selected);
        QImage image(300, 30, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TLActionDetailsViewDelegate::paintContextTags(&painter, QRect(0, 5, 300, 13), { { "c", "", "Home" } },
                                                      selected);
        painter.end();
        QFETCH(QColor, fill);
        // The strip starts at x 0, so the tag starts at 4 and this pixel lies inside its fill, to
        // the left of the text.
        QCOMPARE_PIXEL(image, 6, 11, fill, 3);
    }

    // Covers editors that lack one of the labels and a level text that is not a number, which
    // counts as level 0.
    void summaryLabels_data()
    {
        QTest::addColumn<bool>("withRepeatLabel");
        QTest::addColumn<bool>("withLevelLabel");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("levelText");
        QTest::newRow("both") << true << true << "3" << "L3: Confidential";
        QTest::newRow("level only") << false << true << "5" << "L5: Top Secret";
        QTest::newRow("repeat only") << true << false << "3" << "";
        QTest::newRow("level not a number") << true << true << "high" << "L0: Unclassified";
    }
    // Builds a bare editor whose fields and labels are found by object name, runs the update, and
    // checks that matching labels are rewritten while others keep their text.
    void summaryLabels()
    {
        QFETCH(bool, withRepeatLabel);
        QFETCH(bool, withLevelLabel);
        QFETCH(QString, level);
        QWidget editor;
        // The editor is the parent of each field, which makes the field findable from it and
        // deletes it along with it.
        auto field = [&editor](const char *name, const QString &text) {
            auto *edit = new QLineEdit(text, &editor);
            edit->setObjectName(QLatin1String(name));
        };
        const QString start = QStringLiteral("2024-03-04 09:00:00 +0000");
        const QString due = QStringLiteral("2024-03-08 17:00:00 +0000");
        const QString repeat = QStringLiteral("w01");
        field("dateLineEdit2", start);
        field("dateLineEdit3", due);
        field("repeatEdit", repeat);
        field("protectionLevelEdit", level);
        auto *repeatLabel = new QLabel(QStringLiteral("old"), &editor);
        // A label with another name stands in for a missing one; its old text must survive the
        // update.
        repeatLabel->setObjectName(withRepeatLabel ? "repeatHRLabel" : "somethingElse");
        auto *levelLabel = new QLabel(QStringLiteral("old"), &editor);
        levelLabel->setObjectName(withLevelLabel ? "protectionLevelHRLabel" : "somethingElse");

        TLActionDetailsViewDelegate delegate;
        delegate.updateCalculations(&editor);
        const QString summary = BWHelper::scheduleSummaryText(start, repeat, due);
        // The expected summary comes from a helper, so this makes sure it has real content and
        // that the label is not merely compared with an empty text.
        QVERIFY(summary.contains(QStringLiteral("Due: ")));
        QCOMPARE(repeatLabel->text(), withRepeatLabel ? summary : QStringLiteral("old"));
        QFETCH(QString, levelText);
        QCOMPARE(levelLabel->text(), withLevelLabel ? levelText : QStringLiteral("old"));
    }

    // Checks the widths derived from 600, which are 5 less for the inner width and 155 less for
    // the fields, and that the line below the comment keeps a distance of 14 from the text.
    void layoutWidthAndCommentLayout()
    {
        TLActionDetailsViewDelegate delegate;
        delegate.setLayoutWidth(600);
        QCOMPARE(delegate.layoutWidth(), 600.0f);
        QCOMPARE(delegate.layoutInnerWidth(), 595.0f);
        QCOMPARE(delegate.layoutFieldWidth(), 445.0f);
        delegate.updateCommentLayout(QStringLiteral("one line"));
        const float oneLine = delegate.commentBottom();
        QCOMPARE(delegate.commentLineTop(), oneLine + 14);
        delegate.updateCommentLayout(QStringLiteral("one\ntwo\nthree"));
        // Only the growth from one line to three is compared, so the test does not depend on where
        // the comment starts.
        QCOMPARE(delegate.commentBottom() - oneLine,
                 float(textHeight(QStringLiteral("1\n2\n3"), 600) - textHeight(QStringLiteral("1"), 600)));
    }

    // Each row gives the item's fields, the display style, the style state, whether it is edited,
    // its depth, and the probes its image must satisfy. Probes use image coordinates, except those
    // in belowComment(), which count from the bottom of the comment.
    void paintsRowVariants_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QList<Probe>>("probes");

        const int plain = QStyle::State_Enabled;
        const QVariantMap open { { "name", "Buy milk" }, { "priority", "1" }, { "flagged", "0" } };
        // Copies the base item and overrides single fields; insert() replaces an existing key, so
        // a row names only what differs from an open item.
        auto with = [&open](const QVariantMap &more) {
            QVariantMap fields = open;
            for (auto it = more.cbegin(); it != more.cend(); ++it)
                fields.insert(it.key(), it.value());
            return fields;
        };
        const QString stored = QStringLiteral("2024-03-01 10:00:00 +0000");

        // The reference look. Its pixels at x 5 and 6 show plain background where the selected and
        // hovered rows expect a frame, and the date area that the review row fills is empty.
        QTest::newRow("open") << open << 0 << plain << false << 0
                              << (QList<Probe> { pixel(17, 11, Qt::white, 6), pixel(300, 5, listCard(5), 2),
                                                 pixel(300, 37, listCard(37), 2), pixel(571, 7, kFlagOff, 12),
                                                 // title at T+14 when the item has no contexts
                                                 marks(QRect(40, 14, 50, 14)), noMarks(QRect(40, 3, 200, 10)),
                                                 pixel(36, 20, over(QColor(176, 180, 191, 70), listCard(20)), 3),
                                                 pixel(37, 20, kSeparator, 3), pixel(6, 20, kBackground, 0),
                                                 pixel(5, 20, kBackground, 0), marks(QRect(452, 5, 14, 14)),
                                                 marks(QRect(451, 21, 15, 14)), noMarks(QRect(469, 6, 80, 30)) }
                                  + dots(kDotNormal, kDotGray, kDotGray));
        // A completed item swaps the usual card for white at alpha 200 and has a blue check box.
        QTest::newRow("completed") << with({ { "completed_dt", stored } }) << 0 << plain << false << 0
                                   << QList<Probe> { pixel(17, 11, kCheckBlue, 30),
                                                     pixel(300, 5, over(QColor(255, 255, 255, 200), kBackground), 2),
                                                     pixel(300, 37, over(QColor(255, 255, 255, 200), kBackground), 2) };
        QTest::newRow("flagged, high priority") << with({ { "flagged", "1" }, { "priority", "3" } }) << 0 << plain
                                                << false << 0
                                                << (QList<Probe> { pixel(571, 7, kRed, 20), pixel(568, 20, kRed, 30) }
                                                    + dots(kRed, kRed, kRed));
        // The priority sets both the number of lit dots and their colour: 1 lights one, 2 lights
        // two in orange, and 3 lights all three in red.
        QTest::newRow("medium priority") << with({ { "priority", "2" } }) << 0 << plain << false << 0
                                         << dots(kDotMedium, kDotMedium, kDotGray);
        QTest::newRow("empty priority shows low") << with({ { "priority", "" } }) << 0 << plain << false << 0
                                                  << dots(kDotGray, kDotGray, kDotGray);
        QTest::newRow("priority not a number shows low") << with({ { "priority", "high" } }) << 0 << plain << false
                                                         << 0 << dots(kDotGray, kDotGray, kDotGray);
        // A number outside the known priorities draws no dots at all, so the card shows through,
        // unlike empty or non-numeric text, which gives three grey dots.
        QTest::newRow("priority 7 shows no dots") << with({ { "priority", "7" } }) << 0 << plain << false << 0
                                                  << (QList<Probe> { noMarks(QRect(14, 27, 16, 11)) }
                                                      + dots(listCard(32), listCard(32), listCard(32)));
        QTest::newRow("flag not a number is off") << with({ { "flagged", "yes" } }) << 0 << plain << false << 0
                                                  << QList<Probe> { pixel(571, 7, kFlagOff, 12),
                                                                    pixel(568, 20, listCard(20), 3) };
        QTest::newRow("review date") << with({ { "review_dt", stored } }) << 0 << plain << false << 0
                                     << QList<Probe> { marks(QRect(469, 22, 120, 14)) };
        // The title column ends at W-196 without indicators, at W-210 with the note.
        const QString longTitle = QStringLiteral("A title far too long for its row ").repeated(4);
        // Counted from the title's left edge at 40, the text ends at 40 + 600 - 196 = 444, so
        // there are marks up to 443 and none from 444 on.
        QTest::newRow("long title elided") << with({ { "name", longTitle } }) << 0 << plain << false << 0
                                           << QList<Probe> { marks(QRect(424, 14, 20, 14)),
                                                             noMarks(QRect(444, 14, 8, 14)) };
        // With the note the end moves to 40 + 600 - 210 = 430, leaving a gap of 4 pixels before
        // the indicator at 434.
        QTest::newRow("comment: note indicator") << with({ { "name", longTitle }, { "comment", "note" } }) << 0
                                                 << plain << false << 0
                                                 << QList<Probe> { marks(QRect(434, 14, 14, 14)),
                                                                   marks(QRect(410, 14, 20, 14)),
                                                                   noMarks(QRect(430, 14, 4, 14)) };
        // Frame and white line share pixel 5, so its expected value blends the frame first and
        // then the white; swapping the two would give another colour. Pixel 6 has only the frame,
        // and pixel 3 lies outside both.
        QTest::newRow("selected, window active")
            << open << 0 << int(plain | QStyle::State_Selected | QStyle::State_Active) << false << 0
            << QList<Probe> { pixel(6, 20, halfOver(kFrame, kBackground), 3),
                              pixel(5, 20, halfOver(Qt::white, halfOver(kFrame, kBackground)), 3),
                              pixel(3, 20, kBackground, 0) };
        // Differs from the previous case only in the missing active state, which turns the frame
        // grey.
        QTest::newRow("selected, window inactive")
            << open << 0 << int(plain | QStyle::State_Selected) << false << 0
            << QList<Probe> { pixel(6, 20, halfOver(kFrameInactive, kBackground), 3),
                              pixel(5, 20, halfOver(Qt::white, halfOver(kFrameInactive, kBackground)), 3) };
        // At the edge the fill is blended first and the border line over it; further in, the fill
        // lies on the card alone.
        QTest::newRow("hovered") << open << 0 << int(plain | QStyle::State_MouseOver) << false << 0
                                 << QList<Probe> { pixel(6, 20, halfOver(kHover, over(kHoverFill, kBackground)), 3),
                                                   pixel(300, 10, over(kHoverFill, listCard(10)), 3),
                                                   pixel(3, 20, kBackground, 0) };
        // Kind 2 colours the right half of the switch blue and the left half grey. The separator
        // is at offset 0 and the switch is probed 3 pixels below it.
        QTest::newRow("under edit") << with({ { "comment", "First line\nSecond line" }, { "task_type", "2" },
                                               { "review_dt", stored } })
                                    << 0 << plain << true << 0
                                    << QList<Probe> { belowComment(pixel(300, 0, kSeparator, 3)),
                                                      belowComment(pixel(31, 3, kKindBlue, 25)),
                                                      belowComment(pixel(14, 3, kKindGray, 25)),
                                                      marks(QRect(40, 5, 40, 9)), marks(QRect(40, 36, 60, 20)),
                                                      marks(QRect(452, 21, 14, 14)),
                                                      // no review date, no attachment count, no indicators
                                                      noMarks(QRect(469, 21, 120, 16)), noMarks(QRect(420, 14, 28, 6)) };
        // Fixed positions work here because the height stops at 280: the separator is at 280 - 20
        // = 260 and the switch at 263. Kind 0 reverses the two colours of kind 2.
        QTest::newRow("under edit, long comment")
            << with({ { "comment", kLongComment }, { "task_type", "0" } }) << 0 << plain << true << 0
            << QList<Probe> { pixel(300, 260, kSeparator, 3), pixel(37, 276, kSeparator, 3),
                              pixel(37, 279, kBackground, 0), pixel(14, 263, kKindBlue, 25),
                              pixel(31, 263, kKindGray, 25) };
        // A kind that matches neither half draws no switch, so the areas just above and below the
        // separator stay empty.
        QTest::newRow("under edit, kind out of range") << with({ { "task_type", "5" } }) << 0 << plain << true << 0
                                                       << QList<Probe> { belowComment(noMarks(QRect(10, -4, 24, 4))),
                                                                         belowComment(noMarks(QRect(10, 1, 26, 12))) };
        // The dashboard draws a flat row with light grey lines at x 38 and along the last pixel
        // row, y 41, and shows nothing in the date area.
        QTest::newRow("dashboard") << open << 3 << plain << false << 0
                                   << (QList<Probe> { pixel(300, 33, Qt::white, 0),
                                                      pixel(38, 20, QColor(Qt::lightGray), 0),
                                                      pixel(300, 41, QColor(Qt::lightGray), 0),
                                                      pixel(571, 4, kFlagOff, 12), marks(QRect(40, 13, 50, 14)),
                                                      noMarks(QRect(440, 2, 110, 32)) }
                                       + dots(kDotNormal, kDotGray, kDotGray, 31));
        // Editing has no effect in this style: the title stays in its place and no comment text
        // appears below it.
        QTest::newRow("dashboard, edited row looks plain")
            << with({ { "comment", "First line" }, { "task_type", "1" } }) << 3 << plain << true << 0
            << QList<Probe> { marks(QRect(40, 13, 50, 14)), noMarks(QRect(40, 30, 300, 5)) };
        // Selection shows as a black frame only together with focus; the next row drops the focus
        // and expects plain background in the same place.
        QTest::newRow("dashboard, selected with focus")
            << open << 3 << int(plain | QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Active) << false
            << 0 << QList<Probe> { pixel(1, 20, halfOver(Qt::black, Qt::white), 3),
                                   pixel(300, 1, halfOver(Qt::black, Qt::white), 3), pixel(2, 20, Qt::white, 3) };
        QTest::newRow("dashboard, selected without focus")
            << open << 3 << int(plain | QStyle::State_Selected | QStyle::State_Active) << false << 0
            << QList<Probe> { pixel(1, 20, kBackground, 0), pixel(3, 20, kBackground, 0) };
        QTest::newRow("dashboard, hovered") << open << 3 << int(plain | QStyle::State_MouseOver) << false << 0
                                            << QList<Probe> { pixel(3, 20, over(kHoverFill, kBackground), 3) };
        // The view starts a subtask's rectangle 14 pixels further right per level.
        QTest::newRow("subtask two levels deep") << open << 0 << plain << false << 2
                                                 << QList<Probe> { pixel(17, 11, kBackground, 0),
                                                                   pixel(45, 11, Qt::white, 6),
                                                                   pixel(571, 7, kFlagOff, 12),
                                                                   marks(QRect(452, 5, 14, 14)) };
    }
    // Sizes the row, paints it into an image and checks the probes, for one table row at a time.
    void paintsRowVariants()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(int, style);
        QFETCH(int, state);
        QFETCH(bool, edited);
        QFETCH(int, depth);
        QFETCH(QList<Probe>, probes);

        ItemRows rows;
        QModelIndex index = rows.add(fields);
        for (int level = 0; level < depth; ++level)
            index = rows.add(fields, index);
        TLActionDetailsViewDelegate delegate;
        delegate.setDisplayStyle(style);
        // The edited index must be set before the size is asked for, otherwise the image would be
        // only 42 high and the edited layout would not fit.
        if (edited)
            delegate.setEditedIndex(index);
        const int height = delegate.sizeHint(optionOfWidth(600), index).height();
        // The left edge moves in while the right edge stays at 600. At depth 2 the rectangle is
        // 572 wide from x 28, so the check box probe moves from 17 to 45 while the flag stays at
        // 571.
        const QRect rect(14 * depth, 0, 600 - 14 * depth, height);
        const QImage image =
            paintRow(delegate, index, rect, QStyle::State(state),
                     QStringLiteral("itemrow-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        // The comment starts 35 pixels down, and its height comes from the delegate's own box, so
        // the belowComment() probes follow the real text height.
        const int commentBottom =
            35 + delegate.commentBox(fields.value("comment").toString(), QRect(0, 0, 600, height), false).height();
        QVERIFY_PROBES(image, probes, commentBottom);
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it for its
// slots to be found and linked.
TESSALY_TEST_MAIN(TestTLActionDetailsViewDelegate)
#include "tst_tlactiondetailsviewdelegate.moc"
