/*
 * Checks what the panel hands over when a list or an item is mailed or a list is exported. A fixed
 * set of items goes into a fresh database, a list is selected in the panel, and the command under
 * test runs. A catcher takes the mailto or file URL the command opens, so the tests read subject,
 * body and file name from there and the HTML from a temporary folder. Exports go through a save
 * dialog that must be given its answer before the command starts.
 */
#include "ActionDockFixture.h"
#include "ActionModel.h"
#include "BWDateSegmentControl.h"
#include "BWHelper.h"
#include "BWMessageBox.h"
#include "Clock.h"
#include "DialogDriver.h"
#include "ItemFixture.h"
#include "MessageBoxWatch.h"
#include "ProjectFixture.h"
#include "TLActionTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UrlCatcher.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace ActionDockFixture;

namespace {

// Shared by the expected bodies of list and item mails. The export test spells the same address
// out, as its whole file is compared literally.
const QString kFooterLink = QStringLiteral("https://www.brindleworks.com/tessaly");

// Fixes year, month and minutes, so a test item gives just day and hour: stored(16, 14) is what
// the export later prints as 2026-12-16 14:00:00.
QString stored(int day, int hour)
{
    return BWHelper::dateTimeToStoredString(QDateTime(QDate(2026, 12, day), QTime(hour, 0)));
}

// Longer than an item list holds of a note.
QString longNote()
{
    // 7000 times ten digits plus the end mark make 70004 characters. Because the mark stands last,
    // a note cut at its tail cannot compare equal.
    return QStringLiteral("0123456789").repeated(7000) + QStringLiteral(" end");
}

// Plan (p): Alpha (a, an Information of priority 3 with a note, dates, a
// duration and progress 45) with the subitem Charlie (c, a Decision of
// priority 0), then "<b>Bold & co</b>" (b, an Action of priority 1); the
// context Home (x) holds Alpha. Long (q) holds l, whose note is longNote().
bool fillItems()
{
    // The chain stops at the first insert that fails and init() then fails on the result. A
    // project is created before the items that name it. Charlie has no progress value while Bold
    // has 0, so the export shows both cases.
    return ItemFixture::project(QStringLiteral("p"), QStringLiteral("Plan"))
        && ItemFixture::context(QStringLiteral("x"), QStringLiteral("Home"))
        && ItemFixture::item(QStringLiteral("a"),
                             { { "name", "Alpha" }, { "tlprojects_uid", "p" }, { "task_type", 1 }, { "priority", 3 },
                               { "comment", "Ask about\nthe fence" }, { "review_dt", stored(16, 14) },
                               { "start_dt", stored(17, 9) }, { "end_dt", stored(18, 17) }, { "duration", "1:2:30" },
                               { "progresspercent", 45 } })
        && ItemFixture::item(QStringLiteral("c"), { { "name", "Charlie" }, { "tlprojects_uid", "p" }, { "super_uid", "a" },
                                                    { "task_type", 2 }, { "priority", 0 } })
        && ItemFixture::item(QStringLiteral("b"), { { "name", "<b>Bold & co</b>" }, { "tlprojects_uid", "p" },
                                                    { "task_type", 0 }, { "priority", 1 }, { "progresspercent", 0 } })
        && ItemFixture::link(QStringLiteral("a"), QStringLiteral("x"), QString())
        && ItemFixture::project(QStringLiteral("q"), QStringLiteral("Long"))
        && ItemFixture::item(QStringLiteral("l"), { { "name", "Long" }, { "tlprojects_uid", "q" },
                                                    { "comment", longNote() } });
}

// A key that is absent gives an empty string, the same as an empty value, so the callers first
// check that a URL was opened at all.
QString queryValue(const QUrl &url, const QString &key)
{
    // Decodes the percent-encoding and folds CR LF into LF, which lets the expected bodies be
    // written with plain line feeds whichever line ending the mail uses.
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

// Runs each test function on a new panel, catcher and folder. These live from init() to cleanup()
// and nothing is carried over between data rows.
class TestTLActionDockWidgetMail : public QObject
{
    Q_OBJECT
    RecordingPanel *panel = nullptr;
    // Holds the URLs in the order they were opened. While it exists, mailto and file URLs end
    // here; one test resets it early to get the platform's own answer.
    std::unique_ptr<UrlCatcher> urls;
    // Target of the exports. Resetting it deletes the directory with the files in it.
    std::unique_ptr<QTemporaryDir> folder;

    // Clears the current item after loading, whatever the reload selected. A test that needs one
    // must set it after this call, as itemMail() does.
    void showList(const QString &uid, int isContext = 0)
    {
        panel->reloadItemsBySelection(uid, 0, isContext, 7, 0);
        panel->actionTree()->setCurrentIndex(QModelIndex());
    }
    // The export into the named file, typed into the save dialog.
    std::shared_ptr<DialogDriver::FileDialogSeen> exportAs(const QString &name,
                                                         std::function<void(QWidget *)> then = {})
    {
        // Shared with the dialog driver, which fills it while the dialog is up. It outlives this
        // function, so callers can look at the caption, filters and replace question afterwards.
        auto seen = std::make_shared<DialogDriver::FileDialogSeen>();
        // The answer has to be armed first, because the dialog comes up inside
        // exportCurrentList().
        const auto answered = DialogDriver::answerNextFileDialog(name, seen, then);
        panel->exportCurrentList();
        // Null means no save dialog was answered. QVERIFY(exportAs(...)) therefore proves the
        // dialog appeared, not that a file was written.
        return *answered ? seen : nullptr;
    }

private Q_SLOTS:
    // Global data: the whole set of tests is repeated for each backend row, which init() fetches
    // by the column name "backend".
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { useQmlBesideTests(); }
    // The order counts: the clock is pinned and the database filled before the panel exists, and
    // the setting is written before the constructor runs.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        // Wednesday, 16 December 2026. The subject expected for the Today segment ends in this
        // day's number.
        Clock::pin(QDateTime(QDate(2026, 12, 16), QTime(14, 37)));
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillItems());
        // The segment numbers 0, 6 and 11 in listSubjects_data() belong to the strip this value
        // selects; with another strip the same numbers mean other ranges.
        QSettings().setValue(QStringLiteral("reviewTimeSelection"), 2);
        panel = new RecordingPanel;
        QVERIFY(show(panel));
        urls = std::make_unique<UrlCatcher>(QStringList { QStringLiteral("mailto"), QStringLiteral("file") });
        folder = std::make_unique<QTemporaryDir>();
    }
    // The panel goes before the models it has replaced are released, and the clock is freed last.
    // Setting the pointer to null keeps a later cleanup from deleting the same panel twice when
    // init() stopped early.
    void cleanup()
    {
        urls.reset();
        folder.reset();
        delete panel;
        panel = nullptr;
        releaseReplacedModels();
        Clock::unpin();
    }

    // Some lists have a subject of their own, the others put their name behind "Your Tessaly tasks
    // for". Note the capital T in "Tasks" for Flagged and the next steps; the comparison is exact.
    void listSubjects_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("isContext");
        QTest::addColumn<int>("segment"); // -1: as the list selects
        QTest::addColumn<QString>("subject");

        QTest::newRow("Inbox") << kInbox << 0 << -1 << "Your tasks from the Tessaly Inbox";
        QTest::newRow("Flagged") << "INTERNAL REVIEW FLAGGED" << 0 << -1 << "Your flagged Tessaly Tasks";
        QTest::newRow("Everything") << "INTERNAL REVIEW EVERYTHING" << 0 << -1 << "All your tasks from Tessaly";
        QTest::newRow("dashboard") << kDashboard << 0 << -1 << "Your Project Dashboard from Tessaly";
        QTest::newRow("Completed") << kCompleted << 0 << -1 << "Your Tessaly tasks for Completed";
        QTest::newRow("Trash") << kTrash << 0 << -1 << "Your Tessaly tasks for Trash";
        QTest::newRow("project") << "p" << 0 << -1 << "Your Tessaly tasks for Plan";
        QTest::newRow("context") << "x" << 1 << -1 << "Your Tessaly tasks for Home";
        // For the next steps the subject ends with the day of the selected range. Today gives 16
        // from the pinned clock; Everything and Someday give nothing, so the trailing blank is
        // part of the expected text.
        QTest::newRow("next steps, Everything") << kNextSteps << 0 << 0 << "Your Tessaly Tasks for ";
        QTest::newRow("next steps, Today") << kNextSteps << 0 << 6 << "Your Tessaly Tasks for 16";
        QTest::newRow("next steps, Someday") << kNextSteps << 0 << 11 << "Your Tessaly Tasks for ";
    }
    void listSubjects()
    {
        QFETCH(QString, list);
        QFETCH(int, isContext);
        QFETCH(int, segment);
        showList(list, isContext);
        // A negative segment leaves the strip as the list itself set it; 0 is a real segment,
        // Everything, and must be selected.
        if (segment >= 0)
            part<BWDateSegmentControl>(*panel, "dateStrip")->setSegmentSelected(segment, true, true);
        panel->sendCurrentListByEmail();
        // Checked before first() is used: a failed comparison returns from the test, so an empty
        // list is not read.
        QCOMPARE(urls->opened.size(), 1);
        QTEST(queryValue(urls->opened.first(), QStringLiteral("subject")), "subject");
    }

    // A subitem gets one more dash than its parent and follows it directly. Titles stand in the
    // body as typed, markup included, since a mailto body is plain text.
    void listBodyIndentsSubitems()
    {
        showList(QStringLiteral("p"));
        panel->sendCurrentListByEmail();
        QCOMPARE(urls->opened.size(), 1);
        const QUrl mail = urls->opened.first();
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        // In a mailto URL the path is the recipient; it stays empty for the user to fill in.
        QCOMPARE(mail.path(), QString());
        QCOMPARE(queryValue(mail, QStringLiteral("body")),
                 QStringLiteral("- Alpha\n-- Charlie\n- <b>Bold & co</b>\n\n\n\nTask List generated by Tessaly\n"
                                "Get it from ")
                     + kFooterLink);
        // Every value is percent-encoded: the title's "&" cannot end the body.
        const QByteArray encoded = mail.toEncoded();
        QVERIFY(encoded.contains("%3Cb%3EBold%20%26%20co%3C%2Fb%3E"));
        // The single "&" left is the one between subject and body. An unescaped one from the title
        // would make it two and cut the body short at "Bold".
        QCOMPARE(encoded.count('&'), 1);
        QVERIFY(!encoded.contains(' '));
    }

    // A hundred thousand items nested one in another are mailed and
    // exported without running out of stack; past a hundred levels the
    // mailed dashes stop growing.
    void deepListIsMailedAndExported()
    {
        // Deep enough that one stack frame per level, on the way down or while building rows,
        // would be likely to exhaust the stack.
        const int depth = 100000;
        QVERIFY(ItemFixture::project(QStringLiteral("deep"), QStringLiteral("Deep")));
        QVERIFY(ProjectFixture::chain(QStringLiteral("tlitems"), QStringLiteral("name"), QStringLiteral("n"), depth,
                                      { { QStringLiteral("tlprojects_uid"), QStringLiteral("deep") } }));
        showList(QStringLiteral("deep"));
        panel->sendCurrentListByEmail();
        QCOMPARE(urls->opened.size(), 1);
        const QStringList lines = queryValue(urls->opened.first(), QStringLiteral("body")).split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral("- n 0"));
        // Level 99 has 99 extra dashes plus the one each line starts with, 100 together, so the
        // indent is still growing here.
        QCOMPARE(lines.at(99), QString(99, QLatin1Char('-')) + QStringLiteral("- n 99"));
        // The last item is at level 99999 but has just 100 extra dashes, 101 with its own. Without
        // the limit the dashes alone would grow with the square of the depth.
        QCOMPARE(lines.at(depth - 1), QString(100, QLatin1Char('-')) + QStringLiteral("- n %1").arg(depth - 1));

        const QString path = folder->filePath(QStringLiteral("Deep.html"));
        QVERIFY(exportAs(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The heading row opens with "<tr style=" and does not match, so the count is the number
        // of item rows.
        QCOMPARE(file.readAll().count("<tr>\n"), depth);
    }

    // The footer brings its own three line breaks, which is why an empty list still starts with
    // them and a filled list shows four after its last title.
    void emptyListMailsTheFooterOnly()
    {
        // None of the items from fillItems() is in the Trash, so this list is empty.
        showList(kTrash);
        panel->sendCurrentListByEmail();
        QCOMPARE(urls->opened.size(), 1);
        QCOMPARE(queryValue(urls->opened.first(), QStringLiteral("body")),
                 QStringLiteral("\n\n\nTask List generated by Tessaly\nGet it from ") + kFooterLink);
    }

    // Subject and body are the item's title and note. The footer reads "Task generated" here,
    // against "Task List generated" for a whole list.
    void itemMail_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("current"); // "" for none
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        // In the rows below, + binds tighter than <<, so note and footer reach the body column as
        // one string.
        const QString footer = QStringLiteral("\n\n\nTask generated by Tessaly\nGet it from ") + kFooterLink;
        QTest::newRow("with a note") << "p" << "a" << "Alpha" << "Ask about\nthe fence" + footer;
        QTest::newRow("without a note") << "p" << "b" << "<b>Bold & co</b>" << footer;
        // Subject and body are placeholders here; the test returns before comparing them.
        QTest::newRow("no current item") << "p" << "" << "" << "";
        // The list holds only its beginning: the mail takes it whole.
        QTest::newRow("with a long note") << "q" << "l" << "Long" << longNote() + footer;
    }
    void itemMail()
    {
        QFETCH(QString, list);
        QFETCH(QString, current);
        showList(list);
        // Comes after showList(), which would clear the current item again.
        if (!current.isEmpty())
            panel->actionTree()->setCurrentIndex(panel->itemModel()->indexForUID(current));
        panel->sendCurrentItemByEmail();
        // Without a current item no mail is opened at all, not even an empty one, so there is no
        // URL to look into.
        if (current.isEmpty()) {
            QVERIFY(urls->opened.isEmpty());
            return;
        }
        QCOMPARE(urls->opened.size(), 1);
        QTEST(queryValue(urls->opened.first(), QStringLiteral("subject")), "subject");
        QTEST(queryValue(urls->opened.first(), QStringLiteral("body")), "body");
    }

    // Two rows and a subitem give exactly this file, escaped, as UTF-8
    // with a byte-order mark, opened as a file URL.
    void exportWritesTheTable()
    {
        // Compares the file byte for byte, so a change to spacing, column order or line breaks in
        // the export shows up here.
        showList(QStringLiteral("p"));
        const QString path = folder->filePath(QStringLiteral("Task List"));
        const auto seen = exportAs(path);
        // Guards the uses of seen below, which is null when no dialog was answered.
        QVERIFY(seen);
        QCOMPARE(seen->caption, QStringLiteral("Export Task List to File"));
        QCOMPARE(seen->nameFilters, QStringList { QStringLiteral("HTML (*.html *.htm)") });
        QVERIFY(seen->save);

        // The name was typed without a suffix, so the file is looked for as "Task List.html".
        QFile file(path + QStringLiteral(".html"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The rows show how values are worded: task types 1, 2 and 0 become Information, Decision
        // and Action, priorities 3, 0 and 1 High, Low and Normal. Progress 45 prints as 45%, while
        // 0 and no value both print a non-breaking space. Charlie follows its parent as a row of
        // its own, without indent.
        const QByteArray expected = QByteArrayLiteral("\xEF\xBB\xBF")
            + QStringLiteral(
                  "<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\">\n"
                  "<tr style=\"background:#e0e4ef; font-weight:bold;\"><td>AID</td><td>Priority</td><td>Title</td>"
                  "<td>Next Review</td><td>Start Date</td><td>Due Date</td><td>Duration</td><td>Progress</td>"
                  "<td>Completed</td></tr>"
                  "<tr>\n<td>Information</td><td>High</td><td>Alpha</td><td>2026-12-16 14:00:00</td>"
                  "<td>2026-12-17 09:00:00</td><td>2026-12-18 17:00:00</td><td>1:2:30</td><td>45%</td><td></td></tr>\n"
                  "<tr>\n<td>Decision</td><td>Low</td><td>Charlie</td><td></td><td></td><td></td><td></td>"
                  "<td>&nbsp;</td><td></td></tr>\n"
                  "<tr>\n<td>Action</td><td>Normal</td><td>&lt;b&gt;Bold &amp; co&lt;/b&gt;</td><td></td><td></td>"
                  "<td></td><td></td><td>&nbsp;</td><td></td></tr>\n"
                  "</table>\n<br />\nTask List generated by Tessaly\n<br />\nGet it from "
                  "<a href=\"https://www.brindleworks.com/tessaly\">https://www.brindleworks.com/tessaly</a>\n")
                  .toUtf8();
        QCOMPARE(file.readAll(), expected);
        // Exactly one URL, for the name with the suffix added; the typed name would point to no
        // file.
        QCOMPARE(urls->opened, QList<QUrl> { QUrl::fromLocalFile(path + QStringLiteral(".html")) });
    }

    // Just a name without any suffix gets .html appended. A suffix that was typed is kept, even
    // one that is not in the dialog's filter, so list.txt stays list.txt.
    void exportSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "list" << "list.html";
        QTest::newRow(".htm") << "list.htm" << "list.htm";
        QTest::newRow("another suffix") << "list.txt" << "list.txt";
    }
    void exportSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        // The empty list is enough, as the file's name matters here and not its rows.
        showList(kTrash);
        QVERIFY(exportAs(folder->filePath(typed)));
        QVERIFY(QFile::exists(folder->filePath(written)));
        QCOMPARE(urls->opened, QList<QUrl> { QUrl::fromLocalFile(folder->filePath(written)) });
    }

    // A name typed without suffix is asked about under the name the file
    // really gets: an older export of that name is replaced only after the
    // dialog's own question.
    void exportAsksBeforeReplacingTheSuffixedFile()
    {
        // The list is empty again; the table tag that the export writes even without rows is what
        // tells the new file from the older one.
        showList(kTrash);
        const QString written = folder->filePath(QStringLiteral("report.html"));
        {
            // The inner block closes the file, so its text is on disk before the export looks for
            // it.
            QFile older(written);
            QVERIFY(older.open(QIODevice::WriteOnly));
            QVERIFY(older.write("older export") > 0);
        }
        const auto seen = exportAs(folder->filePath(QStringLiteral("report")));
        QVERIFY(seen);
        // The dialog can ask about report.html only if the suffix was added before it checked for
        // an existing file. Adding it afterwards would replace the older export without a
        // question.
        QVERIFY2(seen->replaceQuestion.contains(QLatin1String("report.html")), qPrintable(seen->replaceQuestion));
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<table"));
        // No second file may be left under the name as typed.
        QVERIFY(!QFile::exists(folder->filePath(QStringLiteral("report"))));
        QCOMPARE(urls->opened, QList<QUrl> { QUrl::fromLocalFile(written) });
    }

    // No catcher: the offscreen platform opens no file, as a desktop
    // without a program for HTML files. The export stays and is told.
    void anExportNothingOpensIsTold()
    {
        urls.reset();
        showList(QStringLiteral("p"));
        const QString written = folder->filePath(QStringLiteral("Task List.html"));
        // Set up before the export so that the notice is met and accepted when it comes up.
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        QVERIFY(exportAs(written));
        // The notice may come after exportCurrentList() has returned, so it is waited for; first()
        // below needs at least one box.
        QVERIFY(boxes.waitForBoxes(1, 3000));
        const MessageBoxWatch::Seen notice = boxes.seen().first();
        QCOMPARE(notice.text, QStringLiteral("The file could not be opened"));
        // The user is shown the path in the platform's notation, while the test holds it with Qt's
        // forward slashes.
        QVERIFY2(notice.shownInformativeText.contains(QDir::toNativeSeparators(written)),
                 qPrintable(notice.shownInformativeText));
        QCOMPARE(notice.parent.data(), panel->window());
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<table"));
    }

    void exportCancelledWritesNothing()
    {
        showList(QStringLiteral("p"));
        // A cancelled dialog still counts as answered, so the result is not null; the checks on
        // the folder and the URLs show that nothing followed.
        QVERIFY(exportAs(QString()));
        QVERIFY(QDir(folder->path()).isEmpty());
        QVERIFY(urls->opened.isEmpty());
    }

    void exportToAnUnwritablePlaceIsReported()
    {
        showList(QStringLiteral("p"));
        // The callback below writes into this local by reference, so it has to run while this
        // function is still active.
        QString notice;
        // A name with characters of markup in it reads as typed.
        const QString path = folder->filePath(QStringLiteral("missing & more/list.html"));
        // The callback is handed the window that follows the dialog. Anything but a message box is
        // closed and leaves notice empty, so the check on its first words fails instead of the
        // test hanging on an open window.
        QVERIFY(exportAs(path, [&notice](QWidget *w) {
            if (auto *box = qobject_cast<BWMessageBox *>(w)) {
                // As the box's label shows it.
                const QString informative = box->informativeText();
                // Turns the informative text into what is read on screen. If the text counts as
                // rich, "&amp;" becomes "&" again and the path can be compared as typed; a path
                // put in unescaped could come out changed.
                QTextDocument shown;
                if (Qt::mightBeRichText(informative))
                    shown.setHtml(informative);
                else
                    shown.setPlainText(informative);
                notice = box->text() + QLatin1Char('|') + shown.toPlainText();
                box->acceptButton()->click();
            } else {
                w->close();
            }
        }));
        QVERIFY2(notice.startsWith(QStringLiteral("The task list could not be exported|")), qPrintable(notice));
        // The folder "missing & more" was not created, so opening the file fails; the message has
        // to name the full path in quotes.
        QVERIFY2(notice.contains(QStringLiteral("\"%1\"").arg(path)), qPrintable(notice));
        QVERIFY(urls->opened.isEmpty());
        QVERIFY(!QFile::exists(path));
    }
};

// Q_OBJECT stands in a source file here, so moc's output has to be included below for the class to
// link.
TESSALY_TEST_MAIN(TestTLActionDockWidgetMail)
#include "tst_tlactiondockwidgetmail.moc"
