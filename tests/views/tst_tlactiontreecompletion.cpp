/*
 * Drives TLActionTreeWidget through completing, reopening and deleting items, and checks what each
 * action leaves in the database, in the sync log, in the widget's signals and in the undo records.
 * Before each case a fresh database gets a small tree of items, the clock is pinned to a known
 * moment and the widget shows project p. Undo objects the widget emits are copied into a shared
 * list that the cases compare. Prompts are modal and block the call that raises them, so their
 * answer must be arranged before the action is triggered.
 */
#include "ActionTreeFixture.h"
#include "BWDBHelper.h"
#include "BWHelper.h"
#include "BWMessageBox.h"
#include "Clock.h"
#include "DialogDriver.h"
#include "ItemFixture.h"
#include "TLActionTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UndoRedoObject.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSignalSpy>

using namespace ActionTreeFixture;

namespace {

// In the form the database stores, and two months before the pinned moment, so a completion left
// alone can be told from one written by the case.
const QString kEarlier = QStringLiteral("2024-01-02 08:00:00 +0000");

// Plan (p): Alpha (a) with the open subtask Charlie (c), whose own subtask
// Gamma (g) is filed in another project and so not shown; Bravo (b) with
// the completed subtask Delta (d); Echo (e) completed, with the completed
// subtask Fox (f); Hotel (h) alone.
bool fillItems()
{
    const auto item = [](const char *uid, const QVariantMap &fields) {
        return ItemFixture::item(QString::fromLatin1(uid), fields);
    };
    // Parents are written before the subtasks that name them in super_uid, and the chain stops at
    // the first failure. Items without completed_dt are open.
    return ItemFixture::project(QStringLiteral("p"), QStringLiteral("Plan"))
        && ItemFixture::project(QStringLiteral("q"), QStringLiteral("Quest"))
        && item("a", { { "name", "Alpha" }, { "tlprojects_uid", "p" } })
        && item("c", { { "name", "Charlie" }, { "tlprojects_uid", "p" }, { "super_uid", "a" } })
        && item("g", { { "name", "Gamma" }, { "tlprojects_uid", "q" }, { "super_uid", "c" } })
        && item("b", { { "name", "Bravo" }, { "tlprojects_uid", "p" } })
        && item("d", { { "name", "Delta" }, { "tlprojects_uid", "p" }, { "super_uid", "b" },
                       { "completed_dt", kEarlier } })
        && item("e", { { "name", "Echo" }, { "tlprojects_uid", "p" }, { "completed_dt", kEarlier } })
        && item("f", { { "name", "Fox" }, { "tlprojects_uid", "p" }, { "super_uid", "e" },
                       { "completed_dt", kEarlier } })
        && item("h", { { "name", "Hotel" }, { "tlprojects_uid", "p" } });
}

// The values of one undo object, copied while its signal is handled, so the checks do not depend
// on how long the object lives.
struct Record
{
    int type;
    QString uid;
    QString field;
    QVariant oldValue;
    QVariant newValue;
    QObject *parent;
};

} // namespace

class TestTLActionTreeCompletion : public QObject
{
    Q_OBJECT
    TLActionTreeWidget *tree = nullptr;
    // The tree shows this model without owning it here, so cleanup() deletes the tree first.
    std::unique_ptr<TreeModel> model;
    QList<Record> records;
    // Given in UTC, so the moment does not shift with the time zone of the machine.
    const QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC);

    // Answers the next prompt with the button ("accept" or "reject") and
    // keeps its title; an unanswered prompt fails the case.
    std::shared_ptr<bool> answerPrompt(const QString &button, QString *title)
    {
        // Only arms the answer and returns at once; the flag handed back tells later whether a
        // prompt was met. The title is written through the pointer when the prompt shows, so the
        // caller's string has to live until then.
        return DialogDriver::answerNextModal([=](QWidget *w) {
            auto *box = qobject_cast<BWMessageBox *>(w);
            // Some other modal widget is closed so that the run does not hang; the title then
            // stays as it was and the caller's comparison fails.
            if (!box) {
                w->close();
                return;
            }
            *title = box->text() + QLatin1Char('|') + box->acceptButton()->text();
            // Any word but "accept" presses the reject button. The title joins the text and the
            // accept button's label, as in "Open subtasks found|Auto-Complete".
            QTest::mouseClick(button == QLatin1String("accept") ? box->acceptButton() : box->rejectButton(),
                              Qt::LeftButton);
        });
    }
    // Fails when any prompt shows up while the returned guard lives. A
    // prompt runs its own loop: once the call that asks returns, a prompt
    // shown has been answered. A later case's prompt is not this one's.
    auto refusePrompts(bool *prompted)
    {
        // Shared by the waiting condition and the guard: the condition can outlast this call, so
        // it must not refer to a local variable.
        auto armed = std::make_shared<bool>(true);
        DialogDriver::answerNextModalWhere([armed](QWidget *) { return *armed; },
                                           [prompted](QWidget *w) {
                                               *prompted = true;
                                               w->close();
                                           });
        // The caller has to keep the guard in a variable, as a dropped one disarms at once. It
        // should be declared after the flag behind prompted, so that it goes first.
        return qScopeGuard([armed] { *armed = false; });
    }
    // Looks the row up by uid on each call, so no index is kept across a change of the list.
    void toggle(const QString &uid) { tree->toggleCompletedForIndex(row(*tree, uid)); }
    QString stored(const QString &uid, const char *field)
    {
        return ItemFixture::stored(uid, QString::fromLatin1(field));
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { useQmlBesideTests(); }
    // The clock is pinned before the widget exists, and the signal is connected before the list is
    // shown, so nothing the widget does escapes either.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillItems());
        Clock::pin(now);
        tree = new TLActionTreeWidget;
        records.clear();
        connect(tree, &TLActionTreeWidget::undoableActionTriggered, this, [this](UndoRedoObject *r) {
            records.append({ r->type(), r->uid(), r->fieldName(), r->oldValue(), r->newValue(), r->parent() });
        });
        QVERIFY(showList(tree, model, { QStringLiteral("p") }));
    }
    // The tree goes before the model it shows. Unpinning gives the real time back to whatever runs
    // next.
    void cleanup()
    {
        delete tree;
        tree = nullptr;
        model.reset();
        Clock::unpin();
    }

    // A change that was not stored leaves nothing to undo.
    void refusedWriteRecordsNoUndo_data()
    {
        // Hotel is open and Echo completed, so the same toggle tries to set the moment in one row
        // and to clear it in the other.
        QTest::addColumn<QString>("uid");
        QTest::newRow("completing") << "h";
        QTest::newRow("reopening") << "e";
    }
    void refusedWriteRecordsNoUndo()
    {
        QFETCH(QString, uid);
        // Read before updates are refused: "<null>" for Hotel, the earlier moment for Echo.
        const QString before = stored(uid, "completed_dt");
        QVERIFY(ItemFixture::refuseUpdates(QStringLiteral("tlitems")));
        // The flag is not checked here. The guard is there to close a prompt, should one appear,
        // so that the case can go on to its comparisons.
        bool prompted = false;
        auto watcher = refusePrompts(&prompted);
        toggle(uid);
        QCOMPARE(stored(uid, "completed_dt"), before);
        QCOMPARE(records.size(), 0);
    }

    void refusedDeletionKeepsTheRowAndRecordsNoUndo()
    {
        QVERIFY(showList(tree, model, { QStringLiteral("p") }));
        // Deletion works on the current row, so Hotel is made current first.
        tree->setCurrentIndex(row(*tree, QStringLiteral("h")));
        QVERIFY(ItemFixture::refuseUpdates(QStringLiteral("tlitems")));
        QSignalSpy recount(tree, &TLActionTreeWidget::itemCountInListChanged);
        bool prompted = false;
        auto watcher = refusePrompts(&prompted);
        tree->delSelectedItem();
        QCOMPARE(stored(QStringLiteral("h"), "deleted_flag"), QStringLiteral("<null>"));
        QVERIFY(row(*tree, QStringLiteral("h")).isValid());
        QCOMPARE(records.size(), 0);
        // With the deletion not stored, the row stays and nobody is told to count the list again.
        QCOMPARE(recount.size(), 0);
    }

    void completingWithoutOpenSubtasksAsksNothing_data()
    {
        QTest::addColumn<QString>("uid");
        // Hotel has no subtask at all; Bravo has Delta, which is completed already and so gives no
        // reason to ask.
        QTest::newRow("no subtasks") << "h";
        QTest::newRow("only a completed subtask") << "b";
    }
    void completingWithoutOpenSubtasksAsksNothing()
    {
        QFETCH(QString, uid);
        QSignalSpy recount(tree, &TLActionTreeWidget::itemCountInListChanged);
        bool prompted = false;
        auto watcher = refusePrompts(&prompted);
        toggle(uid);
        QVERIFY(!prompted);
        QCOMPARE(stored(uid, "completed_dt"), BWHelper::dateTimeToStoredString(now));
        // Exactly one entry: the change is logged once for the item.
        QCOMPARE(ItemFixture::syncLog(uid), QStringList { QStringLiteral("UPDATE tlitems") });
        QCOMPARE(records.size(), 1);
        // Type 4 goes with a change of completed_dt, here and on reopening; deletion records below
        // carry type 2.
        QCOMPARE(records[0].type, 4);
        QCOMPARE(records[0].uid, uid);
        QCOMPARE(records[0].field, QStringLiteral("completed_dt"));
        // An open item has no old moment, which reads as an empty string here, while stored()
        // shows it as "<null>".
        QCOMPARE(records[0].oldValue.toString(), QString());
        QCOMPARE(records[0].newValue.toDateTime(), now);
        QCOMPARE(records[0].parent, tree);
        QCOMPARE(recount.size(), 1);
        QCOMPARE(recount.first().first().toString(), uid);
        // The completed subtask keeps its moment.
        QCOMPARE(stored(QStringLiteral("d"), "completed_dt"), kEarlier);
    }

    void cancelledPromptChangesNothing()
    {
        QSignalSpy recount(tree, &TLActionTreeWidget::itemCountInListChanged);
        QSignalSpy reload(tree, &TLActionTreeWidget::itemListNeedsReload);
        QString title;
        auto answered = answerPrompt(QStringLiteral("reject"), &title);
        // Taken before the toggle, so entries already in the log do not count against the case.
        const int logRows = ItemFixture::syncLogRows();
        toggle(QStringLiteral("a"));
        QVERIFY(*answered);
        QCOMPARE(title, QStringLiteral("Open subtasks found|Auto-Complete"));
        QCOMPARE(stored(QStringLiteral("a"), "completed_dt"), QStringLiteral("<null>"));
        QCOMPARE(ItemFixture::syncLogRows(), logRows);
        QVERIFY(records.isEmpty());
        QCOMPARE(reload.size(), 0);
        // The count signal comes even though nothing changed, unlike on a cancelled deletion,
        // which sends none.
        QCOMPARE(recount.size(), 1);
        QCOMPARE(recount.first().first().toString(), QStringLiteral("a"));
    }

    void autoCompleteReachesHiddenSubtasks()
    {
        // Charlie's own subtask is shown too: completed before, it keeps its moment.
        QVERIFY(ItemFixture::item(QStringLiteral("k"), { { "name", "Kilo" }, { "tlprojects_uid", "p" },
                                                         { "super_uid", "c" }, { "completed_dt", kEarlier } }));
        // Kilo was written after init() had filled the tree, so the list is shown again to take it
        // in.
        QVERIFY(showList(tree, model, { QStringLiteral("p") }));
        QSignalSpy reload(tree, &TLActionTreeWidget::itemListNeedsReload);
        QString title;
        auto answered = answerPrompt(QStringLiteral("accept"), &title);
        toggle(QStringLiteral("a"));
        QVERIFY(*answered);
        const QString moment = BWHelper::dateTimeToStoredString(now);
        QCOMPARE(stored(QStringLiteral("a"), "completed_dt"), moment);
        QCOMPARE(stored(QStringLiteral("c"), "completed_dt"), moment);
        // Gamma is filed in project q and has no row in this tree, yet it is completed along with
        // its parent Charlie.
        QCOMPARE(stored(QStringLiteral("g"), "completed_dt"), moment);
        QCOMPARE(stored(QStringLiteral("k"), "completed_dt"), kEarlier);
        QCOMPARE(ItemFixture::syncLog(QStringLiteral("k")), QStringList());
        // Records for the shown rows only, the item first.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].uid, QStringLiteral("a"));
        QCOMPARE(records[1].uid, QStringLiteral("c"));
        // One reload for the whole group, not one for each completed item.
        QCOMPARE(reload.size(), 1);
    }

    // Echo is cleared while its subtask Fox keeps its moment: unlike completing, reopening does
    // not pass down the tree.
    void reopeningKeepsSubtasksCompleted()
    {
        QSignalSpy recount(tree, &TLActionTreeWidget::itemCountInListChanged);
        toggle(QStringLiteral("e"));
        QCOMPARE(stored(QStringLiteral("e"), "completed_dt"), QStringLiteral("<null>"));
        // Column 7 shows the completion, and it has to be empty as soon as the toggle returns,
        // without the list being shown again.
        QCOMPARE(row(*tree, QStringLiteral("e")).siblingAtColumn(7).data().toString(), QString());
        QCOMPARE(stored(QStringLiteral("f"), "completed_dt"), kEarlier);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].type, 4);
        QCOMPARE(records[0].oldValue.toString(), kEarlier);
        QCOMPARE(records[0].newValue.toString(), QString());
        QCOMPARE(recount.size(), 1);
    }

    // A completed_dt with a date but no time does not make the item completed. The toggle
    // therefore writes the pinned moment instead of clearing the field, and the record gives the
    // old value as empty, not as "2024-01-02".
    void bareDateCountsAsOpen()
    {
        QVERIFY(ItemFixture::item(QStringLiteral("t"), { { "name", "Tango" }, { "tlprojects_uid", "p" },
                                                         { "completed_dt", "2024-01-02" } }));
        QVERIFY(showList(tree, model, { QStringLiteral("p") }));
        toggle(QStringLiteral("t"));
        QCOMPARE(stored(QStringLiteral("t"), "completed_dt"), BWHelper::dateTimeToStoredString(now));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].oldValue.toString(), QString());
    }

    // Asks for completion with no item behind the index: nothing may be logged or recorded.
    void completeItemAtIndexIgnoresAnInvalidIndex()
    {
        const int logRows = ItemFixture::syncLogRows();
        tree->completeItemAtIndex(QModelIndex(), true);
        QCOMPARE(ItemFixture::syncLogRows(), logRows);
        QVERIFY(records.isEmpty());
    }

    void deletingWithoutUndeletedSubtasks_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::newRow("no subtasks") << "h";
        QTest::newRow("subtasks all deleted") << "b";
    }
    void deletingWithoutUndeletedSubtasks()
    {
        QFETCH(QString, uid);
        QSqlQuery query(BWDBHelper::masterDatabase());
        // Delta is marked deleted directly in the table, past the widget, so no undo record
        // arises. That makes Bravo an item whose only subtask is deleted already; for Hotel it
        // changes nothing.
        QVERIFY(BWDBHelper::exec(query, QStringLiteral("update tlitems set deleted_flag=1 where uid=?"), { "d" }));
        QVERIFY(showList(tree, model, { QStringLiteral("p") }));
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Another row is selected as well: only the current row goes.
        tree->selectionModel()->select(row(*tree, QStringLiteral("a")), QItemSelectionModel::Select);
        // Select without clearing keeps Alpha selected while the row under test becomes current,
        // so the two differ and the case can tell which one deletion follows.
        tree->selectionModel()->setCurrentIndex(row(*tree, uid), QItemSelectionModel::Select);
        QSignalSpy recount(tree, &TLActionTreeWidget::itemCountInListChanged);
        bool prompted = false;
        auto watcher = refusePrompts(&prompted);
        tree->delSelectedItem();
        QVERIFY(!prompted);
        QCOMPARE(stored(uid, "deleted_flag"), QStringLiteral("1"));
        QCOMPARE(stored(QStringLiteral("a"), "deleted_flag"), QStringLiteral("<null>"));
        // The row has to leave the shown tree too, without another showList().
        QVERIFY(!row(*tree, uid).isValid());
        QVERIFY(row(*tree, QStringLiteral("a")).isValid());
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].type, 2);
        QCOMPARE(records[0].uid, uid);
        QCOMPARE(records[0].field, QStringLiteral("deleted_flag"));
        QCOMPARE(records[0].oldValue.toString(), QString());
        QCOMPARE(records[0].newValue.toString(), QStringLiteral("1"));
        QCOMPARE(recount.size(), 1);
        QCOMPARE(recount.first().first().toString(), uid);
    }

    void deletionPrompt_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Cancel") << "reject";
        QTest::newRow("Auto-Delete") << "accept";
    }
    void deletionPrompt()
    {
        QFETCH(QString, answer);
        tree->setCurrentIndex(row(*tree, QStringLiteral("a")));
        QSignalSpy recount(tree, &TLActionTreeWidget::itemCountInListChanged);
        QSignalSpy reload(tree, &TLActionTreeWidget::itemListNeedsReload);
        // Also the number of entries to skip below, where only those written by the deletion are
        // compared.
        const int logRows = ItemFixture::syncLogRows();
        QString title;
        auto answered = answerPrompt(answer, &title);
        tree->delSelectedItem();
        QVERIFY(*answered);
        QCOMPARE(title, QStringLiteral("Undeleted subtasks found|Auto-Delete"));
        // Holds for both answers: even the accepted deletion of a whole group leaves no undo
        // record, unlike completing a group, which records the shown rows.
        QVERIFY(records.isEmpty());
        if (answer == QLatin1String("reject")) {
            QCOMPARE(ItemFixture::syncLogRows(), logRows);
            QCOMPARE(stored(QStringLiteral("a"), "deleted_flag"), QStringLiteral("<null>"));
            QCOMPARE(recount.size(), 0);
            QCOMPARE(reload.size(), 0);
            return;
        }
        // Reaches Gamma as well, which is filed in project q and not shown here.
        for (const char *uid : { "a", "c", "g" })
            QCOMPARE(stored(QString::fromLatin1(uid), "deleted_flag"), QStringLiteral("1"));
        // The subtasks first, the item last.
        QCOMPARE(TestDatabase::column(QStringLiteral("select uid from tlsynclog order by id")).mid(logRows),
                 (QStringList { "c", "g", "a" }));
        QCOMPARE(reload.size(), 1);
        // A single count signal, naming the item deleted and not its subtasks.
        QCOMPARE(recount.size(), 1);
        QCOMPARE(recount.first().first().toString(), QStringLiteral("a"));
    }

    // Neither init() nor this case makes a row current, so there is no item to delete, and the
    // call has to return without writing to the log.
    void deletingWithoutCurrentRowDoesNothing()
    {
        const int logRows = ItemFixture::syncLogRows();
        tree->delSelectedItem();
        QCOMPARE(ItemFixture::syncLogRows(), logRows);
        QVERIFY(records.isEmpty());
    }
};

// Stands after the class, as does the moc output below it, which needs the full definition.
TESSALY_TEST_MAIN(TestTLActionTreeCompletion)
#include "tst_tlactiontreecompletion.moc"
