#include "CsvTaskList.h"

#include "BWHelper.h"
#include "CsvReader.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

namespace {

enum Field { TaskId, Type, Task, Project, Context, Start, Due, Completed, Duration, Flag, Notes };

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

// Keeps the first appearance of each non-empty name; the set makes a file
// of many distinct names read in linear time.
void addName(const QString &name, QSet<QString> *seen, QStringList *names)
{
    if (name.isEmpty() || seen->contains(name))
        return;
    seen->insert(name);
    names->append(name);
}

} // namespace

QStringList CsvTaskList::headerStart()
{
    return { QStringLiteral("Task ID"), QStringLiteral("Type"), QStringLiteral("Task"), QStringLiteral("Project"),
             QStringLiteral("Context") };
}

bool CsvTaskList::fail(const QString &reason)
{
    m_tasks.clear();
    m_projectNames.clear();
    m_contextNames.clear();
    m_error = reason;
    return false;
}

bool CsvTaskList::read(const QByteArray &bytes)
{
    if (CsvReader::looksBinary(bytes))
        return fail(tr("The file is not a text file."));
    return readText(CsvReader::decode(bytes));
}

bool CsvTaskList::readText(const QString &text)
{
    m_tasks.clear();
    m_projectNames.clear();
    m_contextNames.clear();
    m_error.clear();

    CsvReader reader(text);
    QStringList fields;
    const QString wrongHeader =
        tr("The file is not a task list in the expected layout: its first row must hold 11 columns, "
           "beginning with \"Task ID\", \"Type\", \"Task\", \"Project\" and \"Context\".");
    if (!reader.readRecord(&fields))
        return fail(reader.hasError() ? reader.errorString() : wrongHeader);
    if (fields.size() != ColumnCount || fields.mid(0, 5) != headerStart())
        return fail(wrongHeader);

    QSet<QString> projects;
    QSet<QString> contexts;
    while (reader.readRecord(&fields)) {
        const int row = reader.recordCount();
        // Blank lines between rows carry nothing, nor do lines of spaces
        // and tabs alone.
        if (fields.size() == 1 && isBlank(fields.at(0)))
            continue;
        // Exporters leave trailing empty fields out; more fields than the
        // header names cannot be placed.
        if (fields.size() > ColumnCount) {
            return fail(tr("Row %1 (line %2) has %3 columns instead of %4.")
                            .arg(row)
                            .arg(reader.recordLine())
                            .arg(fields.size())
                            .arg(ColumnCount));
        }
        while (fields.size() < ColumnCount)
            fields.append(QString());
        addRecord(fields, row);
        addName(fields.at(Project), &projects, &m_projectNames);
        addName(fields.at(Context), &contexts, &m_contextNames);
    }
    if (reader.hasError())
        return fail(tr("Row %1: %2").arg(reader.recordCount() + 1).arg(reader.errorString()));

    // An action nests under the last earlier row with its Task ID minus the
    // last step, when that row made an item; a parent further down the file
    // is not seen.
    QHash<QString, int> lastWithId;
    for (int i = 0; i < m_tasks.size(); ++i) {
        CsvTask &task = m_tasks[i];
        const int dot = task.taskId.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) {
            const int parent = lastWithId.value(task.taskId.left(dot), -1);
            if (parent >= 0 && m_tasks.at(parent).isAction)
                task.parent = parent;
        }
        lastWithId.insert(task.taskId, i);
    }
    return true;
}

void CsvTaskList::addRecord(const QStringList &fields, int row)
{
    CsvTask task;
    task.row = row;
    task.taskId = fields.at(TaskId).trimmed();
    task.type = fields.at(Type).trimmed();
    task.isAction = task.type.toUpper() == QLatin1String("ACTION");
    task.name = fields.at(Task);
    task.project = fields.at(Project);
    task.context = fields.at(Context);

    // A value that does not read is kept in the notes rather than dropped.
    QStringList unread;
    const auto date = [&unread, &fields](int field, const QString &label) {
        bool ok = true;
        const QString stored = storedDateTime(fields.at(field), &ok);
        if (!ok)
            unread << label.arg(fields.at(field).trimmed());
        return stored;
    };
    task.start = date(Start, tr("Start date: %1"));
    task.due = date(Due, tr("Due date: %1"));
    task.completed = date(Completed, tr("Completed: %1"));
    bool durationOk = true;
    task.duration = durationString(fields.at(Duration), &durationOk);
    if (!durationOk)
        unread << tr("Duration: %1").arg(fields.at(Duration).trimmed());
    task.flagged = fields.at(Flag).trimmed().toInt() > 0;
    task.notes = fields.at(Notes).trimmed();
    if (!unread.isEmpty()) {
        if (!task.notes.isEmpty())
            task.notes += QLatin1Char('\n');
        task.notes += unread.join(QLatin1Char('\n'));
    }
    m_tasks.append(task);
}

QString CsvTaskList::storedDateTime(const QString &text, bool *ok)
{
    *ok = true;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    *ok = false;
    // The stored form, with its own offset.
    if (t.size() == 25) {
        const QString stored = BWHelper::dateTimeToStoredString(BWHelper::dateTimeFromStoredString(t));
        if (!stored.isEmpty()) {
            *ok = true;
            return stored;
        }
    }
    QString stored;
    if (t.contains(QLatin1Char('T'))) {
        stored = BWHelper::dateTimeToStoredString(QDateTime::fromString(t, Qt::ISODate));
    } else {
        // A date, then a time that may be written with a space before "PM".
        // The typed-time reader is lenient: check the time's shape first, so
        // that an offset or a stray word is not read as minutes.
        static const QRegularExpression timeShape(
            QStringLiteral("^\\d{1,2}(:\\d{2}){0,2}([ap]\\.?m?\\.?)?$"), QRegularExpression::CaseInsensitiveOption);
        QStringList words = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString date = words.takeFirst();
        const QString time = words.join(QString());
        if (time.isEmpty())
            stored = BWHelper::normalizeDateTimeInput(date);
        else if (timeShape.match(time).hasMatch())
            stored = BWHelper::normalizeDateTimeInput(date + QLatin1Char(' ') + time);
    }
    *ok = !stored.isEmpty();
    return stored;
}

QString CsvTaskList::durationString(const QString &text, bool *ok)
{
    *ok = true;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,9}(?:[.,]\\d{1,6})?)\\s*([mhdMHD]?)$"));
    const QRegularExpressionMatch m = pattern.match(t);
    if (!m.hasMatch()) {
        *ok = false;
        return QString();
    }
    const double value = m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    const QChar unit = m.captured(2).isEmpty() ? QLatin1Char('m') : m.captured(2).at(0).toLower();
    // Days stay days; hours and minutes carry into one another only.
    qint64 days = 0;
    qint64 minutes = 0;
    if (unit == QLatin1Char('d')) {
        days = qint64(value);
        minutes = qRound64((value - double(days)) * 24 * 60);
    } else {
        minutes = qRound64(unit == QLatin1Char('h') ? value * 60 : value);
    }
    return QStringLiteral("%1:%2:%3").arg(days).arg(minutes / 60).arg(minutes % 60);
}
