#include "ActionModel.h"
#include "BWDBHelper.h"
#include "ContextModel.h"
#include "FL1SyncController.h"
#include "ProjectModel.h"
#include "SyncFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QAbstractItemModelTester>
#include <QSqlQuery>

using namespace SyncFixture;

namespace {

// "uid(child,...)" of the rows under the parent, names in column 0 left out.
QString tree(const QAbstractItemModel &model, int uidColumn, const QModelIndex &parent = QModelIndex())
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex row = model.index(r, 0, parent);
        QString text = model.index(r, uidColumn, parent).data().toString();
        if (model.rowCount(row) > 0)
            text += QLatin1Char('(') + tree(model, uidColumn, row) + QLatin1Char(')');
        rows << text;
    }
    return rows.join(QLatin1Char(','));
}

// "super_uid|deleted_flag" as stored; "<none>" without a row.
QString stored(const QString &table, const QString &uid)
{
    QSqlQuery q(BWDBHelper::masterDatabase());
    if (!BWDBHelper::exec(q, QStringLiteral("select super_uid, deleted_flag from %1 where uid=?").arg(table), { uid })
        || !q.next())
        return QStringLiteral("<none>");
    return q.value(0).toString() + QLatin1Char('|') + (q.isNull(1) ? QStringLiteral("<null>") : q.value(1).toString());
}

} // namespace

// A partner sends rows whose parent this database never stored: they are
// kept as sent and shown at the top of every tree, with their own children
// below them; a parent that is stored but not shown still hides its rows.
class TestSyncedOrphans : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(row(QStringLiteral("tlprojects"), { { "uid", "P" }, { "name", "Plan" } })
                && row(QStringLiteral("tlprojects"), { { "uid", "gone" }, { "name", "Gone" }, { "deleted_flag", 1 } })
                && row(QStringLiteral("tlitems"), { { "uid", "done" }, { "name", "Done" }, { "tlprojects_uid", "P" },
                                                    { "completed_dt", at(3, 1, 9) } }));
    }

    void receivedOrphansShowAtTheTop()
    {
        const QByteArray document =
            "<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\"1.0\">\n<INSERT_UPDATE>"
            "<tlprojects><RECORD uid=\"po\" name=\"Orphan\" super_uid=\"kept by the partner\"/>"
            "<RECORD uid=\"pc\" name=\"Under the orphan\" super_uid=\"po\"/>"
            "<RECORD uid=\"pg\" name=\"Under a deleted one\" super_uid=\"gone\"/></tlprojects>"
            "<tlcontexts><RECORD uid=\"co\" subject=\"Orphan\" super_uid=\"kept by the partner\"/>"
            "<RECORD uid=\"cc\" subject=\"Under the orphan\" super_uid=\"co\"/></tlcontexts>"
            "<tlitems><RECORD uid=\"io\" name=\"Orphan\" tlprojects_uid=\"P\" super_uid=\"kept by the partner\"/>"
            "<RECORD uid=\"ic\" name=\"Under the orphan\" tlprojects_uid=\"P\" super_uid=\"io\"/>"
            "<RECORD uid=\"id\" name=\"Under a completed one\" tlprojects_uid=\"P\" super_uid=\"done\"/>"
            "</tlitems></INSERT_UPDATE></SYNC>\n";
        const auto engine = SyncFixture::engine(Partner);
        const SyncApplyResult result =
            engine->applyChangesFromSyncPartner(document, QStringLiteral("PARTNER"), QDateTime::currentDateTimeUtc());
        QVERIFY2(result.isApplied(), qPrintable(result.error));

        // Stored as sent, none of them deleted.
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("po")), QStringLiteral("kept by the partner|<null>"));
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("pg")), QStringLiteral("gone|<null>"));
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("co")), QStringLiteral("kept by the partner|<null>"));
        QCOMPARE(stored(QStringLiteral("tlitems"), QStringLiteral("io")), QStringLiteral("kept by the partner|<null>"));
        QCOMPARE(stored(QStringLiteral("tlitems"), QStringLiteral("id")), QStringLiteral("done|<null>"));

        ProjectModel projects(BWDBHelper::masterDatabase(), QString(), QString(), 0);
        QAbstractItemModelTester projectsTester(&projects, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(tree(projects, ProjectColumn::Uid, projects.indexForUID(QStringLiteral("INTERNAL PROJECTS"))),
                 QStringLiteral("P,po(pc)"));
        QCOMPARE(tree(projects, ProjectColumn::Uid, projects.indexForUID(QStringLiteral("INTERNAL CONTEXTS"))),
                 QStringLiteral("co(cc)"));

        ContextModel contexts(BWDBHelper::masterDatabase(), QString(), QString(), nullptr);
        QAbstractItemModelTester contextsTester(&contexts, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList listed;
        for (int r = 0; r < contexts.rowCount(); ++r)
            listed << contexts.index(r, ContextModel::Uid).data(Qt::EditRole).toString() + QLatin1Char(':')
                    + contexts.index(r, ContextModel::Level).data(Qt::EditRole).toString();
        QCOMPARE(listed, QStringList({ "co:0", "cc:1" }));

        ActionModel items(BWDBHelper::masterDatabase(), QStringLiteral("P"), ActionModelListMode, QString(), QDateTime(),
                          QDateTime(), 7, 1, 0, QString(), QString(), 4, 0);
        QAbstractItemModelTester itemsTester(&items, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(tree(items, ItemColumn::Uid), QStringLiteral("io(ic)"));
    }
};

TESSALY_TEST_MAIN(TestSyncedOrphans)
#include "tst_syncedorphans.moc"
