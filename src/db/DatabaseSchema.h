#pragma once

#include <QHash>
#include <QStringList>

// The statements that make an SQLite database and its fixed rows. Other
// programs read these files, so the texts stay exactly as they are.
class DatabaseSchema
{
public:
    // 11 table statements, each followed by its index statements, then the
    // indexes over several columns (49 in all).
    static QStringList sqliteStatements();

    // An index over several columns. Files made by older versions lack
    // them: they are added when such a file is opened (SqliteIndexes).
    struct Index {
        const char *name;
        const char *table;
        const char *columns; // as in the statement
        const char *where = nullptr; // the rows a partial index holds
    };
    static const Index *wideIndexes(int *count);
    // "create index if not exists …"
    static QString indexStatement(const Index &index);

    struct FixedRow {
        int id;
        const char *uid;
        const char *name;
        int colorder;
    };
    // Inbox, Trash and Completed, in the order they are inserted.
    static const FixedRow *fixedRows(int *count);
    static QString fixedRowInsert(const FixedRow &row);

    static QStringList tableNames();

    // The width in characters declared for each column of the table that
    // has one (lower-case names). Date-time columns have the 25 characters
    // of a stored date-time, as on PostgreSQL. Empty for an unknown table.
    static QHash<QString, int> declaredWidths(const QString &table);
    // One column's width from the same table; -1 for a column without one
    // (text, numbers) or an unknown column.
    static int columnWidth(const QString &table, const QString &column);

    // What a column holds, as the declarations of both backends allow it.
    enum class Kind { Text, Integer, Decimal, DateTime, Blob };
    struct ColumnType
    {
        Kind kind = Kind::Text;
        bool notNull = false;
        int digits = 0; // Decimal: all digits and those after the point
        int decimals = 0;
    };
    // By lower-case column name, the id aside. A duration is text (the
    // server's varchar(20)), whatever the SQLite declaration says.
    static QHash<QString, ColumnType> declaredTypes(const QString &table);
};
