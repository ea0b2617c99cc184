/*
 * Drives the dialog that asks for the current password, a new one and its confirmation, and checks
 * how it adapts to a level and which input it lets through. The dialog only judges the input: the
 * caller reads newPassword() after acceptance and stores it. The one write seen here is the
 * upgrade of a legacy current password. Tests store a password first and call setLevel() next,
 * which decides whether the current password is asked for, then fill the fields, press the button
 * and read message and result. The refusal pause in LevelPasswords is shared by all open dialogs.
 */
#include "BWChangePasswordDialog.h"
#include "LevelPasswords.h"
#include "PasswordDigest.h"
#include "LevelPasswordTestSupport.h"
#include "PreferencesTestSupport.h"
#include "TestMain.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace {

// Works for the three line edits by object name: currentPassword, newPassword and confirmPassword.
QLineEdit *field(QDialog &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}

QString message(QDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("message"))->text();
}

// Goes by position because the heading is looked up without an object name; a label created ahead
// of it would be returned instead.
QString heading(QDialog &dialog)
{
    // The heading is the first label of the layout.
    return dialog.findChildren<QLabel *>().first()->text();
}

} // namespace

using namespace LevelPasswordTestSupport;

class TestChangePasswordDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Called before every data row, so a password stored for a row "with" one is not there for the
    // following row "without".
    void init() { LevelPasswordTestSupport::freshStore(); }

    void builtAsAWindowModalDialog()
    {
        BWChangePasswordDialog dialog;
        verifyFixedShape(dialog, QStringLiteral("Set new Password"));
        // The helper's failed checks return from the helper alone; without this the test would go
        // on with a dialog of the wrong shape.
        if (QTest::currentTestFailed())
            return;
        for (const char *name : { "currentPassword", "newPassword", "confirmPassword" })
            QCOMPARE(field(dialog, name)->echoMode(), QLineEdit::Password);
        QCOMPARE(message(dialog), QString());
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("message"))->styleSheet(), QStringLiteral("color: red"));
        QStringList buttons;
        for (QAbstractButton *b : dialog.findChild<QDialogButtonBox *>()->buttons())
            buttons << b->text();
        buttons.sort();
        QCOMPARE(buttons, QStringList({ "&Cancel", "&Set new Password" }));
        QVERIFY(dialog.acceptButton()->isDefault());
        // setLevel() has not been called, so this also shows that a new dialog starts out at level
        // 0.
        QCOMPARE(heading(dialog), QStringLiteral("Set new Password for Classification L0"));
        const QFont font = dialog.findChildren<QLabel *>().first()->font();
        QCOMPARE(font.pointSize(), 14);
        QCOMPARE(font.weight(), QFont::Black);
    }

    // Levels 0 to 5 appear in the heading as L0 to L5, while 99 has a heading of its own. Whether
    // a password exists changes the fields but not the heading.
    void headingAndCurrentFieldFollowTheLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("hasPassword");
        QTest::addColumn<QString>("heading");
        QTest::newRow("level 0 without") << 0 << false << "Set new Password for Classification L0";
        QTest::newRow("level 3 with") << 3 << true << "Set new Password for Classification L3";
        QTest::newRow("level 5 without") << 5 << false << "Set new Password for Classification L5";
        QTest::newRow("universal with") << 99 << true << "Set new Universal Password";
        QTest::newRow("universal without") << 99 << false << "Set new Universal Password";
    }
    void headingAndCurrentFieldFollowTheLevel()
    {
        QFETCH(int, level);
        QFETCH(bool, hasPassword);
        QFETCH(QString, heading);
        if (hasPassword)
            LevelPasswords::setPassword(level, QStringLiteral("pw"));
        BWChangePasswordDialog dialog;
        // Comes after the password is stored, so the dialog can find it when it decides about the
        // field for the current one.
        dialog.setLevel(level);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The local variable from QFETCH hides the helper of the same name, hence the leading
        // colons.
        QCOMPARE(::heading(dialog), heading);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Set new Password"));
        QCOMPARE(field(dialog, "currentPassword")->isEnabled(), hasPassword);
        // The cursor starts in the first field that takes input. focusWidget() names the child
        // chosen for the focus even when the window is not the active one.
        QCOMPARE(dialog.focusWidget(), field(dialog, hasPassword ? "currentPassword" : "newPassword"));
    }

    // A value outside the levels is kept but changes nothing else.
    void otherLevelKeepsTheDialogAsItWas()
    {
        LevelPasswords::setPassword(2, QStringLiteral("pw"));
        BWChangePasswordDialog dialog;
        dialog.setLevel(2);
        // 7 is neither 0 to 5 nor 99. level() reports it, yet heading and fields remain those of
        // level 2, so the two can differ.
        dialog.setLevel(7);
        QCOMPARE(dialog.level(), 7);
        QCOMPARE(heading(dialog), QStringLiteral("Set new Password for Classification L2"));
        QVERIFY(field(dialog, "currentPassword")->isEnabled());
    }

    // An empty `stored` means a level without a password, and an empty `refusal` means that the
    // input is accepted.
    void inputIsCheckedBeforeAccepting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("refusal");
        const QString mismatch = QStringLiteral("New Password and Confirmation do not match. Pleasy verify.");
        const QString wrong = QStringLiteral("Input for Current Password is wrong. Please verify.");
        QTest::newRow("first password") << "" << "" << "new" << "new" << "";
        QTest::newRow("single character") << "" << "" << "x" << "x" << "";
        // An empty new password is valid input here, as it is further down with the right current
        // password, where it stands for deleting the stored one.
        QTest::newRow("empty for a level without one") << "" << "" << "" << "" << "";
        // The confirmation is compared with regard to case: "new" and "New" do not match.
        QTest::newRow("mismatch") << "" << "" << "new" << "New" << mismatch;
        QTest::newRow("confirmation missing") << "" << "" << "new" << "" << mismatch;
        QTest::newRow("right current") << "old" << "old" << "new" << "new" << "";
        QTest::newRow("same again") << "old" << "old" << "old" << "old" << "";
        QTest::newRow("right current, delete") << "old" << "old" << "" << "" << "";
        QTest::newRow("current empty") << "old" << "" << "new" << "new" << wrong;
        QTest::newRow("current wrong case") << "old" << "OLD" << "new" << "new" << wrong;
        QTest::newRow("current with a space") << "old" << "old " << "new" << "new" << wrong;
        // Both inputs are wrong but only the mismatch is reported, so the confirmation is compared
        // first. That order matters for the pause, which a mismatch must not start.
        QTest::newRow("both wrong") << "old" << "bad" << "new" << "other" << mismatch;
    }
    void inputIsCheckedBeforeAccepting()
    {
        QFETCH(QString, stored);
        QFETCH(QString, current);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, refusal);
        // With an empty string the level has no password, which is why those rows pass with the
        // current field left empty.
        LevelPasswords::setPassword(4, stored);
        const QByteArray before = QSettings().value("PWLevel4").toByteArray();

        BWChangePasswordDialog dialog;
        dialog.setLevel(4);
        dialog.show();
        // setText() also works on a disabled field, so rows without a stored password need no
        // separate path.
        field(dialog, "currentPassword")->setText(current);
        field(dialog, "newPassword")->setText(newPassword);
        field(dialog, "confirmPassword")->setText(confirmation);
        dialog.acceptButton()->click();

        QCOMPARE(message(dialog), refusal);
        QCOMPARE(dialog.result(), refusal.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(dialog.isVisible(), !refusal.isEmpty());
        // Returns the typed text after a refusal as well, so a caller has to look at the result
        // before using it.
        QCOMPARE(dialog.newPassword(), newPassword);
        // The dialog stores nothing and leaves the fields as typed.
        QCOMPARE(QSettings().value("PWLevel4").toByteArray(), before);
        QCOMPARE(field(dialog, "currentPassword")->text(), current);
        QCOMPARE(field(dialog, "confirmPassword")->text(), confirmation);
    }

    void correctedInputIsAcceptedNext()
    {
        LevelPasswords::setPassword(1, QStringLiteral("old"));
        BWChangePasswordDialog dialog;
        dialog.setLevel(1);
        dialog.show();
        field(dialog, "currentPassword")->setText("olf");
        field(dialog, "newPassword")->setText("new");
        field(dialog, "confirmPassword")->setText("new");
        dialog.acceptButton()->click();
        QCOMPARE(message(dialog), QStringLiteral("Input for Current Password is wrong. Please verify."));
        field(dialog, "currentPassword")->setText("old");
        // Follows the refusal at once and must get through, so this test needs the refusal delay
        // left short, unlike the next one, which sets a long one.
        dialog.acceptButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // A wrong current password holds the next try; a mismatch does not.
    void wrongCurrentPasswordPausesTheNextTry()
    {
        LevelPasswords::setPassword(1, QStringLiteral("old"));
        // Has to last until the delay is shortened further down; a pause that ran out earlier
        // would enable the buttons while they are expected to be off.
        LevelPasswords::setRefusalDelay(kHeldPauseMs);
        BWChangePasswordDialog dialog;
        dialog.setLevel(1);
        dialog.show();
        BWChangePasswordDialog other;
        other.setLevel(1);
        field(other, "newPassword")->setText("new");
        field(other, "confirmPassword")->setText("new");
        field(other, "currentPassword")->setText("old");
        field(dialog, "newPassword")->setText("new");
        field(dialog, "confirmPassword")->setText("other");
        // The current password is still empty here and would be wrong too, but the mismatch is
        // found first, so nothing is tried against the store and no pause begins.
        dialog.acceptButton()->click();
        QVERIFY(dialog.acceptButton()->isEnabled());

        field(dialog, "confirmPassword")->setText("new");
        field(dialog, "currentPassword")->setText("bad");
        dialog.acceptButton()->click();
        QVERIFY(!dialog.acceptButton()->isEnabled());

        // Enter during the pause does nothing either.
        field(dialog, "currentPassword")->setText("old");
        // Everything in the fields is right by now, so the pause alone keeps the dialog from
        // accepting.
        QTest::keyClick(field(dialog, "currentPassword"), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        // A dialog opened before the refusal is paused once used.
        QVERIFY(other.acceptButton()->isEnabled());
        // Its input is right as well. The press is refused because of the wrong password tried in
        // the first dialog, and only then does this button go off.
        other.acceptButton()->click();
        QCOMPARE(other.result(), int(QDialog::Rejected));
        QVERIFY(!other.acceptButton()->isEnabled());

        // Shortened, the pause under way ends by itself.
        LevelPasswords::setRefusalDelay(150);
        // Polls with the event loop running, so the dialog can notice the end of the pause without
        // being touched.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.acceptButton()->isEnabled(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(other.acceptButton()->isEnabled(), 2000);
        // Return reaches the button only as the default one, and having been disabled must not
        // cost it that role.
        QVERIFY(dialog.acceptButton()->isDefault());
        QTest::keyClick(field(dialog, "currentPassword"), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Checking the current password is enough to upgrade it: new password and confirmation are
    // both empty and match, and the dialog does not store them.
    void legacyCurrentPasswordIsAcceptedAndRewritten()
    {
        storeLegacy(0, QStringLiteral("before"));
        BWChangePasswordDialog dialog;
        dialog.setLevel(0);
        dialog.show();
        QVERIFY(field(dialog, "currentPassword")->isEnabled());
        field(dialog, "currentPassword")->setText("before");
        dialog.acceptButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(PasswordDigest::kind(QSettings().value("PWLevel0").toByteArray()),
                 PasswordDigest::Kind::Pbkdf2Sha256);
    }

    void escapeCancels()
    {
        BWChangePasswordDialog dialog;
        dialog.show();
        field(dialog, "newPassword")->setText("new");
        field(dialog, "confirmPassword")->setText("new");
        // Sent to a line edit on purpose: the field leaves Escape to the dialog, so cancelling
        // works from wherever the cursor is.
        QTest::keyClick(field(dialog, "newPassword"), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The two new passwords matched, so a dialog that saved its input on closing would have
        // left a key here.
        QVERIFY(QSettings().allKeys().isEmpty());
    }
};

TESSALY_TEST_MAIN(TestChangePasswordDialog)
#include "tst_changepassworddialog.moc"
