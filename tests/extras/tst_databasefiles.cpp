#include "ActionDockFixture.h"
#include "ActionModel.h"
#include "BWDBHelper.h"
#include "BWImportManager.h"
#include "BWMessageBox.h"
#include "BWPrintManager.h"
#include "DatabaseLocks.h"
#include "DialogDriver.h"
#include "MessageBoxWatch.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include <sys/stat.h>

// Every file dialog of the program may show the folder of the SQLite
// database in use, and every file the user names may be one of its files:
// none of them is opened but through SQLite. On Linux any close() of a
// handle of a file drops the process's locks on it, and the next outside
// reader deletes the "-wal" the program still writes into.

namespace {

bool storeItem(const QString &uid)
{
    return BWDBHelper::runCommandWithSyncLog(
        QStringLiteral("insert into tlitems (uid, name, tlprojects_uid) values (?, ?, 'GLOBAL INBOX')"), { uid, uid },
        QStringLiteral("INSERT"), QStringLiteral("tlitems"), uid);
}

QPushButton *button(const QWidget &parent, const QString &text)
{
    for (QPushButton *b : parent.findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The file as it stands: its inode and size, and for the database what
// it holds (read by another process: a handle of this one would drop its
// locks). The "-shm" changes with every transaction.
QString identity(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    QString text = QStringLiteral("%1 %2").arg(qulonglong(info.st_ino)).arg(qlonglong(info.st_size));
    if (!path.endsWith(QLatin1String("-shm"))) {
        QProcess sum;
        sum.start(QStringLiteral("sha256sum"), { path });
        if (sum.waitForFinished(10000))
            text += QLatin1Char(' ') + QString::fromLatin1(sum.readAllStandardOutput().left(64));
    }
    return text;
}

// The save dialog's question before it replaces a file: "Yes".
void replaceWhenAsked()
{
    DialogDriver::answerNextModalWhere([](QWidget *w) { return qobject_cast<QMessageBox *>(w); },
                                       [](QWidget *w) {
                                           auto *question = qobject_cast<QMessageBox *>(w);
                                           question->button(QMessageBox::Yes)->click();
                                       });
}

// The print dialog with its file printer chosen.
QPrintDialog *printDialogToFile(const BWPrintManager &manager)
{
    auto *print = manager.findChild<QPrintDialog *>();
    if (!print)
        return nullptr;
    if (auto *printers = print->findChild<QComboBox *>(QStringLiteral("printers")))
        printers->setCurrentIndex(printers->count() - 1);
    return print;
}

} // namespace

class TestDatabaseFiles : public QObject
{
    Q_OBJECT
    QString database;

    // The next file dialog, whoever opens it, shows the database's folder;
    // the locks it left are kept, and it is answered with `path` (empty:
    // cancelled).
    std::shared_ptr<bool> lookAndAnswer(QString *whileOpen, bool *shown, const QString &path = QString())
    {
        const QString folder = QFileInfo(database).absolutePath();
        const QString db = database;
        return DialogDriver::answerNextModalWhere([](QWidget *w) { return qobject_cast<QFileDialog *>(w); },
                                                  [=](QWidget *w) {
                                                      auto *dialog = qobject_cast<QFileDialog *>(w);
                                                      *shown = DatabaseLocks::showFolder(dialog, folder);
                                                      *whileOpen = DatabaseLocks::describe(db);
                                                      if (path.isEmpty()) {
                                                          dialog->reject();
                                                          return;
                                                      }
                                                      if (dialog->acceptMode() == QFileDialog::AcceptSave)
                                                          replaceWhenAsked();
                                                      DialogDriver::typeFileName(dialog, path);
                                                      static_cast<QDialog *>(dialog)->accept();
                                                  });
    }

    // The locks are there, an outside reader leaves the log, and what is
    // committed afterwards is in the file for any other reader.
    void verifyTheDatabaseKeptItsLocks()
    {
        QVERIFY2(DatabaseLocks::held(database), qPrintable(DatabaseLocks::describe(database)));
        bool read = false;
        QCOMPARE(DatabaseLocks::readFromOutside(database, QStringLiteral("select count(*) from tlitems"), &read),
                 QStringLiteral("1"));
        QVERIFY2(read, "the sqlite3 command is missing (scripts/setup.sh installs it)");
        QVERIFY(QFileInfo::exists(database + QStringLiteral("-wal")));
        QVERIFY(storeItem(QStringLiteral("after")));
        QCOMPARE(DatabaseLocks::readFromOutside(database, QStringLiteral("select name from tlitems where uid='after'")),
                 QStringLiteral("after"));
    }

private Q_SLOTS:
    void initTestCase() { ActionDockFixture::useQmlBesideTests(); }
    void init()
    {
        QVERIFY2(TestDatabase::openFresh(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
        database = TestDatabase::lastDatabaseName();
        QVERIFY(storeItem(QStringLiteral("before")));
        QVERIFY2(DatabaseLocks::held(database), qPrintable(DatabaseLocks::describe(database)));
    }

    // Each dialog lists the folder with its icons and types and is
    // cancelled: the locks stay throughout.
    void dialogsLeaveTheFilesAlone_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char *dialog : { "import", "save as PDF", "print to a file", "complete the print file's name",
                                    "export" })
            QTest::newRow(dialog) << QString::fromLatin1(dialog);
    }
    void dialogsLeaveTheFilesAlone()
    {
        QFETCH(QString, dialog);
        QString whileOpen;
        bool shown = false;
        std::shared_ptr<bool> answered;
        if (dialog == QLatin1String("import")) {
            BWImportManager manager;
            answered = lookAndAnswer(&whileOpen, &shown);
            manager.startImport();
        } else if (dialog == QLatin1String("export")) {
            ActionDockFixture::RecordingPanel panel;
            QVERIFY(ActionDockFixture::show(&panel));
            answered = lookAndAnswer(&whileOpen, &shown);
            panel.exportCurrentList();
        } else if (dialog == QLatin1String("complete the print file's name")) {
            // The output file's name field completes from a listing of the
            // folder typed, with icons.
            BWPrintManager manager;
            manager.showPrintPreview();
            button(manager, QStringLiteral("Print"))->click();
            QPrintDialog *print = printDialogToFile(manager);
            QVERIFY(print);
            QTRY_VERIFY(print->isVisible());
            auto *name = print->findChild<QLineEdit *>(QStringLiteral("filename"));
            QVERIFY(name && name->completer());
            const QString folder = QFileInfo(database).absolutePath() + QLatin1Char('/');
            name->setText(folder);
            QCompleter *completer = name->completer();
            completer->setCompletionPrefix(folder);
            // Read as the field looks into the folder typed; completed again
            // once it is read, as a field with the focus does.
            auto *files = qobject_cast<QFileSystemModel *>(completer->model());
            QVERIFY(files);
            files->index(folder);
            QTRY_VERIFY((completer->complete(), completer->completionCount() == 3));
            completer->popup()->grab();
            for (int row = 0; row < completer->completionCount(); ++row)
                completer->completionModel()->data(completer->completionModel()->index(row, 0), Qt::DecorationRole);
            shown = true;
            whileOpen = DatabaseLocks::describe(database);
            print->reject();
            answered = std::make_shared<bool>(true);
        } else {
            BWPrintManager manager;
            manager.showPrintPreview();
            answered = lookAndAnswer(&whileOpen, &shown);
            if (dialog == QLatin1String("save as PDF")) {
                button(manager, QStringLiteral("Save as PDF..."))->click();
            } else {
                // The print dialog's own button for the output file opens a
                // file dialog of Qt's making.
                button(manager, QStringLiteral("Print"))->click();
                QPrintDialog *print = printDialogToFile(manager);
                QVERIFY(print);
                QTRY_VERIFY(print->isVisible());
                auto *browse = print->findChild<QToolButton *>(QStringLiteral("fileBrowser"));
                QVERIFY(browse);
                QTRY_VERIFY(browse->isEnabled());
                browse->click();
                print->reject();
            }
        }
        QVERIFY(*answered);
        QVERIFY(shown);
        QVERIFY2(DatabaseLocks::describesHeld(whileOpen), qPrintable(whileOpen));
        verifyTheDatabaseKeptItsLocks();
    }

    // A file of the database named to read or to write is refused before
    // anything opens it; the file stays as it was.
    void namedDatabaseFilesAreRefused_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("suffix");
        for (const char *use : { "import", "attach", "export", "save as PDF", "print to a file" }) {
            QTest::newRow(qPrintable(QStringLiteral("%1 the database").arg(QLatin1String(use))))
                << QString::fromLatin1(use) << QString();
            QTest::newRow(qPrintable(QStringLiteral("%1 its -shm").arg(QLatin1String(use))))
                << QString::fromLatin1(use) << QStringLiteral("-shm");
        }
    }
    void namedDatabaseFilesAreRefused()
    {
        QFETCH(QString, use);
        QFETCH(QString, suffix);
        const QString path = database + suffix;
        const QString before = identity(path);
        MessageBoxWatch notices({ MessageBoxWatch::Accept });
        bool refused = false;
        if (use == QLatin1String("import")) {
            BWImportManager manager;
            refused = !manager.importCsvFile(path);
            QVERIFY2(manager.errorString().contains(QLatin1String("database Tessaly is using")),
                     qPrintable(manager.errorString()));
        } else if (use == QLatin1String("attach")) {
            ActionModel items(BWDBHelper::masterDatabase(), QStringLiteral("GLOBAL INBOX"), ActionModelListMode,
                              QString(), QDateTime(), QDateTime(), 7, 3, 0, QString(), QString(), 0, 0);
            QAbstractItemModelTester tester(&items, QAbstractItemModelTester::FailureReportingMode::QtTest);
            refused = !items.addAttachment(QUrl::fromLocalFile(path).toString(), QStringLiteral("before"));
            QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments")), 0);
        } else if (use == QLatin1String("export")) {
            ActionDockFixture::RecordingPanel panel;
            QVERIFY(ActionDockFixture::show(&panel));
            const auto answered = DialogDriver::answerNextFileDialog(path);
            panel.exportCurrentList();
            QVERIFY(*answered);
            refused = notices.waitForBoxes(1);
        } else {
            BWPrintManager manager;
            manager.showPrintPreview();
            if (use == QLatin1String("save as PDF")) {
                bool shown = false;
                QString whileOpen;
                const auto answered = lookAndAnswer(&whileOpen, &shown, path);
                button(manager, QStringLiteral("Save as PDF..."))->click();
                QVERIFY(*answered);
            } else {
                button(manager, QStringLiteral("Print"))->click();
                auto *print = manager.findChild<QPrintDialog *>();
                QVERIFY(print);
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(path);
                print->done(QDialog::Accepted);
            }
            refused = notices.waitForBoxes(1);
            QVERIFY(manager.isVisible());
        }
        QVERIFY(refused);
        QCOMPARE(identity(path), before);
        verifyTheDatabaseKeptItsLocks();
    }
};

TESSALY_TEST_MAIN(TestDatabaseFiles)
#include "tst_databasefiles.moc"
