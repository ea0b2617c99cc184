#include "MainWindow.h"

#include "ActionModel.h"
#include "BWHelper.h"
#include "BWMessageBox.h"
#include "Clock.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "ProjectModel.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLDesktopInfoViewer.h"
#include "TLProjectDockWidget.h"
#include "UidDragPayload.h"
#include "UnopenedUrlNotice.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

// Quick drops, and attachments opened in outside programs.

namespace {

bool isDatedTarget(const QString &target)
{
    return target == ProjectTreeUid::ReviewToday || target == ProjectTreeUid::ReviewTomorrow;
}

// The review date of a drop on a zone; null for the Inbox zone.
QDateTime reviewDateForTarget(const QString &target)
{
    const QSettings settings;
    if (target == ProjectTreeUid::ReviewToday) {
        const int hours = settings.value(QStringLiteral("dropFrameTimeOffsetToday"), 0).toInt();
        return Clock::now().addSecs(qint64(hours) * 3600);
    }
    if (target == ProjectTreeUid::ReviewTomorrow) {
        const int hours = settings.value(QStringLiteral("dropFrameTimeOffsetTomorrow"), 0).toInt();
        return Clock::now().addSecs(qint64(hours) * 3600).addDays(1);
    }
    return QDateTime();
}

// Types the system would run rather than show. Attachments come from
// partners and the cloud, so these open only after the user agreed.
bool runsCode(const QString &extension)
{
    static const QStringList programs {
        "exe", "com",  "bat", "cmd", "msi", "msp", "scr",  "pif",   "cpl",      "jar",     "js",  "jse", "vbs",
        "vbe", "wsf",  "wsh", "ps1", "hta", "lnk", "reg",  "inf",   "sh",       "bash",    "zsh", "csh", "ksh",
        "run", "bin",  "elf", "out", "so",  "dll", "py",   "pyw",   "pl",       "rb",      "php", "deb", "rpm",
        "apk", "dmg",  "pkg", "app", "command", "desktop", "appimage", "flatpakref", "snap",
    };
    return programs.contains(extension.toLower());
}

bool confirmOpeningProgram(QWidget *parent, const QString &fileName)
{
    BWMessageBox box(parent);
    box.setWindowTitle(QObject::tr("Open Attachment"));
    box.setText(QObject::tr("Open an attachment that can run programs?"));
    box.setInformativeText(QObject::tr("\"%1\" is of a type that runs on this computer when it is opened. "
                                       "Open it only when you trust where it came from.")
                               .arg(fileName));
    box.setAcceptButtonText(QObject::tr("Open"));
    box.setRejectButtonText(QObject::tr("Cancel"));
    return box.exec() == 1;
}

} // namespace

void MainWindow::addNewDropItem(QDropEvent *event, QString listUID)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << listUID;
    const QMimeData *data = event ? event->mimeData() : nullptr;
    if (!data)
        return;
    if (data->hasFormat(UidDragPayload::ItemsFormat))
        dropQuickItem(event, listUID);
    else if (!data->urls().isEmpty())
        dropQuickUrls(event, listUID);
    // Projects, contexts and plain text are not taken here.
}

void MainWindow::addNewDropItem(QDropEvent *event)
{
    addNewDropItem(event, ProjectTreeUid::Inbox);
}

void MainWindow::dropQuickItem(QDropEvent *event, const QString &target)
{
    ProjectModel *projects = projectPanel->projectModel();
    ActionModel *items = itemPanel->itemModel();
    const QString itemUID = UidDragPayload::read(event->mimeData(), UidDragPayload::ItemsFormat);
    // Drag data may come from another program: only items the level the
    // user unlocked in the item panel shows are moved, as in the item tree.
    if (itemUID.isEmpty() || !projects || !items || !items->isItemShownAtProtectionLevel(itemUID)) {
        qCDebug(lcMainWindow) << "Refused the quick drop of item" << itemUID;
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    // The review zones name no list: the item goes to the Inbox with the
    // zone's review date, where the review lists find it.
    const bool dated = isDatedTarget(target);
    const QString listUID = dated ? ProjectTreeUid::Inbox : target;
    const QStringList subtasks = items->getSubtasksUIDListForTaskUID(itemUID);
    const QStringList moved = QStringList { itemUID } + subtasks;
    // The lists the items leave and keep (their contexts) count them anew.
    const QStringList changed = projects->countedListsOfItems(moved) + QStringList { listUID };
    const QDateTime review = reviewDateForTarget(target);
    // Subtasks follow, staying below the moved item: left behind they
    // would show in neither list. All of it happens, or none.
    const auto move = [itemUID, subtasks, listUID, dated, review](const QSqlDatabase &db) {
        DbTransaction unit(db);
        if (!unit.isActive() || !ProjectModel::moveItem(db, itemUID, listUID, true, false))
            return false;
        for (const QString &subtask : subtasks) {
            if (!ProjectModel::moveItem(db, subtask, listUID, false, false))
                return false;
        }
        return (!dated || ActionModel::setReviewDateIn(db, review, itemUID)) && unit.commit();
    };
    const ActionModel::ItemWrite write = items->writeItems(moved, false, move);
    if (write == ActionModel::ItemWrite::Refused) {
        qCWarning(lcMainWindow) << "The quick drop of item" << itemUID << "failed";
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        showFailure(tr("Cannot Move the Item"), tr("The item could not be filed in the Inbox."),
                    tr("The database refused the change. Nothing was changed."));
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    for (const QString &list : changed)
        projects->recountItemsForUID(list);
    // One written later is shown once it is in.
    if (write == ActionModel::ItemWrite::Stored)
        itemPanel->showChangesOfLists(changed);
    if (dated)
        itemPanel->dayBreakUpdate(true);
}

void MainWindow::dropQuickUrls(QDropEvent *event, const QString &target)
{
    const QDateTime review = reviewDateForTarget(target);
    const QStringList made = itemPanel->addURLsDroppedOnProject(
        event, ProjectTreeUid::Inbox, review.isNull() ? QString() : BWHelper::dateTimeToStoredString(review),
        QString());
    // Nothing made: the drop is refused and nothing claims otherwise.
    if (made.isEmpty()) {
        qCWarning(lcMainWindow) << "No item made of the dropped links";
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    TLDesktopInfoViewer::showUrlAdded(target);
    if (isDatedTarget(target))
        itemPanel->dayBreakUpdate(true);
    disableFirstRun();
}

QString MainWindow::attachmentFolderPath()
{
    if (!attachmentFolder) {
        attachmentFolder = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/TL_XXXXXX"));
        if (!attachmentFolder->isValid()) {
            qCWarning(lcMainWindow) << "No private folder for attachments:" << attachmentFolder->errorString();
            attachmentFolder.reset();
            return QString();
        }
    }
    return attachmentFolder->path();
}

void MainWindow::openViewerForAttachment(QString uid)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    ActionModel *model = itemPanel->itemModel();
    if (!model)
        return;
    const QString link = model->getAttachmentLinkForUID(uid);
    if (link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        UnopenedUrlNotice::openOrTell(this, QUrl(link, QUrl::TolerantMode));
        return;
    }

    QString path = QDir::fromNativeSeparators(model->saveAttachmentToTempForUID(uid));
    if (path.isEmpty())
        return;
    // Into a folder only we can enter; the name stays unique there.
    const QString folder = attachmentFolderPath();
    if (!folder.isEmpty()) {
        const QString moved = folder + QLatin1Char('/') + QFileInfo(path).fileName();
        if (QFile::rename(path, moved))
            path = moved;
        else
            qCWarning(lcMainWindow) << "Attachment left in the temporary folder:" << path;
    }
    tempFiles.append(path);

    const QFileInfo file(path);
    if (runsCode(file.suffix()) && !confirmOpeningProgram(this, file.fileName())) {
        QFile::remove(path);
        return;
    }
    UnopenedUrlNotice::openOrTell(this, QUrl::fromLocalFile(path));
}

void MainWindow::attachmentsChangedForUID(QString uid)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    // The preview wrote through a model of its own: the row's paper clip
    // is read again.
    if (ActionModel *items = itemPanel->itemModel())
        items->forgetPaintValuesOf(uid);
    itemPanel->actionTree()->viewport()->repaint();
}
