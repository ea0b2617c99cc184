/*
 * Feeds sync documents to an engine built for the Partner or the Cloud policy and checks what
 * reaches the database, what the result reports and what is logged. The checks compare text dumps
 * taken before and after the call, which markers() boils down to added, removed and changed rows,
 * while stored() reads single columns back. Slots run once for each backend of the global data, on
 * a database that init() prepares with the rows of fillBase(). A slot that has compared the dumps
 * and found them equal sets m_unchanged, and cleanup() then lets the next case reuse the database
 * instead of having it made again.
 */
#include "BWDBHelper.h"
#include "Clock.h"
#include "DatabaseSchema.h"
#include "FL1SyncController.h"
#include "LogCapture.h"
#include "ReusedDatabase.h"
#include "SyncFixture.h"
#include "SyncTables.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QFile>
#include <QSettings>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QXmlStreamReader>

using namespace SyncFixture;

namespace {

// The quote would end a string literal early if the key were pasted into a statement, so the cases
// that expect a tlsync row under this key also show that the key arrives as data.
const QString kKey = QStringLiteral("K'ey");

// The moment the exchange started, as recorded.
QDateTime started()
{
    // This lies a day before the time init() pins the clock to, and it is in UTC while the clock
    // is in Berlin time. A sync record that took its moment from the clock would therefore differ
    // from the 2024-03-05 that syncRecord() expects.
    return QDateTime(QDate(2024, 3, 5), QTime(8, 30), QTimeZone::utc());
}

// The smallest set of rows the cases build on. The values are relied on elsewhere: priority 2 and
// comment "keep" tell an updated i1 from one inserted afresh, which gets priority 1 and no
// comment, and the single log entry is the 1 that apply() expects in tlsynclog afterwards. The
// chain stops at the first row that cannot be written and returns false.
bool fillBase()
{
    return row(QStringLiteral("tlitems"),
               { { "uid", "i1" }, { "name", "old" }, { "priority", 2 }, { "comment", "keep" },
                 { "completed_dt", at(2, 1, 10) } })
        && row(QStringLiteral("tlcontexts"), { { "uid", "c1" }, { "subject", "Home" } })
        && row(QStringLiteral("tlprojects"), { { "uid", "p1" }, { "name", "Garden" } })
        && row(QStringLiteral("tlattachments"),
               { { "uid", "a1" }, { "link", "file:///a.txt" }, { "attachment", QByteArray("Ymxv") } })
        && logged(QStringLiteral("INSERT"), QStringLiteral("tlitems"), QStringLiteral("i1"), at(2, 1, 10));
}

QByteArray b64(const QByteArray &text)
{
    // The base64 alphabet has no quote, "&" or "<", so the result can stand in an attribute
    // without escaping.
    return text.toBase64();
}

// A document of the writer's shape around the given sections.
QByteArray sync(const QByteArray &sections, const QByteArray &rootAttributes = " Sender=\"ME\" Version=\"1.0\"")
{
    // rootAttributes is pasted straight behind the tag name, so it has to begin with a blank. An
    // empty one gives a bare root, which the "no Version" row of apply_data() uses.
    return "<!DOCTYPE SYNC>\n<SYNC" + rootAttributes + ">\n" + sections + "</SYNC>\n";
}

QByteArray items(const QByteArray &records)
{
    // A record made this way sits on level 4: SYNC, INSERT_UPDATE, tlitems, record. The depth and
    // element counts in limits_data() are worked out from this nesting, so another wrapper here
    // would shift them.
    return "<INSERT_UPDATE><tlitems>" + records + "</tlitems></INSERT_UPDATE>";
}

// "+table:uid", "-table:uid" and "~table:uid" for the rows a change added,
// removed or changed (tlsync rows by partner).
QStringList markers(const QStringList &before, const QStringList &after)
{
    // Turns a dump line of the form "table: field=value|field=value" into "table:uid". The first
    // matching field wins, so a tlsync line gives its partner only while no uid field stands
    // before syncpartner. Taking everything behind the first "=" keeps uids that contain one:
    // "uid=aTE=" gives "aTE=".
    const auto key = [](const QString &line) {
        const QString table = line.section(QStringLiteral(": "), 0, 0);
        const QStringList fields = line.section(QStringLiteral(": "), 1).split(QLatin1Char('|'));
        for (const QString &f : fields) {
            if (f.startsWith(QLatin1String("uid=")) || f.startsWith(QLatin1String("syncpartner=")))
                return table + QLatin1Char(':') + f.section(QLatin1Char('='), 1);
        }
        // A line with neither field is known by its table alone, so several such rows of one table
        // share a marker.
        return table;
    };
    // Lines are compared whole, so a changed row shows up twice, as its old line in removed and
    // its new line in added, both under the same key. An i1 whose name went from "old" to "new"
    // thus has "tlitems:i1" in both maps and comes out as "~tlitems:i1".
    QMap<QString, int> removed, added;
    for (const QString &line : before) {
        if (!after.contains(line))
            ++removed[key(line)];
    }
    for (const QString &line : after) {
        if (!before.contains(line))
            ++added[key(line)];
    }
    QStringList out;
    for (auto it = removed.cbegin(); it != removed.cend(); ++it)
        out << (added.contains(it.key()) ? QStringLiteral("~") : QStringLiteral("-")) + it.key();
    // Keys found in both maps already came out as "~" in the loop above; leaving them out here
    // keeps a changed row from being reported as added as well.
    for (auto it = added.cbegin(); it != added.cend(); ++it) {
        if (!removed.contains(it.key()))
            out << QStringLiteral("+") + it.key();
    }
    // Sorting by character puts "+" before "-" before "~". Expected lists must be in the same
    // order: apply() sorts its list, while documentsAppliedAsOne() writes it down sorted.
    out.sort();
    return out;
}

// "table:uid:column" as stored; "<null>" for NULL, "<none>" without a row.
QString stored(const QString &what)
{
    // The uid must not contain a colon, or the column would be taken from the wrong part. Table
    // and column go into the text of the statement since names cannot be bound; the uid is bound,
    // which lets uids with a quote such as "i'9" be looked up.
    const QStringList p = what.split(QLatin1Char(':'));
    QSqlQuery q(BWDBHelper::masterDatabase());
    if (!BWDBHelper::exec(q, QStringLiteral("select %1 from %2 where uid=?").arg(p.at(2), p.at(0)), { p.at(1) })
        || !q.next())
        return QStringLiteral("<none>");
    // NULL and the empty string have to stay apart here: the "NULL rule" row expects "<null>" for
    // an emptied date and an empty text for an emptied comment.
    return q.isNull(0) ? QStringLiteral("<null>") : q.value(0).toString();
}

} // namespace

// The _data slots name the cases and the slot of the same name runs once per case. init() and
// cleanup() run around each of these runs, so cases do not build on one another's changes.
class TestSyncApply : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        // Pinned, so that two runs within a case see the same time; databaseFailureRecordsNoSync()
        // compares complete dumps of two databases filled one after the other.
        Clock::pin(QDateTime(QDate(2024, 3, 6), QTime(12, 0), QTimeZone("Europe/Berlin")));
        // Reset before the case starts. A failing QVERIFY or QCOMPARE returns from the slot at
        // once, so a case that breaks off early leaves this false and the database is made again.
        m_unchanged = false;
        QVERIFY2(m_database.prepare(backend, fillBase), qPrintable(TestDatabase::lastError()));
    }
    void cleanup()
    {
        // Only a case that found the database as it left it hands it on.
        if (!m_unchanged)
            m_database.markChanged();
        // QSettings outlives the case, so a limit left behind would make later documents fail.
        // apply() sets the first of these keys and limits() the other four; a new limit used by a
        // case has to be added here. Removing them in cleanup() covers a case that stopped at a
        // failed check.
        for (const char *limit : { "syncMaxDocumentBytes", "syncMaxElementDepth", "syncMaxRecords",
                                   "syncMaxAttributesPerRecord", "syncMaxValueBytes" })
            QSettings().remove(QLatin1String(limit));
        Clock::unpin();
    }

    void apply_data()
    {
        // A row must supply its values in this order and with exactly these types, hence the int()
        // around the enumerators and the QByteArray() around literals. For an outcome other than
        // Applied, apply() returns before it looks at changes, values and refused, so those rows
        // carry placeholders.
        QTest::addColumn<int>("policy");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("changes"); // markers, the sync record included
        QTest::addColumn<QStringList>("values");  // "table:uid:column=value"
        QTest::addColumn<int>("refused");

        const QStringList none;
        // A "+" because fillBase() writes no tlsync row: the first document applied for this key
        // adds it.
        const QString synced = QStringLiteral("+tlsync:") + kKey;
        // A record that is fine by itself. Placed ahead of the offending part, it would show in
        // the dump if records were kept up to the point of refusal.
        const QByteArray newItem = items("<RECORD uid=\"i9\" name=\"x\"/>");

        // Refused whole: nothing changes, not even the sync record.
        QTest::newRow("not well-formed")
            << int(Partner) << QByteArray("<SYNC><INSERT_UPDATE><tlitems><RECORD uid=\"i9\" name=\"x\"/></tlitems>")
            << int(SyncApplyResult::NotWellFormed) << none << none << 0;
        QTest::newRow("empty") << int(Partner) << QByteArray() << int(SyncApplyResult::NotWellFormed) << none << none
                               << 0;
        // Put together from pieces because a literal converted from const char* would end at the
        // zero byte. XML has no way to hold this character, not even as a reference.
        QTest::newRow("NUL character")
            << int(Cloud) << sync(items(QByteArray("<RECORD uid=\"i9\" name=\"a") + '\0' + QByteArray("b\"/>")))
            << int(SyncApplyResult::NotWellFormed) << none << none << 0;
        // XML names are case-sensitive, so a root in lower case is a different element although
        // everything inside it is in order.
        QTest::newRow("wrong root")
            << int(Partner) << QByteArray("<sync><INSERT_UPDATE><tlitems><RECORD uid=\"i9\"/></tlitems></INSERT_UPDATE></sync>")
            << int(SyncApplyResult::WrongRoot) << none << none << 0;
        // The document is valid; the refusal comes from the limit that apply() sets to one byte
        // less than its size. apply() recognises the row by this tag, so renaming it here takes
        // the limit away.
        QTest::newRow("over the cap")
            << int(Partner) << sync(newItem + QByteArray(200, ' ')) << int(SyncApplyResult::TooLarge) << none << none
            << 0;
        // The parser stops at the root when the root ends a piece of its input.
        const QByteArray piece = "<SYNC>" + QByteArray(1024 * 1024 - 13, ' ') + "</SYNC>";
        // The piece is 6 + 1048563 + 7 = 1048576 bytes, exactly 1 MiB, so the root closes on the
        // last byte and the junk starts at the next one. A reader that is content once the root
        // has closed would accept this document. The row "comment after the root, at a piece's
        // end" is its counterpart, where the rest is allowed.
        QTest::newRow("text after the root, at a piece's end")
            << int(Partner) << piece + " junk" << int(SyncApplyResult::NotWellFormed) << none << none << 0;
        QTest::newRow("internal DTD")
            << int(Partner)
            << QByteArray("<!DOCTYPE SYNC [<!ENTITY e \"boo\">]><SYNC>" + items("<RECORD uid=\"i9\" name=\"&e;\"/>")
                          + "</SYNC>")
            << int(SyncApplyResult::ForbiddenDtd) << none << none << 0;
        // The plain doctype that sync() writes is accepted, so what refuses the document is the
        // bracketed part, even when it is empty.
        QTest::newRow("internal DTD without declarations")
            << int(Cloud) << QByteArray("<!DOCTYPE SYNC []><SYNC>" + newItem + "</SYNC>")
            << int(SyncApplyResult::ForbiddenDtd) << none << none << 0;

        // Foreign content: refused whole, the records before it included,
        // so that the partner sends them again once this side is updated.
        QTest::newRow("tlsync table")
            << int(Partner)
            << sync(newItem + "<INSERT_UPDATE><tlsync><RECORD uid=\"s\" syncpartner=\"K'ey\" "
                              "lastsync=\"2099-01-01 00:00:00 +0000\" success=\"YES\"/></tlsync></INSERT_UPDATE>")
            << int(SyncApplyResult::ForeignContent) << none << none << 0;
        QTest::newRow("tlsynclog deletion")
            << int(Partner) << sync(newItem + "<DELETE><tlsynclog><RECORD uid=\"i1\"/></tlsynclog></DELETE>")
            << int(SyncApplyResult::ForeignContent) << none << none << 0;
        // Table names have to match in letter case, unlike column names, which the "NULL rule, any
        // letter case" row accepts in any mixture.
        QTest::newRow("table in other letter case")
            << int(Cloud) << sync(newItem + "<DELETE><TLITEMS><RECORD uid=\"i1\"/></TLITEMS></DELETE>")
            << int(SyncApplyResult::ForeignContent) << none << none << 0;
        // The table name alone is enough to refuse, with no record inside it. An unknown section,
        // by contrast, is skipped; see "sections in document order".
        QTest::newRow("unknown table, no records")
            << int(Partner) << sync(newItem + "<DELETE><tlwidgets/></DELETE>")
            << int(SyncApplyResult::ForeignContent) << none << none << 0;
        QTest::newRow("unknown attribute")
            << int(Partner)
            << sync(items("<RECORD uid=\"i1\" name=\"new\"/><RECORD uid=\"i9\" name=\"x\" name2=\"y\"/>"))
            << int(SyncApplyResult::ForeignContent) << none << none << 0;
        // The deletion of p1 comes first and is valid by itself, so an unchanged dump shows that
        // deletions are held back as well.
        QTest::newRow("unknown attribute of a deletion")
            << int(Partner)
            << sync("<DELETE><tlprojects><RECORD uid=\"p1\"/></tlprojects><tlitems><RECORD uid=\"i1\" why=\"x\"/>"
                    "</tlitems></DELETE>")
            << int(SyncApplyResult::ForeignContent) << none << none << 0;

        // Applied.
        QTest::newRow("values at their widths")
            << int(Partner)
            << sync(items("<RECORD uid=\"i1\" name=\"" + QByteArray(255, 'a') + "\"/>"
                          "<RECORD uid=\"i6\" name=\"" + QString(255, QChar(0x263A)).toUtf8() + "\" task=\"" + QByteArray(5000, 't') + "\"/>"
                          "<RECORD uid=\"i5\" name=\"" + QStringLiteral("\U0001F600").repeated(255).toUtf8() + "\"/>"))
            << int(SyncApplyResult::Applied) << QStringList { "~tlitems:i1", "+tlitems:i6", "+tlitems:i5", synced }
            << QStringList { "tlitems:i1:name = " + QString(255, QLatin1Char('a')),
                             "tlitems:i5:name = " + QStringLiteral("\U0001F600").repeated(255) }
            << 0;
        // Values at the edges of what is accepted: a sign in front, 2147483647 as the largest
        // 32-bit number, 99999999.994 just under the bound of 100000000, an exponent, and a date
        // with or without an offset. Their neighbours past the edge are in refusedRecord_data(),
        // for example 2147483648. An empty category passes here while an empty priority is refused
        // there.
        QTest::newRow("values that fit their types")
            << int(Partner)
            << sync(items("<RECORD uid=\"i1\" priority=\"-3\" flagged=\"+1\" category=\"\" progresspercent=\"2147483647\" "
                          "start_dt=\"2024-03-05 08:30:00\" end_dt=\"2024-03-05 08:30:00 +0100\" completed_dt=\"\"/>")
                    + "<INSERT_UPDATE><tlcontexts><RECORD uid=\"c1\" location_altitude=\"12.5\" location_latitude=\"-1e1\" "
                      "location_longitude=\"99999999.994\" location_true_heading=\"\"/></tlcontexts></INSERT_UPDATE>")
            << int(SyncApplyResult::Applied) << QStringList { "~tlitems:i1", "~tlcontexts:c1", synced }
            << QStringList { "tlitems:i1:priority = -3", "tlitems:i1:flagged = 1", "tlitems:i1:progresspercent = 2147483647",
                             "tlitems:i1:start_dt = 2024-03-05 08:30:00", "tlitems:i1:end_dt = 2024-03-05 08:30:00 +0100",
                             "tlitems:i1:completed_dt = <null>" }
            << 0;
        // Inbox, Trash and Completed keep what the program relies on, also
        // against values that would not fit; the rest a record may change.
        QTest::newRow("fixed lists keep their columns")
            << int(Partner)
            << sync("<INSERT_UPDATE><tlprojects><RECORD uid=\"GLOBAL INBOX\" name=\"Hacked inbox\" type=\"P\" "
                    "colorder=\"abc\" deleted_dt=\"2024-01-01 00:00:00 +0000\" super_uid=\"p1\" deleted_flag=\"1\" "
                    "status=\"3\" task_type=\"1\" task_priority=\"2\" priority=\"3\" protectionlevel=\"5\" comment=\"note\"/>"
                    "<RECORD uid=\"GLOBAL DELETED\" SUPER_UID=\"p1\"/><RECORD uid=\"GLOBAL COMPLETED\" "
                    "deleted_flag=\"1\" super_uid=\"\" colorder=\"3\"/></tlprojects></INSERT_UPDATE>")
            << int(SyncApplyResult::Applied) << QStringList { "~tlprojects:GLOBAL INBOX", synced }
            << QStringList { "tlprojects:GLOBAL INBOX:name = Inbox", "tlprojects:GLOBAL INBOX:type = <null>",
                             "tlprojects:GLOBAL INBOX:colorder = -1", "tlprojects:GLOBAL INBOX:deleted_dt = <null>",
                             "tlprojects:GLOBAL INBOX:super_uid = <null>", "tlprojects:GLOBAL INBOX:deleted_flag = <null>",
                             "tlprojects:GLOBAL INBOX:status = <null>", "tlprojects:GLOBAL INBOX:task_type = <null>",
                             "tlprojects:GLOBAL INBOX:task_priority = <null>", "tlprojects:GLOBAL INBOX:priority = <null>",
                             "tlprojects:GLOBAL INBOX:protectionlevel = <null>", "tlprojects:GLOBAL INBOX:comment = note",
                             "tlprojects:GLOBAL DELETED:super_uid = <null>", "tlprojects:GLOBAL COMPLETED:colorder = 65534",
                             "tlprojects:GLOBAL COMPLETED:deleted_flag = <null>" }
            << 0;
        // A chain in which each record names the one before it as its parent: n3 has super_uid n2,
        // and n1 has an empty one and so is at the top. 64 levels is the deepest nest that is
        // accepted; refusedRecord_data() builds the same chain with 65.
        QByteArray levels;
        QStringList levelRows;
        for (int level = 1; level <= 64; ++level) {
            const QByteArray parent = level == 1 ? QByteArray() : "n" + QByteArray::number(level - 1);
            levels += "<RECORD uid=\"n" + QByteArray::number(level) + "\" super_uid=\"" + parent + "\"/>";
            levelRows << QStringLiteral("+tlitems:n%1").arg(level);
        }
        QTest::newRow("nesting of 64 levels")
            << int(Partner) << sync(items(levels)) << int(SyncApplyResult::Applied) << levelRows + QStringList { synced }
            << QStringList { "tlitems:n64:super_uid = n63" } << 0;
        // Pasted into a statement, this value would close the string and start a second command.
        // The row expects the text back unaltered and i1 as the sole changed item.
        QTest::newRow("value with a quote")
            << int(Partner) << sync(items("<RECORD uid=\"i1\" name=\"O'Neil'); delete from tlitems;--\"/>"))
            << int(SyncApplyResult::Applied) << QStringList { "~tlitems:i1", synced }
            << QStringList { "tlitems:i1:name = O'Neil'); delete from tlitems;--" } << 0;
        // The uid to delete would match every project if it became part of a condition. As data it
        // matches none, so p1 stays, and the refused count of 0 shows that a deletion without a
        // matching row does not count as refused.
        QTest::newRow("uid with a quote")
            << int(Partner) << sync(items("<RECORD uid=\"i'9\" name=\"q\"/>") + "<DELETE><tlprojects><RECORD uid=\"p1' or '1'='1\"/></tlprojects></DELETE>")
            << int(SyncApplyResult::Applied) << QStringList { "+tlitems:i'9", synced }
            << QStringList { "tlitems:i'9:name = q", "tlprojects:p1:name = Garden" } << 0;
        // Columns the record does not mention keep their stored values: the update must name just
        // the given columns instead of writing the row anew.
        QTest::newRow("partial columns")
            << int(Partner) << sync(items("<RECORD uid=\"i1\" name=\"new\" id=\"77\"/>"))
            << int(SyncApplyResult::Applied) << QStringList { "~tlitems:i1", synced }
            << QStringList { "tlitems:i1:name = new", "tlitems:i1:priority = 2", "tlitems:i1:comment = keep",
                             "tlitems:i1:completed_dt = 2024-02-01 10:00:00 +0000" }
            << 0;
        // A new row takes the defaults of the table for what is missing: priority 1 and flagged 0,
        // with no name. These are also the values that tell a row inserted again from an updated
        // one in "sections in document order".
        QTest::newRow("insert with only a uid")
            << int(Partner) << sync(items("<RECORD uid=\"i9\"/>")) << int(SyncApplyResult::Applied)
            << QStringList { "+tlitems:i9", synced }
            << QStringList { "tlitems:i9:name = <null>", "tlitems:i9:priority = 1", "tlitems:i9:flagged = 0" } << 0;
        // What stands directly under a table is read as a record whatever its tag.
        QTest::newRow("record tag other than RECORD")
            << int(Partner) << sync(items("<ROW uid=\"i9\" name=\"row\"/>")) << int(SyncApplyResult::Applied)
            << QStringList { "+tlitems:i9", synced } << QStringList { "tlitems:i9:name = row" } << 0;
        // Three records without a usable uid: none at all, an empty one, and "UID", which does not
        // count as the uid although column names may be in any letter case. They are counted as
        // refused one by one, yet the document is applied and the sync recorded, in contrast to a
        // value that does not fit.
        QTest::newRow("no uid, empty uid")
            << int(Partner) << sync(items("<RECORD name=\"x\"/><RECORD uid=\"\" name=\"y\"/><RECORD UID=\"i9\"/>"))
            << int(SyncApplyResult::Applied) << QStringList { synced } << none << 3;
        // Here just the database is checked: a list of uids writes nothing besides the sync
        // record. What the result and the engine collect from it is checked in
        // attachmentUidsOfTheDocument().
        QTest::newRow("repeated attachment uids")
            << int(Cloud)
            << sync("<ATTACHMENT_LIST><ATTACHMENT_UID_LIST><RECORD uid=\"a\"/><RECORD uid=\"b\"/><RECORD uid=\"a\"/>"
                    "</ATTACHMENT_UID_LIST></ATTACHMENT_LIST>",
                    " Version=\"1.1\"")
            << int(SyncApplyResult::Applied) << QStringList { synced } << none << 0;
        // "#file" says that the content is not in this document. An existing attachment keeps its
        // content while its other columns are updated, and a new one gets NULL. The marker is
        // written plainly even though the values around it are encoded.
        QTest::newRow("#file")
            << int(Cloud)
            << sync("<INSERT_UPDATE><tlattachments><RECORD uid=\"" + b64("a1") + "\" link=\"" + b64("file:///b.txt")
                        + "\" attachment=\"#file\"/><RECORD uid=\"" + b64("a9") + "\" attachment=\"#file\"/>"
                        "</tlattachments></INSERT_UPDATE>",
                    " Version=\"1.1\"")
            << int(SyncApplyResult::Applied) << QStringList { "+tlattachments:a9", "~tlattachments:a1", synced }
            << QStringList { "tlattachments:a1:attachment = Ymxv", "tlattachments:a1:link = file:///b.txt",
                             "tlattachments:a9:attachment = <null>" }
            << 0;
        // The content is stored as the base64 text it arrives in, not as the bytes it stands for.
        QTest::newRow("attachment content")
            << int(Partner)
            << sync("<INSERT_UPDATE><tlattachments><RECORD uid=\"a1\" attachment=\"Y29udGVudA==\"/></tlattachments>"
                    "</INSERT_UPDATE>")
            << int(SyncApplyResult::Applied) << QStringList { "~tlattachments:a1", synced }
            << QStringList { "tlattachments:a1:attachment = Y29udGVudA==" } << 0;
        // The value decodes to five bytes and is cut at the zero byte, leaving "ab". The length is
        // passed because the literal alone would end there too.
        QTest::newRow("NUL in base64")
            << int(Cloud) << sync(items("<RECORD uid=\"" + b64("i1") + "\" name=\"" + b64(QByteArray("ab\0cd", 5)) + "\"/>"),
                                  " Version=\"1.1\"")
            << int(SyncApplyResult::Applied) << QStringList { "~tlitems:i1", synced }
            << QStringList { "tlitems:i1:name = ab" } << 0;
        // Deletions name their uids as they stand, in every version.
        const QByteArray encoded = items("<RECORD uid=\"" + b64("i1") + "\" name=\"" + b64("Grüße") + "\" comment=\""
                                         + b64("a\"b") + "\" completed_dt=\"\"/>")
            + "<DELETE><tlprojects><RECORD uid=\"p1\"/><RECORD uid=\"" + b64("GLOBAL INBOX") + "\"/></tlprojects></DELETE>";
        // Values are decoded only where both the Cloud policy and Version "1.1" come together; the
        // next two rows leave out one of the two each. Then "aTE=" is not turned back into i1 and
        // becomes the uid of a new item. The encoded uid in the deletion is taken as it stands,
        // matches no project and so leaves the inbox alone.
        QTest::newRow("Version 1.1")
            << int(Cloud) << sync(encoded, " Version=\"1.1\"") << int(SyncApplyResult::Applied)
            << QStringList { "~tlitems:i1", "-tlprojects:p1", synced }
            << QStringList { "tlitems:i1:name = Grüße", "tlitems:i1:comment = a\"b", "tlitems:i1:completed_dt = <null>" } << 0;
        QTest::newRow("no Version")
            << int(Cloud) << sync(encoded, "") << int(SyncApplyResult::Applied)
            << QStringList { "+tlitems:aTE=", "-tlprojects:p1", synced }
            << QStringList { "tlitems:aTE=:name = " + QString::fromLatin1(b64("Grüße")), "tlitems:i1:name = old" } << 0;
        QTest::newRow("Version 1.1 to the partner app")
            << int(Partner) << sync(encoded, " Version=\"1.1\"") << int(SyncApplyResult::Applied)
            << QStringList { "+tlitems:aTE=", "-tlprojects:p1", synced } << QStringList { "tlitems:aTE=:comment = " + QString::fromLatin1(b64("a\"b")) }
            << 0;
        // An emptied date becomes NULL, an emptied text stays an empty string. The rule has to
        // find the column in whatever letter case the attribute is written.
        QTest::newRow("NULL rule, any letter case")
            << int(Partner) << sync(items("<RECORD uid=\"i1\" COMPLETED_DT=\"\" Comment=\"\" ID=\"3\"/>"))
            << int(SyncApplyResult::Applied) << QStringList { "~tlitems:i1", synced }
            << QStringList { "tlitems:i1:completed_dt = <null>", "tlitems:i1:comment = " } << 0;
        // The 5 refused are the three fixed lists, the empty uid and the record without one. p1 is
        // deleted, and "nope", which matches no row, is not counted.
        QTest::newRow("fixed lists and empty uids are not deleted")
            << int(Partner)
            << sync("<DELETE><tlprojects><RECORD uid=\"GLOBAL INBOX\"/><RECORD uid=\"GLOBAL DELETED\"/>"
                    "<RECORD uid=\"GLOBAL COMPLETED\"/><RECORD uid=\"\"/><RECORD uid=\"p1\"/><RECORD uid=\"nope\"/>"
                    "</tlprojects><tlitems><RECORD/></tlitems></DELETE>")
            << int(SyncApplyResult::Applied) << QStringList { "-tlprojects:p1", synced }
            << QStringList { "tlprojects:GLOBAL INBOX:name = Inbox" } << 5;
        // i1 is deleted first and then inserted with just a name, so priority falls back to 1 and
        // the comment is gone. Run the other way round, the row would be missing. Its uid is in
        // both dumps, so the marker is "~". The UNKNOWN section names i1 as well and is passed
        // over.
        QTest::newRow("sections in document order")
            << int(Partner)
            << sync("<DELETE><tlitems><RECORD uid=\"i1\"/></tlitems></DELETE>" + items("<RECORD uid=\"i1\" name=\"back\"/>")
                    + "<UNKNOWN><tlitems><RECORD uid=\"i1\"/></tlitems></UNKNOWN>")
            << int(SyncApplyResult::Applied) << QStringList { "~tlitems:i1", synced }
            << QStringList { "tlitems:i1:name = back", "tlitems:i1:priority = 1", "tlitems:i1:comment = <null>" } << 0;
        QTest::newRow("comment after the root, at a piece's end")
            << int(Partner) << piece + "\n<!-- end -->\n" << int(SyncApplyResult::Applied) << QStringList { synced }
            << none << 0;
        // A partner with nothing to send still completes an exchange, so the sync is recorded.
        QTest::newRow("only the root")
            << int(Cloud) << sync(QByteArray()) << int(SyncApplyResult::Applied) << QStringList { synced } << none << 0;
    }
    void apply()
    {
        QFETCH(int, policy);
        QFETCH(QByteArray, document);
        QFETCH(int, outcome);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, values);
        QFETCH(int, refused);
        if (QByteArray(QTest::currentDataTag()) == "over the cap")
            QSettings().setValue(QStringLiteral("syncMaxDocumentBytes"), document.size() - 1);

        // Taken before the call, since every check on changes below measures against it.
        const QStringList before = dump();
        const auto e = engine(policy);
        const SyncApplyResult result = e->applyChangesFromSyncPartner(document, kKey, started());
        QCOMPARE(int(result.outcome), outcome);
        // The outcome is the same for a partly written document unless the rows are looked at,
        // hence the dump comparison. It has to pass before m_unchanged is set, as the next case
        // may then start from this very database.
        if (outcome != SyncApplyResult::Applied) {
            QVERIFY(!result.error.isEmpty());
            QVERIFY(!result.syncRecorded);
            QCOMPARE(dump(), before);
            m_unchanged = true;
            return;
        }
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QVERIFY(result.syncRecorded);
        // markers() returns its list sorted, while the rows above are written in the order of
        // their documents.
        changes.sort();
        QCOMPARE(markers(before, dump()), changes);
        for (const QString &v : values) {
            // Split at the first " = ", blanks included, so a value may contain the same
            // characters again. The value starts three characters further on; for
            // "tlitems:i1:comment = " that is the empty string, which differs from "<null>".
            const qsizetype split = v.indexOf(QLatin1String(" = "));
            QCOMPARE(stored(v.left(split)), v.mid(split + 3));
        }
        QCOMPARE(result.refused, refused);
        // Receiving writes nothing to the sync log.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsynclog")), 1);
    }

    // A record whose value does not fit its column, or that would make a
    // loop or too deep a nest, refuses the whole document, the records
    // before it included, so that the partner sends it again; the error
    // names the table, the uid and the reason.
    void refusedRecord_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<QByteArray>("records"); // of tlitems unless the table is given
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("reason"); // a part of the error

        const QString items = QStringLiteral("tlitems");
        // Supplies the uid, so a row has to name just the attribute under test and can expect "i9"
        // in the error.
        const auto item = [](const QByteArray &attributes) { return "<RECORD uid=\"i9\" " + attributes + "/>"; };
        // One more than the 255 that "values at their widths" stores. That row also fits 255 times
        // U+1F600, which is 510 UTF-16 units and 1020 bytes, so the width counts characters, not
        // units or bytes.
        QTest::newRow("name over its width") << int(Partner) << item("name=\"" + QByteArray(256, 'b') + "\"") << items
                                             << "i9" << "longer than 255 characters";
        QTest::newRow("repeat over its width") << int(Partner) << item("repeat=\"" + QByteArray(21, '1') + "\"") << items
                                               << "i9" << "longer than 20 characters";
        // The expected uid is its first 40 characters. refusedRecord() looks for an opening quote
        // followed by this text and does not ask for the closing one, so the message may shorten a
        // long uid.
        QTest::newRow("uid over its width") << int(Partner) << QByteArray("<RECORD uid=\"" + QByteArray(201, 'u') + "\"/>")
                                            << items << QString(40, QLatin1Char('u')) << "longer than 200 characters";
        // The width is held against the decoded text, and the error has to name the decoded uid.
        QTest::newRow("decoded value over its width")
            << int(Cloud) << QByteArray("<RECORD uid=\"" + b64("i9") + "\" name=\"" + b64(QByteArray(256, 'a')) + "\"/>")
            << items << "i9" << "longer than 255 characters";
        QTest::newRow("text in a number column") << int(Partner) << item("priority=\"abc\"") << items << "i9"
                                                 << "\"abc\" of \"priority\" is not a whole number";
        QTest::newRow("fraction in a number column") << int(Partner) << item("flagged=\"1.5\"") << items << "i9"
                                                     << "not a whole number";
        QTest::newRow("number beyond 32 bits") << int(Partner) << item("category=\"2147483648\"") << items << "i9"
                                               << "not a whole number";
        QTest::newRow("number with spaces") << int(Partner) << item("task_type=\" 1\"") << items << "i9"
                                            << "not a whole number";
        QTest::newRow("empty value where one is needed") << int(Partner) << item("priority=\"\"") << items << "i9"
                                                         << "is empty";
        QTest::newRow("decimal too large")
            << int(Partner) << QByteArray("<RECORD uid=\"c9\" location_altitude=\"123456789\"/>") << "tlcontexts" << "c9"
            << "not a number below 100000000";
        QTest::newRow("decimal that is no number")
            << int(Partner) << QByteArray("<RECORD uid=\"c9\" location_latitude=\"north\"/>") << "tlcontexts" << "c9"
            << "not a number";
        // The date with its offset is 25 characters long; the blank at the end makes it 26. The
        // width is reported before the form of the date is judged.
        QTest::newRow("date over its width") << int(Partner) << item("start_dt=\"2024-03-05 08:30:00 +0000 \"") << items
                                             << "i9" << "longer than 25 characters";
        // The form is right and the year is a leap year, but February ends at 29: the calendar has
        // to be checked, not just the pattern.
        QTest::newRow("day that does not exist") << int(Partner) << item("review_dt=\"2024-02-30 10:00:00 +0000\"")
                                                 << items << "i9" << "not a date and time";
        QTest::newRow("date in another form") << int(Partner) << item("end_dt=\"05.03.2024 08:30\"") << items << "i9"
                                              << "not a date and time";
        // "+00:0" is as long as "+0000", so the width lets it through and the form of the offset
        // itself has to be looked at.
        QTest::newRow("broken offset") << int(Partner) << item("created_dt=\"2024-03-05 08:30:00 +00:0\"") << items
                                       << "i9" << "not a date and time";
        // The check runs on the decoded value; the encoded one would not be a date in any case.
        QTest::newRow("decoded date")
            << int(Cloud) << QByteArray("<RECORD uid=\"" + b64("i9") + "\" completed_dt=\"" + b64("tomorrow") + "\"/>")
            << items << "i9" << "not a date and time";
        // Both attributes name the same column, as letter case does not count. No rule says which
        // value would hold, so the record is refused.
        QTest::newRow("column given twice") << int(Partner) << item("name=\"a\" NAME=\"b\"") << items << "i9" << "twice";
        QTest::newRow("own ancestor") << int(Partner) << QByteArray("<RECORD uid=\"i1\" super_uid=\"i1\"/>") << items
                                      << "i1" << "its own ancestor";
        // i2 under i1 is fine by itself; the second record closes the circle, so the error names
        // i1. The check therefore has to see the records that came earlier in the same document.
        QTest::newRow("loop of items")
            << int(Partner) << QByteArray("<RECORD uid=\"i2\" super_uid=\"i1\"/><RECORD uid=\"i1\" super_uid=\"i2\"/>")
            << items << "i1" << "its own ancestor";
        // The circle runs over three rows, p1 to p3 to p2 and back to p1, so looking at the direct
        // parent is not enough.
        QTest::newRow("loop of projects")
            << int(Partner)
            << QByteArray("<RECORD uid=\"p2\" super_uid=\"p1\"/><RECORD uid=\"p3\" super_uid=\"p2\"/>"
                          "<RECORD uid=\"p1\" super_uid=\"p3\"/>")
            << "tlprojects" << "p1" << "its own ancestor";
        QTest::newRow("loop of contexts")
            << int(Partner) << QByteArray("<RECORD uid=\"c2\" super_uid=\"c1\"/><RECORD uid=\"c1\" super_uid=\"c2\"/>")
            << "tlcontexts" << "c1" << "its own ancestor";
        // 64 levels at most, however the records are ordered.
        QByteArray topDown, bottomUp;
        // topDown lists parents first, so n65 arrives last and is the one too deep. bottomUp
        // starts with n65 and ends with n1, so children arrive before their parents. There n2 is
        // named: below it hang n3 to n65, which makes 64 levels, and its parent n1 is the 65th
        // although its record is yet to come. The check must count in both directions from a
        // record.
        for (int level = 1; level <= 65; ++level) {
            const QByteArray parent = level == 1 ? QByteArray() : "n" + QByteArray::number(level - 1);
            topDown += "<RECORD uid=\"n" + QByteArray::number(level) + "\" super_uid=\"" + parent + "\"/>";
            bottomUp.prepend("<RECORD uid=\"n" + QByteArray::number(level) + "\" super_uid=\"" + parent + "\"/>");
        }
        QTest::newRow("65 levels, top down") << int(Partner) << topDown << items << "n65" << "levels deep";
        QTest::newRow("65 levels, bottom up") << int(Partner) << bottomUp << items << "n2" << "levels deep";
    }
    void refusedRecord()
    {
        QFETCH(int, policy);
        QFETCH(QByteArray, records);
        QFETCH(QString, table);
        QFETCH(QString, uid);
        QFETCH(QString, reason);
        // A change before the refused record is not kept either.
        const QByteArray earlier = policy == Cloud ? "<RECORD uid=\"" + b64("i1") + "\" name=\"" + b64("new") + "\"/>"
                                                   : QByteArray("<RECORD uid=\"i1\" name=\"new\"/>");
        // The earlier record goes into a tlitems element of its own, so the refused one may belong
        // to another table. For the Cloud policy both have to be encoded, as Version "1.1" is set
        // there.
        const QByteArray document = sync("<INSERT_UPDATE><tlitems>" + earlier + "</tlitems><" + table.toUtf8() + ">"
                                             + records + "</" + table.toUtf8() + "></INSERT_UPDATE>",
                                         policy == Cloud ? " Version=\"1.1\"" : " Version=\"1.0\"");
        const QStringList before = dump();
        // Has to exist before the call to catch what is logged during it.
        LogCapture log;
        const SyncApplyResult result = engine(policy)->applyChangesFromSyncPartner(document, kKey, started());
        QCOMPARE(int(result.outcome), int(SyncApplyResult::RefusedRecord));
        QVERIFY2(result.error.contains(QLatin1Char('"') + table + QLatin1Char('"')), qPrintable(result.error));
        QVERIFY2(result.error.contains(QLatin1Char('"') + uid), qPrintable(result.error));
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        QVERIFY(log.contains(uid));
        QVERIFY(!result.syncRecorded);
        QCOMPARE(dump(), before);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);
        m_unchanged = true;
    }

    // A value too large to be held as text while it is read is written
    // from its bytes, and stores what the XML parser would read: references
    // replaced, white space as XML has it in a value, Version "1.1" values
    // decoded; a value the parser would refuse refuses the document, and
    // one that fits no column refuses its record.
    void largeValues_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QByteArray>("value"); // as the document has it, around the padding
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reason"); // a part of the error

        // As plain int, because the column is declared as int and QTestData checks the type of
        // what is streamed in. An outcome of -1 in the rows below leaves the decision to the XML
        // parser, which largeValues() asks.
        const int applied = SyncApplyResult::Applied;
        const int broken = SyncApplyResult::NotWellFormed;
        const int refused = SyncApplyResult::RefusedRecord;
        QTest::newRow("plain") << int(Partner) << "comment" << QByteArray("plain") << applied << QString();
        QTest::newRow("entities") << int(Partner) << "comment" << QByteArray("&lt;b&gt; &amp; &quot;&apos;") << applied
                                  << QString();
        // Decimal and hexadecimal references, leading zeros and a character beyond 16 bits. Line
        // ends and tabs given as references keep their identity in an attribute value, unlike
        // those written directly in the next row.
        QTest::newRow("character references")
            << int(Partner) << "comment" << QByteArray("&#65;&#x42;&#x1F600;&#0000067;&#13;&#10;&#9;") << applied
            << QString();
        // Written directly, a line end or tab becomes one space in an attribute value, and "\r\n"
        // counts as a single line end. The last "\r" stands right before the padding, so what
        // follows it has to be known before it can be resolved.
        QTest::newRow("line ends and tabs") << int(Partner) << "comment" << QByteArray("a\r\nb\rc\nd\te\r") << applied
                                            << QString();
        QTest::newRow("characters of every length")
            << int(Partner) << "comment" << QByteArray("Grüße ✓ \xF0\x9F\x98\x80 \xEF\xBB\xBF") << applied << QString();
        // Neither is special inside an attribute value; "]]>" is barred from element text only.
        QTest::newRow("'>' and ']]>'") << int(Partner) << "comment" << QByteArray("a > b ]]> c") << applied << QString();
        // Whether such bytes are an error is up to the XML parser, and the receiver has to agree
        // with it.
        QTest::newRow("invalid UTF-8") << int(Partner) << "comment" << QByteArray("a\xFF\xFE" "b") << -1 << QString();
        QTest::newRow("control character") << int(Partner) << "comment" << QByteArray("a\x01b") << -1 << QString();
        QTest::newRow("reference to a control character")
            << int(Partner) << "comment" << QByteArray("a&#1;b") << -1 << QString();
        QTest::newRow("undeclared entity") << int(Partner) << "comment" << QByteArray("a&nbsp;b") << broken << QString();
        QTest::newRow("'<'") << int(Partner) << "comment" << QByteArray("a<b") << broken << QString();
        QTest::newRow("'&' alone") << int(Partner) << "comment" << QByteArray("a & b") << broken << QString();
        QTest::newRow("attachment content") << int(Partner) << "attachment" << QByteArray("Y29udGVudA==") << applied
                                            << QString();
        // A large value is still held to its column: one that fits no column of this width must
        // not get in by taking the route for large values.
        QTest::newRow("in a column of 255 characters") << int(Partner) << "name" << QByteArray("n") << refused
                                                       << "longer than 255 characters";
        QTest::newRow("in a number column") << int(Partner) << "priority" << QByteArray("1") << refused
                                            << "is not a whole number";
        QTest::newRow("as the uid") << int(Partner) << "uid" << QByteArray("u") << refused
                                    << "longer than 200 characters";
        // The padding of a Version "1.1" value is base64 as well.
        QTest::newRow("1.1") << int(Cloud) << "comment" << QByteArray("R3LDvMOfZSDinJMg") << applied << QString();
        // The padding is 307200 characters, a multiple of four, so it decodes to 230400 whole
        // bytes and the groups of the value stay aligned behind it.
        QTest::newRow("1.1, a zero byte early") << int(Cloud) << "comment" << QByteArray("YQBi") << applied << QString();
        // Unlike invalid bytes in the document itself, these are hidden by the base64, so the
        // document is well-formed and applied. The "==" stands in the middle, as more padding
        // follows it.
        QTest::newRow("1.1, invalid UTF-8") << int(Cloud) << "comment" << QByteArray("Yf/+Yg==") << applied << QString();
        // The reference has to be replaced before the base64 is read, and characters outside the
        // alphabet may fall anywhere within a group of four. What they amount to is decided by
        // decodeSyncValue().
        QTest::newRow("1.1, characters outside the alphabet")
            << int(Cloud) << "comment" << QByteArray("Y&#43;\r\n ü *YQ") << applied << QString();
        QTest::newRow("1.1 attachment") << int(Cloud) << "attachment" << QByteArray("WTI5dWRHVnVkQT09") << applied
                                        << QString();
    }
    void largeValues()
    {
        QFETCH(int, policy);
        QFETCH(QString, column);
        QFETCH(QByteArray, value);
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        const bool cloud = policy == Cloud;
        // Past the size from which a value is not held as text.
        const QByteArray padding = cloud ? QByteArray(300 * 1024, 'Q') : QByteArray(300 * 1024, 'p');
        // Padding on both sides places the interesting part deep inside the value, far from its
        // start and its end. A uid begins with its value instead.
        const QByteArray large = column == QLatin1String("uid") ? value + padding : padding + value + padding;
        const QByteArray uid = cloud ? b64("big") : QByteArray("big");
        const QByteArray record = column == QLatin1String("uid")
            ? "<RECORD uid=\"" + large + "\" name=\"n\"/>"
            : "<RECORD uid=\"" + uid + "\" " + column.toLatin1() + "=\"" + large + "\"/>";
        const QByteArray table = column == QLatin1String("attachment") ? "tlattachments" : "tlitems";
        const QByteArray document = sync("<INSERT_UPDATE><" + table + ">" + record + "</" + table + "></INSERT_UPDATE>",
                                         cloud ? " Version=\"1.1\"" : " Version=\"1.0\"");

        // What the parser reads, and so what must be stored.
        QXmlStreamReader xml(document);
        QString read;
        while (!xml.atEnd()) {
            // The document has a single record, so one variable is enough. After a parse error it
            // may be empty, but it is not used then.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("RECORD"))
                read = xml.attributes().value(column).toString();
        }
        // Settles the rows that left the outcome open. The comparison after it also holds for the
        // fixed ones: a row that expects Applied or RefusedRecord must be a document the parser
        // reads without error.
        if (outcome < 0)
            outcome = xml.hasError() ? SyncApplyResult::NotWellFormed : SyncApplyResult::Applied;
        QCOMPARE(xml.hasError(), outcome == SyncApplyResult::NotWellFormed);

        const QStringList before = dump();
        // The connection's page cache is its own again afterwards.
        const auto cacheSize = [] {
            return BWDBHelper::isPostgreSQL(BWDBHelper::masterDatabase())
                ? QVariant()
                : BWDBHelper::selectValue(QStringLiteral("pragma cache_size"));
        };
        const QVariant cache = cacheSize();
        const SyncApplyResult result = engine(policy)->applyChangesFromSyncPartner(document, kKey, started());
        QCOMPARE(int(result.outcome), outcome);
        // For rows without a reason this holds trivially, as any text contains the empty one.
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        // Compared before the branch for refused documents, so the setting has to be restored
        // after a failure as well.
        QCOMPARE(cacheSize(), cache);
        if (outcome != SyncApplyResult::Applied) {
            QCOMPARE(dump(), before);
            m_unchanged = true;
            return;
        }
        // The expected text comes from the XML parser followed by the ordinary decoding, so the
        // route for large values has to give the same result as the one for small values.
        const QString text = cloud ? FL1SyncController::decodeSyncValue(read) : read;
        QSqlQuery q(BWDBHelper::masterDatabase());
        QVERIFY(BWDBHelper::exec(q, QStringLiteral("select %1 from %2 where uid=?").arg(column, QString::fromLatin1(table)),
                                 { QStringLiteral("big") }));
        QVERIFY(q.next());
        // Attachment content is compared as bytes. It is base64 text in the database too, which is
        // why the value of the "1.1 attachment" row is encoded twice.
        if (column == QLatin1String("attachment")) {
            QCOMPARE(q.value(0).toByteArray(), text.toUtf8());
        } else {
            // With texts of some 300 KiB, a difference in length fails on two numbers before the
            // texts themselves are compared.
            QCOMPARE(q.value(0).toString().size(), text.size());
            QCOMPARE(q.value(0).toString(), text);
        }
    }

    // Several documents applied as one: all are checked before any is
    // written.
    void documentsAppliedAsOne_data()
    {
        QTest::addColumn<bool>("secondFits");
        QTest::addColumn<bool>("fromFiles");
        QTest::newRow("second refused") << false << false;
        QTest::newRow("second refused, from files") << false << true;
        QTest::newRow("both fit, from files") << true << true;
    }
    void documentsAppliedAsOne()
    {
        QFETCH(bool, secondFits);
        QFETCH(bool, fromFiles);
        // The first document adds, changes and deletes, so each kind would show if it were written
        // before the second one is checked. "four" in a number column is what refuses the second.
        const QList<QByteArray> documents {
            sync(items("<RECORD uid=\"i1\" name=\"first\"/><RECORD uid=\"i9\" name=\"new\"/>")
                 + "<DELETE><tlprojects><RECORD uid=\"p1\"/></tlprojects></DELETE>"),
            sync(items(secondFits ? "<RECORD uid=\"i8\" priority=\"4\"/>" : "<RECORD uid=\"i8\" priority=\"four\"/>")),
        };
        // Must live until the documents have been applied: its destructor deletes the folder, and
        // the sources are given file names.
        QTemporaryDir folder;
        QList<SyncDocumentSource> sources;
        for (const QByteArray &document : documents) {
            if (!fromFiles) {
                sources << SyncDocumentSource::fromBytes(document);
                continue;
            }
            // The files are named 0 and 1 after the number of sources so far. Each is closed, and
            // with that written out, when its turn of the loop ends.
            QFile file(folder.filePath(QString::number(sources.size())));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(document) == document.size());
            sources << SyncDocumentSource::fromFile(file.fileName());
        }
        const QStringList before = dump();
        const SyncApplyResult result = engine(Partner)->applyDocumentsFromSyncPartner(sources, kKey, started());
        if (!secondFits) {
            QCOMPARE(int(result.outcome), int(SyncApplyResult::RefusedRecord));
            QCOMPARE(dump(), before);
            m_unchanged = true;
            return;
        }
        QVERIFY2(result.isApplied(), qPrintable(result.error));
        QVERIFY(result.syncRecorded);
        // In the order in which markers() sorts.
        QCOMPARE(markers(before, dump()),
                 (QStringList { "+tlitems:i8", "+tlitems:i9", "+tlsync:" + kKey, "-tlprojects:p1", "~tlitems:i1" }));
    }

    // Each limit of the reader holds exactly: a document at it is applied,
    // one past it is refused whole.
    void limits_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QByteArray>("atLimit");
        QTest::addColumn<QByteArray>("overLimit");
        const QByteArray two = "<RECORD uid=\"i8\"/><RECORD uid=\"i9\"/>";
        // At the limit: SYNC 1, INSERT_UPDATE 2, tlitems 3, RECORD 4, x 5. The y inside x is level
        // 6. Elements without meaning count as well.
        QTest::newRow("depth") << "syncMaxElementDepth" << 5 << sync(items("<RECORD uid=\"i9\"><x/></RECORD>"))
                               << sync(items("<RECORD uid=\"i9\"><x><y/></x></RECORD>"));
        // Sections and tables count as elements as well.
        QTest::newRow("records") << "syncMaxRecords" << 4 << sync(items(two))
                                 << sync(items(two + "<RECORD uid=\"i7\"/>"));
        // INSERT_UPDATE, tlitems and the two records make 4, so the root is not counted. The X is
        // the fifth element even though nothing would be read from it.
        QTest::newRow("elements of no meaning") << "syncMaxRecords" << 4 << sync(items(two))
                                                << sync(items(two) + "<X/>");
        // The uid counts too: uid, name and comment make 3.
        QTest::newRow("attributes") << "syncMaxAttributesPerRecord" << 3
                                    << sync(items("<RECORD uid=\"i9\" name=\"a\" comment=\"b\"/>"))
                                    << sync(items("<RECORD uid=\"i9\" name=\"a\" comment=\"b\" task=\"c\"/>"));
        QTest::newRow("value") << "syncMaxValueBytes" << 1000
                               << sync(items("<RECORD uid=\"i9\" comment=\"" + QByteArray(1000, 'c') + "\"/>"))
                               << sync(items("<RECORD uid=\"i9\" comment=\"" + QByteArray(1001, 'c') + "\"/>"));
        // Noticed while the tag is still being read, not as a broken end.
        QTest::newRow("tag that never ends") << "syncMaxValueBytes" << 1000 << QByteArray()
                                             << QByteArray("<SYNC><INSERT_UPDATE><tlitems><RECORD uid=\"i9\" comment=\"")
                + QByteArray(3 * 1024 * 1024, 'c');
        // An empty atLimit means there is no counterpart that would be applied. The limit for
        // values holds for comments too, and the expected outcome is OverLimit rather than the
        // NotWellFormed that the missing end would give.
        QTest::newRow("comment that never ends") << "syncMaxValueBytes" << 1000 << QByteArray()
                                                 << QByteArray("<SYNC><!-- ") + QByteArray("<!").repeated(3 * 1024 * 1024);
    }
    void limits()
    {
        QFETCH(QString, key);
        QFETCH(int, limit);
        QFETCH(QByteArray, atLimit);
        QFETCH(QByteArray, overLimit);
        QSettings().setValue(key, limit);
        const auto e = engine(Partner);
        const QStringList before = dump();
        // The document past the limit goes first, while the database is still as it was before.
        // The same engine then takes the one at the limit, so a refusal must leave nothing behind
        // in it.
        const SyncApplyResult over = e->applyChangesFromSyncPartner(overLimit, kKey, started());
        QCOMPARE(int(over.outcome), int(SyncApplyResult::OverLimit));
        QVERIFY(!over.error.isEmpty());
        QCOMPARE(dump(), before);
        if (atLimit.isEmpty()) {
            m_unchanged = true;
            return;
        }
        const SyncApplyResult at = e->applyChangesFromSyncPartner(atLimit, kKey, started());
        QVERIFY2(at.isApplied(), qPrintable(at.error));
        // Guards against a document that passes because its records were ignored.
        QVERIFY(at.inserted > 0);
    }

    // The widths the receiver holds values to are those the server
    // declares, so both backends refuse the same values.
    void declaredWidthsMatchTheServer()
    {
        QFETCH_GLOBAL(int, backend);
        QSqlDatabase db = BWDBHelper::masterDatabase();
        for (const QString &table : SyncTables::names()) {
            const QHash<QString, int> widths = DatabaseSchema::declaredWidths(table);
            // 200 is the width the uid cases count on. For SQLite the check ends here, as the
            // comparison with the server below is for PostgreSQL.
            QVERIFY2(widths.value(QStringLiteral("uid")) == 200, qPrintable(table));
            if (backend != TestDatabase::PostgreSQL)
                continue;
            const QSqlRecord record = db.record(table);
            // QSqlDatabase gives an empty record for a table it does not find, which would let the
            // loop below pass without checking anything.
            QVERIFY(!record.isEmpty());
            for (int i = 0; i < record.count(); ++i) {
                const QSqlField field = record.field(i);
                // A text column without a limit may report a negative length and other types count
                // as 0. widths.value() gives 0 for a column it does not know, so a column without
                // a declared width has to be missing there or listed with 0.
                const int declared = field.metaType().id() == QMetaType::QString ? field.length() : 0;
                QVERIFY2(widths.value(field.name()) == std::max(declared, 0),
                         qPrintable(table + QLatin1Char('.') + field.name() + QLatin1Char(' ') + QString::number(declared)));
            }
        }
    }

    void refusalsAreLogged()
    {
        LogCapture log;
        const auto e = engine(Partner);
        // The document breaks off on its second line, which is where the logged position must
        // point. The column is left open.
        QVERIFY(!e->applyChangesFromSyncPartner("<SYNC>\n<DELETE>", kKey, started()).isApplied());
        QVERIFY(log.contains(QStringLiteral("Error parsing pushed message - no valid sync document.")));
        QVERIFY(log.contains(QStringLiteral("Line: 2 Column: ")));
        QVERIFY(!e->applyChangesFromSyncPartner("<SYNCS/>", kKey, started()).isApplied());
        QVERIFY(log.contains(QStringLiteral("Found wrong document root - no valid sync document.")));
    }

    void attachmentUidsOfTheDocument()
    {
        const QByteArray doc = sync("<ATTACHMENT_LIST><ATTACHMENT_UID_LIST><RECORD uid=\"a\"/><RECORD uid=\"b\"/>"
                                    "<RECORD uid=\"a\"/><RECORD/></ATTACHMENT_UID_LIST><OTHER><RECORD uid=\"x\"/></OTHER>"
                                    "</ATTACHMENT_LIST><ATTACHMENT_UID_LIST><RECORD uid=\"y\"/></ATTACHMENT_UID_LIST>",
                                    " Version=\"1.1\"");
        // Order and repeats are kept, and the record without a uid adds nothing. Neither the other
        // list inside ATTACHMENT_LIST nor the one directly under the root counts. The uids are
        // taken as they stand despite Version "1.1".
        const QStringList listed { "a", "b", "a" };
        const auto cloud = engine(Cloud);
        QCOMPARE(cloud->applyChangesFromSyncPartner(doc, kKey, started()).attachmentUids, listed);
        QCOMPARE(cloud->applyChangesFromSyncPartner(doc, kKey, started()).attachmentUids, listed);
        // The cloud client collects the lists of a run's documents.
        QCOMPARE(cloud->postProcessGetAttachmentList(), listed + listed);
        // A refused document adds nothing to the collected list, and reading the list does not
        // empty it: it stays at 3 + 3 = 6.
        QVERIFY(!cloud->applyChangesFromSyncPartner("<SYNC>", kKey, started()).isApplied());
        QCOMPARE(cloud->postProcessGetAttachmentList().size(), 6);
        // The partner server keeps its own list and takes the uids from the result.
        const auto partner = engine(Partner);
        QCOMPARE(partner->applyChangesFromSyncPartner(doc, kKey, started()).attachmentUids, listed);
        QVERIFY(partner->postProcessGetAttachmentList().isEmpty());
    }

    void syncRecord()
    {
        const auto e = engine(Partner);
        const QByteArray doc = sync(QByteArray());
        // Without the moment of our own document nothing is recorded.
        SyncApplyResult result = e->applyChangesFromSyncPartner(items("<RECORD uid=\"i9\"/>").prepend("<SYNC>").append("</SYNC>"),
                                                                kKey, QDateTime());
        // An invalid moment is no error: the item is inserted and only the record of the sync is
        // left out.
        QVERIFY(result.isApplied());
        QVERIFY(!result.syncRecorded);
        QCOMPARE(result.inserted, 1);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);

        QVERIFY(e->applyChangesFromSyncPartner(doc, kKey, started()).syncRecorded);
        // A second sync with the same partner replaces the moment of the first. The query below
        // expects exactly one row, 08:30 plus 60 seconds, so a second row for the partner would
        // fail it too.
        QVERIFY(e->applyChangesFromSyncPartner(doc, kKey, started().addSecs(60)).syncRecorded);
        QCOMPARE(TestDatabase::column(QStringLiteral("select lastsync || ' ' || success from tlsync where syncpartner=?"),
                                      { kKey }),
                 QStringList { "2024-03-05 08:31:00 +0000 YES" });
        QCOMPARE(e->getLastSyncDateForSyncPartner(kKey), started().addSecs(60));
    }

    // A failure of the database (a record it turns down, the sync record
    // that cannot be written, the transaction lost) records no sync and
    // reports no attachments; once the database takes the document, it
    // gives what it gives applied alone.
    void databaseFailureRecordsNoSync_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("record turned down") << int(RecordTurnedDown);
        QTest::newRow("sync record fails") << int(SyncRecordFails);
        QTest::newRow("transaction lost") << int(TransactionLost);
    }
    void databaseFailureRecordsNoSync()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(int, failure);
        const bool loseTransaction = failure == TransactionLost;
        // With the table renamed, the records can be written and the failure comes at the sync
        // record, late in the work. In the other two cases the trigger stops it at an item.
        if (failure == SyncRecordFails)
            QVERIFY(BWDBHelper::runCommand(QStringLiteral("alter table tlsync rename to tlsync_gone")));
        else
            QVERIFY(refuseItemsNamed(backend, QStringLiteral("boom"), loseTransaction));
        // The item the trigger turns down is the second one, so there is already a row written
        // that has to be taken back.
        const QByteArray document =
            sync(items("<RECORD uid=\"aTc=\" name=\"YQ==\"/><RECORD uid=\"aTg=\" name=\"Ym9vbQ==\"/>")
                     + "<DELETE><tlprojects><RECORD uid=\"p1\"/></tlprojects></DELETE>"
                       "<ATTACHMENT_LIST><ATTACHMENT_UID_LIST><RECORD uid=\"a\"/></ATTACHMENT_UID_LIST></ATTACHMENT_LIST>",
                 " Version=\"1.1\"");
        const auto e = engine(Cloud);
        const SyncApplyResult result = e->applyChangesFromSyncPartner(document, kKey, started());
        QCOMPARE(int(result.outcome), int(SyncApplyResult::DatabaseFailure));
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!result.syncRecorded);
        QVERIFY(result.attachmentUids.isEmpty());
        QVERIFY(e->postProcessGetAttachmentList().isEmpty());
        QSqlDatabase db = BWDBHelper::masterDatabase();
        // On PostgreSQL the trigger ends the server process of this connection, so it has to be
        // opened again before anything can be asked. SQLite goes through the same steps.
        if (loseTransaction) {
            db.close();
            QVERIFY(db.open());
        }
        // Has to come before the count below, which needs the table under its own name.
        if (failure == SyncRecordFails)
            QVERIFY(BWDBHelper::runCommand(QStringLiteral("alter table tlsync_gone rename to tlsync")));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);
        QCOMPARE(danglingReferences(), QStringList());

        // Has to wait for the connection to be open again.
        if (failure != SyncRecordFails)
            QVERIFY(stopRefusingItems(backend));
        // The engine that failed is used again, so leftovers of the failed run in it would show in
        // the comparison below.
        QVERIFY(e->applyChangesFromSyncPartner(document, kKey, started()).isApplied());
        const QStringList again = dump();
        // The reference: the same base rows and document in a new database with a new engine.
        // Equal dumps mean the failure left no trace in the rows.
        QVERIFY(TestDatabase::openFresh(backend));
        QVERIFY(fillBase());
        QVERIFY(engine(Cloud)->applyChangesFromSyncPartner(document, kKey, started()).isApplied());
        QCOMPARE(again, dump());
    }

    // The writer's documents applied to an empty database give the rows
    // they came from.
    void roundTrip_data() { addPolicyData(); }
    void roundTrip()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(int, policy);
        // Characters with a meaning in XML, both kinds of quotes, line ends, a tab and letters
        // outside ASCII. Line ends and tabs come back from a plain attribute just if the writer
        // gives them as references, since otherwise the parser turns them into spaces.
        const QString awkward = QStringLiteral("Tom & \"Jerry\" <b>\n\r\t'x' Grüße ✓ ]]>");
        // i2 refers to p1 and i1, which the receiving side has to end up with as well. The empty
        // task and the zero flag must come back as such and not as NULL.
        QVERIFY(row(QStringLiteral("tlitems"),
                    { { "uid", "i2" }, { "name", awkward }, { "tlprojects_uid", "p1" }, { "start_dt", at(1, 2, 3) },
                      { "repeat", "w01" }, { "super_uid", "i1" }, { "deleted_flag", 0 }, { "task", "" },
                      { "duration", "1:2:3" }, { "protectionlevel", 3 }, { "flagged", 1 } }));
        QVERIFY(row(QStringLiteral("tlcontexts"), { { "uid", "c2" }, { "subject", awkward }, { "super_uid", "c1" },
                                                    { "location_altitude", 12.5 }, { "type", "" } }));
        QVERIFY(row(QStringLiteral("tlprojectcontext"), { { "uid", "pc1" }, { "projectuid", "p1" }, { "contextuid", "c1" }, { "type", "R" } }));
        QVERIFY(row(QStringLiteral("tlitemcontext"), { { "uid", "ic1" }, { "itemuid", "i1" }, { "contextuid", "c2" }, { "type", "" } }));
        QVERIFY(row(QStringLiteral("tlitempredecessors"), { { "uid", "pr1" }, { "itemuid", "i2" }, { "predecessoruid", "i1" }, { "delay", "0:1:0" } }));
        QVERIFY(row(QStringLiteral("tlitemprogress"), { { "uid", "pg1" }, { "processedby", "me" }, { "entrydts", at(2, 2, 2) } }));
        QVERIFY(row(QStringLiteral("tlattachments"), { { "uid", "w1" }, { "itemuid", "i2" }, { "link", "http://x/?a=1&b=2" }, { "att_type", "URL" } }));

        const auto source = engine(policy);
        // No partner is named, and the comparison below needs every row, so the document has to
        // carry the complete content and not the changes since some earlier sync.
        const SyncChangeDocument changes = source->getChangesForSyncPartner(QString());
        QVERIFY(changes.isValid());
        QList<QByteArray> attachments;
        for (const QString &uid : source->getAttachmentListForSyncPartner(QString()))
            attachments << source->getChangedAttachment(uid, true);
        // Two attachments exist but one document is expected: a1 has content, while w1 is just a
        // link and travels with the other rows.
        QCOMPARE(attachments.size(), 1);
        const auto withoutLogs = [](QStringList lines) {
            // Drops the lines of both tlsync and tlsynclog. They differ by design: the source has
            // a log entry from fillBase() and no sync record, the target the reverse.
            lines.removeIf([](const QString &l) { return l.startsWith(QLatin1String("tlsync")); });
            return lines;
        };
        const QStringList original = withoutLogs(dump());

        // Opened without fillBase(), so the rows compared below can have come from the documents
        // alone.
        QVERIFY(TestDatabase::openFresh(backend));
        const auto target = engine(policy);
        // The document with the rows goes first; those of the attachments follow with the content.
        QVERIFY(target->applyChangesFromSyncPartner(changes.text, kKey, changes.syncStartedAt).isApplied());
        for (const QByteArray &doc : std::as_const(attachments))
            QVERIFY(target->applyChangesFromSyncPartner(doc, kKey, changes.syncStartedAt).isApplied());
        QCOMPARE(withoutLogs(dump()), original);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsynclog")), 0);
    }

private:
    // Where the failure strikes: at a single statement, at the tlsync row, or at the transaction
    // as a whole.
    enum Failure { RecordTurnedDown, SyncRecordFails, TransactionLost };

    // The filled database, made again after a case that changed it.
    ReusedDatabase m_database;
    // Set to true solely after dump() was found equal to the state before. Left at false the next
    // case gets a newly made database, which is slower but right, so a case that is in doubt
    // should not touch it.
    bool m_unchanged = false;

    // A trigger that turns down items of that name: the statement alone, or
    // (lose) the whole transaction.
    static bool refuseItemsNamed(int backend, const QString &name, bool lose)
    {
        // In SQLite raise(abort) takes back the statement and leaves the transaction open, while
        // raise(rollback) ends the transaction itself. The name is pasted into the trigger, so it
        // must not contain a quote.
        if (backend == TestDatabase::SQLite)
            return BWDBHelper::runCommand(
                QStringLiteral("create trigger refuse_item before insert on tlitems when new.name = '%1' "
                               "begin select raise(%2, 'refused'); end")
                    .arg(name, lose ? QStringLiteral("rollback") : QStringLiteral("abort")));
        // PostgreSQL has no way to roll back from within a trigger, so the session ends its own
        // server process and takes the transaction with it. An exception fails the statement alone
        // and keeps the connection.
        const QString body = lose ? QStringLiteral("perform pg_terminate_backend(pg_backend_pid());")
                                  : QStringLiteral("raise exception 'refused';");
        // The function has to exist before the trigger that names it. Returning new lets items of
        // other names through unchanged.
        return BWDBHelper::runCommand(
                   QStringLiteral("create function refuse_item() returns trigger language plpgsql as $$ begin "
                                  "if new.name = '%1' then %2 end if; return new; end $$")
                       .arg(name, body))
            && BWDBHelper::runCommand(QStringLiteral(
                "create trigger refuse_item before insert on tlitems for each row execute function refuse_item()"));
    }
    static bool stopRefusingItems(int backend)
    {
        if (backend == TestDatabase::SQLite)
            return BWDBHelper::runCommand(QStringLiteral("drop trigger refuse_item"));
        // The trigger has to go first: PostgreSQL does not drop a function that a trigger still
        // depends on. Unlike in SQLite, the statement needs the table's name.
        return BWDBHelper::runCommand(QStringLiteral("drop trigger refuse_item on tlitems"))
            && BWDBHelper::runCommand(QStringLiteral("drop function refuse_item()"));
    }
};

TESSALY_TEST_MAIN(TestSyncApply)
#include "tst_syncapply.moc"
