// A copy of the program's database work in a process of its own, for a
// test that kills it: it opens "MASTER" from the settings the test wrote,
// opens the Storage page's "Select..." dialog on the database's folder and
// cancels it, says "ready", then stores each uid read as "commit <uid>" on
// its input and says "committed <uid>", until it is killed.

#include "BWDBHelper.h"
#include "DBHandler.h"
#include "DatabaseLocks.h"
#include "DialogDriver.h"
#include "PreferencesTestSupport.h"
#include "StoragePage.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("brindleworks"));
    app.setOrganizationDomain(QStringLiteral("brindleworks.net"));
    app.setApplicationName(QStringLiteral("Tessaly"));

    if (!DBHandler().openConnection())
        return 2;
    const QString database = QSettings().value(QStringLiteral("prefDBDatabaseName")).toString();
    StoragePage page;
    bool shown = false;
    auto answered = DialogDriver::answerNextFileDialogAfter(
        [&](QFileDialog *dialog) { shown = DatabaseLocks::showFolder(dialog, QFileInfo(database).absolutePath()); },
        QString());
    PreferencesTestSupport::pushButton(&page, QStringLiteral("Select..."))->click();
    if (!*answered || !shown)
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        const QString uid = QString::fromStdString(line).section(QLatin1Char(' '), 1);
        if (uid.isEmpty())
            continue;
        if (!BWDBHelper::runCommandWithSyncLog(
                QStringLiteral("insert into tlitems (uid, name, tlprojects_uid) values (?, ?, 'GLOBAL INBOX')"),
                { uid, uid }, QStringLiteral("INSERT"), QStringLiteral("tlitems"), uid))
            return 4;
        std::printf("committed %s\n", qPrintable(uid));
        std::fflush(stdout);
    }
    return 0;
}
