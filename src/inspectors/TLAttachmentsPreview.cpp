/*
 * Shows the attachments of one item in a QML window. The current uid is the centre of it: the load
 * methods set it, and displayItemFromUID fetches the title and the records for it and publishes
 * them, but only while the window is visible, as show() catches up later. The QML file calls back
 * to get temporary copies or to remove attachments. Records and copies belong to this window and
 * are released when a new list replaces them. A removal may wait in a queue; until that is empty
 * its attachment is filtered out of the list.
 */
#include "TLAttachmentsPreview.h"

#include "ActionModel.h"
#include "AppGlobals.h"
#include "BWDeclarativeView.h"
#include "DataObject.h"
#include "ItemColumn.h"
#include "Logging.h"
#include "QueuedItemChanges.h"
#include "ScreenPlacement.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QScreen>
#include <QSettings>
#include <QSqlDatabase>
#include <QUrl>

#include <algorithm>

namespace {
// Changing this key makes the window forget the position users have stored.
const QString kGeometryKey = QStringLiteral("AttachmentsPreviewWindow/geometry");
const QString kTitle = QStringLiteral("qtInputTitle");
// The QML file looks this up by name, as it does the title, so the text must match the one used
// there.
const QString kRecords = QStringLiteral("attachmentModel");

// The preview's look-ups need no list: the model is built on the empty one.
ActionModel *lookupModel(QObject *parent)
{
    // The false keeps this look-up from opening the connection; it is taken in the state it is in.
    return new ActionModel(QSqlDatabase::database(QStringLiteral("MASTER"), false), QString(), ActionModelListMode,
                           QString(), QDateTime(), QDateTime(), 7, 1, 0, QString(), QString(), 0, 0, parent);
}
} // namespace

TLAttachmentsPreview::TLAttachmentsPreview(QWidget *parent)
    : QWidget(parent)
{
    m_actionModel = lookupModel(this);
    m_currentItemUID = QLatin1String("");
    createPropertiesView();
    // Set before the geometry is read, so that a smaller stored size is held to the minimum.
    setMinimumSize(minimumWindowSize());
    readSettings();
    // Passing this as the context ends the connection when the window is destroyed, so the lambda
    // cannot run on a dead object.
    connect(QueuedItemChanges::notifier(), &QueuedItemChanges::done, this,
            [this](const QStringList &uids) { queuedChangeDone(uids); });
}

TLAttachmentsPreview::~TLAttachmentsPreview()
{
    // The view goes first, so that it never shows a released record.
    delete m_view;
    m_view = nullptr;
}

void TLAttachmentsPreview::createPropertiesView()
{
    m_view = new BWDeclarativeView;
    const QString appDir = appDirPath();
    // The engine resolves the imports of a file while loading it, so the paths have to be known
    // before loadFile.
    for (const char *folder : { "/imports", "/plugins", "/QML" })
        m_view->engine()->addImportPath(appDir + QLatin1String(folder));

    m_view->publish(QStringLiteral("qtInputURL"), QString());
    m_view->publish(kTitle, QStringLiteral("untitled"));
    m_view->publish(QStringLiteral("qtWindowGotFocus"), QStringLiteral("0"));
    m_view->publish(QStringLiteral("QtWindow"), QVariant::fromValue<QObject *>(window()));
    m_view->publish(QStringLiteral("QtHandler"), QVariant::fromValue<QObject *>(this));
    m_view->publish(QStringLiteral("qtPlatformID"), QStringLiteral("WIN"));
    // A first value for each name, so that the file does not meet an undefined one while it loads.
    // The real list comes with setAttachmentModel.
    m_view->publish(kRecords, QString());

    m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_view->fillHost(this);
    m_view->loadFile(QStringLiteral("TLAttachmentsPreview.qml"));

    m_view->setTranslucent(true);
    BWDeclarativeView::dressHostWindow(this, Qt::Tool | Qt::FramelessWindowHint);
    connect(m_view, &BWDeclarativeView::sceneResized, this, &TLAttachmentsPreview::Resize);
}

void TLAttachmentsPreview::setMainWindow(QWidget *window)
{
    m_mainWindow = window;
}

// Makes the model anew on the "MASTER" connection. The records on display survive this, since they
// are children of the window and not of the model.
void TLAttachmentsPreview::setupModel()
{
    delete m_actionModel;
    m_actionModel = lookupModel(this);
}

// A third of the screen in each direction, but at least 680 by 400, centred across and 40 pixels
// above the middle, with y at least 40. For 1920 by 1080 the minimum wins: x = 960 - 340 = 620 and
// y = 540 - 200 - 40 = 300. For 2560 by 1440 the size is 853 by 480.
QRect TLAttachmentsPreview::defaultGeometry(const QRect &screen)
{
    const int width = qMax(screen.width() / 3, 680);
    const int height = qMax(screen.height() / 3, 400);
    const int x = int(screen.width() / 2.0 - width / 2.0);
    const int y = qMax(int(screen.height() / 2.0 - height / 2.0 - 40), 40);
    return QRect(x, y, width, height);
}

void TLAttachmentsPreview::readSettings()
{
    const QSettings settings;
    const QVariant stored = settings.value(kGeometryKey);
    // The default serves both for a first start and for stored data that Qt cannot restore.
    if (!stored.isValid() || !restoreGeometry(stored.toByteArray()))
        setGeometry(defaultGeometry(screen()->geometry()));
    ScreenPlacement::keepOnScreen(this);
}

void TLAttachmentsPreview::writeSettings()
{
    QSettings settings;
    settings.setValue(kGeometryKey, saveGeometry());
}

// QWidget::show() is not virtual, so a call through a QWidget pointer would skip this refresh. The
// refresh is needed because a uid loaded while the window was hidden has only been noted.
void TLAttachmentsPreview::show()
{
    qCDebug(lcInspectors) << "void TLAttachmentsPreview::show()";
    displayItemFromUID(m_currentItemUID);
    // A screen may have gone since it was last shown.
    ScreenPlacement::keepOnScreen(this);
    setVisible(true);
}

void TLAttachmentsPreview::hide()
{
    qCDebug(lcInspectors) << "void TLAttachmentsPreview::hide()";
    // Called while the window still shows, so the file can put its browser back before it
    // disappears.
    m_view->invokeRootFunction("resetBrowserOnHide");
    setVisible(false);
    if (m_mainWindow)
        m_mainWindow->activateWindow();
}

void TLAttachmentsPreview::loadItemFromIndex(const QModelIndex &index)
{
    if (index.row() < 0 || index.column() < 0 || !index.model()) {
        m_currentItemUID = QLatin1String("");
    } else {
        // The index may point to any cell of the row; the uid is read from the Uid column of that
        // same row, under the same parent.
        const QModelIndex uidCell = index.model()->index(index.row(), ItemColumn::Uid, index.parent());
        m_currentItemUID = uidCell.data(Qt::DisplayRole).toString();
    }
    if (isVisible())
        displayItemFromUID(m_currentItemUID);
}

void TLAttachmentsPreview::loadItemFromUID(const QString &uid)
{
    m_currentItemUID = uid;
    if (isVisible())
        displayItemFromUID(m_currentItemUID);
}

void TLAttachmentsPreview::displayItemFromUID(const QString &uid)
{
    if (!uid.isEmpty() && m_actionModel) {
        setURLFromString(QString(), m_actionModel->getItemNameForUID(uid));
        QList<QObject *> records = m_actionModel->getAttachmentNameListForUID(uid);
        // A queued removal has not reached the data yet, so the model still returns the
        // attachment. With records A, B and C and B waiting in m_removing, the file gets A and C.
        if (!m_removing.isEmpty()) {
            records.erase(std::remove_if(records.begin(), records.end(),
                                         [this](QObject *record) {
                                             const auto *attachment = qobject_cast<DataObject *>(record);
                                             if (!attachment || !m_removing.contains(attachment->uid()))
                                                 return false;
                                             // A record dropped here never reaches
                                             // setAttachmentModel and so would have no owner. Its
                                             // uid has been compared by now, so it can go.
                                             delete record;
                                             return true;
                                         }),
                          records.end());
        }
        setAttachmentModel(records);
    } else {
        setURLFromString(QString(), tr("No item selected"));
        setAttachmentModel({});
    }
}

void TLAttachmentsPreview::setURLFromString(const QString &url, const QString &title)
{
    m_view->publish(QStringLiteral("qtInputURL"), url);
    // The dummy makes the file see a change when the same item comes again.
    m_view->publish(kTitle, QStringLiteral("untitled"));
    m_view->publish(kTitle, title);
}

// Swaps the lists in a fixed order: the new records are adopted and published before the old ones
// are released, so the file always has live objects to show. The count of copies is taken first.
// If there were two and the file asks for a third during publish, only the first two are removed.
void TLAttachmentsPreview::setAttachmentModel(const QList<QObject *> &list)
{
    // Copies the file asks for while it takes in the new list belong to it.
    const qsizetype earlierCopies = m_tempFiles.size();
    const QList<QObject *> replaced = m_records;
    m_records = list;
    for (QObject *record : list)
        record->setParent(this);
    m_view->publish(kRecords, QVariant::fromValue(list));
    // Deleted later, not at once, as the view may still have work pending that touches the old
    // records.
    for (QObject *record : replaced)
        record->deleteLater();
    removeTempFiles(earlierCopies);
}

// Tries the oldest copies first, as many as count says; a negative count means the whole list.
void TLAttachmentsPreview::removeTempFiles(qsizetype count)
{
    const qsizetype tried = count < 0 ? m_tempFiles.size() : qMin(count, m_tempFiles.size());
    QStringList kept;
    for (qsizetype i = 0; i < tried; ++i) {
        const QString &path = m_tempFiles.at(i);
        // A copy that cannot be removed but still exists, perhaps because it is open elsewhere, is
        // kept for the next try. One that is already gone is dropped from the list.
        if (!QFile::remove(path) && QFile::exists(path))
            kept << path;
    }
    // Failed copies go back to the front, where they count as old ones next time. From a, b, c
    // with a count of 2 and b locked, the list becomes b, c.
    m_tempFiles = kept + m_tempFiles.mid(tried);
}

// Has the model write the attachment to a file and gives the QML side its address as a file URL,
// or an empty string when there is no file. The path is noted so that removeTempFiles can find it.
QVariant TLAttachmentsPreview::attachmentTempFileForUID(QString uid)
{
    qCDebug(lcInspectors) << "QVariant TLAttachmentsPreview::attachmentTempFileForUID(QString)" << uid;
    const QString path = m_actionModel ? m_actionModel->saveAttachmentToTempForUID(uid) : QString();
    if (path.isEmpty())
        return QString();
    m_tempFiles << path;
    return QUrl::fromLocalFile(QDir::fromNativeSeparators(path)).toString();
}

void TLAttachmentsPreview::removeAttachment(QString uid)
{
    qCDebug(lcInspectors) << "void TLAttachmentsPreview::removeAttachment(QString)" << uid;
    // With nothing pending there is no need to hide the attachment, and the list read next shows
    // the state of the data. Otherwise the uid must be noted before displayItemFromUID, which
    // filters by it.
    if (m_actionModel && m_actionModel->removeAttachmentOfItem(uid, m_currentItemUID)
        && QueuedItemChanges::pending() > 0)
        m_removing.insert(uid);
    displayItemFromUID(m_currentItemUID);
    Q_EMIT attachmentsChangedForUID(m_currentItemUID);
}

void TLAttachmentsPreview::queuedChangeDone(const QStringList &uids)
{
    // A refused removal shows its attachment again.
    if (QueuedItemChanges::pending() == 0)
        m_removing.clear();
    if (m_currentItemUID.isEmpty() || !uids.contains(m_currentItemUID))
        return;
    if (isVisible())
        displayItemFromUID(m_currentItemUID);
    // Sent even when the window is hidden, since listeners may show the same item.
    Q_EMIT attachmentsChangedForUID(m_currentItemUID);
}

void TLAttachmentsPreview::openExternalViewerForAttachment(QString uid)
{
    qCDebug(lcInspectors) << "void TLAttachmentsPreview::openExternalViewerForAttachment(QString)" << uid;
    Q_EMIT openViewerForAttachment(uid);
}

void TLAttachmentsPreview::Resize(QSize size)
{
    qCDebug(lcInspectors) << "void TLAttachmentsPreview::Resize(QSize)" << size.width() << size.height();
}

void TLAttachmentsPreview::ReviewDataChanged()
{
}

void TLAttachmentsPreview::CloseButtonClicked()
{
    qCDebug(lcInspectors) << "void TLAttachmentsPreview::CloseButtonClicked()";
    // Hides the window without closing it, so closeEvent does not run and the temporary copies
    // stay for now.
    hide();
}

void TLAttachmentsPreview::startMoveTrigger(int x, int y)
{
    m_drag.start(x, y);
}

void TLAttachmentsPreview::moveTrigger(int x, int y)
{
    qCDebug(lcInspectors) << "void TLAttachmentsPreview::moveTrigger(int,int)" << x << y;
    m_drag.move(window(), x, y);
}

void TLAttachmentsPreview::startResizeTrigger(int x, int y)
{
    // Moving and resizing share the one m_drag, so a start of either kind replaces the other's.
    m_drag.start(x, y);
}

void TLAttachmentsPreview::resizeTrigger(int x, int y)
{
    m_drag.resize(window(), x, y);
}

void TLAttachmentsPreview::closeEvent(QCloseEvent *event)
{
    // Saved here, while the window still has its last position and size; the copies are then
    // removed without a count, which covers the whole list.
    writeSettings();
    event->accept();
    removeTempFiles();
}

void TLAttachmentsPreview::changeEvent(QEvent *event)
{
    // Hands the window's focus to the file as the text "1" or "0", the form it was first published
    // in.
    if (event->type() == QEvent::ActivationChange && m_view)
        m_view->publish(QStringLiteral("qtWindowGotFocus"), isActiveWindow() ? QStringLiteral("1") : QStringLiteral("0"));
    QWidget::changeEvent(event);
}
