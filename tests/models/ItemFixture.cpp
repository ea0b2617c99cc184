/*
 * Writes item rows and their links and attachments to the master database, reads back what is
 * stored or shown, and sets up failures for item-model tests. Single rows go through
 * ProjectFixture::insert, while bulk rows use prepared statements in one transaction. Readers
 * return plain texts, so a test can compare a stored row with the one a model displays. Failures
 * are set up per table through TestDatabase and stay until stopRefusing is called for that table.
 */
#include "ItemFixture.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "DbTransaction.h"
#include "ItemColumn.h"
#include "ItemRowReader.h"
#include "LocalDateTime.h"
#include "ProjectFixture.h"
#include "TestDatabase.h"

#include <QAbstractItemModel>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

// The base class is built before m_tester and destroyed after it, so the tester has a constructed
// ActionModel to watch for its whole life. In QtTest mode a broken model rule is reported as a
// test failure.
ItemFixture::TestedActionModel::TestedActionModel(const QString &listUID, int mode)
    : ActionModel(BWDBHelper::masterDatabase(), listUID, mode, QString(), QDateTime(), QDateTime(), 7, 1, 0,
                  QString(), QString(), 4, 0),
      m_tester(this, QAbstractItemModelTester::FailureReportingMode::QtTest)
{
}

QString ItemFixture::at(int month, int day, int hour, int minute)
{
    return BWHelper::dateTimeToStoredString(LocalDateTime::at(QDate(2024, month, day), QTime(hour, minute)));
}

bool ItemFixture::project(const QString &uid, const QString &name)
{
    return ProjectFixture::project(uid, name);
}

bool ItemFixture::context(const QString &uid, const QString &subject)
{
    return ProjectFixture::context(uid, subject);
}

bool ItemFixture::item(const QString &uid, const QVariantMap &fields)
{
    QList<QPair<QString, QVariant>> columns { { QStringLiteral("uid"), uid } };
    // A QVariantMap iterates in key order, so the columns after uid are alphabetical. Leave "uid"
    // out of the fields, or the column is named twice. Keys become part of the SQL text; the
    // values are bound.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        columns.append({ it.key(), it.value() });
    return ProjectFixture::insert(QStringLiteral("tlitems"), columns);
}

bool ItemFixture::link(const QString &itemUid, const QString &contextUid, const QString &type)
{
    // The link's uid is derived, so a test can predict it: item "a" and context "c" give "a>c".
    // Linking the same pair twice yields the same uid again.
    return ProjectFixture::insert(QStringLiteral("tlitemcontext"),
                                  { { QStringLiteral("uid"), itemUid + QLatin1Char('>') + contextUid },
                                    { QStringLiteral("itemuid"), itemUid },
                                    { QStringLiteral("contextuid"), contextUid },
                                    { QStringLiteral("type"), type } });
}

bool ItemFixture::attachment(const QString &uid, const QString &itemUid, const QVariant &link, const QVariant &type,
                             const QByteArray &content)
{
    QList<QPair<QString, QVariant>> columns { { QStringLiteral("uid"), uid }, { QStringLiteral("itemuid"), itemUid },
                                              { QStringLiteral("link"), link }, { QStringLiteral("att_type"), type } };
    // The test is for null, not for empty: a null array leaves the column out of the statement,
    // while an empty one that is not null still names it.
    if (!content.isNull())
        columns.append({ QStringLiteral("attachment"), content.toBase64() });
    return ProjectFixture::insert(QStringLiteral("tlattachments"), columns);
}

QString ItemFixture::treeText(const QAbstractItemModel &model, const QModelIndex &parent)
{
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        // Children are looked up under column 0, where tree models conventionally hang them,
        // although the text comes from column 2.
        const QModelIndex index = model.index(row, 0, parent);
        QString text = model.index(row, 2, parent).data().toString();
        if (model.rowCount(index) > 0)
            text += QLatin1Char('(') + treeText(model, index) + QLatin1Char(')');
        parts << text;
    }
    return parts.join(QLatin1Char(','));
}

QString ItemFixture::stored(const QString &uid, const QString &field)
{
    QSqlQuery q(BWDBHelper::masterDatabase());
    // A query that fails also ends up as "<no row>", so a misspelled field looks like a missing
    // item. The field name is put into the text because SQL cannot bind a column name.
    if (!BWDBHelper::exec(q, QStringLiteral("select %1 from tlitems where uid=?").arg(field), { uid }) || !q.next())
        return QStringLiteral("<no row>");
    return q.isNull(0) ? QStringLiteral("<null>") : q.value(0).toString();
}

QStringList ItemFixture::storedRow(const QString &uid)
{
    QStringList texts;
    const QList<ItemRowReader::Row> rows = ItemRowReader::readAll(
        BWDBHelper::masterDatabase(),
        QStringLiteral("select ") + ItemColumn::selectList() + QStringLiteral(" from tlitems where uid=?"), { uid });
    // value(0) gives a default Row when nothing was read, so a missing item does not index past
    // the end of the list. Binding to a member of that temporary keeps it alive during the loop.
    for (const QVariant &value : rows.value(0).values)
        texts << value.toString();
    return texts;
}

QStringList ItemFixture::shownRow(const QModelIndex &row)
{
    QStringList texts;
    // An invalid index ends the loop at once and gives an empty list. Going through siblings is
    // what lets the caller pass any cell of the row.
    for (int column = 0; row.isValid() && column < ItemColumn::Count; ++column)
        texts << row.siblingAtColumn(column).data().toString();
    return texts;
}

int ItemFixture::syncLogRows(const QString &uid)
{
    // Without a uid the whole log is counted, not the rows with an empty uid.
    if (uid.isEmpty())
        return TestDatabase::count(QStringLiteral("tlsynclog"));
    return TestDatabase::count(QStringLiteral("tlsynclog"), QStringLiteral("uid=?"), { uid });
}

bool ItemFixture::manyItems(const QString &prefix, const QString &project, int count)
{
    const QSqlDatabase db = BWDBHelper::masterDatabase();
    DbTransaction transaction(db);
    QSqlQuery item(db), link(db), attachment(db), context(db);
    // Each statement is prepared once and bound anew for each row. The first failure clears ok,
    // which skips the remaining preparations and loops and leads to a false result.
    bool ok = item.prepare(QStringLiteral("insert into tlitems (uid, name, tlprojects_uid) values (?, ?, ?)"))
        && link.prepare(QStringLiteral("insert into tlitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)"))
        && attachment.prepare(
            QStringLiteral("insert into tlattachments (uid, itemuid, link, att_type) values (?, ?, ?, 'URL')"))
        && context.prepare(QStringLiteral("insert into tlcontexts (uid, subject) values (?, ?)"));
    for (int c = 0; ok && c < 7; ++c) {
        context.addBindValue(prefix + QStringLiteral("ctx%1").arg(c));
        // Subjects run against the uids, ctx0 getting "subject 6" and ctx6 "subject 0", so sorting
        // by subject cannot pass for sorting by uid.
        context.addBindValue(QStringLiteral("subject %1").arg(6 - c));
        ok = context.exec();
    }
    // The length must match the n % 5 below. With seven contexts, a pair of context and type first
    // repeats after 35 items.
    const QVariant types[] = { QStringLiteral(""), QStringLiteral("R"), QVariant(QMetaType::fromType<QString>()),
                               QStringLiteral("A"), QStringLiteral("X") };
    for (int n = 0; ok && n < count; ++n) {
        const QString uid = prefix + QString::number(n);
        item.addBindValue(uid);
        item.addBindValue(QStringLiteral("item %1").arg(n));
        item.addBindValue(project);
        link.addBindValue(uid + QStringLiteral(">link"));
        link.addBindValue(uid);
        link.addBindValue(prefix + QStringLiteral("ctx%1").arg(n % 7));
        link.addBindValue(types[n % 5]);
        ok = item.exec() && link.exec();
        // Both conditions count: item 3 gets three attachments, 6 gets two, 9 gets one and 12
        // none, as 12 % 4 is 0.
        for (int a = 0; ok && n % 3 == 0 && a < n % 4; ++a) {
            attachment.addBindValue(uid + QStringLiteral(">att%1").arg(a));
            attachment.addBindValue(uid);
            attachment.addBindValue(QStringLiteral("https://example.org/%1/%2").arg(n).arg(a));
            ok = attachment.exec();
        }
    }
    // Commit is reached only after each statement has succeeded.
    return ok && transaction.commit();
}

void ItemFixture::limitBoundValues(int limit)
{
    const QSqlDatabase db = BWDBHelper::masterDatabase();
    if (db.driverName() != QLatin1String("QSQLITE"))
        return;
    const QVariant handle = db.driver()->handle();
    // The variant holds a sqlite3 pointer, so constData() points to that pointer and needs one
    // more dereference. The type name is compared first because the cast itself checks nothing.
    // The limit belongs to this connection and lasts until it is set again or the connection
    // closes.
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
        sqlite3_limit(*static_cast<sqlite3 *const *>(handle.constData()), SQLITE_LIMIT_VARIABLE_NUMBER, limit);
}

QStringList ItemFixture::syncLog(const QString &uid)
{
    QStringList out;
    QSqlQuery q(BWDBHelper::masterDatabase());
    // A failed query returns an empty list, the same as a uid without log rows.
    if (BWDBHelper::exec(q, QStringLiteral("select changetype, tablename from tlsynclog where uid=? order by id"),
                         { uid })) {
        while (q.next())
            out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    }
    return out;
}

namespace {

// The uid goes into a trigger's condition, which takes no bound value: it
// is the test's own literal, quoted.
QString uidIs(const char *row, const QString &uid)
{
    QString quoted = uid;
    // Doubling the quote keeps it inside the SQL literal: for row "new", the uid o'b gives new.uid
    // = 'o''b'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Both texts go into one arg() call, so a "%1" inside the uid is not replaced in a second
    // pass.
    return QStringLiteral("%1.uid = '%2'").arg(QLatin1String(row), quoted);
}

} // namespace

bool ItemFixture::refuseInserts(const QString &table, const QString &uid)
{
    return TestDatabase::refuse(QStringLiteral("insert"), table, uid.isEmpty() ? QString() : uidIs("new", uid));
}

bool ItemFixture::refuseUpdates(const QString &table)
{
    return TestDatabase::refuse(QStringLiteral("update"), table);
}

bool ItemFixture::refuseUpdatesOf(const QString &uid)
{
    // "old" is the row before the change, so an update that alters the uid itself is matched too.
    return TestDatabase::refuse(QStringLiteral("update"), QStringLiteral("tlitems"), uidIs("old", uid));
}

bool ItemFixture::stopRefusing(const QString &table)
{
    // If lifting the insert refusal fails, the update refusal is not attempted. After
    // refuseUpdatesOf, the table to pass is "tlitems".
    return TestDatabase::stopRefusing(QStringLiteral("insert"), table)
        && TestDatabase::stopRefusing(QStringLiteral("update"), table);
}

ActionModel *ItemFixture::projectList(const QString &project, QObject *parent)
{
    // With no parent, the caller has to delete the model.
    return new ActionModel(BWDBHelper::masterDatabase(), project, 0, QString(), QDateTime(), QDateTime(), 7, 1, 0,
                           QString(), QString(), 4, 0, parent);
}
