/*
 * Fills a new SQLite database with generated projects, contexts, items, context links and
 * attachments for the benchmarks. openAndFill first opens the database through settings and
 * DBHandler, then lets a Generator write all rows inside one transaction. The Generator works in
 * stages that share its uid lists: items pick from the projects and contexts written before them,
 * and web-link attachments go to the items. The data depends on the exact sequence of random
 * draws, so adding, dropping or moving a draw changes the rows that follow it.
 */
#include "BenchDatabase.h"

#include "BWDBHelper.h"
#include "DBHandler.h"
#include "DbTransaction.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QTimeZone>
#include <QUuid>

namespace {

// Uids and stored times are all offsets from this fixed UTC instant, never from the clock, so that
// two runs write the same text.
const QDateTime kBase(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());

// The millisecond uid form, with a fixed host so runs compare.
QString uidAt(qint64 offsetMs)
{
    // The offset is a row's identity: uidAt(20000000) is 20000 seconds after the base, "2024-01-01
    // 05:33:20 000 +0000/bench". Each kind of row starts at its own offset (projects 0, contexts
    // 10000000, items 20000000, links 40000000), which leaves room for ten million projects before
    // they would run into the contexts.
    return kBase.addMSecs(offsetMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss zzz"))
        + QStringLiteral(" +0000/bench");
}

QString storedTime(const QDateTime &t)
{
    // The suffix is fixed text and not a conversion, so t must already be in UTC, as everything
    // derived from kBase is.
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QVariant nullText()
{
    // A null that still carries its type, so that the column is bound as SQL NULL and not as an
    // empty string.
    return QVariant(QMetaType::fromType<QString>());
}

QVariant nullInt()
{
    return QVariant(QMetaType::fromType<int>());
}

// Good for one run: the uid lists only grow, and the random generators carry on from where they
// stopped.
class Generator
{
public:
    explicit Generator(const BenchDatabaseSpec &spec)
        : m_spec(spec), m_random(spec.seed), m_attachmentRandom(spec.seed + 1)
    {
    }

    // The order matters, since items() reads m_projects and m_contexts and attachments() reads
    // m_items. The first stage that fails stops the rest.
    bool run(BenchDatabaseContents *out)
    {
        return projects(out) && contexts(out) && items(out) && attachments(out);
    }

private:
    // Gives 0 to n - 1. For n of zero or less it gives 0 without using up a draw.
    int below(int n) { return n > 0 ? int(m_random.bounded(n)) : 0; }
    // Draws once whatever the percentage, so 0 is never true and 100 always is. Changing a
    // percentage therefore shifts later draws only where the true branch draws again.
    bool chance(int percent) { return below(100) < percent; }

    // Values are bound by position, so each list must have the order and number of the question
    // marks in its statement. The prepared query is used again for the next row.
    bool exec(QSqlQuery &q, const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (q.exec())
            return true;
        QTextStream(stderr) << "bench generator: " << q.lastError().text() << '\n';
        return false;
    }

    // Rows nested up to `levels` deep: about a sixth at the top, the rest
    // under a random earlier row that still has room below it.
    QList<int> nest(int count, int levels, QList<int> *depth)
    {
        // -1 marks a row at the top. Any other parent is a smaller index, so a parent's row is
        // always inserted before its children.
        QList<int> parent(count, -1);
        depth->fill(0, count);
        QList<int> roomy; // rows that can take children
        const int top = std::max(1, count / 6);
        for (int i = 0; i < count; ++i) {
            // With count 12, rows 0 and 1 are at the top and rows 2 to 11 draw a parent. When
            // levels is 1 no row ever becomes roomy, and all stay at the top.
            if (i >= top && !roomy.isEmpty()) {
                const int p = roomy.at(below(int(roomy.size())));
                parent[i] = p;
                (*depth)[i] = depth->at(p) + 1;
            }
            // With levels 3, rows at depth 0 and 1 may take children and rows at depth 2 may not,
            // which keeps the depth within 0 to 2.
            if (depth->at(i) < levels - 1)
                roomy.append(i);
        }
        return parent;
    }

    bool projects(BenchDatabaseContents *out)
    {
        QSqlQuery q(BWDBHelper::masterDatabase());
        q.prepare(QStringLiteral(
            "insert into tlprojects (uid, name, super_uid, colorder, deleted_flag, category, flagged, status, "
            "runstatus, task_priority, task_type, protectionlevel) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QList<int> depth;
        const QList<int> parent = nest(m_spec.projects, m_spec.projectLevels, &depth);
        for (int i = 0; i < m_spec.projects; ++i) {
            const QString uid = uidAt(i);
            m_projects << uid;
            // The uid list has the same indexes as parent, and the parent's uid is already in it
            // because its index is smaller.
            const QVariant super = parent.at(i) < 0 ? nullText() : QVariant(m_projects.at(parent.at(i)));
            const QVariant colorder = chance(30) ? QVariant(below(50)) : nullInt();
            const int runStatus = chance(m_spec.inactiveProjectPercent) ? 1 + below(3) : 0;
            // A braced list is evaluated from left to right, so these draws have a fixed order.
            // Swapping columns here changes the generated data as well as the binding.
            if (!exec(q, { uid, QStringLiteral("Project %1").arg(i), super, colorder,
                           chance(m_spec.deletedProjectPercent) ? 1 : 0, below(3), chance(15) ? 1 : 0, below(3),
                           runStatus, below(4), below(3), chance(5) ? QVariant(1 + below(5)) : nullInt() }))
                return false;
        }
        if (out)
            out->projectUids = m_projects;
        return true;
    }

    bool contexts(BenchDatabaseContents *out)
    {
        QSqlQuery q(BWDBHelper::masterDatabase());
        q.prepare(QStringLiteral(
            "insert into tlcontexts (uid, subject, super_uid, deleted_flag) values (?, ?, ?, ?)"));
        QList<int> depth;
        const QList<int> parent = nest(m_spec.contexts, m_spec.contextLevels, &depth);
        for (int i = 0; i < m_spec.contexts; ++i) {
            // Appended before the insert, like the project uids, so that later contexts can look
            // up their parent by index.
            const QString uid = uidAt(10000000 + qint64(i));
            m_contexts << uid;
            const QVariant super = parent.at(i) < 0 ? nullText() : QVariant(m_contexts.at(parent.at(i)));
            if (!exec(q, { uid, QStringLiteral("Context %1").arg(i), super, chance(2) ? 1 : 0 }))
                return false;
        }
        if (out)
            out->contextUids = m_contexts;
        return true;
    }

    // A null, or a whole hour around the base. With spreadDays 30 the draw is 0 to 1439, less 720,
    // so the times run from 2023-12-02 00:00 to 2024-01-30 23:00.
    QVariant someTime(int percent, int spreadDays)
    {
        if (!chance(percent))
            return nullText();
        return storedTime(kBase.addSecs(qint64(below(2 * spreadDays * 24) - spreadDays * 24) * 3600));
    }

    bool items(BenchDatabaseContents *out)
    {
        // The draws below(7) and below(5) further down index these two arrays, so their lengths
        // and those numbers must change together.
        static const char *const repeats[] = { "d01", "d03", "w01:0100100", "w02:1000001", "m01:0:14",
                                               "m01:1:01", "y01:0:03:14" };
        static const char *const linkTypes[] = { "", "R", "A", "C", "I" };
        QSqlDatabase db = BWDBHelper::masterDatabase();
        QSqlQuery item(db);
        item.prepare(QStringLiteral(
            "insert into tlitems (uid, name, type, task_type, tlprojects_uid, super_uid, priority, flagged, "
            "review_dt, start_dt, end_dt, completed_dt, deleted_flag, protectionlevel, repeat, duration, "
            "created_dt) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery link(db);
        link.prepare(QStringLiteral("insert into tlitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)"));
        QSqlQuery attachment(db);
        attachment.prepare(QStringLiteral(
            "insert into tlattachments (uid, itemuid, link, comment, attachment, updatedts, att_type) "
            "values (?, ?, ?, ?, ?, ?, ?)"));
        const QByteArray blob(m_spec.attachmentBytes, 'a');
        // More links than contexts cannot be made distinct.
        const int minLinks = std::min<int>(m_spec.minLinksPerItem, int(m_contexts.size()));
        // Never less than minLinks, so the range drawn from below has at least one value. With
        // both at 3 that draw is below(1), and every item asks for three links.
        const int maxLinks = std::max(minLinks, m_spec.maxLinksPerItem);

        int links = 0;
        int attachments = 0;
        int made = 0;
        while (made < m_spec.items) {
            // While this holds, the project is fixed and no draw is spent on choosing one.
            const bool large = made < m_spec.largeProjectItems && !m_projects.isEmpty();
            const QString project = large ? m_projects.first()
                : chance(m_spec.inboxPercent) || m_projects.isEmpty()
                ? QStringLiteral("GLOBAL INBOX")
                : m_projects.at(below(int(m_projects.size())));
            const int left = large ? m_spec.largeProjectItems - made : m_spec.items - made;
            // At least 1, so the outer loop always moves on. The limits end a family where the
            // large project or the whole count ends: with 2000 large items, 1997 made and a draw
            // of 6, the family gets 3.
            const int family = std::min({ 1 + below(m_spec.maxFamilySize), left, m_spec.items - made });
            QStringList members;
            QList<int> depth;
            // made advances here and not in the outer loop, so it numbers items across families.
            for (int f = 0; f < family; ++f, ++made) {
                const QString uid = uidAt(20000000 + qint64(made));
                int parent = -1;
                if (f > 0) {
                    // A random earlier member that still has room below it.
                    for (int tries = 0; tries < 4 && parent < 0; ++tries) {
                        const int p = below(f);
                        if (depth.at(p) < m_spec.itemLevels - 1)
                            parent = p;
                    }
                }
                depth << (parent < 0 ? 0 : depth.at(parent) + 1);
                members << uid;
                m_items << uid;
                const int kind = below(3);
                // Drawn before the list below, so its draws come ahead of the other columns'
                // draws.
                const QVariant completed = someTime(m_spec.completedPercent, 30);
                // One kind goes into both type, as text, and task_type, as a number, so the two
                // agree. The creation time goes back one second per item: item 60 gets 2023-12-31
                // 23:59:00.
                if (!exec(item, { uid, QStringLiteral("Item %1").arg(made), QString::number(kind), kind, project,
                                  parent < 0 ? nullText() : QVariant(members.at(parent)), below(4),
                                  chance(m_spec.flaggedPercent) ? 1 : 0, someTime(m_spec.datedPercent, 90),
                                  someTime(20, 90), someTime(30, 120), completed,
                                  chance(m_spec.deletedPercent) ? 1 : 0,
                                  chance(m_spec.protectedPercent) ? QVariant(1 + below(5)) : nullInt(),
                                  chance(m_spec.repeatingPercent)
                                      ? QVariant(QString::fromLatin1(repeats[below(7)]))
                                      : nullText(),
                                  QStringLiteral("0:1:30"), storedTime(kBase.addSecs(-made)) }))
                    return false;
                const int linkCount = m_contexts.isEmpty() ? 0 : minLinks + below(maxLinks - minLinks + 1);
                QStringList linked;
                for (int l = 0; l < linkCount; ++l) {
                    const QString context = m_contexts.at(below(int(m_contexts.size())));
                    // Below the minimum, stepping l back cancels the loop's increment and the same
                    // link is drawn again. This ends because minLinks is at most the number of
                    // contexts. Above the minimum a repeated context is dropped, so an item can
                    // get fewer links than linkCount.
                    if (linked.contains(context)) {
                        // Draw again only to reach the minimum.
                        if (linked.size() < minLinks)
                            --l;
                        continue;
                    }
                    linked << context;
                    if (!exec(link, { uidAt(40000000 + qint64(links)), uid, context,
                                      QString::fromLatin1(linkTypes[below(5)]) }))
                        return false;
                    ++links;
                }
                // Uses no random draws, so attachmentsPerItem leaves the other tables as they
                // were.
                for (int a = 0; a < m_spec.attachmentsPerItem; ++a) {
                    if (!exec(attachment, { uidAt(60000000 + qint64(attachments)), uid,
                                            QStringLiteral("notes-%1.txt").arg(attachments), QString(), blob,
                                            storedTime(kBase), QStringLiteral("text/plain") }))
                        return false;
                    ++attachments;
                }
            }
        }
        // Links are counted as they are inserted, so repeated contexts that were dropped are not
        // in the figure.
        if (out) {
            out->itemUids = m_items;
            out->links = links;
            out->attachments = attachments;
        }
        return true;
    }

    bool attachments(BenchDatabaseContents *out)
    {
        if (m_spec.attachedPercent <= 0)
            return true;
        QSqlQuery q(BWDBHelper::masterDatabase());
        q.prepare(QStringLiteral("insert into tlattachments (uid, itemuid, link, att_type) values (?, ?, ?, ?)"));
        int made = 0;
        for (const QString &item : std::as_const(m_items)) {
            // One draw per item from 0 to 99: at 20 percent, 0 to 19 pass. A second draw then
            // gives one to three pages.
            if (int(m_attachmentRandom.bounded(100)) >= m_spec.attachedPercent)
                continue;
            for (int n = 1 + int(m_attachmentRandom.bounded(3)); n > 0; --n, ++made) {
                if (!exec(q, { uidAt(60000000 + qint64(made)), item,
                               QStringLiteral("https://example.org/page/%1").arg(made), QStringLiteral("URL") }))
                    return false;
            }
        }
        if (out)
            out->attachments = made;
        return true;
    }

    const BenchDatabaseSpec m_spec;
    // Serves every stage but attachments(), which draws from m_attachmentRandom.
    QRandomGenerator m_random;
    QRandomGenerator m_attachmentRandom;
    QStringList m_projects;
    QStringList m_contexts;
    QStringList m_items;
};

} // namespace

bool BenchDatabase::openFreshSQLite()
{
    // The random name gives each call its own file. QDir::tempPath() follows TMPDIR, so under a
    // BenchEnvironment the folder lies inside the private root and is removed with it.
    const QString folder = QDir::tempPath() + QStringLiteral("/bench-") + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/tessaly.tdb");
    // Finds its place by the application's names, so BenchEnvironment::prepareApplication must
    // have run before.
    QSettings settings;
    settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
    settings.setValue(QStringLiteral("prefDBServerAddress"), path);
    settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
    settings.setValue(QStringLiteral("prefDBLoginUser"), QStringLiteral("tl1"));
    settings.setValue(QStringLiteral("prefDBLoginPassword"), QString());
    // The settings have to be written before openConnection() below.
    settings.sync();
    DBHandler handler;
    return handler.openConnection();
}

// Use contents only when this returns true: a stage that succeeded has already stored its uids
// there, even if a later stage fails and commit() is never reached.
bool BenchDatabase::fill(const BenchDatabaseSpec &spec, BenchDatabaseContents *contents)
{
    DbTransaction transaction(BWDBHelper::masterDatabase());
    Generator generator(spec);
    if (!generator.run(contents))
        return false;
    return transaction.commit();
}

QString BenchDatabase::summary()
{
    QStringList parts;
    for (const char *table : { "tlprojects", "tlcontexts", "tlitems", "tlitemcontext", "tlattachments" }) {
        // Table names from the list above.
        const QVariant n = BWDBHelper::selectValue(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
        parts << QStringLiteral("%1 %2").arg(n.toString(), QLatin1String(table));
    }
    return parts.join(QStringLiteral(", "));
}

bool BenchDatabase::openAndFill(const QString &benchName, const BenchDatabaseSpec &spec,
                                BenchDatabaseContents *contents)
{
    if (!openFreshSQLite()) {
        QTextStream(stderr) << benchName << ": could not open a database\n";
        return false;
    }
    QElapsedTimer filling;
    // Started after the open, so creating the database stays out of the time.
    filling.start();
    if (!fill(spec, contents)) {
        QTextStream(stderr) << benchName << ": could not fill the database\n";
        return false;
    }
    QTextStream(stdout) << "database: " << summary() << " (filled in " << filling.elapsed() << " ms)\n";
    return true;
}

BenchDatabaseSpec BenchDatabaseSpec::projectOf2000Items()
{
    BenchDatabaseSpec spec;
    spec.projects = 20;
    spec.contexts = 100;
    spec.items = 2000;
    // Equal to items, so every item goes to the first project, the other 19 stay empty and
    // inboxPercent has no effect.
    spec.largeProjectItems = 2000;
    spec.minLinksPerItem = 3;
    spec.maxLinksPerItem = 3;
    spec.attachedPercent = 20;
    return spec;
}
