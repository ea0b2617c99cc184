/*
 * Inserts a fixed set of demo rows into the database and leads the user on to the tutorial web
 * page. createTutorial() is the dialog path: it stops if demo projects are found, otherwise runs
 * createTutorialEntries() and reports its failures. That method does the writing in one
 * transaction, with a savepoint around each statement so that one bad row does not cost the
 * others. It can also be called without any dialog.
 */
#include "BWTutorialManager.h"

#include "BWDBHelper.h"
#include "BWMessageBox.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "MakerSite.h"
#include "TutorialRows.h"
#include "UnopenedUrlNotice.h"

#include <QDesktopServices>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

// One name serves every statement because each savepoint is released before the next is set.
const QString kSavepoint = QStringLiteral("tutorial_row");

// Runs one statement inside its own savepoint, so that a failure leaves
// the transaction usable for the rows after it (PostgreSQL refuses every
// statement of a transaction after a failed one).
bool runIsolated(const QSqlDatabase &db, QSqlQuery &query, const QString &statement, const QVariantList &values)
{
    // The savepoint commands need a query of their own: running them on the caller's query would
    // discard the result it is about to read.
    QSqlQuery control(db);
    control.exec(QStringLiteral("savepoint ") + kSavepoint);
    const bool ok = BWDBHelper::exec(query, statement, values);
    if (!ok)
        control.exec(QStringLiteral("rollback to savepoint ") + kSavepoint);
    // Needed after a failure too, since rolling back to a savepoint undoes the work but leaves the
    // savepoint itself in place.
    control.exec(QStringLiteral("release savepoint ") + kSavepoint);
    return ok;
}

} // namespace

BWTutorialManager::BWTutorialManager(QObject *parent)
    : QObject(parent)
{
}

BWTutorialManager::~BWTutorialManager() = default;

bool BWTutorialManager::tutorialEntriesExist() const
{
    // The % matches any ending, so one project whose uid starts with DEMOPROJECT is enough. Demo
    // rows in other tables are not looked at.
    return BWDBHelper::selectValue(QStringLiteral("select count(*) from tlprojects where uid like ?"),
                                   { QStringLiteral("DEMOPROJECT%") })
               .toInt()
        > 0;
}

QStringList BWTutorialManager::createTutorialEntries()
{
    qCDebug(lcExtras) << "void BWTutorialManager::createTutorialEntries()";
    const QList<TutorialRow> rows = TutorialRows::all();
    QStringList failed;
    const QSqlDatabase db = BWDBHelper::masterDatabase();
    {
        // The inner block ends the transaction object's life before the failures are logged and
        // the signal goes out.
        DbTransaction transaction(db);
        QSqlQuery query(db);
        for (const TutorialRow &row : rows) {
            // The table name comes from the fixed rows, never from data.
            const QString exists = QStringLiteral("select count(*) from %1 where uid=?").arg(row.table);
            // next() runs only after a successful statement. If the lookup fails, the row counts
            // as failed and no insert is tried, because its presence is unknown.
            if (!runIsolated(db, query, exists, { row.uid }) || !query.next()) {
                failed << row.uid;
                continue;
            }
            // A row already present is neither written nor reported, so a repeated call fills in
            // just the gaps.
            const bool present = query.value(0).toInt() > 0;
            if (!present && !runIsolated(db, query, row.statement, row.values))
                failed << row.uid;
        }
        // A failed commit keeps none of the inserts, so the list of single failures is replaced by
        // the uids of all rows.
        if (!transaction.commit()) {
            qCWarning(lcExtras) << "tutorial entries not kept:" << db.lastError().text();
            failed.clear();
            for (const TutorialRow &row : rows)
                failed << row.uid;
        }
    }
    for (const QString &uid : failed)
        qCWarning(lcExtras) << "tutorial entry not written:" << uid;
    // Emitted even when rows failed or the commit did; listeners that need the outcome must rely
    // on the returned list.
    emit tutorialEntriesCreated();
    return failed;
}

void BWTutorialManager::createTutorial(QWidget *parent)
{
    qCDebug(lcExtras) << "void BWTutorialManager::createTutorial(QWidget*)";
    // This check belongs to the dialog path alone; createTutorialEntries() instead tests row by
    // row.
    if (tutorialEntriesExist()) {
        BWMessageBox box(parent);
        box.setText(QStringLiteral("Tutorial entries already exist"));
        box.setInformativeText(QStringLiteral(
            "The tutorial entries cannot be created in a database more than once. There are already entries in "
            "this database from the tutorial. To start it again you have to create a new database (Preferences > "
            "Storage)."));
        box.setAcceptButtonText(QStringLiteral("Close"));
        box.exec();
        return;
    }
    const QStringList failed = createTutorialEntries();
    BWMessageBox box(parent);
    box.setText(QStringLiteral("Tutorial entries created"));
    QString text = QStringLiteral(
        "The tutorial entries have been created in the Tessaly database. To start the tutorial click on "
        "'Tutorial' below or select it from the Help menu at any time.");
    if (!failed.isEmpty()) {
        text += QStringLiteral("<br><br>")
            + tr("These tutorial entries could not be written: %1.").arg(failed.join(QStringLiteral(", ")));
    }
    box.setInformativeText(text);
    box.setAcceptButtonText(QStringLiteral("Tutorial"));
    box.setRejectButtonText(QStringLiteral("Close"));
    // The page is tried only when exec() returns 1, and the notice with the address follows only
    // if that try fails.
    if (box.exec() == 1 && !openTutorialPage())
        UnopenedUrlNotice::tell(parent, tutorialPageUrl());
}

QUrl BWTutorialManager::tutorialPageUrl()
{
    return MakerSite::page(QStringLiteral("/manuals/tutorials/intro_desktop/"));
}

bool BWTutorialManager::openTutorialPage()
{
    return QDesktopServices::openUrl(tutorialPageUrl());
}
