/*
 * Fills the main database for sync tests and reads results back in a form that can be compared.
 * row(), logged() and synced() insert the starting state, and engine() gives a controller working
 * on that same database, which must therefore be open first. What the controller writes is checked
 * with parse(), which uses only Qt's XML reader and none of the sync code. What it stores is
 * checked with dump(), danglingReferences() and itemsNamed(), which report a failed query in their
 * result instead of passing it off as an empty table.
 */
#include "SyncFixture.h"

#include "BWDBHelper.h"
#include "DatabaseSchema.h"
#include "FL1SyncController.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QXmlStreamReader>

namespace SyncFixture {

std::unique_ptr<FL1SyncController> engine(int policy)
{
    // Any value other than Cloud selects the partner policy. The parameter is an int so that the
    // "policy" column of addPolicyData() can be passed straight in.
    auto e = std::make_unique<FL1SyncController>(policy == Cloud ? SyncPolicy::cloudService()
                                                                 : SyncPolicy::partnerApp());
    e->setDatabase(BWDBHelper::masterDatabase());
    return e;
}

void addPolicyData()
{
    QTest::addColumn<int>("policy");
    QTest::newRow("1.0") << int(Partner);
    QTest::newRow("1.1") << int(Cloud);
}

// The map is sorted by key, and keys() and the loop share that order, so each mark meets its own
// column: uid, name and priority give "(name, priority, uid) values (?, ?, ?)". Names are put into
// the statement text because SQL can bind values but not identifiers.
bool row(const QString &table, const QVariantMap &fields)
{
    QStringList marks;
    QVariantList values;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        marks << QStringLiteral("?");
        values << it.value();
    }
    return BWDBHelper::runCommand(QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(table, fields.keys().join(QStringLiteral(", ")),
                                           marks.join(QStringLiteral(", "))),
                                  values);
}

bool logged(const QString &changeType, const QString &table, const QString &uid, const QString &dts)
{
    return BWDBHelper::runCommand(
        QStringLiteral("insert into tlsynclog (changetype, tablename, uid, dts) values (?, ?, ?, ?)"),
        { changeType, table, uid, dts });
}

bool synced(const QString &partner, const QString &lastsync, const QString &success)
{
    // Only a null string becomes NULL; an empty one is stored as empty text. The typed QVariant is
    // null yet still tells the driver that the column holds text.
    return BWDBHelper::runCommand(
        QStringLiteral("insert into tlsync (syncpartner, lastsync, success) values (?, ?, ?)"),
        { partner, lastsync.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(lastsync), success });
}

QString at(int month, int day, int hour, int minute, int second)
{
    // The zero padding makes the texts sort in time order: at(3, 1, 10) gives "2024-03-01 10:00:00
    // +0000".
    return QStringLiteral("2024-%1-%2 %3:%4:%5 +0000")
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(second, 2, 10, QLatin1Char('0'));
}

// A section the document lacks gives an empty list, since value() returns a default. A record
// without a uid shows as "table:".
QStringList Parsed::uids(const QString &section) const
{
    QStringList out;
    for (const QString &table : tables.value(section)) {
        for (const Record &r : records.value(section + QLatin1Char('/') + table))
            out << table + QLatin1Char(':') + r.value(QStringLiteral("uid"));
    }
    out.sort();
    return out;
}

// Returns a list so that a test can see a record that was sent twice as well as one that is
// missing.
QList<Record> Parsed::find(const QString &section, const QString &table, const QString &uid) const
{
    QList<Record> out;
    for (const Record &r : records.value(section + QLatin1Char('/') + table)) {
        if (r.value(QStringLiteral("uid")) == uid)
            out << r;
    }
    return out;
}

Parsed parse(const QByteArray &document, bool decodeValues)
{
    // fromBase64() skips characters it does not know by default, so bad input has to be caught by
    // this pattern before decoding.
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/]*={0,2}$"));
    Parsed p;
    QXmlStreamReader xml(document);
    // Holds the names of the open elements. Its size when an element starts gives that element's
    // role: 0 is the root, 1 a section, 2 a table and 3 a record. With SYNC, INSERT_UPDATE and
    // tlitems open, a record is filed under "INSERT_UPDATE/tlitems".
    QStringList path;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::ProcessingInstruction:
            p.declaration = xml.processingInstructionTarget().toString() + QLatin1Char(' ')
                + xml.processingInstructionData().toString();
            break;
        case QXmlStreamReader::DTD:
            p.doctype = xml.text().toString();
            break;
        case QXmlStreamReader::StartElement: {
            const QString name = xml.name().toString();
            if (path.isEmpty()) {
                p.root = name;
                for (const QXmlStreamAttribute &a : xml.attributes())
                    p.rootAttributes.insert(a.name().toString(), a.value().toString());
            } else if (path.size() == 1) {
                p.sections << name;
            } else if (path.size() == 2) {
                p.tables[path.at(1)] << name;
            } else if (path.size() == 3) {
                Record r;
                // Other sections, such as the list of attachment uids, carry plain attributes and
                // are kept as read.
                const bool decode = decodeValues && path.at(1) == QLatin1String("INSERT_UPDATE");
                for (const QXmlStreamAttribute &a : xml.attributes()) {
                    QString value = a.value().toString();
                    // The # is not a base64 character, so without this exception the marker would
                    // be rejected as an error.
                    if (decode && !value.isEmpty() && value != QLatin1String("#file")) {
                        if (!base64.match(value).hasMatch()) {
                            p.error = QStringLiteral("not base64: ") + value;
                            // Leaving here keeps wellFormed false, along with whatever was read up
                            // to this value.
                            return p;
                        }
                        value = QString::fromUtf8(QByteArray::fromBase64(value.toLatin1()));
                    }
                    r.insert(a.name().toString(), value);
                }
                p.records[path.at(1) + QLatin1Char('/') + path.at(2)] << r;
            }
            // Added only after the switch on depth, which counts the parents alone. A self-closing
            // tag also yields an EndElement, so additions and removals balance.
            path << name;
            break;
        }
        case QXmlStreamReader::EndElement:
            path.removeLast();
            break;
        default:
            break;
        }
    }
    // A document that breaks off early ends the loop with an error too, so it does not count as
    // well formed.
    p.wellFormed = !xml.hasError();
    if (xml.hasError())
        p.error = xml.errorString();
    return p;
}

QStringList dump()
{
    QStringList lines;
    for (const QString &table : DatabaseSchema::tableNames()) {
        QSqlQuery q(BWDBHelper::masterDatabase());
        if (!BWDBHelper::exec(q, QStringLiteral("select * from %1").arg(table))) {
            // A line of its own makes an unreadable table differ from an empty one when two dumps
            // are compared.
            lines << table + QStringLiteral(": unreadable");
            continue;
        }
        while (q.next()) {
            const QSqlRecord r = q.record();
            QStringList fields;
            for (int i = 0; i < r.count(); ++i) {
                if (r.fieldName(i) == QLatin1String("id"))
                    continue;
                // NULL is spelled out so that it differs from an empty text.
                fields << r.fieldName(i) + QLatin1Char('=')
                        + (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
            }
            lines << table + QStringLiteral(": ") + fields.join(QLatin1Char('|'));
        }
    }
    // The queries set no order, so the sort is what makes dumps comparable. Identical rows stay as
    // repeated lines.
    lines.sort();
    return lines;
}

QStringList danglingReferences()
{
    // Each entry is the referring table, its column and the table whose uid the column names.
    static const char *const links[][3] = {
        { "tlitems", "super_uid", "tlitems" },
        { "tlitems", "tlprojects_uid", "tlprojects" },
        { "tlprojects", "super_uid", "tlprojects" },
        { "tlcontexts", "super_uid", "tlcontexts" },
        { "tlitemcontext", "itemuid", "tlitems" },
        { "tlitemcontext", "contextuid", "tlcontexts" },
        { "tlprojectcontext", "projectuid", "tlprojects" },
        { "tlprojectcontext", "contextuid", "tlcontexts" },
        { "tlitempredecessors", "itemuid", "tlitems" },
        { "tlitempredecessors", "predecessoruid", "tlitems" },
        { "tlattachments", "itemuid", "tlitems" },
    };
    QStringList out;
    for (const auto &link : links) {
        const QString table = QLatin1String(link[0]);
        const QString column = QLatin1String(link[1]);
        const QString target = QLatin1String(link[2]);
        QSqlQuery q(BWDBHelper::masterDatabase());
        // The aliases r and t keep the two sides apart where a table refers to itself, as tlitems
        // does through super_uid.
        const QString statement = QStringLiteral("select r.uid, r.%1 from %2 r where r.%1 is not null and r.%1 <> '' "
                                                 "and r.%1 <> '0' and not exists (select 1 from %3 t where t.uid = r.%1)")
                                      .arg(column, table, target);
        if (!BWDBHelper::exec(q, statement)) {
            out << table + QStringLiteral(": unreadable");
            continue;
        }
        // All four values go into one arg() call, so a % in a stored value is not taken for a
        // place marker.
        while (q.next())
            out << QStringLiteral("%1 %2: %3=%4").arg(table, q.value(0).toString(), column, q.value(1).toString());
    }
    return out;
}

// Values are plain text here, not base64. first and last are inserted as they are, so they must be
// complete RECORD elements.
QByteArray itemsDocument(const QString &prefix, int count, const QByteArray &first, const QByteArray &last)
{
    const QByteArray note(300, 'n');
    const QByteArray start = "<RECORD uid=\"" + prefix.toUtf8();
    QByteArray doc = "<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\"1.0\">\n<INSERT_UPDATE><tlitems>\n" + first;
    // A record takes 375 bytes plus the prefix and its number twice, so 400 suits short prefixes;
    // a longer one only costs a reallocation. The cast keeps the product from overflowing int.
    doc.reserve(doc.size() + qsizetype(count) * 400 + last.size() + 64);
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        doc += start + n + "\" tlprojects_uid=\"GLOBAL INBOX\" name=\"Received " + n + "\" comment=\"" + note
            + "\"/>\n";
    }
    return doc + last + "</tlitems></INSERT_UPDATE></SYNC>\n";
}

// Gives -1 when the query fails, so a failure cannot pass for "no items". The prefix goes into a
// LIKE pattern, where % and _ are wildcards, so it should contain neither.
int itemsNamed(const QString &prefix)
{
    QSqlQuery q(BWDBHelper::masterDatabase());
    return BWDBHelper::exec(q, QStringLiteral("select count(*) from tlitems where uid like ?"), { prefix + QLatin1Char('%') })
            && q.next()
        ? q.value(0).toInt()
        : -1;
}

} // namespace SyncFixture
