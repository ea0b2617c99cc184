/*
 * Turns the reply of an update check into a modal box and opens the page the user picks. tell()
 * compares the reply with the running version, blocks in exec() until the box closes, and passes
 * the chosen page to UnopenedUrlNotice, which reports when nothing could open it.
 */
#include "UpdateNotice.h"

#include "BWMessageBox.h"
#include "Logging.h"
#include "MakerSite.h"
#include "UnopenedUrlNotice.h"
#include "UpdateCheckReply.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("UpdateNotice", text);
}

} // namespace

QUrl UpdateNotice::productPage()
{
    return QUrl(MakerSite::productPage() + QStringLiteral("/download"));
}

QUrl UpdateNotice::productInfoPage()
{
    // The same page with a query added, so the address ends in "/download?INFO".
    QUrl url = productPage();
    url.setQuery(QStringLiteral("INFO"));
    return url;
}

bool UpdateNotice::tell(QWidget *parent, const UpdateCheckReply &reply, bool tellWhenCurrent)
{
    const QString running = QCoreApplication::applicationVersion();
    const bool newer = reply.offersNewerRelease(running);
    if (!newer && !tellWhenCurrent)
        return false;

    // exec() runs an event loop in which the parent can be deleted, taking the box with it. Both
    // guarded pointers then read as null, and deleting a null box does nothing.
    const QPointer<QWidget> near(parent);
    QPointer<BWMessageBox> box = new BWMessageBox(parent);
    box->setWindowTitle(tr("Tessaly Update Check"));
    if (newer) {
        box->setText(tr("Newer release available"));
        box->setInformativeText(
            tr("You are using release %1. The current release available is %2.<br><br>Click 'Download' to "
               "download the current release using your web browser. For more information on changes "
               "introduced with the new release, click 'Info'.")
                .arg(running, reply.releaseVersion()));
        box->setAcceptButtonText(tr("Download"));
        box->setInfoButtonText(tr("Info"));
        box->setRejectButtonText(tr("Close"));
    } else {
        box->setText(tr("Latest release installed"));
        box->setInformativeText(
            tr("You are already using the latest release of Tessaly. There is no update available."));
        box->setAcceptButtonText(tr("Close"));
    }
    // Result 1 is the accept button and 2 the info button. Accept is labelled Close when nothing
    // newer exists, which is why the result is acted on only together with newer.
    const int result = box->exec();
    // The parent may have gone while the box was open.
    delete box.data();

    // Without a browser the choice would do nothing visible.
    if (newer && result == 1)
        UnopenedUrlNotice::openOrTell(near, productPage());
    else if (newer && result == 2)
        UnopenedUrlNotice::openOrTell(near, productInfoPage());
    qCDebug(lcWidgets) << "Update check box closed with" << result;
    return true;
}
