/*
 * Builds insert statements for project, context, item and link rows, and flattens item models into
 * string lists for comparison. The row helpers add their fixed columns and hand over to insert(),
 * which binds the values and runs the command on the database. chain() instead creates a whole
 * line of nested rows with one recursive statement. dump() and column() walk a model depth first,
 * each parent before its children.
 */
#include "ProjectFixture.h"

#include "BWDBHelper.h"

#include <QUuid>

namespace ProjectFixture {

QVariant null()
{
    // A null that still carries the string type, for binding SQL NULL to a text column.
    return QVariant(QMetaType::fromType<QString>());
}

QString empty()
{
    return QStringLiteral("");
}

bool insert(const QString &table, const QList<QPair<QString, QVariant>> &columns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    // The three lists grow in step, so the nth mark belongs to the nth name and value: uid and
    // name give "(uid,name) values (?,?)". Table and column names go into the text unescaped and
    // must be the test's own.
    for (const auto &c : columns) {
        names << c.first;
        marks << QStringLiteral("?");
        values << c.second;
    }
    return BWDBHelper::runCommand(QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                                  values);
}

namespace {

bool treeRow(const QString &table, const QString &nameColumn, const QString &uid, const QString &name,
             const QVariant &superUid, const QList<QPair<QString, QVariant>> &more)
{
    // The extra columns follow the fixed three and must not repeat any of them.
    return insert(table, QList<QPair<QString, QVariant>> { { QStringLiteral("uid"), uid },
                                                           { nameColumn, name },
                                                           { QStringLiteral("super_uid"), superUid } }
                             + more);
}

} // namespace

bool chain(const QString &table, const QString &nameColumn, const QString &prefix, int depth,
           const QList<QPair<QString, QVariant>> &fixed)
{
    // One statement for the whole chain: a recursive count gives the numbers.
    // Ids are given, far above the fixed rows (65534, 65535), which a
    // PostgreSQL identity would otherwise run into.
    const QString number = QStringLiteral("cast(n.i as varchar(12))");
    QString columns = QStringLiteral("id, uid, %1, super_uid").arg(nameColumn);
    // Depth 3 with prefix "p" gives uids p0, p1, p2, names "p 0", "p 1", "p 2", and parents NULL,
    // p0, p1. The casts tell PostgreSQL the type of parameters it could not infer inside an
    // expression.
    QString values = QStringLiteral("1000000 + n.i, cast(? as varchar(60)) || %1, cast(? as varchar(60)) || %1, "
                                    "case when n.i = 0 then null else cast(? as varchar(60)) || "
                                    "cast(n.i - 1 as varchar(12)) end")
                         .arg(number);
    // The order follows the marks in the finished statement: the recursion's limit comes first
    // because the with clause precedes the select, then uid, name and parent. Counting starts at
    // 0, hence depth - 1. The starting row is there whatever the depth, so at least one row is
    // written.
    QVariantList bound { depth - 1, prefix, prefix + QLatin1Char(' '), prefix };
    for (const auto &c : fixed) {
        columns += QStringLiteral(", ") + c.first;
        // Fixed values are cast to text like the prefix, so they suit text columns.
        values += QStringLiteral(", cast(? as varchar(60))");
        bound << c.second;
    }
    return BWDBHelper::runCommand(QStringLiteral("insert into %1 (%2) with recursive n(i) as (select 0 union all "
                                                 "select i + 1 from n where i < ?) select %3 from n")
                                      .arg(table, columns, values),
                                  bound);
}

QSqlDatabase master()
{
    // The connection must already be registered under this name, otherwise Qt returns an invalid
    // database.
    return QSqlDatabase::database(QStringLiteral("MASTER"));
}

bool project(const QString &uid, const QString &name, const QVariant &superUid,
             const QList<QPair<QString, QVariant>> &more)
{
    return treeRow(QStringLiteral("tlprojects"), QStringLiteral("name"), uid, name, superUid, more);
}

bool context(const QString &uid, const QString &subject, const QVariant &superUid,
             const QList<QPair<QString, QVariant>> &more)
{
    return treeRow(QStringLiteral("tlcontexts"), QStringLiteral("subject"), uid, subject, superUid, more);
}

bool item(const QString &uid, const QString &projectUid, const QList<QPair<QString, QVariant>> &more)
{
    // The uid doubles as the name, so a list that shows names shows uids. Do not pass another name
    // in the extra columns.
    return insert(QStringLiteral("tlitems"),
                  QList<QPair<QString, QVariant>> { { QStringLiteral("uid"), uid },
                                                    { QStringLiteral("name"), uid },
                                                    { QStringLiteral("tlprojects_uid"), projectUid } }
                      + more);
}

bool link(const QString &itemUid, const QString &contextUid)
{
    // A random uid allows the same pair to be linked repeatedly, but a test cannot know it
    // beforehand.
    return insert(QStringLiteral("tlitemcontext"),
                  { { QStringLiteral("uid"), QUuid::createUuid().toString() },
                    { QStringLiteral("itemuid"), itemUid },
                    { QStringLiteral("contextuid"), contextUid },
                    { QStringLiteral("type"), empty() } });
}

QStringList dump(const QAbstractItemModel &model, const QModelIndex &parent, int depth)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        QStringList values;
        for (int c = 0; c < model.columnCount(parent); ++c)
            values << model.index(r, c, parent).data().toString();
        // One plus sign per level makes the nesting visible: a row "a|1" with a child prints the
        // child as "+b|2".
        out << QString(depth, QLatin1Char('+')) + values.join(QLatin1Char('|'));
        out += dump(model, model.index(r, 0, parent), depth + 1);
    }
    return out;
}

QStringList column(const QAbstractItemModel &model, int column, const QModelIndex &parent)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        out << model.index(r, column, parent).data().toString();
        // The qualified name is needed because the int parameter hides the function. Unlike
        // dump(), the result carries no mark of depth.
        out += ProjectFixture::column(model, column, model.index(r, 0, parent));
    }
    return out;
}

}
