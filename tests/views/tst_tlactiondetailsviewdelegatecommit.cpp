/*
 * Opens items in the row editor of TLActionDetailsViewDelegate, changes what its widgets hold,
 * commits, and checks what reached the database. A row starts in init(), which opens an empty
 * database and fills it before the test opens an editor. Text goes in through the widgets or a
 * picker signal, f.commit() writes it, and storedFields(), links() and the sync log show the
 * result. Signal spies and model signals show how the delegate told the rest of the program. The
 * fixture object outlives a single row, so a test has to set up its own items before it calls
 * open().
 */
#include "BWHelper.h"
#include "BWTokenizedLineEdit.h"
#include "ItemColumn.h"
#include "ItemEditorFixture.h"
#include "LargeTextEditor.h"
#include "PickerTestSupport.h"
#include "ProjectFixture.h"
#include "TLCalendarInspector.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTextEdit>

using ItemFixture::at;

namespace {

// Columns that storedFields() copies before and after a commit. A column left out of this list is
// not compared, so a stray write to it would not show in that comparison.
const QStringList kFields = { "name",   "comment", "review_dt", "start_dt",        "end_dt",
                              "duration", "repeat", "location", "protectionlevel", "progresspercent" };

// Stops at the first insert that returns false, which makes init() fail the row. The expected
// values in the data tables rest on the values here: a refused duration must read back as 0:1:30
// and a refused progress as 20.
bool buildFixture()
{
    return ItemFixture::project(QStringLiteral("P"), QStringLiteral("Project"))
        && ItemFixture::context(QStringLiteral("K1"), QStringLiteral("Alpha"))
        && ItemFixture::context(QStringLiteral("K2"), QStringLiteral("Beta"))
        && ItemFixture::context(QStringLiteral("K3"), QStringLiteral("Gamma"))
        && ItemFixture::item(QStringLiteral("c"),
                             { { "tlprojects_uid", "P" }, { "name", "Title" }, { "comment", "Note" },
                               { "review_dt", at(3, 5, 9, 30) }, { "start_dt", at(3, 1, 8) },
                               { "end_dt", at(3, 9, 17) }, { "duration", "0:1:30" }, { "repeat", "d01" },
                               { "protectionlevel", 1 }, { "location", "Desk" }, { "progresspercent", 20 } })
        && ItemFixture::link(QStringLiteral("c"), QStringLiteral("K1"), QString(""))
        && ItemFixture::link(QStringLiteral("c"), QStringLiteral("K2"), QStringLiteral("R"));
}

// Returns a map so that two snapshots can be compared whole, and so that a test can put one
// expected value into the old snapshot and demand equality for everything else.
QMap<QString, QString> storedFields(const QString &uid)
{
    QMap<QString, QString> values;
    for (const QString &field : kFields)
        values.insert(field, ItemFixture::stored(uid, field));
    return values;
}

// The item's links as "context:type", sorted.
QStringList links(const QString &itemUid)
{
    // In SQL, joining a null to a string gives null, which would lose the context as well. With
    // coalesce, a link without a type reads "K1:<null>" and stays distinct from one with an empty
    // type, "K1:".
    QStringList out = TestDatabase::column(
        QStringLiteral("select contextuid || ':' || coalesce(type, '<null>') from tlitemcontext where itemuid=?"),
        { itemUid });
    // The query has no "order by", so the database may return the rows in any order. Expected
    // lists must be in sorted order too.
    out.sort();
    return out;
}

using Tokens = QList<QStringList>;

// Repeats the alphabet: position 25 is "z" and position 26 is "a" again. Each letter takes one
// byte in UTF-8, so n is also the stored size in bytes. The string starts uninitialized, so the
// loop has to write each position.
QString letters(qsizetype n)
{
    QString text(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        text[i] = QChar(u'a' + char16_t(i % 26));
    return text;
}

// Line ends of three kinds, a separator, non-breaking spaces and a pair:
// what a plain text field reads back otherwise.
const QString kAwkwardNote = QStringLiteral("Call\r\nBob") + QChar(0x00A0) + QStringLiteral("today\rlater\n")
    + QChar(QChar::ParagraphSeparator) + QString::fromUcs4(U"\U0001F600") + QStringLiteral(" end");

} // namespace

// Tests of what a commit writes and announces. Qt Test runs each test function once for each row
// of the global table, and within that once for each row of the function's own table.
class TestTLActionDetailsViewDelegateCommit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fills the global table whose "backend" column init() and longTitleStaysWhole() read with
    // QFETCH_GLOBAL.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { PickerTestSupport::useBuiltQmlFolder(); }
    // Runs before each row. The database must be open and filled before a test opens an editor on
    // it, and a failed check here keeps the test function from running.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(buildFixture());
        // The rows of a function share the delegate, its pickers and the
        // host window, as the rows a tree edits one after another do; each
        // row has a database, a model and an editor of its own.
        const QByteArray function = QTest::currentTestFunction();
        // A new fixture is made for the first row, for a new function and for a new backend. Rows
        // "title" and "comment" of writesOneChangedField() on one backend therefore use the same
        // fixture, while the step to writesFieldsInOrder() replaces it.
        if (!m_fixture || function != m_function || backend != m_backend)
            m_fixture = std::make_unique<ItemEditorFixture>();
        m_function = function;
        m_backend = backend;
    }
    void cleanup()
    {
        // The pointer is still empty if the first init() stopped at one of its database checks.
        if (m_fixture)
            m_fixture->startOver();
    }
    // Without this the last fixture would live on until the test object itself is destroyed.
    void cleanupTestCase() { m_fixture.reset(); }

    // Opening and committing without an edit must leave no trace. The spies are attached after
    // open(), so signals sent while the editor is being filled do not count.
    void unchangedEditorWritesNothing()
    {
        ItemEditorFixture &f = *m_fixture;
        f.open(QStringLiteral("c"));
        QSignalSpy changes(&f.model(), &QAbstractItemModel::dataChanged);
        QSignalSpy counts(&f.delegate(), &TLActionDetailsViewDelegate::itemCountForContextUIDChanged);
        QSignalSpy scopes(&f.delegate(), &TLActionDetailsViewDelegate::scopeBarNeedsReloadForContexts);
        f.commit();
        QCOMPARE(changes.count(), 0);
        QCOMPARE(ItemFixture::syncLogRows(), 0);
        // Neither count can be negative, so a sum of zero proves that both signals stayed silent.
        QCOMPARE(counts.count() + scopes.count(), 0);
    }

    // One field changed in the editor; "<pick>" picks the date in the
    // calendar instead of typing it.
    void writesOneChangedField_data()
    {
        // "widget" is an object name in the editor, "field" the database column it ends up in, and
        // "expected" the stored value. Where "expected" equals the value from buildFixture(), the
        // input must be refused and the body then demands that nothing is written.
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        QTest::newRow("title") << "titleLineEdit" << "New title" << "name" << "New title";
        // The stored title is "Title", so this row also fails if blanks are trimmed before the two
        // are compared.
        QTest::newRow("title blanks kept") << "titleLineEdit" << " Title " << "name" << " Title ";
        QTest::newRow("comment") << "commentTextEdit" << "Line one\nline two" << "comment" << "Line one\nline two";
        QTest::newRow("review typed, stored in UTC")
            << "dateLineEdit" << "2024-04-02 14:30" << "review_dt" << at(4, 2, 14, 30);
        // The expected date has to match the one the test body passes to dateSelected(), since
        // "<pick>" carries no date itself.
        QTest::newRow("review picked") << "dateLineEdit" << "<pick>" << "review_dt" << at(4, 2, 10);
        // An emptied date clears the column, and the cleared column reads back as "<null>". This
        // differs from the next row, where text that is no date leaves the old value.
        QTest::newRow("review emptied") << "dateLineEdit" << "" << "review_dt" << "<null>";
        QTest::newRow("review not a date kept") << "dateLineEdit" << "someday" << "review_dt" << at(3, 5, 9, 30);
        // The start and due fields are given the stored form of the date, unlike the review field,
        // which takes a typed form.
        QTest::newRow("start") << "dateLineEdit2" << at(4, 1, 9) << "start_dt" << at(4, 1, 9);
        QTest::newRow("due") << "dateLineEdit3" << at(4, 3, 18) << "end_dt" << at(4, 3, 18);
        // The stored form is days:hours:minutes, so 2 hours and 15 minutes become "0:2:15". The
        // next two rows give forms that are not accepted, and the old 0:1:30 stays.
        QTest::newRow("duration") << "durationLineEdit" << "2:15h" << "duration" << "0:2:15";
        QTest::newRow("duration in minutes kept") << "durationLineEdit" << "45m" << "duration" << "0:1:30";
        QTest::newRow("duration decimal kept") << "durationLineEdit" << "1.5" << "duration" << "0:1:30";
        QTest::newRow("level") << "protectionLevelEdit" << "4" << "protectionlevel" << "4";
        QTest::newRow("repeat") << "repeatEdit" << "w01x0100010" << "repeat" << "w01x0100010";
        QTest::newRow("location") << "locationLineEdit" << "Garage" << "location" << "Garage";
        QTest::newRow("progress") << "progressLineEdit" << "55" << "progresspercent" << "55";
        // Numbers outside 0 to 100 move to the nearer end: 150 becomes 100 and -5 becomes 0. An
        // empty field also means 0, but text that is no number keeps the stored 20.
        QTest::newRow("progress above 100 clamped") << "progressLineEdit" << "150" << "progresspercent" << "100";
        QTest::newRow("progress below 0 clamped") << "progressLineEdit" << "-5" << "progresspercent" << "0";
        QTest::newRow("progress emptied") << "progressLineEdit" << "" << "progresspercent" << "0";
        QTest::newRow("progress not a number kept") << "progressLineEdit" << "lots" << "progresspercent" << "20";
    }
    // Takes a snapshot, makes one edit, commits, and compares all of kFields, so a write to the
    // wrong column fails as surely as a missing one.
    void writesOneChangedField()
    {
        QFETCH(QString, widget);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        ItemEditorFixture &f = *m_fixture;
        f.open(QStringLiteral("c"));
        QMap<QString, QString> before = storedFields(QStringLiteral("c"));

        // The comment is a text edit and not a line edit, so it needs its own call. A picked date
        // arrives by the calendar's signal, the path a click in the picker would take.
        if (widget == QLatin1String("commentTextEdit"))
            f.comment()->setPlainText(text);
        else if (text == QLatin1String("<pick>"))
            f.delegate().calendarPicker()->dateSelected(at(4, 2, 10));
        else
            f.field(widget)->setText(text);
        f.commit();

        // Must be worked out before the snapshot is overwritten below. For "45m" the expected
        // "0:1:30" equals the old value, so the result is false and the sync log has to stay
        // empty.
        const bool changes = expected != before.value(field);
        QMap<QString, QString> after = storedFields(QStringLiteral("c"));
        QCOMPARE(after.value(field), expected);
        // A stored review date carries the UTC offset. The emptied date is left out because
        // "<null>" has none.
        if (field == QLatin1String("review_dt") && expected != QLatin1String("<null>"))
            QVERIFY(after.value(field).endsWith(QStringLiteral(" +0000")));
        // With the one expected change put into the old snapshot, the two maps must match exactly.
        before.insert(field, expected);
        QCOMPARE(after, before);
        QCOMPARE(ItemFixture::syncLog(QStringLiteral("c")),
                 changes ? QStringList { QStringLiteral("UPDATE tlitems") } : QStringList());
        QCOMPARE(ItemFixture::syncLogRows(), changes ? 1 : 0);
    }

    // The column numbers are those of the model. The lists are compared in order, so {17, 0}
    // instead of {0, 17} fails even though the same fields were written.
    void writesFieldsInOrder_data()
    {
        QTest::addColumn<QStringList>("widgets");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("columns");
        QTest::newRow("location, title") << QStringList { "locationLineEdit", "titleLineEdit" }
                                         << QStringList { "Garage", "New" } << QList<int> { 0, 17 };
        QTest::newRow("duration, review") << QStringList { "durationLineEdit", "dateLineEdit" }
                                          << QStringList { "3h", "2024-04-02" } << QList<int> { 15, 21 };
        QTest::newRow("progress, level, due")
            << QStringList { "progressLineEdit", "protectionLevelEdit", "dateLineEdit3" }
            << QStringList { "70", "2", at(5, 1, 12) } << QList<int> { 6, 23, 24 };
    }
    void writesFieldsInOrder()
    {
        QFETCH(QStringList, widgets);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, columns);
        ItemEditorFixture &f = *m_fixture;
        f.open(QStringLiteral("c"));
        // Widgets and texts are paired by position, so both lists of a row need the same length.
        for (int i = 0; i < widgets.size(); ++i)
            f.field(widgets.at(i))->setText(texts.at(i));
        QList<int> written;
        connect(&f.model(), &QAbstractItemModel::dataChanged, this,
                [&written](const QModelIndex &from, const QModelIndex &to) {
                    // Counts only signals about a single cell. A signal that covers a range of
                    // cells is not the write of one field and would spoil the order.
                    if (from == to)
                        written << from.column();
                });
        f.commit();
        QCOMPARE(written, columns);
        // Each written column leaves a log entry of its own: the row with progress, level and due
        // expects three.
        QCOMPARE(ItemFixture::syncLogRows(QStringLiteral("c")), columns.size());
        // A second commit of the same editor finds its text fields stored.
        if (!widgets.contains(QStringLiteral("durationLineEdit"))) {
            // The connection is still active and goes on appending, so the columns of the first
            // commit have to go before the second one is judged.
            written.clear();
            f.commit();
            QCOMPARE(written, QList<int>());
        }
    }

    // Tokens the editor shows against the item's links (K1 plain, K2 "R").
    void followsEditorTokens_data()
    {
        // "change" is a command that the test body takes apart. The expected links use the sorted
        // "context:type" form of links(), while the counted contexts stand in the order the
        // signals arrive.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expectedLinks");
        QTest::addColumn<QStringList>("countedContexts");

        QTest::newRow("add by name") << "add K3" << QStringList { "K1:", "K2:R", "K3:" } << QStringList { "K3" };
        QTest::newRow("delete role link") << "drop K2 R" << QStringList { "K1:" } << QStringList { "K2" };
        QTest::newRow("delete plain link") << "drop K1" << QStringList { "K2:R" } << QStringList { "K1" };
        // K2 is counted twice because changing a role takes one link away and adds another for the
        // same context.
        QTest::newRow("role change") << "K2 R to plain" << QStringList { "K1:", "K2:" }
                                     << QStringList { "K2", "K2" };
        // Only the link with role A may go. The other link to K2 differs from it in the role
        // alone, so a delete by context would remove both.
        QTest::newRow("two roles, one kept") << "link K2 A, drop K2 A" << QStringList { "K1:", "K2:R" }
                                             << QStringList { "K2" };
    }
    void followsEditorTokens()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expectedLinks);
        QFETCH(QStringList, countedContexts);
        ItemEditorFixture &f = *m_fixture;
        // The extra link has to be stored before open(), since the editor's tokens are compared as
        // they stand after opening.
        if (change.startsWith(QLatin1String("link K2 A")))
            QVERIFY(ProjectFixture::insert(QStringLiteral("tlitemcontext"), { { "uid", "c>K2>A" }, { "itemuid", "c" },
                                                                             { "contextuid", "K2" },
                                                                             { "type", "A" } }));
        f.open(QStringLiteral("c"));
        BWTokenizedLineEdit *contexts = f.contexts();
        Tokens tokens = contexts->tokenList();
        // Removes the first token with this context and role from the local list. A token holds
        // the context uid, the role and the name, in that order. It returns false when nothing
        // matched, so the QVERIFY around it catches a fixture without the expected token.
        const auto without = [&tokens](const QString &uid, const QString &role) {
            for (int i = 0; i < tokens.size(); ++i) {
                if (tokens.at(i).at(0) == uid && tokens.at(i).at(1) == role) {
                    tokens.removeAt(i);
                    return true;
                }
            }
            return false;
        };
        if (change == QLatin1String("add K3")) {
            QVERIFY(contexts->addToken(QStringLiteral("K3")));
            // addToken() changed the widget and not the local list. Without reading it again, the
            // setTokenList() below would put back the old list without K3.
            tokens = contexts->tokenList();
        } else if (change == QLatin1String("drop K2 R")) {
            QVERIFY(without(QStringLiteral("K2"), QStringLiteral("R")));
        } else if (change == QLatin1String("drop K1")) {
            QVERIFY(without(QStringLiteral("K1"), QString()));
        } else if (change == QLatin1String("K2 R to plain")) {
            QVERIFY(without(QStringLiteral("K2"), QStringLiteral("R")));
            tokens << QStringList { QStringLiteral("K2"), QString(), QStringLiteral("Beta") };
        } else {
            // A command that no branch above knows lands here as well. Three tokens prove that the
            // link inserted before open() was picked up.
            QCOMPARE(tokens.size(), 3);
            QVERIFY(without(QStringLiteral("K2"), QStringLiteral("A")));
        }
        contexts->setTokenList(tokens);

        // Attached after the tokens are set, so only what the commit itself sends is counted.
        QSignalSpy counts(&f.delegate(), &TLActionDetailsViewDelegate::itemCountForContextUIDChanged);
        QSignalSpy scopes(&f.delegate(), &TLActionDetailsViewDelegate::scopeBarNeedsReloadForContexts);
        QSignalSpy invalidated(&f.delegate(), &TLActionDetailsViewDelegate::contextModelInvalidated);
        f.commit();
        QCOMPARE(links(QStringLiteral("c")), expectedLinks);
        QStringList counted;
        for (const QList<QVariant> &args : counts)
            counted << args.at(0).toString();
        QCOMPARE(counted, countedContexts);
        // One reload covers the whole commit, even for the role change with its two counts. No
        // context was created here, so the context model stays valid.
        QCOMPARE(scopes.count(), 1);
        QCOMPARE(invalidated.count(), 0);
        // The item's fields are untouched.
        QCOMPARE(ItemFixture::syncLog(QStringLiteral("c")), QStringList());

        // Committed again, nothing changes.
        counts.clear();
        f.commit();
        QCOMPARE(links(QStringLiteral("c")), expectedLinks);
        QCOMPARE(counts.count(), 0);
    }

    // A context made in the token field is announced by invalidating the context model, not by a
    // count for its uid. Adding the existing K3 in followsEditorTokens() does the opposite.
    void createdContextInvalidatesContextModel()
    {
        ItemEditorFixture &f = *m_fixture;
        f.open(QStringLiteral("c"));
        BWTokenizedLineEdit *contexts = f.contexts();
        // The name must match none of Alpha, Beta and Gamma, or there would be nothing to create.
        contexts->setText(QStringLiteral("Plumber"));
        QVERIFY(contexts->createTokenFromCurrentFragment());
        QVERIFY(contexts->hasCreatedContext());
        // The uid is known only after creation. The new token stands last in the list.
        const QString uid = contexts->tokenList().constLast().at(0);

        QSignalSpy counts(&f.delegate(), &TLActionDetailsViewDelegate::itemCountForContextUIDChanged);
        QSignalSpy scopes(&f.delegate(), &TLActionDetailsViewDelegate::scopeBarNeedsReloadForContexts);
        QSignalSpy invalidated(&f.delegate(), &TLActionDetailsViewDelegate::contextModelInvalidated);
        // Checks the order from inside the second signal: when the scope bar is told to reload,
        // the context model must already have been invalidated, or the reload would work with the
        // old contexts.
        connect(&f.delegate(), &TLActionDetailsViewDelegate::scopeBarNeedsReloadForContexts, this,
                [&invalidated] { QCOMPARE(invalidated.count(), 1); });
        f.commit();
        QStringList expected { "K1:", "K2:R", uid + ":" };
        // The new uid can sort before or after "K1:" and "K2:R", so the list is sorted only once
        // it is complete.
        expected.sort();
        QCOMPARE(links(QStringLiteral("c")), expected);
        QCOMPARE(invalidated.count(), 1);
        QCOMPARE(scopes.count(), 1);
        QCOMPARE(counts.count(), 0);
    }

    // The comment field reads back what it was given: a save of another
    // field leaves the note as stored, and an edit changes only what was
    // typed.
    void commentReadsBackAsStored()
    {
        QVERIFY(ItemFixture::item(QStringLiteral("n"), { { "tlprojects_uid", "P" }, { "name", "Noted" },
                                                         { "comment", kAwkwardNote } }));
        ItemEditorFixture &f = *m_fixture;
        f.open(QStringLiteral("n"));
        // This note is short enough to be edited in the row, unlike the one in
        // longNoteIsEditedInItsOwnWindow().
        QVERIFY(!f.comment()->isReadOnly());
        f.field(QStringLiteral("titleLineEdit"))->setText(QStringLiteral("Renamed"));
        f.commit();
        QCOMPARE(ItemFixture::stored(QStringLiteral("n"), QStringLiteral("name")), QStringLiteral("Renamed"));
        QCOMPARE(ItemFixture::stored(QStringLiteral("n"), QStringLiteral("comment")), kAwkwardNote);

        // A cursor made from a document stands at its start, so this inserts in front and leaves
        // the rest of the text alone. Calling setPlainText() would replace the whole note and not
        // test what becomes of its line ends.
        QTextCursor start(f.comment()->document());
        start.insertText(QStringLiteral(">> "));
        f.commit();
        QCOMPARE(ItemFixture::stored(QStringLiteral("n"), QStringLiteral("comment")), QStringLiteral(">> ") + kAwkwardNote);
    }

    // A note too long to edit in the row says so, is never written from the
    // row, and opens in a window of its own that saves it whole. The list
    // holds only its beginning; the window reads it whole.
    void longNoteIsEditedInItsOwnWindow()
    {
        // 1 << 20 is 1,048,576 letters, one byte each, which is the "1.0 MB" the messages below
        // show. The awkward note at the end makes a loss of special characters visible in a long
        // text too.
        const QString note = letters(1 << 20) + QStringLiteral("\r\n") + kAwkwardNote;
        // Its size as stored.
        const qint64 size = note.toUtf8().size();
        QVERIFY(ItemFixture::item(QStringLiteral("big"), { { "tlprojects_uid", "P" }, { "name", "Long note" },
                                                           { "comment", note } }));
        ItemEditorFixture &f = *m_fixture;
        // Looks the row up again on each call, so the same helper serves before the editor opens
        // and after the window has saved.
        const auto held = [&f] {
            return f.model().indexForUID(QStringLiteral("big")).siblingAtColumn(ItemColumn::Comment).data().toString();
        };
        QCOMPARE(held().size(), ItemColumn::kShownNoteChars);
        QVERIFY(note.startsWith(held()));
        f.open(QStringLiteral("big"));
        QTextEdit *comment = f.comment();
        QVERIFY(comment->isReadOnly());
        QVERIFY(comment->toPlainText().startsWith(
            QStringLiteral("This note is too long to edit here (1.0 MB).")));
        // The field holds a notice and at most a small part of the note, not the million
        // characters.
        QVERIFY(comment->toPlainText().size() < 10000);

        // A save of the row writes the other fields and leaves the note.
        f.field(QStringLiteral("locationLineEdit"))->setText(QStringLiteral("Desk"));
        f.field(QStringLiteral("durationLineEdit"))->setText(QStringLiteral("2h"));
        f.commit();
        QCOMPARE(ItemFixture::stored(QStringLiteral("big"), QStringLiteral("location")), QStringLiteral("Desk"));
        QVERIFY(ItemFixture::stored(QStringLiteral("big"), QStringLiteral("duration")) != QStringLiteral("0:1:30"));
        // QVERIFY reports just the expression when it fails, where QCOMPARE would try to print two
        // very long texts.
        QVERIFY(ItemFixture::stored(QStringLiteral("big"), QStringLiteral("comment")) == note);

        // Enter in it (or a press) opens the note in a window of its own.
        const QString key = QStringLiteral("item/big/%1").arg(ItemColumn::Comment);
        QVERIFY(!LargeTextEditor::find(key));
        comment->setFocus();
        QTest::keyClick(comment, Qt::Key_Return);
        // The window deletes itself after saving. A QPointer turns null then, which the end of
        // this test waits for.
        QPointer<LargeTextEditor> window = LargeTextEditor::find(key);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The window is shown before its text has arrived. Until then save() refuses, so the
        // stored note cannot be replaced by an incomplete one.
        QVERIFY(!window->isLoaded());
        QVERIFY(!window->save());
        const auto *reason = window->findChild<QLabel *>(QStringLiteral("largeTextReason"));
        QVERIFY(reason);
        QVERIFY2(reason->text().contains(QStringLiteral("(1.0 MB)")), qPrintable(reason->text()));
        QTRY_VERIFY_WITH_TIMEOUT(window->isLoaded(), 20000);
        QVERIFY(window->text() == note);
        // The mark goes to the very end, so the expected result is simply the old note plus one
        // character.
        window->textEdit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(window->textEdit(), QStringLiteral("!"));
        // Written off the GUI thread; the window goes once it is stored.
        QSignalSpy saved(window.data(), &LargeTextEditor::saved);
        // Here false does not mean failure: the save has begun but is not finished. The outcome is
        // told by isSaving() and the saved signal, which the spy must be watching beforehand.
        QVERIFY(!window->save());
        QVERIFY(window->isSaving());
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 20000);
        const QString stored = ItemFixture::stored(QStringLiteral("big"), QStringLiteral("comment"));
        QCOMPARE(stored.size(), note.size() + 1);
        QVERIFY(stored == note + QStringLiteral("!"));
        QTRY_VERIFY(window.isNull());
        // The list holds the beginning of the saved note again.
        QCOMPARE(held().size(), ItemColumn::kShownNoteChars);
        // The role counts bytes in UTF-8, and "!" adds one. The number is larger than the length
        // of the string, as the characters outside ASCII take several bytes each.
        QCOMPARE(f.indexOf(QStringLiteral("big")).data(ActionModel::NoteSizeRole).toLongLong(), size + 1);
    }

    // A title too long for its field (a line edit keeps 32,767 characters)
    // is not cut by a save of the row; a press opens it in its own window.
    void longTitleStaysWhole()
    {
        QFETCH_GLOBAL(int, backend);
        // Must come before the insert, which needs a column that can hold 40,000 characters.
        if (backend == TestDatabase::PostgreSQL)
            QSKIP("The server keeps titles to 255 characters.");
        const QString title = letters(40000);
        QVERIFY(ItemFixture::item(QStringLiteral("t"), { { "tlprojects_uid", "P" }, { "name", title } }));
        ItemEditorFixture &f = *m_fixture;
        f.open(QStringLiteral("t"));
        QLineEdit *field = f.field(QStringLiteral("titleLineEdit"));
        QVERIFY(field->isReadOnly());
        QVERIFY(field->text().contains(QStringLiteral("40,000 characters: click to edit it in a window of its own")));
        // Changes another field so that the commit has something to write while the title field
        // holds a notice instead of the title. Taking that notice for an edit would destroy the
        // title.
        f.field(QStringLiteral("progressLineEdit"))->setText(QStringLiteral("50"));
        f.commit();
        QCOMPARE(ItemFixture::stored(QStringLiteral("t"), QStringLiteral("progresspercent")), QStringLiteral("50"));
        QVERIFY(ItemFixture::stored(QStringLiteral("t"), QStringLiteral("name")) == title);

        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
        QPointer<LargeTextEditor> window = LargeTextEditor::find(QStringLiteral("item/t/%1").arg(ItemColumn::Name));
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->isLoaded(), 20000);
        QVERIFY(window->text() == title);
        // Nothing was saved here, so the window does not go by itself and would stay open after
        // this row.
        delete window;
    }

private:
    // Owned here and replaced by init(). It stays alive between the rows of one function on one
    // backend.
    std::unique_ptr<ItemEditorFixture> m_fixture;
    // The function and backend the fixture was last used for, which init() compares with the
    // current ones.
    QByteArray m_function;
    int m_backend = -1;
};

// The class with Q_OBJECT is declared in a source file, so the .moc file has to be included below
// it. Without that the meta-object code would be missing when linking.
TESSALY_TEST_MAIN(TestTLActionDetailsViewDelegateCommit)
#include "tst_tlactiondetailsviewdelegatecommit.moc"
