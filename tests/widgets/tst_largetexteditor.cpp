/*
 * Tests the way of a long text into a plain text editor and back. EditableText cuts the text into
 * short lines that end in a mark and joins them again; LargeTextEditor is the window that loads,
 * edits and saves such a text. The first two tests use EditableText with a bare QPlainTextEdit,
 * the others drive the window. Its text arrives through open() or takeText(), can be edited once
 * isLoaded() holds, and leaves through a writer that reports success with an empty string or a
 * refusal with its reason. Long texts load and save over later turns of the event loop, hence the
 * waiting checks.
 */
#include "BackgroundPools.h"
#include "EditableText.h"
#include "LargeTextEditor.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>

namespace {

using Edit = std::function<void(QPlainTextEdit *)>;

QString letters(qsizetype n)
{
    // The string starts uninitialised, so the loop must set every position. The alphabet repeats
    // without a space or line end: letters(28) ends in "zab".
    QString text(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        text[i] = QChar(u'a' + char16_t(i % 26));
    return text;
}

// The longest line (block) a document holds.
int longestBlock(const QTextDocument *document)
{
    int longest = 0;
    // The length of a QTextBlock counts its closing separator, hence the - 1: an empty document
    // has one block of length 1 and gives 0.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        longest = qMax(longest, block.length() - 1);
    return longest;
}

void insertAt(QPlainTextEdit *edit, int position, const QString &text)
{
    // The position counts the document's characters, in which a line break is one, whatever it was
    // in the text. In a long line the marks and breaks between pieces count as well, so a position
    // matches the text's own index only before the first cut.
    QTextCursor cursor(edit->document());
    cursor.setPosition(position);
    edit->setTextCursor(cursor);
    edit->insertPlainText(text);
}

// Every character the program's own text handling sees differently: line
// ends of three kinds, separators, non-breaking spaces, a pair.
const QString kAwkward = QStringLiteral("one\r\ntwo\nthree\rfour") + QChar(QChar::ParagraphSeparator)
    + QStringLiteral("five") + QChar(QChar::LineSeparator) + QStringLiteral("six") + QChar(0x00A0)
    + QStringLiteral("seven") + QChar(0xFDD0) + QString::fromUcs4(U"\U0001F600") + QStringLiteral("\n");

} // namespace

class TestLargeTextEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void untouchedTextReadsBackExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("one line") << QStringLiteral("Buy milk");
        QTest::newRow("line feeds, one at the end") << QStringLiteral("a\nb\n");
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("awkward characters") << kAwkward;
        QTest::newRow("a line of 3,000 without a space") << letters(3000);
        QTest::newRow("words in one long line") << QStringLiteral("lorem ipsum ").repeated(400);
        // The piece would end between the two units of the pair.
        QTest::newRow("a pair at a piece's end") << letters(999) + QString::fromUcs4(U"\U0001F600") + letters(500);
        // The marker stands before and after the long line, so the text's own arrows would be
        // taken for cuts if EditableText did not choose another mark.
        QTest::newRow("the first marker in the text")
            << QChar(0x21B5) + letters(2500) + QStringLiteral("\n") + QChar(0x21B5);
        // Holds five characters, the four arrows and U+E000, so the mark has to come from further
        // on in the private use area.
        QString allFour;
        for (const char16_t c : { 0x21B5, 0x21A9, 0x23CE, 0x2936, 0xE000 })
            allFour += QChar(c);
        QTest::newRow("every arrow and the first private character") << allFour + letters(2500);
    }
    void untouchedTextReadsBackExactly()
    {
        QFETCH(QString, text);
        const EditableText editable(text);
        // readsBack() tells whether a text can be restored exactly from what is shown. A mark that
        // also occurs in the text would make its own characters look like cuts, so the two must
        // not overlap.
        QVERIFY(editable.readsBack());
        QVERIFY(!text.contains(editable.softMark()));
        QPlainTextEdit edit;
        edit.setPlainText(editable.shown());
        // No line longer than a piece and its mark (a piece keeps a pair
        // whole, one unit more).
        QVERIFY(longestBlock(edit.document()) <= EditableText::kLongestLine + 2);
        // The document is read through documentText() because QTextDocument::toPlainText() turns
        // non-breaking spaces into spaces, and both separators and U+FDD0 into line feeds.
        // textFor() then takes out the marks and brings back the original line ends.
        QCOMPARE(editable.textFor(EditableText::documentText(edit.document())), text);
    }

    void editsReadBack_data()
    {
        QTest::addColumn<QString>("text");
        // Each row carries its edit as a function, so that one test body can run them all on a
        // fresh editor.
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CR LF kept on an edited text")
            << QStringLiteral("a\r\nb\r\n") << Edit([](QPlainTextEdit *e) { insertAt(e, 1, QStringLiteral("x")); })
            << QStringLiteral("ax\r\nb\r\n");
        // Position 3 is the end of the text, as the CR LF counts as one: a, break, b. The line
        // feed typed there must come out as CR LF, like the line end the text already has.
        QTest::newRow("a new line of a CR LF text")
            << QStringLiteral("a\r\nb") << Edit([](QPlainTextEdit *e) { insertAt(e, 3, QStringLiteral("\nc")); })
            << QStringLiteral("a\r\nb\r\nc");
        QTest::newRow("typed into a long line, pieces joined again")
            << letters(2500) << Edit([](QPlainTextEdit *e) { insertAt(e, 0, QStringLiteral("X")); })
            << QStringLiteral("X") + letters(2500);
        QTest::newRow("typed at the end of a long line")
            << letters(2500) + QStringLiteral("\nend")
            << Edit([](QPlainTextEdit *e) {
                   // The end is found by the cursor and not counted out, since the marks and
                   // breaks put into the long line move it.
                   QTextCursor end(e->document());
                   end.movePosition(QTextCursor::End);
                   end.insertText(QStringLiteral("!"));
               })
            << letters(2500) + QStringLiteral("\nend!");
        // Position 10 lies before the first cut, so it is also index 10 of the text. A typed break
        // must survive as a real one while the breaks between pieces vanish; with no CR LF in the
        // text it stays a plain line feed.
        QTest::newRow("a line break typed into a long line")
            << letters(2500) << Edit([](QPlainTextEdit *e) { insertAt(e, 10, QStringLiteral("\n")); })
            << letters(10) + QStringLiteral("\n") + letters(2500).mid(10);
        QTest::newRow("non-breaking spaces stay")
            << QStringLiteral("a") + QChar(0x00A0) + QStringLiteral("b")
            << Edit([](QPlainTextEdit *e) { insertAt(e, 0, QStringLiteral("-")); })
            << QStringLiteral("-a") + QChar(0x00A0) + QStringLiteral("b");
    }
    void editsReadBack()
    {
        QFETCH(QString, text);
        QFETCH(Edit, edit);
        QFETCH(QString, expected);
        const EditableText editable(text);
        QPlainTextEdit editor;
        editor.setPlainText(editable.shown());
        edit(&editor);
        QCOMPARE(editable.textFor(EditableText::documentText(editor.document())), expected);
    }

    // A megabyte on one line: taken in over several turns of the event
    // loop, in short lines; saved whole, and only when changed.
    void megabyteLoadsInStepsAndSavesExactly()
    {
        // 1,048,576 letters on one line, then a CR LF and the awkward characters, so that cutting
        // and mixed line ends are tested together.
        const QString text = letters(1 << 20) + QStringLiteral("\r\n") + kAwkward;
        QStringList written;
        // An empty return value means that the text was taken; refusedSaveKeepsTheText() returns a
        // reason instead.
        const auto writer = [&written](const QString &t) {
            written << t;
            return QString();
        };
        // A QPointer, because the window deletes itself after a save or a cancel; the pointer
        // turning null is how the tests see that it has gone.
        QPointer<LargeTextEditor> editor = LargeTextEditor::open(nullptr, QStringLiteral("k"), QStringLiteral("Note"),
                                                                 QStringLiteral("Too long"), text, writer);
        // Checked before the event loop has run again, so nothing more can have been loaded yet.
        // Read-only until then, the editor cannot take typing into a half-loaded text.
        QVERIFY(!editor->isLoaded());
        QVERIFY(editor->textEdit()->isReadOnly());
        QTRY_VERIFY_WITH_TIMEOUT(editor->isLoaded(), 20000);
        QVERIFY(!editor->textEdit()->isReadOnly());
        QVERIFY(longestBlock(editor->textEdit()->document()) <= EditableText::kLongestLine + 2);
        QCOMPARE(editor->text(), text);
        TestEnvironment::grab(editor, QStringLiteral("largetexteditor-megabyte"));

        // Nothing changed: nothing written.
        QVERIFY(editor->save());
        QVERIFY(written.isEmpty());
        // The window has to be gone before the key is used again, since open() with the key of an
        // open window returns that window.
        QTRY_VERIFY(editor.isNull());

        editor = LargeTextEditor::open(nullptr, QStringLiteral("k"), QStringLiteral("Note"), QString(), text, writer);
        QTRY_VERIFY_WITH_TIMEOUT(editor->isLoaded(), 20000);
        editor->textEdit()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(editor->textEdit(), QStringLiteral("Hello "));
        QVERIFY(editor->isModified());
        // Read back in steps: the window waits, read-only, for the write.
        QSignalSpy saved(editor.data(), &LargeTextEditor::saved);
        // False does not mean a failure here, just that the text is not written yet. The saved()
        // signal tells when it is.
        QVERIFY(!editor->save());
        QVERIFY(editor->isSaving());
        QVERIFY(editor->textEdit()->isReadOnly());
        // Closing is refused during a save, or the text still being read back would be lost.
        QVERIFY(!editor->close());
        QVERIFY(written.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 20000);
        QCOMPARE(written.size(), 1);
        // The 6 are the characters of "Hello ", with the space.
        QCOMPARE(written.first().size(), text.size() + 6);
        QVERIFY(written.first() == QStringLiteral("Hello ") + text);
        QTRY_VERIFY(editor.isNull());

        // A long document is taken apart on the program's pool for frees,
        // not here and not on Qt's.
        editor = LargeTextEditor::open(nullptr, QStringLiteral("k"), QStringLiteral("Note"), QString(), text, writer);
        QTRY_VERIFY_WITH_TIMEOUT(editor->isLoaded(), 20000);
        // Atomic, because the lambda below has no receiver object and so runs directly on the
        // thread that destroys the document, while this thread reads the value.
        std::atomic<QThread *> takenApartOn { nullptr };
        QObject::connect(editor->textEdit()->document(), &QObject::destroyed,
                         [&takenApartOn] { takenApartOn = QThread::currentThread(); });
        // Nothing was typed, so one cancel() is enough to close the window; with changes it would
        // take two.
        editor->cancel();
        QTRY_VERIFY(editor.isNull());
        // The window goes first and its document may follow later, so this needs a wait of its
        // own. It also makes sure that the lambda has run before the variable it refers to goes
        // out of scope.
        QTRY_VERIFY(takenApartOn.load());
        QVERIFY(BackgroundPools::pool(BackgroundPools::Frees)->contains(takenApartOn.load()));
    }

    void refusedSaveKeepsTheText()
    {
        int attempts = 0;
        auto *editor = LargeTextEditor::open(nullptr, QStringLiteral("r"), QStringLiteral("Name"), QString(),
                                             QStringLiteral("Garden"), [&attempts](const QString &) {
                                                 ++attempts;
                                                 return QStringLiteral("the database did not take it.");
                                             });
        QTRY_VERIFY(editor->isLoaded());
        QTest::keyClicks(editor->textEdit(), QStringLiteral("My "));
        // A short text is read and handed to the writer within save() itself, so the attempt is
        // counted at once and the refusal shows in the status as soon as the call returns.
        QVERIFY(!editor->save());
        QCOMPARE(attempts, 1);
        QVERIFY(editor->isVisible());
        QVERIFY(editor->status().contains(QStringLiteral("the database did not take it.")));
        // Loading leaves the cursor at the start, so "My " came in front of "Garden". The refused
        // save has not touched the text.
        QCOMPARE(editor->text(), QStringLiteral("My Garden"));
        QCOMPARE(LargeTextEditor::find(QStringLiteral("r")), editor);
        // The same text asked for again brings up this window.
        QCOMPARE(LargeTextEditor::open(nullptr, QStringLiteral("r"), QString(), QString(), QString(), {}), editor);

        // Changes go at the second request only.
        editor->cancel();
        QVERIFY(editor->isVisible());
        QVERIFY(editor->status().contains(QStringLiteral("not saved")));
        // Taken before the second cancel(), which lets the window be deleted; the plain pointer
        // could not tell that.
        QPointer<LargeTextEditor> closing = editor;
        editor->cancel();
        QTRY_VERIFY(closing.isNull());
    }

    // A writer that answers later: a refusal gives the text back to edit,
    // a later save writes it whole.
    void laterRefusalKeepsTheText()
    {
        // Longer than kAtOnceChars, so that the save is read back in steps and the writer is
        // called after save() has returned.
        const QString text = letters(LargeTextEditor::kAtOnceChars + 1000) + kAwkward;
        QStringList written;
        LargeTextEditor::Done answer;
        bool awaiting = false;
        QPointer<LargeTextEditor> editor = LargeTextEditor::openAwaiting(
            nullptr, QStringLiteral("w"), QStringLiteral("Note"), QString(),
            [&written, &answer](const QString &t, const LargeTextEditor::Done &done) {
                written << t;
                // Keeps the callback so that the test can answer when it likes. A second save
                // replaces it with that save's own callback.
                answer = done;
            },
            &awaiting);
        // The flag tells the caller that the window is open without its text, which takeText() has
        // to bring.
        QVERIFY(awaiting);
        editor->takeText(text);
        QTRY_VERIFY_WITH_TIMEOUT(editor->isLoaded(), 20000);
        editor->textEdit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor->textEdit(), QStringLiteral("?"));
        QVERIFY(!editor->save());
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 20000);
        QVERIFY(written.first() == text + QStringLiteral("?"));
        // While the writer's answer is still due, cancel() neither closes the window nor ends the
        // save.
        editor->cancel();
        QVERIFY(editor->isVisible());
        QVERIFY(editor->isSaving());
        // The refusal takes effect within this call: the checks below run without a turn of the
        // event loop and find the editor writable again, with the typed character kept.
        answer(QStringLiteral("the disk is full."));
        QVERIFY(!editor->isSaving());
        QVERIFY(!editor->textEdit()->isReadOnly());
        QVERIFY(editor->status().contains(QStringLiteral("the disk is full.")));
        QVERIFY(editor->text() == text + QStringLiteral("?"));

        QSignalSpy saved(editor.data(), &LargeTextEditor::saved);
        QVERIFY(!editor->save());
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 2, 20000);
        QVERIFY(written.last() == text + QStringLiteral("?"));
        // An empty answer is success. It sends saved() at once, while the window itself goes in a
        // later turn of the event loop.
        answer(QString());
        QCOMPARE(saved.count(), 1);
        QTRY_VERIFY(editor.isNull());
    }

    // The program quit while a long text was being written: the window
    // held the quit back until the text was written, then lets it go on.
    void quitWaitsForTheWrite()
    {
        QWidget main;
        main.show();
        LargeTextEditor::Done answer;
        bool awaiting = false;
        // The editor belongs to the main window here, as it does not in the other tests.
        QPointer<LargeTextEditor> editor = LargeTextEditor::openAwaiting(
            &main, QStringLiteral("q"), QStringLiteral("Note"), QString(),
            [&answer](const QString &, const LargeTextEditor::Done &done) { answer = done; }, &awaiting);
        editor->takeText(letters(LargeTextEditor::kAtOnceChars + 1000));
        QTRY_VERIFY_WITH_TIMEOUT(editor->isLoaded(), 20000);
        QTest::keyClicks(editor->textEdit(), QStringLiteral("?"));
        QVERIFY(!editor->save());
        // The function object is empty, and so false, until the writer has been called and has
        // stored its callback.
        QTRY_VERIFY_WITH_TIMEOUT(answer, 20000);

        bool stillRunning = false;
        // Runs inside exec() below: the main window closes first, and 50 ms later the editor must
        // still be there. The answer then ends the last thing that holds the quit back.
        QTimer::singleShot(0, &main, [&main, &editor, &answer] {
            main.close();
            QTimer::singleShot(50, [&editor, &answer] {
                // A failed QVERIFY leaves just this lambda. The answer is then not given, and the
                // timer of five seconds ends the loop.
                QVERIFY(editor && editor->isVisible());
                answer(QString());
            });
        });
        QTimer::singleShot(5000, [&stillRunning] {
            stillRunning = true;
            QCoreApplication::exit(1);
        });
        // 0 comes from the ordinary quit after the last window has closed; the fallback timer
        // would give 1.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!stillRunning);
        QTRY_VERIFY(editor.isNull());
    }

    // The display gone, the program ends without its event loop: a save
    // under way gives the whole text to its writer at once, and only once.
    void aSaveUnderWayIsHandedOverAtOnce()
    {
        QString text;
        // Gives 1,028,890 characters: 40,000 lines with 21 fixed characters each, line feed
        // included, and 188,890 digits.
        for (int line = 0; line < 40000; ++line)
            text += QStringLiteral("line %1 of a long note\n").arg(line);
        QVERIFY(text.size() > LargeTextEditor::kAtOnceChars);
        QStringList written;
        bool awaiting = false;
        // This writer takes the text but does not answer, so the save stays open until the test
        // lets the window go.
        QPointer<LargeTextEditor> editor = LargeTextEditor::openAwaiting(
            nullptr, QStringLiteral("exit"), QStringLiteral("Note"), QString(),
            [&written](const QString &t, const LargeTextEditor::Done &) { written << t; }, &awaiting);
        editor->takeText(text);
        QTRY_VERIFY_WITH_TIMEOUT(editor->isLoaded(), 20000);
        editor->textEdit()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(editor->textEdit(), QStringLiteral("Edited "));
        QVERIFY(!editor->save());
        QVERIFY(editor->isSaving());
        // Nothing has been handed over yet, so the call below does meet a save that is still under
        // way.
        QVERIFY(written.isEmpty());

        // Has to hand over the text before it returns, since at the end of the program no event
        // loop would do it later. That is why the count is checked without a wait.
        LargeTextEditor::finishSavesNow();
        QCOMPARE(written.size(), 1);
        QVERIFY(written.first() == QStringLiteral("Edited ") + text);
        // An absence check: the save's steps and work on the pool would
        // hand the text over again later, and nothing tells that they
        // stopped.
        QTest::qWait(300);
        QCOMPARE(written.size(), 1);
        editor->letGo();
    }

    // Its database closed, a text window keeps the text and writes nothing;
    // when the program ends without asking, it closes with what was typed.
    void aWindowWithoutItsDatabaseKeepsTheText()
    {
        int writes = 0;
        QPointer<LargeTextEditor> editor =
            LargeTextEditor::open(nullptr, QStringLiteral("lost"), QStringLiteral("Name"), QString(),
                                  QStringLiteral("A name"), [&writes](const QString &) {
                                      ++writes;
                                      return QString();
                                  });
        QTRY_VERIFY_WITH_TIMEOUT(editor->isLoaded(), 20000);
        QTest::keyClicks(editor->textEdit(), QStringLiteral("New "));
        // From here on the window has a reason in place of a writer. Each save is turned down with
        // that reason, and the first writer must not be called again.
        editor->loseWriter(QStringLiteral("the database it came from is no longer open."));
        QVERIFY(editor->status().contains(QStringLiteral("no longer open")));
        QVERIFY(!editor->save());
        QCOMPARE(writes, 0);
        // The refusal is immediate, so the window is not left in the saving state, in which it
        // would be read-only and could not be closed.
        QVERIFY(editor->isVisible() && !editor->isSaving());
        QVERIFY(editor->status().startsWith(QStringLiteral("Not saved: the database it came from is no longer open.")));
        QCOMPARE(editor->text(), QStringLiteral("New A name"));

        // The text has unsaved changes, so a plain close() is held back. letGo() closes without
        // asking and without writing.
        editor->close();
        QVERIFY(editor && editor->isVisible());
        editor->letGo();
        QTRY_VERIFY(editor.isNull());
        QCOMPARE(writes, 0);
    }

    // A text that holds every character that could mark a piece is shown,
    // not edited.
    void textWithoutAFreeMarkerIsOnlyShown()
    {
        QString text;
        for (const char16_t c : { 0x21B5, 0x21A9, 0x23CE, 0x2936 })
            text += QChar(c);
        // U+E000 to U+F8FF are 6,400 characters. With the four arrows and the 3,000 letters, the
        // text has 9,404 characters and no line break.
        for (char16_t c = 0xE000; c <= 0xF8FF; ++c)
            text += QChar(c);
        text += letters(3000);
        bool called = false;
        QPointer<LargeTextEditor> editor = LargeTextEditor::open(nullptr, QStringLiteral("m"), QString(), QString(),
                                                                 text, [&called](const QString &) {
                                                                     called = true;
                                                                     return QString();
                                                                 });
        QTRY_VERIFY(editor->isLoaded());
        QVERIFY(editor->textEdit()->isReadOnly());
        QVERIFY(!editor->findChild<QPushButton *>(QStringLiteral("largeTextSave"))->isEnabled());
        // The text is still cut into short lines for display. As no mark is free to tell those
        // cuts from real line ends, it could not be read back exactly, which is why editing and
        // saving are off.
        QVERIFY(longestBlock(editor->textEdit()->document()) <= EditableText::kLongestLine + 2);
        QVERIFY(!editor->save());
        QVERIFY(!called);
        delete editor;
    }
};

TESSALY_TEST_MAIN(TestLargeTextEditor)
#include "tst_largetexteditor.moc"
