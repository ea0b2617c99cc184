/*
 * Shows a non-blocking message box and keeps it to one per window without any state of its own:
 * the open box is found again by its object name among the window's direct children.
 */
#include "RefusedWriteNotice.h"

#include "BWMessageBox.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

const QString kObjectName = QStringLiteral("refusedWriteNotice");

QString tr(const char *text)
{
    return QCoreApplication::translate("RefusedWriteNotice", text);
}

} // namespace

BWMessageBox *RefusedWriteNotice::shownOver(QWidget *near)
{
    QWidget *window = BWMessageBox::windowOver(near);
    if (!window)
        return nullptr;
    auto *box = window->findChild<BWMessageBox *>(kObjectName, Qt::FindDirectChildrenOnly);
    // A box that is closed but not yet deleted is still a child, so only a visible one counts.
    return box && box->isVisible() ? box : nullptr;
}

void RefusedWriteNotice::tell(QWidget *near, const QString &what)
{
    if (shownOver(near))
        return;
    auto *box = new BWMessageBox(BWMessageBox::windowOver(near));
    box->setObjectName(kObjectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(tr("Not Saved"));
    box->setText(what.isEmpty() ? tr("The change could not be saved.") : what);
    box->setInformativeText(tr("The database did not accept it. The list shows what is stored."));
    box->setAcceptButtonText(tr("OK"));
    box->open();
}
