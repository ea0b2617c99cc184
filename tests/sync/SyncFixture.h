#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class FL1SyncController;

// Rows, sync-log lines and sync records for the sync tests, written on
// "MASTER" with bound values, and an independent reading of documents.
namespace SyncFixture {

enum Policy { Partner = 0, Cloud = 1 };
// An engine of that policy on "MASTER".
std::unique_ptr<FL1SyncController> engine(int policy);
// The int column "policy" with the rows "1.0" (Partner) and "1.1" (Cloud).
void addPolicyData();

// A row of any table; field names are the test's own literals.
bool row(const QString &table, const QVariantMap &fields);
// A sync-log line with a given time text.
bool logged(const QString &changeType, const QString &table, const QString &uid, const QString &dts);
// A tlsync row; a null lastsync is stored as NULL.
bool synced(const QString &partner, const QString &lastsync, const QString &success = QStringLiteral("YES"));

// A stored date-time text of 2024 (UTC).
QString at(int month, int day, int hour, int minute = 0, int second = 0);

// One RECORD's attributes; a value is "<absent>" nowhere: absent
// attributes are simply not in the map.
using Record = QMap<QString, QString>;

// A document as read by QXmlStreamReader alone.
struct Parsed
{
    bool wellFormed = false;
    QString error;
    QString declaration;     // the text of an xml processing instruction
    QString doctype;         // the DTD token's text
    QString root;
    QMap<QString, QString> rootAttributes;
    QStringList sections;    // in document order
    QMap<QString, QStringList> tables;        // section -> child tags in order
    QMap<QString, QList<Record>> records;    // "SECTION/table" -> records

    // "table:uid" of every record of a section, sorted.
    QStringList uids(const QString &section) const;
    // The records of one table of a section whose uid matches.
    QList<Record> find(const QString &section, const QString &table, const QString &uid) const;
};

// decodeValues: INSERT_UPDATE values are base64 of UTF-8 (empty values and
// the marker "#file" stay as they are); a value that is not plain base64
// makes the result not well formed.
Parsed parse(const QByteArray &document, bool decodeValues);

// Every row of every table of the schema as sorted text lines, without
// the ids (which each backend numbers its own way).
QStringList dump();

// Rows that name a row no table holds, as "table uid: column=value": a
// parent item, project or context, the project of an item, both ends of a
// context link and of a predecessor link, and the item of an attachment.
// Empty values, NULL and "0" name nothing.
QStringList danglingReferences();

// A large Version "1.0" document: the records of first, then count new
// items "<prefix>0", "<prefix>1", ... in the Inbox (a name and a note of
// 300 characters each), then the records of last, all in tlitems.
QByteArray itemsDocument(const QString &prefix, int count, const QByteArray &first = QByteArray(),
                         const QByteArray &last = QByteArray());
// Stored items whose uid starts with the prefix.
int itemsNamed(const QString &prefix);

} // namespace SyncFixture
