// libFuzzer target: arbitrary bytes as a received sync document. The first
// byte picks the engine (partner app or cloud service), the rest is the
// document, applied to an in-memory SQLite database with the full schema.
// Besides not crashing, a refused document must leave the database as it
// was; an applied one must not have taken more memory at its peak than a
// small multiple of its size; after an applied one the database is emptied
// again.
#include "DatabaseSchema.h"
#include "FL1SyncController.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

QSqlDatabase g_db;
QString g_empty;

// The most memory allocated at once while a document is applied.
std::atomic<bool> g_tracking { false };
std::atomic<size_t> g_peak { 0 };

void noteAllocation(const volatile void *, size_t)
{
    if (!g_tracking.load(std::memory_order_relaxed))
        return;
    const size_t now = __sanitizer_get_current_allocated_bytes();
    size_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

void noteFree(const volatile void *) {}

// What an applied document may take beyond what was allocated before it:
// the parser's pieces, a record, a few prepared statements.
size_t allowedPeak(size_t documentBytes)
{
    return 16 * documentBytes + 4 * 1024 * 1024;
}

bool run(const QString &statement)
{
    QSqlQuery query(g_db);
    return query.exec(statement);
}

QString contents()
{
    QString out;
    for (const QString &table : DatabaseSchema::tableNames()) {
        QSqlQuery query(g_db);
        query.setForwardOnly(true);
        query.exec(QStringLiteral("select * from %1 order by id").arg(table));
        while (query.next()) {
            out += table;
            for (int i = 0, n = query.record().count(); i < n; ++i)
                out += QLatin1Char('|') + (query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
            out += QLatin1Char('\n');
        }
    }
    return out;
}

void reset()
{
    for (const QString &table : DatabaseSchema::tableNames())
        run(QStringLiteral("delete from %1").arg(table));
    int count = 0;
    const DatabaseSchema::FixedRow *rows = DatabaseSchema::fixedRows(&count);
    for (int i = 0; i < count; ++i)
        run(DatabaseSchema::fixedRowInsert(rows[i]));
}

// Runs at exit before any static object is destroyed: the connection goes
// while Qt SQL's registry still exists. The application object stays alive,
// so Qt SQL's own clean-up never runs after the registry is gone.
void dropDatabase()
{
    g_db.close();
    g_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("FUZZ"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Never destroyed (see dropDatabase).
    static QCoreApplication *app = new QCoreApplication(*argc, *argv);
    Q_UNUSED(app);
    QCoreApplication::setOrganizationName(QStringLiteral("brindleworks"));
    QCoreApplication::setApplicationName(QStringLiteral("TessalyFuzz"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ntessaly.*=false"));
    g_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("FUZZ"));
    std::atexit(dropDatabase);
    g_db.setDatabaseName(QStringLiteral(":memory:"));
    if (!g_db.open()) {
        std::fprintf(stderr, "fuzz_syncdocument: no in-memory database\n");
        std::abort();
    }
    for (const QString &statement : DatabaseSchema::sqliteStatements()) {
        if (!run(statement)) {
            std::fprintf(stderr, "fuzz_syncdocument: schema statement failed\n");
            std::abort();
        }
    }
    reset();
    g_empty = contents();
    __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool cloud = data[0] & 1;
    const QByteArray document(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    FL1SyncController engine(cloud ? SyncPolicy::cloudService() : SyncPolicy::partnerApp());
    engine.setDatabase(g_db);
    const size_t before = __sanitizer_get_current_allocated_bytes();
    g_peak = before;
    g_tracking = true;
    const SyncApplyResult result = engine.applyChangesFromSyncPartner(
        document, QStringLiteral("fuzz"), QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    g_tracking = false;
    if (result.isApplied()) {
        if (g_peak - before > allowedPeak(document.size())) {
            std::fprintf(stderr, "fuzz_syncdocument: an applied document of %zu bytes took %zu bytes at its peak\n",
                         size_t(document.size()), size_t(g_peak - before));
            std::abort();
        }
        reset();
    } else if (result.error.isEmpty()
               || (result.outcome != SyncApplyResult::DatabaseFailure && contents() != g_empty)) {
        // A database failure while writing keeps what was committed before
        // it; a refusal writes nothing.
        std::fprintf(stderr, "fuzz_syncdocument: a refused document changed the database\n");
        std::abort();
    } else if (result.outcome == SyncApplyResult::DatabaseFailure) {
        reset();
    }
    return 0;
}
