#include "BWMessageBox.h"
#include "MessageBoxWatch.h"
#include "RefusedWriteNotice.h"
#include "TestMain.h"
#include "UnopenedUrlNotice.h"
#include "UpdateCheckReply.h"
#include "UpdateNotice.h"
#include "UrlCatcher.h"

#include <QDir>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

// What the user is told when nothing on this computer takes a page, a mail
// or a file. No URL handler is set unless a case says so: the offscreen
// platform of the tests then opens nothing, as a desktop without a browser,
// mail program or file viewer does.
class TestUnopenedUrlNotice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen")); }

    void tellsWhatWasNotOpened_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("taken"); // a program takes it: nothing to tell
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named"); // what the explanation names
        const QUrl page(QStringLiteral("https://www.brindleworks.com/support/"));
        const QString file = QDir::temp().filePath(QStringLiteral("Task List.pdf"));
        QTest::newRow("web page") << page << false << "No Web Browser" << "The page could not be opened"
                                  << "https://www.brindleworks.com/support/";
        QTest::newRow("mail") << QUrl(QStringLiteral("mailto:help@brindleworks.com")) << false << "No Mail Program"
                              << "The mail could not be opened" << "mail program";
        QTest::newRow("file") << QUrl::fromLocalFile(file) << false << "No Program for the File"
                              << "The file could not be opened" << QDir::toNativeSeparators(file);
        QTest::newRow("web page taken") << page << true << "" << "" << "";
    }
    void tellsWhatWasNotOpened()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, taken);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, named);
        std::unique_ptr<UrlCatcher> program;
        if (taken)
            program = std::make_unique<UrlCatcher>(QStringList { url.scheme() });
        QWidget window;
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        QCOMPARE(UnopenedUrlNotice::openOrTell(&window, url), taken);
        if (taken) {
            QCOMPARE(program->urls(), QList<QUrl>({ url }));
            // Told at once or never.
            QVERIFY(window.findChildren<BWMessageBox *>().isEmpty());
            return;
        }
        QVERIFY(boxes.waitForBoxes(1, 3000));
        const MessageBoxWatch::Seen seen = boxes.seen().first();
        QCOMPARE(seen.windowTitle, title);
        QCOMPARE(seen.text, text);
        QVERIFY2(seen.shownInformativeText.contains(named), qPrintable(seen.shownInformativeText));
        QCOMPARE(seen.parent.data(), &window);
    }

    // "Download" and "Info" of the newer-release box only open pages.
    void updatePagesWithoutABrowser_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QUrl>("page");
        QTest::newRow("download") << int(MessageBoxWatch::Accept) << UpdateNotice::productPage();
        QTest::newRow("info") << int(MessageBoxWatch::Info) << UpdateNotice::productInfoPage();
    }
    void updatePagesWithoutABrowser()
    {
        QFETCH(int, answer);
        QFETCH(QUrl, page);
        QWidget window;
        MessageBoxWatch boxes({ MessageBoxWatch::Answer(answer), MessageBoxWatch::Accept });
        QVERIFY(UpdateNotice::tell(&window, UpdateCheckReply::parse("<release=99.0.0>"), false));
        QVERIFY(boxes.waitForBoxes(2, 3000));
        QCOMPARE(boxes.seen().at(0).text, QStringLiteral("Newer release available"));
        const MessageBoxWatch::Seen notice = boxes.seen().at(1);
        QCOMPARE(notice.windowTitle, QStringLiteral("No Web Browser"));
        QVERIFY2(notice.shownInformativeText.contains(page.toDisplayString()), qPrintable(notice.shownInformativeText));
        QCOMPARE(notice.parent.data(), &window);
    }

    // A notice about a translucent tool window (the details window, the
    // preview) stands over the window it belongs to: in the tool window it
    // would take its transparent look, black buttons and all.
    void noticesStandOverAWindowTheyCanBeReadIn()
    {
        QWidget mainWindow;
        auto *tool = new QWidget(&mainWindow, Qt::Tool | Qt::FramelessWindowHint);
        tool->setAttribute(Qt::WA_TranslucentBackground);
        tool->setStyleSheet(QStringLiteral("background:transparent;"));
        auto *field = new QWidget(tool);
        mainWindow.show();
        tool->show();
        QCOMPARE(BWMessageBox::windowOver(field), &mainWindow);
        QCOMPARE(BWMessageBox::windowOver(&mainWindow), &mainWindow);

        RefusedWriteNotice::tell(field);
        UnopenedUrlNotice::tell(field, QUrl(QStringLiteral("https://www.brindleworks.com/")));
        const QList<BWMessageBox *> boxes = mainWindow.findChildren<BWMessageBox *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(boxes.size(), 2);
        QVERIFY(tool->findChildren<BWMessageBox *>().isEmpty());
        // One at a time, whichever part of the tool window asks.
        RefusedWriteNotice::tell(tool);
        QCOMPARE(mainWindow.findChildren<BWMessageBox *>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
        qDeleteAll(boxes);
    }
};

TESSALY_TEST_MAIN(TestUnopenedUrlNotice)
#include "tst_unopenedurlnotice.moc"
