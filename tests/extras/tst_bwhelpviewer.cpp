#include "AppGlobals.h"
#include "BWHelpViewer.h"
#include "TestMain.h"
#include "TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLayout>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

const int kLoadTimeoutMs = 60000;

QString helpFolder()
{
    return QStringLiteral(TESSALY_QML_DIR) + QStringLiteral("/Help");
}

// The text the page shows, as the web view has it.
QString pageText(QWebEngineView *view)
{
    QString text;
    bool done = false;
    view->page()->toPlainText([&](const QString &t) {
        text = t;
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000)
        QTest::qWait(10);
    return text;
}

} // namespace

class TestBWHelpViewer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The build puts the help pages beside the tests as beside the program.
        setAppDirPath(QStringLiteral(TESSALY_QML_DIR).section(QLatin1Char('/'), 0, -2));
    }

    void opensAPageAndShowsItselfWhenLoaded()
    {
        BWHelpViewer viewer;
        QVERIFY(!viewer.isVisible());
        QCOMPARE(viewer.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(viewer.webView()->parentWidget(), &viewer);
        QVERIFY(viewer.windowTitle().isEmpty());

        QSignalSpy loaded(viewer.webView(), &QWebEngineView::loadFinished);
        viewer.showHelp(QStringLiteral("shortcutswin.html"));
        // Loading does not show the window by itself.
        QVERIFY(!viewer.isVisible());
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QCOMPARE(loaded.first().first().toBool(), true);
        QVERIFY(viewer.isVisible());
        QCOMPARE(viewer.size(), QSize(500, 480));
        QCOMPARE(viewer.webView()->url(), QUrl::fromLocalFile(helpFolder() + QStringLiteral("/shortcutswin.html")));
        QCOMPARE(viewer.webView()->title(), QStringLiteral("Keyboard Shortcuts"));
        const QString text = pageText(viewer.webView());
        QVERIFY2(text.contains(QLatin1String("Ctrl+1")) && text.contains(QLatin1String("Inbox")), qPrintable(text));
        // The heading in the colour of the style sheet beside the page.
        int headingPixels = 0;
        QElapsedTimer clock;
        clock.start();
        while (headingPixels < 20 && clock.elapsed() < 10000) {
            QTest::qWait(50);
            const QImage shot = TestEnvironment::grab(&viewer, QStringLiteral("help-viewer-shortcuts"));
            headingPixels = 0;
            for (int y = 0; y < qMin(shot.height(), 120); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    headingPixels += qAbs(c.red() - 0x1d) < 30 && qAbs(c.green() - 0x3f) < 30 && qAbs(c.blue() - 0x78) < 30;
                }
            }
        }
        QVERIFY2(headingPixels >= 20, qPrintable(QString::number(headingPixels)));
    }

    void everyLoadSetsTheSizeBack()
    {
        BWHelpViewer viewer;
        QSignalSpy loaded(viewer.webView(), &QWebEngineView::loadFinished);
        viewer.showHelp(QStringLiteral("index.html"));
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QVERIFY(viewer.isVisible());

        // Another page in the open window.
        viewer.resize(700, 300);
        viewer.showHelp(QStringLiteral("lists.html"));
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QCOMPARE(viewer.size(), QSize(500, 480));
        QCOMPARE(viewer.webView()->title(), QStringLiteral("Lists and reviews"));

        // A link followed inside the viewer.
        viewer.resize(650, 350);
        viewer.webView()->page()->runJavaScript(
            QStringLiteral("document.querySelector('a[href=\"shortcutswin.html\"]').click();"));
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QCOMPARE(viewer.webView()->url().fileName(), QStringLiteral("shortcutswin.html"));
        QCOMPARE(viewer.size(), QSize(500, 480));

        // Closing only hides; the next page shows it again.
        viewer.close();
        QVERIFY(!viewer.isVisible());
        viewer.showHelp(QStringLiteral("items.html"));
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QVERIFY(viewer.isVisible());
    }

    // Without a window manager there is no title bar to close the window
    // with: its keys close it, typed into the page.
    void closesByItsKeys_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
    }
    void closesByItsKeys()
    {
        QFETCH(QKeySequence, keys);
        BWHelpViewer viewer;
        QSignalSpy loaded(viewer.webView(), &QWebEngineView::loadFinished);
        viewer.showHelp(QStringLiteral("shortcutswin.html"));
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QVERIFY(viewer.isVisible());
        viewer.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        QWidget *page = viewer.webView()->focusProxy();
        QVERIFY(page);
        page->setFocus();
        QTRY_VERIFY(page->hasFocus());
        // Other keys leave it open. Its keys close it as they are typed (a
        // shortcut of the window): once the clicks return, one that took
        // them has closed it.
        QTest::keyClick(page, Qt::Key_Down);
        QTest::keyClick(page, Qt::Key_W);
        QVERIFY(viewer.isVisible());
        QTest::keySequence(page, keys);
        QTRY_VERIFY(!viewer.isVisible());
        // Closing only hides: the next page shows it again.
        viewer.showHelp(QStringLiteral("index.html"));
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QVERIFY(viewer.isVisible());
    }

    void aMissingPageOpensTheWindowAnyway()
    {
        BWHelpViewer viewer;
        QSignalSpy loaded(viewer.webView(), &QWebEngineView::loadFinished);
        viewer.showHelp(QStringLiteral("no-such-page.html"));
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QCOMPARE(loaded.first().first().toBool(), false);
        QVERIFY(viewer.isVisible());
        QCOMPARE(viewer.size(), QSize(500, 480));
    }

    // Every page the viewer can reach lies in the help folder.
    void helpPagesLinkOnlyToEachOther()
    {
        const QStringList pages = QDir(helpFolder()).entryList({ QStringLiteral("*.html") }, QDir::Files);
        QVERIFY(pages.contains(QStringLiteral("shortcutswin.html")));
        QVERIFY(pages.contains(QStringLiteral("index.html")));
        static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
        for (const QString &page : pages) {
            QFile f(helpFolder() + QLatin1Char('/') + page);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            QVERIFY2(html.contains(QLatin1String("<title>")), qPrintable(page));
            auto it = link.globalMatch(html);
            while (it.hasNext()) {
                const QString target = it.next().captured(1);
                QVERIFY2(QFile::exists(helpFolder() + QLatin1Char('/') + target),
                         qPrintable(page + QStringLiteral(" links to ") + target));
            }
        }
    }
};

TESSALY_TEST_MAIN(TestBWHelpViewer)
#include "tst_bwhelpviewer.moc"
