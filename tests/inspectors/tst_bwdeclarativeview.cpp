/*
 * Tests the view class that the declarative windows are built on: finding and loading a file,
 * logging a failed load, reporting the size of the scene and clearing to transparent. Each test
 * puts a ProbeFolder in place first and then loads one of the picker names, so the outcome depends
 * on the probe and not on a picker's own file.
 */
#include "AppGlobals.h"
#include "BWDeclarativeView.h"
#include "LogCapture.h"
#include "PickerTestSupport.h"
#include "TestMain.h"

#include <QQuickItem>
#include <QSignalSpy>

using namespace PickerTestSupport;

class TestBWDeclarativeView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsItsFileFromTheQmlFolderBesideTheExecutable()
    {
        // Declared before the view, so the temporary folder outlives it.
        ProbeFolder folder;
        LogCapture log;
        BWDeclarativeView view;
        const QString path = appDirPath() + QStringLiteral("/QML/TLRepeatPicker.qml");
        QCOMPARE(BWDeclarativeView::filePath(QStringLiteral("TLRepeatPicker.qml")), path);
        QVERIFY(view.loadFile(QStringLiteral("TLRepeatPicker.qml")));
        QCOMPARE(view.source(), QUrl::fromLocalFile(path));
        QVERIFY(view.rootObject());
        QVERIFY(view.errors().isEmpty());
        QVERIFY(log.contains(path));
        // The run of plus signs marks a failed load in the log; the next test looks for the same
        // run.
        QVERIFY(!log.contains(QStringLiteral("++++++++++++")));
        QVERIFY(view.invokeRootFunction("onPresetValuesCompleted"));
    }

    void aMissingFileIsLoggedAndLeavesNoRoot()
    {
        ProbeFolder folder(ProbeFolder::NoQmlFolder);
        LogCapture log;
        BWDeclarativeView view;
        QVERIFY(!view.loadFile(QStringLiteral("TLCalendarPicker.qml")));
        QVERIFY(!view.rootObject());
        // The first error, quoted, behind the marker.
        const QString marked = log.lines().filter(QStringLiteral("++++++++++++")).value(0);
        // Without a marked line value(0) gave an empty string, so this fails as a check instead of
        // reading past the list.
        QVERIFY2(marked.contains(QStringLiteral("\"")) && marked.contains(QStringLiteral("TLCalendarPicker.qml")),
                 qPrintable(marked));
        QVERIFY(!view.invokeRootFunction("onPresetValuesCompleted"));
    }

    void reportsTheSceneSizeOnceForEachResize()
    {
        ProbeFolder folder;
        BWDeclarativeView view;
        view.setResizeMode(QQuickWidget::SizeRootObjectToView);
        QSignalSpy spy(&view, &BWDeclarativeView::sceneResized);
        QVERIFY(view.loadFile(QStringLiteral("TLCalendarPicker.qml")));
        view.resize(200, 100);
        view.show();
        // Showing may report more than one size, so the last one counts here and the spy is
        // cleared before the exact count below.
        QTRY_VERIFY(!spy.isEmpty());
        QCOMPARE(spy.last().first().toSize(), QSize(200, 100));
        spy.clear();
        view.resize(300, 120);
        // A visible widget gets its resize event inside resize(), so no waiting is needed.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toSize(), QSize(300, 120));
        QCOMPARE(view.rootObject()->size(), QSizeF(300, 120));
        // A root that changes size by itself is reported too.
        spy.clear();
        // Now the view follows the root, the reverse of the mode above, and the change starts in
        // the scene.
        view.setResizeMode(QQuickWidget::SizeViewToRootObject);
        view.rootObject()->setWidth(250);
        QVERIFY(!spy.isEmpty());
        QCOMPARE(spy.last().first().toSize().width(), 250);
    }

    void clearsToTransparentAndStaysFrameless()
    {
        ProbeFolder folder;
        BWDeclarativeView view;
        QVERIFY(view.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!view.autoFillBackground());
        QVERIFY(view.loadFile(QStringLiteral("TLCalendarPicker.qml")));
        view.resize(40, 30);
        view.show();
        // The probe paints nothing: every pixel keeps the clear colour.
        const QImage image = view.grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(40, 30));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // Pixels count from 0, so (39, 29) is the last one of a 40 x 30 image.
        QCOMPARE(qAlpha(image.pixel(39, 29)), 0);

        view.setTranslucent(true);
        QCOMPARE(view.styleSheet(), QStringLiteral("background:transparent"));
        QVERIFY(view.testAttribute(Qt::WA_TranslucentBackground));
    }
};

TESSALY_TEST_MAIN(TestBWDeclarativeView)
#include "tst_bwdeclarativeview.moc"
