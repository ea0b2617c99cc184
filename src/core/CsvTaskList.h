#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// One data row of a task list in the eleven-column layout, with its values
// already in the forms the database keeps.
struct CsvTask
{
    int row = 0;          // row in the file, the header being row 1
    QString taskId;       // dotted outline position ("1.2.3")
    QString type;         // the Type column as the file gives it, trimmed
    bool isAction = false;
    QString name;
    QString project;
    QString context;
    QString start;        // stored UTC date-times, or empty
    QString due;
    QString completed;
    QString duration;     // "d:h:m", or empty
    bool flagged = false;
    QString notes;        // trimmed, followed by any value that could not be read
    int parent = -1;      // index of the row its Task ID nests it under, or -1
};

// Reads a task list as other programs export it: a header of exactly eleven
// fields beginning "Task ID", "Type", "Task", "Project", "Context", then one
// record per row with up to the same eleven fields (start, due and
// completion date, duration, flag and notes after the five named ones); a
// shorter row has its missing fields empty, and lines of only blanks are
// passed over. No database, no widgets: the import manager writes what this
// reads.
class CsvTaskList
{
    Q_DECLARE_TR_FUNCTIONS(CsvTaskList)
public:
    static constexpr int ColumnCount = 11;

    // Reads the whole file content. On failure (not a text file, another
    // header, a row with more fields than the header, a quote left open) the
    // lists stay empty and errorString() tells the row and the reason.
    bool read(const QByteArray &bytes);
    bool readText(const QString &text);

    QString errorString() const { return m_error; }
    const QList<CsvTask> &tasks() const { return m_tasks; }
    // Distinct non-empty project and context names of all rows, in order of
    // first appearance.
    const QStringList &projectNames() const { return m_projectNames; }
    const QStringList &contextNames() const { return m_contextNames; }

    static QStringList headerStart();
    // A date as the file gives it ("2024-03-05", "2024-03-05 14:30",
    // "2024-03-05T14:30:00Z", the stored form with its offset, or the
    // locale's date) as the stored UTC text. A time without an offset is
    // local. Empty when there is no date or it does not read (ok false).
    static QString storedDateTime(const QString &text, bool *ok);
    // "30m", "1.5h", "2d" (a bare number is minutes) as "d:h:m". Empty when
    // there is none or it does not read (ok false).
    static QString durationString(const QString &text, bool *ok);

private:
    bool fail(const QString &reason);
    void addRecord(const QStringList &fields, int row);

    QList<CsvTask> m_tasks;
    QStringList m_projectNames;
    QStringList m_contextNames;
    QString m_error;
};
