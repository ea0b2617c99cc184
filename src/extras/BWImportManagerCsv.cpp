/*
 * Imports a CSV task list into the database in one transaction: a root project and a root context
 * named after the file, the file's own projects and contexts beneath them, then the items and
 * their context links. The order matters, because the item loop looks up the uids that were made
 * for the names before it. The writer class binds and runs the prepared statements, follows a
 * successful insert with its log row and keeps the text of the last error. An error leaves the
 * import before the commit, and the summary is filled only after it.
 */
#include "BWImportManager.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "Clock.h"
#include "ColumnText.h"
#include "CsvTaskList.h"
#include "DatabaseFiles.h"
#include "DbTransaction.h"
#include "ModelSql.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The import's statements, each prepared once; every insert is followed by
// its sync-log row.
class CsvImportWriter
{
public:
    explicit CsvImportWriter(const QSqlDatabase &db)
        : m_project(db), m_context(db), m_item(db), m_link(db), m_log(db), m_time(BWDBHelper::syncLogTime())
    {
        // The chain stops at the first statement that cannot be prepared, so firstError() meets
        // that one's text before any later query has been tried.
        m_ready = m_project.prepare(
                      QStringLiteral("insert into tlprojects (uid, name, super_uid, comment) values (?, ?, ?, ?)"))
            && m_context.prepare(
                QStringLiteral("insert into tlcontexts (uid, subject, super_uid, comment) values (?, ?, ?, ?)"))
            && m_item.prepare(QStringLiteral(
                "insert into tlitems (uid, tlprojects_uid, name, task_type, created_dt, super_uid, start_dt, "
                "end_dt, completed_dt, flagged, comment, duration) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            && m_link.prepare(QStringLiteral("insert into tlitemcontext (itemuid, contextuid, uid) values (?, ?, ?)"))
            && m_log.prepare(QStringLiteral("insert into tlsynclog (changetype, tablename, uid, dts) values (?, ?, ?, ?)"));
        if (!m_ready)
            m_error = firstError();
    }

    // Has to be true before a row is written; importCsvFile() checks it right after construction.
    bool isReady() const { return m_ready; }
    QString errorString() const { return m_error; }

    // A name longer than its column is cut there and kept whole in the
    // row's note, so that both backends store the same and nothing is lost.
    bool project(const QString &uid, const QString &name, const QString &superUid)
    {
        // The import passes no note for a project, so its comment stays null unless the name had
        // to be cut. Contexts work the same way.
        const FittedName fitted = fit(name, m_projectWidth, QString());
        return run(m_project, { uid, fitted.name, optional(superUid), optional(fitted.note) },
                   QStringLiteral("tlprojects"));
    }
    bool context(const QString &uid, const QString &subject, const QString &superUid)
    {
        const FittedName fitted = fit(subject, m_contextWidth, QString());
        return run(m_context, { uid, fitted.name, optional(superUid), optional(fitted.note) },
                   QStringLiteral("tlcontexts"));
    }
    bool item(const QString &uid, const QString &projectUid, const QString &parentUid, const QString &created,
              const CsvTask &task)
    {
        const FittedName fitted = fit(task.name, m_itemWidth, task.notes);
        // The values stand in the column order of the prepared statement, because run() binds them
        // by position: a column moved there has to move here too. The name does not go through
        // optional(), which would turn an empty one into null.
        return run(m_item,
                   { uid, projectUid, ModelSql::nonNull(fitted.name), 0, created, optional(parentUid),
                     optional(task.start), optional(task.due), optional(task.completed), task.flagged ? 1 : 0,
                     optional(fitted.note), optional(task.duration) },
                   QStringLiteral("tlitems"));
    }

    // Names cut to fit their column so far.
    int shortened() const { return m_shortened; }
    bool link(const QString &uid, const QString &itemUid, const QString &contextUid)
    {
        return run(m_link, { itemUid, contextUid, uid }, QStringLiteral("tlitemcontext"));
    }

private:
    struct FittedName
    {
        QString name;
        QString note;
    };
    // The name as its column takes it, and the note with the whole name
    // before it when it had to be cut.
    FittedName fit(const QString &name, int width, const QString &note)
    {
        bool cut = false;
        FittedName fitted { ColumnText::fitted(name, width, &cut), note };
        if (cut) {
            ++m_shortened;
            // If the name "Groceries" is cut and the note is "milk", the note becomes "Groceries",
            // a line break and "milk"; with an empty note it is just "Groceries".
            fitted.note = note.isEmpty() ? name : name + QLatin1Char('\n') + note;
        }
        return fitted;
    }

    // Empty text is stored as null, so a missing date, or the parent of a root, does not end up as
    // an empty string.
    static QVariant optional(const QString &text)
    {
        return text.isEmpty() ? ModelSql::nullText() : QVariant(text);
    }

    QString firstError() const
    {
        for (const QSqlQuery *q : { &m_project, &m_context, &m_item, &m_link, &m_log }) {
            if (q->lastError().isValid())
                return q->lastError().text();
        }
        return QString();
    }

    // The uid is the first value of every statement but the link's, whose
    // own uid comes last.
    bool run(QSqlQuery &query, const QVariantList &values, const QString &table)
    {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        if (!query.exec()) {
            m_error = query.lastError().text();
            return false;
        }
        // The query passed in is one of this object's members, so comparing addresses is enough to
        // recognise the link statement.
        const QString uid = &query == &m_link ? values.last().toString() : values.first().toString();
        m_log.bindValue(0, QStringLiteral("INSERT"));
        m_log.bindValue(1, table);
        m_log.bindValue(2, uid);
        m_log.bindValue(3, m_time);
        // When this fails the data row has already been inserted without its log row, so after a
        // false the caller must not commit.
        if (!m_log.exec()) {
            m_error = m_log.lastError().text();
            return false;
        }
        return true;
    }

    QSqlQuery m_project;
    QSqlQuery m_context;
    QSqlQuery m_item;
    QSqlQuery m_link;
    QSqlQuery m_log;
    // Taken once at construction: all log rows of one import carry the same time.
    const QString m_time;
    const int m_projectWidth = ColumnText::width("tlprojects", "name");
    const int m_contextWidth = ColumnText::width("tlcontexts", "subject");
    const int m_itemWidth = ColumnText::width("tlitems", "name");
    int m_shortened = 0;
    bool m_ready = false;
    QString m_error;
};

// The rows that make nothing, counted by their Type (compared as the
// import compares it, shown as first spelt).
QList<QPair<QString, int>> leftOutRows(const QList<CsvTask> &tasks)
{
    // Kinds keep the order in which they first appear. Rows typed "Note", "NOTE" and "Header" give
    // ("Note", 2) and ("Header", 1).
    QList<QPair<QString, int>> kinds;
    // Maps the upper-case type to its index in the list; an index stays valid when appending moves
    // the list's storage.
    QHash<QString, qsizetype> position;
    for (const CsvTask &task : tasks) {
        const QString key = task.type.toUpper();
        // Actions became items, and a PROJECT row that names a project is not counted as left out.
        // One with an empty project is.
        if (task.isAction || (key == QLatin1String("PROJECT") && !task.project.isEmpty()))
            continue;
        const auto found = position.constFind(key);
        if (found == position.constEnd()) {
            position.insert(key, kinds.size());
            kinds.append({ task.type, 1 });
        } else {
            ++kinds[*found].second;
        }
    }
    return kinds;
}

} // namespace

bool BWImportManager::importCsvFile(const QString &fileName)
{
    // Both results are reset first, so a failed import does not show the counts of the one before.
    m_error.clear();
    m_summary = CsvImportSummary();
    const QString shown = QDir::toNativeSeparators(fileName);
    // Reading it would drop SQLite's locks on it when the file is closed.
    if (DatabaseFiles::isInUse(fileName))
        return fail(tr("\"%1\" is a file of the database Tessaly is using and was not imported.").arg(shown));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("The file \"%1\" could not be opened: %2").arg(shown, file.errorString()));
    CsvTaskList list;
    if (!list.read(file.readAll()))
        return fail(tr("\"%1\" was not imported.\n%2").arg(shown, list.errorString()));

    const QSqlDatabase db = BWDBHelper::masterDatabase();
    if (!db.isOpen())
        return fail(tr("\"%1\" was not imported: the database is not open.").arg(shown));

    int actions = 0;
    for (const CsvTask &task : list.tasks())
        actions += task.isAction ? 1 : 0;
    // The two roots, the names, the items.
    const int total = 2 + int(list.projectNames().size() + list.contextNames().size()) + actions;
    int done = 0;
    // Told before anything is written, then every few hundred rows.
    emit importProgress(0, total);
    // To be called once for each row counted in the total, and not for links; otherwise the
    // closing signal comes early or not at all. With 3 projects, 2 contexts and 300 actions the
    // total is 2 + 3 + 2 + 300 = 307, and progress is told at 0, 256 and 307.
    const auto wrote = [this, &done, total] {
        ++done;
        if (done % 256 == 0 || done == total)
            emit importProgress(done, total);
    };

    // Declared before the writer, so on every return the writer's queries are destroyed before the
    // transaction object is.
    DbTransaction transaction(db);
    CsvImportWriter writer(db);
    if (!transaction.isActive() || !writer.isReady()) {
        // A ready writer has no error of its own, so the failure was then in starting the
        // transaction and the connection holds the reason.
        const QString reason = writer.isReady() ? db.lastError().text() : writer.errorString();
        return fail(tr("\"%1\" was not imported: %2").arg(shown, reason));
    }
    // Holds the writer by reference, so the error text is read when a row fails and not when the
    // lambda is made.
    const auto failed = [this, &shown, &writer](const QString &what) {
        return fail(tr("\"%1\" was not imported: %2 could not be saved (%3). Nothing was changed.")
                        .arg(shown, what, writer.errorString()));
    };

    const QString rootName = importRootName(fileName);
    const QString rootProject = BWHelper::createNewUID();
    if (!writer.project(rootProject, rootName, QString()))
        return failed(tr("the project \"%1\"").arg(rootName));
    wrote();
    // Keyed by the exact name. Were a name listed twice, two rows would be written and the tasks
    // would go to the later one.
    QHash<QString, QString> projectUids;
    projectUids.reserve(list.projectNames().size());
    for (const QString &name : list.projectNames()) {
        const QString uid = BWHelper::createNewUID();
        if (!writer.project(uid, name, rootProject))
            return failed(tr("the project \"%1\"").arg(name));
        projectUids.insert(name, uid);
        wrote();
    }
    const QString rootContext = BWHelper::createNewUID();
    if (!writer.context(rootContext, rootName, QString()))
        return failed(tr("the context \"%1\"").arg(rootName));
    wrote();
    QHash<QString, QString> contextUids;
    contextUids.reserve(list.contextNames().size());
    for (const QString &name : list.contextNames()) {
        const QString uid = BWHelper::createNewUID();
        if (!writer.context(uid, name, rootContext))
            return failed(tr("the context \"%1\"").arg(name));
        contextUids.insert(name, uid);
        wrote();
    }

    // One creation time for all items of the import.
    const QString created = BWHelper::dateTimeToStoredString(Clock::nowUtc());
    // One entry per row, empty for a row that made no item, so that a
    // parent is found by the row's position.
    QStringList itemUids;
    itemUids.reserve(list.tasks().size());
    for (const CsvTask &task : list.tasks()) {
        if (!task.isAction) {
            itemUids.append(QString());
            continue;
        }
        const QString uid = BWHelper::createNewUID();
        // The parent is a position in the task list and must be smaller than the current one,
        // since only earlier rows have an entry yet. For a task at position 5 with parent 3, entry
        // 3 is read; if that row made no item, the entry is empty and the parent is stored as
        // null.
        const QString parent = task.parent >= 0 ? itemUids.at(task.parent) : QString();
        // A task whose project is not among the listed names goes directly into the root project.
        const QString project = projectUids.value(task.project, rootProject);
        if (!writer.item(uid, project, parent, created, task))
            return failed(tr("row %1").arg(task.row));
        itemUids.append(uid);
        // An unknown or missing context gives an empty uid here, and the item then simply gets no
        // link.
        const QString context = contextUids.value(task.context);
        if (!context.isEmpty() && !writer.link(BWHelper::createNewUID(), uid, context))
            return failed(tr("the context link of row %1").arg(task.row));
        wrote();
    }
    if (!transaction.commit())
        return fail(tr("\"%1\" was not imported: the database did not keep it (%2).").arg(shown, db.lastError().text()));
    // The two roots are in the progress total but not in these counts.
    m_summary.items = actions;
    m_summary.projects = int(list.projectNames().size());
    m_summary.contexts = int(list.contextNames().size());
    m_summary.shortened = writer.shortened();
    m_summary.leftOut = leftOutRows(list.tasks());
    // Sent after the commit and with the summary filled, so a connected slot can read the final
    // figures.
    emit importCompleted();
    return true;
}
