#include "StoragePage.h"

#include "BWMessageBox.h"
#include "DatabaseFiles.h"
#include "DatabaseSettingsKeys.h"
#include "FileDialogs.h"
#include "Logging.h"
#include "PreferencesDBHandlerLocal.h"
#include "SecretStore.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace {

using namespace DatabaseSettingsKeys;

// Only shown while no database name is stored at all.
const char *const kNoDatabaseName = "talliards";

const int kLocalDatabase = 0;

QString storedDatabaseName()
{
    QSettings settings;
    return settings.value(QLatin1String(kName), QLatin1String(kNoDatabaseName)).toString();
}

} // namespace

StoragePage::StoragePage(QWidget *parent)
    : QWidget(parent)
{
    QSettings settings;

    auto *group = new QGroupBox(tr("Storage configuration"));

    auto *databaseLabel = new QLabel(tr("Database:"));
    auto *databaseKind = new QComboBox;
    databaseKind->setObjectName(QLatin1String(kSelection));
    databaseKind->addItem(tr("Local (SQLite)"));
    databaseKind->addItem(tr("Server (PostgreSQL)"));
    databaseKind->addItem(tr("Cloud (Online)"));
    databaseKind->setCurrentIndex(settings.value(QLatin1String(kSelection), kLocalDatabase).toInt());

    auto *grid = new QGridLayout;
    grid->addWidget(databaseLabel, 0, 0, Qt::AlignRight);
    grid->addWidget(databaseKind, 0, 1);
    // A server or the cloud has no file to show or choose here.
    if (databaseKind->currentIndex() == kLocalDatabase) {
        m_pathField = new QLineEdit(settings.value(QLatin1String(kName), QLatin1String(kNoDatabaseName)).toString());
        m_pathField->setObjectName(QLatin1String(kName));
        m_pathField->setEnabled(false);
        grid->addWidget(new QLabel(tr("Path:")), 1, 0, Qt::AlignRight);
        grid->addWidget(m_pathField, 1, 1);

        auto *select = new QPushButton(tr("Select..."));
        auto *create = new QPushButton(tr("Create new..."));
        connect(select, &QPushButton::clicked, this, &StoragePage::selectDatabaseFile);
        connect(create, &QPushButton::clicked, this, &StoragePage::createDatabaseFile);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(select);
        buttons->addWidget(create);
        grid->addLayout(buttons, 2, 1);
    }

    auto *groupBox = new QVBoxLayout(group);
    groupBox->addLayout(grid);

    auto *page = new QVBoxLayout(this);
    page->addWidget(group);
    page->addStretch(1);
}

StoragePage::~StoragePage() = default;

void StoragePage::selectDatabaseFile()
{
    qCDebug(lcPreferences) << "void StoragePage::selectDatabaseFile()";
    const QString path = FileDialogs::openFileName(this, tr("Open Tessaly Database"), storedDatabaseName(),
                                                   tr("Tessaly Database Files (*.tdb)"));
    if (path.isEmpty())
        return;
    switchToDatabaseFile(path);
}

void StoragePage::createDatabaseFile()
{
    qCDebug(lcPreferences) << "void StoragePage::createDatabaseFile()";
    const QString path = FileDialogs::saveFileName(this, tr("Create Tessaly Database"), storedDatabaseName(),
                                                   tr("Tessaly Database Files (*.tdb)"));
    if (path.isEmpty())
        return;
    // The file in use has its tables already and is not opened a second
    // time; a companion of it is refused below.
    if (DatabaseFiles::kindOf(path) == DatabaseFiles::NotInUse)
        Q_EMIT createDatabaseWithPath(path);
    switchToDatabaseFile(path);
}

void StoragePage::switchToDatabaseFile(const QString &path)
{
    // A companion of the file in use ("-wal", "-shm") opened as a database
    // of its own would drop SQLite's locks on it when closed. The file in
    // use needs no look.
    const DatabaseFiles::Kind inUse = DatabaseFiles::kindOf(path);
    if (inUse == DatabaseFiles::Companion
        || (inUse == DatabaseFiles::NotInUse && !PreferencesDBHandlerLocal::holdsItemsTable(path))) {
        refuseDatabaseFile(path);
        return;
    }

    {
        QSettings settings;
        settings.setValue(QLatin1String(kSelection), kLocalDatabase);
        settings.setValue(QLatin1String(kServer), QString());
        settings.setValue(QLatin1String(kName), path);
        settings.setValue(QLatin1String(kUser), QString());
        // A local file needs no password: the server's one is dropped from
        // the secret store, and the settings key stays empty as ever.
        settings.setValue(QLatin1String(kPassword), QString());
        SecretStore::remove(QLatin1String(kPassword));
        settings.sync();
    }
    if (m_pathField)
        m_pathField->setText(path);
    Q_EMIT defaultDatabaseChanged();
}

void StoragePage::refuseDatabaseFile(const QString &path)
{
    qCWarning(lcPreferences) << "not a usable database file; the database keys stay as they were";
    BWMessageBox box(this);
    box.setText(tr("Database Not Changed"));
    box.setInformativeText(tr("The file<br>%1<br>cannot be opened as a Tessaly database. "
                              "Tessaly goes on using its current database.")
                               .arg(path.toHtmlEscaped()));
    box.setAcceptButtonText(tr("OK"));
    box.exec();
}
