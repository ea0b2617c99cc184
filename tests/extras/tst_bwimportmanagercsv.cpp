/*
 * Feeds CSV files to BWImportManager and compares what lands in the project, context, item, link
 * and sync-log tables with hand-written expectations. The tests take two routes: importCsvFile is
 * called directly to check parsing, stored values and rollback, while startImport is driven
 * through its file dialog and message box by handlers that must be armed before the call. Before
 * each test row a fresh database is opened on the current backend and the clock is pinned, so row
 * counts and creation times are predictable. Tests of failing imports count the table rows before
 * and after, and expect the completion signal to stay silent.
 */
#include "BWImportManager.h"
#include "BWMessageBox.h"
#include "Clock.h"
#include "DialogDriver.h"
#include "MessageBoxWatch.h"
#include "ModelWriteChecks.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

using ModelWriteChecks::stored;

namespace {

// The eleven columns in the order the import expects. It is row 1 of the file, so the first line
// appended after it is row 2 in error messages.
const QString kHeader = QStringLiteral(
    "Task ID,Type,Task,Project,Context,Start Date,Due Date,Completion Date,Duration,Flagged,Notes\n");
// The order matters: importsTheFixture takes the first four entries as the tables whose rows carry
// uids and must be logged, so the log table itself has to stay last.
const QStringList kTables = { QStringLiteral("tlprojects"), QStringLiteral("tlcontexts"), QStringLiteral("tlitems"),
                              QStringLiteral("tlitemcontext"), QStringLiteral("tlsynclog") };

// Finds the window by its object name among the top-level widgets, so a test can look for it both
// while the import runs and after it should be gone. Gives nullptr when there is none.
QWidget *progressWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("importProgress"))
            return w;
    }
    return nullptr;
}

// Gives an empty string when the fixture cannot be opened; importsTheFixture_data checks for that
// before building its rows.
QString fixtureText()
{
    QFile file(TestEnvironment::sourcePath(QStringLiteral("tests/extras/data/tasklist.csv")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Takes the arguments as local time and gives the UTC text the database is expected to hold, so
// the expectations follow the time zone of the machine. In a zone two hours ahead of UTC,
// 2024-03-05 09:30 becomes "2024-03-05 07:30:00 +0000".
QString localAsStored(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        + QStringLiteral(" +0000");
}

// Runs a query that should find exactly one row. Any other number gives a marker such as "<0
// rows>" or "<2 rows>" instead of a value, so the comparison that follows fails and shows the
// count.
QString one(const QString &statement, const QVariantList &values = {})
{
    const QStringList found = TestDatabase::column(statement, values);
    return found.size() == 1 ? found.first() : QStringLiteral("<%1 rows>").arg(found.size());
}

// Works only while the name is unique in tlitems: after the same file was imported twice it would
// give "<2 rows>".
QString itemUid(const QString &name)
{
    return one(QStringLiteral("select uid from tlitems where name=?"), { name });
}

// Row counts of every table an import writes, to show that nothing changed.
QList<int> tableCounts()
{
    // The counts come in the order of kTables, so two lists taken at different times can be
    // compared entry by entry.
    QList<int> counts;
    for (const QString &table : kTables)
        counts << TestDatabase::count(table);
    return counts;
}

} // namespace

class TestBWImportManagerCsv : public QObject
{
    Q_OBJECT
private:
    // Shared by all tests and data rows of the run and removed with the test object. A file
    // written under a name used before replaces the earlier one.
    QTemporaryDir m_dir;

    // Gives the full path, or an empty string when the file could not be opened or written in
    // full; most callers check for that. The name matters beyond the path, because the import
    // names its two root rows after the file.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // Truncating keeps the tail of a longer file of the same name from surviving, as when
        // tasklist.csv is written again in another encoding. The file is closed when this function
        // returns, so its bytes are on disk before the import opens it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private Q_SLOTS:
    // Fills the global data table, so every test below runs once for each backend listed there,
    // multiplied by its own data rows.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Runs before every data row of every test. The fresh database is what lets the tests state
    // absolute row counts, and the pinned time is the one expected in created_dt.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        Clock::pin(QDateTime(QDate(2024, 3, 6), QTime(10, 0), QTimeZone::utc()));
    }
    // QTest calls this after a failed test too, so the pinned time does not leak into what runs
    // next.
    void cleanup() { Clock::unpin(); }

    // The same text in three encodings. All rows share one set of expectations, so the import has
    // to work out the encoding from the bytes alone.
    void importsTheFixture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = fixtureText();
        QVERIFY(!text.isEmpty());
        QTest::newRow("UTF-8, line feeds") << text.toUtf8();
        QString crlf = text;
        // This also changes line breaks inside quoted cells, yet the stored notes are still
        // expected to hold a plain "\n".
        crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // The three bytes are the byte-order mark in UTF-8. They must not count as part of the
        // first header cell, or the header would no longer match.
        QTest::newRow("UTF-8 with byte-order mark, CRLF") << QByteArray("\xef\xbb\xbf") + crlf.toUtf8();
        QStringEncoder cp1252("windows-1252");
        // Whether this encoding can be had by name depends on how Qt was built, so it is checked
        // before use.
        QVERIFY(cp1252.isValid());
        // The encoder returns a lazy object and converts only when that becomes a QByteArray.
        // Naming the type here makes the conversion happen before hasError() is asked, which then
        // tells of characters that Windows-1252 lacks.
        const QByteArray ansi = cp1252(text);
        QVERIFY(!cp1252.hasError());
        QTest::newRow("Windows-1252") << ansi;
    }
    void importsTheFixture()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeFile(QStringLiteral("tasklist.csv"), bytes);
        QVERIFY(!path.isEmpty());
        BWImportManager manager;
        QSignalSpy completed(&manager, &BWImportManager::importCompleted);
        QVERIFY2(manager.importCsvFile(path), qPrintable(manager.errorString()));
        QCOMPARE(completed.count(), 1);
        QVERIFY(manager.errorString().isEmpty());

        // The two trees: one root each, named after the file, holding one
        // row per distinct name in order of first appearance.
        const QString root = QStringLiteral("CSV Import - tasklist.csv");
        // A root is a row without a parent. If the import made two of them, or none, the marker
        // from one() would make the queries below fail.
        const QString projectRoot =
            one(QStringLiteral("select uid from tlprojects where name=? and super_uid is null"), { root });
        const QString contextRoot =
            one(QStringLiteral("select uid from tlcontexts where subject=? and super_uid is null"), { root });
        // Ordering by id gives the order of insertion, which is how the order of first appearance
        // in the file is checked.
        QCOMPARE(TestDatabase::column(QStringLiteral("select name from tlprojects where super_uid=? order by id"),
                                      { projectRoot }),
                 (QStringList{ "Garden", "Caf\u00e9 Ren\u00e9" }));
        QCOMPARE(TestDatabase::column(QStringLiteral("select subject from tlcontexts where super_uid=? order by id"),
                                      { contextRoot }),
                 (QStringList{ "Errands", "Computer", "Home", "T\u00e9l\u00e9phone" }));
        // The fresh database already holds three projects, those with GLOBAL uids that are left
        // out further down. The import adds its root, Garden and the café.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlprojects")), 3 + 3);
        // No contexts exist beforehand, so these are the root and the four names.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts")), 5);

        // Only action rows make items, whatever the letter case of their type.
        QCOMPARE(TestDatabase::column(QStringLiteral("select name from tlitems order by id")),
                 (QStringList{ "Buy seeds, soil and \"good\" gloves", "Compare prices", "Plant tomatoes",
                               "Order cr\u00e8me br\u00fbl\u00e9e", "Call Zo\u00eb", "Leave a message" }));
        const QString seeds = itemUid(QStringLiteral("Buy seeds, soil and \"good\" gloves"));
        const QString compare = itemUid(QStringLiteral("Compare prices"));
        const QString plant = itemUid(QStringLiteral("Plant tomatoes"));
        const QString order = itemUid(QStringLiteral("Order cr\u00e8me br\u00fbl\u00e9e"));
        const QString call = itemUid(QStringLiteral("Call Zo\u00eb"));
        const QString leave = itemUid(QStringLiteral("Leave a message"));
        const QString garden = one(QStringLiteral("select uid from tlprojects where name='Garden'"));
        // Found as the only other child of the import root, which keeps the accented name out of
        // the statement.
        const QString cafe = one(QStringLiteral("select uid from tlprojects where super_uid=? and name<>'Garden'"),
                                 { projectRoot });

        // Reads one column of one item; a column without a value is expected to come back as
        // "<null>".
        const auto item = [](const QString &uid, const QString &column) {
            return stored(QStringLiteral("tlitems"), column, uid);
        };
        QCOMPARE(item(seeds, QStringLiteral("tlprojects_uid")), garden);
        QCOMPARE(item(seeds, QStringLiteral("super_uid")), QStringLiteral("<null>"));
        QCOMPARE(item(seeds, QStringLiteral("start_dt")), localAsStored(2024, 3, 5, 9, 30));
        // The expected due time is local midnight at the start of 9 March, converted to UTC like
        // every other date.
        QCOMPARE(item(seeds, QStringLiteral("end_dt")), localAsStored(2024, 3, 9, 0));
        QCOMPARE(item(seeds, QStringLiteral("completed_dt")), QStringLiteral("<null>"));
        QCOMPARE(item(seeds, QStringLiteral("duration")), QStringLiteral("0:0:30"));
        QCOMPARE(item(seeds, QStringLiteral("flagged")), QStringLiteral("1"));
        QCOMPARE(item(seeds, QStringLiteral("comment")), QStringLiteral("Ask at the shop\nabout organic seeds"));
        QCOMPARE(item(seeds, QStringLiteral("task_type")), QStringLiteral("0"));
        QCOMPARE(item(seeds, QStringLiteral("priority")), QStringLiteral("1"));
        // The time pinned in init(), not the time the test runs.
        QCOMPARE(item(seeds, QStringLiteral("created_dt")), QStringLiteral("2024-03-06 10:00:00 +0000"));

        // 1.1.1 nests under 1.1; 1.2 does not nest under the project row 1.
        QCOMPARE(item(compare, QStringLiteral("super_uid")), seeds);
        QCOMPARE(item(compare, QStringLiteral("duration")), QStringLiteral("0:2:0"));
        QCOMPARE(item(compare, QStringLiteral("flagged")), QStringLiteral("0"));
        QCOMPARE(item(compare, QStringLiteral("comment")), QStringLiteral("<null>"));
        QCOMPARE(item(plant, QStringLiteral("super_uid")), QStringLiteral("<null>"));
        QCOMPARE(item(plant, QStringLiteral("end_dt")), localAsStored(2024, 5, 15, 18));
        QCOMPARE(item(plant, QStringLiteral("completed_dt")), localAsStored(2024, 5, 16, 10));
        QCOMPARE(item(plant, QStringLiteral("duration")), QStringLiteral("1:0:0"));
        QCOMPARE(item(plant, QStringLiteral("comment")), QStringLiteral("Water them well"));

        // A due date that does not read, and a flag that is no number.
        QCOMPARE(item(order, QStringLiteral("tlprojects_uid")), cafe);
        QCOMPARE(item(order, QStringLiteral("end_dt")), QStringLiteral("<null>"));
        // The text that could not be read as a date is not lost: it is added to the note on a line
        // of its own, after the name of its column.
        QCOMPARE(item(order, QStringLiteral("comment")), QStringLiteral("Bob's favourite\nDue date: soon"));
        QCOMPARE(item(order, QStringLiteral("duration")), QStringLiteral("0:1:30"));
        QCOMPARE(item(order, QStringLiteral("flagged")), QStringLiteral("0"));

        // Rows without a project go to the import project.
        QCOMPARE(item(call, QStringLiteral("tlprojects_uid")), projectRoot);
        QCOMPARE(item(call, QStringLiteral("flagged")), QStringLiteral("1"));
        QCOMPARE(item(leave, QStringLiteral("tlprojects_uid")), projectRoot);
        QCOMPARE(item(leave, QStringLiteral("super_uid")), call);
        QCOMPARE(item(leave, QStringLiteral("duration")), QStringLiteral("<null>"));
        // A duration that does not read is treated like the due date above: the column stays empty
        // and the text moves into the note, which here has nothing else in it.
        QCOMPARE(item(leave, QStringLiteral("comment")), QStringLiteral("Duration: m"));

        // One link per action row; a shared context name is one context.
        QCOMPARE(TestDatabase::column(QStringLiteral("select c.subject from tlitemcontext l, tlitems i, tlcontexts c "
                                                     "where l.itemuid=i.uid and l.contextuid=c.uid order by i.id")),
                 (QStringList{ "Errands", "Computer", "Home", "Errands", "T\u00e9l\u00e9phone", "T\u00e9l\u00e9phone" }));

        // Every row has a uid of its own and one "INSERT" line in the sync log.
        QStringList uids;
        // Takes the four data tables without the sync log, and skips the projects that were there
        // before the import.
        for (const QString &table : kTables.mid(0, 4))
            uids += TestDatabase::column(QStringLiteral("select uid from %1 where uid not like 'GLOBAL%'").arg(table));
        // Projects, contexts, items and links in that order, each figure including the root where
        // there is one: 20 in all.
        QCOMPARE(uids.size(), 3 + 5 + 6 + 6);
        QCOMPARE(QSet<QString>(uids.begin(), uids.end()).size(), uids.size());
        const QStringList log = ModelWriteChecks::syncLog();
        QCOMPARE(log.size(), uids.size());
        // The project root has to be written and logged before anything else.
        QCOMPARE(log.first(), QStringLiteral("INSERT tlprojects ") + projectRoot);
        // The leading space ties the match to the start of the uid within the log line. Together
        // with the equal sizes above, one line for each uid means that no row is missing and none
        // is logged twice.
        for (const QString &uid : uids)
            QVERIFY2(log.filter(QLatin1Char(' ') + uid).size() == 1, qPrintable(uid));
        QCOMPARE(log.filter(QStringLiteral("INSERT tlitemcontext ")).size(), 6);
    }

    // Files as other programs write them, and values longer than their
    // columns: the database holds the same after the import on either
    // backend.
    void fileShapes_data()
    {
        // Each expected entry packs several columns into one string joined by "|", in the form the
        // queries of fileShapes() build. For a row that must fail, the three lists stay empty and
        // only the error text is looked at.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QStringList>("items");    // "name|comment|project", in file order
        QTest::addColumn<QStringList>("projects"); // "name|comment", the root first
        QTest::addColumn<QStringList>("contexts"); // "subject|comment", the root first
        QTest::addColumn<int>("shortened");
        QTest::addColumn<QString>("error"); // "" when it lands

        // The character after the 254 letters lies outside the basic plane and takes two QChars.
        // It is thus the 255th character but ends at QChar 256, so a limit of 255 characters must
        // keep it whole, where a cut at 255 QChars would split it.
        const QString longName = QString(254, QLatin1Char('n')) + QStringLiteral("\U0001F600 and more");
        const QString cutName = longName.left(256); // 254 letters and the two halves of one character
        // 308 characters, past the 255 that are kept in the name column.
        const QString longProject = QStringLiteral("Project ") + QString(300, QLatin1Char('p'));
        const QString longContext = QStringLiteral("Context ") + QString(300, QLatin1Char('c'));
        // 250 characters, still short enough for common file systems. With the 13 characters of
        // "CSV Import - " in front, the name of the root reaches 263 and has to be cut.
        const QString longFile = QString(246, QLatin1Char('f')) + QStringLiteral(".csv");
        const QString longRoot = QStringLiteral("CSV Import - ") + longFile;

        // The first row ends after its project; the cells it lacks count as empty. The second has
        // all eleven.
        QTest::newRow("short rows") << "short.csv"
                                    << QByteArray("1,Action,Short,Garden\n2,Action,Full,Garden,Home,,,,30m,1,Note\n")
                                    << QStringList{ "Short|<null>|Garden", "Full|Note|Garden" }
                                    << QStringList{ "CSV Import - short.csv|<null>", "Garden|<null>" }
                                    << QStringList{ "CSV Import - short.csv|<null>", "Home|<null>" } << 0 << "";
        // Lines holding only spaces and tabs are skipped and do not turn into rows.
        QTest::newRow("lines of blanks") << "blank.csv" << QByteArray("1,Action,A,P\n  \t\n\t\n2,Action,B,P\n")
                                         << QStringList{ "A|<null>|P", "B|<null>|P" }
                                         << QStringList{ "CSV Import - blank.csv|<null>", "P|<null>" }
                                         << QStringList{ "CSV Import - blank.csv|<null>" } << 0 << "";
        // Inside quotes a form feed is part of the note. Outside them it ends a row just as a line
        // break does, and one followed by a line break adds no row between B and C.
        QTest::newRow("form feeds") << "pages.csv"
                                    << QByteArray("1,Action,A,P,,,,,,,\"one\fpage\"\f2,Action,B,P\f\n3,Action,C\n")
                                    << QStringList{ "A|one\fpage|P", "B|<null>|P", "C|<null>|CSV Import - pages.csv" }
                                    << QStringList{ "CSV Import - pages.csv|<null>", "P|<null>" }
                                    << QStringList{ "CSV Import - pages.csv|<null>" } << 0 << "";
        // The second data row has one cell too many. Counting the header it is row 3, and the good
        // row before it must not be kept either.
        QTest::newRow("long row") << "long.csv" << QByteArray("1,Action,A,P,C,,,,,,\n2,Action,B,P,C,,,,,,,extra\n")
                                  << QStringList() << QStringList() << QStringList() << 0
                                  << "Row 3 (line 3) has 12 columns instead of 11";
        // A name that is cut is kept in full in the comment, ahead of the row's own note. The
        // count is 3 because the long project and context are counted once each, although both
        // rows name them.
        QTest::newRow("long names") << "names.csv"
                                    << (QStringLiteral("1,Action,\"%1\",%2,%3,,,,,,Note\n2,Action,Other,%2,%3\n")
                                            .arg(longName, longProject, longContext))
                                           .toUtf8()
                                    << QStringList{ cutName + "|" + longName + "\nNote|" + longProject.left(255),
                                                    "Other|<null>|" + longProject.left(255) }
                                    << QStringList{ "CSV Import - names.csv|<null>",
                                                    longProject.left(255) + "|" + longProject }
                                    << QStringList{ "CSV Import - names.csv|<null>",
                                                    longContext.left(255) + "|" + longContext }
                                    << 3 << "";
        // The name of the file is cut in both trees, so the project root and the context root
        // count as one shortened name each.
        QTest::newRow("long file name") << longFile << QByteArray("1,Action,A\n")
                                        << QStringList{ "A|<null>|" + longRoot.left(255) }
                                        << QStringList{ longRoot.left(255) + "|" + longRoot }
                                        << QStringList{ longRoot.left(255) + "|" + longRoot } << 2 << "";
    }
    void fileShapes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, rows);
        QFETCH(QStringList, items);
        QFETCH(QStringList, projects);
        QFETCH(QStringList, contexts);
        QFETCH(int, shortened);
        QFETCH(QString, error);
        const QString path = writeFile(name, kHeader.toUtf8() + rows);
        QVERIFY(!path.isEmpty());
        const QList<int> before = tableCounts();
        BWImportManager manager;
        QSignalSpy completed(&manager, &BWImportManager::importCompleted);
        const bool imported = manager.importCsvFile(path);
        // A file that must be refused ends here: the reason is given, no signal is sent and no row
        // is left behind.
        if (!error.isEmpty()) {
            QVERIFY(!imported);
            QVERIFY2(manager.errorString().contains(error), qPrintable(manager.errorString()));
            QCOMPARE(completed.count(), 0);
            QCOMPARE(tableCounts(), before);
            return;
        }
        QVERIFY2(imported, qPrintable(manager.errorString()));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(manager.lastSummary().shortened, shortened);
        QCOMPARE(manager.lastSummary().items, items.size());
        // Joining a null with || would make the whole string null, hence the coalesce. The join
        // also drops an item whose project does not exist, which would show as a missing entry.
        QCOMPARE(TestDatabase::column(QStringLiteral(
                     "select i.name || '|' || coalesce(i.comment, '<null>') || '|' || p.name from tlitems i, tlprojects p "
                     "where i.tlprojects_uid=p.uid order by i.id")),
                 items);
        // The projects that came with the database are filtered out; contexts need no such filter
        // because a fresh database has none.
        QCOMPARE(TestDatabase::column(QStringLiteral("select name || '|' || coalesce(comment, '<null>') from tlprojects "
                                                     "where uid not like 'GLOBAL%' order by id")),
                 projects);
        QCOMPARE(TestDatabase::column(QStringLiteral("select subject || '|' || coalesce(comment, '<null>') from "
                                                     "tlcontexts order by id")),
                 contexts);
        // Every row came with its sync-log row.
        const int links = TestDatabase::count(QStringLiteral("tlitemcontext"));
        // The links are counted from their table because the data rows do not state how many they
        // expect.
        QCOMPARE(ModelWriteChecks::syncLog().size(), items.size() + projects.size() + contexts.size() + links);
    }

    void headerAloneMakesTheTwoRoots()
    {
        // The apostrophe would end a string literal in SQL, so the name only arrives whole if it
        // is handled as a value.
        const QString path = writeFile(QStringLiteral("Bob's list.csv"), kHeader.toUtf8());
        BWImportManager manager;
        QSignalSpy completed(&manager, &BWImportManager::importCompleted);
        QVERIFY2(manager.importCsvFile(path), qPrintable(manager.errorString()));
        QCOMPARE(completed.count(), 1);
        const QString root = QStringLiteral("CSV Import - Bob's list.csv");
        QCOMPARE(TestDatabase::count(QStringLiteral("tlprojects"), QStringLiteral("name=?"), { root }), 1);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts"), QStringLiteral("subject=?"), { root }), 1);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), 0);
        // One log line for each root and nothing more.
        QCOMPARE(ModelWriteChecks::syncLog().size(), 2);
    }

    // The same file with the same Task IDs is imported twice by one manager. Parents must be
    // looked up within the current import only, or the second copy would nest under items of the
    // first.
    void importingAgainMakesASecondTree()
    {
        const QString path = writeFile(QStringLiteral("tasklist.csv"), fixtureText().toUtf8());
        BWImportManager manager;
        QVERIFY(manager.importCsvFile(path));
        QVERIFY(manager.importCsvFile(path));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlprojects"), QStringLiteral("name=?"),
                                     { QStringLiteral("CSV Import - tasklist.csv") }),
                 2);
        // Six items from each import.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), 12);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("name='Compare prices'")), 2);
        // Each copy nests under its own parent.
        QCOMPARE(TestDatabase::column(QStringLiteral("select distinct super_uid from tlitems where name='Compare prices'"))
                     .size(),
                 2);
    }

    // Each row breaks one thing, and the error must contain the given reason. An empty name means
    // that no file is written at all.
    void brokenFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // A valid row, so the header or the open quote beside it is the only thing wrong.
        const QByteArray row = "1,Action,Do,P,C,,,,,,\n";
        QTest::newRow("missing file") << "" << QByteArray() << "could not be opened";
        QTest::newRow("wrong header") << "header.csv"
                                      << QByteArray("Task ID,Type,Name,Project,Context,a,b,c,d,e,f\n") + row
                                      << "expected layout";
        // The length is passed because the data holds zero bytes; without it the array would end
        // at the first of them.
        QTest::newRow("binary") << "binary.csv" << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16)
                                << "not a text file";
        QTest::newRow("quote left open") << "open.csv" << kHeader.toUtf8() + row + "2,Action,\"Do\n"
                                         << "not closed";
    }
    void brokenFilesChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // No test writes absent.csv, so the path points into an existing folder but to no file.
        const QString path = name.isEmpty() ? m_dir.filePath(QStringLiteral("absent.csv")) : writeFile(name, bytes);
        QVERIFY(!path.isEmpty());
        const QList<int> before = tableCounts();
        BWImportManager manager;
        QSignalSpy completed(&manager, &BWImportManager::importCompleted);
        QVERIFY(!manager.importCsvFile(path));
        QVERIFY2(manager.errorString().contains(reason), qPrintable(manager.errorString()));
        // The message has to name the file the way the platform writes paths.
        QVERIFY2(manager.errorString().contains(QDir::toNativeSeparators(path)), qPrintable(manager.errorString()));
        QCOMPARE(completed.count(), 0);
        QCOMPARE(tableCounts(), before);
    }

    // A statement that fails halfway takes back everything written before it.
    void aFailedRowRollsBackTheImport()
    {
        const QString path = writeFile(QStringLiteral("tasklist.csv"), fixtureText().toUtf8());
        // The table is shown to be empty before it is replaced, so dropping it takes no data away.
        QVERIFY(TestDatabase::column(QStringLiteral("select uid from tlitemcontext")).isEmpty());
        // Context links that no insert can satisfy.
        QSqlQuery ddl(QSqlDatabase::database(QStringLiteral("MASTER")));
        QVERIFY(ddl.exec(QStringLiteral("drop table tlitemcontext")));
        // The check refuses any row that names an item. The import therefore fails at its first
        // context link, when rows of other tables have already been written and must be taken
        // back.
        QVERIFY2(ddl.exec(QStringLiteral("create table tlitemcontext (uid varchar(200), itemuid varchar(200) "
                                         "check (itemuid is null), contextuid varchar(200), type varchar(1))")),
                 qPrintable(ddl.lastError().text()));
        // Counted after the table was replaced, so only the import can make a difference. The sync
        // log is included because its lines have to vanish with the rows they describe.
        const QList<int> before = { TestDatabase::count(QStringLiteral("tlprojects")),
                                    TestDatabase::count(QStringLiteral("tlcontexts")),
                                    TestDatabase::count(QStringLiteral("tlitems")),
                                    TestDatabase::count(QStringLiteral("tlsynclog")) };
        BWImportManager manager;
        QSignalSpy completed(&manager, &BWImportManager::importCompleted);
        QVERIFY(!manager.importCsvFile(path));
        // The first action row is row 3 of the file.
        QVERIFY2(manager.errorString().contains(QLatin1String("the context link of row 3 could not be saved")),
                 qPrintable(manager.errorString()));
        QCOMPARE(completed.count(), 0);
        const QList<int> after = { TestDatabase::count(QStringLiteral("tlprojects")),
                                   TestDatabase::count(QStringLiteral("tlcontexts")),
                                   TestDatabase::count(QStringLiteral("tlitems")),
                                   TestDatabase::count(QStringLiteral("tlsynclog")) };
        QCOMPARE(after, before);
    }

    // The path of the Import command: the file dialog, the import under a
    // wait cursor and a progress window, then the box that tells what came.
    void startImportAsksForAFile_data()
    {
        // The total is the sum of the parts: for the fixture, 2 roots + 2 projects + 4 contexts +
        // 6 items = 14.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<int>("total"); // rows to write: two roots, the names, the items
        // Project rows give their projects: nothing of the fixture is left out.
        QTest::newRow("the fixture") << fixtureText().toUtf8()
                                     << QStringList{ "\"chosen.CSV\" was imported: 6 tasks, 2 projects and 4 contexts",
                                                     "under \"CSV Import - chosen.CSV\"" }
                                     << 14;
        // The task name has 300 letters and the context 256, one more than is kept, so both are
        // counted as shortened.
        QTest::newRow("long names") << kHeader.toUtf8() + "1,Action," + QByteArray(300, 'n') + ",P," + QByteArray(256, 'c')
                + "\n"
                                    << QStringList{ "1 task, 1 project and 1 context",
                                                    "2 names were longer than the database keeps" }
                                    << 5;
        // Rows of other types are named with the reason they were left out.
        QTest::newRow("Information and Decision rows")
            << kHeader.toUtf8() + "1,Action,Do it,P,Home\n2,Information,Read this,P,\n3,Decision,Choose,Q,Desk\n"
            << QStringList{ "1 task, 2 projects and 2 contexts",
                            "2 rows were not imported: 1 Information row and 1 Decision row. Tessaly imports only "
                            "Action rows; a project or context any row names is still added." }
            << 7;
        // The type is shown as the file spells it, and a single row gets a sentence of its own
        // form.
        QTest::newRow("one row of another type")
            << kHeader.toUtf8() + "1,Action,Do it,P,\n2,decision,Choose,P,\n"
            << QStringList{ "1 task, 1 project and 0 contexts",
                            "1 decision row was not imported: Tessaly imports only Action rows; a project or "
                            "context any row names is still added." }
            << 4;
        // Types are grouped without regard to letter case under the spelling met first, so
        // INFORMATION joins Information. Rows without a type form a group too, and a Project row
        // counts as left out when it names no project.
        QTest::newRow("several of a type, one without")
            << kHeader.toUtf8() + "1,Action,A,,\n2,Information,B,,\n3,INFORMATION,C,,\n4,,D,,\n5,Project,,,\n"
            << QStringList{ "4 rows were not imported: 2 Information rows, 1 row without a type and 1 Project row. "
                            "Tessaly imports only Action rows; a project or context any row names is still added." }
            << 3;
        // Four types are named and the remaining rows are summed up: two Idea rows and one Folder
        // row make the 3 of other types, and 4 + 3 gives 7.
        QTest::newRow("many types")
            << kHeader.toUtf8() + "1,Action,A,,\n2,Note,B,,\n3,Event,C,,\n4,Habit,D,,\n5,Goal,E,,\n6,Idea,F,,\n"
                                  "7,Idea,G,,\n8,Folder,H,,\n"
            << QStringList{ "7 rows were not imported: 1 Note row, 1 Event row, 1 Habit row, 1 Goal row and 3 rows "
                            "of other types. Tessaly imports only Action rows; a project or context any row "
                            "names is still added." }
            << 3;
    }
    void startImportAsksForAFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, told);
        QFETCH(int, total);
        // Only a file with rows left out speaks of them.
        const bool leavesOut = told.last().contains(QLatin1String("not imported"));
        // The capital extension must still be taken as CSV, although the dialog's filter is
        // written in small letters.
        const QString path = writeFile(QStringLiteral("chosen.CSV"), bytes);
        BWImportManager manager;
        QStringList events;
        bool busy = false;
        bool windowUp = false;
        // Records the order of events and looks at the screen from inside the import, which is the
        // only moment the cursor and the progress window can be seen.
        connect(&manager, &BWImportManager::importProgress, this, [&](int done, int all) {
            events << QStringLiteral("progress %1/%2").arg(done).arg(all);
            // The opening signal is only recorded. The checks and the timer belong to the later
            // one, which reports rows as done.
            if (done == 0)
                return;
            // Inside the import's transaction.
            const QCursor *cursor = QGuiApplication::overrideCursor();
            busy = cursor && cursor->shape() == Qt::WaitCursor;
            const QWidget *window = progressWindow();
            windowUp = window && window->isVisible() && window->windowModality() == Qt::ApplicationModal;
            // A timer due now runs only once the import has landed.
            QTimer::singleShot(0, this, [&events] { events << QStringLiteral("timer"); });
        });
        connect(&manager, &BWImportManager::importCompleted, this, [&events] { events << QStringLiteral("completed"); });
        // Set up beforehand, like the answer to the file dialog, because startImport() does not
        // return until both have been dealt with.
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        QString title;
        QStringList filters;
        // A QVERIFY that fails in here leaves only this function, so whether the dialog was
        // answered is checked again after startImport().
        const auto answered = DialogDriver::answerNextModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            dialog->selectFile(path);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();
        });
        manager.startImport();
        QVERIFY(*answered);
        QCOMPARE(title, QStringLiteral("Import"));
        QCOMPARE(filters, (QStringList{ "Comma Separated Values (*.csv)", "MLO files (*.mlo)" }));
        // The timer coming last shows that no events were handled between the last progress signal
        // and the completion, so nothing else could run in the middle of the transaction.
        QCOMPARE(events, (QStringList{ QStringLiteral("progress 0/%1").arg(total),
                                       QStringLiteral("progress %1/%1").arg(total), "completed", "timer" }));
        QVERIFY(busy);
        QVERIFY(windowUp);
        // Both the wait cursor and the progress window must be gone once the command is over.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(progressWindow(), nullptr);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.seen().first().text, QStringLiteral("Import finished"));
        // The file name shows as typed, its quotes and all.
        const QString shown = boxes.seen().first().shownInformativeText;
        for (const QString &part : told)
            QVERIFY2(shown.contains(part), qPrintable(shown));
        // Works both ways: the phrase has to appear when rows were left out, and must not when
        // none were.
        QVERIFY2(shown.contains(QLatin1String("not imported")) == leavesOut, qPrintable(shown));
    }

    // Rejecting the dialog ends the command quietly, with no signal and no new rows.
    void startImportCancelled()
    {
        BWImportManager manager;
        QSignalSpy completed(&manager, &BWImportManager::importCompleted);
        const QList<int> before = tableCounts();
        const auto answered = DialogDriver::answerNextModal([](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            QVERIFY(dialog);
            dialog->reject();
        });
        manager.startImport();
        QVERIFY(*answered);
        QCOMPARE(completed.count(), 0);
        QCOMPARE(tableCounts(), before);
    }

    // Files that cannot be imported are named in a message box.
    void startImportTellsWhyNothingCame_data()
    {
        // The MLO file is turned away for its format, the CSV file for its content, and the two
        // cases carry different headings.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("MLO file") << "outline.mlo" << QByteArray("<?xml version=\"1.0\"?><MyLifeOrganized/>")
                                  << "This file format is not supported" << "MLO files cannot be read";
        QTest::newRow("broken CSV") << "broken.csv" << QByteArray("a,b,c\n") << "Import failed"
                                    << "expected layout";
    }
    void startImportTellsWhyNothingCame()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const QString path = writeFile(name, bytes);
        BWImportManager manager;
        QSignalSpy completed(&manager, &BWImportManager::importCompleted);
        const QList<int> before = tableCounts();
        QString shownTitle;
        QString shownText;
        // Stays null until the file dialog has come up, so the check at the end tests the pointer
        // before what it points to.
        std::shared_ptr<bool> boxAnswered;
        const auto fileAnswered = DialogDriver::answerNextModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            QVERIFY(dialog);
            // The box comes up once the dialog has gone.
            boxAnswered = DialogDriver::answerNextModal([&](QWidget *w) {
                auto *box = qobject_cast<BWMessageBox *>(w);
                QVERIFY(box);
                shownTitle = box->text();
                // Turned into the text a user would see, so that the check for "&quot;" below
                // finds quotes that were escaped twice or escaped for plain text.
                shownText = MessageBoxWatch::shownText(box->informativeText());
                box->acceptButton()->click();
            });
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        });
        manager.startImport();
        QVERIFY(*fileAnswered);
        QVERIFY(boxAnswered && *boxAnswered);
        QCOMPARE(shownTitle, title);
        QVERIFY2(shownText.contains(text), qPrintable(shownText));
        QVERIFY2(shownText.contains(name), qPrintable(shownText));
        QVERIFY2(!shownText.contains(QLatin1String("&quot;")), qPrintable(shownText));
        QCOMPARE(completed.count(), 0);
        QCOMPARE(tableCounts(), before);
    }
};

// Supplies the program's main function. The moc file has to be included after it because a class
// with Q_OBJECT is declared in this source file and not in a header.
TESSALY_TEST_MAIN(TestBWImportManagerCsv)
#include "tst_bwimportmanagercsv.moc"
