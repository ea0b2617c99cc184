/*
 * Runs an UpdatePage against a scripted cloud service and checks what reaches the user and the
 * settings: the label text, the message boxes, the addresses opened and the stored keys. The tests
 * that make a check set up the reply and the box answers first, then build the page, click its
 * button, wait, and compare. The doubles have to exist before the click, because the request, the
 * box and the opened address follow from it. QSettings and the clock are shared by the tests, so
 * init() and cleanup() run around each of them.
 */
#include "BWMessageBox.h"
#include "Clock.h"
#include "CloudEndpoint.h"
#include "CloudServiceDouble.h"
#include "MessageBoxWatch.h"
#include "PreferencesTestSupport.h"
#include "RefusedAddressTrap.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "UpdateCheckFixture.h"
#include "UpdateCheckReply.h"
#include "UpdatePage.h"
#include "UrlCatcher.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSettings>

namespace {

using Reply = CloudServiceDouble::Reply;
namespace F = UpdateCheckFixture;

// Expected when the service answers properly but the body holds no release, which includes an
// empty body.
const QString kFailure =
    QStringLiteral("No valid version information received. Please check your network connection.");
// Expected both for a connection closed without a reply and for bytes that are no HTTP answer.
const QString kClosed =
    QStringLiteral("Could not reach the cloud service: the service closed the connection without an answer.");

// Only this line carries the prefix. Failure texts take the place of the whole label, so the tests
// compare those bare.
QString lastCheckLine(const QString &when)
{
    return QStringLiteral("Last check for Updates: ") + when;
}

} // namespace

// addColumn() and QFETCH carry values of these types through Qt's meta-type system. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace and ahead of the
// first use.
Q_DECLARE_METATYPE(CloudServiceDouble::Reply)
Q_DECLARE_METATYPE(MessageBoxWatch::Answer)

class TestUpdatePage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and, where there is data, before each row, so a
    // row starts from the fixture's reset and not from what the previous row stored.
    void init()
    {
        F::reset();
    }
    // A failed comparison returns from the test at once, but cleanup() still runs, so a pinned
    // clock cannot carry over into the next test.
    void cleanup()
    {
        Clock::unpin();
    }

    // With nothing stored the page shows its defaults, Daily and Never, and showing them must not
    // turn them into stored values.
    void firstOpeningWritesNothing()
    {
        UpdatePage page;
        QComboBox *box = page.frequencyBox();
        QStringList entries;
        // The order of the entries matters as much as their texts, since the index is the number
        // that gets stored: 0 is Manually and 3 is Monthly.
        for (int i = 0; i < box->count(); ++i)
            entries << box->itemText(i);
        QCOMPARE(entries, QStringList({ "Manually", "Daily", "Weekly", "Monthly" }));
        QCOMPARE(box->currentText(), QStringLiteral("Daily"));
        QCOMPARE(page.lastCheckLabel()->text(), lastCheckLine(QStringLiteral("Never")));
        QCOMPARE(page.lastCheckLabel()->font().family(), QStringLiteral("Arial"));
        QCOMPARE(page.lastCheckLabel()->font().pointSizeF(), 8.0);
        QCOMPARE(page.checkButton()->text(), QStringLiteral("Check for Update..."));
        // Both the file and QSettings are asked, because QSettings can hold a change in memory
        // that has not reached the file yet.
        QVERIFY(PreferencesTestSupport::settingsFileLine(QStringLiteral("updateCheckFrequency")).isEmpty());
        QVERIFY(!QSettings().contains(QStringLiteral("updateCheckFrequency")));

        auto *group = page.findChild<QGroupBox *>();
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("Auto Update"));
        auto *grid = group->findChild<QGridLayout *>();
        QVERIFY(grid);
        auto *label = qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget());
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Check for updates:"));
        QCOMPARE(grid->itemAtPosition(0, 0)->alignment(), Qt::AlignRight);
        QCOMPARE(grid->itemAtPosition(0, 1)->widget(), box);
        QCOMPARE(grid->itemAtPosition(1, 1)->widget(), page.lastCheckLabel());
        // The button sits in a nested layout. widget() is null for such an item, so the cell is
        // asked for its layout() and the button is looked up inside that.
        QLayout *buttonRow = grid->itemAtPosition(2, 1)->layout();
        QVERIFY(buttonRow);
        QCOMPARE(buttonRow->itemAt(0)->widget(), page.checkButton());

        page.resize(480, 260);
        TestEnvironment::grab(&page, QStringLiteral("update-page"));
    }

    void storedValuesAreShown_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("manually") << 0 << 0;
        QTest::newRow("monthly") << 3 << 3;
        // The list ends at index 3, so a stored 7 selects nothing, which QComboBox reports as
        // index -1.
        QTest::newRow("outside the list") << 7 << -1;
    }
    void storedValuesAreShown()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        {
            // The inner block destroys this QSettings before the page is built, and its destructor
            // writes out pending changes.
            QSettings settings;
            settings.setValue(QStringLiteral("updateCheckFrequency"), stored);
            settings.setValue(QStringLiteral("lastUpdateCheck"), QStringLiteral("Sat Mar 9 10:00:00 2024"));
        }
        UpdatePage page;
        QCOMPARE(page.frequencyBox()->currentIndex(), shown);
        QCOMPARE(page.lastCheckLabel()->text(), lastCheckLine(QStringLiteral("Sat Mar 9 10:00:00 2024")));
        // Showing a value must not write it back. In the row with 7, storing the displayed index
        // would replace the 7 with -1.
        QCOMPARE(QSettings().value(QStringLiteral("updateCheckFrequency")).toInt(), stored);
    }

    // The file is read while the page is still open, so the choice has to be on disk without the
    // page being closed or confirmed.
    void pickingAFrequencyStoresItAtOnce()
    {
        UpdatePage page;
        // The combo box signals only a real change of index. The page opens at Daily, index 1, so
        // both the step to 3 and the later step to 0 count as changes.
        page.frequencyBox()->setCurrentIndex(3);
        QCOMPARE(PreferencesTestSupport::settingsFileLine(QStringLiteral("updateCheckFrequency")),
                 QStringLiteral("updateCheckFrequency=3"));
        page.frequencyBox()->setCurrentIndex(0);
        QCOMPARE(PreferencesTestSupport::settingsFileLine(QStringLiteral("updateCheckFrequency")),
                 QStringLiteral("updateCheckFrequency=0"));
    }

    // An empty title means that no box is expected, and then the last column holds the label text.
    // With a title, the last column is the address to be opened, or empty when nothing may open.
    void checkOnDemand_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<MessageBoxWatch::Answer>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("opened"); // or, without a box, the page's line

        // The rows treat 1.0.0 as the running version: 1.0.1 counts as newer, 1.0.0 as the same
        // and 0.9.8 as older. This reply also names beta 1.1.0, yet the box is expected to offer
        // release 1.0.1.
        const Reply newer = Reply::ok("<release=1.0.1><beta=1.1.0>");
        const QString page = F::productPage();
        const QString newerTitle = QStringLiteral("Newer release available");
        const QString latest = QStringLiteral("Latest release installed");
        QTest::newRow("newer, Download") << newer << MessageBoxWatch::Accept << newerTitle << page;
        QTest::newRow("newer, Info") << newer << MessageBoxWatch::Info << newerTitle
                                     << page + QStringLiteral("?INFO");
        QTest::newRow("newer, Close") << newer << MessageBoxWatch::Reject << newerTitle << QString();
        QTest::newRow("same") << Reply::ok("<release=1.0.0>") << MessageBoxWatch::Accept << latest << QString();
        QTest::newRow("older") << Reply::ok("<release=0.9.8>") << MessageBoxWatch::Accept << latest << QString();
        // The beta is ahead of 1.0.0 but the release is not, so the answer still counts as the
        // latest release.
        QTest::newRow("newer beta, same release") << Reply::ok("<release=1.0.0><beta=1.1.0>")
                                                  << MessageBoxWatch::Escape << latest << QString();
        // The HTTP status decides before the body is looked at: the user sees the number 500 and
        // nothing of the HTML.
        QTest::newRow("error page") << Reply::withStatus(500, "<html><body>Internal Server Error</body></html>")
                                    << MessageBoxWatch::Accept << QString()
                                    << "The cloud service answered with an error (HTTP status 500).";
        QTest::newRow("page without a release") << Reply::ok("<html><body>Maintenance</body></html>")
                                                << MessageBoxWatch::Accept << QString() << kFailure;
        QTest::newRow("empty body") << Reply::ok("") << MessageBoxWatch::Accept << QString() << kFailure;
        QTest::newRow("connection closed") << Reply::closeConnection() << MessageBoxWatch::Accept << QString()
                                           << kClosed;
        QTest::newRow("garbage") << Reply::garbage("\x7f\x01 nothing useful here") << MessageBoxWatch::Accept
                                 << QString() << kClosed;
        // The limit depends on the test environment's scaling, so the expected text is calculated
        // from the same call. If scaledMs(400) gives 400, the text reads "0.4 s".
        QTest::newRow("stalled") << Reply::stall() << MessageBoxWatch::Accept << QString()
                                 << QStringLiteral("The cloud service stopped answering: nothing came for %1 s, the longest this "
                                                "program waits in silence (a fixed limit).")
                                        .arg(QString::number(TestEnvironment::scaledMs(400) / 1000.0, 'g', 3));
    }
    void checkOnDemand()
    {
        QFETCH(Reply, reply);
        QFETCH(MessageBoxWatch::Answer, answer);
        QFETCH(QString, title);
        QFETCH(QString, opened);

        // Declared before the page, so it is destroyed after it: the service and the watchers are
        // there for as long as the page can use them.
        F::Run run(reply, answer);
        UpdatePage page;
        page.checkButton()->click();
        QVERIFY(F::waitForAnswer(page.networkManager()));
        // Qt's access manager sends a GET again when the connection closes unanswered.
        QVERIFY(!run.cloud.requests().isEmpty());
        QCOMPARE(run.cloud.requests().first().path, QStringLiteral("/cloud/check/latestversion.php"));
        QCOMPARE(run.cloud.requests().first().query.toString(), QStringLiteral("PLATFORM=WINDOWS"));

        // Without a box the check has failed: the label shows the reason, the keys stay as they
        // were and no address opens. The rest of the function applies only to a usable answer.
        if (title.isEmpty()) {
            QCOMPARE(page.lastCheckLabel()->text(), opened);
            QCOMPARE(run.boxes.count(), 0);
            QVERIFY2(F::keysMismatch(false).isEmpty(), qPrintable(F::keysMismatch(false)));
            QVERIFY(run.urls.urls().isEmpty());
            return;
        }
        QVERIFY(run.boxes.waitForBoxes(1));
        const MessageBoxWatch::Seen box = run.boxes.seen().first();
        const QString release = QStringLiteral("1.0.1");
        QVERIFY2(F::boxMismatch(box, title, release).isEmpty(), qPrintable(F::boxMismatch(box, title, release)));
        QCOMPARE(box.parent.data(), &page);
        // The keys follow the box, whichever button closed it.
        QVERIFY(!run.recordedBeforeBox);
        // Berlin's wall clock at the pinned moment, the day and the month
        // named in the system's language (German here, see CMakeLists.txt).
        QTRY_COMPARE(page.lastCheckLabel()->text(), lastCheckLine(QStringLiteral("Mo. März 11 00:30:00 2024")));
        QVERIFY2(F::keysMismatch(true).isEmpty(), qPrintable(F::keysMismatch(true)));
        // An empty expectation stands for an empty list, so the Close row and the rows for the
        // latest release also prove that no browser page was opened.
        QCOMPARE(run.urls.urls(), opened.isEmpty() ? QList<QUrl>() : QList<QUrl>({ QUrl(opened) }));
        // The box has to be gone once it is closed. If it stayed a child of the page, repeated
        // checks would pile boxes up.
        QVERIFY(page.findChildren<BWMessageBox *>().isEmpty());
    }

    // Both checks run on one page, because the failure text and the date of the last check share a
    // label and the second result has to replace the first completely.
    void aGoodAnswerReplacesTheFailureText()
    {
        CloudServiceDouble cloud;
        F::serve(cloud, Reply::closeConnection());
        UpdatePage page;
        page.checkButton()->click();
        QVERIFY(F::waitForAnswer(page.networkManager()));
        QCOMPARE(page.lastCheckLabel()->text(), kClosed);

        // The reply is swapped on the running service, so the second click reaches the same
        // address and gets a different answer.
        cloud.setReply(QStringLiteral("/cloud/check/latestversion.php"), Reply::ok("<release=1.0.0>"));
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        page.checkButton()->click();
        QVERIFY(F::waitForAnswer(page.networkManager()));
        QVERIFY(boxes.waitForBoxes(1));
        QTRY_COMPARE(page.lastCheckLabel()->text(), lastCheckLine(F::localNowText()));
    }

    void eachPressSendsItsOwnRequest()
    {
        CloudServiceDouble cloud;
        F::serve(cloud, Reply::ok("<release=1.0.2>"));
        UrlCatcher urls;
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Info });
        UpdatePage page;
        // The second click comes before the event loop has run again, so the first request is
        // still open. The button must neither ignore the second press nor drop the first request.
        page.checkButton()->click();
        page.checkButton()->click();
        QVERIFY(cloud.waitForRequests(2));
        QVERIFY(boxes.waitForBoxes(2));
        QCOMPARE(boxes.seen().at(1).text, QStringLiteral("Newer release available"));
        QTRY_COMPARE(urls.urls().size(), 2);
        const QList<QUrl> opened = urls.urls();
        // The sets make the comparison independent of the order of opening. Together with the size
        // of 2 checked above, this shows that each address was opened exactly once.
        QCOMPARE(QSet<QUrl>(opened.begin(), opened.end()),
                 QSet<QUrl>({ QUrl(F::productPage()), QUrl(F::productPage() + QStringLiteral("?INFO")) }));
        QTRY_COMPARE(page.lastCheckLabel()->text(), lastCheckLine(F::localNowText()));
        // Polled, since the managers may be deleted a little after the boxes close. None may
        // remain as a child of the page, or every press would leave one behind.
        QTRY_VERIFY(page.findChildren<QNetworkAccessManager *>().isEmpty());
    }

    void aRedirectIsNotFollowed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("target"); // http, https (another host) or same (this one)
        QTest::newRow("307 to another http host") << 307 << "http";
        QTest::newRow("301 to another https host") << 301 << "https";
        QTest::newRow("307 to the same host") << 307 << "same";
    }
    // The page names the address; nothing goes there and no check is noted.
    void aRedirectIsNotFollowed()
    {
        QFETCH(int, status);
        QFETCH(QString, target);
        CloudServiceDouble other; // stands for another host
        // The empty reply is only a placeholder. The redirect target can depend on the address of
        // run.cloud itself, so the real reply is set once that service exists.
        F::Run run(Reply(), MessageBoxWatch::Accept);
        run.cloud.setReply(UpdateCheckReply::path(), Reply::redirect(status, run.cloud.redirectLocation(target, other)));
        UpdatePage page;
        page.checkButton()->click();
        QVERIFY(F::waitForAnswer(page.networkManager()));
        // Another path of the same service is no other service to enter.
        const QString told = target == QLatin1String("same")
            ? QStringLiteral("The cloud service answered with a redirection to another of its own addresses, %1 "
                             "(HTTP status %2), instead of an answer. Redirections are not followed; nothing was "
                             "sent there.")
            : QStringLiteral("The cloud service sent the request on to another address, %1 (HTTP status %2). "
                             "Nothing was sent there; if you trust that address, enter it in the setting "
                             "\"cloudServiceUrl\" and log in to it.");
        // arg() fills the lowest marker that is left, so the address goes into %1 and the status
        // into %2.
        QCOMPARE(page.lastCheckLabel()->text(), told.arg(run.cloud.shownRedirect(target, other)).arg(status));
        // Nothing of the page is out: an answer is never taken further to
        // the address it names.
        QCOMPARE(CloudServiceDouble::repliesUnderWay(&page), 0);
        // Connections are counted here, not requests, so even an opened connection without a
        // request would be noticed. For the "same" row it is the request count of 1 below that
        // shows nothing was followed.
        QCOMPARE(other.connectionCount(), 0);
        QCOMPARE(run.cloud.requests().size(), 1);
        QCOMPARE(run.boxes.count(), 0);
        QVERIFY2(F::keysMismatch(false).isEmpty(), qPrintable(F::keysMismatch(false)));
    }

    void anEndlessAnswerIsGivenUp_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("shown");
        const QString large = QStringLiteral("The cloud service sent more than 65536 bytes.");
        // The cast comes before the shift, which gives 1073741824 bytes in 64-bit arithmetic. The
        // size limit has to act with an announced length and without one.
        QTest::newRow("1 GiB announced") << Reply::stream(qint64(1) << 30, true) << large;
        QTest::newRow("1 GiB, no length") << Reply::stream(qint64(1) << 30, false) << large;
        // The body is 215 bytes long and starts with a well-formed newer release. Bytes keep
        // coming, so it is the overall deadline that ends the request, and the part received must
        // not be taken for an answer.
        QTest::newRow("one byte at a time")
            << Reply::trickle("<release=1.0.1>" + QByteArray(200, ' '), 50)
            << "The cloud service did not answer in time: the request was given up after 1 s (setting "
               "\"cloudShortRequestDeadlineMs\").";
    }
    // The version document is small: a larger answer is cut off while it
    // arrives, and one that never ends meets the request's deadline.
    void anEndlessAnswerIsGivenUp()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, shown);
        // Set before the request is made. The 1000 ms here are the "1 s" in the expected text of
        // the slow row.
        QSettings().setValue(CloudEndpoint::deadlineKey(CloudEndpoint::Deadline::Short), 1000);
        F::Run run(reply, MessageBoxWatch::Accept);
        UpdatePage page;
        page.checkButton()->click();
        QVERIFY(F::waitForAnswer(page.networkManager()));
        QCOMPARE(page.lastCheckLabel()->text(), shown);
        // The service may have sent more than the 65536 bytes allowed, because socket buffers
        // accept data that the page never reads. 4194304 bytes leaves room for that and is still
        // far below the 1 GiB on offer.
        QVERIFY2(run.cloud.streamedBytes() < 4 * 1024 * 1024, qPrintable(QString::number(run.cloud.streamedBytes())));
        QCOMPARE(run.boxes.count(), 0);
        QVERIFY2(F::keysMismatch(false).isEmpty(), qPrintable(F::keysMismatch(false)));
    }

    // A refused service address is not swapped for the default service:
    // the page says why, and no check is made.
    void aRefusedServiceAddressChecksNothing()
    {
        RefusedAddressTrap trap;
        trap.useAddress(QStringLiteral("http://sync.example.org"));
        UpdatePage page;
        page.checkButton()->click();
        // The refusal comes before any network object is created, so there is no answer to wait
        // for and the label can be compared straight away.
        QVERIFY(!page.networkManager());
        const QString refusal = CloudEndpoint::refusal();
        // The text has to name the setting, so that the user knows which entry to change.
        QVERIFY2(refusal.contains(QLatin1String("\"cloudServiceUrl\"")), qPrintable(refusal));
        QCOMPARE(page.lastCheckLabel()->text(), refusal);
        const QString arrived = trap.arrivals();
        QVERIFY2(arrived.isEmpty(), qPrintable(arrived));
        QVERIFY2(F::keysMismatch(false).isEmpty(), qPrintable(F::keysMismatch(false)));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc file included below must follow the class
// definition.
TESSALY_TEST_MAIN(TestUpdatePage)
#include "tst_updatepage.moc"
