/*
 * Checks what the row delegate paints, which rows get an editor, and how the editor's text travels
 * between widget and model. The painting tests put one RowModel row into an image and then look at
 * single pixels or count dark and light ones. The editor tests call the delegate directly, except
 * for one where a QTreeView drives it. Models and delegates are local to each test, so the tests
 * do not depend on one another.
 */
#include "BWStyledItemDelegate.h"
#include "FontWeight.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

const QColor badgeColour(156, 169, 199);
const QColor yellowDot(230, 200, 0);
const QColor redDot(198, 45, 55);
const QColor pauseMark(232, 150, 30);
const QColor stopMark(200, 40, 40);
const QColor completedMark(50, 160, 70);

// Rows of ten text columns like the project model's; remembers every write.
class RowModel : public QStandardItemModel
{
public:
    QList<QPair<QModelIndex, QVariant>> writes;

    // Column 0 is the name, 1 the type, 3 the count, 6 the status and 7 the run value; the others
    // are fixed. All cells hold text, numbers too. Rows are added without setData, so writes stays
    // empty until something edits them.
    QModelIndex addRow(const QString &type, const QString &count = QStringLiteral("0"),
                       const QString &status = QStringLiteral("0"), const QString &run = QStringLiteral("0"),
                       const QString &name = QString())
    {
        QList<QStandardItem *> cells;
        for (const QString &text : { name, type, QStringLiteral("uid"), count, QStringLiteral("0"),
                                     QStringLiteral("0"), status, run, QStringLiteral("0"), QStringLiteral("0") })
            cells << new QStandardItem(text);
        appendRow(cells);
        return index(rowCount() - 1, 0);
    }

    // Notes the write before passing it on, so a write that changes nothing, or that the base
    // class refuses, is counted too. The role has no default here: a call on a RowModel has to
    // name it.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        writes.append({ index, value });
        return QStandardItemModel::setData(index, value, role);
    }
};

// One row painted by the delegate on white at the rectangle.
QImage paintRow(const BWStyledItemDelegate &delegate, const QModelIndex &index, const QRect &rect,
                const QString &artifact)
{
    // The strip right of and below the row catches paint that runs over its edges: the rect (10,
    // 20, 200, 20) ends at x 209 and y 39, and the image is 229 x 49.
    QImage image(rect.right() + 20, rect.bottom() + 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = QStyle::State_Enabled;
    delegate.paint(&painter, option, index);
    painter.end();
    TestEnvironment::saveArtifact(image, artifact);
    return image;
}

} // namespace

class TestBWStyledItemDelegate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows expect a badge when the count or the status is above 0, and a dot when the status
    // is. A count of -1 and texts that are no numbers expect neither.
    void badgeShowsCountAndStatusDot_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<QColor>("dot"); // invalid: no dot
        QTest::newRow("count") << "5" << "0" << true << QColor();
        QTest::newRow("zero count, yellow light") << "0" << "1" << true << yellowDot;
        QTest::newRow("count, red light") << "12" << "2" << true << redDot;
        QTest::newRow("any light above 2 is red") << "0" << "7" << true << redDot;
        QTest::newRow("zero count, green light") << "0" << "0" << false << QColor();
        QTest::newRow("uncounted list") << "-1" << "0" << false << QColor();
        QTest::newRow("texts that are no numbers") << "many" << "amber" << false << QColor();
    }
    void badgeShowsCountAndStatusDot()
    {
        QFETCH(QString, count);
        QFETCH(QString, status);
        QFETCH(bool, badge);
        QFETCH(QColor, dot);
        RowModel model;
        const QModelIndex index = model.addRow(QStringLiteral("P"), count, status);
        BWStyledItemDelegate delegate;
        const QRect rect(10, 20, 200, 20);
        const QImage image = paintRow(delegate, index, rect,
                                      QStringLiteral("delegate-badge-%1.png").arg(QTest::currentDataTag()));

        // The 34 x 14 badge pixmap ends 3 pixels inside the row's right edge,
        // centred vertically; its body starts 4 pixels into the pixmap.
        const int left = rect.right() - 3 - 34;
        const int top = rect.top() + rect.height() / 2 - 7;
        const QColor body = badge ? badgeColour : QColor(Qt::white);
        // With this rect, left is 209 - 3 - 34 = 172 and top is 20 + 10 - 7 = 23. So x 178 and 204
        // lie in the body, x 206 just beyond the pixmap, and x 173, checked last, on the dot, all
        // at y 30.
        QCOMPARE_PIXEL(image, left + 6, top + 7, body, 6);
        QCOMPARE_PIXEL(image, left + 32, top + 7, body, 6);
        QCOMPARE_PIXEL(image, left + 34, top + 7, QColor(Qt::white), 6);
        // The dot shows left of the badge body.
        QCOMPARE_PIXEL(image, left + 1, top + 7, dot.isValid() ? dot : QColor(Qt::white), 20);
        if (badge) {
            // The number in white inside the body.
            const int white = WidgetTestSupport::countPixels(image, QRect(left + 8, top, 22, 14),
                                                             [](QRgb c) { return qGray(c) > 240; });
            // The badge colour has a gray value of 169, so pixels above 240 come from the number.
            // This holds for each badge row, so a zero count with a light has to show its 0.
            QVERIFY(white > 3);
        }
    }

    void runStatusMarkOnTheIcon_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QColor>("mark"); // invalid: nothing drawn
        QTest::newRow("active") << "0" << QColor();
        QTest::newRow("on hold") << "1" << pauseMark;
        QTest::newRow("cancelled") << "2" << stopMark;
        QTest::newRow("completed") << "3" << completedMark;
        QTest::newRow("unknown value") << "4" << QColor();
    }
    void runStatusMarkOnTheIcon()
    {
        QFETCH(QString, run);
        QFETCH(QColor, mark);
        RowModel model;
        const QModelIndex index = model.addRow(QStringLiteral("P"), QStringLiteral("0"), QStringLiteral("0"), run);
        BWStyledItemDelegate delegate;
        const QRect rect(10, 20, 200, 20);
        const QImage image = paintRow(delegate, index, rect,
                                      QStringLiteral("delegate-run-%1.png").arg(QTest::currentDataTag()));
        // The 10 x 10 mark at (14, 11) from the row's top left corner.
        const QPoint origin = rect.topLeft() + QPoint(14, 11);
        // The square spans x 24 to 33 and y 31 to 40. Its last line is one pixel below the row,
        // which ends at y 39, and still falls inside the image thanks to the margin.
        const int marked = WidgetTestSupport::countPixels(image, QRect(origin, QSize(10, 10)),
                                                          [](QRgb c) { return qGray(c) < 235; });
        if (!mark.isValid()) {
            QCOMPARE(marked, 0);
            return;
        }
        QCOMPARE_PIXEL(image, origin.x() + 5, origin.y() + 1, mark, 8);
        // The probe sits near the top middle of the mark; the count below then asks for more than
        // half of the 100 pixels, which a thin outline would not reach.
        QVERIFY(marked > 50);
        // Nothing outside the mark's square.
        QCOMPARE_PIXEL(image, origin.x() - 2, origin.y() + 5, QColor(Qt::white), 3);
        QCOMPARE_PIXEL(image, origin.x() + 5, origin.y() + 11, QColor(Qt::white), 3);
    }

    void onlyProjectsAndContextsGetAnEditor_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("editor");
        QTest::newRow("project") << "P" << true;
        QTest::newRow("context") << "C" << true;
        QTest::newRow("fixed list") << "F" << false;
        QTest::newRow("review list") << "R" << false;
        QTest::newRow("section header") << "I" << false;
    }
    void onlyProjectsAndContextsGetAnEditor()
    {
        QFETCH(QString, type);
        QFETCH(bool, editor);
        RowModel model;
        const QModelIndex index = model.addRow(type);
        BWStyledItemDelegate delegate;
        QWidget parent;
        // Both the parent and the unique_ptr would delete the editor. Declared after the parent,
        // it goes first and takes itself off the parent's children; the other way round it would
        // be deleted twice.
        std::unique_ptr<QWidget> made(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
        QCOMPARE(made != nullptr, editor);
        if (!editor)
            return;
        auto *lineEdit = qobject_cast<QLineEdit *>(made.get());
        QVERIFY(lineEdit);
        QCOMPARE(lineEdit->parentWidget(), &parent);
        QCOMPARE(lineEdit->font().family(), QStringLiteral("Arial"));
        QCOMPARE(lineEdit->font().pointSize(), 8);
        QCOMPARE(lineEdit->font().weight(), QFont::Thin);
        QCOMPARE(lineEdit->styleSheet(), QStringLiteral("margin: 0px; border-width: 0px; padding-top: 1px; "
                                                        "padding-left: 2px; background-color: white"));
    }

    void invalidIndexGetsNoEditor()
    {
        BWStyledItemDelegate delegate;
        QWidget parent;
        QCOMPARE(delegate.createEditor(&parent, QStyleOptionViewItem(), QModelIndex()), nullptr);
        // The null result alone would not reveal a widget that was made and left behind under the
        // parent.
        QVERIFY(parent.findChildren<QWidget *>().isEmpty());
    }

    // Both calls of setModelData have to arrive in RowModel's setData: the first repeats the
    // stored name, the second brings an empty one. The last check reads the model itself and shows
    // that the empty name was stored, not just offered.
    void editorTextGoesToTheModelEvenUnchangedOrEmpty()
    {
        RowModel model;
        const QModelIndex index = model.addRow(QStringLiteral("C"), QStringLiteral("0"), QStringLiteral("0"),
                                               QStringLiteral("0"), QStringLiteral("Desk"));
        BWStyledItemDelegate delegate;
        QWidget parent;
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
        auto *lineEdit = qobject_cast<QLineEdit *>(editor.get());
        QVERIFY(lineEdit);
        delegate.setEditorData(lineEdit, index);
        QCOMPARE(lineEdit->text(), QStringLiteral("Desk"));

        delegate.setModelData(lineEdit, &model, index);
        lineEdit->clear();
        delegate.setModelData(lineEdit, &model, index);
        QCOMPARE(model.writes.size(), 2);
        QCOMPARE(model.writes.at(0).first, index);
        QCOMPARE(model.writes.at(0).second, QVariant(QStringLiteral("Desk")));
        QCOMPARE(model.writes.at(1).second, QVariant(QString()));
        QCOMPARE(index.data().toString(), QString());
    }

    // The row filled again while its name is edited (its count changed, a
    // queued write came in): what the user typed stays, and so does the
    // selection of a name not typed over; a new name from elsewhere shows.
    void editorKeepsTypingWhenTheRowIsFilledAgain()
    {
        RowModel model;
        const QModelIndex index = model.addRow(QStringLiteral("P"), QStringLiteral("0"), QStringLiteral("0"),
                                               QStringLiteral("0"), QStringLiteral("untitled"));
        BWStyledItemDelegate delegate;
        QTreeView view;
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.show();
        // The view asks the delegate for the editor, fills it and selects the whole text, as it
        // does for a line edit.
        view.edit(index);
        auto *lineEdit = qobject_cast<QLineEdit *>(view.indexWidget(index));
        QVERIFY(lineEdit);
        QCOMPARE(lineEdit->selectedText(), QStringLiteral("untitled"));
        // Spans all ten columns, as a refill does. The view answers dataChanged by calling
        // setEditorData on the open editor, which is where typing or a selection could get lost.
        const auto rowChanged = [&] { emit model.dataChanged(model.index(0, 0), model.index(0, 9)); };

        // The name is the same as before; setting it again with setText would clear the selection.
        rowChanged();
        QCOMPARE(lineEdit->selectedText(), QStringLiteral("untitled"));
        // Goes past RowModel's override, so writes gets no entry. The base class still emits
        // dataChanged, and the editor, not typed into yet, takes the new name.
        model.QStandardItemModel::setData(index, QStringLiteral("Renamed elsewhere"), Qt::EditRole);
        QCOMPARE(lineEdit->text(), QStringLiteral("Renamed elsewhere"));
        // Selecting first makes the typing replace the text. The model then holds "Renamed
        // elsewhere" and the editor "Shed", and the refill must not bring the model's name back.
        lineEdit->selectAll();
        QTest::keyClicks(lineEdit, QStringLiteral("Shed"));
        rowChanged();
        QCOMPARE(lineEdit->text(), QStringLiteral("Shed"));
    }

    // A view lets go of the editor on closeEditor, so a commit after it would come too late for
    // the text.
    void commitAndCloseEditorCommitsFirst()
    {
        RowModel model;
        const QModelIndex index = model.addRow(QStringLiteral("P"));
        BWStyledItemDelegate delegate;
        QWidget parent;
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
        auto *lineEdit = qobject_cast<QLineEdit *>(editor.get());
        QVERIFY(lineEdit);
        // returnPressed carries no argument, so the slot has to find out for itself which widget
        // sent it; the checks on w cover that.
        connect(lineEdit, &QLineEdit::returnPressed, &delegate, &BWStyledItemDelegate::commitAndCloseEditor);

        QStringList order;
        connect(&delegate, &QAbstractItemDelegate::commitData, this, [&](QWidget *w) {
            // A failing QCOMPARE leaves only the lambda. Its entry is then missing from order, so
            // the comparison further down fails too.
            QCOMPARE(w, lineEdit);
            order << QStringLiteral("commit");
        });
        connect(&delegate, &QAbstractItemDelegate::closeEditor, this,
                [&](QWidget *w, QAbstractItemDelegate::EndEditHint hint) {
                    QCOMPARE(w, lineEdit);
                    QCOMPARE(hint, QAbstractItemDelegate::NoHint);
                    order << QStringLiteral("close");
                });
        // Emitted directly, so the test needs no focus, key event or shown window.
        emit lineEdit->returnPressed();
        QCOMPARE(order, QStringList({ QStringLiteral("commit"), QStringLiteral("close") }));

        // Called without a line edit behind it, it does nothing.
        delegate.commitAndCloseEditor();
        QCOMPARE(order.size(), 2);
    }
};

TESSALY_TEST_MAIN(TestBWStyledItemDelegate)
#include "tst_bwstyleditemdelegate.moc"
