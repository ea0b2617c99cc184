#include "ActionModel.h"
#include "BWDBHelper.h"
#include "BWHelper.h"
#include "Clock.h"
#include "HeldWriteQueue.h"
#include "ItemColumn.h"
#include "MainWindowFixture.h"
#include "PartnerAppDouble.h"
#include "ProjectColumn.h"
#include "ProjectFixture.h"
#include "SyncServer.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WindowWriteQueue.h"

#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QSqlQuery>
#include <QTimer>

using namespace MainWindowFixture;

namespace {

const QByteArray kPartner = "P1";

// Rows of a case, by a prefix of its own: the window is shared by the
// cases of a backend.
struct CaseRows
{
    QString parent, child, edited, gone;
    explicit CaseRows(const QString &prefix)
        : parent(prefix + QStringLiteral("-parent")), child(prefix + QStringLiteral("-child")),
          edited(prefix + QStringLiteral("-edited")), gone(prefix + QStringLiteral("-gone"))
    {
    }
};

// Deletes an item on a connection of its own, as a partner's apply does
// while the window's queue writes.
bool deleteElsewhere(const QString &uid)
{
    bool done = true;
    {
        QSqlDatabase other = QSqlDatabase::cloneDatabase(BWDBHelper::masterDatabase(), QStringLiteral("PARTNER"));
        QSqlQuery query(other);
        done = other.open() && query.prepare(QStringLiteral("delete from tlitems where uid=?"));
        query.addBindValue(uid);
        done = done && query.exec();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("PARTNER"));
    return done;
}

QString storedName(const QString &uid)
{
    return BWDBHelper::selectValue(QStringLiteral("select name from tlitems where uid=?"), { uid }).toString();
}

QByteArray phoneDocument(const QByteArray &records)
{
    return "<!DOCTYPE SYNC>\n<SYNC Sender=\"PHONE\" Version=\"1.0\">\n<INSERT_UPDATE>\n<tlitems>\n" + records
        + "</tlitems>\n</INSERT_UPDATE>\n</SYNC>\n";
}

} // namespace

// The item list is read again while the user types into a row's editor:
// at the daybreak, after a partner's sync, and when a change the window
// queued finds its row deleted by a partner. What the editor holds is
// stored in its own row, as Return stores it, and the list shows its
// parents open as at its first show.
class tst_MainWindowReread : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { MainWindowFixture::addBackendData(); }
    void init();
    void cleanup();
    void cleanupTestCase() { m_window.reset(); }

    void typedTitleIsStoredWhenTheListIsReadAgain_data();
    void typedTitleIsStoredWhenTheListIsReadAgain();

private:
    MainWindow &window() { return *m_window; }
    TLActionTreeWidget *tree() { return m_window->actionPanel()->actionTree(); }
    QModelIndex row(const QString &uid)
    {
        ActionModel *model = m_window->actionPanel()->itemModel();
        return model ? model->indexForUID(uid).siblingAtColumn(0) : QModelIndex();
    }
    // Opens the row's editor and types the title into it.
    bool typeTitle(const QString &uid, const QString &title);

    SharedWindow m_window;
    QPointer<QWidget> m_editor;
};

void tst_MainWindowReread::init()
{
    QFETCH_GLOBAL(int, backend);
    QString error;
    QVERIFY2(m_window.prepare(backend, [] { return true; }, true, &error), qPrintable(error));
}

void tst_MainWindowReread::cleanup()
{
    Clock::unpin();
    QVERIFY(QTest::qWaitFor([] { return WindowWriteQueue::isIdle(); }, 30000));
}

bool tst_MainWindowReread::typeTitle(const QString &uid, const QString &title)
{
    const QModelIndex edited = row(uid);
    if (!edited.isValid())
        return false;
    tree()->edit(edited);
    m_editor = tree()->indexWidget(edited);
    auto *field = m_editor ? m_editor->findChild<QLineEdit *>(QStringLiteral("titleLineEdit")) : nullptr;
    if (!field)
        return false;
    field->selectAll();
    QTest::keyClicks(field, title);
    return field->text() == title && field->isModified();
}

void tst_MainWindowReread::typedTitleIsStoredWhenTheListIsReadAgain_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("daybreak") << "daybreak";
    QTest::newRow("partner sync") << "partner sync";
    QTest::newRow("queued change of a deleted row") << "queued change";
}

void tst_MainWindowReread::typedTitleIsStoredWhenTheListIsReadAgain()
{
    QFETCH_GLOBAL(int, backend);
    QFETCH(QString, cause);
    const bool sqlite = TestDatabase::backendName(backend) == QLatin1String("sqlite");
    const CaseRows rows(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    const bool daybreak = cause == QLatin1String("daybreak");
    // At the daybreak the edited row is among today's next steps, just
    // before midnight; else in the Inbox beside a parent and its subtask.
    if (daybreak)
        Clock::pin(QDateTime(QDate(2025, 6, 11), QTime(23, 59, 59, 990)));
    const QString today = BWHelper::dateTimeToStoredString(QDateTime(QDate(2025, 6, 11), QTime(12, 0)));
    // Each named by its uid.
    using ProjectFixture::item;
    QVERIFY(item(rows.parent, ProjectTreeUid::Inbox));
    QVERIFY(item(rows.child, ProjectTreeUid::Inbox, { { QStringLiteral("super_uid"), rows.parent } }));
    QVERIFY(item(rows.edited, ProjectTreeUid::Inbox, { { QStringLiteral("review_dt"), today } }));
    QVERIFY(item(rows.gone, ProjectTreeUid::Inbox));
    if (daybreak)
        window().goToReviewNextStepsToday();
    else
        window().goToInbox();
    QVERIFY(row(rows.edited).isValid());
    if (!daybreak) {
        // Closed by the user: the re-read opens it again.
        tree()->collapse(row(rows.parent));
        QVERIFY(!tree()->isExpanded(row(rows.parent)));
    }

    QVERIFY(typeTitle(rows.edited, QStringLiteral("Typed title")));
    const QPointer<ActionModel> shown = window().actionPanel()->itemModel();

    HeldWriteQueue queue;
    if (daybreak) {
        window().setNextDaybreakTimer();
        Clock::advance(20);
        QTRY_VERIFY(window().dayBreakTimer()->interval() > 60 * 60 * 1000);
    } else if (cause == QLatin1String("partner sync")) {
        QSettings().setValue(QStringLiteral("syncApprovedPartners"), QStringList { QString::fromLatin1(kPartner) });
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(window().partnerSyncServer()->serverPort()));
        const QByteArray record = "<RECORD uid=\"" + rows.gone.toUtf8() + "-phone\" name=\"From the phone\" tlprojects_uid=\""
            + ProjectTreeUid::Inbox.toUtf8() + "\"/>\n";
        QVERIFY(phone.runExchange(kPartner, phoneDocument(record)).complete);
        QTRY_VERIFY(row(rows.gone + QStringLiteral("-phone")).isValid());
    } else {
        // A partner deletes a row, and a rename of it the window makes
        // finds it gone: in the busy queue on SQLite, at once on
        // PostgreSQL.
        if (sqlite)
            queue.hold(BWDBHelper::masterDatabase());
        QVERIFY(deleteElsewhere(rows.gone));
        QCOMPARE(shown->setData(row(rows.gone).siblingAtColumn(ItemColumn::Name), QStringLiteral("Gone renamed")),
                 sqlite);
        if (sqlite)
            queue.release();
    }

    QTRY_VERIFY(!m_editor);
    QTRY_COMPARE(storedName(rows.edited), QStringLiteral("Typed title"));
    if (cause == QLatin1String("queued change")) {
        // The list itself was read again, not replaced.
        QCOMPARE(window().actionPanel()->itemModel(), shown.data());
        QTRY_VERIFY(!row(rows.gone).isValid());
        QCOMPARE(BWDBHelper::selectValue(QStringLiteral("select count(*) from tlitems where uid=?"), { rows.gone }).toInt(),
                 0);
    }
    if (!daybreak) {
        QTRY_COMPARE(row(rows.edited).data().toString(), QStringLiteral("Typed title"));
        QVERIFY(tree()->isExpanded(row(rows.parent)));
        QCOMPARE(tree()->indexBelow(row(rows.parent)), row(rows.child));
    }
}

TESSALY_TEST_MAIN(tst_MainWindowReread)
#include "tst_mainwindowreread.moc"
