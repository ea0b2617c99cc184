#pragma once

#include <QString>

class QAbstractFileIconProvider;
class QFileDialog;
class QWidget;

// Every file dialog the program opens goes through here. A dialog must not
// open the files it lists: on Linux any close() of a handle of a file
// drops every lock the process holds on it, SQLite's own on the database
// and its "-shm" included. So the dialogs take their icons and types from
// the names alone, and are Qt's own widget dialogs here (a native one of
// the desktop runs in the process too and reads files to tell their types).
class FileDialogs
{
public:
    // Like QFileDialog's static functions: the path chosen, or an empty
    // text when the dialog was cancelled. `start` is a folder or a file in
    // the folder to start in. A save dialog with a default suffix adds it
    // to a name without one itself, so that its question before replacing
    // a file names the file really written.
    static QString openFileName(QWidget *parent, const QString &caption, const QString &start,
                                const QString &filter);
    static QString saveFileName(QWidget *parent, const QString &caption, const QString &start,
                                const QString &filter, const QString &defaultSuffix = QString());

    // A dialog built by hand, before it is shown.
    static void prepare(QFileDialog *dialog);

    // File name completion lists a folder with icons too (the print
    // dialog's output file): every completer of the window gets the same.
    static void prepareCompleters(QWidget *window);

    // Dialogs that Qt's own windows make (the print dialog's button for
    // printing to a file) and the completers of every window are prepared
    // when they are polished, before they show a folder. Called once at
    // start; calling it again does nothing.
    static void prepareEveryDialog();

    // The provider every dialog gets.
    static QAbstractFileIconProvider *iconProvider();
};
