/*
 * Plays one long session in the main window with synthesized mouse, key and drag events, and
 * checks the outcome both in the widgets and in the database rows. Qt Test runs the slots in the
 * order they are declared, and later ones need the rows, the selection and the open list that
 * earlier ones left. The lookup helpers turn a title into a model index and then into a point on
 * the viewport; typed text goes to whatever has the keyboard, so the steps wait for focus before
 * they type. At the end the window and the connection are torn down and built again, which leaves
 * only stored data to check against.
 */
#include "BWHelper.h"
#include "BWMessageBox.h"
#include "BWSearchField.h"
#include "BWSegmentControl.h"
#include "BWTokenizedLineEdit.h"
#include "Clock.h"
#include "DBHandler.h"
#include "DialogDriver.h"
#include "ItemRowGeometry.h"
#include "MainWindow.h"
#include "MessageBoxWatch.h"
#include "PickerTestSupport.h"
#include "PrintTestSupport.h"
#include "ProjectModel.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "RibbonTabBar.h"
#include "TLActionDetailsViewDelegate.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLCalendarInspector.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UidDragPayload.h"
#include "UrlCatcher.h"
#include "WindowWriteQueue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

// A day's work in the real window, driven by mouse and keys the way a user
// works, then the program started again on the same database. The steps run
// in order and share the window; each saves a picture of the screen.
class tst_DaysWork : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void createProjectAndContext();
    void addItemsWithSubtaskAndContext();
    void setReviewDateWithTheCalendar();
    void completeAnItem();
    void search();
    void trashAnItemAndEmptyTheTrash();
    void printToPdf();
    void exportAsHtml();
    void restartFindsEverythingAsLeft();

private:
    void startProgram();
    void closeProgram();
    void screenshot(const QString &step);

    // Both trees are fetched through window on every call, since a restart replaces the whole
    // window and a pointer kept from before it would dangle.
    TLProjectTreeWidget *projectTree() const { return window->projectSidePanel()->projectTree(); }
    TLActionTreeWidget *itemTree() const { return window->actionPanel()->actionTree(); }
    bool clickCommand(const QString &key);
    QModelIndex projectRow(const QString &name) const;
    bool projectEditorOpen() const;
    bool clickProjectRow(const QString &name);
    QModelIndex itemRow(const QString &name) const;
    bool clickItemTitle(const QString &name);
    bool openEditorOn(const QString &name);
    QWidget *editorField(const QString &name) const;
    bool typeNewItem(const QString &title);
    QStringList shownTitles() const;

    // Null between closeProgram() and the next startProgram().
    std::unique_ptr<MainWindow> window;
    // Receives the PDF and the HTML file; the folder and its contents are deleted together with
    // the test object.
    QTemporaryDir outgoing;
    // Counts the pictures, not the test slots; screenshot() raises it before use, so the first
    // picture is number 1.
    int step = 0;
    // Noted at the first start and compared after the restart, to show that both runs used the
    // same file.
    QString databasePath;
    // The moments the pinned clock shows.
    QDateTime morning;
};

namespace {

// These titles are typed in and then serve as search keys in the models and tables, where the
// first match is taken, so they must stay distinct. The word "shed" may occur in kShed alone,
// because search() expects exactly one row for it.
const QString kProject = QStringLiteral("Garden");
const QString kContext = QStringLiteral("Phone");
const QString kSeeds = QStringLiteral("Order seeds");
const QString kSeedsNote = QStringLiteral("Heirloom ones, ask at the market first");
const QString kSeedsPlace = QStringLiteral("Garden centre");
const QString kNursery = QStringLiteral("Call the nursery");
const QString kShed = QStringLiteral("Sweep the shed");
const QString kTomatoes = QStringLiteral("Pick tomato varieties");

// Keys go where the system sends them: to an open pop-up, else to the
// widget with the keyboard focus.
QWidget *keyTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::focusWidget();
}

bool typeText(const QString &text)
{
    // With no pop-up and no focused widget nothing is typed and the result is false, so a caller
    // that checks it fails at the lost focus and not at some later comparison.
    QWidget *target = keyTarget();
    if (!target)
        return false;
    QTest::keyClicks(target, text);
    return true;
}

bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = keyTarget();
    if (!target)
        return false;
    QTest::keyClick(target, key, modifiers);
    return true;
}

QString itemField(const QString &name, const QString &field)
{
    // A column name cannot be bound to a placeholder, so it is pasted into the statement and must
    // be a plain column name; the title is bound. For example, itemField(kShed, "uid") runs
    // "select uid from tlitems where name=?" with "Sweep the shed".
    const QStringList values = TestDatabase::column(
        QStringLiteral("select %1 from tlitems where name=?").arg(field), { name });
    // No matching row gives an empty string, so an empty result alone does not prove that the item
    // exists.
    return values.value(0);
}

QString uidOfItem(const QString &name)
{
    return itemField(name, QStringLiteral("uid"));
}

// Answers the next file dialog (a modal one over another window-modal
// dialog too) with a path typed into its name field.
std::shared_ptr<bool> answerFileDialog(const QString &path, std::shared_ptr<QString> caption)
{
    // The handlers run after this function has returned, when the dialog appears. That is why path
    // is captured by value and caption is a shared pointer; the caller may read the caption once
    // the returned flag is true.
    return DialogDriver::answerNextModalWhere(
        [](QWidget *w) { return qobject_cast<QFileDialog *>(w) != nullptr; },
        [path, caption](QWidget *w) {
            auto *dialog = static_cast<QFileDialog *>(w);
            *caption = dialog->windowTitle();
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            else
                dialog->selectFile(path);
            // accept() is protected in QFileDialog but public in QDialog. The call through the
            // base class compiles and, being virtual, still runs the file dialog's own version.
            static_cast<QDialog *>(dialog)->accept();
        },
        10000);
}

} // namespace

void tst_DaysWork::initTestCase()
{
    // The pictures are read back from an X server's screen. A mismatch here fails initTestCase(),
    // and Qt Test then skips all the steps.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(outgoing.isValid());
    PickerTestSupport::useBuiltQmlFolder();
    // Tuesday morning in Berlin.
    morning = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
    // Pinned before the window is built; completeAnItem() later expects the stored completion time
    // to equal this moment exactly.
    Clock::pin(morning);
    // A later run of the program: no first-run hints, the default database.
    QSettings settings;
    // Values left by an earlier run, a window position among them, must not shape the first start.
    // The sync() below writes the new state out before startProgram() opens the connection from
    // the settings.
    settings.clear();
    settings.setValue(QStringLiteral("firstRunDialogDisabled"), 1);
    settings.sync();
    // Pictures of an earlier run would mix with this run's steps.
    const QDir artifacts(QFileInfo(TestEnvironment::artifactPath(QStringLiteral("dayswork"))).absolutePath());
    for (const QString &old : artifacts.entryList({ QStringLiteral("dayswork-*.png") }, QDir::Files))
        QFile::remove(artifacts.filePath(old));
    startProgram();
    // The false looks the connection up without opening it.
    databasePath = QSqlDatabase::database(QStringLiteral("MASTER"), false).databaseName();
    QCOMPARE(databasePath, DBHandler::defaultDatabasePath(false));
    QVERIFY(QFile::exists(databasePath));
    screenshot(QStringLiteral("start"));
}

void tst_DaysWork::cleanupTestCase()
{
    // The window goes before the clock is released, so it never sees the time jump. After a
    // restart that stopped half-way the pointer may already be null, which reset() accepts.
    window.reset();
    Clock::unpin();
}

// As main() does: the connection from the settings, then the window.
void tst_DaysWork::startProgram()
{
    {
        // The handler lives only for this block. The connection outlasts it, because Qt keeps it
        // registered under the name "MASTER".
        DBHandler handler;
        QVERIFY(handler.openConnection());
    }
    window = std::make_unique<MainWindow>(nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Qt reports no focus widget while none of the program's windows is active, and keyTarget()
    // would then find nothing to type into. Hence the wait for activation on top of the wait for
    // exposure.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

// The File menu's exit command, then the connection goes with the program.
void tst_DaysWork::closeProgram()
{
    QAction *exit = window->command(QStringLiteral("&Exit Tessaly"));
    QVERIFY(exit);
    exit->trigger();
    // The exit command has to hide the window by itself; only then is the object deleted.
    QTRY_VERIFY(!window->isVisible());
    window.reset();
    // Objects handed to deleteLater() are destroyed now, while the connection still exists, so
    // that none of them holds on to it when it is removed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The handle is a temporary that is gone at the end of this statement. A named copy still
    // alive at removeDatabase() would make Qt warn that the connection is in use.
    QSqlDatabase::database(QStringLiteral("MASTER"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("MASTER"));
}

void tst_DaysWork::screenshot(const QString &what)
{
    // The paints asked for so far reach the X server before the screen is
    // read back (it takes requests in order); the picture is for a person.
    QCoreApplication::processEvents();
    // The number is padded to two digits so that the files sort in the order of the steps: the
    // first call, with "start", gives "dayswork-01-start.png".
    const QString name = QStringLiteral("dayswork-%1-%2.png").arg(++step, 2, 10, QLatin1Char('0')).arg(what);
    // The whole screen: pickers, menus and dialogs are windows of their own.
    QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    // Cut to the program's windows on the screen.
    QRect shown;
    // Uniting with a null rectangle yields the other one, so the first visible window sets the
    // area and the rest widen it. Frame geometry takes in the title bars.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown |= w->frameGeometry();
    // Parts of windows that hang over the screen's edge are cut off, as there is nothing to grab
    // there.
    shown &= screen->geometry();
    const QImage picture = screen->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height()).toImage();
    QVERIFY2(!picture.isNull(), qPrintable(name));
    QVERIFY(TestEnvironment::saveArtifact(picture, name));
}

// Goes from the command to its action and then through the pages and groups of the ribbon to the
// first button made for that action. False means an unknown key, a command without a button, or a
// button that stayed hidden. True only says that the click was sent; waiting for its effect is up
// to the caller.
bool tst_DaysWork::clickCommand(const QString &key)
{
    QAction *action = window->command(key);
    if (!action)
        return false;
    Ribbon::RibbonBar *bar = window->ribbonBar();
    const QList<Ribbon::RibbonPage *> pages = bar->pages();
    for (int p = 0; p < pages.size(); ++p) {
        for (Ribbon::RibbonGroup *group : pages.at(p)->groups()) {
            QToolButton *button = group->button(action);
            if (!button)
                continue;
            // A button on a page that is not in front cannot be clicked, so the page's tab is
            // clicked first. If the page is already current the tab is left alone.
            if (bar->currentPageIndex() != p)
                QTest::mouseClick(bar->tabBar(), Qt::LeftButton, Qt::NoModifier, bar->tabBar()->tabRect(p).center());
            if (!QTest::qWaitFor([button] { return button->isVisible(); }, 2000))
                return false;
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

QModelIndex tst_DaysWork::projectRow(const QString &name) const
{
    QAbstractItemModel *model = projectTree()->model();
    // Looks for one exact title from the first top-level row downwards, children included. With no
    // hit value(0) returns an invalid index, which callers test for.
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1,
                                               Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

// The name editor of a project tree row has the keyboard focus.
bool tst_DaysWork::projectEditorOpen() const
{
    QWidget *focus = QApplication::focusWidget();
    // An item view places its editors on the viewport, so the parent tells a name editor from any
    // other line edit that has the focus, such as the search field.
    return qobject_cast<QLineEdit *>(focus) && focus->parentWidget() == projectTree()->viewport();
}

bool tst_DaysWork::clickProjectRow(const QString &name)
{
    const QModelIndex row = projectRow(name);
    if (!row.isValid())
        return false;
    // visualRect() is relative to the viewport, so for a row scrolled out of view the click would
    // miss. The result does not say that the list has changed; callers wait for that on the action
    // panel.
    projectTree()->scrollTo(row);
    QTest::mouseClick(projectTree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      projectTree()->visualRect(row).center());
    return true;
}

// Finds subtasks as well as top-level items. A plain model index is good only until the model
// changes, so the row is looked up anew for each use.
QModelIndex tst_DaysWork::itemRow(const QString &name) const
{
    QAbstractItemModel *model = itemTree()->model();
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1,
                                               Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

// A click on the row's title, away from its check box and marks.
bool tst_DaysWork::clickItemTitle(const QString &name)
{
    const QModelIndex row = itemRow(name);
    if (!row.isValid())
        return false;
    const QRect rect = itemTree()->visualRect(row);
    // A fixed offset from the row's top left corner: a row at (20, 40) is clicked at (100, 52).
    QTest::mouseClick(itemTree()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 80, rect.top() + 12));
    // The click may make another column current, so both indexes are brought to column 0 before
    // they are compared. False means that some other row, or none, is current.
    return itemTree()->currentIndex().siblingAtColumn(0) == row.siblingAtColumn(0);
}

// Selects the row and opens its editor with the Return key.
bool tst_DaysWork::openEditorOn(const QString &name)
{
    if (!clickItemTitle(name))
        return false;
    // The key goes straight to the tree and not through keyTarget(), so the tree is given the
    // focus explicitly first.
    itemTree()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(itemTree(), Qt::Key_Return);
    return QTest::qWaitFor([this] { return editorField(QStringLiteral("titleLineEdit")) != nullptr; }, 2000);
}

// Finds a field of the open row editor by its object name. A hidden editor frame counts as no
// editor, so null for "titleLineEdit" is how the other methods recognise that the editor has
// closed.
QWidget *tst_DaysWork::editorField(const QString &name) const
{
    QWidget *frame = itemTree()->viewport()->findChild<QWidget *>(QStringLiteral("editorframe"));
    if (!frame || !frame->isVisible())
        return nullptr;
    return frame->findChild<QWidget *>(name);
}

// "Add Task" in the action bar, the title typed over "untitled", Return.
bool tst_DaysWork::typeNewItem(const QString &title)
{
    QWidget *add = window->actionPanel()->findChild<QWidget *>(QStringLiteral("addTaskButton"));
    if (!add)
        return false;
    QTest::mouseClick(add, Qt::LeftButton, Qt::NoModifier, add->rect().center());
    // The field must exist and also have the focus, because the keys that follow go to the focused
    // widget. Typed too early, the title would end up elsewhere.
    if (!QTest::qWaitFor([this] { return editorField(QStringLiteral("titleLineEdit")) != nullptr
                                         && editorField(QStringLiteral("titleLineEdit"))->hasFocus(); },
                         3000))
        return false;
    pressKey(Qt::Key_A, Qt::ControlModifier);
    typeText(title);
    pressKey(Qt::Key_Return);
    // Success is the closing of the editor; whether the title arrived is checked by the caller
    // against the list.
    return QTest::qWaitFor([this] { return editorField(QStringLiteral("titleLineEdit")) == nullptr; }, 3000);
}

QStringList tst_DaysWork::shownTitles() const
{
    QStringList titles;
    QAbstractItemModel *model = itemTree()->model();
    // A std::function, because the lambda has to call itself by name. It reads the model and not
    // the view, so a subtask under a collapsed row is listed too.
    std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int depth) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex row = model->index(r, 0, parent);
            // Two blanks for each level: a child of "Order seeds" appears as "  Pick tomato
            // varieties" right after it, so comparing the lists checks order and nesting at once.
            titles << QString(depth * 2, QLatin1Char(' ')) + row.data().toString();
            walk(row, depth + 1);
        }
    };
    walk(QModelIndex(), 0);
    return titles;
}

// --- the day ---

void tst_DaysWork::createProjectAndContext()
{
    QVERIFY(clickCommand(QStringLiteral("Add &Project")));
    QTRY_VERIFY(projectEditorOpen());
    QVERIFY(pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(typeText(kProject));
    screenshot(QStringLiteral("naming-project"));
    QVERIFY(pressKey(Qt::Key_Return));
    // Without this wait the check for the context's editor further down could be met by the
    // project's editor still being open.
    QTRY_VERIFY(!projectEditorOpen());

    QVERIFY(clickCommand(QStringLiteral("Add &Context")));
    QTRY_VERIFY(projectEditorOpen());
    QVERIFY(pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(typeText(kContext));
    QVERIFY(pressKey(Qt::Key_Return));
    QTRY_VERIFY(!projectEditorOpen());

    QVERIFY(projectRow(kProject).isValid());
    QVERIFY(projectRow(kContext).isValid());
    // A project has its title in the column "name", a context in "subject". The count of exactly 1
    // also rules out a second row under the same title.
    QCOMPARE(TestDatabase::count(QStringLiteral("tlprojects"), QStringLiteral("name=?"), { kProject }), 1);
    QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts"), QStringLiteral("subject=?"), { kContext }), 1);
    screenshot(QStringLiteral("project-and-context"));
}

void tst_DaysWork::addItemsWithSubtaskAndContext()
{
    QVERIFY(clickProjectRow(kProject));
    // New items are meant for the list on display, so the panel must have switched to the project
    // before the first one is added.
    QTRY_COMPARE(window->actionPanel()->currentListUID(),
                 TestDatabase::column(QStringLiteral("select uid from tlprojects where name=?"), { kProject }).value(0));

    for (const QString &title : { kSeeds, kNursery, kShed, kTomatoes })
        QVERIFY2(typeNewItem(title), qPrintable(title));
    QCOMPARE(shownTitles(), QStringList({ kSeeds, kNursery, kShed, kTomatoes }));
    screenshot(QStringLiteral("three-items-and-one-more"));

    // The fourth item is dragged onto the first and becomes its subtask, as
    // the window system delivers a drag of the row.
    const QModelIndex dragged = itemRow(kTomatoes);
    const QModelIndex target = itemRow(kSeeds);
    QVERIFY(dragged.isValid() && target.isValid());
    // The events below keep only a pointer to this object, so it has to live until the drop has
    // been handled.
    QMimeData data;
    data.setText(kTomatoes);
    data.setData(UidDragPayload::ItemsFormat, UidDragPayload::encode(uidOfItem(kTomatoes)));
    data.setData(UidDragPayload::ItemSourceFormat, UidDragPayload::encode(window->actionPanel()->currentListUID()));
    const QRect onto = itemTree()->visualRect(target);
    // The vertical middle of the row aims at the row itself and not at the gap above or below it,
    // since the item should become a child and not a neighbour.
    const QPoint at(onto.left() + 60, onto.center().y());
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(itemTree()->viewport(), &enter);
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(itemTree()->viewport(), &move);
    // In a real drag the drop is delivered only where the last move was accepted, so a refusal
    // here must fail the test before the drop is sent.
    QVERIFY(move.isAccepted());
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(itemTree()->viewport(), &drop);
    QTRY_COMPARE(itemField(kTomatoes, QStringLiteral("super_uid")), uidOfItem(kSeeds));
    QTRY_COMPARE(shownTitles(), QStringList({ kSeeds, QStringLiteral("  ") + kTomatoes, kNursery, kShed }));

    // The context is typed into the row editor and picked from the completion.
    QVERIFY(openEditorOn(kNursery));
    auto *contexts = qobject_cast<BWTokenizedLineEdit *>(editorField(QStringLiteral("contextLineEdit")));
    QVERIFY(contexts);
    QTest::mouseClick(contexts, Qt::LeftButton, Qt::NoModifier, QPoint(10, contexts->height() / 2));
    QTRY_VERIFY(contexts->hasFocus());
    // "Pho" is enough to bring up the completion and leaves the rest of "Phone" to be filled in by
    // the pick.
    QVERIFY(typeText(kContext.left(3)));
    screenshot(QStringLiteral("context-completion"));
    // The pop-up must be open before Return is pressed: keyTarget() then sends the key to the
    // completion, and otherwise to the text field.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QVERIFY(pressKey(Qt::Key_Return));
    QTRY_COMPARE(contexts->tokenList().size(), 1);
    QCOMPARE(contexts->tokenList().first().value(2), kContext);
    // The first Return picked the completion; this one is for the editor and closes it.
    QVERIFY(pressKey(Qt::Key_Return));
    QTRY_VERIFY(!editorField(QStringLiteral("titleLineEdit")));
    const QString contextUid =
        TestDatabase::column(QStringLiteral("select uid from tlcontexts where subject=?"), { kContext }).value(0);
    // The link is a row of its own in tlitemcontext, and exactly one is expected for this item.
    QCOMPARE(TestDatabase::column(QStringLiteral("select contextuid from tlitemcontext where itemuid=?"),
                                  { uidOfItem(kNursery) }),
             QStringList({ contextUid }));
    screenshot(QStringLiteral("subtask-and-context"));
}

void tst_DaysWork::setReviewDateWithTheCalendar()
{
    QVERIFY(openEditorOn(kSeeds));
    QWidget *button = editorField(QStringLiteral("dateLineCalendarButton"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    // The calendar is a window that belongs to the row delegate, so it is not found among the
    // editor's fields.
    TLCalendarInspector *picker = itemTree()->rowDelegate()->calendarPicker();
    QTRY_VERIFY(picker->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QuickViewTestSupport::layOut(picker);
    // The calendar opens on the month of the system's clock: the arrows
    // lead to March 2026, then the Friday of the pinned week is picked.
    QQuickItem *calendar = PickerTestSupport::rootItem(picker);
    QVERIFY(calendar);
    // Months are counted through from year 0 with January as 0, so March 2026 is 2026 * 12 + 2 =
    // 24314. The calendar's month starts at 1, hence the - 1 below. If it shows May 2026, that is
    // 24316, and two clicks on "previousMonth" reach the goal.
    const int wanted = 2026 * 12 + 2;
    // The limit of 600 months, or 50 years, ends the loop if the arrows have no effect; the check
    // of the title after it then fails.
    for (int turns = 0; turns < 600; ++turns) {
        const int shown = calendar->property("shownYear").toInt() * 12 + calendar->property("shownMonth").toInt() - 1;
        if (shown == wanted)
            break;
        QVERIFY(PickerTestSupport::clickItem(picker, shown > wanted ? QStringLiteral("previousMonth")
                                                                    : QStringLiteral("nextMonth")));
    }
    QTRY_COMPARE(PickerTestSupport::findItem(picker, QStringLiteral("monthTitle"))->property("text").toString(),
                 QStringLiteral("March 2026"));
    // The cell of a day is named by its date, and it may appear only after the month has changed,
    // so it is awaited before the click.
    QTRY_VERIFY(PickerTestSupport::findItem(picker, QStringLiteral("date20260313")));
    QVERIFY(PickerTestSupport::clickItem(picker, QStringLiteral("date20260313")));
    auto *review = qobject_cast<QLineEdit *>(editorField(QStringLiteral("dateLineEdit")));
    QVERIFY(review);
    QTRY_VERIFY(!review->text().isEmpty());
    screenshot(QStringLiteral("calendar-picker"));

    // A note and a place in the same editor, typed after the date.
    auto *comment = qobject_cast<QTextEdit *>(editorField(QStringLiteral("commentTextEdit")));
    QVERIFY(comment);
    // A text edit takes its mouse events on the viewport, while the focus is reported by the edit
    // itself.
    QTest::mouseClick(comment->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    QTRY_VERIFY(comment->hasFocus());
    QVERIFY(typeText(kSeedsNote));
    QWidget *location = editorField(QStringLiteral("locationLineEdit"));
    QVERIFY(location);
    QTest::mouseClick(location, Qt::LeftButton, Qt::NoModifier, QPoint(10, location->height() / 2));
    QTRY_VERIFY(location->hasFocus());
    QVERIFY(typeText(kSeedsPlace));

    // Return in the title saves the row, every field of it.
    QWidget *title = editorField(QStringLiteral("titleLineEdit"));
    // Return would only start a new line in the note, so the title gets the focus back first. The
    // click near the right edge avoids whatever is at the start of the field.
    QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, QPoint(title->width() - 5, title->height() / 2));
    QTRY_VERIFY(title->hasFocus());
    QVERIFY(pressKey(Qt::Key_Return));
    QTRY_VERIFY(!editorField(QStringLiteral("titleLineEdit")));
    QVERIFY(!picker->isVisible());
    const QDateTime stored = BWHelper::dateTimeFromStoredString(itemField(kSeeds, QStringLiteral("review_dt")));
    QVERIFY2(stored.isValid(), qPrintable(itemField(kSeeds, QStringLiteral("review_dt"))));
    // Compared as a local date, because the day can differ in UTC: midnight on 13 March in Berlin
    // is 23:00 on the 12th there.
    QCOMPARE(stored.toLocalTime().date(), QDate(2026, 3, 13));
    QCOMPARE(itemField(kSeeds, QStringLiteral("comment")), kSeedsNote);
    QCOMPARE(itemField(kSeeds, QStringLiteral("location")), kSeedsPlace);
    screenshot(QStringLiteral("review-date"));
}

void tst_DaysWork::completeAnItem()
{
    const QModelIndex row = itemRow(kNursery);
    QVERIFY(row.isValid());
    const QRect box = ItemRowGeometry::checkBoxRect(itemTree()->visualRect(row));
    QTest::mouseClick(itemTree()->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QTRY_VERIFY(!itemField(kNursery, QStringLiteral("completed_dt")).isEmpty());
    // Both sides are turned into UTC so that the same moment is compared: 9:00 in Berlin on that
    // day is 8:00 UTC. Only the pinned clock makes an exact match possible.
    QCOMPARE(BWHelper::dateTimeFromStoredString(itemField(kNursery, QStringLiteral("completed_dt"))).toUTC(),
             morning.toUTC());
    // The click must complete the one item and leave its neighbour open.
    QVERIFY(itemField(kSeeds, QStringLiteral("completed_dt")).isEmpty());
    screenshot(QStringLiteral("completed"));
}

void tst_DaysWork::search()
{
    auto *field = window->actionPanel()->findChild<BWSearchField *>(QStringLiteral("searchField"));
    QVERIFY(field);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() / 2, field->height() / 2));
    QTRY_VERIFY(field->hasFocus());
    QVERIFY(typeText(QStringLiteral("shed")));
    QTRY_COMPARE(shownTitles(), QStringList({ kShed }));
    screenshot(QStringLiteral("search"));
    // The search is cleared again.
    QVERIFY(pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(pressKey(Qt::Key_Backspace));
    QTRY_VERIFY(shownTitles().contains(kSeeds));
}

void tst_DaysWork::trashAnItemAndEmptyTheTrash()
{
    // The delete button is given no item of its own; the click on the title makes this row the
    // current one first.
    QVERIFY(clickItemTitle(kShed));
    QWidget *remove = window->actionPanel()->findChild<QWidget *>(QStringLiteral("deleteButton"));
    QVERIFY(remove);
    QTest::mouseClick(remove, Qt::LeftButton, Qt::NoModifier, remove->rect().center());
    // Moving to the trash only sets a flag. The row stays in tlitems until the trash is emptied,
    // which the count of 0 further down checks.
    QTRY_COMPARE(itemField(kShed, QStringLiteral("deleted_flag")), QStringLiteral("1"));
    QTRY_VERIFY(!shownTitles().contains(kShed));

    QVERIFY(clickProjectRow(QStringLiteral("TRASH")));
    QTRY_COMPARE(window->actionPanel()->currentListUID(), QStringLiteral("GLOBAL DELETED"));
    QTRY_COMPARE(shownTitles(), QStringList({ kShed }));
    screenshot(QStringLiteral("trash"));

    // Set up before the click that raises the question, with one answer ready for one box. The
    // picture is taken from the callback, while the box is still on the screen.
    MessageBoxWatch watch({ MessageBoxWatch::Accept });
    watch.setOnShown([this](BWMessageBox *) { screenshot(QStringLiteral("empty-trash-question")); });
    auto *segments = window->actionPanel()->findChild<BWSegmentControl *>(QStringLiteral("trashSegments"));
    QVERIFY(segments && segments->isVisible());
    // Three quarters of the width is the middle of the right half: x = 150 in a control 200 wide.
    QTest::mouseClick(segments, Qt::LeftButton, Qt::NoModifier,
                      QPoint(segments->width() * 3 / 4, segments->height() / 2));
    QVERIFY(watch.waitForBoxes(1));
    QCOMPARE(watch.seen().first().text, QStringLiteral("Empty Trash"));
    QVERIFY2(watch.seen().first().informativeText.contains(QLatin1String("permanently delete all items from the Trash")),
             qPrintable(watch.seen().first().informativeText));
    // Written in the window's queue: the list follows once it is in.
    QTRY_COMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("name=?"), { kShed }), 0);
    QTRY_VERIFY(!WindowWriteQueue::isBusy());
    QTRY_VERIFY(shownTitles().isEmpty());
    screenshot(QStringLiteral("trash-emptied"));
}

void tst_DaysWork::printToPdf()
{
    QVERIFY(clickProjectRow(kProject));
    QTRY_VERIFY(shownTitles().contains(kSeeds));
    // In place before the command runs, so that the address of the finished file is caught and can
    // be compared with the path.
    UrlCatcher urls({ QStringLiteral("file") });
    QVERIFY(clickCommand(QStringLiteral("&Print...")));
    const auto printManager = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QLatin1String("Tessaly Print Manager"))
                return w;
        // The cast gives both return statements the type QWidget *, which a lambda without a
        // declared return type requires.
        return static_cast<QWidget *>(nullptr);
    };
    QTRY_VERIFY(printManager());
    QWidget *manager = printManager();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
    screenshot(QStringLiteral("print-manager"));
    QPushButton *pdf = nullptr;
    for (QPushButton *b : manager->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Save as PDF..."))
            pdf = b;
    QVERIFY(pdf);
    const QString path = outgoing.filePath(QStringLiteral("garden.pdf"));
    auto caption = std::make_shared<QString>();
    // The answer has to be waiting before the click, since the dialog is modal. The caption is
    // filled in by the same handler and is read only after *answered is true.
    auto answered = answerFileDialog(path, caption);
    QTest::mouseClick(pdf, Qt::LeftButton);
    QTRY_VERIFY(*answered);
    QCOMPARE(*caption, QStringLiteral("Save as PDF"));
    QTRY_VERIFY(!manager->isVisible());
    QCOMPARE(urls.urls(), QList<QUrl>({ QUrl::fromLocalFile(path) }));
    // The list as it stands: the open item and its subtask.
    PrintTestSupport::PrintedPdf printed;
    QVERIFY2(printed.load(path), qPrintable(printed.error()));
    QCOMPARE(printed.pageCount(), 1);
    // The PDF's text layer breaks lines and words apart: compare without blanks.
    const auto bare = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
    // "Order seeds" is looked for as "Orderseeds"; the blanks are removed from the title and from
    // the page text alike.
    const QString text = bare(printed.text(0));
    QVERIFY2(text.contains(bare(kSeeds)) && text.contains(bare(kTomatoes)), qPrintable(text));
    // One of these items was deleted with the trash and the other is completed, so neither belongs
    // on the page.
    QVERIFY2(!text.contains(bare(kShed)) && !text.contains(bare(kNursery)), qPrintable(text));
    printed.renderPages(QStringLiteral("dayswork-printed-pdf"));
    screenshot(QStringLiteral("printed"));
}

void tst_DaysWork::exportAsHtml()
{
    UrlCatcher urls({ QStringLiteral("file") });
    const QString path = outgoing.filePath(QStringLiteral("garden.html"));
    auto caption = std::make_shared<QString>();
    auto answered = answerFileDialog(path, caption);
    // Exports the project's list, which is still selected from the printing step.
    QVERIFY(clickCommand(QStringLiteral("Export Task List...")));
    QTRY_VERIFY(*answered);
    QCOMPARE(*caption, QStringLiteral("Export Task List to File"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // The titles contain no characters that HTML would escape, so they can be searched for as they
    // are.
    QVERIFY(html.contains(kSeeds));
    QVERIFY(html.contains(kTomatoes));
    QVERIFY(!html.contains(kShed));
    QCOMPARE(urls.urls(), QList<QUrl>({ QUrl::fromLocalFile(path) }));
    screenshot(QStringLiteral("exported"));
}

void tst_DaysWork::restartFindsEverythingAsLeft()
{
    // Read before closing, as the window object no longer exists afterwards. The second window
    // must come up in the same place.
    const QRect placed = window->geometry();
    closeProgram();
    startProgram();
    QCOMPARE(window->geometry(), placed);
    QCOMPARE(QSqlDatabase::database(QStringLiteral("MASTER"), false).databaseName(), databasePath);
    screenshot(QStringLiteral("started-again"));

    QVERIFY(projectRow(kProject).isValid());
    QVERIFY(projectRow(kContext).isValid());
    QVERIFY(clickProjectRow(kProject));
    QTRY_VERIFY(shownTitles().contains(kSeeds));
    // Completed items are hidden in the list.
    QCOMPARE(shownTitles(), QStringList({ kSeeds, QStringLiteral("  ") + kTomatoes }));
    // Read over the new connection, so these values come from the database file and not from
    // anything the first window held.
    const QDateTime review = BWHelper::dateTimeFromStoredString(itemField(kSeeds, QStringLiteral("review_dt")));
    QCOMPARE(review.toLocalTime().date(), QDate(2026, 3, 13));
    QCOMPARE(itemField(kSeeds, QStringLiteral("comment")), kSeedsNote);
    QCOMPARE(itemField(kSeeds, QStringLiteral("location")), kSeedsPlace);
    screenshot(QStringLiteral("project-again"));

    // The context's list, with completed items shown, holds the linked item.
    QVERIFY(clickProjectRow(kContext));
    QTRY_COMPARE(window->actionPanel()->currentListUID(),
                 TestDatabase::column(QStringLiteral("select uid from tlcontexts where subject=?"), { kContext }).value(0));
    QWidget *showCompleted = window->actionPanel()->findChild<QWidget *>(QStringLiteral("showCompletedButton"));
    QVERIFY(showCompleted);
    QTest::mouseClick(showCompleted, Qt::LeftButton, Qt::NoModifier, showCompleted->rect().center());
    QTRY_COMPARE(shownTitles(), QStringList({ kNursery }));
    screenshot(QStringLiteral("context-again"));
    // The button is a toggle; the second click puts the list back as it was.
    QTest::mouseClick(showCompleted, Qt::LeftButton, Qt::NoModifier, showCompleted->rect().center());

    QVERIFY(clickProjectRow(QStringLiteral("COMPLETED")));
    QTRY_COMPARE(shownTitles(), QStringList({ kNursery }));
    screenshot(QStringLiteral("completed-again"));

    QVERIFY(clickProjectRow(QStringLiteral("TRASH")));
    QTRY_COMPARE(window->actionPanel()->currentListUID(), QStringLiteral("GLOBAL DELETED"));
    // Checked once the panel has switched to the trash, so the rows of the list shown before are
    // not mistaken for its contents.
    QVERIFY(shownTitles().isEmpty());
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("name=?"), { kShed }), 0);
    screenshot(QStringLiteral("trash-again"));
}

TESSALY_TEST_MAIN(tst_DaysWork)
#include "tst_dayswork.moc"
