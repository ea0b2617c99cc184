/*
 * Checks the repeat picker, which exchanges repeat rules with its view as short strings. A preset
 * publishes a rule to QML; an edited rule comes back through repeatStringUpdated and reaches the
 * tied line edit only if it is complete and valid and no preset is running. The data rows mark out
 * which strings count as valid, and the last test composes rules by clicking the built file,
 * comparing the written rule and its summary after every step.
 */
#include "BWHelper.h"
#include "PickerTestSupport.h"
#include "TLRepeatInspector.h"
#include "TestMain.h"

#include <QLineEdit>
#include <QQuickItem>
#include <QStandardItemModel>

using namespace PickerTestSupport;

class TestTLRepeatInspector : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { useBuiltQmlFolder(); }

    void startsWithAnEmptyRule()
    {
        ProbeFolder folder;
        TLRepeatInspector picker;
        QCOMPARE(takeFirstSeen(&picker), QStringList({ QStringLiteral("qtInputDTSRepeat=string:"),
                                                       QStringLiteral("qtPickerDirection=number:2"),
                                                       QStringLiteral("qtWindowGotFocus=number:0") }));
        QCOMPARE(picker.sizeForPopOver(), QSize(250, 380));
    }

    void everyPresetPublishesADashThenTheRule_data()
    {
        QTest::addColumn<QString>("rule");
        // An empty rule means no repetition. It is preset like any other and still goes through
        // the dash.
        QTest::newRow("no rule") << QString();
        QTest::newRow("weekly") << QStringLiteral("w01x0100010");
    }
    void everyPresetPublishesADashThenTheRule()
    {
        QFETCH(QString, rule);
        ProbeFolder folder;
        TLRepeatInspector picker;
        QStandardItemModel model(1, 1);
        takeProbeLog(&picker);
        // The dash is published first so that the rule after it counts as a change, even when the
        // same rule is preset again. The second call below expects the identical log.
        const QStringList expected = {
            QStringLiteral("qtInputDTSRepeat=string:-"),
            QStringLiteral("qtWindowGotFocus=number:0"),
            QStringLiteral("qtInputDTSRepeat=string:") + rule,
            QStringLiteral("onPresetValuesCompleted"),
        };
        picker.setSelectedRepeatString(model.index(0, 0), rule);
        QCOMPARE(takeProbeLog(&picker), expected);
        picker.setSelectedRepeatString(model.index(0, 0), rule);
        QCOMPARE(takeProbeLog(&picker), expected);
    }

    void onlyWholeRulesAreWritten_data()
    {
        // A rule is a letter for the kind and a two-digit interval from 01 to 99, followed by
        // fields set off with x. The weekly kind has seven flags that start with Sunday, so in
        // w02x0100010 the second and sixth are set, Monday and Friday, every two weeks.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("written");
        QTest::newRow("never") << QString() << true;
        QTest::newRow("daily") << QStringLiteral("d01") << true;
        QTest::newRow("every 99 days") << QStringLiteral("d99") << true;
        QTest::newRow("weekly") << QStringLiteral("w02x0100010") << true;
        // An ordinal of 0 means the last field is a day of the month, counted from 0: 30 is the
        // 31st. With an ordinal from 1 to 5 the last field is a weekday, so m03x5x06 is the fifth
        // Saturday.
        QTest::newRow("monthly, 31st") << QStringLiteral("m01x0x30") << true;
        QTest::newRow("monthly, fifth Saturday") << QStringLiteral("m03x5x06") << true;
        // Sunday may be written as 0 or as 7, which is why weekday 8 is the first one refused
        // further down.
        QTest::newRow("monthly, first Sunday as 7") << QStringLiteral("m01x1x07") << true;
        // Yearly rules put the month between ordinal and day, also counted from 0: month 11 and
        // day 24 give 25 December.
        QTest::newRow("yearly, 25 December") << QStringLiteral("y01x0x11x24") << true;
        QTest::newRow("yearly, first Monday of September") << QStringLiteral("y02x1x08x01") << true;
        QTest::newRow("interval 0") << QStringLiteral("d00") << false;
        QTest::newRow("interval not a number") << QStringLiteral("dxx") << false;
        QTest::newRow("interval of one digit") << QStringLiteral("d1") << false;
        QTest::newRow("daily with a tail") << QStringLiteral("d01x") << false;
        QTest::newRow("unknown kind") << QStringLiteral("q01") << false;
        QTest::newRow("the untouched default") << QStringLiteral("0") << false;
        QTest::newRow("weekly too short") << QStringLiteral("w01x01") << false;
        // A flag is either 0 or 1; the length of this rule is right, so the 2 alone makes it
        // invalid.
        QTest::newRow("weekly flag 2") << QStringLiteral("w01x0120000") << false;
        QTest::newRow("monthly ordinal 6") << QStringLiteral("m01x6x01") << false;
        // Counting from 0 makes 31 the 32nd day. In the same way month 12 in the yearly row below
        // would be a thirteenth month.
        QTest::newRow("monthly day 32") << QStringLiteral("m01x0x31") << false;
        QTest::newRow("monthly weekday 8") << QStringLiteral("m01x1x08") << false;
        QTest::newRow("monthly day not a number") << QStringLiteral("m01x0xab") << false;
        QTest::newRow("yearly month 13") << QStringLiteral("y01x0x12x00") << false;
        QTest::newRow("yearly too long") << QStringLiteral("y01x0x11x240") << false;
    }
    void onlyWholeRulesAreWritten()
    {
        QFETCH(QString, rule);
        QFETCH(bool, written);
        ProbeFolder folder;
        TLRepeatInspector picker;
        // A valid rule that none of the data rows use, so it is clear whether the edit was written
        // or kept.
        QLineEdit edit(QStringLiteral("d07"));
        picker.setLineEdit(&edit);
        picker.repeatStringUpdated(rule);
        QCOMPARE(edit.text(), written ? rule : QStringLiteral("d07"));
        // The static check has to agree with what repeatStringUpdated really does, since other
        // code can ask it without a picker.
        QCOMPARE(TLRepeatInspector::isWritableRepeatString(rule), written);
        // What is written is a rule the rest of the program can describe.
        if (written && !rule.isEmpty())
            QVERIFY(!BWHelper::repeatDescription(rule).isEmpty());
    }

    void callBacksBeforeAnEditorOrDuringAPresetWriteNothing()
    {
        ProbeFolder folder;
        TLRepeatInspector picker;
        // No line edit has been set yet, so there is nowhere to write and the call simply returns.
        picker.repeatStringUpdated(QStringLiteral("d01"));

        QLineEdit edit(QStringLiteral("w01x0100000"));
        picker.setLineEdit(&edit);
        // The probe now answers each published rule from inside the preset, when the picker is
        // still loading.
        setProbeEcho(&picker, true);
        QStandardItemModel model(1, 1);
        picker.setSelectedRepeatString(model.index(0, 0), QStringLiteral("w01x0100000"));
        QVERIFY(takeProbeLog(&picker).contains(QStringLiteral("answered qtInputDTSRepeat")));
        QCOMPARE(edit.text(), QStringLiteral("w01x0100000"));

        // The picker must notice that its editor has been deleted; a rule arriving afterwards is
        // dropped.
        auto *gone = new QLineEdit;
        picker.setLineEdit(gone);
        delete gone;
        picker.repeatStringUpdated(QStringLiteral("d01"));
    }

    // The real file, worked with the mouse.
    void rulesAreComposedWithTheMouse()
    {
        TLRepeatInspector picker;
        QLineEdit edit;
        picker.setLineEdit(&edit);
        QStandardItemModel model(1, 1);
        picker.setSelectedRepeatString(model.index(0, 0), QStringLiteral("m02x2x01"));
        showAndLayOut(&picker);
        QVERIFY(edit.text().isEmpty());
        // Finds the item on each call, so it reads the summary as it stands after the latest
        // click.
        const auto summary = [&picker] {
            return findItem(&picker, QStringLiteral("summaryText"))->property("text").toString();
        };
        // In m02x2x01 the interval is 2, the ordinal 2 and the weekday 1, which reads as the
        // second Monday of every second month.
        QCOMPARE(summary(), QStringLiteral("Every 2 months on the second Monday"));
        QVERIFY(findItem(&picker, QStringLiteral("kind3"))->property("selected").toBool());
        grabPicker(&picker, QStringLiteral("repeat-picker-monthly"));

        // The object name of the item to click, then the rule expected in the line edit and the
        // summary expected in the picker.
        struct Step
        {
            const char *button;
            const char *rule;
            const char *summary;
        };
        // Each step starts from the state the previous one left, so they cannot be reordered or
        // dropped singly. The interval carries over between kinds: 03 goes from monthly to yearly
        // to weekly. Stepping the month back from January wraps round, 00 to 11, which is
        // December. Changing to weekly starts with Monday chosen, and day5 then adds Friday.
        const Step steps[] = {
            { "intervalForward", "m03x2x01", "Every 3 months on the second Monday" },
            { "weekdayBack", "m03x2x00", "Every 3 months on the second Sunday" },
            { "ordinalForward", "m03x3x00", "Every 3 months on the third Sunday" },
            { "dayMode", "m03x0x00", "Every 3 months on the 1st" },
            { "dayOfMonthForward", "m03x0x01", "Every 3 months on the 2nd" },
            { "kind4", "y03x0x00x01", "Every 3 years on the 2nd of January" },
            { "monthBack", "y03x0x11x01", "Every 3 years on the 2nd of December" },
            { "kind2", "w03x0100000", "Every 3 weeks on Monday" },
            { "day5", "w03x0100010", "Every 3 weeks on Monday, Friday" },
            { "day1", "w03x0000010", "Every 3 weeks on Friday" },
            { "intervalBack", "w02x0000010", "Every 2 weeks on Friday" },
            { "kind1", "d02", "Every 2 days" },
            { "intervalBack", "d01", "Every day" },
            { "kind0", "", "Does not repeat" },
        };
        for (const Step &step : steps) {
            QVERIFY2(clickItem(&picker, QLatin1String(step.button)), step.button);
            QCOMPARE(edit.text(), QLatin1String(step.rule));
            QCOMPARE(summary(), QLatin1String(step.summary));
        }

        // The last day of a weekly rule stays chosen.
        picker.setSelectedRepeatString(model.index(0, 0), QStringLiteral("w01x0000010"));
        // A preset does not write to the editor, so the text is set by hand to match it.
        edit.setText(QStringLiteral("w01x0000010"));
        // Friday is the only flag set, and a weekly rule without any day would never fall due. The
        // click therefore leaves both the rule and the selection as they are.
        QVERIFY(clickItem(&picker, QStringLiteral("day5")));
        QCOMPARE(edit.text(), QStringLiteral("w01x0000010"));
        QVERIFY(findItem(&picker, QStringLiteral("day5"))->property("selected").toBool());
        QCOMPARE(summary(), QStringLiteral("Every week on Friday"));
        grabPicker(&picker, QStringLiteral("repeat-picker-weekly"));

        picker.setSelectedRepeatString(model.index(0, 0), QStringLiteral("y01x0x11x24"));
        // Month 11 and day 24, both counted from 0, read as the 25th of December.
        QCOMPARE(summary(), QStringLiteral("Every year on the 25th of December"));
        picker.setDirection(1);
        picker.show();
        grabPicker(&picker, QStringLiteral("repeat-picker-yearly-above"));
    }
};

TESSALY_TEST_MAIN(TestTLRepeatInspector)
#include "tst_tlrepeatinspector.moc"
