#include "BWDBHelper.h"
#include "SqliteConnection.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QSqlQuery>

// A session that starts on the server and then moves to a file (the
// Storage page) still reaches SQLite's own handle for the file: whether
// Qt's driver shares our SQLite library is asked of the SQLite driver only.
class TestSqliteConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aFileAfterTheServerIsSetUpAsAtStart()
    {
        QVERIFY2(TestDatabase::openFresh(TestDatabase::PostgreSQL), qPrintable(TestDatabase::lastError()));
        QCOMPARE(SqliteConnection::handleOf(BWDBHelper::masterDatabase()), nullptr);

        QVERIFY2(TestDatabase::openFresh(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
        QSqlDatabase db = BWDBHelper::masterDatabase();
        QVERIFY(SqliteConnection::handleOf(db));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("pragma journal_mode")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    }
};

TESSALY_TEST_MAIN(TestSqliteConnection)
#include "tst_sqliteconnection.moc"
