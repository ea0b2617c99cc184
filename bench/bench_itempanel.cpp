// The item panel on a database of 100,000 items (2,000 projects, families
// three levels deep, 500 contexts): switching between the fixed lists (also
// in a stored sort order, built once or twice) and typing into the search
// field, each from the call or key press to the
// rebuilt list painted, and the release of the replaced model that follows
// when the event loop runs again. Each switch and key is timed alone (the
// replaced list let go of and the thread pool idle before it) and as the
// window meets it: lists clicked through in a row, keys typed 150 ms apart.
#include "ActionModel.h"
#include "AppGlobals.h"
#include "BWDBHelper.h"
#include "BackgroundPools.h"
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BenchTimer.h"
#include "Clock.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSettings>
#include <QTextStream>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <functional>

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

// The replaced list let go of, and the background work done (the
// program's pools and whatever still runs on Qt's): the next list a click
// later.
void releaseReplacedAndWait()
{
    releaseReplaced();
    BackgroundPools::waitForIdle();
    QThreadPool::globalInstance()->waitForDone();
}

// The window's thread waiting for events until the time comes.
void idleUntil(const QElapsedTimer &clock, qint64 ms)
{
    const qint64 left = ms - clock.elapsed();
    if (left <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(left, &loop, &QEventLoop::quit);
    loop.exec();
}

// BenchTimer's line for times taken one by one.
void report(const QString &name, QList<double> times)
{
    std::sort(times.begin(), times.end());
    QTextStream(stdout) << name << ": fastest " << QString::number(times.constFirst(), 'f', 1) << " ms, median "
                        << QString::number(times.at(times.size() / 2), 'f', 1) << " ms over " << times.size()
                        << " runs\n";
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
        const auto showList = [&panel](const QString &uid) {
            panel.reloadItemsBySelection(uid, 0, 0, 0, 0);
            panel.repaint();
        };
        // The switch timed after `then`, which follows the other list's.
        const auto timeSwitch = [&](const char *name, const std::function<void()> &then) {
            BenchTimer::measure(
                QStringLiteral("  switch to %1%2").arg(QLatin1String(list.name), QLatin1String(name)), 7,
                [&] { showList(list.uid); },
                [&] {
                    showList(other);
                    then();
                });
        };
        timeSwitch(" and paint", releaseReplacedAndWait);
        // Clicked through quickly: the list replaced by the one before is
        // let go of right before the switch.
        timeSwitch(" right after another list, and paint", releaseReplaced);
        // Clicked through at a quick user's pace: the window waits for
        // events 150 ms between the lists.
        timeSwitch(" 150 ms after another list, and paint", [] {
            releaseReplaced();
            QElapsedTimer clock;
            clock.start();
            idleUntil(clock, 150);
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
    // "7421" typed 150 ms after each other into the Inbox's search field,
    // the window's thread waiting for events between the keys; each key
    // timed from its press to the list painted.
    constexpr qint64 keyGapMs = 150;
    const QString typed = QStringLiteral("7421");
    QList<QList<double>> keyTimes(typed.size());
    for (int run = 0; run < 7; ++run) {
        search->setText(QString());
        panel.repaint();
        releaseReplaced();
        QElapsedTimer clock;
        clock.start();
        for (int k = 0; k < typed.size(); ++k) {
            idleUntil(clock, keyGapMs * (k + 1));
            QElapsedTimer timer;
            timer.start();
            typeKey(search, Qt::Key(Qt::Key_0 + typed.at(k).digitValue()), typed.mid(k, 1));
            panel.repaint();
            keyTimes[k] << timer.nsecsElapsed() / 1e6;
            releaseReplaced();
        }
        idleUntil(clock, keyGapMs * (typed.size() + 1));
    }
    out << "search \"" << typed << "\" typed " << keyGapMs << " ms apart\n";
    out.flush();
    for (int k = 0; k < typed.size(); ++k)
        report(QStringLiteral("  type '%1' after \"%2\" and paint").arg(typed.at(k)).arg(typed.left(k)), keyTimes.at(k));
    search->setText(QString());
    return 0;
}
