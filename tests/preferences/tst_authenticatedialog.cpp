/*
 * Drives the password dialog through its own widgets and checks which authentication level a typed
 * password yields, what a refusal shows and what becomes of the stored values. Tests store
 * passwords, let `attempt` type one and press the accept button, then read the message, result()
 * and authenticationLevel(). Dialog and tests share two things: the PWLevel keys in QSettings and
 * the refusal delay kept by LevelPasswords. A refusal therefore reaches beyond the dialog that
 * caused it, and each test needs the fresh store that init() asks for.
 */
#include "BWAuthenticateDialog.h"
#include "DialogDriver.h"
#include "LevelPasswords.h"
#include "LogCapture.h"
#include "PasswordDigest.h"
#include "LevelPasswordTestSupport.h"
#include "PreferencesTestSupport.h"
#include "TestEnvironment.h"
#include "TestMain.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSettings>

namespace {

// Compared as a whole with the label's text and measured in pictures() against the label's width,
// so a new wording in the dialog has to be repeated here.
const QString kRefusal = QStringLiteral("Password does not match any Authentication Level. Please verify.");

// The object name ties the tests to the dialog: findChild() returns null when no line edit carries
// it, and the callers count on finding one.
QLineEdit *passwordField(QDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("password"));
}

// Empty until an attempt is refused, and still empty after one that is accepted at once.
QString message(QDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("message"))->text();
}

// click() does nothing on a disabled button, so during a refusal pause this only replaces the
// text. It needs no visible window, which lets some tests skip show().
void attempt(BWAuthenticateDialog &dialog, const QString &password)
{
    passwordField(dialog)->setText(password);
    dialog.acceptButton()->click();
}

} // namespace

using namespace LevelPasswordTestSupport;

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name without that ending.
class TestAuthenticateDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every data row as well. The row "nothing stored" depends on it: it expects a
    // refusal of "zero", which the rows before it had stored for level 0.
    void init() { LevelPasswordTestSupport::freshStore(); }

    void builtAsAWindowModalDialog()
    {
        BWAuthenticateDialog dialog;
        verifyFixedShape(dialog, QStringLiteral("Authorize"));
        // A failed check inside the helper returns from the helper only, so this test has to ask
        // for the failure and stop by itself.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(passwordField(dialog)->echoMode(), QLineEdit::Password);
        QStringList labels;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            labels << label->text();
        // The last, empty label is the message line, which exists from the start and is filled by
        // a refusal.
        QCOMPARE(labels, QStringList({ "Enter Password to Authorize", "Password:", "" }));
        QStringList buttons;
        for (QAbstractButton *b : dialog.findChild<QDialogButtonBox *>()->buttons())
            buttons << b->text();
        // Sorted because the order in which the button box hands out its buttons is not what is
        // tested.
        buttons.sort();
        QCOMPARE(buttons, QStringList({ "&Authorize", "&Cancel" }));
        QVERIFY(dialog.acceptButton()->isDefault());
    }

    void typedPasswordUnlocksItsLevel_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("level");
        // Each entry reads level=password. With all seven stored, a match has to pick the right
        // level and not just find some password.
        const QStringList all = { "0=zero", "1=one", "2=two", "3=three", "4=four", "5=five", "99=all" };
        QTest::newRow("level 0") << all << "zero" << 0;
        QTest::newRow("level 1") << all << "one" << 1;
        QTest::newRow("level 3") << all << "three" << 3;
        QTest::newRow("level 5") << all << "five" << 5;
        QTest::newRow("universal") << all << "all" << 99;
        // When levels share a password the highest one wins: 5 and 99 give 99, and in the next row
        // 2 and 4 give 4.
        QTest::newRow("universal shared with 5") << QStringList({ "5=same", "99=same" }) << "same" << 99;
        QTest::newRow("shared by 2 and 4") << QStringList({ "2=shared", "4=shared" }) << "shared" << 4;
        QTest::newRow("non-ASCII") << QStringList({ QString::fromUtf8("3=Grüße") }) << QString::fromUtf8("Grüße") << 3;
        // A level of -1 stands for a refusal. The comparison is exact: with "two" stored, neither
        // "Two" nor " two" opens level 2.
        QTest::newRow("wrong") << all << "six" << -1;
        QTest::newRow("wrong case") << all << "Two" << -1;
        QTest::newRow("extra space") << all << " two" << -1;
        QTest::newRow("empty") << all << "" << -1;
        QTest::newRow("nothing stored") << QStringList() << "zero" << -1;
    }
    void typedPasswordUnlocksItsLevel()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, typed);
        QFETCH(int, level);
        storePasswords(stored);
        // Compares the names of the keys only: an attempt may neither add nor remove one, whether
        // it is accepted or refused.
        const QStringList keysBefore = QSettings().allKeys();

        BWAuthenticateDialog dialog;
        dialog.show();
        attempt(dialog, typed);
        if (level < 0) {
            // result() is Rejected before any attempt too, so it takes the open window and the
            // message to prove that the password was really turned down.
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(message(dialog), kRefusal);
            QCOMPARE(passwordField(dialog)->text(), typed);
        } else {
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.authenticationLevel(), level);
            QCOMPARE(message(dialog), QString());
        }
        QCOMPARE(QSettings().allKeys(), keysBefore);
    }

    // What the main window does: exec() and read the level when accepted.
    void execReportsTheLevel()
    {
        storePasswords({ "2=two" });
        QWidget window;
        window.show();
        auto *dialog = new BWAuthenticateDialog(&window);
        // Set up before exec(), which blocks in its own event loop until the dialog closes. The
        // wrong password must leave that loop running; the right one ends it.
        auto answered = DialogDriver::answerNextModal([](QWidget *w) {
            auto *d = qobject_cast<BWAuthenticateDialog *>(w);
            QVERIFY(d);
            attempt(*d, QStringLiteral("wrong"));
            QCOMPARE(message(*d), kRefusal);
            attempt(*d, QStringLiteral("two"));
        });
        QCOMPARE(dialog->exec(), int(QDialog::Accepted));
        // The checks inside the lambda prove nothing if it was never reached, so that is asked for
        // here.
        QVERIFY(*answered);
        QCOMPARE(dialog->authenticationLevel(), 2);
        delete dialog;

        dialog = new BWAuthenticateDialog(&window);
        DialogDriver::answerNextModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        QCOMPARE(dialog->exec(), int(QDialog::Rejected));
        delete dialog;
    }

    // The first match rewrites the legacy value in the newer format; the second dialog must accept
    // the same password against that new value and leave it alone.
    void legacyPasswordIsAcceptedOnceAndUpgraded()
    {
        storeLegacy(3, QStringLiteral("old three"));
        {
            BWAuthenticateDialog dialog;
            attempt(dialog, QStringLiteral("old three"));
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.authenticationLevel(), 3);
        }
        // The kind is read from the stored bytes, since the dialog itself does not tell that it
        // rewrote them.
        const QByteArray upgraded = QSettings().value("PWLevel3").toByteArray();
        QCOMPARE(PasswordDigest::kind(upgraded), PasswordDigest::Kind::Pbkdf2Sha256);
        {
            BWAuthenticateDialog dialog;
            attempt(dialog, QStringLiteral("old three"));
            QCOMPARE(dialog.authenticationLevel(), 3);
        }
        // Byte for byte the same, so a value already in the new format is not written again at
        // each login.
        QCOMPARE(QSettings().value("PWLevel3").toByteArray(), upgraded);
    }

    // The store is read at every attempt.
    void passwordSetMeanwhileCountsAtTheNextAttempt()
    {
        BWAuthenticateDialog dialog;
        dialog.show();
        attempt(dialog, QStringLiteral("late"));
        QCOMPARE(message(dialog), kRefusal);
        // Stored while the dialog is open and has already refused this very word, so a list of
        // passwords read once at construction would fail the second attempt.
        LevelPasswords::setPassword(1, QStringLiteral("late"));
        attempt(dialog, QStringLiteral("late"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.authenticationLevel(), 1);
    }

    // A refusal holds the next attempt, also in a dialog opened anew.
    void refusalPausesTheNextAttempt()
    {
        storePasswords({ "5=five" });
        // The pause has to outlast all checks up to the point where it is shortened, or the
        // buttons would come back too early.
        LevelPasswords::setRefusalDelay(kHeldPauseMs);
        BWAuthenticateDialog dialog;
        dialog.show();
        // Open before the refusal: its button is taken away once used.
        BWAuthenticateDialog other;
        other.show();
        attempt(dialog, QStringLiteral("guess"));
        QVERIFY(!dialog.acceptButton()->isEnabled());
        passwordField(dialog)->setText(QStringLiteral("five"));
        // Return would press the default button. The field now holds the right password, so only
        // the pause can keep the dialog open.
        QTest::keyClick(passwordField(dialog), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        // This dialog's button is still enabled, so the press gets through; the right password is
        // turned away because the pause is shared, and the button goes off.
        attempt(other, QStringLiteral("five"));
        QVERIFY(other.isVisible());
        QVERIFY(!other.acceptButton()->isEnabled());

        // Disabled before anything is typed: a new dialog takes over the pause under way, so
        // closing and reopening does not get round it.
        BWAuthenticateDialog reopened;
        QVERIFY(!reopened.acceptButton()->isEnabled());

        // Shortened, the pause under way ends by itself in both.
        LevelPasswords::setRefusalDelay(200);
        // The macro keeps the event loop running while it polls, which a timed re-enabling needs;
        // a plain wait without events would never see it.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.acceptButton()->isEnabled(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(reopened.acceptButton()->isEnabled(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(other.acceptButton()->isEnabled(), 2000);
        // The field still holds "five" from before, so the key press that was ignored during the
        // pause now succeeds unchanged.
        QTest::keyClick(passwordField(dialog), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.authenticationLevel(), 5);
    }

    void pictures()
    {
        BWAuthenticateDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TestEnvironment::grab(&dialog, QStringLiteral("authenticate-dialog.png"));
        attempt(dialog, QStringLiteral("nothing"));
        // A changed label text only schedules a new layout. Activating it here applies it before
        // the picture is taken and the geometry is read.
        dialog.layout()->activate();
        const QImage refused = TestEnvironment::grab(&dialog, QStringLiteral("authenticate-dialog-refused.png"));
        // The whole message fits in the fixed height.
        QLabel *label = dialog.findChild<QLabel *>(QStringLiteral("message"));
        QVERIFY(label->geometry().bottom() < dialog.findChild<QDialogButtonBox *>()->geometry().top());
        QVERIFY(label->height() >= label->fontMetrics().height());
        // The refusal has to fit on one line at the label's own font.
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(kRefusal));
        QVERIFY(!refused.isNull());
    }

    // Neither passwords nor digests reach the log, also with every trace on.
    void logsHoldNoSecrets()
    {
        // Set before anything is stored, so that the traces of storing, comparing and upgrading a
        // password are all captured.
        QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=true"));
        LogCapture log;
        storeLegacy(2, QStringLiteral("legacy-pw"));
        storePasswords({ "4=hunter2-secret" });
        const QByteArray stored = QSettings().value("PWLevel4").toByteArray();
        BWAuthenticateDialog dialog;
        dialog.show();
        attempt(dialog, QStringLiteral("wrong-guess"));
        attempt(dialog, QStringLiteral("legacy-pw"));
        QCOMPARE(dialog.authenticationLevel(), 2);
        const QByteArray upgraded = QSettings().value("PWLevel2").toByteArray();
        // Replaces the whole set of rules, which also ends the rule that turned every trace on.
        QLoggingCategory::setFilterRules(QStringLiteral("tessaly.sql.debug=false"));

        // Proves that traces were captured at all; with an empty log, the absence checks below
        // would pass without meaning anything.
        QVERIFY(log.contains(QStringLiteral("verifyInputAndAccept")));
        const QString all = log.lines().join(QLatin1Char('\n'));
        QStringList secrets = { "hunter2", "wrong-guess", "legacy-pw",
                                sha1(QStringLiteral("legacy-pw")).toHex(),
                                sha1(QStringLiteral("legacy-pw")).toBase64() };
        // The first two parts between the $ signs are skipped and the rest is searched for:
        // "a$b$c$d" would add c and d to the list.
        for (const QByteArray &value : { stored, upgraded }) {
            for (const QByteArray &part : value.split('$').mid(2))
                secrets << QString::fromLatin1(part);
        }
        for (const QString &secret : secrets)
            QVERIFY2(!all.contains(secret), qPrintable(secret));
    }
};

TESSALY_TEST_MAIN(TestAuthenticateDialog)
#include "tst_authenticatedialog.moc"
