/*
 * Checks which levels the protection level picker passes to its view and which of the view's
 * answers it accepts. A preset publishes a level to QML; a choice comes back through
 * protectionLevelSelected, which takes 0 to 5, writes the number into the tied line edit and emits
 * protectionLevelChanged. While a preset is running, a choice is announced but not written. The
 * first tests use a recording probe, the last one clicks the cells of the built file.
 */
#include "PickerTestSupport.h"
#include "TLProtectionLevelInspector.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QLineEdit>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardItemModel>

using namespace PickerTestSupport;

class TestTLProtectionLevelInspector : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { useBuiltQmlFolder(); }

    void startsWithAnEmptyTextAndNoDirection()
    {
        ProbeFolder folder;
        TLProtectionLevelInspector picker;
        // There is no qtPickerDirection among the first values, since this picker publishes it
        // only when shown. The level starts as an empty text and becomes a number with the first
        // preset.
        QCOMPARE(takeFirstSeen(&picker), QStringList({ QStringLiteral("qtProtectionLevel=string:"), QStringLiteral("qtWindowGotFocus=number:0") }));
        QCOMPARE(picker.sizeForPopOver(), QSize(360, 96));
    }

    void everyPresetPublishesMinusOneThenTheLevel()
    {
        ProbeFolder folder;
        TLProtectionLevelInspector picker;
        QStandardItemModel model(2, 1);
        takeProbeLog(&picker);
        // The -1 comes first so that the level after it is a change even if it equals the previous
        // one. The second preset below, again with level 2, therefore logs the same four lines.
        const QStringList expected = {
            QStringLiteral("qtProtectionLevel=number:-1"),
            QStringLiteral("qtWindowGotFocus=number:0"),
            QStringLiteral("qtProtectionLevel=number:2"),
            QStringLiteral("onPresetValuesCompleted"),
        };
        picker.setSelectedProtectionLevel(model.index(0, 0), 2);
        QCOMPARE(takeProbeLog(&picker), expected);
        picker.setSelectedProtectionLevel(model.index(0, 0), 2);
        QCOMPARE(takeProbeLog(&picker), expected);
        QCOMPARE(picker.editedIndex(), model.index(0, 0));
        QVERIFY(!picker.isLoading());
    }

    void aChosenLevelIsWrittenAndAnnounced_data()
    {
        // The accepted range is 0 to 5, both ends included. Outside it, as with 6 or -1, the text
        // stays and no signal is sent. A missing line edit stops only the writing, so that row
        // keeps "old" but still expects one signal.
        QTest::addColumn<bool>("tied");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("announced");
        QTest::newRow("4") << true << 4 << QStringLiteral("4") << 1;
        QTest::newRow("0") << true << 0 << QStringLiteral("0") << 1;
        QTest::newRow("5") << true << 5 << QStringLiteral("5") << 1;
        QTest::newRow("no line edit yet") << false << 4 << QStringLiteral("old") << 1;
        QTest::newRow("6 is no level") << true << 6 << QStringLiteral("old") << 0;
        QTest::newRow("-1 is no level") << true << -1 << QStringLiteral("old") << 0;
        QTest::newRow("99 is the universal password, not a level") << true << 99 << QStringLiteral("old") << 0;
    }
    void aChosenLevelIsWrittenAndAnnounced()
    {
        QFETCH(bool, tied);
        QFETCH(int, level);
        QFETCH(QString, written);
        QFETCH(int, announced);
        ProbeFolder folder;
        TLProtectionLevelInspector picker;
        // The starting text is no valid level, so an edit that was left alone cannot be mistaken
        // for one that was written.
        QLineEdit edit(QStringLiteral("old"));
        if (tied)
            picker.setLineEdit(&edit);
        QSignalSpy spy(&picker, &TLProtectionLevelInspector::protectionLevelChanged);
        picker.protectionLevelSelected(level);
        QCOMPARE(edit.text(), written);
        QCOMPARE(spy.count(), announced);
    }

    void aChoiceDuringAPresetIsOnlyAnnounced()
    {
        ProbeFolder folder;
        TLProtectionLevelInspector picker;
        QLineEdit edit(QStringLiteral("1"));
        picker.setLineEdit(&edit);
        QSignalSpy spy(&picker, &TLProtectionLevelInspector::protectionLevelChanged);
        // Makes the probe answer published levels at once, which puts its choice inside the
        // preset.
        setProbeEcho(&picker, true);
        QStandardItemModel model(1, 1);
        picker.setSelectedProtectionLevel(model.index(0, 0), 2);
        QVERIFY(takeProbeLog(&picker).contains(QStringLiteral("answered qtProtectionLevel")));
        // The preset was for level 2, so a write during it would have replaced the 1.
        QCOMPARE(edit.text(), QStringLiteral("1"));
        QCOMPARE(spy.count(), 1);
    }

    // The real file, worked with the mouse.
    void theLevelsAreChosenByName()
    {
        TLProtectionLevelInspector picker;
        QLineEdit edit;
        picker.setLineEdit(&edit);
        QSignalSpy spy(&picker, &TLProtectionLevelInspector::protectionLevelChanged);
        QStandardItemModel model(1, 1);
        picker.setSelectedProtectionLevel(model.index(0, 0), 3);
        showAndLayOut(&picker);
        // Presetting level 3 and showing the picker must not touch the editor; only a choice by
        // the user writes to it.
        QVERIFY(edit.text().isEmpty());
        QCOMPARE(spy.count(), 0);
        const QStringList names = { QStringLiteral("Unclassified"), QStringLiteral("Controlled Unclassified"),
                                    QStringLiteral("Restricted"),   QStringLiteral("Confidential"),
                                    QStringLiteral("Secret"),       QStringLiteral("Top Secret") };
        // The cells are named level0 to level5, after the number they stand for. Exactly one is
        // selected, the preset level 3.
        for (int level = 0; level < 6; ++level) {
            QQuickItem *cell = findItem(&picker, QStringLiteral("level%1").arg(level));
            QVERIFY(cell);
            QCOMPARE(cell->property("selected").toBool(), level == 3);
        }
        QImage image = grabPicker(&picker, QStringLiteral("protection-level-picker"));
        // The chosen level's cell is filled with the selection blue.
        QQuickItem *chosen = findItem(&picker, QStringLiteral("level3"));
        // The point lies 4 pixels in from the cell's right edge and 4 down from its top, mapped to
        // scene coordinates so that it can be looked up in the grabbed image.
        const QPoint inside = chosen->mapToScene(QPointF(chosen->width() - 4, 4)).toPoint();
        QCOMPARE_PIXEL(image, inside.x(), inside.y(), QColor(109, 149, 224), 3);

        QVERIFY(clickItem(&picker, QStringLiteral("level4")));
        // The cell shows a name but the editor receives the number, as text. The signal count runs
        // on over both clicks, hence 1 here and 2 below.
        QCOMPARE(edit.text(), QStringLiteral("4"));
        QCOMPARE(spy.count(), 1);
        QVERIFY(findItem(&picker, QStringLiteral("level4"))->property("selected").toBool());
        QVERIFY(clickItem(&picker, QStringLiteral("level0")));
        QCOMPARE(edit.text(), QStringLiteral("0"));
        QCOMPARE(spy.count(), 2);

        // An item at a level no cell shows (a stored 99, say) selects none.
        picker.setSelectedProtectionLevel(model.index(0, 0), 99);
        for (int level = 0; level < 6; ++level)
            QVERIFY(!findItem(&picker, QStringLiteral("level%1").arg(level))->property("selected").toBool());
        // The 0 is from the last click: presetting 99 has written nothing.
        QCOMPARE(edit.text(), QStringLiteral("0"));

        // The direction is set before show, because that is when this picker passes it to the
        // view.
        picker.setDirection(1);
        picker.show();
        grabPicker(&picker, QStringLiteral("protection-level-picker-above"));
    }
};

TESSALY_TEST_MAIN(TestTLProtectionLevelInspector)
#include "tst_tlprotectionlevelinspector.moc"
