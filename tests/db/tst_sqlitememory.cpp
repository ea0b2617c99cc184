/*
 * Checks the allocator that SqliteMemory puts under SQLite, both block by block and through a real
 * database file. The library has to be given its allocator before it starts, so initTestCase comes
 * first and the other tests rely on it. One test resizes blocks across small and large sizes, the
 * other stores and rereads values of such sizes in a table. Both write their bytes with the same
 * position-dependent pattern, so lost, moved or mixed-up pieces show.
 */
#include "SqliteMemory.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstring>

namespace {

// Byte i gets seed + 7i + i / 4096, cut to eight bits. The 7i part repeats every 256 bytes, so the
// last part is what tells one 4096-byte stretch from the next: with seed 3, byte 0 is 3 and byte
// 4096 is 4.
void fill(unsigned char *p, sqlite3_uint64 n, unsigned char seed)
{
    for (sqlite3_uint64 i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(seed + i * 7 + (i >> 12));
}

// Must use the same formula as fill. A length of 0 holds trivially.
bool holds(const unsigned char *p, sqlite3_uint64 n, unsigned char seed)
{
    for (sqlite3_uint64 i = 0; i < n; ++i) {
        if (p[i] != static_cast<unsigned char>(seed + i * 7 + (i >> 12)))
            return false;
    }
    return true;
}

} // namespace

// The library's memory: small blocks from malloc, large ones in pages of
// their own; every block keeps what it holds when it grows or shrinks.
class TestSqliteMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, ahead of all other tests of the class.
    void initTestCase()
    {
        // Before anything else starts the library.
        SqliteMemory::install();
        QVERIFY(SqliteMemory::isInstalled());
        QCOMPARE(sqlite3_initialize(), SQLITE_OK);
    }

    void blocksKeepWhatTheyHold_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("resized");
        const qint64 mib = 1024 * 1024;
        // The casts matter: the columns are qint64, and a plain int literal would not match their
        // type. The rows with mib are qint64 already.
        QTest::newRow("small, grows small") << qint64(24) << qint64(4000);
        QTest::newRow("small, grows large") << qint64(5000) << 3 * mib + 5;
        // Both sizes stay below 1 MiB, by 17 bytes and by 1.
        QTest::newRow("just under the large size") << mib - 17 << mib - 1;
        QTest::newRow("large, grows") << 2 * mib << 9 * mib + 3;
        QTest::newRow("large, shrinks within its pages") << 9 * mib + 3 << 8 * mib;
        QTest::newRow("large, shrinks small") << 6 * mib << qint64(100);
    }
    void blocksKeepWhatTheyHold()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, resized);
        auto *p = static_cast<unsigned char *>(sqlite3_malloc64(sqlite3_uint64(size)));
        QVERIFY(p);
        QVERIFY(reinterpret_cast<quintptr>(p) % 16 == 0);
        // The library may round a request up, so the usable size is only bounded from below.
        QVERIFY(sqlite3_msize(p) >= sqlite3_uint64(size));
        fill(p, sqlite3_uint64(size), 3);
        // After a successful resize p must not be touched again; only q is valid.
        auto *q = static_cast<unsigned char *>(sqlite3_realloc64(p, sqlite3_uint64(resized)));
        QVERIFY(q);
        QVERIFY(reinterpret_cast<quintptr>(q) % 16 == 0);
        QVERIFY(sqlite3_msize(q) >= sqlite3_uint64(resized));
        // Only the shorter length can be compared: growing from 24 to 4000 bytes leaves the rest
        // undefined, and shrinking from 6 MiB to 100 keeps just 100.
        QVERIFY(holds(q, sqlite3_uint64(std::min(size, resized)), 3));
        // All of the new size can be written.
        fill(q, sqlite3_uint64(resized), 5);
        QVERIFY(holds(q, sqlite3_uint64(resized), 5));
        sqlite3_free(q);
    }

    // A file written and read through the library, with values of both
    // kinds of block, as a received document's large values are.
    void largeValuesInAFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(dir.filePath(QStringLiteral("m.db"))).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "pragma journal_mode=wal; create table t(id integer primary key, v text, b blob)",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // Each round replaces the row with id 1, so a later value also takes the place of an
        // earlier one of another size.
        for (const int bytes : { 300, 3 * 1024 * 1024 + 1, 30 * 1000 * 1000 }) {
            QByteArray text(bytes, 'x');
            fill(reinterpret_cast<unsigned char *>(text.data()), sqlite3_uint64(bytes), 0);
            // Folding the pattern into a to z gives valid UTF-8 without zero bytes, and letters
            // that upper() changes. The unsigned cast keeps the remainder from going negative.
            for (char &c : text)
                c = char('a' + static_cast<unsigned char>(c) % 26);
            QByteArray blob(bytes, Qt::Uninitialized);
            fill(reinterpret_cast<unsigned char *>(blob.data()), sqlite3_uint64(bytes), 9);
            sqlite3_stmt *put = nullptr;
            QCOMPARE(sqlite3_prepare_v2(db, "insert or replace into t(id, v, b) values (1, ?, ?)", -1, &put, nullptr),
                     SQLITE_OK);
            // SQLITE_STATIC makes SQLite read the caller's bytes in place, so text and blob must
            // stay unchanged until the statement is finalized.
            sqlite3_bind_text64(put, 1, text.constData(), sqlite3_uint64(text.size()), SQLITE_STATIC, SQLITE_UTF8);
            sqlite3_bind_blob64(put, 2, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_STATIC);
            QCOMPARE(sqlite3_step(put), SQLITE_DONE);
            sqlite3_finalize(put);
            sqlite3_stmt *get = nullptr;
            // upper(v) has SQLite produce a further string as long as the stored one.
            QCOMPARE(sqlite3_prepare_v2(db, "select v, b, upper(v) from t where id=1", -1, &get, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_step(get), SQLITE_ROW);
            // The column's bytes belong to the statement, so they are copied and compared before
            // it is finalized.
            QCOMPARE(QByteArray(static_cast<const char *>(sqlite3_column_blob(get, 0)), sqlite3_column_bytes(get, 0)),
                     text);
            QCOMPARE(QByteArray(static_cast<const char *>(sqlite3_column_blob(get, 1)), sqlite3_column_bytes(get, 1)),
                     blob);
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(get, 2)), sqlite3_column_bytes(get, 2)),
                     text.toUpper());
            sqlite3_finalize(get);
        }
        // Closing answers SQLITE_BUSY while a statement is still open, so this also checks that
        // each was finalized.
        QCOMPARE(sqlite3_close(db), SQLITE_OK);
    }
};

TESSALY_TEST_MAIN(TestSqliteMemory)
#include "tst_sqlitememory.moc"
