#include "BWActionBarButton.h"
#include "PickerTestSupport.h"
#include "TLCalendarInspector.h"
#include "TestMain.h"

#include <QApplication>
#include <QStandardItemModel>

using namespace PickerTestSupport;

// On X11 the transparent pixels of a window still take clicks: the button
// under an open picker must still be the one a click there reaches.
class TestPickerButtonClicks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { useBuiltQmlFolder(); }

    void aClickOnTheButtonReachesItWhileItsPickerIsOpen()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QWidget editor;
        editor.setGeometry(200, 200, 300, 80);
        BWActionBarButton button(2, QString(), QPixmap(), &editor);
        button.setGeometry(150, 20, 14, 15);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));

        TLCalendarInspector picker;
        picker.setOwnerWidget(&editor);
        QStandardItemModel model(1, 1);
        picker.setSelectedDates(model.index(0, 0), QStringLiteral("2025-01-15 08:30:00 +0000"), QString(), QString());
        button.setPicker(&picker);
        // As the item editor does: every press closes all pickers first.
        connect(&button, &BWActionBarButton::closeAllPickers, &picker, &TLPickerPopOver::hide);

        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(picker.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QVERIFY(picker.geometry().contains(button.mapToGlobal(QPoint(0, 0))));
        const QPoint buttonCentre = button.mapToGlobal(QPoint(7, 7));
        // Where the server routes a pointer: the button, not the picker over it.
        QTRY_COMPARE(QApplication::widgetAt(buttonCentre), &button);
        // Inside the picker's panel the picker takes the click.
        QWidget *inPanel = QApplication::widgetAt(picker.mapToGlobal(QPoint(100, 150)));
        QVERIFY(inPanel && inPanel->window() == &picker);

        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(!picker.isVisible());
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(picker.isVisible());
        grabPicker(&picker, QStringLiteral("calendar-picker-x11"));
    }
};

TESSALY_TEST_MAIN(TestPickerButtonClicks)
#include "tst_pickerbuttonclicks.moc"
