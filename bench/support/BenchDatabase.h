#pragma once

#include <QStringList>
#include <QtGlobal>

// What the generator puts into a database. Percentages are of all rows of
// that kind; every choice comes from one seeded generator, so a spec always
// gives the same database.
struct BenchDatabaseSpec
{
    int projects = 2000;
    int projectLevels = 3; // nesting depth, top level included
    int contexts = 500;
    int contextLevels = 2;
    int items = 100000;
    int itemLevels = 3;     // an item with subtasks with subtasks
    int maxFamilySize = 8;  // items sharing one top-level item
    int maxLinksPerItem = 3; // each item is linked to minLinksPerItem .. this many contexts
    int minLinksPerItem = 0;
    int attachmentsPerItem = 0;
    int attachmentBytes = 1024; // size of each attachment's blob
    int inboxPercent = 5;
    int datedPercent = 60;
    int flaggedPercent = 10;
    int completedPercent = 20;
    int deletedPercent = 5;
    int protectedPercent = 10; // levels 1 to 5
    int repeatingPercent = 5;
    int deletedProjectPercent = 2;
    int inactiveProjectPercent = 10; // on hold, cancelled or completed
    // The first items written all go to the first project (in families like
    // the rest), for a benchmark that needs one large project.
    int largeProjectItems = 0;
    // Items with one to three web-link attachments. Drawn from a generator
    // of their own, so that the rest of the database does not change with it.
    int attachedPercent = 0;
    quint32 seed = 20240101;

    // One project of 2,000 items in families of subtasks, each item linked
    // to three of 100 contexts, a fifth of them with attachments: a list as
    // the item tree and the printout show it.
    static BenchDatabaseSpec projectOf2000Items();
};

// Uids of what was written, in the order written.
struct BenchDatabaseContents
{
    QStringList projectUids;
    QStringList contextUids;
    QStringList itemUids;
    int links = 0;
    int attachments = 0;
};

// Large databases for the benchmarks, on the connection "MASTER" opened the
// way the program opens it (settings and DBHandler).
class BenchDatabase
{
public:
    // Points the settings at a new SQLite file in the temporary folder and
    // opens "MASTER" on it, with the schema and the fixed rows.
    static bool openFreshSQLite();
    // Fills "MASTER" in one transaction; false (and nothing kept) on failure.
    static bool fill(const BenchDatabaseSpec &spec, BenchDatabaseContents *contents = nullptr);
    // Row counts of the main tables, for the benchmark's report.
    static QString summary();
    // openFreshSQLite and fill, then the summary and the filling time on
    // standard output; a failure is reported on standard error under the
    // benchmark's name.
    static bool openAndFill(const QString &benchName, const BenchDatabaseSpec &spec,
                            BenchDatabaseContents *contents = nullptr);
};
