#pragma once

#include <QObject>
#include <QString>

// Brings task lists and address cards into the database: CSV task lists in
// the eleven-column layout (a new project tree and context tree holding the
// imported items) and dropped vCards (new contexts). Each import runs in one
// transaction: it lands whole or not at all.
class BWImportManager : public QObject
{
    Q_OBJECT
public:
    explicit BWImportManager(QObject *parent = nullptr);
    ~BWImportManager() override;

    // Imports a CSV task list (BWImportManagerCsv.cpp). Emits
    // importCompleted() and returns true when it landed; otherwise nothing
    // is changed and errorString() tells the row and the reason.
    bool importCsvFile(const QString &fileName);
    // One context per dropped card that gives a value, under parentUid when
    // it is set. False when nothing was written.
    bool importVCard(const QString &text, const QString &parentUid);

    // Why the last import brought nothing; empty after one that landed.
    QString errorString() const { return m_error; }

    // "CSV Import - " and the file's name without its folder.
    static QString importRootName(const QString &fileName);

public Q_SLOTS:
    // Asks for a file and imports it; a failure is shown in a message box.
    void startImport();

Q_SIGNALS:
    void importCompleted();

private:
    bool fail(const QString &reason);
    static void showNotice(const QString &title, const QString &text);

    QString m_error;
};
