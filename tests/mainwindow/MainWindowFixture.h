#pragma once

#include "MainWindow.h"

#include <QModelIndex>
#include <QString>

#include <memory>

class QWidget;

// The main window on a fresh database, as start-up builds it.
namespace MainWindowFixture {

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

}
