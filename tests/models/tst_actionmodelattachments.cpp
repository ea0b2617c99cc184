/*
 * Follows attachments through their whole life in the item model: adding files and web links,
 * listing them, copying them to temporary files and removing them. Each test gets a fresh database
 * with the items i1 and i2, a temporary folder and a model for project P, and runs once per
 * backend. Calls go through the model, while results are mostly checked in the attachment table
 * and the sync log. That way a refused or failed call can be shown to leave neither a row nor a
 * log entry.
 */
#include "ActionModel.h"
#include "BWDBHelper.h"
#include "Clock.h"
#include "DataObject.h"
#include "ItemFixture.h"
#include "ProjectFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

namespace {

// The length is given because the first byte is zero and would otherwise end the string at once.
// The 22 bytes also hold 0xff, which is not valid UTF-8, and a CR LF pair, so any detour through
// text or line-end conversion would change them.
const QByteArray kContent("\x00\xff binary\r\nand text \xc3\xa9", 22);

struct StoredAttachment
{
    QString itemUid;
    QString link;
    QString type;
    QByteArray attachment;
    // toByteArray() gives an empty array for NULL as well as for empty content, so this flag is
    // what tells the two apart.
    bool attachmentIsNull = true;
};

// Reads the rows past the model, in id order. A failing query gives an empty list, which the
// callers' size checks then report.
QList<StoredAttachment> storedAttachments(const QString &itemUid)
{
    QList<StoredAttachment> out;
    QSqlQuery q(BWDBHelper::masterDatabase());
    if (!BWDBHelper::exec(q,
                          QStringLiteral("select itemuid, link, att_type, attachment from tlattachments where itemuid=? "
                                         "order by id"),
                          { itemUid }))
        return out;
    while (q.next())
        out.append({ q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toByteArray(),
                     q.isNull(3) });
    return out;
}

// Gives an empty string when no row has the link. If several rows share it, just one uid comes
// back, so addWebLink() queries its uids by item instead.
QString uidOfAttachment(const QString &link)
{
    const QStringList uids = TestDatabase::column(QStringLiteral("select uid from tlattachments where link=?"), { link });
    return uids.isEmpty() ? QString() : uids.first();
}

const QString kPictureIcon = QStringLiteral("qrc:Pictorium Desktop/build/InspectorIconPictureMemo32.png");
const QString kClipIcon = QStringLiteral("qrc:Pictorium Desktop/build/InspectorIconPaperClip32.png");

} // namespace

// Tests share the model and the temporary folder, both renewed for each run. Rows are written
// through ItemFixture::attachment() where a test needs a fixed uid or an odd kind, and through
// addAttachment() where storing itself is tested.
class TestActionModelAttachments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        // Two items are needed so that counts, listings and removals can be shown to stay with the
        // item they were asked for.
        QVERIFY(ItemFixture::item(QStringLiteral("i1"), { { "tlprojects_uid", "P" }, { "name", "one" } }));
        QVERIFY(ItemFixture::item(QStringLiteral("i2"), { { "tlprojects_uid", "P" }, { "name", "two" } }));
        m_files = std::make_unique<QTemporaryDir>();
        QVERIFY(m_files->isValid());
        m_model = std::make_unique<ItemFixture::TestedActionModel>(QStringLiteral("P"));
    }
    void cleanup()
    {
        m_model.reset();
        m_files.reset();
        // The clock is released here and not in the test that pins it, because a failed check
        // leaves the test function early and would leave the time pinned for the tests after it.
        Clock::unpin();
    }

    void addFile_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("percent-encoded") << "encoded";
        QTest::newRow("space as typed") << "raw";
        QTest::newRow("scheme in capitals") << "capitals";
    }
    void addFile()
    {
        QFETCH(QString, form);
        const QString path = m_files->filePath(QStringLiteral("my notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kContent);
        // Closing flushes the content to disk, so the model finds all 22 bytes when it opens the
        // file by its link.
        file.close();
        QString link = QUrl::fromLocalFile(path).toString();
        // These two forms join scheme and path by hand. An absolute path begins with a slash, so
        // the result has three slashes after the colon, as in a usual file link.
        if (form == QLatin1String("raw"))
            link = QStringLiteral("file://") + path;
        else if (form == QLatin1String("capitals"))
            link = QStringLiteral("FILE://") + path;

        QVERIFY(m_model->addAttachment(link, QStringLiteral("i1")));
        const QList<StoredAttachment> stored = storedAttachments(QStringLiteral("i1"));
        QCOMPARE(stored.size(), 1);
        // The link is stored exactly as passed in, even with the scheme in capitals, while the
        // kind is FILE for every form.
        QCOMPARE(stored.first().link, link);
        QCOMPARE(stored.first().type, QStringLiteral("FILE"));
        // Content is kept as base64 text: the 22 bytes become 32 characters.
        QCOMPARE(stored.first().attachment, kContent.toBase64());
        QCOMPARE(ItemFixture::syncLog(uidOfAttachment(link)), QStringList { "INSERT tlattachments" });
        QCOMPARE(m_model->getAttachmentCountForUID(QStringLiteral("i1")), 1);
    }

    void addWebLink()
    {
        // The quotes would end a string literal if the link were pasted into the SQL text. It has
        // to come back unchanged from the row.
        const QString link = QStringLiteral("https://example.org/it's?q=1' or '1'='1");
        QVERIFY(m_model->addAttachment(link, QStringLiteral("i1")));
        // Adding the same link again is no error and is not merged with the first: the item then
        // has two attachments.
        QVERIFY(m_model->addAttachment(link, QStringLiteral("i1")));
        const QList<StoredAttachment> stored = storedAttachments(QStringLiteral("i1"));
        QCOMPARE(stored.size(), 2);
        for (const StoredAttachment &row : stored) {
            QCOMPARE(row.link, link);
            QCOMPARE(row.type, QStringLiteral("URL"));
            // A web link has no content of its own, and the column is NULL, not empty.
            QVERIFY(row.attachmentIsNull);
        }
        // Two attachments with uids of their own, each logged.
        const QStringList uids =
            TestDatabase::column(QStringLiteral("select uid from tlattachments where itemuid='i1' order by id"));
        QCOMPARE(uids.size(), 2);
        QVERIFY(uids.at(0) != uids.at(1));
        QCOMPARE(ItemFixture::syncLog(uids.at(1)), QStringList { "INSERT tlattachments" });
        QCOMPARE(m_model->getAttachmentCountForUID(QStringLiteral("i1")), 2);
        QCOMPARE(m_model->getAttachmentCountForUID(QStringLiteral("i2")), 0);
    }

    void refuseWhatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("folder") << "folder";
        QTest::newRow("device") << "device";
        QTest::newRow("link to a device") << "symlink";
        QTest::newRow("pipe") << "fifo";
        QTest::newRow("larger than the limit") << "large";
    }
    void refuseWhatIsNoRegularFile()
    {
        QFETCH(QString, kind);
        QString path = m_files->filePath(kind);
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("device")) {
            // Reading this device never reaches an end, so a model that tried to load it would not
            // return.
            path = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("symlink")) {
            // The path looks like an ordinary entry in the folder; only its target shows that it
            // is a device.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("fifo")) {
            // Opening a pipe for reading normally blocks until someone opens it for writing, which
            // nobody does here. The refusal therefore has to come before such an open, or the test
            // would hang.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("large")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte above the limit, the smallest size that counts as too large.
            QVERIFY(file.resize(ActionModel::kMaxAttachmentBytes + 1)); // sparse
        }
        // Each kind must be turned down with false and leave no trace: no attachment row, and no
        // log entry about an insert that never happened.
        QVERIFY(!m_model->addAttachment(QUrl::fromLocalFile(path).toString(), QStringLiteral("i1")));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments")), 0);
        QCOMPARE(ItemFixture::syncLogRows(), 0);
    }

    void listing_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("picture memo") << QVariant("PictureMemo") << "memo.dat" << "Image" << kPictureIcon;
        // The kind decides before the link does: a voice memo stays "Audio" despite its .jpg
        // ending, just as the web link below stays "Web Link" despite .png.
        QTest::newRow("voice memo") << QVariant("VoiceMemo") << "memo.jpg" << "Audio"
                                    << "qrc:Pictorium Desktop/build/InspectorIconVoiceMemo32.png";
        QTest::newRow("web link") << QVariant("URL") << "https://example.org/a.png" << "Web Link"
                                  << "qrc:Pictorium Desktop/build/InspectorIconWebLink32.png";
        QTest::newRow("jpeg file") << QVariant("FILE") << "file:///tmp/a.jpeg" << "Image" << kPictureIcon;
        // For FILE the ending of the link decides, and an earlier dot in the name does not disturb
        // it.
        QTest::newRow("png file") << QVariant("FILE") << "file:///tmp/a.b.png" << "Image" << kPictureIcon;
        // The ending is compared with its case, so .JPG is a plain file and not an image.
        QTest::newRow("upper-case JPG") << QVariant("FILE") << "file:///tmp/a.JPG" << "File" << kClipIcon;
        QTest::newRow("no dot") << QVariant("FILE") << "README" << "File" << kClipIcon;
        QTest::newRow("empty kind") << QVariant("") << "x.png" << "Attachment" << kClipIcon;
        QTest::newRow("null kind") << ProjectFixture::null() << "x.png" << "Attachment" << kClipIcon;
        // Kinds are matched with their case too. An unknown, empty or NULL kind falls back to
        // "Attachment" with the clip, whatever the link ends in.
        QTest::newRow("kind in lower case") << QVariant("file") << "x.png" << "Attachment" << kClipIcon;
    }
    void listing()
    {
        QFETCH(QVariant, type);
        QFETCH(QString, link);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QVERIFY(ItemFixture::attachment(QStringLiteral("att"), QStringLiteral("i1"), link, type));
        const QList<QObject *> records = m_model->getAttachmentNameListForUID(QStringLiteral("i1"));
        QCOMPARE(records.size(), 1);
        auto *record = qobject_cast<DataObject *>(records.first());
        QVERIFY(record);
        // The records come without a parent, so the caller owns them and has to delete them, as
        // the end of this test does.
        QCOMPARE(record->parent(), nullptr);
        QCOMPARE(record->name(), label);
        QCOMPARE(record->iconpath(), icon);
        QCOMPARE(record->url(), link);
        QCOMPARE(record->uid(), QStringLiteral("att"));
        // A NULL kind turns into an empty string here, the same as an empty one.
        QCOMPARE(record->att_type(), type.toString());
        QCOMPARE(record->color(), QString());
        qDeleteAll(records);
    }

    void linksInOrder()
    {
        // The link that sorts last is written first, so a listing in order of insertion would
        // fail. The attachment of i2 must not show up in the listing of i1.
        QVERIFY(ItemFixture::attachment("a1", "i1", "https://b.example", "URL"));
        QVERIFY(ItemFixture::attachment("a2", "i1", "https://a.example", "URL"));
        QVERIFY(ItemFixture::attachment("a3", "i2", "https://c.example", "URL"));
        const QList<QObject *> records = m_model->getAttachmentNameListForUID(QStringLiteral("i1"));
        QCOMPARE(records.size(), 2);
        QCOMPARE(qobject_cast<DataObject *>(records.at(0))->uid(), QStringLiteral("a2"));
        qDeleteAll(records);
        QCOMPARE(m_model->getAttachmentNamesForUID(QStringLiteral("i1")),
                 QStringLiteral("https://a.example, https://b.example"));
        // The link lookup needs only the attachment's uid and works for a3 although it belongs to
        // the other item.
        QCOMPARE(m_model->getAttachmentLinkForUID(QStringLiteral("a3")), QStringLiteral("https://c.example"));
        // A uid without a row gives an empty link, an empty list or an invalid QVariant, depending
        // on the call.
        QCOMPARE(m_model->getAttachmentLinkForUID(QStringLiteral("nothing")), QString());
        QVERIFY(m_model->getAttachmentNameListForUID(QStringLiteral("nothing")).isEmpty());
        QVERIFY(!m_model->getAttachmentForUID(QStringLiteral("nothing")).isValid());
    }

    void temporaryCopy_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("extension");
        // For FILE the extension is what follows the last dot, so report.tar.gz gives gz. In the
        // link that ends in /../../evil that leaves "/evil", which has a slash and is replaced by
        // dat.
        QTest::newRow("file") << QVariant("FILE") << "file:///tmp/report.tar.gz" << kContent << "gz";
        QTest::newRow("picture memo") << QVariant("PictureMemo") << "memo" << kContent << "jpg";
        // Memos have a fixed extension each, and the .mp3 in the link is ignored.
        QTest::newRow("voice memo") << QVariant("VoiceMemo") << "memo.mp3" << kContent << "caf";
        // A web link still gets a file, but an empty one.
        QTest::newRow("web link: empty") << QVariant("URL") << "https://example.org" << QByteArray() << "txt";
        QTest::newRow("empty kind") << QVariant("") << "x.png" << kContent << "txt";
        // Extensions that are no plain word are not used.
        QTest::newRow("path after the dot") << QVariant("FILE") << "file:///tmp/v1.2/../../evil" << kContent << "dat";
        // Without a dot the whole link is the extension.
        QTest::newRow("no dot, a word") << QVariant("FILE") << "README" << kContent << "README";
        // With no dot the whole link is the candidate, and its colon and slashes rule it out.
        // README alone passes because it is a plain word.
        QTest::newRow("no dot, a path") << QVariant("FILE") << "file:///tmp/README" << kContent << "dat";
        // Ten letters are the longest extension accepted, so this one is a single letter too long.
        QTest::newRow("eleven letters") << QVariant("FILE") << "x.abcdefghijk" << kContent << "dat";
        QTest::newRow("ten letters") << QVariant("FILE") << "x.abcdefghij" << kContent << "abcdefghij";
        // Nothing follows the dot, and an empty extension also becomes dat.
        QTest::newRow("trailing dot") << QVariant("FILE") << "x." << kContent << "dat";
    }
    void temporaryCopy()
    {
        QFETCH(QVariant, type);
        QFETCH(QString, link);
        QFETCH(QByteArray, content);
        QFETCH(QString, extension);
        QVERIFY(ItemFixture::attachment(QStringLiteral("att"), QStringLiteral("i1"), link, type, content));
        // Pinning the clock makes the time part of the name predictable: 10:00:05 and 7
        // milliseconds become 100005007 after the date 20240313.
        Clock::pin(QDateTime(QDate(2024, 3, 13), QTime(10, 0, 5, 7), Qt::UTC));

        // Two copies in the same millisecond are two files.
        const QString first = m_model->saveAttachmentToTempForUID(QStringLiteral("att"));
        // With the clock standing still, only the six random characters can keep the two names
        // apart.
        const QString second = m_model->saveAttachmentToTempForUID(QStringLiteral("att"));
        QVERIFY(!first.isEmpty());
        QVERIFY(first != second);
        for (const QString &path : { first, second }) {
            const QFileInfo info(path);
            QCOMPARE(info.absolutePath(), QDir(QDir::tempPath()).absolutePath());
            const QRegularExpression name(QStringLiteral("^TL_20240313-100005007_[A-Za-z0-9]{6}\\.")
                                          + QRegularExpression::escape(extension) + QLatin1Char('$'));
            QVERIFY2(name.match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
            // Group and others may neither read nor write the copy, which matters because the
            // temporary folder is shared between users.
            QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
            file.close();
            // The copies lie outside the test's own folder, so nothing else here would clean them
            // up.
            QVERIFY(file.remove());
        }
    }

    void noTemporaryCopyWithoutAttachment()
    {
        // The shared folder may already hold copies from elsewhere, so the test compares the
        // listing before and after instead of expecting none.
        const QStringList before = QDir(QDir::tempPath()).entryList({ QStringLiteral("TL_*") }, QDir::Files);
        QCOMPARE(m_model->saveAttachmentToTempForUID(QStringLiteral("nothing")), QString());
        QCOMPARE(QDir(QDir::tempPath()).entryList({ QStringLiteral("TL_*") }, QDir::Files), before);
    }

    void remove()
    {
        QVERIFY(m_model->addAttachment(QStringLiteral("https://example.org"), QStringLiteral("i1")));
        // The uid has to be fetched while the row exists; after the removal the link leads
        // nowhere, but the log is still searched by uid.
        const QString uid = uidOfAttachment(QStringLiteral("https://example.org"));
        QCOMPARE(m_model->getAttachmentCountForUID(QStringLiteral("i1")), 1);
        m_model->removeAttachment(uid);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments")), 0);
        // Removing adds a second entry and leaves the first, so the log tells of both steps in
        // order.
        QCOMPARE(ItemFixture::syncLog(uid), (QStringList { "INSERT tlattachments", "DELETE tlattachments" }));
        QCOMPARE(m_model->getAttachmentCountForUID(QStringLiteral("i1")), 0);

        // A uid without a row is logged all the same; an empty one not.
        m_model->removeAttachment(QStringLiteral("unknown"));
        QCOMPARE(ItemFixture::syncLog(QStringLiteral("unknown")), QStringList { "DELETE tlattachments" });
        const int rows = ItemFixture::syncLogRows();
        m_model->removeAttachment(QString());
        QCOMPARE(ItemFixture::syncLogRows(), rows);
    }

    void removeOnlyFromTheItemThatHoldsIt()
    {
        QVERIFY(ItemFixture::attachment(QStringLiteral("a1"), QStringLiteral("i1"), "https://one.example", "URL"));
        QVERIFY(ItemFixture::attachment(QStringLiteral("a2"), QStringLiteral("i2"), "https://two.example", "URL"));
        const int rows = ItemFixture::syncLogRows();

        // Another item's attachment stays, and no peer is told to drop it.
        QVERIFY(!m_model->removeAttachmentOfItem(QStringLiteral("a2"), QStringLiteral("i1")));
        // An empty item uid matches no owner, so the stored attachment is left alone as well.
        QVERIFY(!m_model->removeAttachmentOfItem(QStringLiteral("a2"), QString()));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments")), 2);
        QCOMPARE(ItemFixture::syncLogRows(), rows);

        // When attachment and item belong together, the row goes and the deletion is logged, while
        // a2 stays.
        QVERIFY(m_model->removeAttachmentOfItem(QStringLiteral("a1"), QStringLiteral("i1")));
        QCOMPARE(TestDatabase::column(QStringLiteral("select uid from tlattachments")), QStringList { "a2" });
        QCOMPARE(ItemFixture::syncLog(QStringLiteral("a1")), QStringList { "DELETE tlattachments" });
        // A uid without a row goes the plain way.
        QVERIFY(m_model->removeAttachmentOfItem(QStringLiteral("gone"), QStringLiteral("i1")));
        QCOMPARE(ItemFixture::syncLog(QStringLiteral("gone")), QStringList { "DELETE tlattachments" });
    }

    void storedContent()
    {
        QVERIFY(ItemFixture::attachment(QStringLiteral("att"), QStringLiteral("i1"), "f.bin", "FILE", kContent));
        // The model returns the content as stored, still in base64. Callers have to decode it,
        // whereas saveAttachmentToTempForUID() writes the decoded bytes.
        QCOMPARE(QByteArray::fromBase64(m_model->getAttachmentForUID(QStringLiteral("att")).toByteArray()), kContent);
    }

    void failedInsertWritesNothing()
    {
        // With the table gone the insert fails. addAttachment() must report that and skip the log
        // entry, or the log would announce a row that does not exist.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("drop table tlattachments")));
        QVERIFY(!m_model->addAttachment(QStringLiteral("https://example.org"), QStringLiteral("i1")));
        QCOMPARE(ItemFixture::syncLogRows(), 0);
    }

private:
    std::unique_ptr<ItemFixture::TestedActionModel> m_model;
    std::unique_ptr<QTemporaryDir> m_files;
};

TESSALY_TEST_MAIN(TestActionModelAttachments)
#include "tst_actionmodelattachments.moc"
