/*
 * Runs one shared main window through its desktop features: drops on the quick drop strip, opening
 * attachments, help pages and mails, printing, first-run hints and closing. Drop cases either emit
 * the strip's signal through a small helper or send real drag events to the strip, then read the
 * outcome back from the database, the event and the visible notices. Commands are triggered by
 * their menu text, and the URLs they open are recorded by a catcher renewed before each case. The
 * window, its database and the settings carry over between cases, and the closing case relies on
 * files that the attachment cases wrote, so declaration order matters.
 */
#include "ActionModel.h"
#include "AppGlobals.h"
#include "BWAboutDialog.h"
#include "BWClickHereOverlay.h"
#include "BWDBHelper.h"
#include "BWDropTargetWindow.h"
#include "BWFirstRunWelcomeWindow.h"
#include "BWHelpViewer.h"
#include "BWMessageBox.h"
#include "BWPrintManager.h"
#include "BWRotatedLabel.h"
#include "PrintTestSupport.h"
#include "BWSendMessage.h"
#include "Clock.h"
#include "DialogDriver.h"
#include "MainWindowFixture.h"
#include "MessageBoxWatch.h"
#include "PreferencesDialog.h"
#include "TLActionDockWidget.h"
#include "TLAttachmentsPreview.h"
#include "TLDesktopInfoViewer.h"
#include "TLProjectDockWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestPaths.h"
#include "UidDragPayload.h"
#include "UrlCatcher.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWebEngineView>

using namespace MainWindowFixture;

namespace {

// These strings serve as the drop target handed to the window and, for the Inbox and today, as
// list uids too. A link dropped on a review target is still stored under the Inbox uid; the target
// just adds a review date.
const QString kInbox = QStringLiteral("GLOBAL INBOX");
const QString kToday = QStringLiteral("INTERNAL REVIEW TODAY");
const QString kTomorrow = QStringLiteral("INTERNAL REVIEW TOMORROW");

// Inserts a row straight into the table, bypassing the window, with the uid doubling as the name.
// An empty superUID is written as NULL, which makes the item top-level; an empty string would be a
// different value in SQL.
bool addItem(const QString &uid, const QString &list, const QString &superUID = QString(), int level = 0)
{
    return BWDBHelper::runCommand(QStringLiteral("insert into tlitems (uid, name, tlprojects_uid, super_uid, "
                                                 "protectionlevel) values (?, ?, ?, ?, ?)"),
                                  { uid, uid, list, superUID.isEmpty() ? QVariant() : QVariant(superUID), level });
}

// Reads a single value as text. A NULL column comes back as an empty string, so cases that expect
// no review date or no parent compare with a plain QString().
QString value(const QString &statement, const QVariantList &values)
{
    return BWDBHelper::selectValue(statement, values).toString();
}

// The on-screen notices shown now.
QList<TLDesktopInfoViewer *> notices()
{
    // Built from the application's top-level widgets, so it needs no access to whatever created
    // the notices. Callers take the list before and after a drop and subtract, because a notice
    // from an earlier case may still be on screen.
    QList<TLDesktopInfoViewer *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Hidden notices are skipped: one that exists but is not shown does not count as told to
        // the user.
        if (auto *notice = qobject_cast<TLDesktopInfoViewer *>(w); notice && notice->isVisible())
            found << notice;
    }
    return found;
}

// Returns one field of a mailto URL with its percent escapes fully decoded, so that expected texts
// can be written with ordinary spaces and line breaks.
QString mailField(const QUrl &mail, const QString &name)
{
    return QUrlQuery(mail).queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

// QtTest runs these slots in the order they are declared. That order is part of the test:
// keyboardShortcutsHelp expects that no help window exists yet, attachments fills the file list,
// and closingRemovesTemporaryFiles reads that list and closes the shared window, so it has to stay
// last.
class tst_MainWindowDropsHelp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void urlDrops_data();
    void urlDrops();
    void linkDroppedOnTheStripShowsTheNotice();
    void itemDrops_data();
    void itemDrops();
    void otherDropsAreLeftAlone();
    void attachments_data();
    void attachments();
    void attachmentsNothingOpensAreTold_data();
    void attachmentsNothingOpensAreTold();
    void webPagesAndMails();
    void keyboardShortcutsHelp();
    void tutorial();
    void firstRunHints();
    void printPageSetupImportAndAbout();
    void pageSetupReachesPreviewPrintingAndPdf();
    void missingBrowserOrMailProgramIsTold();
    void dropFrameTabBringsBackMinimisedWindow();
    void welcomeWindowRequests();
    void closingRemovesTemporaryFiles();

private:
    // Hands an event to the main window as if the strip had reported it for the given target,
    // without involving the strip's own geometry.
    void drop(QDropEvent *event, const QString &target);

    // Built once in initTestCase and shared by every case, so a case that changes the window's
    // state leaves it changed for those that follow, apart from what init() puts back.
    std::unique_ptr<MainWindow> m_window;
    // Records opened URLs while it exists. It is null inside the cases about a missing browser or
    // mail program, and init() makes a new one, so each case starts with an empty record.
    std::unique_ptr<UrlCatcher> m_urls;
    // Paths of attachment files that were really written and opened, gathered across the rows of
    // attachments() and checked for removal in the closing case.
    QStringList m_openedFiles;
};

void tst_MainWindowDropsHelp::initTestCase()
{
    // Cuts the last component off the QML directory path to get its parent: "/src/app/qml" would
    // give "/src/app". It is set before the window is built.
    setAppDirPath(QStringLiteral(TESSALY_QML_DIR).section(QLatin1Char('/'), 0, -2));
    // A first run: the hints are on.
    QVERIFY(openDatabase(TestDatabase::SQLite, false));
    // In place before the window is built, so a page opened while the window starts up would be
    // recorded instead of reaching a browser.
    m_urls = std::make_unique<UrlCatcher>();
    m_window = build();
    QVERIFY(show(m_window.get()));
    QVERIFY(m_window->quickDropWindow());
}

void tst_MainWindowDropsHelp::cleanupTestCase()
{
    // The window goes first, while the URL catcher is still there.
    m_window.reset();
    m_urls.reset();
}

void tst_MainWindowDropsHelp::init()
{
    // Also after a case that went without one and failed; the old one lets
    // go of its schemes first.
    m_urls.reset();
    m_urls = std::make_unique<UrlCatcher>();
    // Gives each case the same list to start from, whatever list the previous one left open.
    m_window->goToInbox();
}

void tst_MainWindowDropsHelp::cleanup()
{
    // The pinned time is global, so it is released after every case, including one that failed
    // halfway; otherwise later cases would compute dates from a January evening.
    Clock::unpin();
}

void tst_MainWindowDropsHelp::drop(QDropEvent *event, const QString &target)
{
    // Clears the flag so that an accepted event afterwards can only mean that a receiver of the
    // signal accepted it.
    event->setAccepted(false);
    // The event lives on the caller's stack and its result is read straight after this returns, so
    // the connected slot has to run synchronously. A queued connection would break both.
    Q_EMIT m_window->quickDropWindow()->newItemDropped(event, target);
}

void tst_MainWindowDropsHelp::urlDrops_data()
{
    // Both hour settings are given in every row, though a row's target uses at most one of them;
    // differing values show up a mix-up between today and tomorrow.
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("todayHours");
    QTest::addColumn<int>("tomorrowHours");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("shownList");
    QTest::addColumn<QString>("review");
    QTest::addColumn<QString>("notice");

    // Berlin is an hour ahead of UTC in January.
    const QDateTime evening(QDate(2026, 1, 15), QTime(21, 30));
    // Worked example for tomorrow: 22:00 in Berlin is 21:00 UTC on the 15th; one day on is 21:00
    // on the 16th, and four hours more gives 01:00 on the 17th. The hours therefore carry the
    // stored date past the next day.
    const QDateTime late(QDate(2026, 1, 15), QTime(22, 0));
    QTest::newRow("inbox") << kInbox << 2 << 4 << evening << kInbox << QString()
                           << QStringLiteral("URL added to Inbox");
    // 21:30 in Berlin is 20:30 UTC, and two hours more gives 22:30. The review date is stored in
    // UTC with an explicit +0000.
    QTest::newRow("today, two hours on") << kToday << 2 << 4 << evening << kInbox
                                         << QStringLiteral("2026-01-15 22:30:00 +0000")
                                         << QStringLiteral("URL added to Inbox for review today");
    QTest::newRow("tomorrow, four hours on") << kTomorrow << 2 << 4 << late << kInbox
                                             << QStringLiteral("2026-01-17 01:00:00 +0000")
                                             << QStringLiteral("URL added to Inbox for review tomorrow");
    // With an offset of zero the review date is the pinned time itself, 20:30 UTC. Another list is
    // open here, so the link has to be filed without the Inbox being shown.
    QTest::newRow("today, another list shown") << kToday << 0 << 0 << evening << QStringLiteral("GLOBAL COMPLETED")
                                               << QStringLiteral("2026-01-15 20:30:00 +0000")
                                               << QStringLiteral("URL added to Inbox for review today");
    // Today's list takes the new items in at once.
    QTest::newRow("today, today's list shown") << kToday << 2 << 0 << evening << kToday
                                               << QStringLiteral("2026-01-15 22:30:00 +0000")
                                               << QStringLiteral("URL added to Inbox for review today");
}

// Links become Inbox items, with the zone's review date, and one notice
// per drop; a drop ends the first-run hints.
void tst_MainWindowDropsHelp::urlDrops()
{
    QFETCH(QString, target);
    QFETCH(int, todayHours);
    QFETCH(int, tomorrowHours);
    QFETCH(QDateTime, now);
    QFETCH(QString, shownList);
    QFETCH(QString, review);
    QFETCH(QString, notice);
    // Pinned before the drop, since the review date is computed from the current time while the
    // drop is handled.
    Clock::pin(now);
    QSettings().setValue(QStringLiteral("dropFrameTimeOffsetToday"), todayHours);
    QSettings().setValue(QStringLiteral("dropFrameTimeOffsetTomorrow"), tomorrowHours);
    // An earlier row's drop has already ended the hints, so they are switched on again here.
    // Without this, the checks at the end that the drop ends them would pass for the wrong reason.
    m_window->reenableFirstRun();
    QVERIFY(m_window->isFirstRun());
    m_window->goToProject(shownList);

    // The row name, with spaces turned into hyphens, goes into the URLs. Each row thus has links
    // of its own in the shared database, and a lookup by URL cannot find an item left by another
    // row.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    // Two links in one drop: both have to become items, yet just one notice may appear.
    const QList<QUrl> urls { QUrl(QStringLiteral("https://example.org/a-") + tag),
                             QUrl(QStringLiteral("https://example.org/b-") + tag) };
    QMimeData data;
    data.setUrls(urls);
    // Copy and move are both offered, and the window is expected to settle on copy: a link dragged
    // from elsewhere should not be removed at its source.
    QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    const QList<TLDesktopInfoViewer *> before = notices();
    drop(&event, target);

    QVERIFY(event.isAccepted());
    QCOMPARE(event.dropAction(), Qt::CopyAction);
    for (const QUrl &url : urls) {
        // A column name cannot be a bound parameter, so it is put in with arg(); the URL itself is
        // bound.
        const QString where = QStringLiteral("select %1 from tlitems where url=?");
        QCOMPARE(value(where.arg(QStringLiteral("tlprojects_uid")), { url.toString() }), kInbox);
        QCOMPARE(value(where.arg(QStringLiteral("review_dt")), { url.toString() }), review);
    }
    QList<TLDesktopInfoViewer *> shown = notices();
    // Compares pointers without touching the widgets, so it does not matter if an old notice has
    // been deleted in the meantime.
    for (TLDesktopInfoViewer *old : before)
        shown.removeAll(old);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first()->text(), notice);
    QVERIFY(!m_window->isFirstRun());
    QVERIFY(!m_window->firstRunOverlay()->isVisible());
    QCOMPARE(QSettings().value(QStringLiteral("firstRunDialogDisabled")).toString(), QStringLiteral("1"));
    // The completed list is left out, as it does not show the new open items. For the Inbox and
    // today's list, the first new item must already be in the model, without a reload by the test.
    if (shownList != QLatin1String("GLOBAL COMPLETED")) {
        ActionModel *model = m_window->actionPanel()->itemModel();
        const QString made = value(QStringLiteral("select uid from tlitems where url=?"), { urls.first().toString() });
        QVERIFY(model->indexForUID(made).isValid());
    }
}

// A link dropped on the quick drop strip itself goes the whole way: the
// strip names the zone by the drop's height, the window files the link
// and confirms it with the notice, which goes away by itself.
void tst_MainWindowDropsHelp::linkDroppedOnTheStripShowsTheNotice()
{
    BWDropTargetWindow *strip = m_window->quickDropWindow();
    const QUrl url(QStringLiteral("https://example.org/on-the-strip"));
    QMimeData data;
    data.setUrls({ url });
    const QList<TLDesktopInfoViewer *> before = notices();
    // Tomorrow's zone: the third row of 40 pixels.
    const QPoint at(60, 100);
    // Qt passes a drop on to the widget that took the preceding drag enter, so the enter event has
    // to be sent and accepted first.
    QDragEnterEvent dragEnter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &dragEnter);
    QVERIFY(dragEnter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QElapsedTimer clock;
    // Started before the drop is sent, so the measured time covers the notice's whole life and
    // cannot come out too short.
    clock.start();
    QCoreApplication::sendEvent(strip, &drop);

    QVERIFY(drop.isAccepted());
    QCOMPARE(value(QStringLiteral("select tlprojects_uid from tlitems where url=?"), { url.toString() }), kInbox);
    QList<TLDesktopInfoViewer *> shown = notices();
    for (TLDesktopInfoViewer *old : before)
        shown.removeAll(old);
    QCOMPARE(shown.size(), 1);
    // A QPointer turns null when the widget is destroyed, which lets the wait below demand that
    // the notice is deleted and not merely hidden.
    const QPointer<TLDesktopInfoViewer> notice = shown.first();
    QCOMPARE(notice->text(), QStringLiteral("URL added to Inbox for review tomorrow"));
    QCOMPARE(notice->geometry(), TLDesktopInfoViewer::placement(QGuiApplication::primaryScreen()->geometry()));
    QTRY_VERIFY_WITH_TIMEOUT(notice.isNull(), 5000);
    // The lower bound guards against a notice that vanishes before it can be read; the wait above
    // sets the upper bound of five seconds.
    QVERIFY2(clock.elapsed() >= 1350, qPrintable(QString::number(clock.elapsed())));
}

void tst_MainWindowDropsHelp::itemDrops_data()
{
    // The moved column tells whether the window should take the drop at all. When it is false, the
    // review column is not looked at.
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("review");

    QTest::newRow("inbox") << kInbox << 0 << true << QString();
    // The clock is pinned to 21:30 in Berlin, 20:30 UTC. One hour on gives 21:30 UTC for today;
    // tomorrow uses an offset of zero and gives 20:30 UTC a day later.
    QTest::newRow("review today") << kToday << 0 << true << QStringLiteral("2026-01-15 21:30:00 +0000");
    QTest::newRow("review tomorrow") << kTomorrow << 0 << true << QStringLiteral("2026-01-16 20:30:00 +0000");
    // The item's protection level of 4 keeps it from being moved: the drop stays unaccepted and
    // the item keeps its list and its parent.
    QTest::newRow("hidden by its level") << kInbox << 4 << false << QString();
}

// An item dragged out of a list is filed in the Inbox as a top-level item
// with its subtasks below it; the review zones add their review date.
void tst_MainWindowDropsHelp::itemDrops()
{
    QFETCH(QString, target);
    QFETCH(int, level);
    QFETCH(bool, moved);
    QFETCH(QString, review);
    Clock::pin(QDateTime(QDate(2026, 1, 15), QTime(21, 30)));
    QSettings().setValue(QStringLiteral("dropFrameTimeOffsetToday"), 1);
    QSettings().setValue(QStringLiteral("dropFrameTimeOffsetTomorrow"), 0);

    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    // Builds a chain of three, parent above item above sub, and drags the middle one. This shows
    // both sides of the move: the link upwards is cut, the link downwards is kept.
    const QString parent = QStringLiteral("parent-") + tag;
    const QString item = QStringLiteral("item-") + tag;
    const QString sub = QStringLiteral("sub-") + tag;
    QVERIFY(addItem(parent, QStringLiteral("PROJECT-A")));
    QVERIFY(addItem(item, QStringLiteral("PROJECT-A"), parent, level));
    QVERIFY(addItem(sub, QStringLiteral("PROJECT-A"), item));
    // Opened after the inserts, which went to the database behind the window's back.
    m_window->goToReviewEverything();

    QMimeData data;
    // The payload carries the item's uid in the application's own format, the same way a drag out
    // of a list is expected to describe it.
    data.setData(UidDragPayload::ItemsFormat, UidDragPayload::encode(item));
    QDropEvent event(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop(&event, target);

    const QString project = QStringLiteral("select tlprojects_uid from tlitems where uid=?");
    const QString superUID = QStringLiteral("select super_uid from tlitems where uid=?");
    QCOMPARE(event.isAccepted(), moved);
    // A refused drop must leave the row untouched, so list and parent are compared with what was
    // inserted.
    if (!moved) {
        QCOMPARE(value(project, { item }), QStringLiteral("PROJECT-A"));
        QCOMPARE(value(superUID, { item }), parent);
        return;
    }
    QCOMPARE(event.dropAction(), Qt::MoveAction);
    QCOMPARE(value(project, { item }), kInbox);
    // A NULL parent reads as an empty string: the item is now top-level.
    QCOMPARE(value(superUID, { item }), QString());
    QCOMPARE(value(project, { sub }), kInbox);
    // The subtask changes list along with its parent but still hangs below it.
    QCOMPARE(value(superUID, { sub }), item);
    QCOMPARE(value(QStringLiteral("select review_dt from tlitems where uid=?"), { item }), review);
    // The former parent stays behind; moving a child must not pull it along.
    QCOMPARE(value(project, { parent }), QStringLiteral("PROJECT-A"));
}

void tst_MainWindowDropsHelp::otherDropsAreLeftAlone()
{
    // The row count is taken before either drop and compared after both, so an item made from the
    // plain text or from the dragged project would be noticed even though both events are left
    // unaccepted.
    const int items = TestDatabase::count(QStringLiteral("tlitems"));
    QMimeData text;
    text.setText(QStringLiteral("plain words"));
    QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    drop(&textDrop, kToday);
    QVERIFY(!textDrop.isAccepted());

    QMimeData project;
    project.setData(UidDragPayload::ProjectsFormat, UidDragPayload::encode(QStringLiteral("PROJECT-A")));
    QDropEvent projectDrop(QPointF(5, 5), Qt::MoveAction, &project, Qt::LeftButton, Qt::NoModifier);
    drop(&projectDrop, kInbox);
    QVERIFY(!projectDrop.isAccepted());
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), items);
}

void tst_MainWindowDropsHelp::attachments_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("answer"); // -1: no question expected
    QTest::addColumn<QString>("opened"); // the URL, or the file's extension
    QTest::newRow("web link in capitals") << "HTTPS://Example.com/Page?q=1" << "URL" << -1
                                         << "HTTPS://Example.com/Page?q=1";
    QTest::newRow("plain http") << "http://example.com/x" << "URL" << -1 << "http://example.com/x";
    // Just the part after the last dot counts as the extension, so "report.final.pdf" gives "pdf".
    QTest::newRow("file, several dots") << "/home/u/report.final.pdf" << "FILE" << -1 << "pdf";
    // What follows the last dot here holds slashes and a space. The link's own ending is not used;
    // the file gets the neutral "dat", so the stored text cannot steer where the file is written.
    QTest::newRow("file, odd extension") << "notes.t/../x y" << "FILE" << -1 << "dat";
    QTest::newRow("picture memo") << "memo" << "PictureMemo" << -1 << "jpg";
    // The upper-case extension has to trigger the question as well. The answer column holds a
    // MessageBoxWatch value, and an empty last column means that nothing may be opened.
    QTest::newRow("program refused") << "setup.EXE" << "FILE" << int(MessageBoxWatch::Reject) << "";
    QTest::newRow("program allowed") << "run.sh" << "FILE" << int(MessageBoxWatch::Accept) << "sh";
}

// Web links go to the browser; stored content is written to a new file
// in a folder of our own and opened from there, programs only after the
// user agreed.
void tst_MainWindowDropsHelp::attachments()
{
    QFETCH(QString, link);
    QFETCH(QString, type);
    QFETCH(int, answer);
    QFETCH(QString, opened);
    // Derived from the link, so each row writes different bytes and a file left by another row
    // could not pass the comparison at the end.
    const QByteArray content = "content of " + link.toUtf8();
    const QString uid = QStringLiteral("att-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    // Content is stored as base64 text; web links carry none and get NULL.
    QVERIFY(BWDBHelper::runCommand(QStringLiteral("insert into tlattachments (uid, itemuid, link, att_type, attachment) "
                                                  "values (?, ?, ?, ?, ?)"),
                                   { uid, QStringLiteral("owner"), link, type,
                                     type == QLatin1String("URL") ? QVariant() : QVariant(content.toBase64()) }));
    // The window keeps adding to this list across rows, so the checks below work with the
    // difference and not with a fixed size.
    const QStringList filesBefore = m_window->temporaryFiles();
    std::unique_ptr<MessageBoxWatch> boxes;
    // Set up before the signal is emitted, so that the answer is ready when the question appears.
    // Rows with -1 get no watch.
    if (answer >= 0)
        boxes = std::make_unique<MessageBoxWatch>(QList<MessageBoxWatch::Answer> { MessageBoxWatch::Answer(answer) });

    Q_EMIT m_window->previewWindow()->openViewerForAttachment(uid);

    if (boxes) {
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->seen().first().text, QStringLiteral("Open an attachment that can run programs?"));
    }
    if (type == QLatin1String("URL")) {
        // Comparing the whole list also proves that the link was opened exactly once. The expected
        // text goes through QUrl as well, which lowers the case of scheme and host but keeps that
        // of the path.
        QCOMPARE(m_urls->opened, QList<QUrl> { QUrl(opened, QUrl::TolerantMode) });
        QCOMPARE(m_window->temporaryFiles(), filesBefore);
        return;
    }
    // The list grows by one even when the user refuses the program. In that case the path is noted
    // but no file may exist there, which the next branch checks.
    QCOMPARE(m_window->temporaryFiles().size(), filesBefore.size() + 1);
    const QFileInfo file(m_window->temporaryFiles().last());
    if (opened.isEmpty()) {
        QVERIFY(m_urls->opened.isEmpty());
        QVERIFY(!file.exists());
        return;
    }
    QCOMPARE(m_urls->opened.size(), 1);
    const QUrl url = m_urls->opened.first();
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(), file.absoluteFilePath());
    QCOMPARE(file.suffix(), opened);
    QVERIFY(file.fileName().startsWith(QLatin1String("TL_")));
    // A folder of its own inside the temporary folder, closed to others.
    const QFileInfo folder(file.absolutePath());
    QCOMPARE(folder.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther | QFile::ExeGroup),
             QFile::Permissions());
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QFile written(file.absoluteFilePath());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), content);
    // Reached by the rows whose file was written and opened; web links and the refused program
    // have returned earlier.
    m_openedFiles << file.absoluteFilePath();
}

void tst_MainWindowDropsHelp::attachmentsNothingOpensAreTold_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("web link") << "https://example.com/page?q=1" << "URL" << "The page could not be opened";
    QTest::newRow("file") << "/home/u/report.pdf" << "FILE" << "The file could not be opened";
}

// No handler: the platform here starts no browser nor any program for the
// attachment's file, and the user is told which page or file it was.
void tst_MainWindowDropsHelp::attachmentsNothingOpensAreTold()
{
    QFETCH(QString, link);
    QFETCH(QString, type);
    QFETCH(QString, text);
    // Dropping the catcher takes its URL handling away for this case; init() sets up a new one
    // before the next.
    m_urls.reset();
    const QString uid = QStringLiteral("unopened-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    QVERIFY(BWDBHelper::runCommand(QStringLiteral("insert into tlattachments (uid, itemuid, link, att_type, attachment) "
                                                  "values (?, ?, ?, ?, ?)"),
                                   { uid, QStringLiteral("owner"), link, type,
                                     type == QLatin1String("URL") ? QVariant() : QVariant(QByteArray("%PDF-").toBase64()) }));
    // One prepared answer for the one box expected, in place before the signal is emitted.
    MessageBoxWatch boxes({ MessageBoxWatch::Accept });
    Q_EMIT m_window->previewWindow()->openViewerForAttachment(uid);
    QVERIFY(boxes.waitForBoxes(1, 3000));
    const MessageBoxWatch::Seen notice = boxes.seen().first();
    QCOMPARE(notice.text, text);
    QCOMPARE(notice.parent.data(), m_window.get());
    // The text to look for depends on the type: the page's address as shown to users, or the path
    // of the file just written, with the platform's separators. That file is the last entry of the
    // window's list.
    const QString named = type == QLatin1String("URL") ? QUrl(link).toDisplayString()
                                                        : QDir::toNativeSeparators(m_window->temporaryFiles().last());
    QVERIFY2(notice.shownInformativeText.contains(named), qPrintable(notice.shownInformativeText + " / " + named));
}

void tst_MainWindowDropsHelp::webPagesAndMails()
{
    m_window->command(QStringLiteral("&Online Support..."))->trigger();
    m_window->command(QStringLiteral("&Show Online Manuals..."))->trigger();
    // The catcher records in the order of opening, so index 0 belongs to the first command and
    // index 1 to the second.
    QCOMPARE(m_urls->opened.size(), 2);
    QCOMPARE(m_urls->opened.at(0).path(), QStringLiteral("/support/"));
    QCOMPARE(m_urls->opened.at(1).path(), QStringLiteral("/support.html"));
    QCOMPARE(m_urls->opened.at(0).host(), m_urls->opened.at(1).host());
    // The address without its path, taken from a page that was really opened. The invitation mail
    // below must end with this same address.
    const QString site = m_urls->opened.at(0).adjusted(QUrl::RemovePath).toString();

    // Cleared so that the count of two and the indexes below refer to the mails alone.
    m_urls->opened.clear();
    m_window->command(QStringLiteral("&Recommend to Friends (Email)..."))->trigger();
    m_window->command(QStringLiteral("&Contact Us (Email)..."))->trigger();
    QCOMPARE(m_urls->opened.size(), 2);
    const QUrl recommend = m_urls->opened.at(0);
    QCOMPARE(recommend.scheme(), QStringLiteral("mailto"));
    // In a mailto URL the path is the recipient. The invitation leaves it empty for the user to
    // fill in, while the support mail further down has one.
    QCOMPARE(recommend.path(), QString());
    QCOMPARE(mailField(recommend, QStringLiteral("subject")), QStringLiteral("Your Invitation to Tessaly!"));
    // Line breaks travel as CR LF in a mail URL.
    QCOMPARE(mailField(recommend, QStringLiteral("body")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
             QStringLiteral("\nCheck out this new tool I found - it is easy to use and really helps you Tessaly "
                            "your stuff! \nAnd it's available for iPhone, iPad, Windows and Mac!\n\n\nGet it from ")
                 + site);

    const QUrl contact = m_urls->opened.at(1);
    QCOMPARE(contact.scheme(), QStringLiteral("mailto"));
    QCOMPARE(contact.path(), QStringLiteral("support@brindleworks.com"));
    QCOMPARE(mailField(contact, QStringLiteral("subject")), QStringLiteral("Tessaly for Windows Support Request"));
    QCOMPARE(mailField(contact, QStringLiteral("body")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
             QStringLiteral("Hi Tessaly Support Team,\n\nI have some questions/comments about Tessaly:\n\n"));
}

void tst_MainWindowDropsHelp::keyboardShortcutsHelp()
{
    // The help window is created on first use, so none may exist before the command is triggered.
    QVERIFY(!m_window->helpWindow());
    m_window->command(QStringLiteral("&Keyboard Shortcuts..."))->trigger();
    BWHelpViewer *help = m_window->helpWindow();
    QVERIFY(help);
    // The window need not be visible straight after the command, so it is waited for; the long
    // limit leaves time for the web engine to start and load the page.
    QTRY_VERIFY_WITH_TIMEOUT(help->isVisible(), 60000);
    QCOMPARE(help->webView()->url(), BWHelpViewer::helpPageUrl(QStringLiteral("shortcutswin.html")));
    // Closed by its keys, typed into the page: the main window stays.
    const auto typeInto = [help](const QKeySequence &keys) {
        help->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(help));
        // A web view does not take the keys itself; its focus proxy, the inner widget that shows
        // the page, does. Typing there checks that the closing keys work while the page has the
        // focus.
        QWidget *page = help->webView()->focusProxy();
        QVERIFY(page);
        page->setFocus();
        QTest::keySequence(page, keys);
    };
    typeInto(QKeySequence(Qt::Key_Escape));
    // A failed QVERIFY inside the lambda returns from the lambda alone, so the failure has to be
    // checked here to end the case.
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(!help->isVisible());
    // The same window serves the next time.
    m_window->showKeyboardShortcuts();
    // Closing has merely hidden the window: the same object comes back, so a pointer obtained
    // earlier stays usable.
    QCOMPARE(m_window->helpWindow(), help);
    QTRY_VERIFY_WITH_TIMEOUT(help->isVisible(), 60000);
    typeInto(QKeySequence(Qt::CTRL | Qt::Key_W));
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(!help->isVisible());
    // Ctrl+W typed into the help page must not reach the main window and close that too.
    QVERIFY(m_window->isVisible());
}

void tst_MainWindowDropsHelp::tutorial()
{
    m_window->command(QStringLiteral("&Show Intro Tutorial..."))->trigger();
    QCOMPARE(m_urls->opened.size(), 1);
    QCOMPARE(m_urls->opened.first().path(), QStringLiteral("/manuals/tutorials/intro_desktop/"));

    // The command puts its box on the window; the demo rows rebuild the lists.
    m_window->goToTrash();
    // Holds two answers, one for each of the two boxes this case brings up; both are refused. The
    // trash list was opened first so that the change to the Inbox below can be seen.
    MessageBoxWatch boxes({ MessageBoxWatch::Reject, MessageBoxWatch::Reject });
    m_window->command(QStringLiteral("&Create Tutorial Entries"))->trigger();
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.seen().first().parent.data(), m_window.get());
    // The demo rows are recognised by their uid prefix. They have to be there although the box was
    // answered with a refusal.
    QVERIFY(TestDatabase::count(QStringLiteral("tlprojects"), QStringLiteral("uid like 'DEMO%'")) > 0);
    QCOMPARE(m_window->actionPanel()->currentListUID(), kInbox);

    // From the welcome window the box is the welcome window's.
    BWFirstRunWelcomeWindow welcome(m_window.get());
    // Connects the welcome window's requests to the main window, so the signals emitted by hand
    // below reach it.
    m_window->connectWelcomeWindow(&welcome);
    welcome.show();
    Q_EMIT welcome.createTutorialRequested(&welcome);
    QVERIFY(boxes.waitForBoxes(2));
    // The box must belong to the window that asked for the tutorial; the emitted argument names
    // it.
    QCOMPARE(boxes.seen().at(1).parent.data(), &welcome);
    QVERIFY(boxes.seen().at(1).text != boxes.seen().at(0).text);
}

void tst_MainWindowDropsHelp::firstRunHints()
{
    // Hints off, and the key gone behind the window's back: re-enabling
    // finds nothing to undo and leaves the flag and the overlay alone.
    m_window->disableFirstRun();
    QSettings().remove(QStringLiteral("firstRunDialogDisabled"));
    m_window->reenableFirstRun();
    QVERIFY(!m_window->isFirstRun());
    QVERIFY(!m_window->firstRunOverlay()->isVisible());
    QVERIFY(!QSettings().contains(QStringLiteral("firstRunDialogDisabled")));

    // Called twice on purpose: disabling again must change nothing, and the key must still read
    // "1".
    m_window->disableFirstRun();
    m_window->disableFirstRun();
    QVERIFY(!m_window->isFirstRun());
    QVERIFY(!m_window->firstRunOverlay()->isVisible());
    QCOMPARE(QSettings().value(QStringLiteral("firstRunDialogDisabled")).toString(), QStringLiteral("1"));

    // The item panel's report of a new item ends the hints as well.
    m_window->command(QStringLiteral("&Re-Enable First Run"))->trigger();
    QVERIFY(m_window->isFirstRun());
    QVERIFY(m_window->firstRunOverlay()->isVisible());
    QVERIFY(!QSettings().contains(QStringLiteral("firstRunDialogDisabled")));
    Q_EMIT m_window->actionPanel()->deactivateFirstRun();
    QVERIFY(!m_window->firstRunOverlay()->isVisible());

    // The welcome window comes up again on request.
    BWFirstRunWelcomeWindow welcome(m_window.get());
    // Registers the local window as the one the command should bring up. It is taken back at the
    // end, since the object is destroyed when the function returns.
    setFirstRunWelcomeWindow(&welcome);
    m_window->command(QStringLiteral("&Show Welcome Dialog..."))->trigger();
    QVERIFY(welcome.isVisible());
    setFirstRunWelcomeWindow(nullptr);
}

void tst_MainWindowDropsHelp::printPageSetupImportAndAbout()
{
    m_window->command(QStringLiteral("&Print..."))->trigger();
    QTRY_VERIFY(m_window->printer()->isVisible());
    // Closes the preview again, so that it is not left open for the commands that follow.
    m_window->printer()->reject();

    QString pageSetup;
    // Set up before the command is triggered, because the dialog runs its own event loop and
    // trigger() does not return until it is closed.
    auto answered = DialogDriver::answerNextModal([&pageSetup](QWidget *w) {
        pageSetup = QString::fromLatin1(w->metaObject()->className());
        // The class name alone could be that of a subclass; the cast accepts those too and gives
        // one name to compare with. For another kind of widget the real class name is kept, so a
        // failure shows what came up.
        if (qobject_cast<QPageSetupDialog *>(w))
            pageSetup = QStringLiteral("QPageSetupDialog");
        // Whatever appears has to be closed, or the command would never return and the test would
        // hang.
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
        else
            w->close();
    });
    m_window->command(QStringLiteral("&Page Setup..."))->trigger();
    QVERIFY(*answered);
    QCOMPARE(pageSetup, QStringLiteral("QPageSetupDialog"));

    auto seen = std::make_shared<DialogDriver::FileDialogSeen>();
    auto importAnswered = DialogDriver::answerNextFileDialog(QString(), seen);
    m_window->command(QStringLiteral("Import..."))->trigger();
    // Waited for, unlike the page setup above, which is already answered when its command returns.
    QTRY_VERIFY(*importAnswered);
    QVERIFY(seen->fileDialog);
    // The documents folder, with no file proposed (the PDF output's name is
    // no list to import).
    QVERIFY2(seen->proposedName.isEmpty(), qPrintable(seen->proposedName));
    QCOMPARE(seen->directory, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

    m_window->command(QStringLiteral("About"))->trigger();
    BWAboutDialog *about = nullptr;
    // The window offers no accessor for the box used here, so it is looked up among the visible
    // top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<BWAboutDialog *>(w); box && box->isVisible())
            about = box;
    }
    QVERIFY(about);
    about->close();
}

void tst_MainWindowDropsHelp::pageSetupReachesPreviewPrintingAndPdf()
{
    // A5, landscape and the margins, chosen in the page setup dialog.
    auto chosen = DialogDriver::answerNextModal([](QWidget *w) {
        auto *dialog = qobject_cast<QPageSetupDialog *>(w);
        // An unexpected window, or a dialog without the named controls, is dismissed so that the
        // command can return. The layout checks below then report the failure.
        if (!dialog) {
            w->close();
            return;
        }
        auto *sizes = dialog->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
        auto *landscape = dialog->findChild<QRadioButton *>(QStringLiteral("landscape"));
        auto *top = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("topMargin"));
        if (!sizes || !landscape || !top) {
            dialog->reject();
            return;
        }
        sizes->setCurrentIndex(sizes->findText(QStringLiteral("A5")));
        landscape->click();
        // Tripling the top margin makes it differ from the bottom one. If both start at 10, they
        // end as 30 and 10, and the later check that top exceeds twice the bottom holds with room
        // for rounding: 30 against 20.
        top->setValue(top->value() * 3);
        dialog->accept();
    });
    m_window->command(QStringLiteral("&Page Setup..."))->trigger();
    QVERIFY(*chosen);
    const QPageLayout chosenLayout = m_window->printer()->pageLayout();
    QCOMPARE(chosenLayout.orientation(), QPageLayout::Landscape);
    QCOMPARE(chosenLayout.pageSize().id(), QPageSize::A5);
    // Kept in points, the unit used again when the print dialog's printer is compared.
    const QMarginsF margins = chosenLayout.margins(QPageLayout::Point);
    QVERIFY2(margins.top() > 2 * margins.bottom(), qPrintable(QStringLiteral("%1 %2").arg(margins.top()).arg(margins.bottom())));

    const auto pageOf = [](const QString &path) {
        PrintTestSupport::PrintedPdf pdf;
        // A file that cannot be loaded gives an invalid size of -1 by -1, which no paper size
        // matches, so a missing PDF fails the size check and needs no check of its own.
        return pdf.load(path) ? pdf.pageSize(0) : QSizeF();
    };
    // A5 landscape: 595 x 420 points (portrait A4 is 595 x 842).
    const auto isA5Landscape = [](const QSizeF &points) {
        // A5 is 148 by 210 mm, that is 419.5 by 595.3 points; the tolerance allows for whole-point
        // rounding such as 595 by 420. Both sides are checked, because the width alone equals that
        // of portrait A4.
        return qAbs(points.width() - 595.3) < 1.5 && qAbs(points.height() - 419.5) < 1.5;
    };
    QTemporaryDir folder;
    BWPrintManager *manager = m_window->printer();

    // The preview shows it; the PDF is made on it.
    m_window->command(QStringLiteral("&Print..."))->trigger();
    QTRY_VERIFY(manager->isVisible());
    QPrintPreviewWidget *preview = nullptr;
    // The manager may hold more than one preview widget, so the visible one is picked: that is
    // what the user sees.
    for (QPrintPreviewWidget *candidate : manager->findChildren<QPrintPreviewWidget *>()) {
        if (candidate->isVisible())
            preview = candidate;
    }
    QVERIFY(preview);
    QCOMPARE(preview->orientation(), QPageLayout::Landscape);
    const QString saved = folder.filePath(QStringLiteral("saved.pdf"));
    // Prepared before the button is clicked, as the click opens the file dialog that this answers.
    auto named = DialogDriver::answerNextFileDialog(saved);
    QPushButton *pdfButton = nullptr;
    QPushButton *printButton = nullptr;
    for (QPushButton *button : manager->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Save as PDF..."))
            pdfButton = button;
        if (button->text() == QLatin1String("Print"))
            printButton = button;
    }
    QVERIFY(pdfButton && printButton);
    pdfButton->click();
    QVERIFY(*named);
    QVERIFY2(isA5Landscape(pageOf(saved)), qPrintable(QStringLiteral("%1 x %2").arg(pageOf(saved).width()).arg(pageOf(saved).height())));

    // Printing starts from it too.
    m_window->command(QStringLiteral("&Print..."))->trigger();
    // The manager is brought up again for a second run. It is the same object as before, so the
    // buttons found above are still the ones to click.
    QTRY_VERIFY(manager->isVisible());
    printButton->click();
    auto *dialog = manager->findChild<QPrintDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(dialog->printer()->pageLayout().pageSize().id(), QPageSize::A5);
    // The margins have to match exactly those chosen in the page setup, not just the paper and its
    // direction.
    QCOMPARE(dialog->printer()->pageLayout().margins(QPageLayout::Point), margins);
    const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
    // Sends the job to a PDF file, so no real printer is needed and the page size can be measured.
    // This comes after the layout checks, so those see the printer as the manager prepared it.
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(printed);
    // Stands for the user pressing Print; the job is expected to be complete and the manager
    // hidden when this returns.
    dialog->done(QDialog::Accepted);
    QVERIFY(!manager->isVisible());
    QVERIFY2(isA5Landscape(pageOf(printed)), qPrintable(QStringLiteral("%1 x %2").arg(pageOf(printed).width()).arg(pageOf(printed).height())));
    m_urls->opened.clear();
}

void tst_MainWindowDropsHelp::missingBrowserOrMailProgramIsTold()
{
    // No handler: the platform here starts no browser or mail program.
    m_urls.reset();
    // Pairs a menu text with the message expected when nothing can open its page or mail.
    struct Case
    {
        const char *command;
        const char *title;
    };
    const Case cases[] = {
        { "&Online Support...", "The page could not be opened" },
        { "&Show Online Manuals...", "The page could not be opened" },
        { "&Show Intro Tutorial...", "The page could not be opened" },
        { "&Contact Us (Email)...", "The mail could not be opened" },
        { "&Recommend to Friends (Email)...", "The mail could not be opened" },
        { "Send Task List By Email...", "The mail could not be opened" },
    };
    for (const Case &c : cases) {
        // A new watch for each command, so the first box seen belongs to the command just
        // triggered.
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        m_window->command(QLatin1String(c.command))->trigger();
        QVERIFY2(boxes.waitForBoxes(1), c.command);
        const MessageBoxWatch::Seen seen = boxes.seen().first();
        QCOMPARE(seen.text, QLatin1String(c.title));
        QCOMPARE(seen.parent.data(), m_window.get());
        // The page messages must also give the address, so that the user can open it elsewhere;
        // for mails the informative text is not checked.
        if (QLatin1String(c.title).contains(QLatin1String("page")))
            QVERIFY2(seen.informativeText.contains(QLatin1String("https://")), qPrintable(seen.informativeText));
    }
    m_urls = std::make_unique<UrlCatcher>();
}

void tst_MainWindowDropsHelp::dropFrameTabBringsBackMinimisedWindow()
{
    m_window->showMinimized();
    // Window state changes go through the window system and may arrive later, so each one here is
    // waited for.
    QTRY_VERIFY(m_window->isMinimized());
    auto *tab = m_window->quickDropWindow()->findChild<BWRotatedLabel *>();
    QVERIFY(tab);
    // Clicks the tab itself with a real mouse event, so the whole path from the strip to the main
    // window is covered.
    QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
    QTRY_VERIFY(!m_window->isMinimized());
    QVERIFY(m_window->isVisible());
    QTRY_VERIFY(m_window->isActiveWindow());
}

void tst_MainWindowDropsHelp::welcomeWindowRequests()
{
    BWFirstRunWelcomeWindow welcome(m_window.get());
    m_window->connectWelcomeWindow(&welcome);
    Q_EMIT welcome.showTutorialRequested();
    QCOMPARE(m_urls->opened.size(), 1);
    QCOMPARE(m_urls->opened.first().path(), QStringLiteral("/manuals/tutorials/intro_desktop/"));

    Q_EMIT welcome.preferencesRequested(BWFirstRunWelcomeWindow::kCloudSyncPage);
    QVERIFY(m_window->preferencesWindow());
    QVERIFY(m_window->preferencesWindow()->isVisible());
    // The page constant of the welcome window and the index in the dialog's stack are separate
    // values; this checks that the first leads to the second.
    QCOMPARE(m_window->preferencesWindow()->pageStack()->currentIndex(), int(PreferencesDialog::CloudSyncPageIndex));
    // Closed so that the preferences do not stay open over the import dialog requested next.
    m_window->preferencesWindow()->close();

    auto seen = std::make_shared<DialogDriver::FileDialogSeen>();
    auto importAnswered = DialogDriver::answerNextFileDialog(QString(), seen);
    Q_EMIT welcome.importRequested();
    QTRY_VERIFY(*importAnswered);
    QVERIFY(seen->fileDialog);
}

// Closing the window removes the files written to open attachments.
void tst_MainWindowDropsHelp::closingRemovesTemporaryFiles()
{
    // Guards against passing with nothing to check: on its own, without attachments() before it,
    // this case fails here.
    QVERIFY(!m_openedFiles.isEmpty());
    // The files must still exist up to this point, so that the programs which opened them can go
    // on reading while the main window is open.
    for (const QString &path : std::as_const(m_openedFiles))
        QVERIFY(QFile::exists(path));
    m_window->close();
    for (const QString &path : std::as_const(m_openedFiles))
        QVERIFY2(!QFile::exists(path), qPrintable(path));
}

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
TESSALY_TEST_MAIN(tst_MainWindowDropsHelp)
#include "tst_mainwindowdropshelp.moc"
