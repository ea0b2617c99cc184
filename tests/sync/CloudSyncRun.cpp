#include "CloudSyncRun.h"

#include "BWCloudSyncController.h"
#include "CloudAccount.h"
#include "CloudEndpoint.h"
#include "SyncFixture.h"
#include "TestDatabase.h"

#include <QSettings>
#include <QTest>

namespace CloudSyncRun {

// An unescaped & ends a form field, so this token comes back whole only if the sender
// percent-encoded it.
const QString kToken = QStringLiteral("tok+en/0123&=9");
const QString kDevice = QStringLiteral("{5c1e7c52-device-0001}");
const QString kEmail = QStringLiteral("Ann.Lee@Example.org");

const QString kConfirmPath = QStringLiteral("/cloud/gettokenconfirmation.php");
const QString kTablePath = QStringLiteral("/cloud/getupdatelist.php");
const QString kPostPath = QStringLiteral("/cloud/postupdatelist.php");
const QString kPushPath = QStringLiteral("/cloud/postlargeupdatelist.php");
const QString kPullPath = QStringLiteral("/cloud/getattachment.php");

void logIn(const CloudServiceDouble &cloud, const QString &email, const QString &token)
{
    cloud.useAsCloudService();
    QSettings settings;
    settings.setValue(QStringLiteral("UUID"), kDevice);
    settings.setValue(QStringLiteral("prefCloudEmail"), email);
    settings.sync();
    // An empty token removes a stored one, so a test can have an email set and still be logged
    // out. Otherwise the token is filed under the id of the double's own address.
    if (token.isEmpty())
        CloudAccount::clearToken();
    else
        CloudAccount::setToken(token, CloudEndpoint::serviceId(cloud.baseUrl()));
}

void answerRun(CloudServiceDouble &cloud, const QByteArray &tableDocument, const QString &basePath)
{
    using Reply = CloudServiceDouble::Reply;
    // The path constants begin with a slash, so basePath must not end with one.
    cloud.setReply(basePath + kConfirmPath, Reply::ok("<success>"));
    // An empty tableDocument is replaced, so a test that needs an empty body must call setReply()
    // for this path itself.
    cloud.setReply(basePath + kTablePath, Reply::ok(tableDocument.isEmpty() ? document() : tableDocument));
    cloud.setReply(basePath + kPostPath, Reply::ok("<success>"));
    cloud.setReply(basePath + kPushPath, Reply::ok("<success>"));
    cloud.setReply(basePath + kPullPath, Reply::ok(document()));
}

QByteArray document(const QByteArray &sections)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SYNC Version=\"1.1\">" + sections + "</SYNC>\n";
}

// The uids go in as plain text, neither escaped nor encoded, so they must hold no quote, < or &.
QByteArray attachmentList(const QStringList &uids)
{
    QByteArray out = "<ATTACHMENT_LIST><ATTACHMENT_UID_LIST>";
    for (const QString &uid : uids)
        out += "<RECORD uid=\"" + uid.toUtf8() + "\"/>";
    return out + "</ATTACHMENT_UID_LIST></ATTACHMENT_LIST>";
}

// Values need no XML escaping because base64 uses no markup characters: "i1" becomes aTE=. Table
// and field names are written as given, and the fields keep the order of the list.
QByteArray insertUpdate(const QString &table, const QList<QPair<QString, QString>> &values)
{
    QByteArray record = "<RECORD";
    for (const auto &v : values)
        record += ' ' + v.first.toUtf8() + "=\"" + v.second.toUtf8().toBase64() + '"';
    record += "/>";
    return "<INSERT_UPDATE><" + table.toUtf8() + '>' + record + "</" + table.toUtf8() + "></INSERT_UPDATE>";
}

QByteArray itemsDocument(const QString &prefix, int count, int noteBytes)
{
    // Every record carries the same note, so it is encoded once. Base64 makes it a third longer:
    // 200 bytes become 268 characters.
    const QByteArray note = QByteArray(noteBytes, 'c').toBase64();
    QByteArray records;
    for (int i = 0; i < count; ++i) {
        const QByteArray number = QByteArray::number(i);
        records += "<RECORD uid=\"" + (prefix.toUtf8() + number).toBase64() + "\" name=\""
            + (prefix.toUtf8() + ' ' + number).toBase64() + "\" comment=\"" + note + "\"/>\n";
    }
    return document("<INSERT_UPDATE><tlitems>\n" + records + "</tlitems></INSERT_UPDATE>");
}

bool twoLoggedItems()
{
    using namespace SyncFixture;
    // The names exercise the encoding: "?>>" is Pz4+ in base64, with a + that a form must escape,
    // and "Grüße" is not ASCII.
    return row(QStringLiteral("tlitems"), { { "uid", "i1" }, { "name", "?>>" }, { "priority", 1 } })
        && row(QStringLiteral("tlitems"), { { "uid", "i2" }, { "name", "Grüße" }, { "priority", 1 } })
        && logged(QStringLiteral("INSERT"), QStringLiteral("tlitems"), QStringLiteral("i1"), at(3, 1, 10))
        && logged(QStringLiteral("INSERT"), QStringLiteral("tlitems"), QStringLiteral("i2"), at(5, 1, 10));
}

QStringList syncRecordLines()
{
    return TestDatabase::column(QStringLiteral("select syncpartner || ' ' || lastsync from tlsync order by syncpartner"));
}

QByteArray formValue(const CloudServiceDouble::Request &request, const QString &name)
{
    // A missing field also gives an empty result; formNames() tells the two apart.
    return request.form().queryItemValue(name, QUrl::FullyDecoded).toUtf8();
}

QStringList formNames(const CloudServiceDouble::Request &request)
{
    QStringList names;
    const auto items = request.form().queryItems();
    for (const auto &item : items)
        names << item.first;
    return names;
}

Recorder::Recorder(BWCloudSyncController *controller)
    : m_started(controller, &BWCloudSyncController::cloudSyncStarted)
    , m_status(controller, &BWCloudSyncController::cloudSyncStatusUpdate)
    , m_failed(controller, &BWCloudSyncController::cloudSyncFailed)
    , m_completed(controller, &BWCloudSyncController::cloudSyncCompleted)
{
}

bool Recorder::waitForEnd(int runs, int timeoutMs)
{
    // The count covers all runs since construction, so waiting for a second run needs runs = 2.
    return QTest::qWaitFor([&] { return m_failed.count() + m_completed.count() >= runs; }, timeoutMs);
}

QList<int> Recorder::reports() const
{
    QList<int> out;
    for (const auto &args : m_status)
        out << args.at(0).toInt();
    return out;
}

QList<int> Recorder::failures() const
{
    QList<int> out;
    for (const auto &args : m_failed)
        out << args.at(0).toInt();
    return out;
}

QList<int> normalReports()
{
    return { 5, 10, 12, 14, 16, 18, 20, 22, 24, 26, 30, 40, 50, 60, 65 };
}

// The same steps as normalReports() without those from 12 to 30.
QList<int> fullPushReports()
{
    return { 5, 10, 40, 50, 60, 65 };
}

} // namespace CloudSyncRun
