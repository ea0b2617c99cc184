#include "DialogDriver.h"
#include "ImageCompare.h"
#include "MainWindowFixture.h"
#include "RibbonBar.h"
#include "RibbonButton.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonSystemButton.h"
#include "RibbonSystemPopupBar.h"
#include "RibbonTabBar.h"
#include "RibbonTestSupport.h"
#include "TLActionDockWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QWindow>

#include <memory>

using namespace MainWindowFixture;
using namespace Ribbon;

// Every control of the ribbon pressed with the mouse where it is painted,
// as a user presses it: the press goes to the window, which finds the
// widget under the point. Each command's own work is taken off it first (the
// wiring has tests of its own), so that one pass through the whole ribbon
// stays quick and nothing it opens covers the next control.
class tst_MainWindowPresses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyGroupButtonRunsItsCommand();
    void systemButtonOpensItsMenuInEveryLook();
    void optionsButtonOpensItsMenu();
    void quickAccessCommandsAndCustomizeButton();
    void barCommands();
    void minimisedRibbonPagePopsUp();
    void hoverEndsWhenAMenuCloses();

private:
    RibbonBar *bar() const { return m_window->ribbonBar(); }
    // Presses and releases the left button at pos of the widget, after
    // checking that the widget is what lies under that point. Returns the
    // reason when it is not.
    QString click(QWidget *widget, const QPoint &pos);
    // Clicks each point of a command's button and checks that each click
    // triggered the command once.
    void pressCommand(QToolButton *button, QAction *command, const QString &where);
    // Clicks the point of a button that opens a menu and returns the menu
    // that opened (closed again).
    QWidget *pressForMenu(QWidget *button, const QPoint &pos);

    std::unique_ptr<MainWindow> m_window;
};

namespace {

// The centre, and a point on the label's text where there is one.
QList<QPoint> pointsOf(const QToolButton *button)
{
    QList<QPoint> points{ button->rect().center() };
    if (auto *ribbonButton = qobject_cast<const RibbonButton *>(button)) {
        const QRect label = ribbonButton->labelRect();
        if (!label.isEmpty())
            points << label.center();
    }
    return points;
}

QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (auto *button = qobject_cast<const QToolButton *>(w))
        text += QStringLiteral(" \"%1\"").arg(button->text());
    return text;
}

} // namespace

void tst_MainWindowPresses::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(openDatabase(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
    m_window = build();
    m_window->move(0, 0);
    m_window->resize(1880, 800);
    QVERIFY(show(m_window.get()));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    // The commands reach nothing but the test's spies.
    const QList<QObject *> receivers{ m_window.get(), m_window->actionPanel(), m_window->projectSidePanel(),
                                      m_window->projectSidePanel()->projectTree() };
    for (QAction *action : m_window->findChildren<QAction *>()) {
        for (QObject *receiver : receivers)
            QObject::disconnect(action, &QAction::triggered, receiver, nullptr);
    }
}

void tst_MainWindowPresses::cleanupTestCase()
{
    m_window.reset();
}

QString tst_MainWindowPresses::click(QWidget *widget, const QPoint &pos)
{
    const QPoint global = widget->mapToGlobal(pos);
    QWidget *under = QApplication::widgetAt(global);
    if (under != widget)
        return QStringLiteral("%1 lies at (%2, %3) of %4").arg(describe(under)).arg(pos.x()).arg(pos.y()).arg(describe(widget));
    QWidget *top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, top->mapFromGlobal(global));
    return {};
}

void tst_MainWindowPresses::pressCommand(QToolButton *button, QAction *command, const QString &where)
{
    // The press checks the button, not the state of the list behind it.
    command->setEnabled(true);
    QSignalSpy triggered(command, &QAction::triggered);
    int expected = 0;
    for (const QPoint &point : pointsOf(button)) {
        const QString refused = click(button, point);
        QVERIFY2(refused.isEmpty(), qPrintable(where + QStringLiteral(": ") + refused));
        ++expected;
        QVERIFY2(triggered.count() == expected,
                 qPrintable(QStringLiteral("%1: \"%2\" at (%3, %4) ran %5 times")
                                .arg(where, command->text())
                                .arg(point.x())
                                .arg(point.y())
                                .arg(triggered.count())));
    }
}

QWidget *tst_MainWindowPresses::pressForMenu(QWidget *button, const QPoint &pos)
{
    QPointer<QWidget> opened;
    const auto answered = DialogDriver::answerNextPopup([&opened](QWidget *popup) {
        opened = popup;
        popup->close();
    });
    const QString refused = click(button, pos);
    if (!refused.isEmpty()) {
        qWarning("%s", qPrintable(refused));
        return nullptr;
    }
    // A menu of a tool button runs its own loop inside the press; anything
    // else shows and returns.
    if (!QTest::qWaitFor([&] { return *answered; }, 2000))
        return nullptr;
    return opened;
}

void tst_MainWindowPresses::everyGroupButtonRunsItsCommand()
{
    RibbonTabBar *tabs = bar()->tabBar();
    int pressed = 0;
    for (int p = 0; p < bar()->pages().size(); ++p) {
        RibbonPage *page = bar()->pages().at(p);
        // The tab selects its page, pressed on its text.
        const QString refused = click(tabs, tabs->tabRect(p).center());
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        QCOMPARE(bar()->currentPageIndex(), p);
        QTRY_VERIFY(page->isVisible());

        for (RibbonGroup *group : page->groups()) {
            const QString where = page->title() + QLatin1Char('/') + group->title();
            for (QAction *command : group->items()) {
                if (command->isSeparator())
                    continue;
                QToolButton *button = group->button(command);
                QVERIFY2(button, qPrintable(where + QLatin1Char(' ') + command->text()));
                if (!group->isCollapsed()) {
                    pressCommand(button, command, where);
                    if (QTest::currentTestFailed())
                        return;
                    ++pressed;
                    continue;
                }
                // A collapsed group opens as a pop-up; the command run from
                // it closes the pop-up, which opens again for the next one.
                auto *collapsed = group->findChild<RibbonButton *>(QString(), Qt::FindDirectChildrenOnly);
                QVERIFY(collapsed && collapsed->isVisible());
                for (const QPoint &point : pointsOf(collapsed)) {
                    const QString refusedHere = click(collapsed, point);
                    QVERIFY2(refusedHere.isEmpty(), qPrintable(where + QStringLiteral(": ") + refusedHere));
                    QTRY_VERIFY2(group->isPopupVisible(), qPrintable(where));
                    QTRY_VERIFY(button->isVisible());
                    QSignalSpy triggered(command, &QAction::triggered);
                    command->setEnabled(true);
                    const QString refusedInPopup = click(button, button->rect().center());
                    QVERIFY2(refusedInPopup.isEmpty(), qPrintable(where + QStringLiteral(": ") + refusedInPopup));
                    QCOMPARE(triggered.count(), 1);
                    QTRY_VERIFY2(!group->isPopupVisible(), qPrintable(where));
                }
                ++pressed;
            }
        }
    }
    // Every command of the catalogue that a page shows, some on two pages.
    QVERIFY2(pressed > 80, qPrintable(QString::number(pressed)));
    bar()->setCurrentPageIndex(0);
}

void tst_MainWindowPresses::systemButtonOpensItsMenuInEveryLook()
{
    RibbonSystemButton *system = bar()->getSystemButton();
    QVERIFY(system);
    QMenu *menu = system->defaultAction()->menu();
    QVERIFY(qobject_cast<RibbonSystemPopupBar *>(menu));
    // The round checkmark of the 2007 themes, then the "File" tab of the
    // 2010 themes: the whole face opens the menu, left and right alike.
    for (const QString &theme : { QStringLiteral("OS_OFFICE2007BLUE"), QStringLiteral("OS_OFFICE2010BLUE") }) {
        QAction *entry = m_window->findChild<QAction *>(theme);
        QVERIFY(entry);
        entry->trigger();
        const bool round = theme == QLatin1String("OS_OFFICE2007BLUE");
        QCOMPARE(system->isRound(), round);
        // Laid out in its new look: a circle, or a tab of the tab row.
        QTRY_VERIFY(round ? system->width() == system->height() : system->height() < system->width());
        const QRect face = system->rect();
        for (const QPoint &point : { face.center(), QPoint(face.left() + face.width() / 4, face.center().y()),
                                     QPoint(face.right() - face.width() / 4, face.center().y()) }) {
            QWidget *opened = pressForMenu(system, point);
            QVERIFY2(opened == menu, qPrintable(QStringLiteral("%1 at (%2, %3): %4")
                                                    .arg(theme)
                                                    .arg(point.x())
                                                    .arg(point.y())
                                                    .arg(describe(opened))));
        }
    }
    m_window->findChild<QAction *>(QStringLiteral("OS_OFFICE2007BLUE"))->trigger();
}

void tst_MainWindowPresses::optionsButtonOpensItsMenu()
{
    QAction *options = nullptr;
    for (QAction *action : bar()->barActions()) {
        if (action->menu() && action->text() == QLatin1String("Options"))
            options = action;
    }
    QVERIFY(options);
    auto *button = qobject_cast<QToolButton *>(options->associatedObjects().value(0));
    QVERIFY(button);
    for (const QPoint &point : pointsOf(button)) {
        QWidget *opened = pressForMenu(button, point);
        QVERIFY2(opened == options->menu(),
                 qPrintable(QStringLiteral("(%1, %2): %3").arg(point.x()).arg(point.y()).arg(describe(opened))));
    }
}

void tst_MainWindowPresses::quickAccessCommandsAndCustomizeButton()
{
    RibbonQuickAccessBar *quick = bar()->getQuickAccessBar();
    QVERIFY(quick && quick->isVisible());
    QList<QWidget *> controls;
    for (QAction *command : quick->actions()) {
        auto *button = qobject_cast<QToolButton *>(quick->widgetForAction(command));
        QVERIFY2(button && button->isVisible(), qPrintable(command->text()));
        controls << button;
        pressCommand(button, command, QStringLiteral("quick access"));
        if (QTest::currentTestFailed())
            return;
    }
    QAction *customize = quick->actionCustomizeButton();
    auto *customizeButton = qobject_cast<QToolButton *>(customize->associatedObjects().value(0));
    QVERIFY(customizeButton && customizeButton->isVisible());
    controls << customizeButton;
    // No control lies over another.
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j)
            QVERIFY2(!controls.at(i)->geometry().intersects(controls.at(j)->geometry()),
                     qPrintable(describe(controls.at(i)) + QStringLiteral(" and ") + describe(controls.at(j))));
    }
    // The painted arrow and the rest of the button.
    for (const QPoint &point : { QPoint(1, customizeButton->height() / 2), customizeButton->rect().center(),
                                 QPoint(customizeButton->width() - 2, customizeButton->height() / 2) }) {
        QWidget *opened = pressForMenu(customizeButton, point);
        QVERIFY2(opened == customize->menu(),
                 qPrintable(QStringLiteral("(%1, %2): %3").arg(point.x()).arg(point.y()).arg(describe(opened))));
    }
}

void tst_MainWindowPresses::barCommands()
{
    // The help (About) button and the minimise arrow.
    for (const char *key : { "About", "Minimize the Ribbon" }) {
        QAction *command = m_window->command(QLatin1String(key));
        QVERIFY(command);
        auto *button = qobject_cast<QToolButton *>(command->associatedObjects().value(0));
        QVERIFY2(button && button->isVisible(), key);
        pressCommand(button, command, QStringLiteral("bar"));
    }
}

void tst_MainWindowPresses::minimisedRibbonPagePopsUp()
{
    bar()->setMinimized(true);
    RibbonTabBar *tabs = bar()->tabBar();
    const QString refused = click(tabs, tabs->tabRect(2).center());
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QTRY_VERIFY(bar()->poppedUpPage() == bar()->pages().at(2));
    QAction *pageSetup = m_window->command(QStringLiteral("&Page Setup..."));
    QToolButton *button = RibbonTestSupport::groupOf(bar(), QStringLiteral("&Share"), QStringLiteral("Print"))
                              ->button(pageSetup);
    QTRY_VERIFY(button->isVisible());
    QSignalSpy triggered(pageSetup, &QAction::triggered);
    const QString refusedInPopup = click(button, button->rect().center());
    QVERIFY2(refusedInPopup.isEmpty(), qPrintable(refusedInPopup));
    QCOMPARE(triggered.count(), 1);
    // The command closed the pop-up, as a menu closes after its entry.
    QTRY_VERIFY(!bar()->poppedUpPage());
    bar()->setMinimized(false);
}

void tst_MainWindowPresses::hoverEndsWhenAMenuCloses()
{
    QWidget *top = m_window.get();
    QAction *options = nullptr;
    for (QAction *action : bar()->barActions()) {
        if (action->menu() && action->text() == QLatin1String("Options"))
            options = action;
    }
    QVERIFY(options);
    auto *button = qobject_cast<RibbonButton *>(options->associatedObjects().value(0));
    QVERIFY(button);
    const QPoint away = m_window->centralWidget()->mapTo(top, QPoint(300, 300));
    QTest::mouseMove(top->windowHandle(), away);
    const QImage plain = button->grab().toImage();

    // Over the button, then into its menu, and the menu closed by a
    // command: the mouse is away from the button now.
    QTest::mouseMove(top->windowHandle(), button->mapTo(top, button->rect().center()));
    QTRY_VERIFY(button->isHovered());
    const auto answered = DialogDriver::answerNextPopup([](QWidget *menu) {
        QTest::mouseMove(menu->windowHandle(), QPoint(menu->width() / 2, menu->height() - 8));
        menu->close();
    });
    QVERIFY(click(button, button->rect().center()).isEmpty());
    QVERIFY(*answered);
    QVERIFY(!button->isHovered());
    QVERIFY_IMAGE_NEAR(button->grab().toImage(), plain);

    // A tab of a minimised ribbon, whose page popped up and ran a command.
    bar()->setMinimized(true);
    RibbonTabBar *tabs = bar()->tabBar();
    QTest::mouseMove(top->windowHandle(), away);
    const QImage plainTabs = tabs->grab().toImage();
    QTest::mouseMove(top->windowHandle(), tabs->mapTo(top, tabs->tabRect(2).center()));
    QVERIFY(click(tabs, tabs->tabRect(2).center()).isEmpty());
    QTRY_VERIFY(bar()->poppedUpPage());
    QToolButton *pageSetup = RibbonTestSupport::groupOf(bar(), QStringLiteral("&Share"), QStringLiteral("Print"))
                                 ->button(m_window->command(QStringLiteral("&Page Setup...")));
    QTest::mouseMove(pageSetup->window()->windowHandle(), pageSetup->mapTo(pageSetup->window(), pageSetup->rect().center()));
    QVERIFY(click(pageSetup, pageSetup->rect().center()).isEmpty());
    QTRY_VERIFY(!bar()->poppedUpPage());
    QVERIFY_IMAGE_NEAR(tabs->grab().toImage(), plainTabs);
    // Nor does the command's button stay lit for the next time its page pops up.
    QVERIFY(!qobject_cast<RibbonButton *>(pageSetup)->isHovered());
    bar()->setMinimized(false);
}

TESSALY_TEST_MAIN(tst_MainWindowPresses)
#include "tst_mainwindowpresses.moc"
