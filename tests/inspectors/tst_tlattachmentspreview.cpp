/*
 * Tests the attachments preview from the database to the QML file. Most tests run it on a probe
 * that records each value it is told, and compare that log entry by entry; the last two use the
 * built file and click its items. A choice of item sets the current uid, a display reads the title
 * and attachments and publishes them, and a removal goes to the database or the write queue and
 * displays the item again. Picture copies live from one display to the next. The fixture and the
 * saved geometry are reset before each test.
 */
#include "AppGlobals.h"
#include "BWDeclarativeView.h"
#include "DataObject.h"
#include "HeldWriteQueue.h"
#include "ItemFixture.h"
#include "LogCapture.h"
#include "QueuedItemChanges.h"
#include "QuickViewTestSupport.h"
#include "TLAttachmentsPreview.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"
#include "WindowWriteQueue.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrl>

using namespace QuickViewTestSupport;

namespace {

// The preview loads its file by this name, so the probe has to be copied under exactly this one.
const QString kPreviewFile = QStringLiteral("TLAttachmentsPreview.qml");
// Fills the stored picture and is looked for again in the grabbed scene, so both ends have to
// share it.
const QColor kPictureColour(200, 40, 40);

// A plain picture as the partner app stores a picture memo.
QByteArray pictureBytes()
{
    // Tests call this again to compare a copy byte for byte, so the same input must encode to the
    // same bytes.
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(kPictureColour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// i1 holds a file, a web link and a picture; i2 a web link of its own;
// i3 has none.
bool buildFixture()
{
    // The chain stops at the first row that cannot be written, and init() reports it. The
    // attachments of i1 go in as picture, web link, file, while the tests expect file, web link,
    // picture. Neither insertion order nor sorting by uid (a-file, a-pic, a-web) would pass.
    return ItemFixture::item(QStringLiteral("i1"), { { "tlprojects_uid", "P" }, { "name", "Trip photos" } })
        && ItemFixture::item(QStringLiteral("i2"), { { "tlprojects_uid", "P" }, { "name", "Read later" } })
        && ItemFixture::item(QStringLiteral("i3"), { { "tlprojects_uid", "P" }, { "name", "Bare" } })
        && ItemFixture::attachment(QStringLiteral("a-pic"), QStringLiteral("i1"), QStringLiteral("photo.jpg"),
                      QStringLiteral("PictureMemo"), pictureBytes())
        && ItemFixture::attachment(QStringLiteral("a-web"), QStringLiteral("i1"), QStringLiteral("https://example.org/notes"),
                      QStringLiteral("URL"))
        && ItemFixture::attachment(QStringLiteral("a-file"), QStringLiteral("i1"), QStringLiteral("file:///tmp/report.pdf"),
                      QStringLiteral("FILE"), QByteArray("%PDF-1.4 report"))
        && ItemFixture::attachment(QStringLiteral("b-web"), QStringLiteral("i2"), QStringLiteral("https://example.net"),
                      QStringLiteral("URL"));
}

QVariant published(TLAttachmentsPreview *preview, const QString &name)
{
    return preview->view()->published(name);
}

QList<QObject *> publishedRecords(TLAttachmentsPreview *preview)
{
    // Before the first display the value is a string and not a list; it then converts to an empty
    // list.
    return published(preview, QStringLiteral("attachmentModel")).value<QList<QObject *>>();
}

// What the file is told by one display of an item.
QStringList displayLog(const QString &title, const QString &uids)
{
    // One display makes four entries in this order. The step through "untitled" gives the title a
    // changed value even when the same item is displayed twice. An item without attachments ends
    // in "list:" with nothing after it.
    return { QStringLiteral("qtInputURL=string:"), QStringLiteral("qtInputTitle=string:untitled"),
             QStringLiteral("qtInputTitle=string:") + title, QStringLiteral("attachmentModel=list:") + uids };
}

// The preview on a stand-in main window, with the recording probe as its
// file.
struct ProbedPreview
{
    ProbedPreview()
        : folder(QStringLiteral("AttachmentsPreviewProbe.qml"), { kPreviewFile })
        , preview(&mainWindow)
    {
    }
    // The order of these members matters. The folder must be in place before the preview's
    // constructor loads the file, and the main window must exist as its parent. Destruction runs
    // backwards, so the preview is gone before its parent could delete it.
    ProbeFolder folder;
    QWidget mainWindow;
    TLAttachmentsPreview preview;
};

} // namespace

class TestTLAttachmentsPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows added here are global data: each test function runs once per backend, and a
    // function with its own rows runs them all for each backend.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(buildFixture());
        useBuiltQmlFolder();
        // Closing a preview saves its geometry, and the settings outlast a test, so a left-over
        // entry would change the starting size of the next one.
        QSettings().remove(QStringLiteral("AttachmentsPreviewWindow/geometry"));
    }

    void buildsAFramelessToolWindowOverItsFile()
    {
        ProbedPreview probed;
        TLAttachmentsPreview &preview = probed.preview;
        // Compares the whole set of flags, so an additional hint fails as well as a missing one.
        QCOMPARE(preview.windowFlags(), Qt::Tool | Qt::FramelessWindowHint);
        QVERIFY(preview.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(preview.styleSheet(), QStringLiteral("background:transparent;"));
        QCOMPARE(preview.view()->styleSheet(), QStringLiteral("background:transparent"));
        QVERIFY(preview.view()->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(preview.layout()->count(), 1);
        QCOMPARE(preview.layout()->itemAt(0)->widget(), preview.view());
        QCOMPARE(preview.layout()->contentsMargins(), QMargins());
        QCOMPARE(preview.view()->resizeMode(), QQuickWidget::SizeRootObjectToView);
        QVERIFY(!preview.isVisible());
        QCOMPARE(preview.currentItemUID(), QString());

        // Built as a child, so its window was the main window at the time.
        QCOMPARE(published(&preview, QStringLiteral("QtWindow")).value<QObject *>(), static_cast<QObject *>(&probed.mainWindow));
        QCOMPARE(published(&preview, QStringLiteral("QtHandler")).value<QObject *>(), static_cast<QObject *>(&preview));
        QStringList firstSeen = takeProbeLog(preview.view());
        firstSeen.sort();
        // Each entry holds the type beside the value. The focus flag is the text 0, not a boolean,
        // and the model starts as a string until a display publishes a list.
        QCOMPARE(firstSeen, QStringList({ QStringLiteral("attachmentModel=string:"),
                                          QStringLiteral("qtInputTitle=string:untitled"),
                                          QStringLiteral("qtInputURL=string:"),
                                          QStringLiteral("qtPlatformID=string:WIN"),
                                          QStringLiteral("qtWindowGotFocus=string:0") }));
        // The engine lists only folders that exist.
        const QStringList imports = preview.view()->engine()->importPathList();
        // Compared in canonical form, because the temporary folder may be reached through a
        // symbolic link.
        QVERIFY2(imports.contains(QDir(appDirPath() + QStringLiteral("/QML")).canonicalPath()),
                 qPrintable(imports.join(QLatin1Char(' '))));
    }

    void withoutItsFileTheWindowStillWorks()
    {
        ProbeFolder folder(QString(), {});
        LogCapture log;
        TLAttachmentsPreview preview;
        QVERIFY(!preview.view()->rootObject());
        QCOMPARE(log.lines().filter(QStringLiteral("++++++++++++")).size(), 1);
        preview.loadItemFromUID(QStringLiteral("i1"));
        preview.show();
        // The records are published to the view even though no file is there to read them.
        QCOMPARE(publishedRecords(&preview).size(), 3);
        preview.hide();
        QVERIFY(!preview.isVisible());
    }

    void showWithoutAnItemSaysSo()
    {
        ProbedPreview probed;
        // Drops what the probe recorded while loading, so the next log holds only what show()
        // causes.
        takeProbeLog(probed.preview.view());
        probed.preview.show();
        QVERIFY(probed.preview.isVisible());
        // show() runs a display by itself, also with no item chosen.
        QCOMPARE(takeProbeLog(probed.preview.view()), displayLog(QStringLiteral("No item selected"), QString()));
        QVERIFY(publishedRecords(&probed.preview).isEmpty());
    }

    void showsTheItemChosenWhileHidden()
    {
        ProbedPreview probed;
        TLAttachmentsPreview &preview = probed.preview;
        takeProbeLog(preview.view());
        preview.loadItemFromUID(QStringLiteral("i1"));
        QCOMPARE(preview.currentItemUID(), QStringLiteral("i1"));
        // While hidden, choosing an item only stores its uid. The file hears nothing until show().
        QCOMPARE(takeProbeLog(preview.view()), QStringList());

        preview.show();
        const QStringList shown = displayLog(QStringLiteral("Trip photos"), QStringLiteral("a-file,a-web,a-pic"));
        QCOMPARE(takeProbeLog(preview.view()), shown);
        // The same item again still reaches the file as a change.
        preview.displayItemFromUID(QStringLiteral("i1"));
        QCOMPARE(takeProbeLog(preview.view()), shown);

        // While visible, a new choice is shown at once.
        preview.loadItemFromUID(QStringLiteral("i3"));
        QCOMPARE(takeProbeLog(preview.view()), displayLog(QStringLiteral("Bare"), QString()));
        // An item without a row has an empty title, not a made-up one.
        preview.loadItemFromUID(QStringLiteral("gone"));
        // A uid without a row is still a chosen item, unlike an empty uid, which gives "No item
        // selected".
        QCOMPARE(takeProbeLog(preview.view()), displayLog(QString(), QString()));
    }

    void publishesOneRecordPerAttachment()
    {
        ProbedPreview probed;
        probed.preview.loadItemFromUID(QStringLiteral("i1"));
        probed.preview.show();
        const QList<QObject *> records = publishedRecords(&probed.preview);
        QCOMPARE(records.size(), 3);
        struct Expected
        {
            // The texts a record must return. The name follows from the type, so the picture is
            // called "Image" although photo.jpg is stored, and the preview kind is passed as text:
            // 0 for the file, 1 for the web link, 2 for the picture.
            const char *uid, *name, *url, *type, *preview, *icon;
        };
        const Expected expected[] = {
            { "a-file", "File", "file:///tmp/report.pdf", "FILE", "0", "InspectorIconPaperClip32.png" },
            { "a-web", "Web Link", "https://example.org/notes", "URL", "1", "InspectorIconWebLink32.png" },
            { "a-pic", "Image", "photo.jpg", "PictureMemo", "2", "InspectorIconPictureMemo32.png" },
        };
        // The size was compared above, so at(i) stays inside the list.
        for (int i = 0; i < 3; ++i) {
            const auto *record = qobject_cast<DataObject *>(records.at(i));
            QVERIFY(record);
            QCOMPARE(record->uid(), QLatin1String(expected[i].uid));
            QCOMPARE(record->name(), QLatin1String(expected[i].name));
            QCOMPARE(record->url(), QLatin1String(expected[i].url));
            QCOMPARE(record->att_type(), QLatin1String(expected[i].type));
            QCOMPARE(record->urlAllowsPreview(), QLatin1String(expected[i].preview));
            // The same resource has two spellings: "qrc:" for the QML side here, and ":/" for
            // QFile in the check below.
            QCOMPARE(record->iconpath(), QStringLiteral("qrc:Pictorium Desktop/build/") + QLatin1String(expected[i].icon));
            // The icons are compiled in.
            QVERIFY(QFile::exists(QStringLiteral(":/Pictorium Desktop/build/") + QLatin1String(expected[i].icon)));
        }

        // Records of a replaced list are released once the file has let go.
        QPointer<QObject> first = records.first();
        probed.preview.displayItemFromUID(QStringLiteral("i1"));
        // The old records are deleted later, not at once, so the pending deletions are carried out
        // here. The QPointer turns null when its record is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        // The current list must have survived the same round of deletions.
        for (QObject *record : publishedRecords(&probed.preview))
            QVERIFY(qobject_cast<DataObject *>(record));
    }

    void loadItemFromIndex_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("expected");
        QTest::newRow("an item row") << QStringLiteral("i2") << QStringLiteral("i2");
        QTest::newRow("no row") << QString() << QString();
    }
    void loadItemFromIndex()
    {
        QFETCH(QString, row);
        QFETCH(QString, expected);
        ItemFixture::TestedActionModel items(QStringLiteral("P"));
        ProbedPreview probed;
        // Another item is shown first, so the row without an index proves that an invalid index
        // clears the choice and does not just leave it empty.
        probed.preview.loadItemFromUID(QStringLiteral("i1"));
        probed.preview.show();
        takeProbeLog(probed.preview.view());
        // Any column of the row will do: the uid is read from its own column.
        const QModelIndex index = row.isEmpty() ? QModelIndex() : items.indexForUID(row).siblingAtColumn(ItemColumn::Name);
        probed.preview.loadItemFromIndex(index);
        QCOMPARE(probed.preview.currentItemUID(), expected);
        const QString title = expected.isEmpty() ? QStringLiteral("No item selected") : QStringLiteral("Read later");
        QCOMPARE(takeProbeLog(probed.preview.view()),
                 displayLog(title, expected.isEmpty() ? QString() : QStringLiteral("b-web")));
    }

    void pictureCopiesLastUntilTheNextDisplay()
    {
        ProbedPreview probed;
        TLAttachmentsPreview &preview = probed.preview;
        preview.loadItemFromUID(QStringLiteral("i1"));
        preview.show();

        // Each call makes a copy of its own, named as a file URL.
        QStringList paths;
        for (int i = 0; i < 2; ++i) {
            const QVariant address = preview.attachmentTempFileForUID(QStringLiteral("a-pic"));
            QCOMPARE(address.typeId(), QMetaType::QString);
            const QUrl url(address.toString());
            QVERIFY2(url.isLocalFile(), qPrintable(address.toString()));
            // Building the URL anew from its path must give the same URL, which shows that the
            // address is a proper file URL and not a bare path.
            QCOMPARE(url, QUrl::fromLocalFile(url.toLocalFile()));
            QFile copy(url.toLocalFile());
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), pictureBytes());
            // Both sides are made canonical, since the temporary path may contain a symbolic link.
            QCOMPARE(QFileInfo(copy).dir().canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
            QVERIFY(QFileInfo(copy).fileName().startsWith(QStringLiteral("TL_")));
            paths << url.toLocalFile();
        }
        QVERIFY(paths.at(0) != paths.at(1));
        QCOMPARE(preview.tempFiles(), paths);
        // Nothing to copy: nothing made, nothing recorded.
        QCOMPARE(preview.attachmentTempFileForUID(QStringLiteral("unknown")), QVariant(QString()));
        QCOMPARE(preview.tempFiles(), paths);

        // A copy that cannot go yet stays on the list and goes later.
        QVERIFY(QFile::remove(paths.at(1)));
        // A folder with something in it now stands at the copy's path, and removing a file fails
        // on that. The next display deletes the first copy and keeps the second path listed. Once
        // the folder is gone, the display after that drops the entry, so a path with nothing left
        // at it counts as removed.
        QVERIFY(QDir().mkpath(paths.at(1) + QStringLiteral("/busy")));
        preview.displayItemFromUID(QStringLiteral("i1"));
        QVERIFY(!QFile::exists(paths.at(0)));
        QCOMPARE(preview.tempFiles(), QStringList { paths.at(1) });
        QVERIFY(QDir(paths.at(1)).removeRecursively());
        preview.displayItemFromUID(QStringLiteral("i1"));
        QCOMPARE(preview.tempFiles(), QStringList());

        // Closing the window removes what is left.
        const QString last = QUrl(preview.attachmentTempFileForUID(QStringLiteral("a-pic")).toString()).toLocalFile();
        // Without this check the one after close() would also pass if no copy had ever been made.
        QVERIFY(QFile::exists(last));
        preview.close();
        QVERIFY(!QFile::exists(last));
        QCOMPARE(preview.tempFiles(), QStringList());
    }

    void removesAnAttachmentOfTheShownItem()
    {
        ProbedPreview probed;
        TLAttachmentsPreview &preview = probed.preview;
        QSignalSpy changed(&preview, &TLAttachmentsPreview::attachmentsChangedForUID);
        preview.loadItemFromUID(QStringLiteral("i1"));
        preview.show();
        // A copy made before the removal shows below that removing runs a full display, which
        // deletes old copies.
        const QString copy = QUrl(preview.attachmentTempFileForUID(QStringLiteral("a-pic")).toString()).toLocalFile();
        takeProbeLog(preview.view());

        preview.removeAttachment(QStringLiteral("a-web"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments"), QStringLiteral("uid=?"), { "a-web" }), 0);
        // The deletion must also leave its entry in the sync log; the refused attempt on b-web
        // further down leaves none.
        QCOMPARE(ItemFixture::syncLog(QStringLiteral("a-web")), QStringList { "DELETE tlattachments" });
        QCOMPARE(takeProbeLog(preview.view()), displayLog(QStringLiteral("Trip photos"), QStringLiteral("a-file,a-pic")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.takeFirst().first().toString(), QStringLiteral("i1"));
        QVERIFY(!QFile::exists(copy));

        // Another item's attachment stays; the list is read again all the same.
        preview.removeAttachment(QStringLiteral("b-web"));
        // b-web belongs to i2 while i1 is shown, so the row has to survive the call.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments"), QStringLiteral("uid=?"), { "b-web" }), 1);
        QCOMPARE(ItemFixture::syncLog(QStringLiteral("b-web")), QStringList());
        // Without an item shown nothing is removed either.
        preview.loadItemFromUID(QString());
        preview.removeAttachment(QStringLiteral("a-file"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments"), QStringLiteral("uid=?"), { "a-file" }), 1);
        // takeFirst() emptied the spy after the first removal. These two signals come from the
        // calls that deleted nothing, and each carries the uid shown at the time: i1, then an
        // empty one.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).first().toString(), QStringLiteral("i1"));
        QCOMPARE(changed.at(1).first().toString(), QString());
    }

    // A removal while the window's queue writes: gone from the preview at
    // once, written after what is queued, and back when it is refused.
    void removalWrittenByTheQueue_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("written") << false;
        QTest::newRow("refused") << true;
    }
    void removalWrittenByTheQueue()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(bool, refused);
        // The rest depends on a queued write, so only the SQLite runs go on from here.
        if (TestDatabase::backendName(backend) != QLatin1String("sqlite"))
            QSKIP("PostgreSQL writes at once");
        if (refused)
            QVERIFY(TestDatabase::refuse(QStringLiteral("delete"), QStringLiteral("tlattachments")));
        ProbedPreview probed;
        TLAttachmentsPreview &preview = probed.preview;
        QSignalSpy changed(&preview, &TLAttachmentsPreview::attachmentsChangedForUID);
        QSignalSpy done(QueuedItemChanges::notifier(), &QueuedItemChanges::done);
        preview.loadItemFromUID(QStringLiteral("i1"));
        preview.show();
        takeProbeLog(preview.view());
        HeldWriteQueue queue;
        // Held before the removal, so the delete stays queued. Otherwise it could be written
        // before the checks on the state in between.
        queue.hold(QSqlDatabase::database(QStringLiteral("MASTER")));

        preview.removeAttachment(QStringLiteral("a-web"));
        QVERIFY(WindowWriteQueue::isBusy());
        // The row is still in the database while the preview already leaves it out.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments"), QStringLiteral("uid=?"), { "a-web" }), 1);
        QCOMPARE(takeProbeLog(preview.view()), displayLog(QStringLiteral("Trip photos"), QStringLiteral("a-file,a-pic")));
        // Shown again meanwhile (the item selected anew): still without it.
        preview.loadItemFromUID(QStringLiteral("i1"));
        QCOMPARE(takeProbeLog(preview.view()), displayLog(QStringLiteral("Trip photos"), QStringLiteral("a-file,a-pic")));

        queue.release();
        // The result arrives through the event loop, so both conditions are waited for. The row is
        // counted only after the queue has run dry.
        QTRY_COMPARE(done.count(), 1);
        QTRY_VERIFY(!WindowWriteQueue::isBusy());
        QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments"), QStringLiteral("uid=?"), { "a-web" }),
                 refused ? 1 : 0);
        // The window may have been given the focus meanwhile.
        QStringList afterDone = takeProbeLog(preview.view());
        // Whether this entry appears depends on the window system's timing, so it is taken out
        // before the exact comparison.
        afterDone.removeAll(QStringLiteral("qtWindowGotFocus=string:1"));
        // When refused, a-web returns to its old place between the other two, because the list is
        // read again from the database.
        QCOMPARE(afterDone,
                 displayLog(QStringLiteral("Trip photos"),
                            refused ? QStringLiteral("a-file,a-web,a-pic") : QStringLiteral("a-file,a-pic")));
        // Told when asked and again once written, so the row's paper clip follows.
        QCOMPARE(changed.count(), 2);
        if (refused)
            QVERIFY(TestDatabase::stopRefusing(QStringLiteral("delete"), QStringLiteral("tlattachments")));
    }

    void hidingResetsTheFileAndActivatesTheMainWindow()
    {
        ProbedPreview probed;
        probed.mainWindow.resize(300, 200);
        probed.mainWindow.show();
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        // The window system activates windows in its own time, so each change of the active window
        // is waited for.
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        TLAttachmentsPreview &preview = probed.preview;
        preview.show();
        takeProbeLog(preview.view());
        preview.hide();
        QVERIFY(!preview.isVisible());
        QCOMPARE(takeProbeLog(preview.view()), QStringList { QStringLiteral("resetBrowserOnHide") });
        // A plain hide() before setMainWindow() leaves the active window alone. After
        // setMainWindow(), closing by the button brings the main window forward.
        QCOMPARE(QApplication::activeWindow(), &other);
        preview.setMainWindow(&probed.mainWindow);
        preview.show();
        preview.CloseButtonClicked();
        QVERIFY(!preview.isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), &probed.mainWindow);

        // The focus reaches the file as text.
        preview.show();
        // Showing alone need not give the window the focus, so it is asked for.
        preview.activateWindow();
        QTRY_VERIFY(preview.isActiveWindow());
        QCOMPARE(published(&preview, QStringLiteral("qtWindowGotFocus")), QVariant(QStringLiteral("1")));
        other.activateWindow();
        QTRY_VERIFY(!preview.isActiveWindow());
        QCOMPARE(published(&preview, QStringLiteral("qtWindowGotFocus")), QVariant(QStringLiteral("0")));
    }

    void defaultGeometry_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("expected");
        // The rows agree with a third of the screen, at least 680 x 400, centred and then raised
        // by 40, with y no less than 40. For 1920 x 1080 a third is too small, so x = (1920 - 680)
        // / 2 = 620 and y = (1080 - 400) / 2 - 40 = 300. For 2560 x 1440 the size is 853 x 480 and
        // y = 480 - 40 = 440. At 500 high the sum gives 10, so y becomes 40.
        QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1080) << QRect(620, 300, 680, 400);
        QTest::newRow("2560 x 1440") << QRect(0, 0, 2560, 1440) << QRect(853, 440, 853, 480);
        QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 768) << QRect(172, 144, 680, 400);
        QTest::newRow("500 high") << QRect(0, 0, 1280, 500) << QRect(300, 40, 680, 400);
    }
    void defaultGeometry()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, expected);
        // The screen is passed in, so these sizes can be checked whatever screen the test runs on.
        QCOMPARE(TLAttachmentsPreview::defaultGeometry(screen), expected);
    }

    void keepsItsGeometryInTheSettings()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        {
            ProbedPreview probed;
            QCOMPARE(probed.preview.geometry(), TLAttachmentsPreview::defaultGeometry(screen));
            probed.preview.show();
            probed.preview.setGeometry(110, 90, 500, 300);
            probed.preview.hide();
            // Hiding does not save the geometry; close() below does.
            QVERIFY(!QSettings().contains(QStringLiteral("AttachmentsPreviewWindow/geometry")));
            probed.preview.show();
            probed.preview.close();
            QVERIFY(QSettings().contains(QStringLiteral("AttachmentsPreviewWindow/geometry")));
        }
        {
            // The first preview is destroyed at the end of its block, so this one can know the
            // geometry only from the settings.
            ProbedPreview probed;
            QCOMPARE(probed.preview.geometry(), QRect(110, 90, 500, 300));
        }

        // A window kept on a screen that is gone comes back to this one.
        QWidget away;
        // This widget is not shown; it just produces saved bytes for a place beyond the primary
        // screen.
        away.setGeometry(screen.right() + 3000, screen.bottom() + 2000, 500, 300);
        QSettings().setValue(QStringLiteral("AttachmentsPreviewWindow/geometry"), away.saveGeometry());
        {
            ProbedPreview probed;
            // The size is kept and the position alone is corrected.
            QCOMPARE(probed.preview.size(), QSize(500, 300));
            QVERIFY2(QGuiApplication::primaryScreen()->availableGeometry().contains(probed.preview.geometry()),
                     qPrintable(QDebug::toString(probed.preview.geometry())));
        }
        // Shown again after its screen went away, it comes back to this one.
        {
            ProbedPreview probed;
            probed.preview.move(screen.right() + 500, screen.top() + 100);
            probed.preview.show();
            // The correction happens in show(), since the move came before it. QRect::right() is
            // the last column inside, hence the + 1: on a screen 1920 wide starting at 0, a window
            // 500 wide lands at x = 1919 + 1 - 500 = 1420, and y stays as it was.
            QCOMPARE(probed.preview.pos(), QPoint(screen.right() + 1 - probed.preview.width(), screen.top() + 100));
        }
        // Bytes that are no geometry give the default as well.
        QSettings().setValue(QStringLiteral("AttachmentsPreviewWindow/geometry"), QByteArray("no geometry"));
        ProbedPreview probed;
        QCOMPARE(probed.preview.geometry(), TLAttachmentsPreview::defaultGeometry(screen));
    }

    void movesAndResizesByThePointersOffset()
    {
        ProbedPreview probed;
        TLAttachmentsPreview &preview = probed.preview;
        preview.setGeometry(100, 100, 500, 300);

        // The pointer counts from the window's corner, so each call shifts by its distance from
        // the grab point (30, 12). (40, 7) adds 10 and -5, from (100, 100) to (110, 95); (30, 20)
        // then adds 0 and 8, giving y = 103.
        preview.startMoveTrigger(30, 12);
        preview.moveTrigger(30, 12);
        QCOMPARE(preview.geometry(), QRect(100, 100, 500, 300));
        preview.moveTrigger(40, 7);
        QCOMPARE(preview.geometry(), QRect(110, 95, 500, 300));
        // Only vertically.
        preview.moveTrigger(30, 20);
        QCOMPARE(preview.geometry(), QRect(110, 103, 500, 300));

        preview.startResizeTrigger(8, 8);
        preview.resizeTrigger(8, 8);
        QCOMPARE(preview.geometry(), QRect(110, 103, 500, 300));
        // From the grab point (8, 8) this is 20 to the right and 10 up, so 500 x 300 becomes 520 x
        // 290 with the top left corner in place.
        preview.resizeTrigger(28, -2);
        QCOMPARE(preview.geometry(), QRect(110, 103, 520, 290));
        // Never smaller than the minimum.
        preview.resizeTrigger(-2000, -2000);
        // The size stops at the minimum and the position does not move, even for a pointer far
        // beyond the corner.
        QCOMPARE(preview.geometry(), QRect(QPoint(110, 103), TLAttachmentsPreview::minimumWindowSize()));
    }

    // Names and links come from peers: markup in them is shown as typed and
    // never fetches anything.
    void storedMarkupIsShownAsText()
    {
        QTcpServer listener;
        // No port is given, so the system picks a free one, and the address is built from
        // serverPort() afterwards.
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        // An incoming connection alone is proof of a fetch, so nothing has to be accepted or
        // answered.
        QSignalSpy fetched(&listener, &QTcpServer::newConnection);
        const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(listener.serverPort());
        const QString name = QStringLiteral("<img src=\"%1name.png\"> Lunch").arg(address);
        const QString link = QStringLiteral("<img src=\"%1link.png\">").arg(address);
        QVERIFY(ItemFixture::item(QStringLiteral("m"), { { "tlprojects_uid", "P" }, { "name", name } }));
        QVERIFY(ItemFixture::attachment(QStringLiteral("m-web"), QStringLiteral("m"), link, QStringLiteral("URL")));
        // No ProbeFolder here: the built file has to lay out the text for this to mean anything.
        QWidget mainWindow;
        TLAttachmentsPreview preview(&mainWindow);
        BWDeclarativeView *view = preview.view();
        preview.show();
        layOut(&preview);

        preview.loadItemFromUID(QStringLiteral("m"));
        QTRY_COMPARE(findItem(view, QStringLiteral("titleText"))->property("text").toString(), name);
        // Selecting the attachment makes the file show its link, so the second piece of markup is
        // displayed too.
        QVERIFY(clickItem(view, QStringLiteral("attachment0")));
        grabView(view, QStringLiteral("attachments-preview-markup-as-text.png"));
        QCOMPARE(findItem(view, QStringLiteral("titleText"))->property("text").toString(), name);
        QCOMPARE(findItem(view, QStringLiteral("linkText"))->property("text").toString(), link);
        // Long enough for a picture request to arrive over loopback.
        if (fetched.isEmpty())
            fetched.wait(1500);
        QCOMPARE(fetched.count(), 0);
    }

    void theRealFileShowsPicturesAndHandsOutTheRest()
    {
        LogCapture log;
        QWidget mainWindow;
        TLAttachmentsPreview preview(&mainWindow);
        BWDeclarativeView *view = preview.view();
        QVERIFY2(view->errors().isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
        // Opening leaves the preview as a signal with the attachment's uid, so the test starts no
        // outside program.
        QSignalSpy opened(&preview, &TLAttachmentsPreview::openViewerForAttachment);

        preview.show();
        layOut(&preview);
        QCOMPARE(findItem(view, QStringLiteral("titleText"))->property("text").toString(), QStringLiteral("No item selected"));
        QVERIFY(findItem(view, QStringLiteral("emptyListText"))->isVisible());
        grabView(view, QStringLiteral("attachments-preview-no-item.png"));

        preview.loadItemFromUID(QStringLiteral("i1"));
        // The title is waited for, as the file may take the new values over a little later.
        QTRY_COMPARE(findItem(view, QStringLiteral("titleText"))->property("text").toString(), QStringLiteral("Trip photos"));
        QCOMPARE(findItem(view, QStringLiteral("attachmentList"))->property("count").toInt(), 3);
        // The first attachment, a file, is offered to the outside viewer.
        QVERIFY(findItem(view, QStringLiteral("linkDetail"))->isVisible());
        // Selecting a file makes no copy; the first one appears when the picture is chosen.
        QVERIFY(preview.tempFiles().isEmpty());
        QVERIFY(clickItem(view, QStringLiteral("openButton")));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.takeFirst().first().toString(), QStringLiteral("a-file"));

        // The picture is shown from its copy.
        QVERIFY(clickItem(view, QStringLiteral("attachment2")));
        QQuickItem *picture = findItem(view, QStringLiteral("picture"));
        QVERIFY(picture->isVisible());
        // The picture may finish loading after the click, so its status is waited for.
        QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(preview.tempFiles().size(), 1);
        QCOMPARE(QUrl(picture->property("source").toUrl()).toLocalFile(), preview.tempFiles().first());
        // What the loaded picture posted to the scene is done before the grab.
        QCoreApplication::processEvents();
        const QImage shown = grabView(view, QStringLiteral("attachments-preview-picture.png"));
        const QPoint middle = picture->mapToScene(QPointF(picture->width() / 2, picture->height() / 2)).toPoint();
        // The middle lies well inside the picture, and the tolerance of 12 allows for what JPEG
        // and scaling do to the colour.
        QCOMPARE_PIXEL(shown, middle.x(), middle.y(), kPictureColour, 12);
        // The window itself paints nothing outside its rounded panel.
        QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);
        // A point in the middle near the top lies on the panel and must be fully opaque, in
        // contrast to the corner.
        QCOMPARE(qAlpha(shown.pixel(shown.width() / 2, 10)), 255);

        // A web link is shown as its address and opened outside.
        QVERIFY(clickItem(view, QStringLiteral("attachment1")));
        // The picture item still exists, but the link takes its place.
        QVERIFY(!picture->isVisible());
        QCOMPARE(findItem(view, QStringLiteral("linkText"))->property("text").toString(),
                 QStringLiteral("https://example.org/notes"));
        QCOMPARE(findItem(view, QStringLiteral("openButton"))->property("text").toString(), QStringLiteral("Open in Browser"));
        grabView(view, QStringLiteral("attachments-preview-web-link.png"));
        QVERIFY(clickItem(view, QStringLiteral("openButton")));
        QCOMPARE(opened.takeFirst().first().toString(), QStringLiteral("a-web"));

        // Removal asks first; cancelling keeps the attachment.
        QVERIFY(clickItem(view, QStringLiteral("removeButton")));
        QVERIFY(findItem(view, QStringLiteral("confirmRow"))->isVisible());
        grabView(view, QStringLiteral("attachments-preview-confirm-removal.png"));
        QVERIFY(clickItem(view, QStringLiteral("cancelRemoveButton")));
        // Three rows before the confirmation show that the first click on the button deletes
        // nothing.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments"), QStringLiteral("itemuid=?"), { "i1" }), 3);
        QVERIFY(clickItem(view, QStringLiteral("removeButton")));
        QVERIFY(clickItem(view, QStringLiteral("confirmRemoveButton")));
        // The web link was selected last, so it is the one that goes. Sorting by uid makes the
        // remaining two comparable in a fixed order.
        QCOMPARE(TestDatabase::column(QStringLiteral("select uid from tlattachments where itemuid=? order by uid"), { "i1" }),
                 (QStringList { "a-file", "a-pic" }));
        QCOMPARE(findItem(view, QStringLiteral("attachmentList"))->property("count").toInt(), 2);
        // The copy went with the old list.
        QVERIFY(preview.tempFiles().isEmpty());

        QVERIFY(clickItem(view, QStringLiteral("closeButton")));
        QVERIFY(!preview.isVisible());
        // Checked last, so that a QML warning from any of the steps above fails the test and is
        // printed with the log.
        QVERIFY2(log.lines().filter(QStringLiteral(".qml:")).isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
    }
};

TESSALY_TEST_MAIN(TestTLAttachmentsPreview)
#include "tst_tlattachmentspreview.moc"
