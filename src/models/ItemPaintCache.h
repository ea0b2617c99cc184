#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QStringView>

// What the row painter asks of every shown row on every repaint: the
// item's context tokens, its number of attachments and the name of its list. The rows of one
// load are read in blocks of neighbouring rows, one statement of each kind
// per block, when a row of the block is first asked for; a list of tens of
// thousands of rows thus costs nothing where it is not shown. An entry the
// model drops (it changed the item's links or attachments) is read again
// on the next request.
class ItemPaintCache
{
public:
    // Rows read together; under SQLite's bound-value limit.
    static constexpr int kBlockSize = 500;

    // The token select; itemCondition restricts ic.itemuid and holds its
    // own placeholders. Rows: item uid, context uid, link type, subject.
    static QString tokenStatement(const QString &itemCondition);
    // Texts of a token select's columns that repeat down a list.
    static constexpr quint64 kSharedTokenColumns = 0b1110;
    // The token of a token select's row.
    static QStringList tokenFromRow(const QList<QString> &texts);

    // Starts over for a new load; the rows are taken on the first request.
    void reset();
    bool hasRows() const { return m_hasRows; }
    // The uids of the load in tree order, one addRow each, closed by
    // endRows; repeats and empty uids are passed over. They are kept in one
    // text, not one each: a long list's would be freed one by one.
    void beginRows();
    void addRow(QStringView uid);
    void endRows();
    // The entry of a row of the load, read with its block when needed;
    // false for a uid outside the load or when the read failed.
    bool lookup(const QSqlDatabase &db, const QString &uid, QList<QStringList> *tokens, int *attachments);
    void forget(const QString &uid);
    // List names by list uid, kept until the next load.
    bool listName(const QString &listUID, QString *name) const;
    void keepListName(const QString &listUID, const QString &name);

private:
    struct Entry
    {
        QList<QStringList> tokens;
        int attachments = 0;
    };
    bool read(const QSqlDatabase &db, const QStringList &uids);

    QStringView uidAt(qsizetype position) const;

    bool m_hasRows = false;
    // The uids one after the other, where each starts (and, last, the end),
    // and each one's position, in views of the text.
    QString m_uidText;
    QList<qsizetype> m_uidStarts;
    QHash<QStringView, int> m_positions;
    QHash<QString, Entry> m_entries;
    QHash<QString, QString> m_listNames;
};
