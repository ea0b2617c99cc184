// A received document of 250,000 items (about 96 MB) is applied in the
// background (applyChangesInBackground) to a SQLite file while the window
// works on it: one second in, and every half second after, the window's
// own list is read on "MASTER", one of its items renamed through
// ActionModel::setData (edit role) and the items counted. Reports the
// longest of each of these calls on the GUI thread, the longest gap of the
// event loop (a 5 ms timer noting its largest gap), whether the last edit
// is stored, the whole apply's time and the peak memory. "--alone" times
// the same apply with nothing else going on. "--large" applies instead,
// three times in a row, a document of two items with notes of 100 MB each
// (within the value limit), and edits every 50 ms from the start.
// BENCH_SLOW_TRACE=1 prints each call over 100 ms and when it came.
#include "ActionModel.h"
#include "BenchDatabase.h"
#include "BenchMemory.h"
#include "BenchEnvironment.h"
#include "BWDBHelper.h"
#include "DbTransaction.h"
#include "FL1SyncController.h"
#include "ItemColumn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMap>
#include <QSqlQuery>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString kProject = QStringLiteral("window-project");

// The window's own rows, which the document does not name: a project of
// 300 items.
bool fillWindowRows()
{
    QSqlDatabase db = BWDBHelper::masterDatabase();
    DbTransaction transaction(db);
    QSqlQuery q(db);
    if (!BWDBHelper::exec(q, QStringLiteral("insert into tlprojects (uid, name) values (?, ?)"), { kProject, QStringLiteral("Window") }))
        return false;
    for (int i = 0; i < 300; ++i) {
        if (!BWDBHelper::exec(q, QStringLiteral("insert into tlitems (uid, name, tlprojects_uid, priority, flagged) "
                                                "values (?, ?, ?, 1, 0)"),
                              { QStringLiteral("window-%1").arg(i), QStringLiteral("Window item %1").arg(i), kProject }))
            return false;
    }
    return transaction.commit();
}

ActionModel *listOf(const QString &uid)
{
    return new ActionModel(BWDBHelper::masterDatabase(), uid, 0, QString(), QDateTime(), QDateTime(), 7, 1, 0,
                           QString(), QString(), 4, 0);
}

QString storedName(const QString &uid)
{
    QSqlQuery q(BWDBHelper::masterDatabase());
    return BWDBHelper::exec(q, QStringLiteral("select name from tlitems where uid=?"), { uid }) && q.next()
        ? q.value(0).toString()
        : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false"));
    if (!environment.isValid()) {
        QTextStream(stderr) << "bench_applyduringedit: no private environment\n";
        return 1;
    }
    QTextStream out(stdout);

    const bool large = app.arguments().contains(QStringLiteral("--large"));
    QByteArray document;
    if (large) {
        document = "<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\"1.0\">\n<INSERT_UPDATE><tlitems>\n";
        for (const char *uid : { "large-1", "large-2" }) {
            document += QByteArray("<RECORD uid=\"") + uid + "\" tlprojects_uid=\"GLOBAL INBOX\" name=\"Large\" comment=\"";
            document += QByteArray(100 * 1000 * 1000, 'c');
            document += "\"/>\n";
        }
        document += "</tlitems></INSERT_UPDATE></SYNC>\n";
    } else {
        BenchDatabaseSpec spec;
        spec.projects = 500;
        spec.contexts = 100;
        spec.items = 250000;
        spec.maxLinksPerItem = 0;
        if (!BenchDatabase::openAndFill(QStringLiteral("bench_applyduringedit"), spec))
            return 1;
        FL1SyncController engine(SyncPolicy::partnerApp());
        engine.setDatabase(BWDBHelper::masterDatabase());
        document = engine.getChangesForSyncPartner(QString()).text;
    }
    out << "document: " << document.size() << " bytes, " << document.count("<RECORD") << " records\n";
    out.flush();

    if (!BenchDatabase::openFreshSQLite() || !fillWindowRows()) {
        QTextStream(stderr) << "bench_applyduringedit: no window database\n";
        return 1;
    }
    const QDateTime started = QDateTime::currentDateTimeUtc();

    const bool alone = app.arguments().contains(QStringLiteral("--alone"));
    FL1SyncController engine(SyncPolicy::partnerApp());
    engine.setDatabase(BWDBHelper::masterDatabase());

    // The event loop's largest gap while the apply runs.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });

    QMap<QString, qint64> longest; // by call
    QMap<QString, int> slow;       // calls over 100 ms, by call
    int edits = 0;
    int failedEdits = 0;
    QString lastEdit;
    QElapsedTimer total;
    const auto timed = [&](const QString &what, const std::function<bool()> &call) {
        QElapsedTimer t;
        t.start();
        const bool ok = call();
        const qint64 ms = t.elapsed();
        longest[what] = std::max(longest.value(what), ms);
        if (ms > 100) {
            ++slow[what];
            if (qEnvironmentVariableIsSet("BENCH_SLOW_TRACE"))
                QTextStream(stderr) << what << " " << ms << " ms at " << total.elapsed() << " ms\n";
        }
        return ok;
    };
    const auto editAndRead = [&] {
        std::unique_ptr<ActionModel> list;
        timed(QStringLiteral("reading the window's list"), [&] {
            list.reset(listOf(kProject));
            return list->rowCount() > 0;
        });
        const QString name = QStringLiteral("Edited %1").arg(++edits);
        const bool stored = timed(QStringLiteral("an edit (setData)"), [&] {
            return list->setData(list->index(edits % list->rowCount(), ItemColumn::Name), name, Qt::EditRole);
        });
        if (stored)
            lastEdit = list->index(edits % list->rowCount(), ItemColumn::Uid).data().toString() + QLatin1Char('=') + name;
        else
            ++failedEdits;
        timed(QStringLiteral("counting the items"), [&] {
            QSqlQuery q(BWDBHelper::masterDatabase());
            return BWDBHelper::exec(q, QStringLiteral("select count(*) from tlitems")) && q.next();
        });
    };
    QTimer work;
    work.setInterval(large ? 50 : 500);
    QObject::connect(&work, &QTimer::timeout, editAndRead);

    SyncApplyResult result;
    const int applies = large ? 3 : 1;
    int results = 0;
    QObject::connect(&engine, &FL1SyncController::changesApplied, [&](const SyncApplyResult &r) {
        result = r;
        const qint64 ms = total.elapsed();
        out << "apply in the background: " << ms << " ms, " << (r.isApplied() ? "applied" : "refused: " + r.error)
            << ", " << r.inserted << " inserted, " << r.updated << " updated\n";
        if (++results < applies)
            return;
        probe.stop();
        work.stop();
        app.quit();
    });
    BenchMemory::resetPeak();
    const qint64 before = BenchMemory::statusMb("VmRSS:");
    total.start();
    sinceTick.start();
    probe.start();
    for (int i = 0; i < applies; ++i)
        engine.applyChangesInBackground(document, QStringLiteral("partner"), started);
    if (!alone) {
        QTimer::singleShot(large ? 0 : 1000, &work, [&] {
            work.start();
            editAndRead();
        });
    }
    app.exec();

    if (alone) {
        out << "peak memory: " << BenchMemory::statusMb("VmHWM:") << " MB (" << before << " MB before the apply)\n";
        return result.isApplied() ? 0 : 1;
    }
    const QString uid = lastEdit.section(QLatin1Char('='), 0, 0);
    const bool editStored = !lastEdit.isEmpty() && storedName(uid) == lastEdit.section(QLatin1Char('='), 1);
    out << "edits: " << edits << " (" << failedEdits << " refused), last edit stored: " << (editStored ? "yes" : "no")
        << "\n";
    for (auto it = longest.cbegin(); it != longest.cend(); ++it)
        out << "longest GUI-thread call, " << it.key() << ": " << it.value() << " ms (" << slow.value(it.key())
            << " over 100 ms)\n";
    out << "longest event-loop gap: " << longestGap << " ms\n";
    out << "peak memory: " << BenchMemory::statusMb("VmHWM:") << " MB (" << before << " MB before the apply)\n";
    return result.isApplied() && editStored && failedEdits == 0 ? 0 : 1;
}
