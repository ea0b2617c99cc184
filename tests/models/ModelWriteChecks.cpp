/*
 * Reads the sync log and single stored values back as text, and inserts link, attachment and
 * predecessor rows for tests of what models write. Reading goes through TestDatabase::column and
 * writing through ProjectFixture::insert, whose result is returned unchanged. Callers choose the
 * uid of each inserted row, so they can look for it afterwards with stored() or in syncLog().
 */
#include "ModelWriteChecks.h"

#include "ProjectFixture.h"
#include "TestDatabase.h"

namespace ModelWriteChecks {

QStringList syncLog()
{
    // Ordering by id makes the sequence of writes comparable, not just their set.
    return TestDatabase::column(
        QStringLiteral("select changetype || ' ' || tablename || ' ' || uid from tlsynclog order by id"));
}

QString stored(const QString &table, const QString &column, const QString &uid)
{
    // Table and column names come from the tests themselves.
    const QStringList values = TestDatabase::column(
        QStringLiteral("select case when %2 is null then '<null>' else cast(%2 as varchar(1024)) end "
                       "from %1 where uid=?")
            .arg(table, column),
        { uid });
    // Several rows with the same uid show up as "a,b" instead of being hidden behind the first.
    return values.isEmpty() ? QStringLiteral("<no row>") : values.join(QLatin1Char(','));
}

bool itemLink(const QString &linkUid, const QString &itemUid, const QString &contextUid, const QVariant &type)
{
    // The link uid comes from the caller, unlike in ItemFixture::link, so one item and context can
    // be linked twice under different uids.
    return ProjectFixture::insert(QStringLiteral("tlitemcontext"), { { QStringLiteral("uid"), linkUid },
                                                                     { QStringLiteral("itemuid"), itemUid },
                                                                     { QStringLiteral("contextuid"), contextUid },
                                                                     { QStringLiteral("type"), type } });
}

bool projectLink(const QString &linkUid, const QString &projectUid, const QString &contextUid, const QVariant &type)
{
    return ProjectFixture::insert(QStringLiteral("tlprojectcontext"),
                                  { { QStringLiteral("uid"), linkUid },
                                    { QStringLiteral("projectuid"), projectUid },
                                    { QStringLiteral("contextuid"), contextUid },
                                    { QStringLiteral("type"), type } });
}

bool attachment(const QString &uid, const QString &itemUid)
{
    // The bytes are passed on as they are, whereas ItemFixture::attachment encodes its content as
    // Base64. No att_type is written.
    return ProjectFixture::insert(QStringLiteral("tlattachments"),
                                  { { QStringLiteral("uid"), uid },
                                    { QStringLiteral("itemuid"), itemUid },
                                    { QStringLiteral("link"), QStringLiteral("file.txt") },
                                    { QStringLiteral("attachment"), QByteArray("data") } });
}

bool predecessor(const QString &uid, const QString &itemUid, const QString &predecessorUid)
{
    return ProjectFixture::insert(QStringLiteral("tlitempredecessors"),
                                  { { QStringLiteral("uid"), uid },
                                    { QStringLiteral("itemuid"), itemUid },
                                    { QStringLiteral("predecessoruid"), predecessorUid } });
}

}
