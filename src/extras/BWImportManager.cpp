#include "BWImportManager.h"

#include "BWMessageBox.h"
#include "Logging.h"
#include "VCardContextImport.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

BWImportManager::BWImportManager(QObject *parent)
    : QObject(parent)
{
}

BWImportManager::~BWImportManager() = default;

QString BWImportManager::importRootName(const QString &fileName)
{
    return QStringLiteral("CSV Import - ") + QFileInfo(fileName).fileName();
}

bool BWImportManager::fail(const QString &reason)
{
    m_error = reason;
    qCWarning(lcExtras) << "import failed:" << reason;
    return false;
}

void BWImportManager::showNotice(const QString &title, const QString &text)
{
    BWMessageBox box;
    box.setText(title);
    box.setInformativeText(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    box.setAcceptButtonText(tr("Close"));
    box.exec();
}

void BWImportManager::startImport()
{
    qCDebug(lcExtras) << "void BWImportManager::startImport()";
    const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        + QStringLiteral("/Tessaly Task List.pdf");
    const QString filters = tr("Comma Separated Values (*.csv)") + QStringLiteral(";;") + tr("MLO files (*.mlo)");
    const QString fileName = QFileDialog::getOpenFileName(nullptr, tr("Import"), start, filters);
    if (fileName.isEmpty())
        return;
    if (!fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        showNotice(tr("This file format is not supported"),
                   tr("Tessaly imports task lists saved as comma separated values (.csv). "
                      "\"%1\" is not such a file; MLO files cannot be read.")
                       .arg(QFileInfo(fileName).fileName()));
        return;
    }
    if (!importCsvFile(fileName))
        showNotice(tr("Import failed"), m_error);
}

bool BWImportManager::importVCard(const QString &text, const QString &parentUid)
{
    m_error.clear();
    QString error;
    if (!VCardContextImport::importText(text, parentUid, &error).isEmpty())
        return true;
    if (!error.isEmpty())
        return fail(error);
    m_error = tr("The dropped text holds no name, address, e-mail, telephone or company.");
    return false;
}
