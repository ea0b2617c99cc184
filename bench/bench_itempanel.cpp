// The item panel on a database of 100,000 items (2,000 projects, families
// three levels deep, 500 contexts): switching between the fixed lists (also
// in a stored sort order, built once or twice) and typing into the search
// field, each from the call or key press to the
// rebuilt list painted, and the release of the replaced model that follows
// when the event loop runs again.
#include "ActionModel.h"
#include "AppGlobals.h"
#include "BWDBHelper.h"
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BenchTimer.h"
#include "Clock.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSettings>
#include <QTextStream>
#include <QThreadPool>
#include <QTimeZone>

namespace {

int shownRows(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    int rows = model.rowCount(parent);
    for (int r = 0, n = rows; r < n; ++r)
        rows += shownRows(model, model.index(r, 0, parent));
    return rows;
}

void typeKey(QWidget *field, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
}

void releaseReplaced()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A replaced list's rows are freed on the thread pool; the window builds
// the next list a click later, not while they go.
void releaseReplacedAndWait()
{
    releaseReplaced();
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    setAppDirPath(QCoreApplication::applicationDirPath());
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false"));
    QTextStream out(stdout);
    BenchDatabaseSpec spec;
    spec.attachedPercent = 10;
    if (!environment.isValid() || !BenchDatabase::openAndFill(QStringLiteral("bench_itempanel"), spec))
        return 1;
    // The generator spreads its dates around this Wednesday.
    Clock::pin(QDateTime(QDate(2024, 1, 3), QTime(12, 0), QTimeZone::utc()));
    const int stripSetting = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 2;
    QSettings().setValue(QStringLiteral("reviewTimeSelection"), stripSetting);
    out << "date strip setting " << stripSetting << "\n";

    TLActionDockWidget panel(BWDBHelper::masterDatabase(), nullptr);
    panel.resize(1000, 700);
    panel.show();
    QApplication::processEvents();
    auto *search = panel.findChild<QLineEdit *>(QStringLiteral("searchField"));

    struct ListCase
    {
        const char *name;
        QString uid;
    };
    const QList<ListCase> lists { { "Inbox", QStringLiteral("GLOBAL INBOX") },
                                  { "Completed", QStringLiteral("GLOBAL COMPLETED") },
                                  { "Trash", QStringLiteral("GLOBAL DELETED") },
                                  { "Next Steps", QStringLiteral("INTERNAL REVIEW NEXT STEPS") } };
    for (const ListCase &list : lists) {
        panel.reloadItemsBySelection(list.uid, 0, 0, 0, 0);
        out << list.name << ": " << shownRows(*panel.actionTree()->model()) << " rows\n";
        out.flush();
        releaseReplaced();
        // From another fixed list to this one, painted.
        const QString other = list.uid == lists.first().uid ? lists.at(1).uid : lists.first().uid;
        BenchTimer::measure(
            QStringLiteral("  switch to %1 and paint").arg(QLatin1String(list.name)), 7,
            [&] {
                panel.reloadItemsBySelection(list.uid, 0, 0, 0, 0);
                panel.repaint();
            },
            [&] {
                panel.reloadItemsBySelection(other, 0, 0, 0, 0);
                panel.repaint();
                releaseReplacedAndWait();
            });
        BenchTimer::measure(
            QStringLiteral("  release the replaced list"), 7, [&] { releaseReplaced(); },
            [&] {
                panel.reloadItemsBySelection(list.uid, 0, 0, 0, 0);
                panel.repaint();
            });
    }

    // A list switch in a stored sort order (by name) as the main window
    // makes it: one build in that order, against the former unsorted build
    // followed by a sorted one.
    BenchTimer::measure(
        QStringLiteral("  switch to Inbox sorted by name, one build, and paint"), 7,
        [&] {
            panel.reloadItemsBySelection(QStringLiteral("GLOBAL INBOX"), 0, 0, 0, 4);
            panel.repaint();
        },
        [&] {
            panel.reloadItemsBySelection(QStringLiteral("GLOBAL COMPLETED"), 0, 0, 0, 0);
            panel.repaint();
            releaseReplacedAndWait();
        });
    BenchTimer::measure(
        QStringLiteral("  switch to Inbox unsorted, then sorted by name, and paint"), 7,
        [&] {
            panel.reloadItemsBySelection(QStringLiteral("GLOBAL INBOX"), 0, 0, 0, 0);
            panel.setItemSortOrder(4);
            panel.repaint();
        },
        [&] {
            panel.reloadItemsBySelection(QStringLiteral("GLOBAL COMPLETED"), 0, 0, 0, 0);
            panel.repaint();
            releaseReplacedAndWait();
        });

    // Typing in the Inbox: each key press rebuilds the list from a search
    // over all items.
    panel.reloadItemsBySelection(QStringLiteral("GLOBAL INBOX"), 0, 0, 0, 0);
    releaseReplaced();
    struct Keystroke
    {
        const char *before;
        char key;
    };
    const QList<Keystroke> keystrokes { { "", '7' }, { "7", '4' }, { "74", '2' }, { "742", '1' },
                                        { "Item 9999", '1' } };
    for (const Keystroke &k : keystrokes) {
        const QString before = QLatin1String(k.before);
        const QString typed(QLatin1Char(k.key));
        search->setText(before + typed);
        out << "search \"" << before << typed << "\": " << shownRows(*panel.actionTree()->model()) << " rows\n";
        out.flush();
        BenchTimer::measure(
            QStringLiteral("  type '%1' after \"%2\" and paint").arg(typed, before), 7,
            [&] {
                typeKey(search, Qt::Key(Qt::Key_0 + (k.key - '0')), typed);
                panel.repaint();
            },
            [&] {
                search->setText(before);
                search->setCursorPosition(before.size());
                panel.repaint();
                releaseReplacedAndWait();
            });
        BenchTimer::measure(
            QStringLiteral("  release the replaced list"), 7, [&] { releaseReplaced(); },
            [&] {
                search->setText(before);
                releaseReplaced();
                search->setText(before + typed);
            });
    }
    search->setText(QString());
    return 0;
}
