/*
 * Runs a ContextModel behind a real QML ListView and checks both directions: the delegates read
 * the role values, and a toggle called from QML changes the delegate as well as the stored link.
 * The database rows are written before the model is built, and the model is handed to the view
 * before the QML is loaded. From then on the test reads only the delegates' properties and the
 * tables. The whole run repeats for each backend.
 */
#include "ContextModel.h"
#include "ModelWriteChecks.h"
#include "ProjectFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

using namespace ProjectFixture;
using namespace ModelWriteChecks;

namespace {

// A list the way a picker shows the model: every row reads the eight role
// names, and a row's check box is the picture the model names.
const char kListQml[] = R"(
import QtQuick
ListView {
    width: 300; height: 400
    model: contextModel
    function toggle(row) { contextModel.switchSelectionOnItem(row) }
    delegate: Item {
        width: 300; height: 20
        property string readSubject: subject
        property bool readIsSelected: isSelected
        property string readImagePath: isSelectedImagePath
        property string readName: name
        property int readLevel: level
        property bool readIsOpened: isOpened
        property bool readHasChildren: hasChildren
        property string readUid: uid
        property int imageStatus: box.status
        Image { id: box; source: isSelectedImagePath }
    }
}
)";

} // namespace

class TestContextModelView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        // The backend comes from the global data table filled in initTestCase_data, so the test
        // function runs once per backend, on a database opened afresh each time.
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
    }

    void aListViewReadsTheRolesAndSwitchesLinks()
    {
        // Garden is filed below Home and the item is linked to Garden alone, so the two rows
        // differ in level (0 and 1) and in selection (false and true).
        QVERIFY(context(QStringLiteral("h"), QStringLiteral("Home")) && context(QStringLiteral("g"), QStringLiteral("Garden"), QStringLiteral("h"))
                && itemLink(QStringLiteral("L1"), QStringLiteral("i"), QStringLiteral("g")));
        ContextModel model(master(), QStringLiteral("i"), QString());
        // The tester stays attached for the whole test, so a wrong model signal during the later
        // toggles fails it too.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("List.qml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kListQml);
        file.close();

        QQuickView view;
        // Set before the source is loaded, because the list's bindings look up contextModel while
        // it is created. The view only borrows the pointer; the model is declared earlier and so
        // outlives it.
        view.rootContext()->setContextProperty(QStringLiteral("contextModel"), &model);
        view.setSource(QUrl::fromLocalFile(file.fileName()));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem *list = view.rootObject();
        // Both rows, 20 high each, fit into the list's height of 400, so a delegate is created for
        // each of them without scrolling.
        QTRY_COMPARE(list->property("count").toInt(), 2);

        // The list is known here only as a QQuickItem, so itemAtIndex is called by name through
        // the meta object. The result stays null for a row without a delegate, which the check
        // below catches.
        const auto row = [list](int r) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, r));
            return item;
        };
        QQuickItem *home = row(0);
        QQuickItem *garden = row(1);
        QVERIFY(home && garden);
        QCOMPARE(home->property("readSubject").toString(), QStringLiteral("Home"));
        QCOMPARE(home->property("readName").toString(), QStringLiteral("Home"));
        QCOMPARE(home->property("readUid").toString(), QStringLiteral("h"));
        QCOMPARE(home->property("readLevel").toInt(), 0);
        QCOMPARE(garden->property("readLevel").toInt(), 1);
        QCOMPARE(home->property("readIsOpened").toBool(), false);
        // False even though Garden lies one level below Home: in this list the nesting is read
        // from level.
        QCOMPARE(home->property("readHasChildren").toBool(), false);
        QCOMPARE(home->property("readIsSelected").toBool(), false);
        QCOMPARE(garden->property("readIsSelected").toBool(), true);
        QCOMPARE(garden->property("readImagePath").toString(),
                 QStringLiteral("qrc:Pictorium Desktop/build/ItemCheckboxWhiteChecked16.png"));
        // 1 is Image.Ready: the picture behind the path loads.
        QTRY_COMPARE(garden->property("imageStatus").toInt(), 1);
        // Home is not selected at this point, so the picture of the other check box state is
        // loaded as well.
        QTRY_COMPARE(home->property("imageStatus").toInt(), 1);

        // The view switches a link through the slot and sees the change.
        QMetaObject::invokeMethod(list, "toggle", Q_ARG(QVariant, 0));
        // The same delegate is read again after the toggle, so the change must arrive as an update
        // of the existing row; a model reset would replace the delegates and leave this pointer
        // stale.
        QTRY_COMPARE(home->property("readIsSelected").toBool(), true);
        QCOMPARE(home->property("readImagePath").toString(),
                 QStringLiteral("qrc:Pictorium Desktop/build/ItemCheckboxWhiteChecked16.png"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("itemuid='i' and contextuid='h'")), 1);
        QMetaObject::invokeMethod(list, "toggle", Q_ARG(QVariant, 1));
        QTRY_COMPARE(garden->property("readIsSelected").toBool(), false);
        // Switching off removes the link's row from the table.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("uid='L1'")), 0);
        // One sync-log row for the link added to Home and one for the link removed from Garden.
        QCOMPARE(syncLog().size(), 2);
    }
};

TESSALY_TEST_MAIN(TestContextModelView)
#include "tst_contextmodelview.moc"
