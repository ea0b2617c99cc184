/*
 * Drives the preferences dialog as a user and the main window would: choosing pages by icon,
 * hiding and reopening it, changing options and switching the database. Changes made on a page
 * reach the outside as signals of the dialog, which DialogSignals counts. For a database switch
 * the dialog stores the new path in QSettings and emits databasePreferencesChanged, and the tests
 * answer by reopening the "MASTER" connection from that path. Settings, the "options" folder and
 * that connection are shared by the tests, so init() and cleanup() reset them around each run.
 */
#include "BWMessageBox.h"
#include "DBHandler.h"
#include "DialogDriver.h"
#include "GenericPage.h"
#include "PreferencesDBHandlerLocal.h"
#include "PreferencesDialog.h"
#include "PreferencesTestSupport.h"
#include "StoragePage.h"
#include "TestMain.h"
#include "UpdatePage.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>

namespace {

// Connection names are global to the process. The helpers, the tests and cleanup() all have to use
// this one to reach the same database.
const QString kMaster = QStringLiteral("MASTER");

// Ends in the same name that init() passes to freshFolder(). Change both together, or the database
// files land in a folder that is not renewed between tests.
QString folder()
{
    return QDir::tempPath() + QStringLiteral("/options");
}

// What the main window does on a database change: reopen "MASTER" from the keys.
bool reopenMaster()
{
    // The false keeps database() from opening the connection just to close it. The temporary
    // object is gone at the end of the statement, so no copy is left when removeDatabase() runs.
    // Qt warns that the connection is still in use if one is.
    QSqlDatabase::database(kMaster, false).close();
    QSqlDatabase::removeDatabase(kMaster);
    return DBHandler().openConnection();
}

// Returns the first column of the first row. A failed statement or an empty result gives an
// invalid QVariant, whose toInt() is 0, so the comparisons with 11 and 3 below fail instead of
// passing by accident.
QVariant firstValue(const QString &statement)
{
    QSqlQuery q(QSqlDatabase::database(kMaster));
    return q.exec(statement) && q.next() ? q.value(0) : QVariant();
}

// The dialog's eight signals, by name.
struct DialogSignals
{
    // Counting starts here, so build this after the dialog and before the action under test.
    // Signals emitted earlier are missed.
    explicit DialogSignals(PreferencesDialog *d)
    {
        add(d, "databasePreferencesChanged", &PreferencesDialog::databasePreferencesChanged);
        add(d, "reviewSettingsChanged", &PreferencesDialog::reviewSettingsChanged);
        add(d, "iconSettingsChanged", &PreferencesDialog::iconSettingsChanged);
        add(d, "dropFrameSettingsChanged", &PreferencesDialog::dropFrameSettingsChanged);
        add(d, "resetAllTablesRequested", &PreferencesDialog::resetAllTablesRequested);
        add(d, "resetSyncWithPartnerRequested", &PreferencesDialog::resetSyncWithPartnerRequested);
        add(d, "fullPushSyncWithCloudRequested", &PreferencesDialog::fullPushSyncWithCloudRequested);
        add(d, "syncNowWithCloudRequested", &PreferencesDialog::syncNowWithCloudRequested);
    }
    // A template because the signals take different arguments and so have different pointer types.
    // QSignalSpy is a QObject and cannot be copied, while QMap needs values that can be, hence the
    // shared pointer.
    template <typename Signal>
    void add(PreferencesDialog *d, const char *name, Signal signal)
    {
        spies.insert(QLatin1String(name), std::make_shared<QSignalSpy>(d, signal));
    }
    // "name xcount" for every signal that was emitted.
    QStringList emitted() const
    {
        // Silent signals are left out, so comparing with a list of one entry also proves that the
        // other seven were not emitted. QMap goes through its keys in sorted order, so the result
        // does not depend on the order of emission.
        QStringList out;
        for (auto it = spies.cbegin(); it != spies.cend(); ++it) {
            if (it.value()->count())
                out << it.key() + QStringLiteral(" x") + QString::number(it.value()->count());
        }
        return out;
    }
    QMap<QString, std::shared_ptr<QSignalSpy>> spies;
};

} // namespace

class TestPreferencesDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Has to come before the dialog is built, since a dialog left over from no test but stored
    // settings from an earlier one could otherwise change what its pages show.
    void init()
    {
        PreferencesTestSupport::clearSettings();
        PreferencesTestSupport::freshFolder(QStringLiteral("options"));
    }

    // Also runs after a failed test, where QVERIFY has returned early and left the connection
    // open. In tests that never opened "MASTER" both calls have no effect.
    void cleanup()
    {
        QSqlDatabase::database(kMaster, false).close();
        QSqlDatabase::removeDatabase(kMaster);
    }

    void windowAndPageIcons()
    {
        PreferencesDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
        QVERIFY(!dialog.parentWidget());
        QVERIFY(!dialog.windowIcon().isNull());
        QCOMPARE(dialog.minimumWidth(), 500);
        QCOMPARE(dialog.closeButton()->text(), QStringLiteral("Close"));

        QListWidget *list = dialog.iconList();
        QCOMPARE(list->viewMode(), QListView::IconMode);
        QCOMPARE(list->iconSize(), QSize(52, 52));
        QCOMPARE(list->maximumHeight(), 58);
        QStringList texts;
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem *entry = list->item(row);
            texts << entry->text();
            QVERIFY2(!entry->icon().isNull(), qPrintable(entry->text()));
            // The exact comparison also rules out the other item flags, such as editing, dragging
            // and dropping.
            QCOMPARE(entry->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            QCOMPARE(entry->sizeHint(), QSize(65, 52));
            QCOMPARE(entry->font().family(), QStringLiteral("Arial"));
            QCOMPARE(entry->font().pointSizeF(), 8.0);
            QCOMPARE(entry->textAlignment(), int(Qt::AlignHCenter));
        }
        // The order matters as well as the names, because the row of an icon is also the index of
        // its page in the stack.
        QCOMPARE(texts, QStringList({ "Generic", "Storage", "Cloud Sync", "Update", "Security" }));

        QStackedWidget *stack = dialog.pageStack();
        QCOMPARE(stack->count(), 5);
        // Ties the index constants to the real pages. If a page is moved in the stack without its
        // constant, showPage() would open the wrong one.
        QCOMPARE(stack->widget(PreferencesDialog::GenericPageIndex), dialog.genericPage());
        QCOMPARE(stack->widget(PreferencesDialog::StoragePageIndex), dialog.storagePage());
        QVERIFY(qobject_cast<UpdatePage *>(stack->widget(PreferencesDialog::UpdatePageIndex)));
        // As children of the stack the pages are destroyed together with it.
        for (int i = 0; i < stack->count(); ++i)
            QCOMPARE(stack->widget(i)->parentWidget(), stack);
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(stack->currentIndex(), 0);
    }

    void opensAtTheAskedPage_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 5; ++i)
            QTest::addRow("page %d", i) << i;
    }
    void opensAtTheAskedPage()
    {
        QFETCH(int, index);
        PreferencesDialog dialog;
        // showPage() both selects and shows. The list and the stack are checked separately because
        // they hold their own current index and have to stay in step.
        dialog.showPage(index);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isModal());
        QCOMPARE(dialog.iconList()->currentRow(), index);
        QCOMPARE(dialog.pageStack()->currentIndex(), index);
    }

    void hidesAndReopensWithTheSamePages()
    {
        PreferencesDialog dialog;
        dialog.showPage(0);
        // A QPointer turns null when its object is destroyed. The last check of this test uses
        // that to show that the page outlived the Close button, Escape and close().
        QPointer<GenericPage> general = dialog.genericPage();
        auto *badge = general->findChild<QComboBox *>("appIconBadge");
        badge->setCurrentIndex(3);

        dialog.closeButton()->click();
        QVERIFY(!dialog.isVisible());
        // Settings changed elsewhere meanwhile are not read again.
        QSettings().setValue("appIconBadge", 0);

        dialog.showPage(2);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.iconList()->currentRow(), 2);
        QCOMPARE(dialog.pageStack()->currentIndex(), 2);
        QCOMPARE(dialog.genericPage(), general.data());
        // The stored value was set to 0 while the dialog was hidden. Seeing 3 here shows that
        // reopening keeps the widgets as they were and does not load the settings again.
        QCOMPARE(badge->currentIndex(), 3);

        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        dialog.showPage(1);
        // The dialog lives on the stack of this test, so closing may only hide it. Deleting itself
        // on close would destroy it twice.
        QVERIFY(dialog.close());
        QVERIFY(!dialog.isVisible());
        QVERIFY(general);
    }

    void clickingAnIconShowsItsPage()
    {
        PreferencesDialog dialog;
        dialog.showPage(0);
        QListWidget *list = dialog.iconList();
        for (int row : { 3, 1, 4 }) {
            // visualItemRect() gives coordinates of the viewport, so the click goes to the
            // viewport and not to the list around it. The rows 3, 1, 4 start from page 0 and go
            // both ways, so each click has to change the page.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
            QCOMPARE(dialog.pageStack()->currentIndex(), row);
            QCOMPARE(list->currentRow(), row);
        }
    }

    void noCurrentIconKeepsThePage()
    {
        PreferencesDialog dialog;
        dialog.selectPage(3);
        // Clears the current item, which leaves the list without a row to show. The stack must
        // stay on page 3 and not go blank or jump to the first page.
        dialog.iconList()->setCurrentItem(nullptr);
        QCOMPARE(dialog.pageStack()->currentIndex(), 3);
        // With no item as first argument the second one decides: row 1 is passed, so the stack
        // goes from page 3 to page 1.
        dialog.changePage(nullptr, dialog.iconList()->item(1));
        QCOMPARE(dialog.pageStack()->currentIndex(), 1);
    }

    void ctrlMMinimises()
    {
        PreferencesDialog dialog;
        dialog.showPage(0);
        // Shortcuts are only delivered in the active window, so the key press has to wait until
        // the window system has activated the dialog.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(dialog.isMinimized());
    }

    void pageSignalsAreRelayed_data()
    {
        // The source is one of three things, tried in this order by the test: the object name of a
        // combo box on the generic page, the signal of the storage page, or a method of the dialog
        // that is called by name.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("relayed");
        QTest::newRow("sort order") << "itemSortOrder" << "reviewSettingsChanged x1";
        QTest::newRow("review bar") << "rescheduleReview" << "reviewSettingsChanged x1";
        QTest::newRow("badge") << "appIconBadge" << "iconSettingsChanged x1";
        QTest::newRow("drop frame") << "dropFramePosition" << "dropFrameSettingsChanged x1";
        QTest::newRow("tomorrow offset") << "dropFrameTimeOffsetTomorrow" << "dropFrameSettingsChanged x1";
        QTest::newRow("database changed") << "defaultDatabaseChanged" << "databasePreferencesChanged x1";
        QTest::newRow("reset all") << "defaultResetAllTablesRequested" << "resetAllTablesRequested x1";
        QTest::newRow("full push") << "defaultFullPushSyncWithCloudRequested" << "fullPushSyncWithCloudRequested x1";
        QTest::newRow("sync now") << "defaultSyncWithCloudRequested" << "syncNowWithCloudRequested x1";
    }
    void pageSignalsAreRelayed()
    {
        QFETCH(QString, source);
        QFETCH(QString, relayed);
        PreferencesDialog dialog;
        DialogSignals spies(&dialog);
        if (auto *box = dialog.genericPage()->findChild<QComboBox *>(source)) {
            // Setting the index a box already has emits no change, so another one is chosen: a box
            // at 1 goes to 2, and a box at 0 or 2 goes to 1.
            box->setCurrentIndex(box->currentIndex() == 1 ? 2 : 1);
        } else if (source == QLatin1String("defaultDatabaseChanged")) {
            Q_EMIT dialog.storagePage()->defaultDatabaseChanged();
        } else {
            // invokeMethod() returns false when the dialog has no invokable method of that name
            // without arguments, so a renamed one fails its row instead of being skipped silently.
            QVERIFY(QMetaObject::invokeMethod(&dialog, source.toLatin1().constData()));
        }
        QCOMPARE(spies.emitted(), QStringList({ relayed }));
    }

    void partnerResetKeepsItsArguments()
    {
        PreferencesDialog dialog;
        QWidget attachTo;
        QSignalSpy spy(&dialog, &PreferencesDialog::resetSyncWithPartnerRequested);
        // The text holds an apostrophe, a colon and an at sign, and must come through the relay
        // without quoting or other changes. The widget is compared by address, so the receiver
        // gets the very one passed in.
        dialog.defaultResetSyncWithPartnerRequested(QStringLiteral("CLOUD.EXAMPLE:O'NEIL@MAIL.EXAMPLE"), &attachTo);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("CLOUD.EXAMPLE:O'NEIL@MAIL.EXAMPLE"));
        QCOMPARE(spy.at(0).at(1).value<QWidget *>(), &attachTo);
    }

    void createNewDatabaseAndSwitchToIt()
    {
        QSettings s;
        s.setValue("prefDBDatabaseName", folder() + QStringLiteral("/current.tdb"));
        s.sync();
        // Opens a first database so that there is one to switch away from. Without it the check of
        // the database name below could not tell a switch from a first opening.
        QVERIFY(DBHandler().openConnection());

        PreferencesDialog dialog;
        DialogSignals spies(&dialog);
        bool reopened = false;
        // Plays the part of the main window. The result is kept in a flag and checked after the
        // click, because a QVERIFY inside the lambda would only leave the lambda and let the test
        // go on.
        connect(&dialog, &PreferencesDialog::databasePreferencesChanged, this, [&] { reopened = reopenMaster(); });
        dialog.showPage(PreferencesDialog::StoragePageIndex);

        const QString fresh = folder() + QStringLiteral("/fresh.tdb");
        // The answer is arranged before the click, since the file dialog comes up during the click
        // and the flag is checked as soon as click() returns.
        auto answered = DialogDriver::answerNextFileDialog(fresh);
        PreferencesTestSupport::pushButton(dialog.storagePage(), "Create new...")->click();
        QVERIFY(*answered);

        QCOMPARE(spies.emitted(), QStringList({ "databasePreferencesChanged x1" }));
        QVERIFY(reopened);
        QCOMPARE(QSqlDatabase::database(kMaster).databaseName(), fresh);
        // Runs on the reopened connection, so it proves that the new file already had its tables
        // and its three built-in projects when the signal arrived.
        QCOMPARE(firstValue("select count(*) from sqlite_master where type='table' and name like 'tl%'").toInt(), 11);
        QCOMPARE(firstValue("select count(*) from tlprojects where uid in "
                            "('GLOBAL INBOX', 'GLOBAL COMPLETED', 'GLOBAL DELETED')")
                     .toInt(),
                 3);
        QCOMPARE(QSettings().value("prefDBDatabaseName").toString(), fresh);
        // The connection named "SETUP" must not remain registered once the new database has been
        // set up.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("SETUP")));
    }

    void createNewOverAnExistingDatabaseKeepsIt()
    {
        const QString existing = folder() + QStringLiteral("/existing.tdb");
        PreferencesDBHandlerLocal().createDatabaseWithPath(existing);
        {
            // The inner block ends the life of the database object and of the query before
            // removeDatabase() is called below. Both count as uses of the "FILL" connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("FILL"));
            db.setDatabaseName(existing);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("insert into tlitems (uid, name) values ('kept', 'Kept item')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("FILL"));

        PreferencesDialog dialog;
        connect(&dialog, &PreferencesDialog::databasePreferencesChanged, this, [] { reopenMaster(); });
        dialog.showPage(PreferencesDialog::StoragePageIndex);
        auto answered = DialogDriver::answerNextFileDialog(existing);
        PreferencesTestSupport::pushButton(dialog.storagePage(), "Create new...")->click();
        QVERIFY(*answered);

        QCOMPARE(QSqlDatabase::database(kMaster).databaseName(), existing);
        QCOMPARE(firstValue("select name from tlitems where uid='kept'").toString(), QStringLiteral("Kept item"));
        // Still three: creating over an existing file must not add the built-in projects a second
        // time, which would make six, nor drop the item inserted above.
        QCOMPARE(firstValue("select count(*) from tlprojects").toInt(), 3);
    }

    void pathThatCannotBeOpenedIsRefused()
    {
        const QString current = folder() + QStringLiteral("/current.tdb");
        QSettings s;
        s.setValue("prefDBDatabaseName", current);
        s.sync();
        QVERIFY(DBHandler().openConnection());
        const QString before = QSettings().value("prefDBDatabaseName").toString();

        PreferencesDialog dialog;
        DialogSignals spies(&dialog);
        dialog.showPage(PreferencesDialog::StoragePageIndex);
        // SQLite creates a missing file but not missing folders, so opening this path fails.
        const QString unreachable = folder() + QStringLiteral("/missing/folder/new.tdb");
        QString message;
        // The callback is given the windows that appear and acts only on a BWMessageBox. It notes
        // the text before accepting the box, so that the text can be compared after the box has
        // gone.
        auto answered = DialogDriver::answerNextFileDialog(unreachable, {}, [&](QWidget *w) {
            if (auto *box = qobject_cast<BWMessageBox *>(w)) {
                message = box->text();
                box->acceptButton()->click();
            }
        });
        PreferencesTestSupport::pushButton(dialog.storagePage(), "Create new...")->click();
        QVERIFY(*answered);
        // Polls, because the message box need not have been handled yet when click() returns.
        QTRY_COMPARE(message, QStringLiteral("Database Not Changed"));
        // No signal may go out for a refused path. Otherwise the main window would close a working
        // connection for nothing. The stored path and the open database have to stay as they were
        // too.
        QCOMPARE(spies.emitted(), QStringList());
        QCOMPARE(QSettings().value("prefDBDatabaseName").toString(), before);
        QCOMPARE(QSqlDatabase::database(kMaster).databaseName(), current);
        QVERIFY(!QFileInfo::exists(unreachable));
    }

    void screenshotsOfThePages()
    {
        QSettings s;
        // This path is only there to be shown on the storage page. The test opens no database, so
        // the file need not exist.
        s.setValue("prefDBDatabaseName", QStringLiteral("/home/maria/Documents/Tessaly/tessaly.tdb"));
        s.setValue("rescheduleReview", 1);
        s.sync();
        PreferencesDialog dialog;
        QStackedWidget *stack = dialog.pageStack();
        dialog.showPage(PreferencesDialog::GenericPageIndex);
        // Waits until the window is on screen before the first picture is taken.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The type of the current page is checked before each picture, so an image cannot be saved
        // under the name of another page.
        QVERIFY(qobject_cast<GenericPage *>(stack->currentWidget()));
        const QImage general = TestEnvironment::grab(&dialog, QStringLiteral("preferences-generic.png"));
        dialog.showPage(PreferencesDialog::StoragePageIndex);
        QVERIFY(qobject_cast<StoragePage *>(stack->currentWidget()));
        const QImage storage = TestEnvironment::grab(&dialog, QStringLiteral("preferences-storage.png"));
        dialog.showPage(PreferencesDialog::UpdatePageIndex);
        QVERIFY(qobject_cast<UpdatePage *>(stack->currentWidget()));
        const QImage update = TestEnvironment::grab(&dialog, QStringLiteral("preferences-update.png"));
        // Each picture shows its own page.
        QVERIFY(general != storage && storage != update && general != update);
    }
};

// Q_OBJECT is used inside a .cpp file here as well, so the .moc include must stay below the class.
TESSALY_TEST_MAIN(TestPreferencesDialog)
#include "tst_preferencesdialog.moc"
