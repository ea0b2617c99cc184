#pragma once

#include "MainWindow.h"

#include <QModelIndex>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The main window on a fresh database, as start-up builds it.
namespace MainWindowFixture {

// The keys of the seven dashboard tile commands, in tile order.
inline constexpr const char *kTileCommands[] = { "Tiles/&Inbox",     "Tiles/&Overdue", "Tiles/&Today",
                                                 "Tiles/&This Week", "Tiles/&Flagged", "Tiles/&Someday",
                                                 "Tiles/&Everything" };

// A fresh database of the backend on "MASTER"; with laterRun the settings
// say the first-run hints were turned off.
bool openDatabase(int backend, bool laterRun = true);

// The global "backend" column: the one that TESSALY_TEST_BACKEND names
// ("sqlite", "postgresql"), else both. A test that shares one window across
// its cases runs once per backend that way (a ctest variant each), since
// every function runs all global rows in turn.
void addBackendData();

// A new window on "MASTER" (the settings as they are now).
std::unique_ptr<MainWindow> build();

// Shows the window and waits until it is on the screen.
bool show(QWidget *window);

// The project tree's row under a section (by row numbers).
QModelIndex fixedRow(MainWindow &window, int section, int row);

// The uids of the item panel's list, top level.
QStringList shownUids(MainWindow &window);

// Options › Storage, Select… and that file, as the user picks it; false
// when the page or its dialog did not come. The switch may still run.
bool selectDatabaseFile(MainWindow &window, const QString &file);

// One shown window per backend, shared by the cases of a test (with
// addBackendData()): the first case of a backend opens a fresh database,
// fills it and builds and shows the window; the further cases of that
// backend find it as the cases before them left it.
class SharedWindow
{
public:
    // Call from init(); false with the reason in *error when the database
    // or the window could not be made. With activate the window is made
    // the active one (for keys and focus).
    bool prepare(int backend, const std::function<bool()> &fill, bool activate, QString *error);
    MainWindow &operator*() const { return *m_window; }
    MainWindow *operator->() const { return m_window.get(); }
    MainWindow *get() const { return m_window.get(); }
    void reset() { m_window.reset(); }

private:
    std::unique_ptr<MainWindow> m_window;
    int m_backend = -1;
};

}
