/*
 * Drives a real welcome window through its pages and checks what it shows, stores and asks for.
 * Before each test, or each data row, init clears the stored setting, builds a main window and
 * hangs a fresh welcome window under it; cleanup destroys both through the parent. The tests find
 * buttons by object name, click them, and wait on the event loop where a slide has to finish.
 * Clicks are then judged by caught web addresses, by message boxes, by recorded signals or by the
 * stored setting. The helpers slideTo and slideBack carry the checks that hold for each page
 * change, so tests needing another page go through them.
 */
#include "AppGlobals.h"
#include "BWFirstRunWelcomeWindow.h"
#include "MessageBoxWatch.h"
#include "PreferencesDialog.h"
#include "TestMain.h"
#include "UrlCatcher.h"
#include "WidgetTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

namespace {

// Has to match the key the window itself reads and writes; otherwise init would clear the wrong
// entry and storedValue would come back empty.
const QString kKey = QStringLiteral("showFirstRunWelcomeDialog");

// Object names, not captions. They must match the names set on the window's widgets, since
// button() looks them up with findChild.
const QStringList kSideBar = { "quickIntroButton", "onlineManualsButton", "sideTutorialButton",
                               "contextsButton",   "aidButton",           "raciButton" };
const QStringList kSetupPage = { "setupBackButton", "createTutorialButton", "setupTutorialButton", "importButton" };
const QStringList kSyncPage = { "syncBackButton", "cloudManualButton", "cloudSetupButton", "wifiManualButton" };

// A fresh QSettings object sees what another one in this process has just set, so no sync is
// needed first. A missing key gives an empty string, which differs from both "0" and "1".
QString storedValue()
{
    const QSettings settings;
    return settings.value(kKey).toString();
}

// A point where two pictures of the same size differ clearly.
QPoint whereTheyDiffer(const QImage &a, const QImage &b)
{
    // Samples every third pixel each way and adds up the three channel differences: 100 + 60 + 50
    // = 210 counts as different, 100 + 50 + 50 = 200 does not. Both pictures must have the same
    // size, because the bounds come from the first alone. Without a hit, or with a null first
    // picture, the result is (-1, -1), which callers must test for.
    for (int y = 0; y < a.height(); y += 3)
        for (int x = 0; x < a.width(); x += 3) {
            const QColor ca = a.pixelColor(x, y);
            const QColor cb = b.pixelColor(x, y);
            if (qAbs(ca.red() - cb.red()) + qAbs(ca.green() - cb.green()) + qAbs(ca.blue() - cb.blue()) > 200)
                return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

} // namespace

class TestBWFirstRunWelcomeWindow : public QObject
{
    Q_OBJECT
private:
    // Owns the welcome window too, by Qt parentage. Resetting it is what ends m_window, which must
    // not be deleted separately.
    std::unique_ptr<QWidget> m_mainWindow;
    BWFirstRunWelcomeWindow *m_window = nullptr;

    QAbstractButton *button(const QString &name) const
    {
        // The search goes through all descendants of the window. A name that isn't found gives
        // null and a warning in the test log, so a failed check can be traced to the button.
        auto *b = m_window->findChild<QAbstractButton *>(name);
        if (!b)
            qWarning() << "no button" << name;
        return b;
    }
    QLabel *slideLabel() const { return m_window->findChild<QLabel *>(QStringLiteral("slideLabel")); }

    bool allVisible(const QStringList &names) const
    {
        // isVisible() is true only when the button and its ancestors up to the window are shown,
        // so a hidden window makes this false as well.
        for (const QString &name : names)
            if (!button(name) || !button(name)->isVisible())
                return false;
        return true;
    }
    bool noneVisible(const QStringList &names) const
    {
        // A missing button counts as a failure here too. Otherwise a renamed button would pass as
        // hidden without having been looked at.
        for (const QString &name : names)
            if (!button(name) || button(name)->isVisible())
                return false;
        return true;
    }
    // Each of these buttons is the widget found at its middle: nothing
    // covers it.
    void verifyOnTop(const QStringList &names) const
    {
        for (const QString &name : names) {
            // The null check returns from this helper before b is used. childAt() expects window
            // coordinates while geometry() is relative to the button's parent, so the comparison
            // relies on the buttons being direct children of the window.
            QAbstractButton *b = button(name);
            QVERIFY(b);
            QCOMPARE(m_window->childAt(b->geometry().center()), b);
        }
    }
    // Clicks a "next" button and returns once the new page stands. The side bar must be hidden as
    // soon as click() returns, since no events have been processed in between, and must be back by
    // the time the page's buttons appear. The picture label then covers rows 1 to 478, so the
    // buttons have to be raised above it; verifyOnTop would find the label instead if they were
    // not.
    void slideTo(const QString &next, const QStringList &page)
    {
        QVERIFY(button(next)->isVisible());
        button(next)->click();
        QVERIFY(noneVisible(kSideBar));
        QTRY_VERIFY_WITH_TIMEOUT(allVisible(page), 2000);
        QVERIFY(allVisible(kSideBar));
        QCOMPARE(slideLabel()->geometry(), QRect(0, 1, 800, 478));
        verifyOnTop(page);
        verifyOnTop(kSideBar);
    }
    // The reverse of slideTo, valid only while a page is up. The buttons of both pages must be
    // gone right after the click, before the picture has moved away. At the end the label still
    // exists but has shrunk to zero height at y = 478, so it covers nothing on the start page.
    void slideBack(const QString &back)
    {
        button(back)->click();
        QVERIFY(noneVisible(kSetupPage));
        QVERIFY(noneVisible(kSyncPage));
        QTRY_VERIFY_WITH_TIMEOUT(allVisible({ "nextSetupButton", "nextSyncButton" }), 2000);
        QCOMPARE(slideLabel()->geometry(), QRect(0, 478, 800, 0));
        QCOMPARE(m_window->currentSlide(), 0);
        verifyOnTop({ "nextSetupButton", "nextSyncButton" });
        verifyOnTop(kSideBar);
    }

private Q_SLOTS:
    void init()
    {
        // Comes before the window is built, because the constructor reads the setting for its
        // check box. With the key gone the box starts ticked, whatever an earlier test stored.
        QSettings().remove(kKey);
        m_mainWindow = std::make_unique<QWidget>();
        m_mainWindow->resize(1000, 700);
        m_mainWindow->show();
        m_window = new BWFirstRunWelcomeWindow(m_mainWindow.get());
        // showFirstRunWelcomeDialog() takes no argument and shows the registered window, so the
        // registration has to come first.
        setFirstRunWelcomeWindow(m_window);
        showFirstRunWelcomeDialog();
        QVERIFY(m_window->isVisible());
    }
    void cleanup()
    {
        // Deletes the welcome window as a child of the main window. The global pointer must then
        // read null, and m_window must not be used until the next init sets it.
        m_mainWindow.reset();
        QVERIFY(!firstRunWelcomeWindow());
    }

    void startPage()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Welcome"));
        QCOMPARE(m_window->parentWidget(), m_mainWindow.get());
        QVERIFY(!m_window->isModal());
        QCOMPARE(m_window->width(), 800);
        QVERIFY(m_window->height() > 480);
        // Equal minimum and maximum sizes mean the user can't resize the window, which the fixed
        // button positions below depend on.
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
        QCOMPARE(m_window->currentSlide(), 0);
        QVERIFY(allVisible({ "nextSetupButton", "nextSyncButton" }));
        QVERIFY(allVisible(kSideBar));
        QVERIFY(noneVisible(kSetupPage));
        QVERIFY(noneVisible(kSyncPage));
        // The label for the sliding picture is made only when a slide starts, so on a fresh window
        // the lookup finds nothing.
        QVERIFY(!slideLabel());
        QCOMPARE(button(QStringLiteral("nextSetupButton"))->geometry(), QRect(20, 350, 220, 90));
        QCOMPARE(button(QStringLiteral("nextSyncButton"))->geometry(), QRect(270, 350, 220, 90));
        QCOMPARE(button(QStringLiteral("quickIntroButton"))->geometry(), QRect(550, 235, 230, 22));
        QCOMPARE(button(QStringLiteral("raciButton"))->geometry(), QRect(550, 415, 230, 22));
        verifyOnTop(kSideBar);

        const QImage shot = TestEnvironment::grab(m_window, QStringLiteral("bwfirstrunwelcomewindow-start.png"));
        // The start picture fills the top 800 x 480.
        const QImage background(QStringLiteral(":/Pictorium Desktop/FirstRunWelcomePage.png"));
        QCOMPARE(background.size(), QSize(800, 480));
        // The three points lie clear of the buttons checked above. For example, the two "next"
        // buttons end at y = 439, above (400, 470), and the side bar ends at x = 779, left of
        // (795, 100).
        for (const QPoint &at : { QPoint(5, 5), QPoint(400, 470), QPoint(795, 100) })
            QCOMPARE_PIXEL(shot, at.x(), at.y(), background.pixelColor(at), 3);
    }

    void showOnOpenBoxStartsFromTheSetting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("ticked");
        // An invalid QVariant stands for no stored value. Only that and "1" tick the box; other
        // text, even "2" or "yes", leaves it clear.
        QTest::newRow("missing") << QVariant() << true;
        QTest::newRow("1") << QVariant(QStringLiteral("1")) << true;
        QTest::newRow("0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("2") << QVariant(QStringLiteral("2")) << false;
        QTest::newRow("junk") << QVariant(QStringLiteral("yes")) << false;
    }
    void showOnOpenBoxStartsFromTheSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, ticked);
        {
            // The inner block ends this object before the window below is built and reads the
            // setting.
            QSettings settings;
            if (stored.isValid())
                settings.setValue(kKey, stored);
        }
        // A second window is needed because the one from init read its setting before this row
        // stored a value. It lives on the stack and goes before its parent does.
        BWFirstRunWelcomeWindow window(m_mainWindow.get());
        QCOMPARE(window.showOnOpenBox()->isChecked(), ticked);
        QCOMPARE(window.showOnOpenBox()->text(), QStringLiteral("Show this window when Tessaly opens"));
        // Reading the setting writes nothing.
        QCOMPARE(QSettings().value(kKey), stored);
    }

    void showOnOpenBoxWritesAtOnce()
    {
        QCheckBox *box = m_window->showOnOpenBox();
        QVERIFY(box->isChecked());
        // Clicks near the left edge, where the box's indicator is drawn. A check box reacts only
        // on its indicator and text, so the middle of a wide one might miss.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(!box->isChecked());
        QCOMPARE(storedValue(), QStringLiteral("0"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QCOMPARE(storedValue(), QStringLiteral("1"));
        QVERIFY(m_window->isVisible());
    }

    // Next, back, the other next: each page brings its own picture and
    // buttons, and the side bar lies above the picture after every slide.
    void pagesSlideInAndOut()
    {
        const QImage setupPicture(QStringLiteral(":/Pictorium Desktop/FirstRunWelcomePageSetup01.png"));
        const QImage syncPicture(QStringLiteral(":/Pictorium Desktop/FirstRunWelcomePageSync01.png"));
        QCOMPARE(setupPicture.size(), QSize(800, 478));
        QCOMPARE(syncPicture.size(), QSize(800, 478));
        const QPoint differs = whereTheyDiffer(setupPicture, syncPicture);
        QVERIFY(differs.x() >= 0);
        // The picture starts at y = 1 in the window, so a point (30, 60) in the picture is at (30,
        // 61) in the grabbed image.
        const QPoint inWindow = differs + QPoint(0, 1);

        slideTo(QStringLiteral("nextSetupButton"), kSetupPage);
        QCOMPARE(m_window->currentSlide(), 1);
        QVERIFY(noneVisible({ "nextSetupButton", "nextSyncButton" }));
        QVERIFY(noneVisible(kSyncPage));
        QImage shot = TestEnvironment::grab(m_window, QStringLiteral("bwfirstrunwelcomewindow-setup.png"));
        QCOMPARE_PIXEL(shot, inWindow.x(), inWindow.y(), setupPicture.pixelColor(differs), 3);

        // The way back is part of the test: the second page has to slide in over a label that has
        // already been used and shrunk.
        slideBack(QStringLiteral("setupBackButton"));

        slideTo(QStringLiteral("nextSyncButton"), kSyncPage);
        QCOMPARE(m_window->currentSlide(), 2);
        QVERIFY(noneVisible(kSetupPage));
        shot = TestEnvironment::grab(m_window, QStringLiteral("bwfirstrunwelcomewindow-sync.png"));
        QCOMPARE_PIXEL(shot, inWindow.x(), inWindow.y(), syncPicture.pixelColor(differs), 3);

        slideBack(QStringLiteral("syncBackButton"));
    }

    // The page rises from the bottom edge of the picture.
    void slideMovesOverTime()
    {
        button(QStringLiteral("nextSetupButton"))->click();
        QLabel *slide = slideLabel();
        QVERIFY(slide);
        const int startTop = slide->geometry().top();
        QVERIFY2(startTop > 400, qPrintable(QString::number(startTop)));
        // Waits for a position strictly between start and end, so a picture that jumped straight
        // to its place would fail here.
        QTRY_VERIFY_WITH_TIMEOUT(slide->geometry().top() < startTop && slide->geometry().top() > 1, 2000);
        // The lower edge stays put while the top rises. QRect::bottom() is top + height - 1: 477
        // for the collapsed label at 478 with height 0, and 478 for the full one at 1 with height
        // 478.
        QVERIFY(slide->geometry().bottom() >= 477);
        QTRY_COMPARE_WITH_TIMEOUT(slide->geometry(), QRect(0, 1, 800, 478), 2000);
    }

    // Closing keeps the page: shown again, the window is where it was left.
    void closeHidesAndKeepsThePage()
    {
        slideTo(QStringLiteral("nextSetupButton"), kSetupPage);
        QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        QVERIFY(!m_window->isVisible());
        // The global pointer is still set, so closing has hidden the window, not deleted it. The
        // same must hold for close() further down, which goes without the button.
        QVERIFY(firstRunWelcomeWindow());
        showFirstRunWelcomeDialog();
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->currentSlide(), 1);
        QVERIFY(allVisible(kSetupPage));
        QVERIFY(allVisible(kSideBar));

        m_window->close();
        QVERIFY(!m_window->isVisible());
        QVERIFY(firstRunWelcomeWindow());
    }

    void buttonsOpenTheirWebPages_data()
    {
        // An empty "next" means the button is pressed on the start page; otherwise it names the
        // button that leads to the page first. The page travels as an int and is cast back to
        // WebPage in the test.
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("page");
        QTest::newRow("quick intro") << "" << "quickIntroButton" << int(BWFirstRunWelcomeWindow::QuickIntro);
        QTest::newRow("manuals") << "" << "onlineManualsButton" << int(BWFirstRunWelcomeWindow::OnlineManuals);
        QTest::newRow("contexts") << "" << "contextsButton" << int(BWFirstRunWelcomeWindow::ContextsLesson);
        QTest::newRow("aid") << "" << "aidButton" << int(BWFirstRunWelcomeWindow::AidLesson);
        QTest::newRow("raci") << "" << "raciButton" << int(BWFirstRunWelcomeWindow::RaciLesson);
        QTest::newRow("side bar on the setup page")
            << "nextSetupButton" << "contextsButton" << int(BWFirstRunWelcomeWindow::ContextsLesson);
        QTest::newRow("side bar on the sync page")
            << "nextSyncButton" << "quickIntroButton" << int(BWFirstRunWelcomeWindow::QuickIntro);
        QTest::newRow("cloud manual") << "nextSyncButton" << "cloudManualButton"
                                      << int(BWFirstRunWelcomeWindow::CloudSyncManual);
        QTest::newRow("wifi manual") << "nextSyncButton" << "wifiManualButton"
                                     << int(BWFirstRunWelcomeWindow::WifiSyncManual);
    }
    void buttonsOpenTheirWebPages()
    {
        QFETCH(QString, next);
        QFETCH(QString, name);
        QFETCH(int, page);
        // Has to be in place before the click so that the address lands in its list and not in a
        // browser.
        UrlCatcher catcher({ QStringLiteral("https"), QStringLiteral("http") });
        if (!next.isEmpty())
            slideTo(next, next == QLatin1String("nextSetupButton") ? kSetupPage : kSyncPage);
        QTest::mouseClick(button(name), Qt::LeftButton);
        // Comparing whole lists also fails when the click opens nothing or opens a page twice.
        QCOMPARE(catcher.opened,
                 QList<QUrl> { BWFirstRunWelcomeWindow::webPageUrl(BWFirstRunWelcomeWindow::WebPage(page)) });
    }

    // No catcher: the offscreen platform opens no page, as a desktop
    // without a browser; each button says so over the window.
    void buttonsWithoutABrowserTellSo_data() { buttonsOpenTheirWebPages_data(); }
    void buttonsWithoutABrowserTellSo()
    {
        QFETCH(QString, next);
        QFETCH(QString, name);
        QFETCH(int, page);
        if (!next.isEmpty())
            slideTo(next, next == QLatin1String("nextSetupButton") ? kSetupPage : kSyncPage);
        // Set up before the click that brings up the box, and told to accept it.
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        QTest::mouseClick(button(name), Qt::LeftButton);
        QVERIFY(boxes.waitForBoxes(1, 3000));
        const MessageBoxWatch::Seen notice = boxes.seen().first();
        QCOMPARE(notice.windowTitle, QStringLiteral("No Web Browser"));
        const QUrl url = BWFirstRunWelcomeWindow::webPageUrl(BWFirstRunWelcomeWindow::WebPage(page));
        QVERIFY2(notice.shownInformativeText.contains(url.toDisplayString()), qPrintable(notice.shownInformativeText));
        QCOMPARE(notice.parent.data(), m_window);
        QVERIFY(m_window->isVisible());
    }

    // Seven pages, each its own address on the maker's site.
    void webPagesAreDistinct()
    {
        QSet<QUrl> urls;
        // Steps through the enum by number, so it relies on these two being the ends of an
        // unbroken run. Two pages sharing an address would leave six entries in the set. A page
        // added to the enum needs the count, and perhaps the upper end, changed.
        for (int page = BWFirstRunWelcomeWindow::QuickIntro; page <= BWFirstRunWelcomeWindow::WifiSyncManual; ++page) {
            const QUrl url = BWFirstRunWelcomeWindow::webPageUrl(BWFirstRunWelcomeWindow::WebPage(page));
            QVERIFY2(url.isValid() && url.scheme() == QLatin1String("https"), qPrintable(url.toString()));
            urls.insert(url);
        }
        QCOMPARE(urls.size(), 7);
    }

    // What belongs to the main window is asked for; nothing opens here.
    void buttonsAskTheMainWindow_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("request");
        QTest::newRow("side bar tutorial") << "" << "sideTutorialButton" << "tutorial";
        QTest::newRow("setup page tutorial") << "nextSetupButton" << "setupTutorialButton" << "tutorial";
        QTest::newRow("tutorial entries") << "nextSetupButton" << "createTutorialButton" << "entries";
        QTest::newRow("import") << "nextSetupButton" << "importButton" << "import";
        // The page index is part of the expected text, so this row checks the signal's argument as
        // well as the signal.
        QTest::newRow("cloud sync set-up")
            << "nextSyncButton" << "cloudSetupButton"
            << QStringLiteral("options page %1").arg(int(PreferencesDialog::CloudSyncPageIndex));
    }
    void buttonsAskTheMainWindow()
    {
        QFETCH(QString, next);
        QFETCH(QString, name);
        QFETCH(QString, request);
        UrlCatcher catcher({ QStringLiteral("https"), QStringLiteral("http") });
        // Each signal adds its own word here. Comparing with a one-entry list thus shows that the
        // right signal came, once, and none of the other three.
        QStringList asked;
        QList<QWidget *> messageParents;
        // The lambdas hold local variables by reference, and the connections last until cleanup
        // destroys the window. Nothing may emit these signals after the test has returned.
        connect(m_window, &BWFirstRunWelcomeWindow::showTutorialRequested, this, [&] { asked << "tutorial"; });
        connect(m_window, &BWFirstRunWelcomeWindow::createTutorialRequested, this, [&](QWidget *parent) {
            asked << "entries";
            messageParents << parent;
        });
        connect(m_window, &BWFirstRunWelcomeWindow::importRequested, this, [&] { asked << "import"; });
        connect(m_window, &BWFirstRunWelcomeWindow::preferencesRequested, this,
                [&](int page) { asked << QStringLiteral("options page %1").arg(page); });
        if (!next.isEmpty())
            slideTo(next, next == QLatin1String("nextSetupButton") ? kSetupPage : kSyncPage);

        QTest::mouseClick(button(name), Qt::LeftButton);
        // Compared without waiting: the slots run directly within the emit, so the request has to
        // be made during the click itself.
        QCOMPARE(asked, QStringList { request });
        // This signal also hands over a parent widget, which must be the welcome window and not
        // the main window.
        if (request == QLatin1String("entries"))
            QCOMPARE(messageParents, QList<QWidget *> { m_window });
        QVERIFY(catcher.opened.isEmpty());
        // The window stays open beside what it asked for.
        QVERIFY(m_window->isVisible());
    }

    // Called while already on the start page, nothing slides and the side
    // bar stays.
    void backOnTheStartPageKeepsTheSideBar()
    {
        // Called directly, as no back button is visible on this page. The checks follow without
        // waiting, so hiding the side bar even for a moment, as a real slide does, would fail.
        m_window->slideOutShow(0);
        QVERIFY(allVisible(kSideBar));
        QVERIFY(allVisible({ "nextSetupButton", "nextSyncButton" }));
        QCOMPARE(m_window->currentSlide(), 0);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included by name after
// it.
TESSALY_TEST_MAIN(TestBWFirstRunWelcomeWindow)
#include "tst_bwfirstrunwelcomewindow.moc"
