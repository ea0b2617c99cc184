/*
 * Checks the behaviour the pickers have in common: the frameless window, the size, the publishing
 * of direction and focus, handing activation back on hiding, and coping with a missing QML file. A
 * kind name in the test data is turned into a picker by makePicker, so one test body can serve
 * several classes. Pickers load their file while they are constructed, so a probe folder or a log
 * capture has to be in place before that.
 */
#include "BWDeclarativeView.h"
#include "LogCapture.h"
#include "PickerTestSupport.h"
#include "TLCalendarInspector.h"
#include "TLPickerPopOver.h"
#include "TLProtectionLevelInspector.h"
#include "TLRepeatInspector.h"
#include "TestMain.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QQuickItem>
#include <QStandardItemModel>

#include <memory>

using namespace PickerTestSupport;

namespace {
// The base as it stands, on the calendar's file name.
class PlainPicker : public TLPickerPopOver
{
public:
    // Borrowing the calendar's file name gives the view something to load, while none of the
    // calendar picker's own code takes part.
    PlainPicker() { createPropertiesView(QStringLiteral("TLCalendarPicker.qml")); }
};

// Any kind not matched here falls through to the plain base, so a new kind in the test data needs
// its own branch or the base is what gets tested.
std::unique_ptr<TLPickerPopOver> makePicker(const QString &kind)
{
    if (kind == QLatin1String("calendar"))
        return std::make_unique<TLCalendarInspector>();
    if (kind == QLatin1String("level"))
        return std::make_unique<TLProtectionLevelInspector>();
    if (kind == QLatin1String("repeat"))
        return std::make_unique<TLRepeatInspector>();
    return std::make_unique<PlainPicker>();
}

// Shared by the tests that run over all four kinds. The values have to match the names makePicker
// compares with; the row titles are only for the test output.
void addPickerRows()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("base") << QStringLiteral("base");
    QTest::newRow("calendar") << QStringLiteral("calendar");
    QTest::newRow("protection level") << QStringLiteral("level");
    QTest::newRow("repeat") << QStringLiteral("repeat");
}
}

class TestTLPickerPopOver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { useBuiltQmlFolder(); }

    void buildsAFramelessTransparentPopOver()
    {
        ProbeFolder folder;
        PlainPicker picker;
        QVERIFY(picker.view());
        // The view is the layout's only entry, with no margins or spacing, so it covers the whole
        // pop-over and the QML root is sized along with it.
        QCOMPARE(picker.layout()->count(), 1);
        QCOMPARE(picker.layout()->itemAt(0)->widget(), picker.view());
        QCOMPARE(picker.layout()->contentsMargins(), QMargins());
        QCOMPARE(picker.layout()->spacing(), 0);
        QCOMPARE(picker.view()->resizeMode(), QQuickWidget::SizeRootObjectToView);
        // Compared as a whole, so an additional window flag fails the test too.
        QCOMPARE(picker.windowFlags(), Qt::ToolTip | Qt::FramelessWindowHint);
        QVERIFY(picker.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(picker.styleSheet(), QStringLiteral("background:transparent;"));
        QCOMPARE(picker.focusPolicy(), Qt::ClickFocus);
        QVERIFY(!picker.isVisible());
        QVERIFY(!picker.isLoading());

        // Both names give QML the same object, the picker itself.
        QCOMPARE(contextValue(&picker, QStringLiteral("QtWindow")).value<QObject *>(), &picker);
        QCOMPARE(contextValue(&picker, QStringLiteral("QtHandler")).value<QObject *>(), &picker);
        const QVariant focus = contextValue(&picker, QStringLiteral("qtWindowGotFocus"));
        // The type is checked as well as the value, because the focus starts as the integer 0 but
        // is published as text once the activation changes.
        QCOMPARE(focus.typeId(), QMetaType::Int);
        QCOMPARE(focus.toInt(), 0);
        QCOMPARE(contextValue(&picker, QStringLiteral("qtPickerDirection")), QVariant(2));
        // Everything was published before the file first ran.
        QCOMPARE(takeFirstSeen(&picker),
                 QStringList({ QStringLiteral("qtPickerDirection=number:2"), QStringLiteral("qtWindowGotFocus=number:0") }));
    }

    void eachPickerLoadsItsFileAtItsSize_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("file");
        QTest::newRow("calendar") << QStringLiteral("calendar") << QSize(400, 255) << QStringLiteral("TLCalendarPicker.qml");
        QTest::newRow("protection level") << QStringLiteral("level") << QSize(360, 96) << QStringLiteral("TLProtectionLevelPicker.qml");
        QTest::newRow("repeat") << QStringLiteral("repeat") << QSize(250, 380) << QStringLiteral("TLRepeatPicker.qml");
    }
    void eachPickerLoadsItsFileAtItsSize()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(QString, file);
        // Capturing starts before the picker is built, so messages from loading the file are
        // caught and can be printed when a check fails.
        LogCapture log;
        auto picker = makePicker(kind);
        QCOMPARE(picker->sizeForPopOver(), size);
        QCOMPARE(picker->size(), size);
        QVERIFY2(picker->view()->errors().isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
        QCOMPARE(picker->view()->status(), QQuickWidget::Ready);
        QVERIFY(picker->view()->source().toLocalFile().endsWith(QStringLiteral("/QML/") + file));
        // The root item gets its final size only after the widget has been shown and laid out.
        showAndLayOut(picker.get());
        // The root follows the view, which fills the pop-over.
        QCOMPARE(rootItem(picker.get())->size(), QSizeF(size));
        // Nothing in the file failed at run time either.
        QVERIFY2(log.lines().filter(QStringLiteral(".qml:")).isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
    }

    void showPublishesTheDirection()
    {
        ProbeFolder folder;
        PlainPicker picker;
        takeProbeLog(&picker);
        picker.show();
        QVERIFY(picker.isVisible());
        picker.hide();
        picker.setDirection(1);
        picker.show();
        picker.hide();
        picker.setDirection(2);
        picker.show();
        // One line for each of the three shows. The first repeats the 2 already published during
        // construction, so show publishes even an unchanged direction, and setDirection adds no
        // line of its own.
        QCOMPARE(takeProbeLog(&picker),
                 QStringList({ QStringLiteral("qtPickerDirection=number:2"), QStringLiteral("qtPickerDirection=number:1"),
                               QStringLiteral("qtPickerDirection=number:2") }));
        QCOMPARE(picker.direction(), 2);
    }

    void onlyTheProtectionLevelPickerWaitsForShowToPublishTheDirection_data() { addPickerRows(); }
    void onlyTheProtectionLevelPickerWaitsForShowToPublishTheDirection()
    {
        QFETCH(QString, kind);
        ProbeFolder folder;
        auto picker = makePicker(kind);
        const bool level = kind == QLatin1String("level");
        // Before the first show the protection level picker has no such context value at all,
        // while the other kinds already have one from construction.
        QCOMPARE(contextValue(picker.get(), QStringLiteral("qtPickerDirection")).isValid(), !level);
        picker->setDirection(1);
        picker->show();
        QCOMPARE(contextValue(picker.get(), QStringLiteral("qtPickerDirection")), QVariant(1));
    }

    void hidingGivesTheActivationToTheOwner()
    {
        QWidget owner;
        owner.resize(200, 100);
        owner.show();
        QWidget other;
        other.resize(200, 100);
        other.show();
        // A third window holds the activation, so it is visible whether hiding the picker moves it
        // to the owner or leaves it alone.
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        TLRepeatInspector picker;
        picker.show();
        picker.hide();
        // No owner has been set yet, so hiding the picker has no window to activate.
        QVERIFY(!picker.isVisible());
        QCOMPARE(QApplication::activeWindow(), &other);

        // Hiding one that is not shown changes no window's activation (the
        // list closes every picker whenever it lays itself out).
        picker.setOwnerWidget(&owner);
        picker.hide();
        // An activation asked of the platform comes with the next turn of
        // the loop (as the owner's does below).
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &other);

        // The same hide as before, but now the picker was visible and has an owner. Both are
        // needed for the activation to move.
        picker.show();
        picker.hide();
        QTRY_COMPARE(QApplication::activeWindow(), &owner);

        // Destroying a visible picker hides it without activating the owner.
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        // On the heap, so that it can be destroyed while still visible and at a known point.
        auto *doomed = new TLRepeatInspector;
        doomed->setOwnerWidget(&owner);
        doomed->show();
        delete doomed;
        // As above: an activation asked for would have come now.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &other);

        // An owner that went away is forgotten.
        auto *shortLived = new QWidget;
        picker.setOwnerWidget(shortLived);
        delete shortLived;
        // The picker does not keep a dangling pointer: the owner reads as null once deleted, and
        // the show and hide that follow run as if none had been set.
        QCOMPARE(picker.ownerWidget(), nullptr);
        picker.show();
        picker.hide();
    }

    void activationChangesPublishTheFocusAsText()
    {
        ProbeFolder folder;
        PlainPicker picker;
        takeProbeLog(&picker);
        // Something else has to take the activation away for the picker to lose it again.
        QWidget other;
        other.show();
        picker.show();
        picker.activateWindow();
        QTRY_VERIFY(picker.isActiveWindow());
        // The value is now the string "1", not a number. QML code comparing it strictly has to
        // allow for both the text and the integer the view started with.
        QCOMPARE(contextValue(&picker, QStringLiteral("qtWindowGotFocus")), QVariant(QStringLiteral("1")));
        other.activateWindow();
        QTRY_VERIFY(!picker.isActiveWindow());
        QCOMPARE(contextValue(&picker, QStringLiteral("qtWindowGotFocus")), QVariant(QStringLiteral("0")));
        const QStringList log = takeProbeLog(&picker);
        QVERIFY2(log.contains(QStringLiteral("qtWindowGotFocus=string:1")), qPrintable(log.join(QLatin1Char(','))));
        // Only the last entry is pinned down, as the platform may deliver more than one activation
        // change on the way.
        QCOMPARE(log.last(), QStringLiteral("qtWindowGotFocus=string:0"));
    }

    void withoutItsFileAPickerIsStillBuilt_data() { addPickerRows(); }
    void withoutItsFileAPickerIsStillBuilt()
    {
        QFETCH(QString, kind);
        // Takes the QML folder away before the picker looks for its file.
        ProbeFolder folder(ProbeFolder::NoQmlFolder);
        LogCapture log;
        auto picker = makePicker(kind);
        // The picker logs this marker when it cannot load its file, and carries on with a view
        // that has no root item.
        QVERIFY(log.contains(QStringLiteral("++++++++++++")));
        QVERIFY(!rootItem(picker.get()));
        // The size comes from sizeForPopOver and not from the QML root, so it is right without
        // one.
        QCOMPARE(picker->size(), picker->sizeForPopOver());
        QCOMPARE(picker->windowFlags(), Qt::ToolTip | Qt::FramelessWindowHint);

        // Presets reach no root function and change nothing.
        QStandardItemModel model(1, 1);
        QLineEdit edit;
        // Each kind needs its own preset call, so the type is found by casting. The plain base
        // matches no branch and goes straight to the checks below.
        if (auto *calendar = qobject_cast<TLCalendarInspector *>(picker.get())) {
            // One line edit stands in for all three, so a write to any of them shows up in the
            // single text check.
            calendar->setLineEdits(&edit, &edit, &edit);
            calendar->setSelectedDates(model.index(0, 0), QStringLiteral("2025-01-01 10:00:00 +0000"), QString(), QString());
        } else if (auto *level = qobject_cast<TLProtectionLevelInspector *>(picker.get())) {
            level->setLineEdit(&edit);
            level->setSelectedProtectionLevel(model.index(0, 0), 3);
        } else if (auto *repeat = qobject_cast<TLRepeatInspector *>(picker.get())) {
            repeat->setLineEdit(&edit);
            repeat->setSelectedRepeatString(model.index(0, 0), QStringLiteral("d01"));
        }
        QVERIFY(edit.text().isEmpty());
        // A preset has to end its loading state even when there is no root function to call; if it
        // stayed set, later choices would be taken for ones made during a preset.
        QVERIFY(!picker->isLoading());
        picker->show();
        QVERIFY(picker->isVisible());
    }
};

TESSALY_TEST_MAIN(TestTLPickerPopOver)
#include "tst_tlpickerpopover.moc"
