/*
 * Gives file dialogs and file name completers one shared icon provider, and on Unix keeps to Qt's
 * own dialogs. prepareEveryDialog installs an event filter on the application that prepares each
 * window as it is polished, which reaches dialogs made elsewhere too. openFileName and
 * saveFileName install that filter, prepare their own dialog directly and run it modally.
 */
#include "FileDialogs.h"

#include "NameOnlyFileIconProvider.h"

#include <QApplication>
#include <QCompleter>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPointer>

namespace {

// Prepares each file dialog, and the file name completion of any other
// window, as it is polished, whoever made it.
class DialogWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    // Installed on the application, it sees the events of all its objects, so the cheap type test
    // comes first. A file dialog is a window as well and has to be tested before the general case.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                FileDialogs::prepare(dialog);
            else if (auto *window = qobject_cast<QWidget *>(watched); window && window->isWindow())
                FileDialogs::prepareCompleters(window);
        }
        return QObject::eventFilter(watched, event);
    }
};

// An empty string means the dialog was cancelled. value(0) also gives one if the list of files is
// empty, where an index would fail.
QString chosenPath(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace

// One provider lives until the program ends, so dialogs and models can hold the pointer. The
// comparisons in prepare and prepareCompleters rely on getting the same address each time.
QAbstractFileIconProvider *FileDialogs::iconProvider()
{
    static NameOnlyFileIconProvider provider;
    return &provider;
}

// May run more than once for a dialog: openFileName calls it, and the filter calls it again at the
// polish. The tests make the second run change nothing.
void FileDialogs::prepare(QFileDialog *dialog)
{
    if (!dialog)
        return;
#ifdef Q_OS_UNIX
    if (!dialog->testOption(QFileDialog::DontUseNativeDialog))
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
#endif
    if (dialog->iconProvider() != iconProvider())
        dialog->setIconProvider(iconProvider());
}

void FileDialogs::prepareCompleters(QWidget *window)
{
    if (!window)
        return;
    for (QCompleter *completer : window->findChildren<QCompleter *>()) {
        // Completers over other kinds of model give null here and are left alone.
        auto *files = qobject_cast<QFileSystemModel *>(completer->model());
        if (files && files->iconProvider() != iconProvider())
            files->setIconProvider(iconProvider());
    }
}

void FileDialogs::prepareEveryDialog()
{
    // Repeated calls do nothing while the watch lives. It is a child of the application and goes
    // with it; the QPointer then turns null, so a later application gets a watch of its own. A
    // call before there is an application has no effect and can be repeated.
    static QPointer<DialogWatch> watch;
    if (watch || !qApp)
        return;
#ifdef Q_OS_UNIX
    // Decided before a dialog is polished: a native one would be chosen as
    // it is shown.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
#endif
    watch = new DialogWatch(qApp);
    qApp->installEventFilter(watch);
}

QString FileDialogs::openFileName(QWidget *parent, const QString &caption, const QString &start,
                                  const QString &filter)
{
    prepareEveryDialog();
    QFileDialog dialog(parent, caption, start, filter);
    prepare(&dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenPath(dialog);
}

QString FileDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &start,
                                  const QString &filter, const QString &defaultSuffix)
{
    prepareEveryDialog();
    QFileDialog dialog(parent, caption, start, filter);
    prepare(&dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile allows a name that doesn't exist yet, where openFileName insists on an existing
    // file.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added to a name typed without a suffix: "report" with "txt" becomes "report.txt".
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    return chosenPath(dialog);
}
