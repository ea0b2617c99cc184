/*
 * Lists, reads, adds and removes the attachments of items, kept as rows of tlattachments that
 * point to their item through itemuid. A file's bytes are stored as base64 text and decoded again
 * when a temporary copy is written. Adding and removing do not run their SQL directly: they pack
 * it into a function that takes the database and hand that to runOrKeep. Once it succeeds, the
 * item's cached paint values, which include its attachment count, are forgotten so that the next
 * lookup does not use old ones.
 */
#include "ActionModel.h"

#include "BWDBHelper.h"
#include "Clock.h"
#include "DataObject.h"
#include "DatabaseFiles.h"
#include "DbTransaction.h"
#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>

namespace {

const QString kAttachments = QStringLiteral("tlattachments");
const QString kPaperClipIcon = QStringLiteral("qrc:Pictorium Desktop/build/InspectorIconPaperClip32.png");
const QString kPictureIcon = QStringLiteral("qrc:Pictorium Desktop/build/InspectorIconPictureMemo32.png");

// The text after the link's last "." (the whole link without one), as stored.
QString linkExtension(const QString &link)
{
    // "a/b.tar.gz" gives "gz", while "a.b/readme" gives "b/readme": a dot in a folder name counts
    // too, so the result may hold a slash.
    return link.section(QLatin1Char('.'), -1);
}

struct Presentation
{
    QString label;
    QString icon;
};

// Types are compared exactly, and one that matches none of them, an empty one included, falls
// through to the paper clip and "Attachment". The link matters only for FILE, where the extension
// separates images from other files.
Presentation presentationFor(const QString &type, const QString &link)
{
    if (type == QLatin1String("PictureMemo"))
        return { QStringLiteral("Image"), kPictureIcon };
    if (type == QLatin1String("VoiceMemo"))
        return { QStringLiteral("Audio"), QStringLiteral("qrc:Pictorium Desktop/build/InspectorIconVoiceMemo32.png") };
    if (type == QLatin1String("URL"))
        return { QStringLiteral("Web Link"), QStringLiteral("qrc:Pictorium Desktop/build/InspectorIconWebLink32.png") };
    if (type == QLatin1String("FILE")) {
        static const QStringList images { QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("gif"),
                                          QStringLiteral("jpeg") };
        if (images.contains(linkExtension(link)))
            return { QStringLiteral("Image"), kPictureIcon };
        return { QStringLiteral("File"), kPaperClipIcon };
    }
    return { QStringLiteral("Attachment"), kPaperClipIcon };
}

// The extension of a temporary copy. One taken from the stored link is
// used only when it is a plain word, so that it cannot lead elsewhere.
QString temporaryExtension(const QString &type, const QString &link)
{
    if (type == QLatin1String("PictureMemo"))
        return QStringLiteral("jpg");
    if (type == QLatin1String("VoiceMemo"))
        return QStringLiteral("caf");
    if (type != QLatin1String("FILE"))
        return QStringLiteral("txt");
    // The slash in "b/readme" fails this pattern, as does an empty extension, and the copy is then
    // named ".dat".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString extension = linkExtension(link);
    return plain.match(extension).hasMatch() ? extension : QStringLiteral("dat");
}

// The content of a regular file up to the size limit; false for anything
// else (a device or a pipe would never end).
bool readAttachableFile(const QString &path, QByteArray *content)
{
    // On false, content may already hold part of the file, so callers must look at the result
    // first.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        qCWarning(lcModels) << "addAttachment: not a regular file:" << path;
        return false;
    }
    if (info.size() > ActionModel::kMaxAttachmentBytes) {
        qCWarning(lcModels) << "addAttachment: file larger than" << ActionModel::kMaxAttachmentBytes
                            << "bytes:" << path;
        return false;
    }
    // Read here, a file of the database would lose SQLite's locks when it
    // is closed again.
    if (DatabaseFiles::isInUse(path)) {
        qCWarning(lcModels) << "addAttachment: a file of the database in use is not attached:" << path;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcModels) << "addAttachment: cannot read" << path << file.errorString();
        return false;
    }
    // The file may have grown since it was measured.
    *content = file.read(ActionModel::kMaxAttachmentBytes + 1);
    // One byte more than the limit was asked for, so a file that has grown too large shows up as
    // limit + 1 bytes and is refused instead of being stored cut off. A read error can also leave
    // partial content, hence the second test.
    if (content->size() > ActionModel::kMaxAttachmentBytes || file.error() != QFileDevice::NoError) {
        qCWarning(lcModels) << "addAttachment: cannot read" << path << "whole";
        return false;
    }
    return true;
}

} // namespace

// Rows come by link, with id settling the order of equal links. The objects are newly allocated,
// no parent is passed to them and no pointer is kept here. A failed query gives an empty list,
// just like an item without attachments.
QList<QObject *> ActionModel::getAttachmentNameListForUID(const QString &uid) const
{
    QList<QObject *> records;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!BWDBHelper::exec(query,
                          QStringLiteral("select uid, link, rating, comment, att_type from tlattachments "
                                         "where itemuid=? order by link nulls first, id"),
                          { uid }))
        return records;
    while (query.next()) {
        const QString link = query.value(1).toString();
        const QString type = query.value(4).toString();
        const Presentation shown = presentationFor(type, link);
        records << new DataObject(shown.label, link, shown.icon, query.value(0).toString(), type);
    }
    return records;
}

int ActionModel::getAttachmentCountForUID(const QString &uid) const
{
    QList<QStringList> tokens;
    int attachments = 0;
    // The cache answers for context tokens and attachment count together; the tokens are dropped
    // here. The count query below serves when the cache cannot answer.
    if (cachedPaintValues(uid, &tokens, &attachments))
        return attachments;
    return lastValueText(QStringLiteral("select count(*) from tlattachments where itemuid=?"), { uid }).toInt();
}

QString ActionModel::getAttachmentLinkForUID(const QString &attachmentUID) const
{
    // Nulls sort first, so if several rows share the uid, the last one has a link whenever any of
    // them does.
    return lastValueText(QStringLiteral("select link from tlattachments where uid=? order by link nulls first"),
                         { attachmentUID });
}

// Returns the native path of the decoded copy, or an empty string when the row is not found or the
// file cannot be created or written. The copy outlives this call, and nothing here deletes it
// after success.
QString ActionModel::saveAttachmentToTempForUID(const QString &attachmentUID) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!BWDBHelper::exec(query, QStringLiteral("select attachment, link, att_type from tlattachments where uid=?"),
                          { attachmentUID })
        || !query.next())
        return QString();
    const QByteArray content = QByteArray::fromBase64(query.value(0).toByteArray());
    const QString extension = temporaryExtension(query.value(2).toString(), query.value(1).toString());

    // A fresh file of our own, never one that is there already.
    const QString stamp = Clock::nowUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    // Qt replaces the XXXXXX to make the name unique and keeps what follows, so the extension
    // survives.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/TL_") + stamp + QStringLiteral("_XXXXXX.") + extension);
    // Otherwise the file would be deleted when this object goes out of scope, and the returned
    // path would lead nowhere. The failure branch below must therefore remove it itself.
    file.setAutoRemove(false);
    if (!file.open()) {
        qCWarning(lcModels) << "saveAttachmentToTempForUID: cannot create a temporary file:" << file.errorString();
        return QString();
    }
    const QString path = file.fileName();
    qCDebug(lcModels) << "saveAttachmentToTempForUID=" << path;
    // Writes are buffered, so a full disk may show only at the flush.
    if (file.write(content) != content.size() || !file.flush()) {
        qCWarning(lcModels) << "saveAttachmentToTempForUID: cannot write" << path << file.errorString();
        file.remove();
        return QString();
    }
    file.close();
    return QDir::toNativeSeparators(path);
}

bool ActionModel::addAttachment(const QString &link, const QString &uid)
{
    qCDebug(lcModels) << "addAttachment:" << link << "toUID:" << uid;
    Write write;
    if (!attachmentWrite(link, uid, &write) || !runOrKeep(uid, write, true))
        return false;
    m_paintCache.forget(uid);
    return true;
}

// Prepares the insert without running it. The function holds copies of all it needs and uses the
// database passed to it, so it does not depend on this call's variables. On false, write is left
// untouched.
bool ActionModel::attachmentWrite(const QString &link, const QString &uid, Write *write)
{
    QString statement;
    QVariantList values;
    if (link.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        // QUrl decodes percent-encoded names; the link is stored as given.
        // The file is read now, as it is when the user attaches it.
        QByteArray content;
        if (!readAttachableFile(QUrl(link).toLocalFile(), &content))
            return false;
        statement = QStringLiteral("insert into tlattachments (uid, itemuid, link, att_type, attachment) "
                                   "values (?, ?, ?, ?, ?)");
        values = { uid, link, QStringLiteral("FILE"), content.toBase64() };
    } else {
        statement = QStringLiteral("insert into tlattachments (uid, itemuid, link, att_type) values (?, ?, ?, ?)");
        values = { uid, link, QStringLiteral("URL") };
    }
    const QString attachmentUID = createNewUID();
    // The uid is the first placeholder in both statements, so it goes in front of the values
    // gathered above.
    values.prepend(attachmentUID);
    *write = [statement, values, attachmentUID, uid](const QSqlDatabase &db) {
        // Nothing is attached to an item that is gone (a sync deleted it).
        DbTransaction unit(db);
        return unit.isActive() && itemIsStored(db, uid)
            && BWDBHelper::runWithSyncLog(db, statement, values, QStringLiteral("INSERT"), kAttachments, attachmentUID)
            && unit.commit();
    };
    return true;
}

bool ActionModel::removeAttachment(const QString &attachmentUID)
{
    qCDebug(lcModels) << "ActionModel::removeAttachment:" << attachmentUID;
    // Read before the delete, since afterwards no row tells whose cached values to forget.
    const QStringList owners = columnTexts(QStringLiteral("select itemuid from tlattachments where uid=?"),
                                           { attachmentUID });
    // A uid without a row is logged all the same: a peer may still hold it.
    const Write write = [attachmentUID](const QSqlDatabase &db) {
        return BWDBHelper::runWithSyncLog(db, QStringLiteral("delete from tlattachments where uid=?"), { attachmentUID },
                                          QStringLiteral("DELETE"), kAttachments, attachmentUID);
    };
    // value(0) gives an empty string when no row was found, where first() would need a non-empty
    // list.
    if (!runOrKeep(owners.value(0), write, !owners.isEmpty()))
        return false;
    for (const QString &owner : owners)
        m_paintCache.forget(owner);
    return true;
}

// The delete goes by attachment uid alone, so one row of another item is enough to refuse: owners
// A and B with itemUID A remove nothing. Without any row the loop passes, and the removal is still
// logged.
bool ActionModel::removeAttachmentOfItem(const QString &attachmentUID, const QString &itemUID)
{
    const QStringList owners = columnTexts(QStringLiteral("select itemuid from tlattachments where uid=?"),
                                           { attachmentUID });
    for (const QString &owner : owners) {
        if (owner != itemUID) {
            qCWarning(lcModels) << "removeAttachmentOfItem: attachment" << attachmentUID << "is not one of" << itemUID;
            return false;
        }
    }
    return removeAttachment(attachmentUID);
}

QString ActionModel::getAttachmentNamesForUID(const QString &uid) const
{
    return columnTexts(QStringLiteral("select link from tlattachments where itemuid=? order by link nulls first, id"),
                       { uid })
        .join(QStringLiteral(", "));
}

// Gives the column as stored, so a file's content is still base64 here. The result is an invalid
// QVariant without a row, and the last row's value if several share the uid.
QVariant ActionModel::getAttachmentForUID(const QString &attachmentUID) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    QVariant content;
    if (BWDBHelper::exec(query, QStringLiteral("select attachment from tlattachments where uid=?"), { attachmentUID })) {
        while (query.next())
            content = query.value(0);
    }
    return content;
}
