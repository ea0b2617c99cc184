/*
 * Checks that signals sent by the parts of the main window reach what they are meant to reach.
 * connection_data gives each of 54 connections a number, an Effect and an expected text.
 * connection sets up the check for that effect and calls emitRow, which emits the signal with the
 * same number. All rows run against one window on an SQLite database, built in initTestCase, and
 * start from the inbox. A new connection needs an entry in the table and a case in emitRow under
 * the same number.
 */
#include "ActionModel.h"
#include "BWCloudSyncController.h"
#include "BWDropTargetWindow.h"
#include "BWImportManager.h"
#include "BWMessageBox.h"
#include "BWTutorialManager.h"
#include "DialogDriver.h"
#include "LogCapture.h"
#include "MainWindowFixture.h"
#include "PreferencesDialog.h"
#include "ProjectModel.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLAttachmentsPreview.h"
#include "TLCollectionDetailsInspector.h"
#include "TLProjectDashboardWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UndoRedoObject.h"

#include <QDialog>
#include <QPushButton>
#include <QSettings>

using namespace MainWindowFixture;

namespace {

// What a connection is seen to do.
enum Effect {
    Logs,            // the window's slot ran (its signature in the log)
    ShowsList,       // the item panel shows the list of this uid
    TogglesPreview,  // the attachment preview opens (and closes again)
    AsksFirst,       // the project panel asks (this question) before it acts
    DeletesProject,  // the selected (empty) project is deleted
    ReloadsContexts, // the project model rebuilds its contexts
    RepaintsRow,     // the item tree repaints
    RebuildsTree,    // a new project model, also in the details window
    OpensDialog,     // a modal dialog of this class comes up (and is closed)
};

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int count = 0;
    // Returns false so that the watched widget still gets the event and paints as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

class tst_MainWindowWiring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void connection_data();
    void connection();
    void countsArriveFromBothSenders();

private:
    // Sends the signal with this number from its real sender, with arguments just good enough for
    // the effect to show.
    void emitRow(int row);

    std::unique_ptr<MainWindow> m_window;
};

// The database has to be open before the window is built on it. The window is also shown, because
// a hidden widget gets no paint events and the repaint checks would find none.
void tst_MainWindowWiring::initTestCase()
{
    QVERIFY(openDatabase(TestDatabase::SQLite));
    m_window = build();
    QVERIFY(show(m_window.get()));
}

// Destroys the window at the end of the run, before the test object itself goes.
void tst_MainWindowWiring::cleanupTestCase()
{
    m_window.reset();
}

void tst_MainWindowWiring::connection_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("effect");
    // Its meaning depends on the effect: the logged signature for Logs, the list's uid for
    // ShowsList, a part of the question for AsksFirst, the class name for OpensDialog. The other
    // effects leave it empty.
    QTest::addColumn<QString>("expected");

    // The number is put in front of the name with two digits, so row 5 is called "05 project tree
    // clicked" and a failure leads straight to its case in emitRow.
    auto add = [](int row, const char *what, Effect effect, const QString &expected) {
        QTest::addRow("%02d %s", row, what) << row << int(effect) << expected;
    };
    add(1, "preview openViewerForAttachment", Logs, QStringLiteral("MainWindow::openViewerForAttachment(QString)"));
    add(2, "preview attachmentsChangedForUID", RepaintsRow, QString());
    add(3, "details projectStatusChanged", Logs, QStringLiteral("MainWindow::projectDataChanged(QModelIndex, QModelIndex)"));
    add(4, "project panel undoableActionTriggered", Logs, QStringLiteral("MainWindow::gotNewUndoObject(UndoRedoObject*)"));
    // The uids of rows 5 to 7 belong to the tree positions that emitRow passes for them: (3, 1),
    // (3, 0) and (0, 3). If the fixed rows of the tree are moved, both places have to follow.
    add(5, "project tree clicked", ShowsList, QStringLiteral("GLOBAL DELETED"));
    add(6, "project tree activated", ShowsList, QStringLiteral("GLOBAL COMPLETED"));
    add(7, "project panel selectionNeedsRefresh", ShowsList, QStringLiteral("INTERNAL REVIEW FLAGGED"));
    add(8, "project tree toggleQuicklook", TogglesPreview, QString());
    add(9, "project tree emptyTrash", AsksFirst, QStringLiteral("permanently delete all items from the Trash"));
    add(10, "project tree moveAllCompletedToTrash", AsksFirst, QStringLiteral("move all Completed items to the Trash"));
    add(11, "project tree delSelectedItem", DeletesProject, QString());
    add(12, "project tree projectStatusChanged", Logs, QStringLiteral("MainWindow::projectDataChanged(QModelIndex, QModelIndex)"));
    add(13, "item panel itemSelectionChanged", Logs, QStringLiteral("MainWindow::itemSelectionChanged(QModelIndex)"));
    add(14, "item model layoutChanged", RepaintsRow, QString());
    add(15, "item tree undoableActionTriggered", Logs, QStringLiteral("MainWindow::gotNewUndoObject(UndoRedoObject*)"));
    add(16, "item tree clicked", Logs, QStringLiteral("MainWindow::itemSelectionChanged(QModelIndex)"));
    add(17, "item tree activated", Logs, QStringLiteral("MainWindow::itemSelectionChanged(QModelIndex)"));
    add(18, "item tree toggleQuicklook", TogglesPreview, QString());
    add(19, "item tree itemCountInListChanged", Logs, QStringLiteral("MainWindow::itemCountInCurrentListChanged(QString)"));
    add(20, "item tree itemCountForContextUIDChanged", Logs, QStringLiteral("MainWindow::itemCountForContextUIDChanged(QString)"));
    add(21, "item tree contextModelInvalidated", ReloadsContexts, QString());
    // The number after the signature is the argument in the log: 0 for an action, 1 for an
    // information, 2 for a decision. The three signals end in the same method, so only this number
    // shows that they have not been mixed up.
    add(22, "item tree newItemAsAction", Logs, QStringLiteral("TLActionDockWidget::addNewItem(int) 0"));
    add(23, "item tree newItemAsInformation", Logs, QStringLiteral("TLActionDockWidget::addNewItem(int) 1"));
    add(24, "item tree newItemAsDecision", Logs, QStringLiteral("TLActionDockWidget::addNewItem(int) 2"));
    add(25, "item tree itemEditorClosed", Logs, QStringLiteral("MainWindow::updateMenuEdit()"));
    add(26, "item tree goToProjectRequested", Logs, QStringLiteral("MainWindow::goToProject(QString)"));
    // The overload that takes a uid. Rows 13, 16 and 17 expect the one that takes a model index.
    add(27, "dashboard selectionChanged", Logs, QStringLiteral("MainWindow::itemSelectionChanged(QString)"));
    add(28, "dashboard toggleQuickLookRequested", TogglesPreview, QString());
    add(29, "dashboard undoableActionTriggered", Logs, QStringLiteral("MainWindow::gotNewUndoObject(UndoRedoObject*)"));
    add(30, "item panel filterCompletedMenuStatusChanged", Logs, QStringLiteral("MainWindow::filterCompletedRefresh()"));
    add(31, "item panel filterTaskStructureMenuStatusChanged", Logs, QStringLiteral("MainWindow::filterTaskStructureRefresh()"));
    add(32, "item panel filterShareMenuStatusChanged", Logs, QStringLiteral("MainWindow::filterShareRefresh()"));
    add(33, "item panel itemCountInListChanged", Logs, QStringLiteral("MainWindow::itemCountInCurrentListChanged(QString)"));
    add(34, "item panel itemCountForContextUIDChanged", Logs, QStringLiteral("MainWindow::itemCountForContextUIDChanged(QString)"));
    add(35, "item panel itemDateChanged", Logs, QStringLiteral("MainWindow::updateAppBadge()"));
    add(36, "item panel emptyTrash", AsksFirst, QStringLiteral("permanently delete all items from the Trash"));
    add(37, "item panel moveAllCompletedToTrash", AsksFirst, QStringLiteral("move all Completed items to the Trash"));
    add(38, "item panel shareTriggered", Logs, QStringLiteral("TLActionDockWidget::sendCurrentListByEmail()"));
    add(39, "item panel previewTriggered", TogglesPreview, QString());
    add(40, "item panel deactivateFirstRun", Logs, QStringLiteral("MainWindow::disableFirstRun()"));
    add(41, "item panel rescheduleDisplayBarTypeChanged", Logs, QStringLiteral("MainWindow::updateMenuView()"));
    add(42, "item panel itemListNeedsReload", Logs, QStringLiteral("MainWindow::reloadCurrentProjectSelection()"));
    add(43, "item panel toggleCompletedTriggered", Logs, QStringLiteral("MainWindow::viewToggleCompletedButtonTriggered()"));
    add(44, "item panel toggleTaskStructureTriggered", Logs, QStringLiteral("MainWindow::viewToggleTaskStructureButtonTriggered()"));
    add(45, "item panel requestAuthenticationTriggered", OpensDialog, QStringLiteral("BWAuthenticateDialog"));
    add(46, "drop window newItemDropped", Logs, QStringLiteral("MainWindow::addNewDropItem(QDropEvent*, QString)"));
    add(47, "dashboard projectDashboardSettingsChanged", Logs, QStringLiteral("MainWindow::loadProjectDashboardMenuFromSettings()"));
    add(48, "dashboard goToProjectRequested", Logs, QStringLiteral("MainWindow::goToProject(QString)"));
    add(49, "import manager importCompleted", RebuildsTree, QString());
    add(50, "tutorial manager tutorialEntriesCreated", RebuildsTree, QString());
    add(51, "cloud controller cloudSyncCompleted", RebuildsTree, QString());
    // From here on the sender is the Options dialog, which connection makes when needed. The limit
    // of 52 there goes with this numbering.
    add(52, "options reviewSettingsChanged", Logs, QStringLiteral("MainWindow::reviewSettingsChanged()"));
    add(53, "options iconSettingsChanged", Logs, QStringLiteral("MainWindow::updateAppBadge()"));
    add(54, "options dropFrameSettingsChanged", Logs, QStringLiteral("BWDropTargetWindow::reloadSettings()"));
}

// The senders are fetched from the window on every call and not kept, because some rows replace
// the project model and an index or pointer from before would belong to the old one.
void tst_MainWindowWiring::emitRow(int row)
{
    MainWindow &w = *m_window;
    TLAttachmentsPreview *preview = w.previewWindow();
    TLCollectionDetailsInspector *details = w.detailsWindow();
    TLProjectDockWidget *projectPanel = w.projectSidePanel();
    TLProjectTreeWidget *projectTree = projectPanel->projectTree();
    TLActionDockWidget *itemPanel = w.actionPanel();
    TLActionTreeWidget *itemTree = itemPanel->actionTree();
    TLProjectDashboardWidget *dashboard = itemPanel->dashboard();
    const QModelIndex inbox = fixedRow(w, 0, 0);

    switch (row) {
    case 1: Q_EMIT preview->openViewerForAttachment(QStringLiteral("att")); break;
    case 2: Q_EMIT preview->attachmentsChangedForUID(QStringLiteral("item")); break;
    case 3: Q_EMIT details->projectStatusChanged(inbox, inbox); break;
    // No undo object is made, since the check is only that the slot was called once. A slot that
    // begins to need the object will need a real one here, and in rows 15 and 29.
    case 4: Q_EMIT projectPanel->undoableActionTriggered(nullptr); break;
    case 5: Q_EMIT projectTree->clicked(fixedRow(w, 3, 1)); break;
    case 6: Q_EMIT projectTree->activated(fixedRow(w, 3, 0)); break;
    case 7: Q_EMIT projectPanel->selectionNeedsRefresh(fixedRow(w, 0, 3)); break;
    case 8: Q_EMIT projectTree->toggleQuicklook(); break;
    case 9: Q_EMIT projectTree->emptyTrash(); break;
    case 10: Q_EMIT projectTree->moveAllCompletedToTrash(); break;
    // The signal carries no index. What gets deleted is the project that connection made current
    // just before.
    case 11: Q_EMIT projectTree->delSelectedItem(); break;
    case 12: Q_EMIT projectTree->projectStatusChanged(inbox, inbox); break;
    // An invalid index stands for no selection, and the log shows the call all the same.
    case 13: Q_EMIT itemPanel->itemSelectionChanged(QModelIndex()); break;
    case 14: Q_EMIT itemPanel->itemModel()->layoutChanged(); break;
    case 15: Q_EMIT itemTree->undoableActionTriggered(nullptr); break;
    case 16: Q_EMIT itemTree->clicked(QModelIndex()); break;
    case 17: Q_EMIT itemTree->activated(QModelIndex()); break;
    case 18: Q_EMIT itemTree->toggleQuicklook(); break;
    case 19: Q_EMIT itemTree->itemCountInListChanged(QStringLiteral("GLOBAL INBOX")); break;
    case 20: Q_EMIT itemTree->itemCountForContextUIDChanged(QStringLiteral("ctx")); break;
    case 21: Q_EMIT itemTree->contextModelInvalidated(); break;
    case 22: Q_EMIT itemTree->newItemAsAction(); break;
    case 23: Q_EMIT itemTree->newItemAsInformation(); break;
    case 24: Q_EMIT itemTree->newItemAsDecision(); break;
    case 25: Q_EMIT itemTree->itemEditorClosed(); break;
    case 26: Q_EMIT itemTree->goToProjectRequested(QStringLiteral("GLOBAL INBOX")); break;
    case 27: Q_EMIT dashboard->selectionChanged(QStringLiteral("item")); break;
    case 28: Q_EMIT dashboard->toggleQuickLookRequested(); break;
    case 29: Q_EMIT dashboard->undoableActionTriggered(nullptr); break;
    case 30: Q_EMIT itemPanel->filterCompletedMenuStatusChanged(); break;
    case 31: Q_EMIT itemPanel->filterTaskStructureMenuStatusChanged(); break;
    case 32: Q_EMIT itemPanel->filterShareMenuStatusChanged(); break;
    case 33: Q_EMIT itemPanel->itemCountInListChanged(QStringLiteral("GLOBAL INBOX")); break;
    case 34: Q_EMIT itemPanel->itemCountForContextUIDChanged(QStringLiteral("ctx")); break;
    case 35: Q_EMIT itemPanel->itemDateChanged(); break;
    case 36: Q_EMIT itemPanel->emptyTrash(); break;
    case 37: Q_EMIT itemPanel->moveAllCompletedToTrash(); break;
    case 38: Q_EMIT itemPanel->shareTriggered(); break;
    case 39: Q_EMIT itemPanel->previewTriggered(); break;
    case 40: Q_EMIT itemPanel->deactivateFirstRun(); break;
    case 41: Q_EMIT itemPanel->rescheduleDisplayBarTypeChanged(); break;
    case 42: Q_EMIT itemPanel->itemListNeedsReload(); break;
    case 43: Q_EMIT itemPanel->toggleCompletedTriggered(); break;
    case 44: Q_EMIT itemPanel->toggleTaskStructureTriggered(); break;
    case 45: Q_EMIT itemPanel->requestAuthenticationTriggered(); break;
    // The drop event is null and only the target list is given, which is enough to see the slot
    // called.
    case 46: Q_EMIT w.quickDropWindow()->newItemDropped(nullptr, QStringLiteral("GLOBAL INBOX")); break;
    case 47: Q_EMIT dashboard->projectDashboardSettingsChanged(); break;
    case 48: Q_EMIT dashboard->goToProjectRequested(QStringLiteral("GLOBAL INBOX")); break;
    case 49: Q_EMIT w.importer()->importCompleted(); break;
    case 50: Q_EMIT w.tutorials()->tutorialEntriesCreated(); break;
    case 51: Q_EMIT w.cloudSync()->cloudSyncCompleted(); break;
    case 52: Q_EMIT w.preferencesWindow()->reviewSettingsChanged(); break;
    case 53: Q_EMIT w.preferencesWindow()->iconSettingsChanged(); break;
    case 54: Q_EMIT w.preferencesWindow()->dropFrameSettingsChanged(); break;
    // QFAIL returns from emitRow only, but it marks the running row as failed.
    default: QFAIL("no such connection");
    }
}

void tst_MainWindowWiring::connection()
{
    QFETCH(int, row);
    QFETCH(int, effect);
    QFETCH(QString, expected);
    MainWindow &w = *m_window;
    // A fixed start for each row: the ShowsList rows need another list on show than the one they
    // expect, and the RebuildsTree rows expect the inbox to be selected afterwards.
    w.goToInbox();
    // The Options dialog is joined to the window when it is first made.
    if (row >= 52 && !w.preferencesWindow()) {
        w.preferences(0);
        w.preferencesWindow()->close();
    }

    switch (Effect(effect)) {
    case Logs: {
        // The capture starts after the inbox was opened and the dialog made, so calls logged by
        // that preparation are not counted.
        LogCapture log;
        emitRow(row);
        // Exactly one entry: 0 means the connection is missing, 2 that it was made twice.
        QCOMPARE(log.count(expected), 1);
        break;
    }
    case ShowsList:
        // Makes sure the list is not already the expected one, or the check after the signal would
        // prove nothing.
        QVERIFY(w.actionPanel()->currentListUID() != expected);
        emitRow(row);
        QCOMPARE(w.actionPanel()->currentListUID(), expected);
        break;
    case TogglesPreview:
        // The signal toggles, so the preview must be hidden to begin with. The second emission
        // closes it again for the rows that follow. A connection made twice would open and close
        // it within one emission and fail the first check.
        QVERIFY(w.previewWindow()->isHidden());
        emitRow(row);
        QVERIFY(w.previewWindow()->isVisible());
        emitRow(row);
        QVERIFY(w.previewWindow()->isHidden());
        break;
    case DeletesProject: {
        ProjectModel *model = w.projectSidePanel()->projectModel();
        // A project made just for this row, so that the deletion does not touch anything another
        // row uses. An empty uid means that it could not be added.
        const QString uid = model->appendRowAsChild(1, model->index(1, 0), QStringLiteral("Garden"), QString(),
                                                    QStringLiteral("P"));
        QVERIFY(!uid.isEmpty());
        w.projectSidePanel()->projectTree()->setCurrentIndex(model->indexForUID(uid));
        emitRow(row);
        // An invalid index for the uid shows that the project is gone from the model.
        QVERIFY(!model->indexForUID(uid).isValid());
        break;
    }
    case AsksFirst: {
        QString asked;
        // The answer has to be arranged before the signal goes out, because a modal question holds
        // up the emission until it is closed.
        auto answered = DialogDriver::answerNextModal([&asked](QWidget *dialog) {
            auto *box = qobject_cast<BWMessageBox *>(dialog);
            // Some other dialog is closed as well, so that the run does not hang on it. The text
            // then stays empty and the check below fails.
            if (!box) {
                dialog->close();
                return;
            }
            // The expected words may stand in either text of the box, so both are joined, with a
            // bar between them to keep them apart.
            asked = box->text() + QLatin1Char('|') + box->informativeText();
            // The question is declined, so the trash and the completed items stay as they are.
            QTest::mouseClick(box->rejectButton(), Qt::LeftButton);
        });
        emitRow(row);
        // Waits for the answer, in case the question only comes up after the emission has
        // returned.
        QTRY_VERIFY(*answered);
        QVERIFY2(asked.contains(expected), qPrintable(asked));
        break;
    }
    case OpensDialog: {
        QString opened;
        // Takes only real dialogs, so that some other modal widget is not mistaken for the one
        // expected. The class name is read from the meta-object, which gives the class at run
        // time, and the dialog is then rejected.
        auto answered = DialogDriver::answerNextModalWhere([](QWidget *w) { return qobject_cast<QDialog *>(w) != nullptr; },
                                                           [&opened](QWidget *dialog) {
                                                               opened = QString::fromLatin1(dialog->metaObject()->className());
                                                               qobject_cast<QDialog *>(dialog)->reject();
                                                           });
        emitRow(row);
        // Checked without waiting: the dialog has to have come and gone by the time the emission
        // returns.
        QVERIFY(*answered);
        QCOMPARE(opened, expected);
        break;
    }
    case ReloadsContexts: {
        // The spy is set up after the inbox was opened and sees only reloads caused by the signal.
        // One reload is right, and a second would mean a doubled connection.
        QSignalSpy reloaded(w.projectSidePanel()->projectModel(), &ProjectModel::projectListDidReload);
        emitRow(row);
        QCOMPARE(reloaded.count(), 1);
        break;
    }
    case RepaintsRow: {
        PaintCounter painted;
        QWidget *viewport = w.actionPanel()->actionTree()->viewport();
        viewport->installEventFilter(&painted);
        emitRow(row);
        // Nothing here runs the event loop between the emission and this line, so the paint has to
        // happen during the emission itself. An update that is only scheduled for later would not
        // be counted.
        viewport->removeEventFilter(&painted);
        QVERIFY(painted.count > 0);
        break;
    }
    case RebuildsTree: {
        // A guarded pointer turns null when the old model is deleted. A plain one could compare
        // equal by chance if the new model were created at the same address.
        QPointer<ProjectModel> before = w.projectSidePanel()->projectModel();
        emitRow(row);
        QVERIFY(w.projectSidePanel()->projectModel() != before);
        // The details window holds the model as well and must be given the new one, or it would go
        // on with the one that was replaced.
        QCOMPARE(w.detailsWindow()->model(), w.projectSidePanel()->projectModel());
        QCOMPARE(w.projectSidePanel()->currentIndexDBID(), QStringLiteral("GLOBAL INBOX"));
        break;
    }
    }
}

// Counts reach the window from the item tree and from the item panel,
// once per emission whichever the sender; so does the layout of every
// item model the panel builds later.
void tst_MainWindowWiring::countsArriveFromBothSenders()
{
    MainWindow &w = *m_window;
    LogCapture log;
    Q_EMIT w.actionPanel()->actionTree()->itemCountInListChanged(QStringLiteral("a"));
    Q_EMIT w.actionPanel()->itemCountInListChanged(QStringLiteral("b"));
    Q_EMIT w.actionPanel()->actionTree()->itemCountInListChanged(QStringLiteral("c"));
    // Two emissions from the tree and one from the panel make 3. If the panel also passed the
    // tree's signal on, a and c would arrive twice and the log would show 5.
    QCOMPARE(log.count(QStringLiteral("MainWindow::itemCountInCurrentListChanged(QString)")), 3);

    // Showing another list and coming back makes the panel set up its item model anew. The model
    // is then asked for again, so the signal comes from the current one and not from the one
    // present when the window was built.
    w.goToReviewEverything();
    w.goToInbox();
    PaintCounter painted;
    w.actionPanel()->actionTree()->viewport()->installEventFilter(&painted);
    Q_EMIT w.actionPanel()->itemModel()->layoutChanged();
    QVERIFY(painted.count > 0);
}

TESSALY_TEST_MAIN(tst_MainWindowWiring)
#include "tst_mainwindowwiring.moc"
