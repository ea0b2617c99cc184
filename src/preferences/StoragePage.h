#pragma once

#include <QWidget>

class QLineEdit;

// The "Storage" page of the Options dialog: shows the kind of database and,
// for a local one, its file; switches to another file or a new one.
class StoragePage : public QWidget
{
    Q_OBJECT
public:
    explicit StoragePage(QWidget *parent = nullptr);
    ~StoragePage() override;

Q_SIGNALS:
    // Asks for a new database file to be made (or completed) at the path
    // before anything points to it; handled before the emit returns.
    void createDatabaseWithPath(QString path);
    // The database keys now name another database.
    void defaultDatabaseChanged();

public Q_SLOTS:
    void selectDatabaseFile();
    void createDatabaseFile();

private:
    // Makes the file the program's database when it holds our tables;
    // otherwise tells the user and keeps the current keys.
    void switchToDatabaseFile(const QString &path);
    void refuseDatabaseFile(const QString &path);

    // Only a page for a local database has one.
    QLineEdit *m_pathField = nullptr;
};
