#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// Fresh databases for tests, on SQLite (a file in the test's temporary
// folder) and on the throw-away PostgreSQL cluster that ./test.sh starts.
// Database and model tests run every case on both:
//
//     void initTestCase_data() { TestDatabase::addBackendData(); }
//     void init() { QFETCH_GLOBAL(int, backend); QVERIFY(TestDatabase::openFresh(backend)); }
class TestDatabase
{
public:
    enum Backend { SQLite = 0, PostgreSQL = 1 };
    enum Content {
        WithSchema, // PostgreSQL: the tables of db/postgresql/schema.sql, no rows
        Empty       // no tables at all
    };

    // Global data column "backend" (int) with the rows "sqlite" and
    // "postgresql"; only the one TESSALY_TEST_BACKEND names when it is set,
    // so that a long test runs as two ctest entries, one per backend
    // (tessaly_add_backend_tests).
    static void addBackendData();
    static QString backendName(int backend);

    // Empties the settings and points the five database keys at a new
    // database of the backend (created on the server for PostgreSQL; for
    // SQLite a path in a new folder, not created yet). Does not open it.
    static bool configureFresh(int backend, Content content = WithSchema);
    // configureFresh, then DBHandler::openConnection: "MASTER" on a database
    // with the full schema and the fixed rows.
    static bool openFresh(int backend);

    // The SQLite path or PostgreSQL database name last configured.
    static QString lastDatabaseName();

    // Row count of a table on "MASTER" (optionally with a bound condition).
    static int count(const QString &table, const QString &where = QString(),
                     const QVariantList &values = QVariantList());
    // Values of one column of a query on "MASTER", in order.
    static QStringList column(const QString &statement, const QVariantList &values = QVariantList());
    // Makes every "insert", "update" or "delete" on the table of "MASTER"
    // fail (a trigger), for tests of what a refusing database leaves; with
    // a condition on the row ("new.uid = 'a'"), only for the rows it holds.
    // One trigger per operation and table; stopRefusing takes it back.
    static bool refuse(const QString &operation, const QString &table, const QString &condition = QString());
    static bool stopRefusing(const QString &operation, const QString &table);
    // The next transaction on "MASTER" does not begin, as when the file
    // stays busy past the wait.
    static void refuseNextTransaction();

    // Where the cluster of ./test.sh listens, for tests that dial it directly.
    static QString pgHost();
    static int pgPort();
    static QString pgUser();
    static QString pgPassword();
    // Last error of the PostgreSQL set-up, for failure messages.
    static QString lastError();
};
