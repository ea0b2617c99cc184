/*
 * Checks the mailto URL that BWSendMessage builds from recipients, subject, body and attachments.
 * One table compares the encoded bytes exactly, a second one parses the URL again with QUrlQuery
 * and expects the original texts, and the last test calls send() and looks at what UrlCatcher
 * received. Each row fills a fresh message through its setters before asking for the URL, so no
 * state passes from one row to the next.
 */
#include "BWSendMessage.h"
#include "TestMain.h"
#include "UrlCatcher.h"

#include <QUrlQuery>

class TestBWSendMessage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void urlText_data()
    {
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("attachments");
        QTest::addColumn<QByteArray>("expected");

        const QStringList none;
        QTest::newRow("subject only") << none << "Hello" << QString() << none
                                      << QByteArray("mailto:?subject=Hello");
        // The two empty texts are treated differently: the subject key stays in the URL with no
        // value, while the body key is left out.
        QTest::newRow("empty subject, empty body")
            << QStringList { "ann@example.org" } << QString() << QString() << none
            << QByteArray("mailto:ann@example.org?subject=");
        QTest::newRow("ampersand in subject") << none << "Q&A" << QString() << none
                                              << QByteArray("mailto:?subject=Q%26A");
        QTest::newRow("body delimiters and quotes")
            << none << "Say \"hi\"" << "a&b=c?d #e \"f\" 100%" << none
            << QByteArray("mailto:?subject=Say%20%22hi%22&body=a%26b%3Dc%3Fd%20%23e%20%22f%22%20100%25");
        // LF, CR LF and a lone CR each turn into a single %0D%0A. An existing CR LF has to count
        // as one break, or "two" would be followed by an empty line.
        QTest::newRow("line breaks become CR LF")
            << none << "Notes" << "one\ntwo\r\nthree\rfour" << none
            << QByteArray("mailto:?subject=Notes&body=one%0D%0Atwo%0D%0Athree%0D%0Afour");
        QTest::newRow("letters outside ASCII from UTF-8")
            << QStringList { QStringLiteral(u"jörg@exämple.de") } << QStringLiteral(u"Grüße") << QStringLiteral(u"€")
            << none << QByteArray("mailto:j%C3%B6rg@ex%C3%A4mple.de?subject=Gr%C3%BC%C3%9Fe&body=%E2%82%AC");
        QTest::newRow("recipients joined, case duplicates dropped")
            << QStringList { "Ann@Example.org", "bob@example.org", "ann@example.org" } << "Hi" << QString() << none
            << QByteArray("mailto:Ann@Example.org,bob@example.org?subject=Hi");
        // A comma separates recipients in the URL, so one inside an address becomes %2C. The
        // characters ', + and @ stay as they are.
        QTest::newRow("recipient delimiters encoded")
            << QStringList { "o'hara+news@example.org", "a,b&c=d?e%f@example.org" } << QString() << QString() << none
            << QByteArray("mailto:o'hara+news@example.org,a%2Cb%26c%3Dd%3Fe%25f@example.org?subject=");
        // Unlike recipients, paths are compared exactly: the third one repeats the first and is
        // dropped, while "A B.txt" stays beside "a b.txt". Each remaining path gets its own
        // attachment key.
        QTest::newRow("attachments, case kept apart")
            << none << "Files" << QString() << QStringList { "D:/a b.txt", "D:/A B.txt", "D:/a b.txt" }
            << QByteArray("mailto:?subject=Files&attachment=D%3A%2Fa%20b.txt&attachment=D%3A%2FA%20B.txt");
        QTest::newRow("everything")
            << QStringList { "support@brindleworks.com" } << "Tessaly" << "Hello" << QStringList { "/tmp/x.pdf" }
            << QByteArray("mailto:support@brindleworks.com?subject=Tessaly&body=Hello&attachment=%2Ftmp%2Fx.pdf");
    }
    void urlText()
    {
        QFETCH(QStringList, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QStringList, attachments);
        QFETCH(QByteArray, expected);

        BWSendMessage message;
        message.setSubject(subject);
        message.setBody(body);
        for (const QString &r : recipients)
            message.addRecipient(r);
        for (const QString &a : attachments)
            message.addAttachment(a);
        const QUrl url = message.mailtoUrl();
        QVERIFY2(url.isValid(), qPrintable(url.errorString()));
        QCOMPARE(url.toEncoded(), expected);
    }

    // Whatever the texts hold, a mail program reading the URL back gets
    // exactly the subject and body that were set.
    void valuesReadBack_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        // Left unencoded, this body would be split at each & and would add a second subject item
        // to the query.
        QTest::newRow("delimiters") << "R&D = 50%? #1" << "a=1&b=2&subject=forged";
        QTest::newRow("quotes and plus") << "\"quoted\" + 'single'" << "1 + 1 = 2";
        QTest::newRow("unicode") << QStringLiteral(u"Café ☕") << QStringLiteral(u"Zürich → Köln");
    }
    void valuesReadBack()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        BWSendMessage message;
        message.setSubject(subject);
        message.setBody(body);
        const QUrlQuery query(message.mailtoUrl());
        // QUrlQuery splits at & and = before it decodes, so a count of two shows that no delimiter
        // from the texts leaked into the URL's structure.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    }

    void sendHandsTheUrlToTheMailProgram()
    {
        UrlCatcher catcher({ QStringLiteral("mailto") });
        BWSendMessage message;
        message.addRecipient(QStringLiteral("support@brindleworks.com"));
        message.setSubject(QStringLiteral("Q&A"));
        message.setBody(QStringLiteral("Line"));
        message.addAttachment(QStringLiteral("/tmp/list.pdf"));
        // Copied before sending, to be compared afterwards: send() must leave the message's fields
        // untouched, which is also why the second call yields the same URL.
        const QStringList recipients = message.recipients();
        message.send();
        message.send();
        const QByteArray expected("mailto:support@brindleworks.com?subject=Q%26A&body=Line"
                                  "&attachment=%2Ftmp%2Flist.pdf");
        QCOMPARE(catcher.opened.size(), 2);
        QCOMPARE(catcher.opened.at(0).toEncoded(), expected);
        QCOMPARE(catcher.opened.at(1).toEncoded(), expected);
        QCOMPARE(message.recipients(), recipients);
        QCOMPARE(message.subject(), QStringLiteral("Q&A"));
        QCOMPARE(message.body(), QStringLiteral("Line"));
        QCOMPARE(message.attachments(), QStringList { QStringLiteral("/tmp/list.pdf") });
    }
};

TESSALY_TEST_MAIN(TestBWSendMessage)
#include "tst_bwsendmessage.moc"
