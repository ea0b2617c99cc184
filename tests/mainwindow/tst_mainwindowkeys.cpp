#include "BWDBHelper.h"
#include "MainWindowFixture.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QAction>
#include <QApplication>
#include <QMap>
#include <QProcess>
#include <QShortcut>
#include <QSignalSpy>
#include <QStandardPaths>

#include <memory>

using namespace MainWindowFixture;

// The window's keys as an X server delivers them: pressed through the XTEST
// extension (xdotool), so that Qt matches them with the keyboard map of the
// server, Shift levels and keypad included, as it does a real keyboard's.
class tst_MainWindowKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyKeyBelongsToOneCommand();
    void deselectAndDuplicateByTheirKeys();
    void eachKeyRunsOneCommand_data();
    void eachKeyRunsOneCommand();

private:
    // Presses the keys (xdotool's names) on the X server.
    bool press(const QString &keys);
    TLActionTreeWidget *tree() const { return m_window->actionPanel()->actionTree(); }
    // Makes the first item of the list current in the focused tree.
    bool selectFirstItem();

    std::unique_ptr<MainWindow> m_window;
};

void tst_MainWindowKeys::initTestCase()
{
    // The platform's own key bindings are those under test.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is missing: scripts/setup.sh installs it");
    QVERIFY2(openDatabase(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
    QVERIFY(BWDBHelper::runCommand(QStringLiteral("insert into tlitems (uid, name, tlprojects_uid) values (?, ?, ?)"),
                                   { QStringLiteral("K1"), QStringLiteral("Call the plumber"),
                                     QStringLiteral("GLOBAL INBOX") }));
    m_window = build();
    QVERIFY(show(m_window.get()));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->goToInbox();
    QCOMPARE(shownUids(*m_window), QStringList{ QStringLiteral("K1") });
}

void tst_MainWindowKeys::cleanupTestCase()
{
    m_window.reset();
}

bool tst_MainWindowKeys::press(const QString &keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), { QStringLiteral("key"), keys }) == 0;
}

bool tst_MainWindowKeys::selectFirstItem()
{
    tree()->setFocus(Qt::OtherFocusReason);
    const QModelIndex first = tree()->model()->index(0, 0);
    tree()->setCurrentIndex(first);
    QMetaObject::invokeMethod(m_window.get(), "updateMenuEdit");
    return QTest::qWaitFor([&] { return tree()->hasFocus() && tree()->currentIndex() == first; }, 2000);
}

void tst_MainWindowKeys::everyKeyBelongsToOneCommand()
{
    // Whoever holds a key: the commands (ribbon-made ones included, all
    // owned by the window) and the window's own shortcuts.
    QMap<QString, QStringList> owners;
    for (QAction *action : m_window->findChildren<QAction *>()) {
        for (const QKeySequence &key : action->shortcuts())
            owners[key.toString()] << action->text();
    }
    for (QShortcut *shortcut : m_window->findChildren<QShortcut *>()) {
        for (const QKeySequence &key : shortcut->keys())
            owners[key.toString()] << QStringLiteral("window shortcut");
    }
    QStringList shared;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        if (it.value().size() > 1)
            shared << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    }
    QVERIFY2(shared.isEmpty(), qPrintable(shared.join(QStringLiteral("; "))));

    // The platform's Ctrl+D of Delete gave way to Deselect's.
    QCOMPARE(owners.value(QStringLiteral("Ctrl+D")), QStringList{ QStringLiteral("&Deselect") });
    QCOMPARE(owners.value(QStringLiteral("Del")), QStringList{ QStringLiteral("&Delete") });
    // The keyboard help's Ctrl+Y works beside the platform's Redo.
    QCOMPARE(owners.value(QStringLiteral("Ctrl+Y")), QStringList{ QStringLiteral("&Redo") });
    QCOMPARE(owners.value(QStringLiteral("Ctrl+Shift+Z")), QStringList{ QStringLiteral("&Redo") });
}

void tst_MainWindowKeys::deselectAndDuplicateByTheirKeys()
{
    QVERIFY(selectFirstItem());
    for (const char *key : { "&Delete", "&Duplicate", "&Deselect" })
        QVERIFY2(m_window->command(QLatin1String(key))->isEnabled(), key);
    QVERIFY(press(QStringLiteral("ctrl+d")));
    QTRY_VERIFY(!tree()->currentIndex().isValid());
    // With nothing selected these have nothing to act on.
    for (const char *key : { "&Delete", "&Duplicate", "&Deselect" })
        QVERIFY2(!m_window->command(QLatin1String(key))->isEnabled(), key);

    // "+" is Shift and "=" on this keyboard: Ctrl+Shift and that key is
    // "Ctrl+Shift++", which duplicates; no task is added.
    QVERIFY(selectFirstItem());
    QVERIFY(press(QStringLiteral("ctrl+shift+equal")));
    QTRY_COMPARE(shownUids(*m_window).size(), 2);
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("name = 'Call the plumber'")), 2);
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), 2);
}

void tst_MainWindowKeys::eachKeyRunsOneCommand_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("command");
    QTest::newRow("Ctrl+D") << "ctrl+d" << "&Deselect";
    QTest::newRow("Del") << "Delete" << "&Delete";
    QTest::newRow("Ctrl+Shift and the plus key") << "ctrl+shift+equal" << "&Duplicate";
    QTest::newRow("Ctrl+Shift and the keypad's plus") << "ctrl+shift+KP_Add" << "&Duplicate";
    QTest::newRow("Ctrl and the keypad's plus") << "ctrl+KP_Add" << "&Add Task";
    QTest::newRow("Ctrl and the plus key unshifted") << "ctrl+equal" << "&Add Task";
    QTest::newRow("Ctrl+Z") << "ctrl+z" << "&Undo";
    QTest::newRow("Ctrl+Y") << "ctrl+y" << "&Redo";
    QTest::newRow("Ctrl+Shift+Z") << "ctrl+shift+z" << "&Redo";
    QTest::newRow("Ctrl+Shift+D") << "ctrl+shift+d" << "&Filter Decisions";
    QTest::newRow("Ctrl+F") << "ctrl+f" << "&Find";
    QTest::newRow("Ctrl+P") << "ctrl+p" << "&Print...";
    QTest::newRow("Ctrl+Shift+P") << "ctrl+shift+p" << "&Page Setup...";
}

void tst_MainWindowKeys::eachKeyRunsOneCommand()
{
    QFETCH(QString, keys);
    QFETCH(QString, command);
    // Every command enabled and doing nothing but telling the spies.
    const QList<QObject *> receivers{ m_window.get(), m_window->actionPanel(), m_window->projectSidePanel(),
                                      m_window->projectSidePanel()->projectTree() };
    QList<std::shared_ptr<QSignalSpy>> spies;
    QList<QAction *> actions;
    for (QAction *action : m_window->findChildren<QAction *>()) {
        if (action->shortcuts().isEmpty())
            continue;
        for (QObject *receiver : receivers)
            QObject::disconnect(action, &QAction::triggered, receiver, nullptr);
        action->setEnabled(true);
        actions << action;
        spies << std::make_shared<QSignalSpy>(action, &QAction::triggered);
    }
    const auto ran = [&] {
        QStringList names;
        for (int i = 0; i < actions.size(); ++i) {
            if (spies.at(i)->count() > 0)
                names << actions.at(i)->text();
        }
        return names;
    };
    QVERIFY(selectFirstItem());
    for (QAction *action : actions)
        action->setEnabled(true);
    QVERIFY(press(keys));
    QTRY_VERIFY2(!ran().isEmpty(), qPrintable(keys + QStringLiteral(" ran nothing")));
    QCOMPARE(ran(), QStringList{ command });
}

TESSALY_TEST_MAIN(tst_MainWindowKeys)
#include "tst_mainwindowkeys.moc"
