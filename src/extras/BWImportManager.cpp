/*
 * Runs the import from the user's side: it picks a file, shows progress and tells the outcome in a
 * message box. startImport() hands the chosen file to importCsvFile(), which reports back through
 * importProgress, m_error and m_summary. The texts shown afterwards are put together from those
 * two members, so they are to be read only once the import has returned.
 */
#include "BWImportManager.h"

#include "BWMessageBox.h"
#include "FileDialogs.h"
#include "Logging.h"
#include "ImportProgress.h"
#include "ShownText.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTextDocument>

BWImportManager::BWImportManager(QObject *parent)
    : QObject(parent)
{
}

BWImportManager::~BWImportManager() = default;

// "C:/lists/home.csv" gives "CSV Import - home.csv". startImport() uses it to tell the user where
// to look for the imported items.
QString BWImportManager::importRootName(const QString &fileName)
{
    return QStringLiteral("CSV Import - ") + QFileInfo(fileName).fileName();
}

// The result is false in every case, so a caller can record the reason and leave with a single
// return.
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
    // Rich text throughout, so that a file name's characters show as typed
    // (an escaped text without a tag would be shown as plain text, with
    // its escapes).
    box.setInformativeText(Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
    box.setAcceptButtonText(tr("Close"));
    box.exec();
}

void BWImportManager::startImport()
{
    qCDebug(lcExtras) << "void BWImportManager::startImport()";
    // The documents folder, with no file proposed: the PDF output's name is
    // no list to import.
    const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString filters = tr("Comma Separated Values (*.csv)") + QStringLiteral(";;") + tr("MLO files (*.mlo)");
    const QString fileName = FileDialogs::openFileName(nullptr, tr("Import"), start, filters);
    // An empty name means the dialog was cancelled, which ends the import without a message.
    if (fileName.isEmpty())
        return;
    // The dialog also offers .mlo files, and picking one ends here with the notice. "LIST.CSV"
    // passes, as case is ignored.
    if (!fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        showNotice(tr("This file format is not supported"),
                   tr("Tessaly imports task lists saved as comma separated values (.csv). "
                      "\"%1\" is not such a file; MLO files cannot be read.")
                       .arg(QFileInfo(fileName).fileName()));
        return;
    }
    bool imported = false;
    {
        ImportProgress progress(tr("Importing \"%1\"").arg(QFileInfo(fileName).fileName()));
        connect(this, &BWImportManager::importProgress, &progress, &ImportProgress::setProgress);
        imported = importCsvFile(fileName);
    }
    if (!imported) {
        showNotice(tr("Import failed"), m_error);
        return;
    }
    // Only exactly 1 takes the singular text; 0 takes the plural, as in "0 projects".
    const auto counted = [](int n, const QString &one, const QString &many) {
        return n == 1 ? one : many.arg(n);
    };
    const QString name = QFileInfo(fileName).fileName();
    // All values go into one arg() call, which fills the markers in a single pass. A file name
    // containing "%2" is thus shown as it is.
    QString text = tr("\"%1\" was imported: %2, %3 and %4, under \"%5\" among the projects and the contexts.")
                       .arg(name, counted(m_summary.items, tr("1 task"), tr("%1 tasks")),
                            counted(m_summary.projects, tr("1 project"), tr("%1 projects")),
                            counted(m_summary.contexts, tr("1 context"), tr("%1 contexts")), importRootName(fileName));
    if (m_summary.shortened > 0) {
        text += QStringLiteral("\n\n")
            + counted(m_summary.shortened,
                      tr("1 name was longer than the database keeps: it was shortened, and the whole name is at the "
                         "start of its note."),
                      tr("%1 names were longer than the database keeps: they were shortened, and each whole name "
                         "is at the start of its note."));
    }
    const QString leftOut = leftOutText(m_summary);
    if (!leftOut.isEmpty())
        text += QStringLiteral("\n\n") + leftOut;
    showNotice(tr("Import finished"), text);
}

// Example: 3 rows of type Folder and 1 with no type give "4 rows were not imported: 3 Folder rows
// and 1 row without a type.", followed by the reason. No rows left out gives an empty string, and
// startImport() then adds nothing.
QString BWImportManager::leftOutText(const CsvImportSummary &summary)
{
    // A file of many odd types names the first few.
    constexpr qsizetype kNamedKinds = 4;
    QStringList kinds;
    int rows = 0;
    int others = 0;
    for (qsizetype i = 0; i < summary.leftOut.size(); ++i) {
        const QString type = ShownText::middle(summary.leftOut.at(i).first, 40);
        const int n = summary.leftOut.at(i).second;
        rows += n;
        // With six types of 5, 4, 3, 2, 1 and 1 rows, the first four are named and the last two
        // become "2 rows of other types". All 16 still count in the total.
        if (i >= kNamedKinds) {
            others += n;
        } else if (type.isEmpty()) {
            kinds << (n == 1 ? tr("1 row without a type") : tr("%1 rows without a type").arg(n));
        } else {
            kinds << (n == 1 ? tr("1 %1 row").arg(type) : tr("%1 %2 rows").arg(n).arg(type));
        }
    }
    if (rows == 0)
        return QString();
    if (others > 0)
        kinds << (others == 1 ? tr("1 row of another type") : tr("%1 rows of other types").arg(others));
    // The project and context names of every row are made all the same.
    const QString why = tr("Tessaly imports only Action rows; a project or context any row names is still added.");
    if (kinds.size() == 1) {
        return (rows == 1 ? tr("%1 was not imported: %2") : tr("%1 were not imported: %2")).arg(kinds.first(), why);
    }
    // At least two kinds remain here, so the joined part before "and" is not empty.
    const QString last = kinds.takeLast();
    const QString listed = tr("%1 and %2").arg(kinds.join(QStringLiteral(", ")), last);
    return tr("%1 rows were not imported: %2. %3").arg(rows).arg(listed, why);
}
