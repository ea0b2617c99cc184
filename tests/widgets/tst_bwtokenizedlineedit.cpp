/*
 * Drives a BWTokenizedLineEdit in a shown window with key, mouse, focus and drag events, then
 * checks its tokens, text, popup and picker together with what reached the database. Before each
 * test init opens a new database and stores four contexts, so the row counts of 4 and 5 below are
 * measured from there. A test then builds an EditorWindow and, where typing or leaving matters,
 * waits for the focus before it sends events. Text can become a token through the completer, a
 * finishing key, loss of focus or a drop, and the newTokenCreated spy tells new contexts from
 * stored ones.
 */
#include "ActionModel.h"
#include "BWActionBarButton.h"
#include "BWDBHelper.h"
#include "BWTokenizedLineEdit.h"
#include "ContextModel.h"
#include "ItemFixture.h"
#include "ModelWriteChecks.h"
#include "PickerTestSupport.h"
#include "ProjectFixture.h"
#include "TLContextInspector.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QCompleter>
#include <QLayout>
#include <QMimeData>
#include <QQuickItem>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>

using WidgetTestSupport::sendMouse;

namespace {

// The one drag format the field is expected to take. Its payload is the uid of a context.
const QString contextFormat = QStringLiteral("fernlight/tlcontexts_uid");

// Bob, bobby and Carol at the top, bolt below Carol; the item i1 of project
// P has no contexts yet.
bool buildFixture()
{
    // The chain stops at the first insert that fails. Carol is stored before bolt, which names her
    // as its parent, and the project before the item that belongs to it.
    return ProjectFixture::context(QStringLiteral("b1"), QStringLiteral("Bob"))
        && ProjectFixture::context(QStringLiteral("b2"), QStringLiteral("bobby"))
        && ProjectFixture::context(QStringLiteral("c1"), QStringLiteral("Carol"))
        && ProjectFixture::context(QStringLiteral("c2"), QStringLiteral("bolt"), QStringLiteral("c1"))
        && ProjectFixture::project(QStringLiteral("P"), QStringLiteral("Errands"))
        && ItemFixture::item(QStringLiteral("i1"), { { "tlprojects_uid", "P" }, { "name", "Fix the fence" } });
}

// Builds a token in the order the field uses: uid, role, subject. An empty role stands for a
// context without a role letter.
QStringList token(const QString &uid, const QString &role, const QString &subject)
{
    return { uid, role, subject };
}

// Matches the whole subject, so looking for "bo" does not count Bob or bobby.
int contextsNamed(const QString &subject)
{
    return TestDatabase::count(QStringLiteral("tlcontexts"), QStringLiteral("subject=?"), { subject });
}

// The field in a window of its own, with a second field to move the focus to.
struct EditorWindow
{
    // The window is the parent of both fields and deletes them, so the two pointers are valid just
    // as long as the EditorWindow. It is shown and activated here because a widget gets the
    // keyboard focus only in an active window.
    EditorWindow()
    {
        window.resize(460, 60);
        edit = new BWTokenizedLineEdit(&window);
        edit->setFrame(false);
        edit->setFont(QFont(QStringLiteral("Arial"), 9));
        edit->setPlaceholderText(QStringLiteral("Contexts"));
        edit->setGeometry(10, 10, 440, 20);
        other = new QLineEdit(&window);
        other->setGeometry(10, 34, 100, 20);
        window.show();
        window.activateWindow();
    }
    // Window activation and focus arrive through the event loop, so this waits for them and
    // returns false on a timeout. Callers check the result, since keys sent too early would test a
    // field without focus.
    bool focus()
    {
        edit->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([this] { return edit->hasFocus(); });
    }
    // The completions are a view of their own, not part of the field. Keys meant for the list are
    // sent to this view, keys meant for the text to the field.
    QAbstractItemView *popup() const { return edit->contextCompleter()->popup(); }

    QWidget window;
    BWTokenizedLineEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

// What the field did with one forged drag: whether it took the drag in,
// with which action, and whether it took the drop.
struct DropResult
{
    bool entered;
    Qt::DropAction enterAction;
    bool moved;
    bool dropped;
};

// Sends enter, move and drop in the order of a real drag, without starting one. sendEvent returns
// after delivery, so the accepted flags can be read at once. The caller keeps ownership of the
// data, which must outlive the call.
DropResult dragAndDrop(QWidget *target, QMimeData *data)
{
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const QPoint at(20, 10);
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return { enter.isAccepted(), enter.dropAction(), move.isAccepted(), drop.isAccepted() };
}

} // namespace

class TestBWTokenizedLineEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // These are global rows: every test, and every data row of a test, runs once for each backend
    // listed here.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        // Runs before each test row. The database must be open before the fixture writes to it,
        // and starting afresh keeps contexts made by one test out of the counts of the next.
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(buildFixture());
        PickerTestSupport::useBuiltQmlFolder();
    }

    void typingAPrefixOffersTheMatchingContextsAndReturnTakesOne()
    {
        EditorWindow editor;
        // Watches the model for as long as the test runs and reports inconsistent signals or
        // indexes as test failures.
        QAbstractItemModelTester tester(editor.edit->contextModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(editor.focus());
        QSignalSpy created(editor.edit, &BWTokenizedLineEdit::newTokenCreated);
        QTest::keyClicks(editor.edit, QStringLiteral("bo"));
        QVERIFY(editor.popup()->isVisible());
        // Case-insensitive, on subjects, the nested one included.
        QCOMPARE(editor.edit->contextCompleter()->completionCount(), 3);
        QCOMPARE(editor.popup()->currentIndex().data().toString(), QStringLiteral("Bob"));
        // Opening the popup took nothing from the field.
        QCOMPARE(editor.edit->text(), QStringLiteral("bo"));
        QCOMPARE(contextsNamed(QStringLiteral("bo")), 0);

        // The entry the user moved to is the one taken.
        QTest::keyClick(editor.popup(), Qt::Key_Down);
        const QString chosen = editor.popup()->currentIndex().data().toString();
        // The test leaves the order of the matches after Bob open. Either remaining match is
        // accepted, and the expected uid is worked out from the one that was chosen.
        QVERIFY(chosen == QStringLiteral("bobby") || chosen == QStringLiteral("bolt"));
        QTest::keyClick(editor.popup(), Qt::Key_Return);
        QVERIFY(!editor.popup()->isVisible());
        const QString chosenUid = chosen == QStringLiteral("bobby") ? QStringLiteral("b2") : QStringLiteral("c2");
        QCOMPARE(editor.edit->tokenList(), QList<QStringList>({ token(chosenUid, QString(), chosen) }));
        QCOMPARE(editor.edit->text(), QString());
        QCOMPARE(created.count(), 0);
        QVERIFY(!editor.edit->hasCreatedContext());
        // Taking a stored context only adds a token. The table keeps its four rows and nothing is
        // logged for syncing.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts")), 4);
        QVERIFY(ModelWriteChecks::syncLog().isEmpty());
    }

    void unmatchedTextBecomesOneNewContext_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("comma") << int(Qt::Key_Comma);
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
    }
    void unmatchedTextBecomesOneNewContext()
    {
        QFETCH(int, key);
        EditorWindow editor;
        // A token with a role is already there, which shows that the new one is appended behind it
        // and that the old one keeps its role.
        editor.edit->setTokenList({ token(QStringLiteral("c1"), QStringLiteral("A"), QStringLiteral("Carol")) });
        QVERIFY(editor.focus());
        QSignalSpy created(editor.edit, &BWTokenizedLineEdit::newTokenCreated);
        QTest::keyClicks(editor.edit, QStringLiteral("Dentist"));
        QVERIFY(!editor.popup()->isVisible());
        QTest::keyClick(editor.edit, Qt::Key(key), Qt::NoModifier);

        QCOMPARE(created.count(), 1);
        QCOMPARE(contextsNamed(QStringLiteral("Dentist")), 1);
        // The uid is made while storing, so it is read back from the table before the log and the
        // token can be compared with it.
        const QString uid = TestDatabase::column(QStringLiteral("select uid from tlcontexts where subject=?"),
                                                 { QStringLiteral("Dentist") }).value(0);
        QCOMPARE(ModelWriteChecks::syncLog(), QStringList({ QStringLiteral("INSERT tlcontexts ") + uid }));
        QCOMPARE(editor.edit->tokenList(), QList<QStringList>({ token(QStringLiteral("c1"), QStringLiteral("A"), QStringLiteral("Carol")),
                                                                token(uid, QString(), QStringLiteral("Dentist")) }));
        // An empty text also shows that the comma ended the entry and was not typed into it.
        QCOMPARE(editor.edit->text(), QString());
        QVERIFY(editor.edit->hasCreatedContext());

        // Leaving the empty field afterwards makes nothing more, and the new
        // context is offered from now on.
        editor.other->setFocus();
        // The focus change is handled by the event loop, so the test waits for it before looking
        // at what leaving the field did.
        QTRY_VERIFY(!editor.edit->hasFocus());
        QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts")), 5);
        QCOMPARE(created.count(), 1);
        editor.edit->contextCompleter()->setCompletionPrefix(QStringLiteral("den"));
        // No stored context starts with "den", so the single match can only be the new Dentist.
        QCOMPARE(editor.edit->contextCompleter()->completionCount(), 1);
    }

    void leavingTheFieldStoresTheTextUnlessAPopupTookTheFocus()
    {
        EditorWindow editor;
        QVERIFY(editor.focus());
        QSignalSpy created(editor.edit, &BWTokenizedLineEdit::newTokenCreated);
        editor.edit->setText(QStringLiteral("Gym"));
        // This event is sent by hand and does not move the real focus. It stands for the moment a
        // popup opens over the field, when a half-typed name must not be stored.
        QFocusEvent toPopup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(editor.edit, &toPopup);
        QCOMPARE(editor.edit->text(), QStringLiteral("Gym"));
        QCOMPARE(created.count(), 0);

        QVERIFY(editor.focus());
        // Now the focus really goes to the other field, and the same text becomes a context and a
        // token.
        editor.other->setFocus();
        QTRY_VERIFY(!editor.edit->hasFocus());
        QCOMPARE(created.count(), 1);
        QCOMPARE(contextsNamed(QStringLiteral("Gym")), 1);
        QCOMPARE(editor.edit->tokenList().size(), 1);
    }

    void blankTextCountsAsEmpty()
    {
        EditorWindow editor;
        QVERIFY(editor.focus());
        QSignalSpy created(editor.edit, &BWTokenizedLineEdit::newTokenCreated);
        QTest::keyClicks(editor.edit, QStringLiteral("   "));
        // Return, the direct call and the loss of focus are three ways to store the text. Each is
        // tried with spaces only, and none may make a context.
        QTest::keyClick(editor.edit, Qt::Key_Return);
        QVERIFY(!editor.edit->createTokenFromCurrentFragment());
        editor.other->setFocus();
        QTRY_VERIFY(!editor.edit->hasFocus());
        QCOMPARE(created.count(), 0);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts")), 4);
        QVERIFY(editor.edit->tokenList().isEmpty());

        // In an empty field a comma is just typed.
        QVERIFY(editor.focus());
        // The spaces are removed first, so that the comma meets a field that is really empty. With
        // text before it, the comma would end the entry.
        editor.edit->clear();
        QTest::keyClick(editor.edit, Qt::Key_Comma, Qt::NoModifier);
        QCOMPARE(editor.edit->text(), QStringLiteral(","));
        QCOMPARE(created.count(), 0);
    }

    void aContextThatCannotBeStoredLeavesTheTextAndAddsNothing()
    {
        EditorWindow editor;
        QVERIFY(editor.focus());
        QSqlQuery q(BWDBHelper::masterDatabase());
        // The table is renamed after the field has been built, so the field starts normally and
        // only the later insert fails. The next init opens a new database, so the name need not be
        // put back.
        QVERIFY(q.exec(QStringLiteral("alter table tlcontexts rename to tlcontexts_away")));
        QSignalSpy created(editor.edit, &BWTokenizedLineEdit::newTokenCreated);
        QTest::keyClicks(editor.edit, QStringLiteral("Dentist"));
        QTest::keyClick(editor.edit, Qt::Key_Return);
        // After a failed insert the typed text stays for another try. No token, signal, flag or
        // log entry may claim a context that was not stored.
        QCOMPARE(editor.edit->text(), QStringLiteral("Dentist"));
        QVERIFY(editor.edit->tokenList().isEmpty());
        QCOMPARE(created.count(), 0);
        QVERIFY(!editor.edit->hasCreatedContext());
        QVERIFY(ModelWriteChecks::syncLog().isEmpty());
    }

    void aSelectedTokenIsRemovedWithBackspace()
    {
        EditorWindow editor;
        QVERIFY(editor.focus());
        // The same context twice is shown twice.
        editor.edit->setTokenList({ token(QStringLiteral("b1"), QString(), QStringLiteral("Bob")),
                                    token(QStringLiteral("c1"), QStringLiteral("R"), QStringLiteral("Carol")),
                                    token(QStringLiteral("b1"), QString(), QStringLiteral("Bob")) });
        // The x gives Backspace something else to delete, so the test can tell removing a token
        // from editing the text.
        QTest::keyClicks(editor.edit, QStringLiteral("x"));
        const QList<QRect> rects = editor.edit->tokenRects();
        QCOMPARE(rects.size(), 3);
        QCOMPARE(rects.at(0).left(), 4);
        // Tokens stand four pixels apart. If the first is 30 wide, the second starts at 4 + 30 + 4
        // = 38.
        QCOMPARE(rects.at(1).left(), rects.at(0).left() + rects.at(0).width() + 4);

        QTest::mouseClick(editor.edit, Qt::LeftButton, Qt::NoModifier, rects.at(1).center());
        QCOMPARE(editor.edit->selectedToken(), 1);
        // A click between two tokens clears the selection.
        QTest::mouseClick(editor.edit, Qt::LeftButton, Qt::NoModifier, QPoint(rects.at(1).right() + 2, 10));
        // The gap covers right() + 1 to right() + 4, so a click at right() + 2 hits neither
        // neighbour. An index of -1 means that no token is selected.
        QCOMPARE(editor.edit->selectedToken(), -1);

        QTest::mouseClick(editor.edit, Qt::LeftButton, Qt::NoModifier, rects.at(1).center());
        QTest::keyClick(editor.edit, Qt::Key_Backspace);
        // The token is removed by its position. Both Bobs stay although they have the same uid,
        // and the x is untouched.
        QCOMPARE(editor.edit->tokenList(), QList<QStringList>({ token(QStringLiteral("b1"), QString(), QStringLiteral("Bob")),
                                                                token(QStringLiteral("b1"), QString(), QStringLiteral("Bob")) }));
        QCOMPARE(editor.edit->text(), QStringLiteral("x"));
        QCOMPARE(editor.edit->selectedToken(), -1);
        QCOMPARE(editor.edit->tokenRects().size(), 2);

        // Without a selection Backspace edits the text.
        editor.edit->end(false);
        // The cursor was moved behind the x without marking it, as the clicks before may have left
        // it elsewhere. Backspace then has a character to delete.
        QTest::keyClick(editor.edit, Qt::Key_Backspace);
        QCOMPARE(editor.edit->text(), QString());
        QCOMPARE(editor.edit->tokenList().size(), 2);
    }

    void whatKeepsTheCompletionsOpen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("text");
        // Each row types a start, sends one key with its modifiers, and gives whether the list is
        // open afterwards and what the text is.
        QTest::newRow("a hyphen ends a word") << QStringLiteral("bo") << int(Qt::Key_Minus) << 0 << false << QStringLiteral("bo-");
        QTest::newRow("a full stop ends a word") << QStringLiteral("bo") << int(Qt::Key_Period) << 0 << false << QStringLiteral("bo.");
        // Matching ignores case, so "bO" still finds Bob, bobby and bolt and the list stays open.
        QTest::newRow("shift and a letter") << QStringLiteral("b") << int(Qt::Key_O) << int(Qt::ShiftModifier) << true << QStringLiteral("bO");
        QTest::newRow("alt and a letter") << QStringLiteral("b") << int(Qt::Key_O) << int(Qt::AltModifier) << false << QStringLiteral("bo");
        QTest::newRow("alt, shift and a letter") << QStringLiteral("b") << int(Qt::Key_O) << int(Qt::AltModifier | Qt::ShiftModifier) << true << QStringLiteral("bO");
        // Control-E opens the list without a prefix, and the field stays empty.
        QTest::newRow("control-E in an empty field") << QString() << int(Qt::Key_E) << int(Qt::ControlModifier) << true << QString();
    }
    void whatKeepsTheCompletionsOpen()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, open);
        QFETCH(QString, text);
        EditorWindow editor;
        QVERIFY(editor.focus());
        QTest::keyClicks(editor.edit, typed);
        const auto mods = Qt::KeyboardModifiers(modifiers);
        // A key event carries its text separately from its key code, and the field inserts the
        // text. It is therefore set by hand here, with the control character 5 for Control-E,
        // which must not end up in the field.
        QString keyText;
        if (key == Qt::Key_Minus)
            keyText = QStringLiteral("-");
        else if (key == Qt::Key_Period)
            keyText = QStringLiteral(".");
        else if (key == Qt::Key_O)
            keyText = mods & Qt::ShiftModifier ? QStringLiteral("O") : QStringLiteral("o");
        else if (key == Qt::Key_E)
            keyText = QString(QChar(5));
        QKeyEvent press(QEvent::KeyPress, key, mods, keyText);
        // The event goes straight to the field, even while the list is open, so it is the field's
        // own key handling that decides about the popup.
        QApplication::sendEvent(editor.edit, &press);
        QCOMPARE(editor.popup()->isVisible(), open);
        // For the rows with Alt only the state of the list is checked, not the text.
        if (key != Qt::Key_O || !(mods & Qt::AltModifier))
            QCOMPARE(editor.edit->text(), text);
        // An empty prefix matches everything, so all four contexts of the fixture are offered.
        if (key == Qt::Key_E)
            QCOMPARE(editor.edit->contextCompleter()->completionCount(), 4);
    }

    void escapeIsLeftToTheOpenPopup()
    {
        EditorWindow editor;
        QVERIFY(editor.focus());
        QTest::keyClicks(editor.edit, QStringLiteral("bo"));
        QVERIFY(editor.popup()->isVisible());
        // A key event starts out accepted, so finding it not accepted afterwards shows that it was
        // passed on. The list stays open until it gets an Escape of its own, and closing it takes
        // no entry.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(editor.edit, &escape);
        QVERIFY(!escape.isAccepted());
        QVERIFY(editor.popup()->isVisible());
        QTest::keyClick(editor.popup(), Qt::Key_Escape);
        QVERIFY(!editor.popup()->isVisible());
        QCOMPARE(editor.edit->text(), QStringLiteral("bo"));
        QVERIFY(editor.edit->tokenList().isEmpty());
    }

    void onlyStoredContextsAreDroppedIn_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("entered");
        QTest::addColumn<QString>("subject");
        // Whether a drag may enter depends on its format alone. The payload is judged at the drop,
        // so a row can be entered and still have an empty subject, which stands for a refused
        // drop.
        QTest::newRow("a context") << contextFormat << QByteArray("b1") << true << QStringLiteral("Bob");
        QTest::newRow("a nested context") << contextFormat << QByteArray("c2") << true << QStringLiteral("bolt");
        // The length is given because the literal contains a zero byte: c, 1, the zero and the
        // four letters of junk make 7 bytes. The uid ends at the zero and is c1.
        QTest::newRow("read up to a zero byte") << contextFormat << QByteArray("c1\0junk", 7) << true << QStringLiteral("Carol");
        QTest::newRow("empty") << contextFormat << QByteArray() << true << QString();
        QTest::newRow("unknown uid") << contextFormat << QByteArray("nobody") << true << QString();
        // The whole payload is taken as one uid, quotes included, and no context has it.
        QTest::newRow("a quote") << contextFormat << QByteArray("b1' or '1'='1") << true << QString();
        QTest::newRow("text") << QStringLiteral("text/plain") << QByteArray("b1") << false << QString();
        QTest::newRow("an item") << QStringLiteral("fernlight/tlitems_id") << QByteArray("i1") << false << QString();
        QTest::newRow("a project") << QStringLiteral("fernlight/tlprojects_uid") << QByteArray("P") << false << QString();
    }
    void onlyStoredContextsAreDroppedIn()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, payload);
        QFETCH(bool, entered);
        QFETCH(QString, subject);
        EditorWindow editor;
        // The half-typed text shows the difference between the outcomes: a drop that is taken
        // clears it, one that is refused leaves it alone.
        editor.edit->setText(QStringLiteral("half"));
        QSignalSpy created(editor.edit, &BWTokenizedLineEdit::newTokenCreated);
        QMimeData data;
        data.setData(format, payload);
        const DropResult result = dragAndDrop(editor.edit, &data);
        QCOMPARE(result.entered, entered);
        QCOMPARE(result.moved, entered);
        // A context is linked to the field, not copied or moved, although the drag offers all
        // three actions.
        QCOMPARE(result.enterAction, entered ? Qt::LinkAction : Qt::IgnoreAction);
        QCOMPARE(result.dropped, !subject.isEmpty());
        if (subject.isEmpty()) {
            QVERIFY(editor.edit->tokenList().isEmpty());
            QCOMPARE(editor.edit->text(), QStringLiteral("half"));
        } else {
            // fromLatin1 also stops at the first zero byte, so the expected uid is right for the
            // row with the longer payload too.
            QCOMPARE(editor.edit->tokenList(),
                     QList<QStringList>({ token(QString::fromLatin1(payload.constData()), QString(), subject) }));
            QCOMPARE(editor.edit->text(), QString());
        }
        // A drop uses a context that is already stored, so it announces no new one and adds no
        // row.
        QCOMPARE(created.count(), 0);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts")), 4);
    }

    void urlsAreRefusedAndContextsMadeMeanwhileAreTaken()
    {
        EditorWindow editor;
        QMimeData urls;
        urls.setUrls({ QUrl(QStringLiteral("https://example.org/")) });
        QVERIFY(!dragAndDrop(editor.edit, &urls).entered);

        // Made in the project tree after the field was built; shown twice
        // when dropped twice.
        QVERIFY(ProjectFixture::context(QStringLiteral("n1"), QStringLiteral("Neighbour")));
        QMimeData data;
        data.setData(contextFormat, "n1");
        // The same data is dropped twice, and both drops are taken: the field does not filter out
        // a context it already shows.
        QVERIFY(dragAndDrop(editor.edit, &data).dropped);
        QVERIFY(dragAndDrop(editor.edit, &data).dropped);
        const QStringList neighbour = token(QStringLiteral("n1"), QString(), QStringLiteral("Neighbour"));
        QCOMPARE(editor.edit->tokenList(), QList<QStringList>({ neighbour, neighbour }));
        editor.edit->contextCompleter()->setCompletionPrefix(QStringLiteral("nei"));
        // The completer also knows the context made after the field was built.
        QCOMPARE(editor.edit->contextCompleter()->completionCount(), 1);
    }

    void theRoleButtonsStandAtTheRightEndOnlyForAnItem()
    {
        EditorWindow editor;
        BWTokenizedLineEdit *edit = editor.edit;
        // The space kept free at the right follows the font height f and is 5 * f + 2 wide. With f
        // = 14 that is 72 pixels, so in a field 440 wide the text ends at 440 - 72 - 1 = 367.
        const int f = edit->fontMetrics().height();
        const QStringList roles = { QString(), QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("I") };
        // The five buttons exist from the start but stay hidden while no item is set. The text
        // keeps clear of their place even then, so it does not jump when they appear.
        for (const QString &role : roles)
            QVERIFY(edit->roleButton(role) && !edit->roleButton(role)->isVisible());
        QCOMPARE(edit->textRect().right(), edit->width() - (5 * f + 2) - 1);

        edit->setTaskReference(QModelIndex(), QStringLiteral("i1"));
        for (int i = 0; i < roles.size(); ++i) {
            BWActionBarButton *button = edit->roleButton(roles.at(i));
            QVERIFY(button->isVisible());
            // The buttons are 13 wide and start 12 apart, so neighbours share one column. In a
            // field 440 wide they start at 378, 390, 402, 414 and 426, and the last ends one pixel
            // before the edge.
            QCOMPARE(button->geometry(), QRect(edit->width() - 62 + 12 * i, 0, 13, edit->height()));
            QCOMPARE(button->type(), 2);
            QVERIFY(!button->pixmap().isNull());
        }
        QCOMPARE(edit->textRect().right(), edit->width() - (5 * f + 2) - 1);
        edit->resize(300, 20);
        // A resize moves the buttons along: the fifth starts at 300 - 62 + 48 = 286, which is 300
        // - 14.
        QCOMPARE(edit->roleButton(QStringLiteral("I"))->geometry().left(), 300 - 14);
    }

    void aRoleButtonPresetsThePickerForItsRole()
    {
        EditorWindow editor;
        BWTokenizedLineEdit *edit = editor.edit;
        // An invalid index is enough here, because the picker takes the item from the uid.
        edit->setTaskReference(QModelIndex(), QStringLiteral("i1"));
        TLContextInspector *picker = edit->contextPicker();
        // The picker has no parent and is tied to the field through ownerWidget instead.
        QVERIFY(picker && !picker->parent());
        QCOMPARE(picker->ownerWidget(), edit);
        QList<TLPickerPopOver *> triggered;
        connect(edit, &BWTokenizedLineEdit::pickerTriggered, this, [&triggered](TLPickerPopOver *p) { triggered << p; });
        QSignalSpy closeAll(edit, &BWTokenizedLineEdit::closeAllPickers);

        QTest::mouseClick(edit->roleButton(QStringLiteral("A")), Qt::LeftButton);
        QCOMPARE(closeAll.count(), 1);
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered.first(), picker);
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->contextType(), QStringLiteral("A"));
        QCOMPARE(picker->selectedUID(), QStringLiteral("i1"));

        // Another role's button opens it again for that role; the shown
        // role's button closes it.
        QTest::mouseClick(edit->roleButton(QStringLiteral("R")), Qt::LeftButton);
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->contextType(), QStringLiteral("R"));
        // The second click on the same role closes the picker. It still sends both signals, which
        // is why the counts below are four for the clicks on A, R, R and the button without a
        // role.
        QTest::mouseClick(edit->roleButton(QStringLiteral("R")), Qt::LeftButton);
        QVERIFY(!picker->isVisible());
        QTest::mouseClick(edit->roleButton(QString()), Qt::LeftButton);
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->contextType(), QString());
        QCOMPARE(triggered.count(), 4);
        QCOMPARE(closeAll.count(), 4);

        // Closes the picker and passes the request on, which brings closeAllPickers to five.
        // pickerTriggered belongs to the button clicks.
        edit->closeAllPickerRequested();
        QVERIFY(!picker->isVisible());
        QCOMPARE(closeAll.count(), 5);
    }

    // Through the real picker file: a tick writes the link in the button's
    // role, repaints the edited row and tells the owner which count changed.
    void tickingInThePickerLinksTheItemInTheButtonsRole()
    {
        ActionModel items(BWDBHelper::masterDatabase(), QStringLiteral("P"), 0, QString(), QDateTime(), QDateTime(), 7, 1,
                          0, QString(), QString(), 4, 0);
        QAbstractItemModelTester tester(&items, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex row = items.indexForUID(QStringLiteral("i1"));
        QVERIFY(row.isValid());
        EditorWindow editor;
        editor.edit->setModel(&items);
        // The model is set before the item, so the row handed over here belongs to the model that
        // the picker works on.
        editor.edit->setTaskReference(row, QStringLiteral("i1"));
        QCOMPARE(editor.edit->contextPicker()->model(), &items);

        QTest::mouseClick(editor.edit->roleButton(QStringLiteral("I")), Qt::LeftButton);
        TLContextInspector *picker = editor.edit->contextPicker();
        QVERIFY(picker->isVisible());
        PickerTestSupport::showAndLayOut(picker);
        // The list is filled through the event loop, so its count is waited for. The nested bolt
        // has a row of its own, which makes four.
        QTRY_COMPARE(PickerTestSupport::findItem(picker, QStringLiteral("contextList"))->property("count").toInt(), 4);

        // Both spies start after the picker has opened and been laid out, so they count only what
        // the tick causes.
        QSignalSpy changed(&items, &QAbstractItemModel::dataChanged);
        QSignalSpy counts(editor.edit, &BWTokenizedLineEdit::itemCountForContextUIDChanged);
        // Row 2 is bolt, below Carol.
        QCOMPARE(picker->contextModel()->index(2, ContextModel::Uid).data(Qt::EditRole).toString(), QStringLiteral("c2"));
        // The row is found by its object name, which ends in the row number checked just before.
        QVERIFY(PickerTestSupport::clickItem(picker, QStringLiteral("contextRow2")));
        QTRY_COMPARE(counts.count(), 1);
        QCOMPARE(counts.first().first().toString(), QStringLiteral("c2"));
        // The link is stored with the type I, the role of the button that opened the picker, and
        // it exists exactly once.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("itemuid=? and contextuid=? and type=?"),
                                     { QStringLiteral("i1"), QStringLiteral("c2"), QStringLiteral("I") }),
                 1);
        QCOMPARE(changed.count(), 1);
        // The one change reported starts at the first column of the edited row.
        QCOMPARE(changed.first().at(0).toModelIndex(), row.siblingAtColumn(0));
        // The picker writes links only; the tokens stay as the owner set them.
        QVERIFY(editor.edit->tokenList().isEmpty());
        PickerTestSupport::grabPicker(picker, QStringLiteral("context-picker-from-line-edit"));
    }

    void tokensArePaintedInTheirRoleAndState()
    {
        EditorWindow editor;
        BWTokenizedLineEdit *edit = editor.edit;
        edit->setTaskReference(QModelIndex(), QStringLiteral("i1"));
        // There is one token for each role, without a role first. The subjects are not the stored
        // ones, b1 being Bob in the table, so the widths below show that the field paints what the
        // token says.
        edit->setTokenList({ token(QStringLiteral("b1"), QString(), QStringLiteral("Home")),
                             token(QStringLiteral("b2"), QStringLiteral("R"), QStringLiteral("Anna")),
                             token(QStringLiteral("c1"), QStringLiteral("A"), QStringLiteral("Boss")),
                             token(QStringLiteral("c2"), QStringLiteral("C"), QStringLiteral("Legal")),
                             token(QStringLiteral("b1"), QStringLiteral("I"), QStringLiteral("Team")) });
        const QList<QRect> rects = edit->tokenRects();
        QCOMPARE(rects.size(), 5);
        // A role letter widens its token by its cell.
        const QFontMetrics fm(edit->font());
        const auto textWidth = [&fm](const QString &text) {
            return fm.boundingRect(QRect(0, 0, 1000, 20), Qt::AlignLeft, text).width();
        };
        // A token is its text plus 10 pixels. The letter cell of a role adds another 10, which
        // gives the 20 of the next line.
        QCOMPARE(rects.at(0).width(), textWidth(QStringLiteral("Home")) + 10);
        QCOMPARE(rects.at(1).width(), textWidth(QStringLiteral("Anna")) + 20);

        // The click selects token 2 and the move then hovers token 1, so one picture shows a
        // plain, a hovered and a selected token. The selection must outlast the move.
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, rects.at(2).center());
        sendMouse(edit, QEvent::MouseMove, rects.at(1).center());
        QCOMPARE(edit->hoveredToken(), 1);
        QCOMPARE(edit->selectedToken(), 2);
        QCOMPARE(edit->cursor().shape(), Qt::ArrowCursor);
        sendMouse(edit, QEvent::MouseMove, QPoint(edit->textRect().left() + 2, 10));
        QCOMPARE(edit->cursor().shape(), Qt::IBeamCursor);
        QCOMPARE(edit->hoveredToken(), -1);
        // The move into the text area ended the hovering, so the mouse goes back to token 1 before
        // the picture is taken.
        sendMouse(edit, QEvent::MouseMove, rects.at(1).center());

        const QImage image = TestEnvironment::grab(edit, QStringLiteral("token-line-edit-roles"));
        const int mid = edit->height() / 2;
        // This point lies in the gap of four pixels behind the first token, so it gives the bare
        // background that shows through the half-transparent fills.
        const QColor background = image.pixelColor(rects.at(0).right() + 3, 2);
        const auto padding = [&](int i) { return QPoint(rects.at(i).right() - 2, mid); };
        // The expected colour is the fill laid over the background. Over white, an alpha of 50
        // gives about (237, 242, 251). The hovered token is stronger with 80, and the selected one
        // is opaque.
        QCOMPARE_PIXEL(image, padding(0).x(), padding(0).y(), ImageCompare::over(QColor(164, 189, 236, 50), background), 3);
        QCOMPARE_PIXEL(image, padding(1).x(), padding(1).y(), ImageCompare::over(QColor(109, 149, 224, 80), background), 3);
        QCOMPARE_PIXEL(image, padding(2).x(), padding(2).y(), QColor(109, 149, 224), 3);
        // The selected token's role cell is divided off by a white line.
        QVERIFY(qRed(image.pixel(rects.at(2).left() + 13, mid)) > 150);
        // Each role token carries its letter in the cell at its left.
        for (int i = 1; i < 5; ++i) {
            // The cell starts 3 pixels inside the token and is 8 wide, so it ends before the
            // dividing line at 13. The hovered fill over white is about (209, 222, 245), a
            // difference of 36 between blue and red, so it stays under the limit of 40.
            const QRect cell(rects.at(i).left() + 3, 2, 8, edit->height() - 4);
            QVERIFY2(WidgetTestSupport::countPixels(image, cell, [](QRgb p) { return qBlue(p) > qRed(p) + 40; }) > 3,
                     qPrintable(QString::number(i)));
        }
    }

    void theTextAndItsCursorFollowTheTokens()
    {
        EditorWindow editor;
        BWTokenizedLineEdit *edit = editor.edit;
        QVERIFY(editor.focus());
        // In an empty field the cursor stands at the start, a line high.
        QCOMPARE(edit->textCursorRect(), QRect(4, edit->textRect().top(), 1, edit->fontMetrics().height()));
        // With a token in front, the text no longer starts at 4 but behind the token, which the
        // checks below measure.
        edit->setTokenList({ token(QStringLiteral("b1"), QString(), QStringLiteral("Bob")) });
        QTest::keyClicks(edit, QStringLiteral("note"));
        const QRect area = edit->textRect();
        QCOMPARE(area.left(), edit->tokenRects().first().right() + 4);
        QCOMPARE(area.height(), edit->fontMetrics().height());
        QRect cursor = edit->textCursorRect();
        QCOMPARE(cursor.width(), 1);
        // The cursor stands one pixel behind the measured text. With the area starting at 40 and a
        // text 26 wide it is at column 67.
        QCOMPARE(cursor.left(), area.left() + edit->fontMetrics().boundingRect(area, Qt::AlignLeft, QStringLiteral("note")).width() + 1);
        QImage image = TestEnvironment::grab(edit, QStringLiteral("token-line-edit-cursor"));
        QCOMPARE_PIXEL(image, cursor.left(), cursor.center().y(), QColor(Qt::black), 0);
        // Blinking off paints it over in white.
        edit->cursorBlink();
        // cursorBlink is called directly in place of a timer tick, so the picture does not depend
        // on waiting for the right moment.
        image = edit->grab().toImage();
        QCOMPARE_PIXEL(image, cursor.left(), cursor.center().y(), QColor(Qt::white), 0);

        // A long text is cut with an ellipsis, the cursor right after it.
        edit->setText(QString(200, QLatin1Char('w')));
        cursor = edit->textCursorRect();
        // The cursor may stand at most two pixels past the area, and it may fall short by less
        // than one w and the ellipsis. The second bound makes sure that the text is not cut
        // earlier than needed.
        QVERIFY(cursor.left() <= area.right() + 2);
        QVERIFY(cursor.left() > area.right() - edit->fontMetrics().horizontalAdvance(QStringLiteral("w…")));
        TestEnvironment::grab(edit, QStringLiteral("token-line-edit-long-text"));

        // Without focus no cursor, and the blink timer stops at its next tick.
        const QList<QTimer *> timers = edit->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        // Only timers that are direct children are searched. There must be exactly one, so the
        // first is the blink timer.
        QCOMPARE(timers.size(), 1);
        QVERIFY(timers.first()->isActive());
        // The text is emptied before the focus leaves. Otherwise leaving the field would store the
        // 200 letters as a new context.
        edit->setText(QString());
        editor.other->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
        // The timer is not stopped by the loss of focus itself but by the next tick, which is made
        // by hand here.
        edit->cursorBlink();
        QVERIFY(!timers.first()->isActive());
        cursor = edit->textCursorRect();
        image = edit->grab().toImage();
        // The place of the cursor must have exactly the colour of an empty spot of the field. The
        // token is still there at this point, so no placeholder is drawn underneath.
        QCOMPARE_PIXEL(image, cursor.left(), cursor.center().y(), image.pixelColor(edit->width() - 80, 2), 0);

        // An empty field without focus shows its placeholder in half-strong text.
        edit->setTokenList({});
        image = TestEnvironment::grab(edit, QStringLiteral("token-line-edit-placeholder"));
        // With the text and the tokens both gone, the darker pixels in the first 80 columns come
        // from the placeholder. A count is enough to show that it is drawn.
        const int placeholderPixels = WidgetTestSupport::countPixels(
            image, QRect(0, 0, 80, edit->height()), [](QRgb p) { return qGray(p) < 200; });
        QVERIFY(placeholderPixels > 10);
    }
};

TESSALY_TEST_MAIN(TestBWTokenizedLineEdit)
#include "tst_bwtokenizedlineedit.moc"
