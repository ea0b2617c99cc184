// Texts of a megabyte in the window: item titles and notes, project and
// context names of 1 MB, once without a break and once as words, in a
// SQLite file (which, unlike the server, takes names of any length).
// Timed on the GUI thread: the first paint of the item list and of the
// project tree, opening the row editor on each item, the details window on
// each project and context; and, where the note or name opens in a window
// of its own, the longest pause of the event loop (a 5 ms timer) while it
// loads, a key typed into it and its save; a row's deletion and its undo
// until written; the read of a list of the two
// long notes only (and of two short items), and of one such row again.
// `--runs N` repeats each figure;
// `--only list|editor|trash|copy|tree|details` runs one part; `--mb N` makes every
// long text N MB (up to what a received document may carry).
#include "ActionModel.h"
#include "AppGlobals.h"
#include "BWDBHelper.h"
#include "BWDeclarativeView.h"
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BenchPauseProbe.h"
#include "ItemColumn.h"
#include "ProjectColumn.h"
#include "ProjectModel.h"
#include "TLActionDetailsViewDelegate.h"
#include "TLActionTreeWidget.h"
#include "TLCollectionDetailsInspector.h"
#include "TLProjectTreeWidget.h"
#include "WindowWriteQueue.h"

#if __has_include("LargeTextEditor.h")
#include "LargeTextEditor.h"
#include <QPlainTextEdit>
// Set only where the header exists. The steps that open a text in its own window are compiled
// under it, so the other parts also build and run without that class.
#define HAS_LARGE_TEXT_EDITOR 1
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickWidget>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Shared by figure() and main(). Field width, precision and fixed notation stay set on a
// QTextStream until changed, so each padded name is followed by a width of 0; otherwise every
// later piece would be padded to 58 as well.
QTextStream out(stdout);

// Letters a to z over and over, with no space or line end, so that text layout finds no word
// boundary to wrap at. For n = 28 the text is the alphabet followed by "ab".
QString unbroken(qsizetype n)
{
    // The characters start out undefined; the loop has to write all n of them.
    QString text(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        text[i] = QChar(u'a' + char16_t(i % 26));
    return text;
}

// Words in lines of about 70 characters, as a long note is typed.
QString words(qsizetype n)
{
    static const QString kWords[] = { "lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit" };
    QString text;
    // The last pass starts with at most n - 1 characters and adds at most 12 (the 11 letters of
    // "consectetur" and a separator), so the text reaches n + 11 at most and the reserve is never
    // outgrown.
    text.reserve(n + 16);
    int column = 0;
    for (int i = 0; text.size() < n; ++i) {
        const QString &word = kWords[i % 8];
        text += word;
        // Counts the separator with the word, whichever of the two it turns out to be.
        column += int(word.size()) + 1;
        // The break comes after the word that passes the limit, so lines run a little over 70. The
        // first line: after "elit" the column is 55, then "lorem" 61, "ipsum" 67 and "dolor" 73,
        // which ends it at 72 visible characters.
        if (column > 70) {
            text += QLatin1Char('\n');
            column = 0;
        } else {
            text += QLatin1Char(' ');
        }
    }
    // May cut the last word or its separator, but gives exactly n characters, the same length as
    // unbroken(n), so that the two kinds of text can be compared.
    text.truncate(n);
    return text;
}

// Binds the values to the question marks in order. A failure is reported with the statement but
// without its values, which may be megabytes long, and the false result stops the && chains in
// main() at the first failed insert.
bool run(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(BWDBHelper::masterDatabase());
    if (!BWDBHelper::exec(q, sql, values)) {
        QTextStream(stderr) << "bench_largetexts: " << sql << " failed\n";
        return false;
    }
    return true;
}

// Wall time of the work in milliseconds with fractions: 2,500,000 ns give 2.5. Whatever the caller
// does outside the function it passes, such as freeing a result, is not counted.
double timed(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Has to be at least 1, because figure() takes the median from a list of this length.
int g_runs = 3;
QString g_only;

// With no part named every part is wanted. A name that matches none of the parts runs none of
// them, though the database is still filled and the list and project tree are still shown.
bool wanted(const char *part)
{
    return g_only.isEmpty() || g_only == QLatin1String(part);
}

// Runs a figure g_runs times (prepare untimed before each) and prints the
// median and the longest.
void figure(const QString &name, const std::function<double()> &work, const std::function<void()> &prepare = {})
{
    // The work returns its own number instead of being timed here, so one figure can report the
    // time of a call and another the longest pause of the event loop.
    QList<double> ms;
    for (int i = 0; i < g_runs; ++i) {
        if (prepare)
            prepare();
        ms << work();
    }
    // Once sorted, the middle element is the median: index 1 of 3 runs. For an even number it is
    // the upper of the two in the middle, index 2 of 4 runs.
    std::sort(ms.begin(), ms.end());
    out << qSetFieldWidth(58) << Qt::left << name << qSetFieldWidth(0) << " median " << qSetRealNumberPrecision(1)
        << Qt::fixed << ms.at(ms.size() / 2) << " ms, longest " << ms.last() << " ms\n";
    out.flush();
}

// Searches the whole tree with a list of parents still to visit instead of recursion. The uid is
// compared with the text shown in uidColumn, but the index returned is that of column 0, the one
// column the views leave visible. An invalid index means that no row has the uid, which the Trash
// part uses to see that a row has gone.
QModelIndex rowOf(const QAbstractItemModel *model, const QString &uid, int uidColumn)
{
    QModelIndexList pending { QModelIndex() };
    while (!pending.isEmpty()) {
        // Taking from the end goes down into the last row queued first. The order does not matter
        // for a uid that occurs once.
        const QModelIndex parent = pending.takeLast();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            if (model->index(r, uidColumn, parent).data().toString() == uid)
                return model->index(r, 0, parent);
            pending << model->index(r, 0, parent);
        }
    }
    return QModelIndex();
}

} // namespace

// Fills the database, then runs the parts in a fixed order on shared widgets and models. The parts
// depend on what the earlier ones leave behind, so each either rebuilds its list or puts back what
// it changed.
int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    setAppDirPath(QCoreApplication::applicationDirPath());
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false\ntessaly.*.warning=false"));
    const QStringList args = app.arguments();
    // value() gives an empty string when nothing follows the option, which toInt() turns into 0
    // and qMax into one run. In the same way `--only` at the end of the line leaves the name empty
    // and runs all parts.
    if (args.contains(QStringLiteral("--runs")))
        g_runs = qMax(1, args.value(args.indexOf(QStringLiteral("--runs")) + 1).toInt());
    if (args.contains(QStringLiteral("--only")))
        g_only = args.value(args.indexOf(QStringLiteral("--only")) + 1);

    if (!environment.isValid() || !BenchDatabase::openFreshSQLite())
        return 1;
    // Zero or a word that is not a number becomes 1, and 500 becomes 120.
    const int megabytes = args.contains(QStringLiteral("--mb"))
        ? qBound(1, args.value(args.indexOf(QStringLiteral("--mb")) + 1).toInt(), 120)
        : 1;
    // Counts characters: 1 MB is 1,048,576 of them. They take twice as many bytes in a QString,
    // which stores UTF-16.
    const qsizetype mb = qsizetype(megabytes) << 20;
    const QString flat = unbroken(mb);
    const QString prose = words(mb);
    const QString now = QStringLiteral("2024-01-03 10:00:00 +0000");
    const QString project =
        QStringLiteral("insert into tlprojects (uid, name, super_uid, type, deleted_flag, status, runstatus) "
                       "values (?, ?, '0', 'P', 0, 0, 0)");
    const QString context = QStringLiteral("insert into tlcontexts (uid, subject, super_uid, deleted_flag) "
                                           "values (?, ?, '0', 0)");
    const QString item = QStringLiteral("insert into tlitems (uid, tlprojects_uid, name, comment, priority, "
                                        "flagged, task_type, deleted_flag, created_dt) values (?, ?, ?, ?, 1, 0, 0, 0, ?)");
    const QString link = QStringLiteral("insert into tlitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, '')");
    bool ok = run(project, { "P", "Notes" }) && run(project, { "PN1", flat }) && run(project, { "PN2", prose })
        && run(context, { "K1", flat }) && run(context, { "K2", prose }) && run(context, { "K3", "Desk" });
    // S2 is a short item, for comparison.
    const QStringList kinds = { "note unbroken", "note words", "title unbroken", "title words", "short" };
    // Runs parallel to kinds, and the order matters: below, k < 2 means the long text is the note,
    // 2 and 3 mean it is the title, and k >= 4 is the short item without a window of its own.
    const QStringList uids = { "A", "B", "C", "D", "S2" };
    ok = ok && run(item, { "A", "P", "A note without breaks", flat, now })
        && run(item, { "B", "P", "A note of words", prose, now }) && run(item, { "C", "P", flat, "", now })
        && run(item, { "D", "P", prose, "", now });
    // All eight start in list P. S0 and S1 are moved to PN1 and PN2 further down, S2 is the short
    // item in uids, and S3 and S4 make up the short context list K5.
    for (int i = 0; ok && i < 8; ++i)
        ok = run(item, { QStringLiteral("S%1").arg(i), "P", QStringLiteral("Short item %1").arg(i), "", now });
    // Gives A to D all three contexts, so each of their rows also carries two tags of full length
    // and a short one. The link uids are built from the item's: A1, A2 and A3 for item A.
    for (const QString &uid : uids.mid(0, 4))
        ok = ok && run(link, { uid + "1", uid, "K1" }) && run(link, { uid + "2", uid, "K2" })
            && run(link, { uid + "3", uid, "K3" });
    // Lists of the two long notes only, and of two short items.
    ok = ok && run(context, { "K4", "Long notes" }) && run(context, { "K5", "Short items" })
        && run(link, { "A4", "A", "K4" }) && run(link, { "B4", "B", "K4" }) && run(link, { "S34", "S3", "K5" })
        && run(link, { "S44", "S4", "K5" });
    ok = ok && run(item, { "E", "PN1", "In the list with the long name", "", now })
        && run(item, { "F", "PN2", "In the list named in words", "", now })
        && run(QStringLiteral("update tlitems set tlprojects_uid='PN1' where uid='S0'"), {})
        && run(QStringLiteral("update tlitems set tlprojects_uid='PN2' where uid='S1'"), {});
    if (!ok)
        return 1;
    out << megabytes << " MB = " << mb << " characters; items A-D in list P, E and S0 in PN1, F and S1 in PN2\n";

    const QSqlDatabase db = BWDBHelper::masterDatabase();
    // The list is a project's uid in ActionModelListMode and a context's uid in
    // ActionModelContextMode. The caller owns the model returned.
    const auto listModel = [&](const QString &list, int mode) {
        return new ActionModel(db, list, mode, QString(), QDateTime(), QDateTime(), 7, 3, 0, QString(), QString(), 0,
                               0);
    };

    // --- the item list ---
    TLActionTreeWidget tree;
    tree.resize(900, 700);
    std::unique_ptr<ActionModel> items(listModel(QStringLiteral("P"), ActionModelListMode));
    // Columns are hidden after setModel(), since the view has no columns to hide before it has the
    // model. This is repeated for each new model.
    const auto showItems = [&](ActionModel *model) {
        tree.setModel(model);
        for (int column = 1; column < model->columnCount(); ++column)
            tree.setColumnHidden(column, true);
        tree.setCurrentProjectUID(QStringLiteral("P"), 0);
    };
    showItems(items.get());
    tree.show();
    // Lets the window be shown and painted once before anything is timed, so that the cost of
    // opening it does not land in the first figure.
    QCoreApplication::processEvents();
    if (wanted("list")) {
    figure("item list P, read (the model built)", [&] {
        // Declared outside the timed function, so the time covers building the model but not its
        // destruction, which follows when the run returns.
        std::unique_ptr<ActionModel> read;
        return timed([&] { read.reset(listModel(QStringLiteral("P"), ActionModelListMode)); });
    });
    for (const auto &[list, what] : { std::pair{ "K4", "the two long notes" }, std::pair{ "K5", "two short items" } }) {
        figure(QStringLiteral("list of %1 only, read").arg(QLatin1String(what)), [&] {
            std::unique_ptr<ActionModel> read;
            return timed([&] { read.reset(listModel(QLatin1String(list), ActionModelContextMode)); });
        });
    }
    {
        // These models are attached to no view, so no repaint is triggered by the row read again.
        // The times include finding the row, a short search in lists of two items.
        const std::unique_ptr<ActionModel> notes(listModel(QStringLiteral("K4"), ActionModelContextMode));
        const std::unique_ptr<ActionModel> shorts(listModel(QStringLiteral("K5"), ActionModelContextMode));
        figure("row read again, long note A (rereadRow)", [&] {
            return timed([&] { notes->rereadRow(rowOf(notes.get(), QStringLiteral("A"), ItemColumn::Uid)); });
        });
        figure("row read again, short item S3 (rereadRow)", [&] {
            return timed([&] { shorts->rereadRow(rowOf(shorts.get(), QStringLiteral("S3"), ItemColumn::Uid)); });
        });
    }
    // The new model of each run is attached untimed, which makes every repaint a first one.
    // repaint() paints before it returns, where update() would only ask for a paint later.
    figure(
        "item list P, first paint (titles, tags of 1 MB)",
        [&] { return timed([&] { tree.viewport()->repaint(); }); },
        [&] {
            // The view lets go of the model before reset() destroys it.
            tree.setModel(nullptr);
            items.reset(listModel(QStringLiteral("P"), ActionModelListMode));
            showItems(items.get());
        });
    figure(
        "item list of the 1 MB unbroken list name, first paint",
        [&] { return timed([&] { tree.viewport()->repaint(); }); },
        [&] {
            tree.setModel(nullptr);
            items.reset(listModel(QStringLiteral("PN1"), ActionModelListMode));
            showItems(items.get());
        });
    figure(
        "item list of the 1 MB list name in words, first paint",
        [&] { return timed([&] { tree.viewport()->repaint(); }); },
        [&] {
            tree.setModel(nullptr);
            items.reset(listModel(QStringLiteral("PN2"), ActionModelListMode));
            showItems(items.get());
        });
    }
    // The paint figures leave list PN2 in the view; items A to D and S2 are found only in P.
    tree.setModel(nullptr);
    items.reset(listModel(QStringLiteral("P"), ActionModelListMode));
    showItems(items.get());
    QCoreApplication::processEvents();

    for (int k = 0; wanted("editor") && k < uids.size(); ++k) {
        const QString uid = uids.at(k);
        // Only the preparation closes an editor, so the one opened by the last run stays open. The
        // figures that follow for this item work on it.
        figure(
            QStringLiteral("row editor opened on item %1 (%2)").arg(uid, kinds.at(k)),
            [&] {
                return timed([&] {
                    const QModelIndex row = rowOf(tree.model(), uid, ItemColumn::Uid);
                    tree.setCurrentIndex(row);
                    tree.edit(row);
                    QCoreApplication::processEvents();
                    tree.viewport()->repaint();
                });
            },
            [&] {
                tree.prepareModelChange();
                QCoreApplication::processEvents();
            });
        figure(QStringLiteral("  ... its commit after a change of its kind (duration)"), [&] {
            QWidget *editor = tree.indexWidget(tree.currentIndex());
            // Alternates between the two values so that every run has a real change to commit: any
            // other text becomes 1h, then 2h, then 1h again.
            if (auto *duration = editor ? editor->findChild<QLineEdit *>(QStringLiteral("durationLineEdit")) : nullptr)
                duration->setText(duration->text() == QLatin1String("1h") ? QStringLiteral("2h") : QStringLiteral("1h"));
            // Calls the delegate directly instead of closing the editor, so the same editor serves
            // the next run.
            return timed([&] { tree.rowDelegate()->setModelData(editor, tree.model(), tree.currentIndex()); });
        });
#ifdef HAS_LARGE_TEXT_EDITOR
        // The clean-up at the end of the loop body is skipped by continue, so it is done here as
        // well.
        if (k >= 4) {
            tree.prepareModelChange();
            QCoreApplication::processEvents();
            continue;
        }
        // The note (A, B) or the title (C, D) in its own window.
        const QString fieldName = k < 2 ? QStringLiteral("commentTextEdit") : QStringLiteral("titleLineEdit");
        const int column = k < 2 ? ItemColumn::Comment : ItemColumn::Name;
        // The name under which the window for this item and column is found again. It has to match
        // the one the row editor opens the window with.
        const QString key = QStringLiteral("item/%1/%2").arg(uid).arg(column);
        PauseProbe probe;
        // Gives -1 when the row editor or its field is not there, so a missing field shows as a
        // negative number rather than as a fast run.
        figure(QStringLiteral("  ... its %1 opened in its own window: longest pause").arg(k < 2 ? "note" : "title"), [&] {
            QWidget *editor = tree.indexWidget(tree.currentIndex());
            QWidget *field = editor ? editor->findChild<QWidget *>(fieldName) : nullptr;
            if (!field)
                return -1.0;
            // A QTextEdit receives its mouse events on the viewport, a line edit on the widget
            // itself. The cast relies on k < 2 having picked the note's field.
            QWidget *target = k < 2 ? static_cast<QTextEdit *>(field)->viewport() : field;
            // Started before the press, so the creation of the window counts as part of the pause.
            probe.start();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
            LargeTextEditor *window = LargeTextEditor::find(key);
            QElapsedTimer loading;
            loading.start();
            // No window skips the loop, and the limit of a minute ends the wait for a text that
            // does not finish loading.
            while (window && !window->isLoaded() && loading.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            QCoreApplication::processEvents();
            if (window)
                window->textEdit()->viewport()->repaint();
            // Stopped after the repaint, so the first paint of the loaded text is included, as it
            // is in the loading time printed next.
            const qint64 pause = probe.stop();
            out << "      loaded in " << loading.elapsed() << " ms\n";
            return double(pause);
        }, [&] {
            // Closes the window of the run before. The last run's window is left open for the
            // typing and the save below.
            if (LargeTextEditor *window = LargeTextEditor::find(key)) {
                window->cancel();
                delete window;
            }
        });
        LargeTextEditor *window = LargeTextEditor::find(key);
        if (window) {
            figure(QStringLiteral("  ... a key typed at its end, painted"), [&] {
                QPlainTextEdit *edit = window->textEdit();
                return timed([&] {
                    // The text goes in through the edit's own functions, not as a key event, and
                    // stays there: each run finds it one character longer.
                    edit->moveCursor(QTextCursor::End);
                    edit->insertPlainText(QStringLiteral("x"));
                    QCoreApplication::processEvents();
                    edit->viewport()->repaint();
                });
            });
            figure(QStringLiteral("  ... a key typed in its middle, painted"), [&] {
                QPlainTextEdit *edit = window->textEdit();
                return timed([&] {
                    QTextCursor cursor = edit->textCursor();
                    // Half of the document's length: position 524,290 for 1,048,580 characters.
                    // Setting the cursor there also scrolls to it, so the repaint shows the
                    // changed part.
                    cursor.setPosition(edit->document()->characterCount() / 2);
                    edit->setTextCursor(cursor);
                    edit->insertPlainText(QStringLiteral("y"));
                    QCoreApplication::processEvents();
                    edit->viewport()->repaint();
                });
            });
            // A long text is read back in steps and written off the GUI
            // thread: the longest pause until the window has gone.
            QPointer<LargeTextEditor> saving(window);
            // Measured once and not through figure(), because the window is gone after its save.
            // The text saved includes the letters typed above.
            QElapsedTimer written;
            written.start();
            probe.start();
            window->save();
            // The guarded pointer turns null when the window is destroyed, which ends the wait.
            // That can happen inside processEvents(), so the plain pointer must not be used from
            // here on.
            while (saving && written.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            const qint64 pause = probe.stop();
            out << qSetFieldWidth(58) << Qt::left << QStringLiteral("  ... its save (written whole): longest pause")
                << qSetFieldWidth(0) << " " << pause << " ms, written in " << written.elapsed() << " ms\n";
            QCoreApplication::processEvents();
        }
#endif
        tree.prepareModelChange();
        QCoreApplication::processEvents();
    }

    // List P read and painted anew.
    const auto showListP = [&] {
        items.reset(listModel(QStringLiteral("P"), ActionModelListMode));
        showItems(items.get());
        QCoreApplication::processEvents();
        // Paints the long titles and tags now, before a probe is started, so that this paint is
        // not taken for a pause of the change measured next.
        tree.viewport()->repaint();
    };

    // --- into the Trash and out again ---
    // The row of each long note or title deleted from the list, and the
    // deletion undone; the longest pause until each is written.
    for (int k = 0; wanted("trash") && k < uids.size(); ++k) {
        const QString uid = uids.at(k);
        showListP();
        PauseProbe probe;
        // Returns two numbers: the time of the call alone, and the longest pause from its start
        // until the write queue is empty. The result of the change itself is not passed on.
        const auto untilWritten = [&](const std::function<bool()> &change) {
            probe.start();
            const double call = timed([&] { change(); });
            QElapsedTimer waited;
            waited.start();
            while (WindowWriteQueue::isBusy() && waited.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            QCoreApplication::processEvents();
            return std::make_pair(call, probe.stop());
        };
        const auto [deleteCall, deletePause] = untilWritten([&] {
            tree.setCurrentIndex(rowOf(tree.model(), uid, ItemColumn::Uid));
            tree.delSelectedItem();
            return !rowOf(tree.model(), uid, ItemColumn::Uid).isValid();
        });
        // Undone by uid on the model, as the row is no longer in the list.
        const auto [undoCall, undoPause] = untilWritten([&] { return items->undeleteItem(uid); });
        QSqlQuery back(db);
        // The items were inserted with a flag of 0, so a null here can only have been written
        // since. A flag still at 0 or set by the deletion counts as not restored.
        const bool restored = BWDBHelper::exec(back, QStringLiteral("select deleted_flag from tlitems where uid=?"), { uid })
            && back.next() && back.value(0).isNull();
        // A query left open keeps the connection reading the file as it was.
        back.finish();
        out << qSetFieldWidth(58) << Qt::left << QStringLiteral("item %1 (%2) deleted: the call").arg(uid, kinds.at(k))
            << qSetFieldWidth(0) << " " << qSetRealNumberPrecision(1) << Qt::fixed << deleteCall
            << " ms, longest pause until written " << deletePause << " ms\n"
            << qSetFieldWidth(58) << Qt::left << QStringLiteral("  ... undeleted: the call") << qSetFieldWidth(0) << " "
            << undoCall << " ms, longest pause until written " << undoPause << " ms"
            << (restored ? "" : " (NOT RESTORED)") << "\n";
        // A new item right after the deletion, as Add Task makes it: before,
        // it waited for the deletion's write. The list is read again first:
        // the undeleted row is not in it.
        showListP();
        double addCall = 0;
        bool deletedAgain = false;
        // Only the pause is taken from the pair, since its call time would cover the deletion and
        // the new item together. The new item's own time is kept in addCall.
        const double againPause = untilWritten([&] {
            tree.setCurrentIndex(rowOf(tree.model(), uid, ItemColumn::Uid));
            tree.delSelectedItem();
            deletedAgain = !rowOf(tree.model(), uid, ItemColumn::Uid).isValid();
            // No events are handled between the deletion and this call, so it meets whatever the
            // deletion still has to write.
            addCall = timed([&] {
                items->addAtOnce([&] {
                    return !items->appendRowAsSibling(1, QModelIndex(), 0, QStringLiteral("new"), QString(), QString(),
                                                      QString(), true)
                                .isEmpty();
                });
            });
            return true;
        }).second;
        // Puts the item back for the Duplicate part, which needs it as a template. The item named
        // "new" is left in the database.
        untilWritten([&] { return items->undeleteItem(uid); });
        out << qSetFieldWidth(58) << Qt::left << QStringLiteral("  ... deleted, then a new item: the new item's call")
            << qSetFieldWidth(0) << " " << addCall << " ms, longest pause until both written " << againPause
            << " ms" << (deletedAgain ? "" : " (NOT DELETED)") << "\n";
        out.flush();
    }

    // --- Duplicate ---
    // A copy of the row of each long note or title, as Duplicate makes it;
    // the copy is taken out again after each run.
    for (int k = 0; wanted("copy") && k < uids.size(); ++k) {
        const QString uid = uids.at(k);
        showListP();
        PauseProbe probe;
        probe.start();
        const int before = BWDBHelper::selectValue(QStringLiteral("select count(*) from tlitems")).toInt();
        bool copied = false;
        const double call = timed([&] { copied = items->appendRowAsSiblingUsingTemplate(1, QModelIndex(), uid); });
        QElapsedTimer waited;
        waited.start();
        while (WindowWriteQueue::isBusy() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QCoreApplication::processEvents();
        const qint64 pause = probe.stop();
        // Counted once the queue is empty, because a copy still waiting to be written would be
        // missing from the count. Exactly one row more than before is expected.
        const int after = BWDBHelper::selectValue(QStringLiteral("select count(*) from tlitems")).toInt();
        out << qSetFieldWidth(58) << Qt::left << QStringLiteral("item %1 (%2) duplicated: the call").arg(uid, kinds.at(k))
            << qSetFieldWidth(0) << " " << qSetRealNumberPrecision(1) << Qt::fixed << call
            << " ms, longest pause until written " << pause << " ms, written in " << waited.elapsed() << " ms"
            << (copied && after == before + 1 ? "" : " (NOT COPIED)") << "\n";
        out.flush();
        // The copy is taken to be the row with the highest id, so nothing else may be inserted
        // between the copying and this line.
        BWDBHelper::runCommand(QStringLiteral("delete from tlitems where id=(select max(id) from tlitems)"));
    }

    // --- the project tree ---
    TLProjectTreeWidget projectTree;
    projectTree.resize(300, 700);
    std::unique_ptr<ProjectModel> projects;
    const auto showProjects = [&] {
        // Detached first, because the assignment on the next line destroys the old model.
        projectTree.setModel(nullptr);
        projects = std::make_unique<ProjectModel>(db, QString(), QString(), 0);
        projectTree.setModel(projects.get());
        for (int column = 1; column < projects->columnCount(); ++column)
            projectTree.setColumnHidden(column, true);
        // Rows under a collapsed parent are not painted and would be missing from the figure.
        projectTree.expandAll();
    };
    showProjects();
    projectTree.show();
    QCoreApplication::processEvents();
    if (wanted("tree"))
        figure("project tree, first paint (two names, two contexts of 1 MB)",
               [&] { return timed([&] { projectTree.viewport()->repaint(); }); }, showProjects);
    // Gives the rename and the details window a new model, whether or not the tree was timed.
    showProjects();
    QCoreApplication::processEvents();
#ifdef HAS_LARGE_TEXT_EDITOR
    if (wanted("tree")) {
        PauseProbe probe;
        figure("rename of the 1 MB unbroken project: longest pause", [&] {
            const QModelIndex row = rowOf(projects.get(), QStringLiteral("PN1"), ProjectColumn::Uid);
            // The row is looked up before the probe starts. The pause covers opening the window
            // and loading the name.
            probe.start();
            projectTree.setCurrentIndex(row);
            projectTree.edit(row);
            LargeTextEditor *window = LargeTextEditor::find(QStringLiteral("name/PN1"));
            while (window && !window->isLoaded())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            return double(probe.stop());
        }, [&] {
            if (LargeTextEditor *window = LargeTextEditor::find(QStringLiteral("name/PN1")))
                delete window;
        });
        // The preparation runs before a run and not after the last, so the last window is deleted
        // here.
        if (LargeTextEditor *window = LargeTextEditor::find(QStringLiteral("name/PN1")))
            delete window;
    }
#endif

    // --- the details window ---
    if (!wanted("details"))
        return 0;
    TLCollectionDetailsInspector details;
    // Uses the project tree's model, which must stay in place while this window is in use.
    details.setModel(projects.get());
    details.show();
    QCoreApplication::processEvents();
    // P and K3 have short names, for comparison.
    for (const QString &uid : { QStringLiteral("PN1"), QStringLiteral("PN2"), QStringLiteral("K1"),
                                QStringLiteral("K2"), QStringLiteral("P"), QStringLiteral("K3") }) {
        figure(QStringLiteral("details window on %1").arg(uid), [&] {
            // Looked up outside the timed function, so the search does not count.
            const QModelIndex row = rowOf(projects.get(), uid, ProjectColumn::Uid);
            return timed([&] {
                details.loadItemFromIndex(row);
                QCoreApplication::processEvents();
                // Renders the Quick scene and returns the image before going on, so the time
                // includes drawing the name and not just passing it to the view.
                details.view()->grabFramebuffer();
            });
        }, [&] {
            // Shows the Inbox in between, so that each run changes from another entry to the one
            // measured. The grab finishes that drawing before the clock starts.
            details.loadItemFromIndex(rowOf(projects.get(), QStringLiteral("GLOBAL INBOX"), ProjectColumn::Uid));
            QCoreApplication::processEvents();
            details.view()->grabFramebuffer();
        });
    }
    return 0;
}
