/*
 * Checks that level passwords can be set, changed and removed from the security page, and that
 * refused or cancelled input leaves the store as it was. A test builds the page, registers a
 * handler with DialogDriver and then clicks a level's button. The click blocks until the handler
 * has filled and closed the modal dialog, so the handler has to be in place first. The outcome is
 * then read back from the button texts, the QSettings keys and LevelPasswords.
 */
#include "BWChangePasswordDialog.h"
#include "DialogDriver.h"
#include "LevelPasswords.h"
#include "PasswordDigest.h"
#include "PreferencesDialog.h"
#include "LevelPasswordTestSupport.h"
#include "PreferencesTestSupport.h"
#include "SecurityPage.h"
#include "TestEnvironment.h"
#include "TestMain.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>

namespace {

// The order matters: buttonTexts() follows it, and the expected lists in the data rows are written
// in it. 99 is the universal password, the rest are the levels L0 to L5.
const QList<int> kLevels = { 99, 0, 1, 2, 3, 4, 5 };

// One answer to the dialog. The fields are in the order of the braces in the tests, current
// password first; a field given as {} stays empty.
struct Typed
{
    QString current;
    QString newPassword;
    QString confirmation;
};

// What the change-password dialog showed when it was answered.
struct Seen
{
    QString heading;
    bool currentEnabled = false;
    QString message;
};

void fill(QWidget *dialog, const Typed &typed)
{
    dialog->findChild<QLineEdit *>(QStringLiteral("currentPassword"))->setText(typed.current);
    dialog->findChild<QLineEdit *>(QStringLiteral("newPassword"))->setText(typed.newPassword);
    dialog->findChild<QLineEdit *>(QStringLiteral("confirmPassword"))->setText(typed.confirmation);
}

// Clicks the level's button and answers the dialog with `typed`; a dialog
// that refuses is then cancelled.
std::shared_ptr<Seen> clickAndAnswer(SecurityPage &page, int level, const Typed &typed)
{
    auto seen = std::make_shared<Seen>();
    auto answered = DialogDriver::answerNextModal([seen, typed](QWidget *w) {
        auto *dialog = qobject_cast<BWChangePasswordDialog *>(w);
        if (!dialog)
            return;
        seen->heading = dialog->findChildren<QLabel *>().first()->text();
        seen->currentEnabled = dialog->findChild<QLineEdit *>(QStringLiteral("currentPassword"))->isEnabled();
        fill(dialog, typed);
        dialog->acceptButton()->click();
        // The dialog still exists here even if the click has accepted it, because exec() cannot
        // return before this handler does.
        seen->message = dialog->findChild<QLabel *>(QStringLiteral("message"))->text();
        // An accepted dialog is already hidden. One that is still visible has refused, and must be
        // closed or the click() below would not return.
        if (dialog->isVisible())
            dialog->reject();
    });
    page.button(level)->click();
    // A null pointer tells the caller that no dialog was answered, so the tests check the result
    // before they read it.
    if (!*answered)
        return {};
    return seen;
}

QStringList buttonTexts(const SecurityPage &page)
{
    QStringList out;
    for (int level : kLevels)
        out << page.button(level)->text();
    return out;
}

} // namespace

using namespace LevelPasswordTestSupport;

// Lets Typed be a column type for addColumn() and QFETCH. The macro specialises a Qt template and
// therefore has to stand outside the namespace.
Q_DECLARE_METATYPE(Typed)

class TestSecurityPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no row sees keys left by
    // another.
    void init() { LevelPasswordTestSupport::freshStore(); }

    void pageShowsEveryLevel()
    {
        SecurityPage page;
        const QList<QGroupBox *> groups = page.findChildren<QGroupBox *>();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0)->title(), QStringLiteral("Universal Password"));
        QCOMPARE(groups.at(1)->title(), QStringLiteral("Classification Level Password"));
        QStringList texts;
        for (QLabel *label : groups.at(1)->findChildren<QLabel *>())
            texts << label->text();
        // Two labels for each of the six levels: label 2n is the title of level n and 2n+1 its
        // description, so L3 is at 6 and the description of L5 at 11.
        QCOMPARE(texts.size(), 12);
        QCOMPARE(texts.at(0), QStringLiteral("L0: Unclassified"));
        QCOMPARE(texts.at(1), QStringLiteral("Without classification. No damage if publicly available."));
        QCOMPARE(texts.at(6), QStringLiteral("L3: Confidential"));
        QCOMPARE(texts.at(11),
                 QStringLiteral("Material that would cause 'exceptionally grave damage' if it were public."));
        const QList<QLabel *> universal = groups.at(0)->findChildren<QLabel *>();
        QCOMPARE(universal.at(0)->font().pointSize(), 10);
        QCOMPARE(universal.at(0)->font().weight(), QFont::Black);
        QCOMPARE(universal.at(1)->text(), QStringLiteral("Set the same password for L1-L5. No password for L0."));
        QCOMPARE(universal.at(1)->font().pointSize(), 8);
        QCOMPARE(universal.at(1)->font().weight(), QFont::Normal);

        page.resize(520, 560);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        TestEnvironment::grab(&page, QStringLiteral("security-page.png"));
    }

    void buttonsFollowThePresenceOfKeys_data()
    {
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<QStringList>("texts"); // 99, 0, 1, ... 5
        QTest::newRow("none") << QList<int>() << QStringList(7, "Set...");
        // Position 0 belongs to 99, so level n is at n+1 and level 3 shows up as the fifth text.
        QTest::newRow("level 3")
            << QList<int>({ 3 }) << QStringList({ "Set...", "Set...", "Set...", "Set...", "Change...", "Set...", "Set..." });
        QTest::newRow("universal and 0")
            << QList<int>({ 99, 0 })
            << QStringList({ "Change...", "Change...", "Set...", "Set...", "Set...", "Set...", "Set..." });
        QTest::newRow("all") << kLevels << QStringList(7, "Change...");
    }
    void buttonsFollowThePresenceOfKeys()
    {
        QFETCH(QList<int>, present);
        QFETCH(QStringList, texts);
        // Only the presence counts: even an unreadable value means "Change...".
        for (int level : present)
            QSettings().setValue(LevelPasswords::key(level), QByteArray("?"));
        // Built after the keys are written, so the texts come from the page's construction and not
        // from a refresh after a dialog.
        SecurityPage page;
        QCOMPARE(buttonTexts(page), texts);
    }

    void setChangeAndRemoveEachLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("heading");
        for (int level : kLevels) {
            QTest::addRow("%d", level) << level
                                       << (level == 99 ? QStringLiteral("Set new Universal Password")
                                                       : QStringLiteral("Set new Password for Classification L%1").arg(level));
        }
    }
    // Runs three steps on one page, each building on the password stored by the step before: set
    // "first", change it to "second", remove it.
    void setChangeAndRemoveEachLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, heading);
        SecurityPage page;

        auto seen = clickAndAnswer(page, level, { {}, QStringLiteral("first"), QStringLiteral("first") });
        QVERIFY(seen);
        QCOMPARE(seen->heading, heading);
        QVERIFY(!seen->currentEnabled);
        QCOMPARE(QSettings().allKeys(), QStringList({ LevelPasswords::key(level) }));
        QVERIFY(stored(level).startsWith("pbkdf2-sha256$"));
        QVERIFY(LevelPasswords::matches(level, QStringLiteral("first")));
        QCOMPARE(page.button(level)->text(), QStringLiteral("Change..."));
        // The settings object of the step wrote the value back to the disk.
        QVERIFY(PreferencesTestSupport::settingsFileLine(LevelPasswords::key(level)).contains("pbkdf2-sha256$"));

        seen = clickAndAnswer(page, level, { QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("second") });
        QVERIFY(seen);
        QVERIFY(seen->currentEnabled);
        QCOMPARE(seen->message, QString());
        QVERIFY(LevelPasswords::matches(level, QStringLiteral("second")));
        QVERIFY(!LevelPasswords::matches(level, QStringLiteral("first")));

        // The right current password with an empty new one and an empty confirmation removes the
        // password.
        seen = clickAndAnswer(page, level, { QStringLiteral("second"), {}, {} });
        QVERIFY(seen);
        // The key itself has to go, not just its value, since the buttons follow the presence of
        // the key.
        QVERIFY(QSettings().allKeys().isEmpty());
        QCOMPARE(page.button(level)->text(), QStringLiteral("Set..."));
        QVERIFY(PreferencesTestSupport::settingsFileLine(LevelPasswords::key(level)).isEmpty());
    }

    void refusalsStoreNothing_data()
    {
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<QString>("message");
        // Differs from the stored "old" by its capital letter alone, so the comparison has to
        // respect case.
        QTest::newRow("wrong current") << Typed{ "Old", "new", "new" }
                                       << "Input for Current Password is wrong. Please verify.";
        QTest::newRow("current missing") << Typed{ "", "new", "new" }
                                         << "Input for Current Password is wrong. Please verify.";
        QTest::newRow("mismatch") << Typed{ "old", "new", "nwe" }
                                  << "New Password and Confirmation do not match. Pleasy verify.";
        // Removing needs the right current password just as changing does.
        QTest::newRow("remove with wrong current") << Typed{ "bad", "", "" }
                                                   << "Input for Current Password is wrong. Please verify.";
    }
    void refusalsStoreNothing()
    {
        QFETCH(Typed, typed);
        QFETCH(QString, message);
        LevelPasswords::setPassword(2, QStringLiteral("old"));
        // The raw bytes are kept, so a value rewritten in any other form counts as a change as
        // well.
        const QByteArray before = stored(2);
        SecurityPage page;
        auto seen = clickAndAnswer(page, 2, typed);
        QVERIFY(seen);
        QCOMPARE(seen->message, message);
        QCOMPARE(stored(2), before);
        QCOMPARE(page.button(2)->text(), QStringLiteral("Change..."));
    }

    void emptyPasswordForALevelWithoutOneStoresNothing()
    {
        SecurityPage page;
        QVERIFY(clickAndAnswer(page, 4, {}));
        QVERIFY(QSettings().allKeys().isEmpty());
        QCOMPARE(page.button(4)->text(), QStringLiteral("Set..."));
    }

    void universalPasswordLeavesTheLevelsAlone()
    {
        LevelPasswords::setPassword(1, QStringLiteral("one"));
        LevelPasswords::setPassword(5, QStringLiteral("five"));
        const QByteArray one = stored(1);
        const QByteArray five = stored(5);
        SecurityPage page;
        // The universal password is the same as that of level 5, so levelOf() below has two
        // candidates and has to prefer 99.
        QVERIFY(clickAndAnswer(page, 99, { {}, QStringLiteral("five"), QStringLiteral("five") }));
        QStringList keys = QSettings().allKeys();
        // allKeys() promises no useful order. Sorted as text, "PWLevel5" comes before "PWLevel99"
        // because 5 is less than 9.
        keys.sort();
        QCOMPARE(keys, QStringList({ "PWLevel1", "PWLevel5", "PWLevel99" }));
        QCOMPARE(stored(1), one);
        QCOMPARE(stored(5), five);
        QCOMPARE(LevelPasswords::levelOf(QStringLiteral("five")), 99);
    }

    // Cancelling stores nothing but looks at the keys again.
    void cancelStoresNothingButRefreshesTheButtons()
    {
        SecurityPage page;
        auto answered = DialogDriver::answerNextModal([](QWidget *w) {
            fill(w, { {}, QStringLiteral("typed"), QStringLiteral("typed") });
            // Written while the dialog for level 0 is open, without the page taking part. Button 1
            // can show "Change..." afterwards only if the page reads the keys again after the
            // cancel.
            LevelPasswords::setPassword(1, QStringLiteral("elsewhere"));
            QTest::keyClick(w, Qt::Key_Escape);
        });
        page.button(0)->click();
        QVERIFY(*answered);
        QStringList keys = QSettings().allKeys();
        QCOMPARE(keys, QStringList({ "PWLevel1" }));
        QCOMPARE(page.button(0)->text(), QStringLiteral("Set..."));
        QCOMPARE(page.button(1)->text(), QStringLiteral("Change..."));
    }

    void legacyCurrentPasswordIsAccepted()
    {
        storeLegacy(5, QStringLiteral("legacy"));
        SecurityPage page;
        QCOMPARE(page.button(5)->text(), QStringLiteral("Change..."));
        auto seen = clickAndAnswer(page, 5, { QStringLiteral("legacy"), QStringLiteral("fresh"), QStringLiteral("fresh") });
        QVERIFY(seen);
        QCOMPARE(seen->message, QString());
        QVERIFY(LevelPasswords::matches(5, QStringLiteral("fresh")));
    }

    // Each request gets a fresh dialog on the page's window, gone afterwards.
    void dialogBelongsToThePagesWindowForOneRequest()
    {
        PreferencesDialog options;
        SecurityPage *page = options.securityPage();
        QVERIFY(page);
        QCOMPARE(options.pageStack()->widget(PreferencesDialog::SecurityPageIndex), page);
        options.showPage(PreferencesDialog::SecurityPageIndex);
        QVERIFY(QTest::qWaitForWindowExposed(&options));

        QWidget *parent = nullptr;
        bool messageFits = false;
        auto answered = DialogDriver::answerNextModal([&parent, &messageFits](QWidget *w) {
            parent = w->parentWidget();
            TestEnvironment::grab(w, QStringLiteral("change-password-dialog.png"));
            // The two passwords differ, so accepting is refused and the dialog stays open with its
            // message, which is measured below.
            fill(w, { {}, QStringLiteral("a"), QStringLiteral("b") });
            qobject_cast<BWChangePasswordDialog *>(w)->acceptButton()->click();
            // The new message text changes what the layout needs. Activating the layout at once
            // gives the label its final size without waiting for the event loop.
            w->layout()->activate();
            TestEnvironment::grab(w, QStringLiteral("change-password-dialog-refused.png"));
            auto *message = w->findChild<QLabel *>(QStringLiteral("message"));
            messageFits = message->height() >= message->fontMetrics().height()
                && message->width() >= message->fontMetrics().horizontalAdvance(message->text());
            QTest::keyClick(w, Qt::Key_Escape);
        });
        page->button(3)->click();
        QVERIFY(*answered);
        QCOMPARE(parent, &options);
        QVERIFY(messageFits);
        // Checked right after the click has returned, so the dialog has to be gone by then and not
        // at some later turn of the event loop.
        QCOMPARE(options.findChildren<BWChangePasswordDialog *>().size(), 0);
    }

    // The window that owns the dialog goes while the dialog runs: the
    // dialog and the page go with it, once, and nothing is stored.
    void windowGoingAwayWhileTheDialogRuns()
    {
        // QPointer turns null when its object is destroyed, which is how the checks at the end see
        // what has gone.
        QPointer<PreferencesDialog> options = new PreferencesDialog;
        QPointer<SecurityPage> page = options->securityPage();
        options->showPage(PreferencesDialog::SecurityPageIndex);
        QVERIFY(QTest::qWaitForWindowExposed(options));
        QPointer<QWidget> dialog;
        auto answered = DialogDriver::answerNextModal([&dialog, options](QWidget *w) {
            dialog = w;
            fill(w, { {}, QStringLiteral("fresh"), QStringLiteral("fresh") });
            // Destroys the page and the dialog while the page's own click handling is still
            // waiting in exec(). Once that returns, the page must not touch its members.
            delete options.data();
        });
        page->button(3)->click();
        QVERIFY(*answered);
        QVERIFY(!options);
        QVERIFY(!page);
        QVERIFY(!dialog);
        QVERIFY(!LevelPasswords::hasPassword(3));
    }

    void invalidLevelOpensNothing()
    {
        // A dialog would block here: exec() gets no answer in this test.
        SecurityPage page;
        // The levels run from 0 to 5, with 99 beside them; 6 and -1 lie just outside.
        page.showPasswordDialogForLevel(6);
        page.showPasswordDialogForLevel(-1);
        QVERIFY(QSettings().allKeys().isEmpty());
    }
};

TESSALY_TEST_MAIN(TestSecurityPage)
#include "tst_securitypage.moc"
