/*
 * Passes a URL to the system and, when that fails, shows a non-blocking box whose wording depends
 * on the kind of URL. The box carries a fixed object name, by which a later call finds it among
 * the window's children and stays silent while it is visible.
 */
#include "UnopenedUrlNotice.h"

#include "BWMessageBox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QTextDocument>
#include <QUrl>
#include <QWidget>

namespace {

const QString kObjectName = QStringLiteral("unopenedUrlNotice");

QString tr(const char *text)
{
    return QCoreApplication::translate("UnopenedUrlNotice", text);
}

} // namespace

void UnopenedUrlNotice::tell(QWidget *near, const QUrl &url)
{
    QWidget *window = BWMessageBox::windowOver(near);
    if (window) {
        auto *shown = window->findChild<BWMessageBox *>(kObjectName, Qt::FindDirectChildrenOnly);
        if (shown && shown->isVisible())
            return;
    }
    auto *box = new BWMessageBox(window);
    box->setObjectName(kObjectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // QUrl keeps schemes in lower case, so "MAILTO:" matches as well.
    if (url.scheme() == QLatin1String("mailto")) {
        box->setWindowTitle(tr("No Mail Program"));
        box->setText(tr("The mail could not be opened"));
        box->setInformativeText(Qt::convertFromPlainText(
            tr("No mail program could be started on this computer. Set one up as the system's mail program "
               "and try again."),
            Qt::WhiteSpaceNormal));
    } else if (url.isLocalFile()) {
        box->setWindowTitle(tr("No Program for the File"));
        box->setText(tr("The file could not be opened"));
        // The path is put in before the conversion, so its characters are escaped with the rest: a
        // file named "a<b>.txt" is shown by that name and not read as markup.
        box->setInformativeText(Qt::convertFromPlainText(
            tr("No program could be started on this computer to open %1. Set one up for files of this "
               "kind, or open the file yourself.")
                .arg(QDir::toNativeSeparators(url.toLocalFile())),
            Qt::WhiteSpaceNormal));
    } else {
        box->setWindowTitle(tr("No Web Browser"));
        box->setText(tr("The page could not be opened"));
        // Converted after the address is put in, as for the file; an "&" in a query stays visible
        // as typed.
        box->setInformativeText(Qt::convertFromPlainText(
            tr("No web browser could be started on this computer to show %1. Set one up as the system's web "
               "browser, or open the address in a browser yourself.")
                .arg(url.toDisplayString()),
            Qt::WhiteSpaceNormal));
    }
    box->setAcceptButtonText(tr("OK"));
    box->open();
}

bool UnopenedUrlNotice::openOrTell(QWidget *near, const QUrl &url)
{
    if (QDesktopServices::openUrl(url))
        return true;
    tell(near, url);
    return false;
}
