/*
 * Drives a modal message box the way a user would and compares what it returns, measures and
 * paints with fixed expectations. Where exec is tested, a handler is handed to DialogDriver first,
 * because exec blocks until the box is answered; the handler stores what it sees and the test
 * checks it after exec returns. The other tests show the box without blocking and read its
 * geometry directly. Expected heights come from font metrics through one shared helper, so they
 * follow the font in use instead of being written down as numbers.
 */
#include "BWMessageBox.h"
#include "DialogDriver.h"
#include "FontWeight.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Long enough to wrap over several lines at the box's text width, which the height test relies on
// to tell a grown box from a one-line box.
const QString longText = QStringLiteral(
    "The project you are about to delete still holds open actions, some of them with subtasks of their own. "
    "Deleting it moves every one of these items to the Trash, where they stay until the Trash is emptied. "
    "Contexts assigned to the items are kept. Do you want to go on and delete the project with all its items?");

// Works out the box height independently of the box: the height of the word-wrapped text at 330
// pixels width, plus a fixed 100 for everything else. A text that wraps to 60 pixels gives 160.
int expectedHeight(const QString &informative)
{
    // Has to be the font the box measures its informative text with, otherwise lines break
    // elsewhere and the expected heights drift.
    const QFontMetrics fm(FontWeight::arial(9));
    // The 2000 only leaves room to wrap downwards. boundingRect returns the height the text takes,
    // not the height of the rectangle passed in.
    return fm.boundingRect(QRect(0, 0, 330, 2000), Qt::AlignTop | Qt::TextWordWrap, informative).height() + 100;
}
}

// The tests build their own parentless box on the stack, so no text, focus or size carries over
// from one to the next.
class TestBWMessageBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this first and then runs the test of the same name once per row. The results
    // are 1 for accept, 2 for info and 0 for reject, and 0 again when the box is dismissed without
    // a button.
    void execReturnsTheButtonUsed_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("allButtons");
        QTest::addColumn<int>("expected");
        QTest::newRow("accept") << "accept" << true << 1;
        QTest::newRow("info") << "info" << true << 2;
        QTest::newRow("reject") << "reject" << true << 0;
        // With allButtons false there is no reject button that Escape could stand for, and the
        // result must still be 0.
        QTest::newRow("escape, accept only") << "escape" << false << 0;
        QTest::newRow("window closed, accept only") << "close" << false << 0;
        // The focus is put on the reject button before exec, so a result of 1 here also proves
        // that exec moved it.
        QTest::newRow("return on the focused accept button") << "return" << true << 1;
    }
    void execReturnsTheButtonUsed()
    {
        QFETCH(QString, answer);
        QFETCH(bool, allButtons);
        QFETCH(int, expected);

        BWMessageBox box(nullptr);
        box.setText(QStringLiteral("Delete project?"));
        box.setInformativeText(QStringLiteral("The project and its items go to the Trash."));
        box.setAcceptButtonText(QStringLiteral("Delete"));
        if (allButtons) {
            box.setRejectButtonText(QStringLiteral("Cancel"));
            box.setInfoButtonText(QStringLiteral("Details"));
            // exec moves the focus to the accept button, wherever it was.
            box.rejectButton()->setFocus();
        }

        // The handler writes these two and the test compares them after exec. A QVERIFY inside the
        // lambda would only leave the lambda, not the test.
        QWidget *focusAtOpen = nullptr;
        bool wasModal = false;
        // Must be set up before exec. Capturing by reference is fine because exec returns before
        // these locals go out of scope.
        auto answered = DialogDriver::answerNextModal([&](QWidget *w) {
            auto *shown = qobject_cast<BWMessageBox *>(w);
            if (!shown)
                return;
            // isModal is true for application modality as well, so the second half pins it down to
            // blocking the parent window only.
            wasModal = shown->isModal() && shown->windowModality() == Qt::WindowModal;
            // Read before answering, since clicking a button can move the focus and would hide
            // where it stood when the box opened.
            focusAtOpen = shown->focusWidget();
            if (answer == QLatin1String("accept"))
                QTest::mouseClick(shown->acceptButton(), Qt::LeftButton);
            else if (answer == QLatin1String("info"))
                QTest::mouseClick(shown->infoButton(), Qt::LeftButton);
            else if (answer == QLatin1String("reject"))
                QTest::mouseClick(shown->rejectButton(), Qt::LeftButton);
            else if (answer == QLatin1String("escape"))
                QTest::keyClick(shown, Qt::Key_Escape);
            else if (answer == QLatin1String("return"))
                QTest::keyClick(shown->focusWidget(), Qt::Key_Return);
            else
                shown->close();
        });
        const int result = box.exec();
        // Comes before the comparisons, because the values stored by the handler mean nothing if
        // it did not do its work.
        QVERIFY(*answered);
        QCOMPARE(result, expected);
        QVERIFY(wasModal);
        // QCOMPARE needs both sides to have the same type, hence the cast from the button to
        // QWidget.
        QCOMPARE(focusAtOpen, static_cast<QWidget *>(box.acceptButton()));
    }

    void freshBoxShowsPlaceholders()
    {
        BWMessageBox box(nullptr);
        QCOMPARE(box.text(), QStringLiteral("Title"));
        QCOMPARE(box.informativeText(), QStringLiteral("Informative Text"));
        QCOMPARE(box.acceptButton()->text(), QStringLiteral("B1"));
        // isVisible is true only once the window itself is shown, so the visibility checks have to
        // follow this call.
        box.show();
        QVERIFY(box.acceptButton()->isVisible());
        QVERIFY(!box.infoButton()->isVisible());
        QVERIFY(!box.rejectButton()->isVisible());
        QCOMPARE(box.height(), expectedHeight(QStringLiteral("Informative Text")));

        box.setAcceptButtonText(QStringLiteral("OK"));
        QCOMPARE(box.acceptButton()->text(), QStringLiteral("OK"));
        QVERIFY(box.acceptButton()->isVisible());
        QVERIFY(!box.windowIcon().isNull());
    }

    void heightFollowsTheInformativeText()
    {
        BWMessageBox box(nullptr);
        box.show();
        // Set while the box is already visible, so the box has to resize itself here and not just
        // on being shown.
        box.setInformativeText(longText);
        const int tall = box.height();
        QCOMPARE(tall, expectedHeight(longText));
        // Makes sure the text really wraps: the box must be more than two line heights taller than
        // one holding a single line. Without this the equality above could hold for a text that
        // never wrapped.
        QVERIFY(tall > expectedHeight(QStringLiteral("x")) + 2 * QFontMetrics(FontWeight::arial(9)).height());
        QCOMPARE(box.dialogSize(), QSize(456, tall));
        QCOMPARE(box.width(), 456);
        // Equal minimum and maximum mean the size is fixed, so it must be changed together with
        // the text.
        QCOMPARE(box.minimumSize(), box.maximumSize());

        // A long title is not wrapped and leaves the height alone.
        box.setText(QStringLiteral("A very long title line that would never fit into the width of the box at all"));
        QCOMPARE(box.height(), tall);
        const QList<QLabel *> labels = box.findChildren<QLabel *>();
        // The title label is found through its text, so this works only while the label shows
        // exactly what text() returns.
        const auto title = std::find_if(labels.begin(), labels.end(),
                                        [&box](QLabel *l) { return l->text() == box.text(); });
        QVERIFY(title != labels.end());
        QVERIFY(!(*title)->wordWrap());

        // Going back to a short text proves that the height shrinks too and that the earlier fixed
        // size does not hold it up.
        box.setInformativeText(QStringLiteral("Short."));
        QCOMPARE(box.height(), expectedHeight(QStringLiteral("Short.")));
        QVERIFY(box.height() < tall);
        QCOMPARE(box.width(), 456);
    }

    // The whole text shows, its last line too, whatever the text's length.
    void theWholeInformativeTextShows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << QStringLiteral("Short.");
        QTest::newRow("long") << longText;
        // Mixes explicit blank lines with word wrapping, so a height that ignores the empty lines
        // comes out too small.
        QTest::newRow("paragraphs")
            << QStringLiteral("This will cause all data from the cloud to be deleted and replaced with the data stored on "
                              "this device. \n\nThe data will be pushed from the cloud to all other devices syncing "
                              "with this account (existing items will be overwritten). Items created on other devices, "
                              "that have not been synced to this device, are not modified. \n\nThis action cannot be "
                              "undone. Are you sure you want to do this?");
    }

    void theWholeInformativeTextShows()
    {
        QFETCH(QString, text);
        BWMessageBox box(nullptr);
        box.setText(QStringLiteral("Re-Sync with Cloud: Replace Cloud"));
        box.setInformativeText(text);
        box.setAcceptButtonText(QStringLiteral("Replace Cloud"));
        box.setRejectButtonText(QStringLiteral("Cancel"));
        box.show();
        // Geometry is read below, so the test waits until the window is on screen and its layout
        // has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QList<QLabel *> labels = box.findChildren<QLabel *>();
        const auto found = std::find_if(labels.begin(), labels.end(),
                                        [&text](QLabel *l) { return l->text() == text; });
        QVERIFY(found != labels.end());
        QLabel *label = *found;
        // heightForWidth tells how much height the wrapped text needs at the width the label
        // really got. A label lower than that would cut off its last line.
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(QStringLiteral("%1 < %2 at width %3")
                                .arg(label->height())
                                .arg(label->heightForWidth(label->width()))
                                .arg(label->width())));
        // Above the buttons, inside the box.
        QVERIFY(label->geometry().bottom() < box.acceptButton()->geometry().top());
        // Turns the row name into part of the image name: "one line" becomes
        // messagebox-whole-text-one-line.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        TestEnvironment::grab(&box, QStringLiteral("messagebox-whole-text-") + tag);
    }

    void paintsIconOnWhiteAndButtonsAtTheRight()
    {
        BWMessageBox box(nullptr);
        box.setText(QStringLiteral("Empty the Trash?"));
        box.setInformativeText(QStringLiteral("Items in the Trash are removed for good."));
        box.setAcceptButtonText(QStringLiteral("Empty"));
        box.setRejectButtonText(QStringLiteral("Cancel"));
        box.setInfoButtonText(QStringLiteral("Help"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QImage image = TestEnvironment::grab(&box, QStringLiteral("messagebox"));

        // Both points lie clear of the content: the first is above and left of the icon, the
        // second is right of the buttons, which end at column 435, and below them.
        QCOMPARE_PIXEL(image, 5, 5, QColor(Qt::white), 0);
        QCOMPARE_PIXEL(image, 450, image.height() - 5, QColor(Qt::white), 0);

        // The icon sits 22 pixels from the left and 20 from the top.
        const QImage icon(QStringLiteral(":/icons2/TessalyDialogIcon64px.png"));
        // Without the resource the loop below would compare against an empty image.
        QVERIFY(!icon.isNull());
        // Three spots within the icon, shifted by its position in the box: (10, 20) in the icon is
        // (32, 40) in the box.
        for (const QPoint at : { QPoint(32, 32), QPoint(10, 20), QPoint(50, 45) })
            QCOMPARE_PIXEL(image, 22 + at.x(), 20 + at.y(), icon.pixelColor(at), 2);

        // Reject, info, accept from left to right, 20 pixels from the right edge.
        QCOMPARE(box.acceptButton()->geometry().right(), 456 - 20 - 1);
        QVERIFY(box.infoButton()->geometry().right() < box.acceptButton()->geometry().left());
        QVERIFY(box.rejectButton()->geometry().right() < box.infoButton()->geometry().left());
        // QRect counts its last row as inside, so 12 free rows under the button put its bottom at
        // height - 13.
        QCOMPARE(box.acceptButton()->geometry().bottom(), box.height() - 12 - 1);
    }
};

TESSALY_TEST_MAIN(TestBWMessageBox)
#include "tst_bwmessagebox.moc"
