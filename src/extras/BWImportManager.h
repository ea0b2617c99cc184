#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

// Brings CSV task lists in the eleven-column layout into the database: a
// new project tree and context tree holding the imported items. The import
// runs in one transaction: it lands whole or not at all. (Dropped vCards
// become contexts through VCardContextImport, which the project panel
// calls.)
class BWImportManager : public QObject
{
    Q_OBJECT
public:
    // What the last CSV import that landed brought.
    struct CsvImportSummary
    {
        int items = 0;
        int projects = 0;  // sub-projects, the import's own root not counted
        int contexts = 0;  // likewise
        // Names longer than their column: cut there, kept whole in the note.
        int shortened = 0;
        // Rows that became nothing, by their Type as first spelt ("" for
        // none), in the order they first came: only Action rows become
        // items, and a Project row is taken as the project it names.
        QList<QPair<QString, int>> leftOut;
    };

    explicit BWImportManager(QObject *parent = nullptr);
    ~BWImportManager() override;

    // Imports a CSV task list (BWImportManagerCsv.cpp). Emits
    // importCompleted() and returns true when it landed; otherwise nothing
    // is changed and errorString() tells the row and the reason.
    bool importCsvFile(const QString &fileName);

    // Why the last import brought nothing; empty after one that landed.
    QString errorString() const { return m_error; }
    CsvImportSummary lastSummary() const { return m_summary; }

    // "CSV Import - " and the file's name without its folder.
    static QString importRootName(const QString &fileName);

public Q_SLOTS:
    // Asks for a file and imports it, showing its progress; the outcome is
    // told in a message box.
    void startImport();

Q_SIGNALS:
    void importCompleted();
    // Rows written of all the import will write. (0, total) comes once the
    // file has been read and before anything is written; the rest come
    // from inside the import's transaction, where nothing may run the event
    // loop.
    void importProgress(int done, int total);

private:
    bool fail(const QString &reason);
    // What the box after an import that landed says of the rows it left out.
    static QString leftOutText(const CsvImportSummary &summary);
    static void showNotice(const QString &title, const QString &text);

    QString m_error;
    CsvImportSummary m_summary;
};
