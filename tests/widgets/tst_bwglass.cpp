/*
 * Checks the glass helpers, WindowNotifier and BWWin32ToolWindowEventFilter. The helpers are
 * tested where desktop composition is absent and must refuse without touching the widget. The
 * notifier refreshes registered widgets and must cope with deleted ones, while the filter hides
 * and restores a tool window as application events arrive.
 */
#include "BWGlass.h"
#include "BWWin32ToolWindowEventFilter.h"
#include "TestMain.h"
#include "WindowNotifier.h"

#include <QPointer>

namespace {
// sendEvent() delivers at once, so visibility can be checked on the next line without running the
// event loop.
void sendToApplication(QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
}
}

class TestBWGlass : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void withoutDwmEverythingAnswersFalse()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows has the desktop composition interface");
#endif
        QVERIFY(!resolveDwmFunctions());
        QVERIFY(!compositionEnabled());

        // The widget is left as it was.
        QWidget translucent;
        translucent.setAttribute(Qt::WA_TranslucentBackground, true);
        QVERIFY(!extendGlassFrame(&translucent, 1, 2, 3, 4));
        QVERIFY(translucent.testAttribute(Qt::WA_TranslucentBackground));
        QWidget plain;
        QVERIFY(!enableGlassBlur(&plain, true));
        QVERIFY(!plain.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!plain.testAttribute(Qt::WA_NoSystemBackground));

        QCOMPARE(glassColor(), QApplication::palette().color(QPalette::Window));
    }

    void notifierUpdatesTheWidgetsThatStillExist()
    {
        WindowNotifier *notifier = WindowNotifier::instance();
        QCOMPARE(WindowNotifier::instance(), notifier);
        QVERIFY(!notifier->isVisible());
        QVERIFY(notifier->internalWinId() != 0);

        // No widgets: nothing to do, nothing breaks.
        const int before = int(notifier->widgets().size());
        notifier->compositionChanged();
        QCOMPARE(notifier->widgets().size(), before);

        QWidget twice;
        auto *gone = new QWidget;
        // Sets the attribute to the opposite of what compositionChanged() should leave, so the
        // later check proves that it was written.
        twice.setAttribute(Qt::WA_NoSystemBackground, !compositionEnabled());
        notifier->addWidget(&twice);
        notifier->addWidget(gone);
        notifier->addWidget(&twice);
        QCOMPARE(notifier->widgets().size(), before + 3);
        delete gone;
        // A deleted widget leaves a null pointer in its slot instead of being removed, so the
        // entries after it keep their index. Adding a widget twice also keeps both entries.
        QVERIFY(notifier->widgets().at(before + 1).isNull());

        notifier->compositionChanged();
        QCOMPARE(twice.testAttribute(Qt::WA_NoSystemBackground), compositionEnabled());
        QCOMPARE(notifier->widgets().at(before), QPointer<QWidget>(&twice));
        QCOMPARE(notifier->widgets().at(before + 2), QPointer<QWidget>(&twice));
    }

    void toolWindowFollowsTheApplication()
    {
        QWidget mainWindow;
        mainWindow.show();
        auto *tool = new QWidget(nullptr, Qt::Tool);
        tool->show();
        QPointer<BWWin32ToolWindowEventFilter> filter = new BWWin32ToolWindowEventFilter(tool, &mainWindow);
        QCOMPARE(filter->parent(), tool);

        sendToApplication(QEvent::ApplicationDeactivate);
        QVERIFY(!tool->isVisible());
        sendToApplication(QEvent::ApplicationActivate);
        QVERIFY(tool->isVisible());
        // The window system may activate a window later, so this waits. Restoring the tool window
        // must leave the main window active.
        QTRY_COMPARE(QApplication::activeWindow(), &mainWindow);

        // Hidden by the user before the application lost the focus: stays hidden.
        tool->hide();
        // The tool window is already hidden at this deactivation, so the activation that follows
        // has nothing to restore.
        sendToApplication(QEvent::ApplicationDeactivate);
        sendToApplication(QEvent::ApplicationActivate);
        QVERIFY(!tool->isVisible());

        // Events on the windows themselves count too; other events do nothing,
        // and nothing is swallowed.
        tool->show();
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QVERIFY(!filter->eventFilter(&mainWindow, &deactivate));
        QVERIFY(!tool->isVisible());
        QEvent show(QEvent::Show);
        QVERIFY(!filter->eventFilter(tool, &show));
        QWidget stranger;
        QEvent activate(QEvent::ApplicationActivate);
        // An activation seen on an unrelated widget does not bring the tool window back; the same
        // event on the tool window does.
        QVERIFY(!filter->eventFilter(&stranger, &activate));
        QVERIFY(!tool->isVisible());
        QVERIFY(!filter->eventFilter(tool, &activate));
        QVERIFY(tool->isVisible());

        // The filter goes with its tool window.
        delete tool;
        QVERIFY(filter.isNull());
        // Qt drops a destroyed filter from the application, so this event must pass without
        // reaching it.
        sendToApplication(QEvent::ApplicationDeactivate);
    }

    void firstActivationHidesTheToolWindow()
    {
        QWidget mainWindow;
        auto *tool = new QWidget(&mainWindow, Qt::Tool);
        tool->show();
        // The filter belongs to the tool window, which the main window owns, so nothing here needs
        // deleting. With no deactivation before it, the activation finds no visible state to
        // restore and hides the window.
        new BWWin32ToolWindowEventFilter(tool, nullptr);
        sendToApplication(QEvent::ApplicationActivate);
        QVERIFY(!tool->isVisible());
    }
};

TESSALY_TEST_MAIN(TestBWGlass)
#include "tst_bwglass.moc"
