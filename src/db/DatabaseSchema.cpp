/*
 * Keeps the schema as text and derives the rest from it: the SQLite statements for tables and
 * indexes, the inserts for the fixed project rows, and the width and type of the columns. Widths
 * and types are parsed out of the column text on first use and kept until the program ends, so the
 * way a column is written in kTables decides what the look-ups answer. A table or column they do
 * not know gives an empty hash or -1, not an error.
 */
#include "DatabaseSchema.h"

#include <QRegularExpression>

namespace {

// One table in pieces. head ends with the opening bracket, and sqliteStatements adds the columns
// and the closing one. name has to repeat the table name inside head, because the indexes and the
// look-ups go by name alone.
struct Table {
    const char *head;
    const char *name;
    const char *columns;
    const char *indexes; // comma separated column names
};

// Definitions are parted by a comma and a space, while number(10,2) has a bare comma inside. Both
// parsers below rely on that difference: a definition after a bare comma would be taken as part of
// the one before it, and its width and type would be lost.
const Table kTables[] = {
    { "create table if not exists tlattachments (", "tlattachments",
      "id integer not null primary key autoincrement, uid varchar(200), itemuid varchar(200), "
      "link varchar(1024), rating integer, comment varchar(1024), attachment blob, "
      "updatedts datetime, att_type varchar(40)",
      "uid,itemuid" },
    { "CREATE TABLE if not exists tlcontexts (", "tlcontexts",
      "id integer not null primary key autoincrement, uid varchar(200), super_uid varchar(200), "
      "subject varchar(255), type character(1), viewsettings varchar(80), deleted_flag integer, "
      "location_name varchar(400), location_altitude number(10,2), location_latitude number(10,2), "
      "location_longitude number(10,2), location_true_heading int, location_magnetic_heading int, "
      "location_street varchar(200), location_city varchar(200), location_zip varchar(10), "
      "location_country varchar(200), location_state varchar(200), adr_acronym varchar(200), "
      "adr_name varchar(100), adr_lastname varchar(100), adr_company varchar(100), "
      "adr_division varchar(100), adr_team varchar(100), adr_street varchar(200), "
      "adr_city varchar(200), adr_zip varchar(10), adr_state varchar(200), adr_country varchar(200), "
      "adr_ab_uid varchar(200), adr_ab_device varchar(200), adr_email varchar(400), "
      "adr_phone varchar(200), deleted_dt datetime default null, comment text, flagged integer",
      "uid,super_uid,subject" },
    { "create table if not exists tlitemcontext (", "tlitemcontext",
      "id integer not null primary key autoincrement, uid varchar(200), itemuid varchar(200), "
      "contextuid varchar(200), type char(1)",
      "uid,itemuid,contextuid,type" },
    { "create table if not exists tlitems (", "tlitems",
      "id integer not null primary key autoincrement, uid varchar(200), tlprojects_uid varchar(200), "
      "name varchar(255), priority integer not null default 1, start_dt datetime default null, "
      "end_dt datetime default null, review_dt datetime default null, repeat varchar(20), "
      "duration number(9,2), completed_dt datetime default null, flagged integer not null default 0, "
      "category integer, delegatedto varchar(255), consulted varchar(255), "
      "informonprogress varchar(255), progresspercent int, type character(1), "
      "super_uid varchar(200), location varchar(255), task_type integer, task_owner varchar(255), "
      "task text, deleted_flag integer, url varchar(1024), comment text, protectionlevel int, "
      "created_dt datetime default null, deleted_dt datetime default null",
      "uid,tlprojects_uid,completed_dt,deleted_flag,review_dt" },
    { "create table if not exists tlitempredecessors (", "tlitempredecessors",
      "id integer not null primary key autoincrement, uid varchar(200), itemuid varchar(200), "
      "predecessoruid varchar(200), delay varchar(20), comment varchar(1024)",
      "uid,itemuid,predecessoruid" },
    { "create table if not exists tlitemprogress (", "tlitemprogress",
      "id integer not null primary key autoincrement, uid varchar(200), processedby varchar(200), "
      "results varchar(1024), nextsteps varchar(1024), entrydts datetime",
      "uid" },
    { "create table if not exists tlprojectcontext (", "tlprojectcontext",
      "id integer not null primary key autoincrement, uid varchar(200), projectuid varchar(200), "
      "contextuid varchar(200), type char(1)",
      "uid,projectuid,contextuid,type" },
    { "create table if not exists tlprojects (", "tlprojects",
      "id integer not null primary key autoincrement, uid varchar(200), name varchar(255), "
      "super_uid varchar(200), type character(1), colorder integer, deleted_flag integer, "
      "viewsettings varchar(80), comment text, priority integer, flagged integer, category integer, "
      "delegatedto varchar(255), task_type integer, task_priority integer, task_owner varchar(255), "
      "informonprogress varchar(255), protectionlevel int, status integer, runstatus integer, "
      "start_dt datetime default null, end_dt datetime default null, "
      "deleted_dt datetime default null, publish_flag char(4)",
      "uid,super_uid,deleted_flag,flagged" },
    { "create table tlsync (", "tlsync",
      "id integer not null primary key autoincrement, syncpartner varchar(200), "
      "lastsync datetime, success varchar(20)",
      "" },
    { "create table tlsynclog (", "tlsynclog",
      "id integer not null primary key autoincrement, uid varchar(200), changetype varchar(20), "
      "tablename varchar(200), dts datetime",
      "uid,tablename,changetype,dts" },
    { "create table tlreminders (", "tlreminders",
      "id integer not null primary key autoincrement, uid varchar(200), "
      "reminder_dt datetime default null, flagged integer, sleeptill datetime default null, "
      "itemuid varchar(200)",
      "uid,reminder_dt,flagged,sleeptill" },
};

// Indexes over several columns, made after the tables' own. They hold
// every column the statements that use them read, so those never visit an
// item's row: a row holding a note of many MB keeps the columns stored
// after the note behind its overflow pages, and a visit to each open item
// fills the page cache from the file after every write of another
// connection.
const DatabaseSchema::Index kWideIndexes[] = {
    // An item's open subtasks (asked before it is ticked).
    { "tlitems_super_uid", "tlitems", "super_uid, completed_dt, deleted_flag" },
    // Open items of a project, and an item's state by its uid: the
    // sidebar's counts. Neither leads with the completion: SQLite would take
    // such an index to look up an item by uid, reading every open item.
    { "tlitems_project_open", "tlitems", "tlprojects_uid, completed_dt, deleted_flag, protectionlevel" },
    { "tlitems_uid_open", "tlitems", "uid, completed_dt, deleted_flag, protectionlevel" },
    // An item's contexts, for the counts of contexts.
    { "tlitemcontext_item_context", "tlitemcontext", "itemuid, contextuid" },
    // Repeating items with what the Next Steps counts read of them: without
    // it those counts read every item, a quarter of a second on a large
    // file whose pages the window's cache does not hold yet.
    { "tlitems_repeating", "tlitems",
      "repeat, start_dt, end_dt, review_dt, completed_dt, deleted_flag, protectionlevel, uid",
      "repeat is not null and repeat <> ''" },
};

// DBHandler::preloadTablesOnConnection looks for these rows by id alone. With a changed id it
// would not find the row an existing database has, and would insert a second one with the same
// uid.
const DatabaseSchema::FixedRow kFixedRows[] = {
    { -1, "GLOBAL INBOX", "Inbox", -1 },
    { 65535, "GLOBAL DELETED", "Trash", 65535 },
    { 65534, "GLOBAL COMPLETED", "Completed", 65534 },
};

} // namespace

// The statements come in the order they must run: a table before the indexes on it, and the wide
// indexes after all the tables.
QStringList DatabaseSchema::sqliteStatements()
{
    QStringList out;
    for (const Table &t : kTables) {
        out << QString::fromLatin1(t.head) + QString::fromLatin1(t.columns) + QLatin1Char(')');
        const QString table = QString::fromLatin1(t.name);
        // Splits at the bare comma, so the list in kTables must have no spaces: one would end up
        // inside the index name. The empty list of tlsync gives no index.
        const QStringList cols = QString::fromLatin1(t.indexes).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // For the column uid of tlattachments this makes "create index tlattachments_uid on
        // tlattachments(uid)".
        for (const QString &c : cols)
            out << QStringLiteral("create index %1_%2 on %1(%2)").arg(table, c);
    }
    // A wide index must not have the name of a single one, such as tlitems_uid: that index exists
    // by now, and "if not exists" would pass over the wide one without an error.
    for (const Index &index : kWideIndexes)
        out << indexStatement(index);
    return out;
}

// The array is static, so the pointer stays valid and is not the caller's to free. count must not
// be null.
const DatabaseSchema::Index *DatabaseSchema::wideIndexes(int *count)
{
    *count = int(sizeof(kWideIndexes) / sizeof(kWideIndexes[0]));
    return kWideIndexes;
}

// The statement may run again on a file that has the index. SQLite compares only the name then, so
// an index given other columns under its old name would not be made anew.
QString DatabaseSchema::indexStatement(const Index &index)
{
    QString statement = QStringLiteral("create index if not exists %1 on %2(%3)")
                            .arg(QLatin1String(index.name), QLatin1String(index.table), QLatin1String(index.columns));
    // A condition makes the index partial: it holds only the rows that meet it, and SQLite
    // considers it only for queries whose own condition implies this one.
    if (index.where)
        statement += QStringLiteral(" where ") + QLatin1String(index.where);
    return statement;
}

const DatabaseSchema::FixedRow *DatabaseSchema::fixedRows(int *count)
{
    *count = int(sizeof(kFixedRows) / sizeof(kFixedRows[0]));
    return kFixedRows;
}

QString DatabaseSchema::fixedRowInsert(const FixedRow &row)
{
    // The calls of arg fill the lowest places left: the id, then both texts in one pass, then
    // colorder. The first fixed row gives (-1, 'GLOBAL INBOX', 'Inbox', -1). The texts go between
    // the quotes unescaped, so a uid or name in kFixedRows must not hold an apostrophe.
    return QStringLiteral("insert into tlprojects (id, uid, name, colorder) values (%1, '%2', '%3', %4)")
        .arg(row.id)
        .arg(QString::fromLatin1(row.uid), QString::fromLatin1(row.name))
        .arg(row.colorder);
}

QStringList DatabaseSchema::tableNames()
{
    QStringList out;
    for (const Table &t : kTables)
        out << QString::fromLatin1(t.name);
    return out;
}

namespace {

// Maps the columns of limited width to that width. Integer, number, text and blob columns get no
// entry, except the duration of tlitems; columnWidth then answers -1, which makes
// ColumnText::fitted return a text whole.
QHash<QString, int> parseWidths(const Table &t)
{
    // Group 1 is the column name, group 2 the length in brackets, group 3 the word datetime. A
    // match stops before the next ", ", which the following match needs as its own beginning.
    static const QRegularExpression column(
        QStringLiteral("(?:^|, )(\\w+) (?:(?:varchar|char|character)\\((\\d+)\\)|(datetime))"));
    QHash<QString, int> widths;
    // A duration is the text "d:h:m" (varchar(20) on PostgreSQL), whatever
    // the SQLite declaration says.
    if (QLatin1String(t.name) == QLatin1String("tlitems"))
        widths.insert(QStringLiteral("duration"), 20);
    // "duration number(9,2)" does not fit the pattern, so the 20 set above is not overwritten.
    auto it = column.globalMatch(QString::fromLatin1(t.columns));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Group 3 is filled only for a datetime, which counts as 25 characters; "link
        // varchar(1024)" leaves it empty and gives 1024. The key is in lower case because
        // columnWidth lowers the name it looks for.
        widths.insert(m.captured(1).toLower(), m.captured(3).isEmpty() ? m.captured(2).toInt() : 25);
    }
    return widths;
}

// Read once (thread-safe initialisation: the sync apply runs off the GUI
// thread too).
const QHash<QString, QHash<QString, int>> &allWidths()
{
    // Nothing changes the hash once it is filled, so later reads from several threads need no
    // lock.
    static const QHash<QString, QHash<QString, int>> widths = [] {
        QHash<QString, QHash<QString, int>> out;
        for (const Table &t : kTables)
            out.insert(QString::fromLatin1(t.name), parseWidths(t));
        return out;
    }();
    return widths;
}

// Takes the first word of a definition as the name and the second as the type. Columns that fit no
// branch (varchar, char, text and the duration of tlitems) keep the kind a new ColumnType starts
// with.
QHash<QString, DatabaseSchema::ColumnType> parseTypes(const Table &t)
{
    static const QRegularExpression decimal(QStringLiteral("^number\\((\\d+),(\\d+)\\)$"));
    QHash<QString, DatabaseSchema::ColumnType> types;
    // The space in the separator keeps "location_altitude number(10,2)" in one piece.
    const QStringList definitions = QString::fromLatin1(t.columns).split(QStringLiteral(", "));
    for (const QString &definition : definitions) {
        const QStringList words = definition.split(QLatin1Char(' '));
        const QString name = words.at(0).toLower();
        // The id gets no entry, so a caller will not find it among the types. The second test
        // keeps words.at(1) in range.
        if (name == QLatin1String("id") || words.size() < 2)
            continue;
        const QString declared = words.at(1).toLower();
        DatabaseSchema::ColumnType type;
        // Looks at the whole definition, since the words come after the type: "priority integer
        // not null default 1" is true, "start_dt datetime default null" is false.
        type.notNull = definition.contains(QLatin1String(" not null"));
        // A match alone does not make a Decimal: the duration of tlitems is declared number(9,2)
        // but holds text such as "d:h:m", and is excepted below. parseWidths makes the matching
        // exception; change both together.
        const QRegularExpressionMatch m = decimal.match(declared);
        if (declared == QLatin1String("integer") || declared == QLatin1String("int")) {
            type.kind = DatabaseSchema::Kind::Integer;
        } else if (declared == QLatin1String("datetime")) {
            type.kind = DatabaseSchema::Kind::DateTime;
        } else if (declared == QLatin1String("blob")) {
            type.kind = DatabaseSchema::Kind::Blob;
        } else if (m.hasMatch() && !(QLatin1String(t.name) == QLatin1String("tlitems") && name == QLatin1String("duration"))) {
            type.kind = DatabaseSchema::Kind::Decimal;
            // number(10,2) gives digits 10 and decimals 2.
            type.digits = m.captured(1).toInt();
            type.decimals = m.captured(2).toInt();
        }
        types.insert(name, type);
    }
    return types;
}

const QHash<QString, QHash<QString, DatabaseSchema::ColumnType>> &allTypes()
{
    // Filled once by the first caller and only read afterwards, like the widths.
    static const QHash<QString, QHash<QString, DatabaseSchema::ColumnType>> types = [] {
        QHash<QString, QHash<QString, DatabaseSchema::ColumnType>> out;
        for (const Table &t : kTables)
            out.insert(QString::fromLatin1(t.name), parseTypes(t));
        return out;
    }();
    return types;
}

} // namespace

// The table name must be spelled as in kTables, in lower case; the keys of the result are
// lower-case column names.
QHash<QString, DatabaseSchema::ColumnType> DatabaseSchema::declaredTypes(const QString &table)
{
    return allTypes().value(table);
}

QHash<QString, int> DatabaseSchema::declaredWidths(const QString &table)
{
    // A column missing from the result has no declared width.
    return allWidths().value(table);
}

// The case of the column does not matter, that of the table does: "tlitems" with "NAME" gives 255,
// "TLITEMS" gives -1. So does the comment of tlitems, which is declared as text.
int DatabaseSchema::columnWidth(const QString &table, const QString &column)
{
    return allWidths().value(table).value(column.toLower(), -1);
}
