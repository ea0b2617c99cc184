/*
 * Checks that the storage page switches to another SQLite file completely or not at all. A test
 * stores keys, builds the page, registers the answer to the file dialog and clicks "Select..." or
 * "Create new..."; on success the page rewrites the database keys and signals the change. For a
 * new file the page emits a signal with the path, and the slot connected by the test creates it.
 * Two tests work on a database in use and check, partly from a second process, that showing its
 * folder in a file dialog does not cost the owner its SQLite locks.
 */
#include "BWDBHelper.h"
#include "BWMessageBox.h"
#include "DatabaseLocks.h"
#include "DialogDriver.h"
#include "PreferencesDBHandlerLocal.h"
#include "PreferencesTestSupport.h"
#include "SecretStore.h"
#include "StoragePage.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <signal.h>

namespace {

// Names the password in two places: the QSettings key, which is stored empty, and the entry in
// SecretStore that holds the text.
const QString kPasswordKey = QStringLiteral("prefDBLoginPassword");

QString folder()
{
    return QDir::tempPath() + QStringLiteral("/storage");
}

QString makeDatabase(const QString &name)
{
    const QString path = folder() + QLatin1Char('/') + name;
    PreferencesDBHandlerLocal().createDatabaseWithPath(path);
    return path;
}

QString makeTextFile(const QString &name)
{
    const QString path = folder() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // 34 bytes times 200 makes 6800, well beyond SQLite's 100-byte header, so the file has to be
    // refused for its content. An empty file would not do, since SQLite takes that for a new
    // database.
    f.write(QByteArray("This is a letter, not a database.\n").repeated(200));
    return path;
}

// A proper SQLite file that opens without error but holds a single foreign table, so it has to be
// turned down for its tables and not for its format.
QString makeDatabaseWithoutItems(const QString &name)
{
    const QString path = folder() + QLatin1Char('/') + name;
    {
        // The block ends the life of `db` and the query before removeDatabase(). Qt requires this
        // and warns if a connection is removed while something still refers to it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("OTHER"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("create table notes (body text)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("OTHER"));
    return path;
}

// A file that cannot be opened gives an empty array, unlike the 32 bytes of a hash. A path without
// a file therefore compares equal before and after as long as no file appears there.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The database keys as a server set-up left them.
void storeServerKeys(const QString &currentFile)
{
    QSettings s;
    // The kind is 0, local, although the server fields are filled in: the tests need the file
    // buttons, which a stored kind of 1 or 2 would hide, and also something to clear.
    s.setValue("prefDBDatabaseSelection", 0);
    s.setValue("prefDBServerAddress", "db.example.org:5433");
    s.setValue("prefDBDatabaseName", currentFile);
    s.setValue("prefDBLoginUser", "tl1");
    s.setValue(kPasswordKey, QString());
    s.sync();
    SecretStore::write(kPasswordKey, QStringLiteral("server-secret"));
}

// A snapshot for comparing before and after. Values become strings, so 0 and "0" count as equal.
// The secret in SecretStore is not part of it and needs a check of its own.
QMap<QString, QString> storedKeys()
{
    QSettings s;
    QMap<QString, QString> out;
    for (const QString &key : s.allKeys())
        out.insert(key, s.value(key).toString());
    return out;
}

// An item of the Inbox stored on "MASTER".
bool storeItem(const QString &uid)
{
    return BWDBHelper::runCommandWithSyncLog(
        QStringLiteral("insert into tlitems (uid, name, tlprojects_uid) values (?, ?, 'GLOBAL INBOX')"), { uid, uid },
        QStringLiteral("INSERT"), QStringLiteral("tlitems"), uid);
}

// Returns the next line without its line end, or a null string when the time is up or the process
// ends first.
QString readLine(QProcess &process, int timeoutMs = 20000)
{
    // One deadline for the whole line: output may arrive in pieces, and waiting for each piece
    // uses up what is left of the time.
    QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || !process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return QString();
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

} // namespace

class TestStoragePage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        PreferencesTestSupport::clearSettings();
        // The secret is kept apart from QSettings, so clearing the settings would leave it behind.
        SecretStore::remove(kPasswordKey);
        PreferencesTestSupport::freshFolder(QStringLiteral("storage"));
    }

    void rowsFollowTheStoredKind_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("fileRows");
        // An invalid QVariant stands for no key at all, which the page treats like kind 0.
        QTest::newRow("nothing stored") << QVariant() << "Local (SQLite)" << true;
        QTest::newRow("local") << QVariant(0) << "Local (SQLite)" << true;
        QTest::newRow("server") << QVariant(1) << "Server (PostgreSQL)" << false;
        QTest::newRow("cloud") << QVariant(2) << "Cloud (Online)" << false;
        // A kind outside 0 to 2 selects no entry: the box shows an empty text and the file rows
        // are missing.
        QTest::newRow("unknown kind") << QVariant(7) << "" << false;
    }
    void rowsFollowTheStoredKind()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(bool, fileRows);
        if (stored.isValid()) {
            QSettings s;
            s.setValue("prefDBDatabaseSelection", stored);
            s.setValue("prefDBDatabaseName", "/data/work.tdb");
        }
        // Compared at the end, because merely building the page must not write defaults into the
        // settings, not even the name "talliards" that it shows when none is stored.
        const QMap<QString, QString> before = storedKeys();
        StoragePage page;
        auto *kind = page.findChild<QComboBox *>();
        QCOMPARE(kind->count(), 3);
        QCOMPARE(kind->itemText(0), QStringLiteral("Local (SQLite)"));
        QCOMPARE(kind->currentText(), shown);

        auto *path = page.findChild<QLineEdit *>();
        QCOMPARE(path != nullptr, fileRows);
        QCOMPARE(PreferencesTestSupport::pushButton(&page, "Select...") != nullptr, fileRows);
        QCOMPARE(PreferencesTestSupport::pushButton(&page, "Create new...") != nullptr, fileRows);
        QStringList labels;
        for (QLabel *label : page.findChildren<QLabel *>())
            labels << label->text();
        QCOMPARE(labels, fileRows ? QStringList({ "Database:", "Path:" }) : QStringList({ "Database:" }));
        if (path) {
            QVERIFY(!path->isEnabled());
            QCOMPARE(path->text(), stored.isValid() ? QStringLiteral("/data/work.tdb") : QStringLiteral("talliards"));
        }
        QCOMPARE(storedKeys(), before);
    }

    void choosingAnotherKindChangesNothing()
    {
        StoragePage page;
        auto *kind = page.findChild<QComboBox *>();
        QSignalSpy changed(&page, &StoragePage::defaultDatabaseChanged);
        // Entry 1 is the server. The file rows stay all the same, since a choice in the box
        // neither stores a kind nor rebuilds the page.
        kind->setCurrentIndex(1);
        QVERIFY(page.findChild<QLineEdit *>());
        QVERIFY(PreferencesTestSupport::pushButton(&page, "Select..."));
        QCOMPARE(storedKeys(), (QMap<QString, QString>()));
        QCOMPARE(changed.count(), 0);
    }

    void selectSwitchesToAnExistingDatabase()
    {
        const QString current = makeDatabase("current.tdb");
        const QString other = makeDatabase("other.tdb");
        storeServerKeys(current);
        StoragePage page;
        QSignalSpy created(&page, &StoragePage::createDatabaseWithPath);
        QSignalSpy changed(&page, &StoragePage::defaultDatabaseChanged);
        QString nameOnDiskWhenSignalled;
        // Runs while the signal is being delivered and looks at the settings file on disk. The
        // name has to be written out before the signal, or a receiver that reads the file would
        // still find the old one.
        connect(&page, &StoragePage::defaultDatabaseChanged, this, [&] {
            nameOnDiskWhenSignalled = PreferencesTestSupport::settingsFileText().contains(QStringLiteral("prefDBDatabaseName=") + other)
                ? other
                : QString();
        });

        auto seen = std::make_shared<DialogDriver::FileDialogSeen>();
        auto answered = DialogDriver::answerNextFileDialog(other, seen);
        PreferencesTestSupport::pushButton(&page, "Select...")->click();
        QVERIFY(*answered);
        QVERIFY(seen->fileDialog);
        QCOMPARE(seen->caption, QStringLiteral("Open Tessaly Database"));
        QCOMPARE(seen->nameFilters, QStringList({ "Tessaly Database Files (*.tdb)" }));
        QVERIFY(!seen->save);
        QCOMPARE(seen->directory, QFileInfo(current).absolutePath());

        // The complete set of keys: the server fields are emptied but kept, and an additional key
        // would fail the comparison.
        const QMap<QString, QString> expected {
            { "prefDBDatabaseSelection", "0" }, { "prefDBServerAddress", "" }, { "prefDBDatabaseName", other },
            { "prefDBLoginUser", "" },          { kPasswordKey, "" },
        };
        QCOMPARE(storedKeys(), expected);
        QCOMPARE(nameOnDiskWhenSignalled, other);
        QCOMPARE(page.findChild<QLineEdit *>()->text(), other);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(created.count(), 0);
        // The server's password goes with the server, and never into the file.
        QCOMPARE(SecretStore::read(kPasswordKey), QString());
        QVERIFY(!PreferencesTestSupport::settingsFileText().contains(QStringLiteral("server-secret")));
    }

    void selectingTheCurrentFileSignalsAgain()
    {
        const QString current = makeDatabase("current.tdb");
        storeServerKeys(current);
        StoragePage page;
        QSignalSpy changed(&page, &StoragePage::defaultDatabaseChanged);
        // Both rounds select the file that is already stored. The signal has to come each time, so
        // the count is 1 and then 2.
        for (int round = 1; round <= 2; ++round) {
            auto answered = DialogDriver::answerNextFileDialog(current);
            PreferencesTestSupport::pushButton(&page, "Select...")->click();
            QVERIFY(*answered);
            QCOMPARE(changed.count(), round);
        }
        QCOMPARE(QSettings().value("prefDBDatabaseName").toString(), current);
        QCOMPARE(QSettings().value("prefDBServerAddress").toString(), QString());
    }

    void createMakesTheFileBeforeAnyKeyNamesIt()
    {
        const QString current = makeDatabase("current.tdb");
        storeServerKeys(current);
        const QString fresh = folder() + QStringLiteral("/fresh.tdb");
        StoragePage page;
        QSignalSpy changed(&page, &StoragePage::defaultDatabaseChanged);
        QStringList asked;
        QString nameWhenAsked;
        // Called from within the page's emit, so the file exists when the page goes on. The
        // settings must still name the old file at this moment; otherwise a failed creation would
        // leave them naming a file that does not exist.
        connect(&page, &StoragePage::createDatabaseWithPath, this, [&](const QString &path) {
            asked << path;
            nameWhenAsked = QSettings().value("prefDBDatabaseName").toString();
            PreferencesDBHandlerLocal().createDatabaseWithPath(path);
        });

        auto seen = std::make_shared<DialogDriver::FileDialogSeen>();
        auto answered = DialogDriver::answerNextFileDialog(fresh, seen);
        PreferencesTestSupport::pushButton(&page, "Create new...")->click();
        QVERIFY(*answered);
        QCOMPARE(seen->caption, QStringLiteral("Create Tessaly Database"));
        QCOMPARE(seen->nameFilters, QStringList({ "Tessaly Database Files (*.tdb)" }));
        QVERIFY(seen->save);
        QCOMPARE(seen->directory, QFileInfo(current).absolutePath());

        QCOMPARE(asked, QStringList({ fresh }));
        QCOMPARE(nameWhenAsked, current);
        QCOMPARE(QSettings().value("prefDBDatabaseName").toString(), fresh);
        QCOMPARE(QSettings().value("prefDBLoginUser").toString(), QString());
        QCOMPARE(SecretStore::read(kPasswordKey), QString());
        QCOMPARE(page.findChild<QLineEdit *>()->text(), fresh);
        QCOMPARE(changed.count(), 1);
    }

    void cancelledDialogChangesNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("select") << "Select...";
        QTest::newRow("create") << "Create new...";
    }
    void cancelledDialogChangesNothing()
    {
        QFETCH(QString, command);
        const QString current = makeDatabase("current.tdb");
        storeServerKeys(current);
        const QMap<QString, QString> before = storedKeys();
        StoragePage page;
        QSignalSpy created(&page, &StoragePage::createDatabaseWithPath);
        QSignalSpy changed(&page, &StoragePage::defaultDatabaseChanged);
        // An empty path makes the driver cancel the dialog.
        auto answered = DialogDriver::answerNextFileDialog(QString());
        PreferencesTestSupport::pushButton(&page, command)->click();
        QVERIFY(*answered);
        QCOMPARE(storedKeys(), before);
        QCOMPARE(SecretStore::read(kPasswordKey), QStringLiteral("server-secret"));
        QCOMPARE(created.count() + changed.count(), 0);
        QCOMPARE(page.findChild<QLineEdit *>()->text(), current);
    }

    // The dialogs show the folder of the database in use without opening
    // its files: the process keeps SQLite's locks on the database and its
    // "-shm" before, while and after, so that an outside reader leaves the
    // "-wal" alone and sees what is committed afterwards. A companion of
    // the file in use is never opened as a database; the file in use is
    // not opened a second time.
    void dialogsKeepTheDatabaseLocks_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer"); // "cancel", or the suffix to the database's path
        QTest::addColumn<bool>("switched");
        QTest::newRow("select, cancelled") << "Select..." << "cancel" << false;
        // The suffix is empty, so the answer is the path of the database itself. That counts as a
        // switch and signals, although the file stays the same.
        QTest::newRow("select the file in use") << "Select..." << "" << true;
        QTest::newRow("select its -shm") << "Select..." << "-shm" << false;
        QTest::newRow("select its -wal") << "Select..." << "-wal" << false;
        QTest::newRow("create, cancelled") << "Create new..." << "cancel" << false;
        QTest::newRow("create over the file in use") << "Create new..." << "" << true;
        QTest::newRow("create over its -shm") << "Create new..." << "-shm" << false;
    }
    // POSIX locks belong to the process, and closing any descriptor of a file drops all the locks
    // the process holds on it. A dialog that opened and closed the database just to find its type
    // would take away SQLite's locks without SQLite noticing.
    void dialogsKeepTheDatabaseLocks()
    {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        QFETCH(bool, switched);
        QVERIFY2(TestDatabase::openFresh(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
        const QString database = TestDatabase::lastDatabaseName();
        QVERIFY(storeItem(QStringLiteral("before")));
        QVERIFY2(DatabaseLocks::held(database), qPrintable(DatabaseLocks::describe(database)));

        StoragePage page;
        QSignalSpy created(&page, &StoragePage::createDatabaseWithPath);
        QSignalSpy changed(&page, &StoragePage::defaultDatabaseChanged);
        // The slot really creates the file, as in the program. The count of 0 below shows that the
        // page does not ask for that here, not even when creating over the file in use.
        connect(&page, &StoragePage::createDatabaseWithPath, this,
                [](const QString &path) { PreferencesDBHandlerLocal().createDatabaseWithPath(path); });
        bool shown = false;
        QString whileOpen;
        bool refused = false;
        // The first function runs while the dialog is open and records the locks at that time; the
        // last one receives the message box that follows a refusal.
        auto answered = DialogDriver::answerNextFileDialogAfter(
            [&](QFileDialog *dialog) {
                shown = DatabaseLocks::showFolder(dialog, QFileInfo(database).absolutePath());
                whileOpen = DatabaseLocks::describe(database);
            },
            answer == QLatin1String("cancel") ? QString() : database + answer, {},
            [&](QWidget *w) {
                if (auto *box = qobject_cast<BWMessageBox *>(w)) {
                    refused = true;
                    box->acceptButton()->click();
                }
            });
        PreferencesTestSupport::pushButton(&page, command)->click();
        QVERIFY(*answered);
        QVERIFY(shown);
        QVERIFY2(DatabaseLocks::describesHeld(whileOpen), qPrintable(whileOpen));
        QVERIFY2(DatabaseLocks::held(database), qPrintable(DatabaseLocks::describe(database)));
        // The suffixes "-shm" and "-wal" bring up the box. "cancel" and the empty suffix do not
        // begin with a dash and must pass without one.
        QCOMPARE(refused, answer.startsWith(QLatin1Char('-')));
        QCOMPARE(changed.count(), switched ? 1 : 0);
        QCOMPARE(created.count(), 0);
        QCOMPARE(QSettings().value("prefDBDatabaseName").toString(), database);

        bool read = false;
        // The reader has opened the database from another process. Had the locks been lost, it
        // could take itself for the last user and, on closing, move the "-wal" into the database
        // and delete it. The result 1 is the item "before".
        QCOMPARE(DatabaseLocks::readFromOutside(database, QStringLiteral("select count(*) from tlitems"), &read),
                 QStringLiteral("1"));
        QVERIFY2(read, "the sqlite3 command is missing (scripts/setup.sh installs it)");
        QVERIFY(QFileInfo::exists(database + QStringLiteral("-wal")));
        // If the "-wal" had been deleted under the open connection, this commit would go into a
        // file that no longer has a name, and the outside reader would not see it.
        QVERIFY(storeItem(QStringLiteral("after")));
        QCOMPARE(DatabaseLocks::readFromOutside(database, QStringLiteral("select name from tlitems where uid='after'")),
                 QStringLiteral("after"));
    }

    // The program's process shows the database's folder in the dialog,
    // an outside reader comes, the process commits and is killed: the
    // commit is in the file.
    void killAfterTheDialogLosesNothing()
    {
        QVERIFY2(TestDatabase::configureFresh(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
        const QString database = TestDatabase::lastDatabaseName();
        QProcess holder;
        // Errors of the holder go to the test's own error output, while its standard output stays
        // on the pipe for readLine().
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessaly_databaseholder"));
        QVERIFY2(holder.waitForStarted(), qPrintable(holder.errorString()));
        QCOMPARE(readLine(holder), QStringLiteral("ready"));
        QVERIFY2(DatabaseLocks::held(database, holder.processId()),
                 qPrintable(DatabaseLocks::describe(database, holder.processId())));

        bool read = false;
        QCOMPARE(DatabaseLocks::readFromOutside(database, QStringLiteral("select count(*) from tlitems"), &read),
                 QStringLiteral("0"));
        QVERIFY2(read, "the sqlite3 command is missing (scripts/setup.sh installs it)");
        // The reader has come and gone, and the log is still there because the holder's locks
        // showed the reader that it was not alone.
        QVERIFY(QFileInfo::exists(database + QStringLiteral("-wal")));
        // The line end completes the command. Waiting for the answer makes sure that the commit is
        // done before the kill.
        holder.write("commit unchecked\n");
        QCOMPARE(readLine(holder), QStringLiteral("committed unchecked"));
        ::kill(pid_t(holder.processId()), SIGKILL);
        // SIGKILL leaves the holder no chance to close the database or to move the log into it.
        // The wait makes sure that the process and its locks are gone before the next reader
        // comes.
        QVERIFY(holder.waitForFinished(10000));

        // A new reader has to recover the commit from what the killed process left on the disk.
        QCOMPARE(DatabaseLocks::readFromOutside(database, QStringLiteral("select name from tlitems where uid='unchecked'")),
                 QStringLiteral("unchecked"));
    }

    void unusableFileIsRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("kind");
        QTest::newRow("select a text file") << "Select..." << "text";
        QTest::newRow("select a database of another program") << "Select..." << "other tables";
        QTest::newRow("create over a text file") << "Create new..." << "text";
        // SQLite creates a missing file but not a missing folder, so creating has to fail here.
        QTest::newRow("create in a missing folder") << "Create new..." << "missing folder";
    }
    void unusableFileIsRefused()
    {
        QFETCH(QString, command);
        QFETCH(QString, kind);
        const QString current = makeDatabase("current.tdb");
        storeServerKeys(current);
        QString path;
        if (kind == QLatin1String("text"))
            path = makeTextFile("letter.tdb");
        else if (kind == QLatin1String("other tables"))
            path = makeDatabaseWithoutItems("notes.tdb");
        else
            path = folder() + QStringLiteral("/no/such/folder/new.tdb");
        const QByteArray fileBefore = fileHash(path);
        const QMap<QString, QString> keysBefore = storedKeys();

        StoragePage page;
        QSignalSpy changed(&page, &StoragePage::defaultDatabaseChanged);
        connect(&page, &StoragePage::createDatabaseWithPath, this,
                [](const QString &p) { PreferencesDBHandlerLocal().createDatabaseWithPath(p); });
        QString title, text;
        auto boxAnswered = std::make_shared<bool>(false);
        // The message box is a second modal that follows the file dialog, so it has its own
        // handler and its own flag.
        auto answered = DialogDriver::answerNextFileDialog(path, {}, [&, boxAnswered](QWidget *w) {
            auto *box = qobject_cast<BWMessageBox *>(w);
            if (!box)
                return;
            title = box->text();
            text = box->informativeText();
            *boxAnswered = true;
            box->acceptButton()->click();
        });
        PreferencesTestSupport::pushButton(&page, command)->click();
        QVERIFY(*answered);
        QVERIFY(*boxAnswered);
        QCOMPARE(title, QStringLiteral("Database Not Changed"));
        QVERIFY2(text.contains(path), qPrintable(text));

        QCOMPARE(storedKeys(), keysBefore);
        QCOMPARE(SecretStore::read(kPasswordKey), QStringLiteral("server-secret"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(page.findChild<QLineEdit *>()->text(), current);
        // Refusing must leave the file alone too, even when it was chosen as the target of "Create
        // new...".
        QCOMPARE(fileHash(path), fileBefore);
        // A failed attempt must not leave its named connection registered, or it would still be
        // there for the next attempt.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("SETUP")));
    }
};

// The class is declared in a .cpp file, so the output of moc has to be included below it.
TESSALY_TEST_MAIN(TestStoragePage)
#include "tst_storagepage.moc"
