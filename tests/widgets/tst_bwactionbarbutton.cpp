/*
 * Checks a button from the outside: its size hints, the press and release cycle, clearing a line
 * edit, toggling a picker and the painted pixels. Input is sent as synthetic events that are
 * handled before the helper returns, so results can be compared at once. They are read from
 * signals, state getters, rendered pictures and a string log that a recording pop-over writes. A
 * click is a press followed by a release while the pointer is still over the button, so the order
 * of the events matters throughout.
 */
#include "BWActionBarButton.h"
#include "BWPopOver.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QEnterEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>

using WidgetTestSupport::sendMouse;

namespace {
// A pop-over that records what the button asks of it.
class RecordingPopOver : public BWPopOver
{
public:
    // The log is borrowed, not owned, and has to outlive the pop-over; the tests declare it first
    // for that reason.
    explicit RecordingPopOver(QStringList *log) : m_log(log)
    {
        // As a frameless top-level window its geometry() is in screen coordinates, directly
        // comparable with points from mapToGlobal().
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        setFocusPolicy(Qt::ClickFocus);
    }
    // A fixed size makes the expected places computable: half the width is the 100 subtracted from
    // x in the geometry checks.
    QSize sizeForPopOver() const override { return QSize(200, 120); }
    void show() override
    {
        // The direction is read before the base class shows anything, so an entry such as "show 2"
        // proves that the button had set it before calling show().
        m_log->append(QStringLiteral("show %1").arg(direction()));
        BWPopOver::show();
    }
    void hide() override
    {
        // Logged even when the pop-over is already hidden, so the log counts requests and not
        // changes of visibility.
        m_log->append(QStringLiteral("hide"));
        BWPopOver::hide();
    }

private:
    QStringList *m_log;
};

// One flat colour lets a test find the icon's edges and its opacity by comparing single pixels.
QPixmap solidPixmap(const QSize &size, const QColor &colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// The default point (5, 5) lies inside even the 14 by 15 field buttons. The held buttons include
// the left one, as Qt reports the state after the press.
void press(QWidget *w, const QPoint &at = QPoint(5, 5))
{
    sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}

// The left button is what changed, but it is no longer among the held ones, hence Qt::NoButton.
void release(QWidget *w, const QPoint &at = QPoint(5, 5))
{
    sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Sent directly, so hovering doesn't depend on where the real cursor is.
void enter(QWidget *w)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &event);
}

void leave(QWidget *w)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

void click(QWidget *w)
{
    press(w);
    release(w);
}

// A window with one field button at a chosen place on the screen.
struct ButtonWindow
{
    // The point places the window, not the button: the button's top left corner lies 20 to the
    // right and 10 below it.
    ButtonWindow(const QPoint &at, int type = 2)
        : button(type, QString(), solidPixmap(QSize(10, 10), Qt::red), &window)
    {
        // Without a frame the window's position is also that of its contents, which the screen
        // arithmetic in the tests relies on.
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(QRect(at, QSize(60, 40)));
        button.setGeometry(20, 10, 14, 15);
        window.show();
    }
    // The window must stay declared before the button: it is then constructed in time to be the
    // parent, and the button is destroyed first, so the parent never tries to delete a member.
    QWidget window;
    BWActionBarButton button;
};
}

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// its namesake. The tests share no members; each builds its own buttons.
class TestBWActionBarButton : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void asksForTheSizeOfItsType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("pixmap");
        QTest::addColumn<QSize>("size");
        QTest::newRow("spacer") << 0 << QString() << QSize() << QSize(32, 58);
        // This row and the next pin the step in width: 10 characters still give 58, 11 give 75.
        QTest::newRow("command, 10 characters") << 1 << QStringLiteral("Reschedule") << QSize(32, 32) << QSize(58, 58);
        QTest::newRow("command, 11 characters") << 1 << QStringLiteral("Reschedules") << QSize(32, 32) << QSize(75, 58);
        QTest::newRow("field button") << 2 << QString() << QSize(10, 10) << QSize(12, 12);
        QTest::newRow("pop-up button takes its pixmap's size") << 3 << QString() << QSize(20, 16) << QSize(20, 16);
        QTest::newRow("other types size like commands") << 7 << QStringLiteral("Eleven char") << QSize() << QSize(75, 58);
    }
    void asksForTheSizeOfItsType()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QSize, pixmap);
        QFETCH(QSize, size);
        // The default QSize() is invalid and stands for "no pixmap" in the rows, so a null pixmap
        // is passed then.
        BWActionBarButton button(type, text, pixmap.isValid() ? solidPixmap(pixmap, Qt::blue) : QPixmap(), nullptr);
        QCOMPARE(button.minimumSizeHint(), size);
        QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!button.isPressed() && !button.isArmed() && !button.isHovered());
    }

    void aClickTriggersAndEveryPressClosesAllPickers()
    {
        BWActionBarButton button(1, QStringLiteral("Add"), QPixmap(), nullptr);
        button.resize(58, 58);
        // Both signals write to one list, because two separate spies could not show which came
        // first.
        QStringList order;
        connect(&button, &BWActionBarButton::closeAllPickers, [&order] { order << QStringLiteral("close all"); });
        connect(&button, &BWActionBarButton::triggered, [&order] { order << QStringLiteral("triggered"); });
        press(&button);
        QVERIFY(button.isPressed() && button.isArmed());
        QCOMPARE(order, QStringList({ QStringLiteral("close all") }));
        release(&button);
        QVERIFY(!button.isPressed() && !button.isArmed());
        QCOMPARE(order, QStringList({ QStringLiteral("close all"), QStringLiteral("triggered") }));
    }

    void releasingOutsideDoesNotTriggerUnlessThePointerCameBack()
    {
        BWActionBarButton button(1, QStringLiteral("Add"), QPixmap(), nullptr);
        button.resize(58, 58);
        QSignalSpy triggered(&button, &BWActionBarButton::triggered);
        press(&button);
        leave(&button);
        // Leaving disarms the button but keeps it pressed; that remembered press is what lets a
        // later enter arm it again.
        QVERIFY(button.isPressed() && !button.isArmed() && !button.isHovered());
        // The point (100, 100) is beyond the 58 by 58 button.
        release(&button, QPoint(100, 100));
        QCOMPARE(triggered.count(), 0);

        press(&button);
        leave(&button);
        enter(&button);
        QVERIFY(button.isArmed() && button.isHovered());
        release(&button);
        QCOMPARE(triggered.count(), 1);

        // Entering without a press held arms nothing.
        leave(&button);
        enter(&button);
        QVERIFY(!button.isPressed() && !button.isArmed());
    }

    void aDisabledButtonIgnoresPresses()
    {
        BWActionBarButton button(2, QString(), QPixmap(), nullptr);
        button.resize(14, 15);
        button.setEnabled(false);
        // Both signals are watched because they belong to different halves of the click:
        // closeAllPickers to the press, triggered to the release.
        QSignalSpy closeAll(&button, &BWActionBarButton::closeAllPickers);
        QSignalSpy triggered(&button, &BWActionBarButton::triggered);
        click(&button);
        QCOMPARE(closeAll.count(), 0);
        QCOMPARE(triggered.count(), 0);
        QVERIFY(!button.isPressed());
    }

    void aFieldButtonClearsItsLineEdit_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("clears");
        QTest::newRow("type 2") << 2 << true;
        QTest::newRow("type 3") << 3 << true;
        QTest::newRow("type 1 leaves it") << 1 << false;
    }
    void aFieldButtonClearsItsLineEdit()
    {
        QFETCH(int, type);
        QFETCH(bool, clears);
        QWidget window;
        QLineEdit edit(QStringLiteral("2025-01-01"), &window);
        QLineEdit other(&window);
        BWActionBarButton button(type, QString(), solidPixmap(QSize(10, 10), Qt::red), &window);
        button.setGeometry(100, 0, 14, 15);
        window.show();
        window.activateWindow();
        // Activation is asynchronous, and hasFocus() is true only in the active window, so the
        // test has to wait here.
        QTRY_VERIFY(window.isActiveWindow());
        // Focus starts in another field; otherwise the edit might already have it and the focus
        // check below would prove nothing.
        other.setFocus();
        QStringList log;
        RecordingPopOver picker(&log);
        button.setLineEdit(&edit);
        button.setPicker(&picker);
        // The text is cleared even when the release is outside.
        press(&button);
        leave(&button);
        release(&button, QPoint(-50, 5));
        // For type 1 the text stays and the focus remains in the other field, so one flag serves
        // both comparisons.
        QCOMPARE(edit.text().isEmpty(), clears);
        QCOMPARE(edit.hasFocus(), clears);
        // The line edit wins over the picker.
        QVERIFY(log.isEmpty());
        QVERIFY(!picker.isVisible());
    }

    void opensItsPickerBelowWithTheButtonLeftClickable()
    {
        ButtonWindow w(QPoint(100, 100));
        QStringList log;
        RecordingPopOver picker(&log);
        w.button.setPicker(&picker);
        QStringList order;
        // Records the picker's visibility at the moment of the signal, which shows that triggered
        // comes before the picker opens.
        connect(&w.button, &BWActionBarButton::triggered, [&] {
            order << QLatin1String(picker.isVisible() ? "triggered, open" : "triggered, closed");
        });
        click(&w.button);
        QCOMPARE(order, QStringList({ QStringLiteral("triggered, closed") }));
        QCOMPARE(log, QStringList({ QStringLiteral("show 2") }));
        QVERIFY(picker.isVisible());
        QCOMPARE(picker.direction(), 2);
        // Bottom middle of the button: (6, 14) in it, (126, 124) on the screen.
        const QPoint g = w.button.mapToGlobal(QPoint((14 - 1) / 2, 15 - 1));
        QCOMPARE(g, QPoint(126, 124));
        // With g at (126, 124) this is (26, 109, 200, 120). The picker starts one row above the
        // button's top row 110 and so covers the button, which is why a hole is needed.
        QCOMPARE(picker.geometry(), QRect(g.x() - 100, g.y() - 15, 200, 120));
        // focusWidget() names the widget chosen for focus within the window, so this holds even if
        // the picker's window isn't active.
        QCOMPARE(picker.focusWidget(), &picker);
        // The button's own rectangle is cut out of the open picker.
        const QRect buttonInPicker(w.button.mapToGlobal(QPoint(0, 0)) - picker.pos(), w.button.size());
        // In the picker's own coordinates the button is at (120 - 26, 110 - 109) = (94, 1), 14 by
        // 15.
        QCOMPARE(picker.openerRect(), QRect(w.button.mapToGlobal(QPoint(0, 0)), w.button.size()));
        QVERIFY(!picker.mask().isEmpty());
        QVERIFY(!picker.mask().contains(buttonInPicker.center()));
        QVERIFY(!picker.mask().intersects(buttonInPicker));
        // A point far from the hole must remain, or a mask that removed too much would pass as
        // well.
        QVERIFY(picker.mask().contains(QPoint(5, 60)));

        // The next click closes it, the one after opens it again.
        click(&w.button);
        QCOMPARE(log.last(), QStringLiteral("hide"));
        QVERIFY(!picker.isVisible());
        // The window moves while the picker is closed, so the place has to be worked out anew on
        // opening: x is 150 + 20 + 6 = 176, y is 130 + 10 + 14 = 154.
        w.window.move(150, 130);
        click(&w.button);
        QVERIFY(picker.isVisible());
        QCOMPARE(picker.geometry(), QRect(176 - 100, 154 - 15, 200, 120));
    }

    void opensItsPickerAboveNearTheBottomOfTheScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // 120 rows below the button would pass the screen's bottom.
        ButtonWindow w(QPoint(300, screen.bottom() - 100));
        QStringList log;
        RecordingPopOver picker(&log);
        w.button.setPicker(&picker);
        click(&w.button);
        // The button's last row is at bottom - 100 + 10 + 14 = bottom - 76, too low for 120 rows,
        // so the direction becomes 1.
        QCOMPARE(log, QStringList({ QStringLiteral("show 1") }));
        QCOMPARE(picker.direction(), 1);
        const QPoint g = w.button.mapToGlobal(QPoint(6, 14));
        QCOMPARE(picker.geometry(), QRect(g.x() - 100, g.y() + 2 - 120, 200, 120));
        // Its last row lies one below the button's.
        QCOMPARE(picker.geometry().bottom(), g.y() + 1);
        // Here the hole is near the picker's lower end: the button's top is at g.y() - 14 and the
        // picker's at g.y() - 118, so it begins at row 104.
        QVERIFY(!picker.mask().contains(QRect(w.button.mapToGlobal(QPoint(0, 0)) - picker.pos(), w.button.size()).center()));

        // Exactly fitting still opens below.
        ButtonWindow fits(QPoint(300, screen.height() - 120 - 24));
        fits.button.setPicker(&picker);
        // The picker is still open from the first button. It is closed first so that the next
        // click opens it instead of toggling it shut.
        picker.hide();
        click(&fits.button);
        const QPoint gf = fits.button.mapToGlobal(QPoint(6, 14));
        // The 24 in the window's position is 10 rows down to the button plus 14 to its last row,
        // so the sum meets the screen height exactly.
        QCOMPARE(gf.y() + 120, screen.height());
        QCOMPARE(picker.direction(), 2);
    }

    void aClickOnTheButtonClosesItsPickerWhenAllPickersCloseOnPress()
    {
        // As in the item editor: every press closes all pickers first.
        ButtonWindow w(QPoint(100, 100));
        QStringList log;
        RecordingPopOver picker(&log);
        w.button.setPicker(&picker);
        // hide() is virtual, so the connection reaches the recording override and these calls
        // appear in the log too.
        connect(&w.button, &BWActionBarButton::closeAllPickers, &picker, &BWPopOver::hide);
        click(&w.button);
        QVERIFY(picker.isVisible());
        click(&w.button);
        QVERIFY(!picker.isVisible());
        // The first "hide" comes from the first press, when nothing was open. On the second click
        // the press has already hidden the picker, so the release must not go by its visibility at
        // that moment, or it would open it again.
        QCOMPARE(log, QStringList({ QStringLiteral("hide"), QStringLiteral("show 2"), QStringLiteral("hide") }));
        // And the next click opens it again.
        click(&w.button);
        QVERIFY(picker.isVisible());
    }

    void onlyFieldButtonsTogglePickers()
    {
        // Type 1 with a picker set: the click must neither show nor hide it, hence the empty log.
        ButtonWindow w(QPoint(100, 100), 1);
        QStringList log;
        RecordingPopOver picker(&log);
        w.button.setPicker(&picker);
        click(&w.button);
        QVERIFY(log.isEmpty());
        QVERIFY(!picker.isVisible());
    }

    void closePickerHidesTheTiedPickerOnly()
    {
        BWActionBarButton lone(2, QString(), QPixmap(), nullptr);
        // With no picker set the call must simply do nothing.
        lone.closePicker();

        QStringList log;
        // On the heap, so that it can be deleted while the button still refers to it.
        auto *picker = new RecordingPopOver(&log);
        BWActionBarButton button(2, QString(), QPixmap(), nullptr);
        button.setPicker(picker);
        // Shown directly and not by a click: closePicker() has to work however the picker was
        // opened.
        picker->show();
        button.closePicker();
        QCOMPARE(log.last(), QStringLiteral("hide"));
        QVERIFY(!picker->isVisible());

        // A picker that went away is forgotten.
        delete picker;
        QCOMPARE(button.picker(), nullptr);
        // Closing and clicking after the deletion must not touch the old picker.
        button.closePicker();
        button.resize(14, 15);
        click(&button);
    }

    void paintsTheDarkBarWithItsCaption()
    {
        BWActionBarButton button(1, QStringLiteral("Flag"), solidPixmap(QSize(16, 16), Qt::red), nullptr);
        button.resize(58, 58);
        const int h = 58;
        QImage image = WidgetTestSupport::renderTransparent(&button, QStringLiteral("actionbarbutton-command"));
        // The gradient from rgb(109, 119, 132) to rgb(49, 54, 58), under the shadow of the top rows.
        QCOMPARE_PIXEL(image, 2, 30, QColor(77, 84, 93), 4);
        // Row 30 is about 0.53 of the way down, so its red is 109 - 60 * 0.53 = 77; the last row
        // is close to the end colour. Column 2 stays clear of the icon.
        QCOMPARE_PIXEL(image, 2, h - 1, QColor(50, 55, 59), 4);
        QVERIFY(qGray(image.pixel(2, 0)) < 20);
        // The gradient alone gets darker downwards, so a lighter row 8 can only come from the
        // shadow fading out.
        QVERIFY(qGray(image.pixel(2, 8)) > qGray(image.pixel(2, 3)));
        // The icon 4 pixels above the centre: rows 17 to 32.
        QCOMPARE_PIXEL(image, 29, 17, QColor(Qt::red), 0);
        QCOMPARE_PIXEL(image, 29, 32, QColor(Qt::red), 0);
        QVERIFY(!ImageCompare::colourNear(image.pixelColor(29, 33), QColor(Qt::red)));
        // A white caption in its band at the bottom, with a black shadow row below.
        const auto white = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; };
        // The band is rows 40 to 51. Glyph shapes vary with the font, so pixels are counted
        // instead of compared one by one.
        QVERIFY(WidgetTestSupport::countPixels(image, QRect(0, h - 18, 58, 12), white) > 5);
        QCOMPARE(WidgetTestSupport::countPixels(image, QRect(0, 0, 58, h - 19), white), 0);

        button.setEnabled(false);
        image = WidgetTestSupport::renderTransparent(&button, QStringLiteral("actionbarbutton-command-disabled"));
        QCOMPARE(WidgetTestSupport::countPixels(image, QRect(0, h - 18, 58, 12), white), 0);
        // Around 160 in red, with blue close to red, which keeps the bluish bar and the red icon
        // out of the count.
        const auto grey = [](QRgb p) { return qAbs(qRed(p) - 160) < 40 && qAbs(qRed(p) - qBlue(p)) < 12; };
        QVERIFY(WidgetTestSupport::countPixels(image, QRect(0, h - 18, 58, 12), grey) > 5);
        // The icon at 0.6 over the bar.
        const QColor icon = image.pixelColor(29, 24);
        // Red is about 0.6 * 255 + 0.4 * 84 = 187 and green about 0.4 * 92 = 37; the wide limits
        // leave room for rounding.
        QVERIFY2(icon.red() < 240 && icon.red() > 150 && icon.green() > 20, qPrintable(icon.name()));
    }

    void paintsFieldButtonsLightAndHovered()
    {
        BWActionBarButton button(2, QString(), solidPixmap(QSize(8, 8), Qt::red), nullptr);
        button.resize(14, 15);
        QImage image = WidgetTestSupport::renderTransparent(&button, QStringLiteral("actionbarbutton-field"));
        QCOMPARE_PIXEL(image, 0, 0, QColor(Qt::white), 0);
        // One pixel below the centre: x 3 to 10, y 4 to 11.
        QCOMPARE_PIXEL(image, 3, 4, QColor(Qt::red), 0);
        QCOMPARE_PIXEL(image, 10, 11, QColor(Qt::red), 0);
        // The row just above the icon is still white, which confirms the shift: plain centring,
        // (15 - 8) / 2, would start at row 3.
        QCOMPARE_PIXEL(image, 3, 3, QColor(Qt::white), 0);

        enter(&button);
        QVERIFY(button.isHovered());
        image = WidgetTestSupport::renderTransparent(&button, QStringLiteral("actionbarbutton-field-hovered"));
        QCOMPARE_PIXEL(image, 0, 0, QColor(0xf0, 0xf0, 0xf0), 0);

        // Armed: the icon at opacity 0.6 over the light grey.
        press(&button);
        image = WidgetTestSupport::renderTransparent(&button, QStringLiteral("actionbarbutton-field-armed"));
        // Red over the hover grey 240: 0.6 * 255 + 0.4 * 240 = 249, and 0.4 * 240 = 96 for green
        // and blue.
        QCOMPARE_PIXEL(image, 5, 6, QColor(249, 96, 96), 3);
        release(&button);
        leave(&button);
        image = WidgetTestSupport::renderTransparent(&button, QStringLiteral("actionbarbutton-field-left"));
        QCOMPARE_PIXEL(image, 0, 0, QColor(Qt::white), 0);
    }

    void paintsPopUpButtonsWithEdgeLines()
    {
        BWActionBarButton button(3, QString(), solidPixmap(QSize(12, 12), Qt::blue), nullptr);
        button.resize(20, 16);
        QImage image = WidgetTestSupport::renderTransparent(&button, QStringLiteral("actionbarbutton-popup"));
        // Centred icon: x 4 to 15, y 2 to 13.
        QCOMPARE_PIXEL(image, 4, 2, QColor(Qt::blue), 0);
        QCOMPARE_PIXEL(image, 15, 13, QColor(Qt::blue), 0);
        // The left edge line (antialiased on the pixel boundary) is light grey.
        const QColor edge = image.pixelColor(0, 8);
        // Blending with the white background makes the exact shade uncertain, so only a range and
        // equal red and blue are asked for.
        QVERIFY2(edge.red() < 255 && edge.red() > 180 && edge.red() == edge.blue(), qPrintable(edge.name()));
        QCOMPARE_PIXEL(image, 1, 8, QColor(Qt::white), 0);

        enter(&button);
        image = WidgetTestSupport::renderTransparent(&button, QStringLiteral("actionbarbutton-popup-hovered"));
        // Compared with the earlier edge and not with a fixed colour: hovering has to darken the
        // line.
        QVERIFY(image.pixelColor(0, 8).red() < edge.red());

        // Without a pixmap there are no lines.
        BWActionBarButton bare(3, QString(), QPixmap(), nullptr);
        bare.resize(20, 16);
        image = WidgetTestSupport::renderTransparent(&bare, QStringLiteral("actionbarbutton-popup-bare"));
        QCOMPARE_PIXEL(image, 0, 8, QColor(Qt::white), 0);
    }

    void setTextAndPixmapRepaint()
    {
        BWActionBarButton button(1, QString(), QPixmap(), nullptr);
        button.resize(58, 58);
        const auto white = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; };
        QImage image = WidgetTestSupport::renderTransparent(&button, QStringLiteral("actionbarbutton-empty"));
        // No white at first, so white pixels found later must come from the new caption.
        QCOMPARE(WidgetTestSupport::countPixels(image, image.rect(), white), 0);
        button.setText(QStringLiteral("Move"));
        button.setPixmap(solidPixmap(QSize(10, 10), Qt::green));
        QCOMPARE(button.text(), QStringLiteral("Move"));
        image = WidgetTestSupport::renderTransparent(&button, QStringLiteral("actionbarbutton-move"));
        QVERIFY(WidgetTestSupport::countPixels(image, image.rect(), white) > 5);
        // The 10 by 10 icon covers x 24 to 33 and, raised by 4, y 20 to 29, so this point is
        // inside it. Pure green doesn't pass the white test above.
        QCOMPARE_PIXEL(image, 29, 25, QColor(Qt::green), 0);
    }
};

TESSALY_TEST_MAIN(TestBWActionBarButton)
#include "tst_bwactionbarbutton.moc"
